#pragma once
// The screen dispatcher's own record: which screen was seen last and when the current one came
// (on the session clock), the results animation it restarts, and the fade into and out of the
// full-page menus. Main thread only.
#include <cstdint>

#include "Games/Tamsek/Menus/Screen.h"

namespace Tamsek {

struct ScreenRouter {
    struct ResultsAnimation {
        float start = 0;
        int32_t shown = 0, counted = 0;
        bool opening = false;
    };

    // The screen-change step of a frame. Starting only stands for one frame before Play: the
    // change into play keeps the screen it came from, so a fade out of a menu goes on over the
    // first play frames. `kitchenTick` is the shown kitchen's tick count (-1: no kitchen).
    void Track(Screen screen, float clock, int64_t kitchenTick);
    // How dark the fade lies over the screen just drawn (0: none), for a fade of `fadeTime`
    // seconds; `fixedSeconds` at 0 or above stands in for the time since the change.
    float FadeAmount(Screen screen, float clock, float fadeTime, float fixedSeconds, bool quiet) const;

    Screen lastSeen = Screen::Title;
    Screen previous = Screen::Title;
    float changedAt = -100;
    int64_t resultsKey = -1;  // tick count of the kitchen whose results are shown
    ResultsAnimation resultsAnimation;
};

}  // namespace Tamsek
