// The scene's frame drawn once under the intro, so no frame after the intro waits on the driver.
#include <epoxy/gl.h>

#include <algorithm>
#include <tuple>

#include "Games/Veyl/Session/Session.h"

namespace Veyl {

void Session::WarmScenePasses(int width, int height) {
    scenePassesWarm = true;
    // What a drawn frame leaves for the next: the camera's easing, the cached static shadow layer
    // and its key, the censor box's smoothing, the last pass's matrices and rectangles.
    const auto carried = [this] {
        return std::tie(camDistance, viewMatrix, projMatrix, eyePos, editor.view, editor.projection, editor.viewport,
                        editor.framebufferSize, worldDepthKept, staticShadowValid, shadowKeyScene, shadowKeySize,
                        shadowKeyPeel, shadowKeyClimax, shadowKeyCentre, shadowKeyDir, lightViewProj,
                        staticShadowRedraws, presentRect, targetWidth, targetHeight, censorRect, censorValid, ssaoRan,
                        bootHandoffTime);
    };
    const auto kept = std::apply([](const auto&... v) { return std::make_tuple(v...); }, carried());

    // The hand-off halfway (the world under the fading intro and its bars), then play twice: a
    // variant is made for the textures a program finds bound too, even one it does not read.
    // Play's first frame finds none on the intro's units (closing the intro deleted its
    // pictures), the frames after it the scene pass's.
    bootState = 2;
    bootHandoffTime = 0.5f * std::max(data.tuning.boot_intro.handoff_sec, 0.05f);
    RenderWorld(width, height);
    bootState = 0;
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    RenderWorld(width, height);
    RenderWorld(width, height);
    bootState = 1;
    carried() = kept;
}

}  // namespace Veyl
