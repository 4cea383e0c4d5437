/*
 * Pulls each numeric display setting into its allowed range in place, rejecting nothing.
 */
#include "Engine/Platform/DisplaySettings.h"

#include <algorithm>
#include <cmath>

namespace Vorn::Settings {

namespace {

void ClampInt(int& v, int lo, int hi) { v = std::clamp(v, lo, hi); }

}  // namespace

void DisplaySettings::Clamp() {
    ClampInt(mode, -1, 1);
    ClampInt(width, 960, 7680);
    ClampInt(height, 540, 4320);
    // Tested before the clamp, which would turn 0, no cap, into 30.
    if (frameLimit <= 0) frameLimit = 0;
    else ClampInt(frameLimit, 30, 360);
    // Rounds down to a listed count: 7 gives 4.
    msaa = msaa < 2 ? 0 : msaa < 4 ? 2 : msaa < 8 ? 4 : 8;
    // NaN would pass through std::clamp unchanged.
    if (!std::isfinite(brightness)) brightness = 1.0f;
    else brightness = std::clamp(brightness, 0.7f, 1.3f);
}

}  // namespace Vorn::Settings
