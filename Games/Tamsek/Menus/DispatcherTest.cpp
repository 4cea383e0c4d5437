// The screen dispatcher on a real session: which screen draws, the fade, the owners of the
// frame, the screen-change record, the debug rows and the screenshot hand-over.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <stdexcept>

#include "Games/Tamsek/Menus/Dispatcher.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Menus/MenusTestSupport.h"

namespace {

using Tamsek::Screen;
namespace UI = Tamsek::UI;

// Draws single frames of a real session at 320 by 180 and checks the pixels, the vertex counts and
// the router's record of screen changes. Frame calls DrawScreen and then DrawScreenFade, the order
// the fade needs in order to see the change just recorded. Tests move loop.clock by hand, so time
// stands still between frames unless a test changes it. A fixed transitionSeconds replaces the
// clock as the measure of the fade. The router keeps its record from frame to frame, so the order
// of frames within a test matters.
class Dispatcher : public TamsekTest::DrawnSessionAt<320, 180> {
protected:
    // One frame of DrawScreen and the fade it asks for, over black; returns the vertices of the
    // fade (its window in front of the screen's) and of the interface's foreground list, which
    // would cover the engine's interface window.
    int Frame() {
        int drawn = 0;
        DrawnSessionAt::Frame([&] {
            s_->DrawScreen();
            s_->DrawScreenFade();
            const ImGuiWindow* fade = ImGui::FindWindowByName("##tamsek_fade");
            // ImGui keeps a window after it was last drawn, so its vertices count only while it is
            // active in this frame.
            drawn = ImGui::GetForegroundDrawList()->VtxBuffer.Size + (fade && fade->Active ? fade->DrawList->VtxBuffer.Size : 0);
        });
        return drawn;
    }
    bool AllPixels(uint32_t colour) {
        // Samples every seventh pixel, which ends at x 315 and y 175; the far corner is checked
        // apart because the steps miss it.
        for (int y = 0; y < kHeight; y += 7)
            for (int x = 0; x < kWidth; x += 7)
                if (At(x, y) != colour) return false;
        return At(kWidth - 1, kHeight - 1) == colour;
    }
};

TEST_F(Dispatcher, AFadeScreenWithTheTransitionFixedAtZeroIsFullyDimmed) {
    s_->fixture.shown = true;  // a fixture without "-live": the fixed transition still fades
    s_->transitionSeconds = 0;
    s_->screen = Screen::Help;
    Frame();
    EXPECT_TRUE(AllPixels(0x4A5C53)) << std::hex << At(5, 5);
}

TEST_F(Dispatcher, TheTitleAndChangesBetweenOtherScreensShowNoFade) {
    s_->transitionSeconds = 0;
    s_->screen = Screen::Title;
    Frame();
    EXPECT_NE(At(2, 2), 0x4A5C53u);
    s_->screen = Screen::Starting;
    // This frame draws Starting and turns it into Play; the next one must still name the title as
    // the previous screen.
    Frame();
    EXPECT_EQ(s_->screen, Screen::Play) << "Starting becomes Play at its first draw";
    Frame();
    EXPECT_EQ(s_->router.previous, Screen::Title) << "Starting is no screen of its own";
    EXPECT_NE(At(2, 2), 0x4A5C53u);
}

TEST_F(Dispatcher, TheFadeClearsOverTheTransitionTimeUnlessEffectsAreReduced) {
    const float T = s_->data.feel.transitionTime;
    ASSERT_GT(T, 0);
    // Inside the lobby's kitchen window, which the planner leaves clear.
    constexpr int wx = 260, wy = 30;
    s_->loop.clock = 10;
    s_->screen = Screen::Lobby;
    Frame();
    EXPECT_EQ(At(wx, wy), 0x4A5C53u) << "full at the change";
    // Over black, half strength halves each colour channel: 0x4A, or 74, becomes about 37, and
    // 0x53, or 83, about 41. The margin of 2 allows for rounding.
    s_->loop.clock = 10 + T / 2;  // u = 0.5: strength 0.5
    Frame();
    const uint32_t half = At(wx, wy);
    EXPECT_NEAR(int(half >> 16), 0x4A / 2, 2);
    EXPECT_NEAR(int(half & 0xFF), 0x53 / 2, 2);
    s_->loop.clock = 10 + T;
    Frame();
    // With the fade gone, the black behind the kitchen window shows again.
    EXPECT_EQ(At(wx, wy), 0u);

    // Leaving the lobby for play fades too: the previous screen is the lobby.
    s_->screen = Screen::Starting;
    s_->loop.clock = 20;
    Frame();
    EXPECT_EQ(At(2, 2), 0x4A5C53u);
    // The clock is still 20, so the fade begun on leaving the lobby is at full strength and must
    // carry over from Starting to Play.
    Frame();
    EXPECT_EQ(At(2, 2), 0x4A5C53u) << "and over the next play frame";

    s_->settingValues.reducedEffects = true;
    s_->screen = Screen::Lobby;
    s_->loop.clock = 30;
    Frame();
    EXPECT_EQ(At(wx, wy), 0u) << "reduced effects: no fade";
    // 0.175 of 0.35 seconds is half way, so the pixel is at half strength although the clock has
    // not moved since the change.
    s_->transitionSeconds = 0.175f;  // half of T = 0.35 whatever the clock
    Frame();
    EXPECT_NEAR(int(At(wx, wy) >> 16), 0x4A / 2, 2) << "a fixed transition ignores reduced effects";
}

TEST_F(Dispatcher, PausedPlayAndAPendingInviteDrawNoScreen) {
    s_->screen = Screen::Play;
    // Gives the play screen something to draw, so that the zero counts below mean drawing was held
    // back and not that the HUD was empty.
    s_->toasts.push_back({"A customer walked out!", 5});
    Frame();
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0) << "play draws its HUD";
    s_->paused = true;
    EXPECT_EQ(Frame(), 0);
    s_->paused = false;
    s_->slots.settingsOpen = true;
    EXPECT_EQ(Frame(), 0) << "the engine's settings window shows instead";
    s_->slots.settingsOpen = false;

