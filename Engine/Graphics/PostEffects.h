#pragma once
// Per-frame effect parameters a session may hand to the post-processing pass. A session that
// returns none gets the neutral pass; returning one always sends the frame through the target.
#include <glm/vec3.hpp>

#include <vector>

namespace Vorn::Post {

struct PostEffects {
    float pixelRows = 0.0f;        // rows of the chunky-pixel grid; 0 = off
    float outline = 0.0f;          // colour-edge outline strength
    float depthOutline = 0.0f;     // depth-edge outline strength
    float depthEdge = 0.003f;      // depth difference that counts as an edge
    glm::vec3 outlineColor{0.0f, 0.0f, 0.0f};
    float warmth = 0.0f;           // 0 = neutral
    float saturation = 0.0f;       // 0 = neutral
    std::vector<glm::vec3> palette;  // only the first 32 are used
    float paletteMix = 1.0f;       // how far colours move to the nearest palette colour
};

}  // namespace Vorn::Post
