/*
 * Opens an invisible window for its GL context and renders into a texture-backed framebuffer
 * instead of the window's own. The constructor makes the context current before BindOffscreen
 * creates the framebuffer, and later GL calls, the destructor's included, act on whichever context
 * is then current. Reads take the bound framebuffer, so a test that binds another must call
 * BindOffscreen again to read this one.
 */
#include "Engine/Testing/GLTestContext.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <stdexcept>

namespace Vorn::Testing {

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none.
    return d && *d;
}

GLTestContext::GLTestContext(int width, int height) : width_(width), height_(height) {
    if (!glfwInit()) throw std::runtime_error("glfwInit failed (is there a display?)");
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    window_ = glfwCreateWindow(width, height, "vorn-test", nullptr, nullptr);
    if (!window_) throw std::runtime_error("cannot create a GL 3.3 core window");
    glfwMakeContextCurrent(window_);
    BindOffscreen();
}

GLTestContext::~GLTestContext() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (window_) glfwDestroyWindow(window_);
}

void GLTestContext::BindOffscreen() {
    // Texture and framebuffer are made once; later calls only rebind the framebuffer and reset the
    // viewport.
    if (!fbo_) {
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("offscreen framebuffer incomplete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

std::vector<uint8_t> GLTestContext::ReadPixels() const {
    std::vector<uint8_t> px(static_cast<size_t>(width_) * height_ * 4);
    // Rows must be packed tightly to fit px: under an alignment of 8, rows of 3 pixels (12 bytes)
    // would be spaced 16 apart and overrun it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

uint32_t GLTestContext::Pixel(int x, int y) const {
    uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // Red lands in the top byte: 255, 128, 0, 255 give 0xFF8000FF.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace Vorn::Testing
