// The five shader programs and the shadow, scene and SSAO render targets.
#include <epoxy/gl.h>

#include <stdexcept>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Games/Veyl/Render/Targets.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

// The engine has no global "framebuffer the post pass renders into": the one bound when we
// start is the one to give back.
GLint BoundDrawFramebuffer() {
    GLint fbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

}  // namespace

void Session::LoadShaders() {
    const GLint restore = BoundDrawFramebuffer();
    const std::string folder = (spec.dir / "Shaders").string() + "/";
    const std::string post = "Shaders/postprocess.vert";
    BuildShaderProgram(worldShader, folder + "world.vert", folder + "world.frag");
    BuildShaderProgram(skinShader, folder + "veyl_skin.vert", folder + "veyl_skin.frag");
    BuildShaderProgram(shadowShader, folder + "veyl_shadow.vert", folder + "veyl_shadow.frag");
    BuildShaderProgram(ssaoShader, post, folder + "ssao.frag");
    BuildShaderProgram(avShader, post, folder + "av_480i.frag");
    MakeShadowTarget(shadowFbo[0], shadowTex[0]);
    MakeShadowTarget(shadowFbo[1], shadowTex[1]);
    glGenFramebuffers(1, &sceneFbo);
    glGenTextures(1, &sceneColorTex);
    glGenTextures(1, &sceneDepthTex);
    glGenFramebuffers(1, &ssaoFbo);
    glGenTextures(1, &ssaoTex);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(restore));
}

void Session::MakeShadowTarget(unsigned& fbo, unsigned& texture) {
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // The shaders sample through a shadow sampler: compared and filtered in hardware.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

void Session::BuildFramebuffers(int width, int height) {
    TargetSizeInput in;
    in.width = width;
    in.height = height;
    in.resolutionMode = resolutionMode;
    in.widescreen = widescreen;
    in.editorOpen = editor.open;
    in.maxTextureSize = Vorn::Gl::QueryCaps().maxTextureSize;
    in.supersamplePixels = data.tuning.supersample_pixels;
    const TargetSize size = ComputeTargetSize(in);
    lowResWidth = size.lowResWidth;
    lowResHeight = size.lowResHeight;
    if (size.width == sceneWidth && size.height == sceneHeight) return;
    const GLint restore = BoundDrawFramebuffer();
    sceneWidth = size.width;
    sceneHeight = size.height;

    glBindTexture(GL_TEXTURE_2D, sceneColorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sceneWidth, sceneHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, sceneDepthTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, sceneWidth, sceneHeight, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColorTex, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepthTex, 0);
    const bool sceneComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!sceneComplete) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(restore));
        throw std::runtime_error("Veyl scene framebuffer incomplete after resize");
    }

    ssaoWidth = std::max(1, sceneWidth / 2);
    ssaoHeight = std::max(1, sceneHeight / 2);
    glBindTexture(GL_TEXTURE_2D, ssaoTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, ssaoWidth, ssaoHeight, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, ssaoFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ssaoTex, 0);
    const bool ssaoComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(restore));
    if (!ssaoComplete) throw std::runtime_error("Veyl SSAO framebuffer incomplete after resize");
}

}  // namespace Veyl
