// The render so far: it sizes the targets and clears to the scene's sky colour.
#include <epoxy/gl.h>

#include <algorithm>

#include "Games/Veyl/Session.h"

namespace Veyl {

void Session::RenderWorld(int width, int height) {
    BuildFramebuffers(width, height);
    const Vec3& sky = data.scenes[static_cast<size_t>(sceneIndex)].sky_color;
    glClearColor(sky.x, sky.y, sky.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Session::DrawUi() {}

}  // namespace Veyl
