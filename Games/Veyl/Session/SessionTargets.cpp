// The five shader programs and the shadow, scene and SSAO render targets.
#include <stdexcept>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Games/Veyl/Render/Targets.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

// LoadShaders runs first: it builds the programs and gives each target its format, but picks no
// size for the scene, SSAO and depth targets. BuildFramebuffers sizes those three from the window.
void Session::LoadShaders() {
    const std::string folder = (spec.dir / "Shaders").string() + "/";
    // Not prefixed with the game folder, unlike the other paths; the SSAO and AV programs share
    // this vertex stage.
    const std::string post = "Shaders/postprocess.vert";
    BuildShaderProgram(worldShader, folder + "world.vert", folder + "world.frag");
    BuildShaderProgram(skinShader, folder + "veyl_skin.vert", folder + "veyl_skin.frag");
    BuildShaderProgram(shadowShader, folder + "veyl_shadow.vert", folder + "veyl_shadow.frag");
    BuildShaderProgram(ssaoShader, post, folder + "ssao.frag");
    BuildShaderProgram(avShader, post, folder + "av_480i.frag");
    // Compared in hardware through a shadow sampler; outside the map reads as lit.
    for (Vorn::Gl::RenderTarget& map : shadowMaps)
        map = Vorn::Gl::MakeShadowMap(shadowMapSize, {Vorn::Gl::TargetFilter::Linear, Vorn::Gl::TargetWrap::Border, true});
    Vorn::Gl::TargetFormat scene;
    scene.depth = Vorn::Gl::TargetDepth::Texture;
    sceneTarget = Vorn::Gl::RenderTarget(scene);
    Vorn::Gl::TargetFormat ao;
    ao.colour = Vorn::Gl::TargetColour::R8;
    ssaoTarget = Vorn::Gl::RenderTarget(ao);
    // Has no colour attachment, and is resized together with sceneTarget so that the two match
    // pixel for pixel.
    Vorn::Gl::TargetFormat depthOnly;
    depthOnly.colour = Vorn::Gl::TargetColour::None;
    depthOnly.depth = Vorn::Gl::TargetDepth::Texture;
    worldDepth = Vorn::Gl::RenderTarget(depthOnly);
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
    // Stored before the early return, so the low-res size is refreshed even when the scene size
    // stays the same.
    lowResWidth = size.lowResWidth;
    lowResHeight = size.lowResHeight;
    // Returning here keeps the targets' contents. sceneWidth is 0 after construction, so the first
    // real size gets past this test.
    if (size.width == sceneWidth && size.height == sceneHeight) return;
    sceneWidth = size.width;
    sceneHeight = size.height;
    if (!sceneTarget.Resize(sceneWidth, sceneHeight))
        throw std::runtime_error("Veyl scene framebuffer incomplete after resize");
    if (!worldDepth.Resize(sceneWidth, sceneHeight))
        throw std::runtime_error("Veyl depth copy framebuffer incomplete after resize");
    // SSAO works at half size, 1440x1080 giving 720x540; the floor of 1 keeps a one-pixel side
    // from becoming 0.
    ssaoWidth = std::max(1, sceneWidth / 2);
    ssaoHeight = std::max(1, sceneHeight / 2);
    if (!ssaoTarget.Resize(ssaoWidth, ssaoHeight))
        throw std::runtime_error("Veyl SSAO framebuffer incomplete after resize");
}

}  // namespace Veyl
