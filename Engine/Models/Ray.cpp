/*
 * Clips the ray against the box one axis at a time, narrowing a single range of distances; the ray
 * hits if the range survives all three axes.
 */
#include "Engine/Models/Ray.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Vorn::Util {

bool RayHitsBox(const Box& box, const glm::vec3& origin, const glm::vec3& direction, float& distance) {
    if (glm::dot(direction, direction) == 0.0f) return false;
    // Starting at 0 rules out boxes behind the origin.
    float nearest = 0.0f;
    float farthest = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis], d = direction[axis];
        if (!std::isfinite(o) || !std::isfinite(d)) return false;
        if (d != 0.0f) {
            float t1 = (box.max[axis] - o) / d;
            float t2 = (box.min[axis] - o) / d;
            // A negative direction meets the max plane first, so the two are put in order.
            if (t1 > t2) std::swap(t1, t2);
            nearest = std::max(nearest, t1);
            farthest = std::min(farthest, t2);
            if (!(nearest <= farthest)) return false;
        } else if (!(box.min[axis] <= o && o <= box.max[axis])) {
            return false;
        }
    }
    distance = nearest;
    return true;
}

}  // namespace Vorn::Util