    s_->screen = Screen::Help;
    s_->presenceLink.pendingInvite = 12345;
    // The cheats window is open too, to show that a waiting invite holds it back along with the
    // screen.
    s_->cheatsPanel.open = true;
    EXPECT_EQ(Frame(), 0) << "only the invite dialog";
    EXPECT_EQ(s_->router.lastSeen, Screen::Play) << "the change waits until ordinary drawing resumes";
    s_->presenceLink.pendingInvite = 0;
    s_->loop.clock = 50;
    Frame();
    EXPECT_EQ(s_->router.lastSeen, Screen::Help);
    // The change is stamped with the clock of the first frame that draws the screen, 50, so a fade
    // would start from there and not from the time hidden behind the invite.
    EXPECT_FLOAT_EQ(s_->router.changedAt, 50);
}

TEST_F(Dispatcher, AScreenThatThrowsLeavesTheKitGlobalsAsTheyWere) {
    // The title names the next day, whose file is missing.
    s_->data.campaign = {"no-such-day"};
    s_->profile.tutorial_done = true;
    s_->screen = Screen::Title;
    // A value other than the 0 restored at the end, so that the check can tell whether the throw
    // left it alone.
    UI::ControlFamily = 2;
    // The frame is opened by hand because the exception has to be caught in the middle of it.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    EXPECT_THROW(s_->DrawScreen(), std::runtime_error);
    // The throw can leave ImGui windows open; they are closed here, since EndFrame expects each
    // begin to have its end.
    ImGui::ErrorCheckEndFrameRecover(nullptr);
    ImGui::EndFrame();
    EXPECT_EQ(UI::ControlFamily, 2);
    EXPECT_LE(UI::ViewportOverride.width, 0);
    EXPECT_EQ(UI::View.enabled, 0);
    // The control family is a global of the interface kit and would otherwise reach later tests.
    UI::ControlFamily = 0;
}

TEST_F(Dispatcher, OnlyANewFinishedShiftRestartsTheResultsAnimation) {
    // The tick at which the shift stopped serves as its key, so 4000 stands for this finished
    // shift until another tick is seen.
    s_->sim->tick = 4000;
    s_->loop.clock = 5;
    s_->screen = Screen::Results;
    Frame();
    EXPECT_FLOAT_EQ(s_->router.resultsAnimation.start, 5);
    EXPECT_EQ(s_->router.resultsKey, 4000);
    // A mark to look for: it survives the visit to the shop if the animation goes on, and goes
    // back to 0 if it restarts.
    s_->router.resultsAnimation.shown = 3;
    s_->loop.clock = 8;
    s_->screen = Screen::Shop;
    Frame();
    s_->screen = Screen::Results;
    Frame();
    EXPECT_FLOAT_EQ(s_->router.resultsAnimation.start, 5) << "the same shift: the animation goes on";
    EXPECT_EQ(s_->router.resultsAnimation.shown, 3);
    // The screen stays on the results, so the new tick alone must restart the animation.
    s_->sim->tick = 9000;
    s_->loop.clock = 12;
    Frame();
    EXPECT_FLOAT_EQ(s_->router.resultsAnimation.start, 12);
    EXPECT_EQ(s_->router.resultsAnimation.shown, 0);
    s_->screen = Screen::Title;
    Frame();
    // The title forgets the shift: -1 matches no finished tick, so the next results begin anew.
    EXPECT_EQ(s_->router.resultsKey, -1);
}

TEST_F(Dispatcher, DebugRowsShowTheKitchen) {
    EXPECT_EQ(Tamsek::DebugRowLines(nullptr), std::vector<std::string>{"no sim"});
    Tamsek::Sim& sim = *s_->sim;
    sim.tick = 1234;
    sim.phase = 1;
    sim.chefCount = 2;
    sim.hearts = 3;
    sim.revenue = 75;
    sim.customers.clear();
    sim.customers.resize(3);
    sim.customers[0].state = 1;
    sim.customers[1].state = 2;
    // State 4 is neither 1 nor 2, so this customer counts among the 3 orders but not among the 2
    // active ones.
    sim.customers[2].state = 4;
    sim.items.clear();
    sim.items[7] = {};
    // Absent chefs get no row, so clearing them all first leaves seat 1 as the one chef line.
    for (auto& c : sim.chefs) c.present = 0;
    sim.chefs[1].present = 1;
    sim.chefs[1].seat = 1;
    // Chosen to show rounding to one decimal: 2.26 prints as 2.3 and -1.04 as -1.0.
    sim.chefs[1].position = {2.26f, -1.04f};
    sim.chefs[1].target = 1002;
    sim.chefs[1].hands = {7, -1};
    sim.chefs[1].workStation = 3;
    const std::vector<std::string> rows = Tamsek::DebugRowLines(&sim);
    const std::vector<std::string> expected = {
        "tick 1234  phase 1  players 2",
        "orders 3 active=2 | items 1 | hearts 3 | revenue 75",
        "chef1 pos(2.3,-1.0) target 1002 carried 7 doing 1",
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(Dispatcher, AScreenshotPathIsHandedOverOnce) {
    s_->tours.touch.screenshot = "shot.ppm";
    EXPECT_EQ(s_->TakeScreenshotPath(), "shot.ppm");
    // Taking the path clears it, so one request cannot save a screenshot on every later frame.
    EXPECT_EQ(s_->TakeScreenshotPath(), "");
}

}  // namespace
