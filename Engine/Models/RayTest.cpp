/*
 * Runs one table of rays against a single box that spans 1 to 2 in x and -1 to 1 in y and z,
 * checking the hit result and the entry distance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Engine/Models/Ray.h"

namespace {

using Vorn::Util::Box;
using Vorn::Util::RayHitsBox;

struct RayCase {
    const char* what;
    glm::vec3 origin, direction;
    bool hit;
    float distance;  // checked on hits only
};

TEST(RayHitsBox, CasesAgainstOneBox) {
    const Box box{{1, -1, -1}, {2, 1, 1}};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The corner cases show the limit. From (0, -3, 0) along (1, 1, 0) the x range is 1 to 2 and
    // the y range 2 to 4, which share the point 2. Starting at y = -3.5 moves the y entry to 2.5,
    // and the ranges no longer meet.
    const RayCase cases[] = {
        {"forward", {0, 0, 0}, {1, 0, 0}, true, 1.0f},
        {"parallel on the boundary", {0, 1, 0}, {1, 0, 0}, true, 1.0f},
        {"parallel outside", {0, 2, 0}, {1, 0, 0}, false, 0},
        {"box behind", {0, 0, 0}, {-1, 0, 0}, false, 0},
        {"origin inside", {1.5f, 0, 0}, {1, 0, 0}, true, 0.0f},
        {"zero direction", {1.5f, 0, 0}, {0, 0, 0}, false, 0},
        {"distance in direction lengths", {0, 0, 0}, {4, 0, 0}, true, 0.25f},
        {"diagonal entry through the y slab", {0, -3, 0}, {1, 2, 0}, true, 1.0f},
        {"diagonal touching the corner", {0, -3, 0}, {1, 1, 0}, true, 2.0f},
        {"diagonal passing the corner", {0, -3.5f, 0}, {1, 1, 0}, false, 0},
        {"past the box, facing away", {3, 0, 0}, {1, 0, 0}, false, 0},
        {"past the box, facing back", {3, 0, 0}, {-1, 0, 0}, true, 1.0f},
        {"infinite origin", {-inf, 0, 0}, {1, 0, 0}, false, 0},
        {"NaN direction", {0, 0, 0}, {1, nan, 0}, false, 0},
    };
    for (const RayCase& c : cases) {
        // A hit reports 0 or more, so -7 can only mean that nothing was written.
        float distance = -7.0f;
        EXPECT_EQ(RayHitsBox(box, c.origin, c.direction, distance), c.hit) << c.what;
        if (c.hit) {
            EXPECT_FALSE(std::isnan(distance)) << c.what;
            EXPECT_FLOAT_EQ(distance, c.distance) << c.what;
        } else {
            EXPECT_EQ(distance, -7.0f) << c.what << ": a miss leaves the distance alone";
        }
    }
}

}  // namespace
