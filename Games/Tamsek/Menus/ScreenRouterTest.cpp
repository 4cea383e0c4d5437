// The dispatcher's screen record on its own, without a session: the change step with its
// Starting rule and results restarts, and which changes fade for how long.
#include <gtest/gtest.h>

#include "Games/Tamsek/Menus/ScreenRouter.h"

namespace {

using Tamsek::Screen;
using Tamsek::ScreenRouter;

TEST(ScreenRouter, TracksChangesAndRestartsTheResultsOfEachNewKitchen) {
    ScreenRouter r;
    r.Track(Screen::Lobby, 1, -1);
    r.Track(Screen::Starting, 2, 100);
    r.Track(Screen::Play, 3, 100);
    EXPECT_EQ(r.previous, Screen::Lobby) << "Starting is no screen of its own";
    EXPECT_EQ(r.lastSeen, Screen::Play);
    // The step from Starting to Play only renames the last screen, so the change keeps the time 2
    // at which Starting came and a fade begun there is not restarted.
    EXPECT_FLOAT_EQ(r.changedAt, 2);

    r.Track(Screen::Results, 10, 4000);
    EXPECT_FLOAT_EQ(r.resultsAnimation.start, 10);
    r.resultsAnimation.shown = 3;
    r.Track(Screen::Shop, 11, 4000);
    r.Track(Screen::Results, 12, 4000);
    EXPECT_EQ(r.resultsAnimation.shown, 3) << "the shop and back keep the same shift's animation";
    // The screen is the same as in the call before; the new tick count alone marks another kitchen
    // and restarts the animation.
    r.Track(Screen::Results, 13, 5000);
    EXPECT_FLOAT_EQ(r.resultsAnimation.start, 13);
    EXPECT_EQ(r.resultsAnimation.shown, 0);
    r.Track(Screen::Title, 14, 5000);
    EXPECT_EQ(r.resultsKey, -1);
}

// Each case makes one change at time 100 and asks for the fade some seconds later, with a fade
// time of 0.35. At 0.175 seconds the eased value is exactly one half. In the last case 50 seconds
// have passed, but the fixed time of 0 replaces them and gives the full fade.
TEST(ScreenRouter, FadesOnlyChangesTouchingFullPageMenusForTheFadeTime) {
    struct Case {
        Screen from, to;
        float since, fixed;
        bool quiet;
        float expected;
        const char* what;
    };
    const Case cases[] = {
        {Screen::Title, Screen::Help, 0, -1, false, 1, "into a menu: full at the change"},
        {Screen::Help, Screen::Play, 0.175f, -1, false, 0.5f, "out of a menu: half way, half dark"},
        {Screen::Title, Screen::Help, 0.35f, -1, false, 0, "over after the fade time"},
        {Screen::Title, Screen::Play, 0, -1, false, 0, "neither side a menu"},
        {Screen::Title, Screen::Help, 0, -1, true, 0, "reduced effects or a still fixture"},
        {Screen::Title, Screen::Help, 50, 0, true, 1, "a fixed time fades even when quiet"},
    };
    for (const Case& c : cases) {
        ScreenRouter r;
        r.Track(c.from, 0, -1);
        r.Track(c.to, 100, -1);
        EXPECT_NEAR(r.FadeAmount(c.to, 100 + c.since, 0.35f, c.fixed, c.quiet), c.expected, 1e-4f) << c.what;
    }
}

}  // namespace
