#pragma once
// A hidden GLFW window with an OpenGL 3.3 core context for rendering tests (run under Xvfb).
#include <cstdint>
#include <vector>

struct GLFWwindow;

namespace Vorn::Testing {

class GLTestContext {
public:
    // Creates the window, makes its context current and loads GL through epoxy. Throws on failure.
    GLTestContext(int width = 64, int height = 64);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    GLFWwindow* Window() const { return window_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // An offscreen RGBA8 framebuffer of the context's size; the default framebuffer of a hidden
    // window cannot be read back reliably.
    void BindOffscreen();
    unsigned OffscreenFramebuffer() const { return fbo_; }
    // RGBA8 pixels of the bound read framebuffer, bottom row first.
    std::vector<uint8_t> ReadPixels() const;
    // One pixel as 0xRRGGBBAA, x and y from the bottom left.
    uint32_t Pixel(int x, int y) const;

private:
    GLFWwindow* window_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    unsigned fbo_ = 0;
    unsigned colour_ = 0;
};

// True when a display is there to open windows on (tests that need GL skip without one).
bool HaveDisplay();

}  // namespace Vorn::Testing
