#pragma once
// The ray-against-box test used for picking.
#include <glm/glm.hpp>

namespace Vorn::Util {

// An axis-aligned box, minimum corner first.
struct Box {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// Slab test. On a hit, distance is where the ray enters the box, in units of the direction's
// length (0 when the origin is inside). A zero, infinite or NaN direction or origin misses; a ray
// parallel to a slab hits only from inside it (its boundary counts as inside).
bool RayHitsBox(const Box& box, const glm::vec3& origin, const glm::vec3& direction, float& distance);

}  // namespace Vorn::Util
