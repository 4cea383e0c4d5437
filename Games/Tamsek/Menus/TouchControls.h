#pragma once
// The on-screen stick and hand buttons of touch play. The platform feeds the finger ids, the
// stick and the press edges; the desktop has no touch source, so there they stay at rest.
#include <cstdint>

#include "Games/Tamsek/Data/KitchenGeometry.h"

namespace Tamsek {

struct TouchControls {
    uint64_t stickFinger = 0, rightFinger = 0, leftFinger = 0;
    bool rightPressed = false, leftPressed = false;
    float stick[2] = {0, 0};
    bool shown = false;
};

struct TouchLayoutRects {
    Point centre[3];  // stick, right hand, left hand (window pixels)
    float radius[3] = {0, 0, 0};
};

// Touch play: the profile's control mode 1, or no mode chosen on a compact screen.
bool IsTouchMode(int32_t controlMode);
TouchLayoutRects TouchLayout();
void DrawTouchControls(const TouchControls& controls);

}  // namespace Tamsek
