/*
 * Draws a frame offscreen and then into the window with one full-screen triangle, or straight into
 * the window when nothing would change the picture. Begin chooses the route and records it in
 * direct, samples and the internal size; End reads those fields, so it must follow a Begin of the
 * same frame. The offscreen targets are remade only when their size or sample count changes. The
 * CRT pass is separate: it copies the finished window image and draws it back through its own
 * shader. All of it needs a current GL context, destructors included.
 */
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Platform/Window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/ShaderProgram.h"

namespace Vorn::Post {

namespace {

// Deletes a shader when it leaves scope, so a throwing load or compile releases it.
struct ShaderGuard {
    unsigned name;
    explicit ShaderGuard(GLenum type) : name(glCreateShader(type)) {}
    // Once the shader is attached, deletion only marks it: GL keeps it until the program that uses
    // it is gone.
    ~ShaderGuard() { Vorn::Gl::DeleteShaderId(&name); }
};

// Any step may throw; the guards and the shared pointer then release what was made so far.
std::shared_ptr<ShaderProgram> BuildProgram(const char* vertexPath, const char* fragmentPath) {
    auto program = std::make_shared<ShaderProgram>();
    ShaderGuard vs(GL_VERTEX_SHADER), fs(GL_FRAGMENT_SHADER);
    Vorn::Gl::LoadShaderSource(&vs.name, vertexPath);
    Vorn::Gl::LoadShaderSource(&fs.name, fragmentPath);
    Vorn::Gl::CompileShader(&vs.name);
    Vorn::Gl::CompileShader(&fs.name);
    glAttachShader(program->program, vs.name);
    glAttachShader(program->program, fs.name);
    program->Link();
    return program;
}

// Nearest filtering keeps enlarged scene pixels hard-edged, and the edge wrap stops lookups past
// the border from bringing in the opposite side.
constexpr Gl::TargetSampling kNearestEdge{Gl::TargetFilter::Nearest, Gl::TargetWrap::Edge, false};

Gl::TargetFormat SceneFormat(int samples) {
    Gl::TargetFormat format;
    format.colour = Gl::TargetColour::Rgb8;
    format.colourSampling = kNearestEdge;
    // A multisampled target is only blitted from, so a renderbuffer will do; the single-sample one
    // needs a texture because End samples its depth. Both carry stencil, since a depth blit
    // requires matching depth formats.
    format.depth = samples >= 2 ? Gl::TargetDepth::StencilRenderbuffer : Gl::TargetDepth::StencilTexture;
    format.depthSampling = kNearestEdge;
    format.samples = samples;
    return format;
}

Gl::TargetFormat CopyFormat() {
    Gl::TargetFormat format;
    format.colourSampling = kNearestEdge;
    return format;
}

}  // namespace

// The program is built before the vertex array exists, so a shader error thrown here leaves no
// array behind, as the destructor would not run.
PostProcess::PostProcess() : scene(SceneFormat(0)) {
    program = BuildProgram("Shaders/postprocess.vert", "Shaders/postprocess.frag");
    glGenVertexArrays(1, &vertexArray);
}

PostProcess::~PostProcess() {
    glDeleteVertexArrays(1, &vertexArray);
    program.reset();
}

void PostProcess::Begin(int width, int height) {
    // One sample counts as no multisampling, and brightness has a small tolerance: 1.00005 still
    // goes direct, 1.001 does not.
    direct = !retro && msaa <= 1 && effects == nullptr && std::fabs(brightness - 1.0f) <= 0.0001f;
    GLuint target = Vorn::Window::ScreenFramebuffer();
    if (direct) {
        internalWidth = width;
        internalHeight = height;
        samples = 0;
    } else {
        EnsureTargets(width, height);
        // A count of 1 draws straight into the single-sample scene, so End has nothing to resolve.
        target = samples > 1 ? msaaScene.Framebuffer() : scene.Framebuffer();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, internalWidth, internalHeight);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.055f, 0.065f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Only the exact text "1" keeps the count; unset, empty or any other text gives 0.
int HiddenRunSamples(int wanted) {
    const char* keep = std::getenv("VORN_HIDDEN_MSAA");
    return keep && std::strcmp(keep, "1") == 0 ? wanted : 0;
}

void PostProcess::EnsureTargets(int width, int height) {
    // A minimised window reports 0 x 0; a 1-pixel target keeps the frame valid instead of failing.
    const int ih = std::max(1, retro && renderHeight > 0 ? std::min(height, renderHeight) : height);
    // The width follows the window's shape and is cut to a whole number: 1000 x 333 capped at 180
    // rows gives 540.5, so 540. A zero height skips the division.
    const int iw = std::max(1, height > 0 ? static_cast<int>(static_cast<double>(ih) * width / height) : width);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. A wish
    // of 1000 becomes the driver's maximum, and -3 becomes 0.
    const int count = std::clamp(msaa, 0, std::max(0, maxSamples));

    internalWidth = iw;
    internalHeight = ih;
    samples = count;
    // The public fields are set before this return because a direct frame in between has
    // overwritten them.
    if (iw == madeWidth_ && ih == madeHeight_ && count == madeSamples_) return;
    // No clamped count equals -1, so if a resize below throws, the next call tries again instead
    // of returning early.
    madeSamples_ = -1;  // until both targets are complete

    // The scene target is sized even with multisampling on, since it receives the resolved
    // picture.
    if (!scene.Resize(iw, ih)) throw std::runtime_error("Scene framebuffer is incomplete");
    if (count >= 2) {
        if (msaaScene.Format().samples != count) msaaScene = Gl::RenderTarget(SceneFormat(count));
        if (!msaaScene.Resize(iw, ih)) throw std::runtime_error("Anti-aliasing framebuffer is incomplete");
    }
    madeWidth_ = iw;
    madeHeight_ = ih;
    madeSamples_ = count;
}

void PostProcess::End(int width, int height) {
    if (direct) {
        Vorn::Window::BindScreenFramebuffer();
        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
        return;
    }
    if (samples > 1) {
        // A multisample resolve needs source and destination rectangles of equal size, so scaling
        // to the window is left to the shader pass.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaScene.Framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene.Framebuffer());
        glBlitFramebuffer(0, 0, internalWidth, internalHeight, 0, 0, internalWidth, internalHeight,
                          GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    Vorn::Window::BindScreenFramebuffer();
    glViewport(0, 0, width, height);
    // Depth testing, blending or a wireframe polygon mode left on by the scene would spoil the
    // full-screen triangle. Only depth testing is turned on again afterwards.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    program->Use();

    const PostEffects* fx = effects;
    float pixelSize = 1.0f;
    // With 360 internal rows, 45 pixel rows give cells of 8; 1000 rows give 0.36, which rounds to
    // 0 and is raised to 1.
    if (fx && fx->pixelRows > 0.0f)
        pixelSize = std::max(1.0f, std::round(static_cast<float>(internalHeight) / fx->pixelRows));
    const int paletteSize = fx ? static_cast<int>(std::min<size_t>(fx->palette.size(), 32)) : 0;
    const float black[3] = {0.0f, 0.0f, 0.0f};

    // Uniforms keep their values between frames, so neutral ones are sent even without effects;
    // otherwise the last effect would linger.
    program->SetInt("scene", 0);
    program->SetInt("colorLevels", retro ? colorLevels : 0);
    program->SetFloat("brightness", brightness);
    program->SetFloat("pixelSize", pixelSize);
    program->SetFloat("outline", fx ? fx->outline : 0.0f);
    program->SetFloat("warmth", fx ? fx->warmth : 0.0f);
    program->SetFloat("saturation", fx ? fx->saturation : 0.0f);
    program->SetInt("paletteSize", paletteSize);
    program->SetFloat("paletteMix", fx ? fx->paletteMix : 0.0f);
    // The check also keeps palette[0] from being read on an empty palette.
    if (paletteSize > 0) glUniform3fv(program->Uniform("palette"), paletteSize, &fx->palette[0].x);
    program->SetInt("sceneDepth", 1);
    program->SetFloat("depthOutline", fx ? fx->depthOutline : 0.0f);
    program->SetFloat("depthEdge", fx ? fx->depthEdge : 1.0f);
    program->SetVec3("outlineColor", fx ? &fx->outlineColor.x : black);

    // Unit 1 is bound first so that unit 0 is the active one afterwards.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scene.DepthTexture());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.ColourTexture());
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
}

CrtOverlay::CrtOverlay() : copy(CopyFormat()) {
    program = BuildProgram("Shaders/postprocess.vert", "Shaders/crt.frag");
    glGenVertexArrays(1, &vertexArray);
}

CrtOverlay::~CrtOverlay() {
    glDeleteVertexArrays(1, &vertexArray);
    program.reset();
}

// The window is copied first because a pass cannot read the framebuffer it is drawing into.
void CrtOverlay::Draw(int w, int h, float strength) {
    if (w < 1 || h < 1) return;
    copy.Resize(w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Vorn::Window::ScreenFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy.Framebuffer());
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);

    Vorn::Window::BindScreenFramebuffer();
    glViewport(0, 0, w, h);
    // Read before the switches below, so that the caller gets back exactly the states it had.
    const bool depth = glIsEnabled(GL_DEPTH_TEST), blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);

    program->Use();
    program->SetInt("screen", 0);
    program->SetVec2("screenSize", static_cast<float>(w), static_cast<float>(h));
    // 1080 rows give lines of 3 and 2160 give 6; 500 rows round to 1 and are raised to 2.
    program->SetFloat("lineHeight", std::max(2.0f, std::round(static_cast<float>(h) / 360.0f)));
    // Runs opposite to strength: 0.25 gives a fade of 0.75, and 1 or more gives 0.
    program->SetFloat("fade", 1.0f - std::clamp(strength, 0.0f, 1.0f));

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, copy.ColourTexture());
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);

    if (depth) glEnable(GL_DEPTH_TEST);
    if (blend) glEnable(GL_BLEND);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace Vorn::Post
