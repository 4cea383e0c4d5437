#pragma once
// Images addressed by index and the OpenGL state a frame saves and puts back.
#include <cstdint>

namespace Vorn::Canvas2D {

// An RGBA8 texture of premultiplied pixels; row 0 of the image is the top row of the texture.
struct Image {
    unsigned texture = 0;
    int width = 0;
    int height = 0;
};

// What Begin saves and End restores.
struct SavedGlState {
    int framebuffer = 0;
    int viewport[4] = {0, 0, 0, 0};
    bool depthTest = false;
    bool blend = false;
    bool cullFace = false;
    bool scissorTest = false;
};

}  // namespace Vorn::Canvas2D
