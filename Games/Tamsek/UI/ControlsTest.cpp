// Controls pressed by name, their sounds, the disabled and the stepper rules.
#include <gtest/gtest.h>

#include <functional>

#include "Games/Tamsek/UI/UiTestSupport.h"

namespace {

namespace UI = Tamsek::UI;

// The tests run a draw lambda through whole frames, because a click takes one frame with the
// button held and one with it released. The first frame, with the mouse at (-100, -100), records
// the rectangles Centre needs without touching a control.
class Controls : public Tamsek::Testing::UiFixture {
protected:
    // One frame with the mouse at a pixel (held or not); returns what draw returned.
    bool Frame(ImVec2 mouse, bool down, const std::function<bool(const UI::Canvas&)>& draw) {
        // The mouse is written before Begin, as ImGui works out hover and clicks from it when a
        // frame starts.
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        Begin();
        const UI::Canvas canvas(true);
        const bool result = draw(canvas);
        Finish();
        return result;
    }
    static ImVec2 Centre(const std::string& id) {
        const auto r = UI::FindControl(id);
        EXPECT_TRUE(r.has_value()) << id;
        // EXPECT_TRUE does not stop the test, so a missing id gives a point outside the window
        // instead of reading an empty optional.
        return r ? ImVec2((r->left + r->right) / 2, (r->top + r->bottom) / 2) : ImVec2(-1, -1);
    }
};

TEST_F(Controls, AControlIsPressedAtTheCentreOfItsRecordedRectangle) {
    auto draw = [](const UI::Canvas& c) {
        // Both results are taken before the &&, which would otherwise skip drawing the second
        // button whenever the first is not pressed.
        const bool a = UI::Button(c, "campaign", 100, 100, 400, 100, "Campaign", true);
        const bool b = UI::Button(c, "roomStart", 100, 300, 400, 100, "Start", false);
        return a && !b;
    };
    Frame(ImVec2(-100, -100), false, draw);
    const auto r = UI::FindControl("campaign");
    ASSERT_TRUE(r.has_value());
    // Pixels here are a quarter of the design units: the right edge is (100 + 400) / 4 = 125.
    EXPECT_FLOAT_EQ(r->left, 25);
    EXPECT_FLOAT_EQ(r->top, 25);
    EXPECT_FLOAT_EQ(r->right, 125);
    EXPECT_FLOAT_EQ(r->bottom, 50);
    EXPECT_FALSE(UI::FindControl("nothing").has_value());

    const ImVec2 at = Centre("campaign");
    EXPECT_FALSE(Frame(at, true, draw));
    EXPECT_TRUE(Frame(at, false, draw)) << "pressed when the click ends on it";
    // The result lasts one frame: the mouse is still over the button, but nothing is released any
    // more.
    EXPECT_FALSE(Frame(at, false, draw));
}

TEST_F(Controls, RecordingOffStoresNothing) {
    UI::RecordControls = false;
    Frame(ImVec2(-100, -100), false, [](const UI::Canvas& c) { return UI::Button(c, "ctlStick", 0, 0, 100, 100, "", false); });
    EXPECT_FALSE(UI::FindControl("ctlStick").has_value());
}

TEST_F(Controls, HoverSoundsOncePerItemEntered) {
    auto draw = [](const UI::Canvas& c) {
        UI::Button(c, "a", 0, 0, 400, 200, "A", false);
        UI::Button(c, "b", 800, 0, 400, 200, "B", false);
        return false;
    };
    Frame(ImVec2(-100, -100), false, draw);
    // Taking the requests clears them, so the counts below leave out this frame's.
    UI::TakeSoundRequests();
    // Both buttons end at pixel row 50, so (200, 200) is over neither.
    const ImVec2 a = Centre("a"), b = Centre("b"), none(200, 200);
    int hovers = 0;
    auto step = [&](ImVec2 at) {
        Frame(at, false, draw);
        if (UI::TakeSoundRequests() & 1u) ++hovers;
    };
    step(a);
    step(b);
    step(a);
    EXPECT_EQ(hovers, 3) << "A, B, A";
    for (int i = 0; i < 10; ++i) step(a);
    EXPECT_EQ(hovers, 3) << "staying on A is quiet";
    step(none);
    step(a);
    EXPECT_EQ(hovers, 4) << "back on A after leaving every item";
}

TEST_F(Controls, APrimaryPressAsksOnlyForTheMainPress) {
    auto draw = [](const UI::Canvas& c) { return UI::Button(c, "go", 0, 0, 400, 200, "Go", true); };
    Frame(ImVec2(-100, -100), false, draw);
    const ImVec2 at = Centre("go");
    UI::TakeSoundRequests();
    Frame(at, true, draw);
    EXPECT_EQ(UI::TakeSoundRequests(), 1u) << "hover on arrival";
    EXPECT_TRUE(Frame(at, false, draw));
    // Exactly 4: the release adds neither the plain press bit nor a second hover, though the mouse
    // is still on the button.
    EXPECT_EQ(UI::TakeSoundRequests(), 4u);
    EXPECT_EQ(UI::MenuSound(4u | 1u, true), 4u) << "the main press wins over hover";
    EXPECT_EQ(UI::MenuSound(2u | 1u, true), 2u);
    EXPECT_EQ(UI::MenuSound(1u, true), 1u);
    EXPECT_EQ(UI::MenuSound(1u, false), 0u) << "hover stays quiet just after a screen opens";
}

TEST_F(Controls, ADisabledButtonNeitherSoundsNorPresses) {
    auto draw = [](const UI::Canvas& c) { return UI::Button(c, "off", 0, 0, 400, 200, "Off", true, false); };
    Frame(ImVec2(-100, -100), false, draw);
    const ImVec2 at = Centre("off");
    UI::TakeSoundRequests();
    bool pressed = Frame(at, true, draw);
    // Frame stands left of the || so that the release frame runs whatever the first one returned.
    pressed = Frame(at, false, draw) || pressed;
    EXPECT_FALSE(pressed);
    EXPECT_EQ(UI::TakeSoundRequests(), 0u);
    EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
}

TEST_F(Controls, ADisabledStepperGivesZeroAndAnEnabledOneSteps) {
    bool enabled = false;
    // Captured by reference, so the same lambda draws the enabled stepper once the flag is flipped
    // below.
    auto draw = [&enabled](const UI::Canvas& c) {
        return c.Stepper("size", 100, 100, 800, 100, 120, 800, 110, 80, enabled) == 1;
    };
    Frame(ImVec2(-100, -100), false, draw);
    // The arrow's id is the stepper's id with "next" added, and it is recorded even while the
    // stepper is disabled.
    const ImVec2 next = Centre("sizenext");
    Frame(next, true, draw);
    EXPECT_FALSE(Frame(next, false, draw));
    enabled = true;
    Frame(next, true, draw);
    EXPECT_TRUE(Frame(next, false, draw));
}

TEST_F(Controls, SpriteButtonWithoutASkinIsAPlainButton) {
    Frame(ImVec2(-100, -100), false, [](const UI::Canvas& c) { return c.SpriteButton("tab0", 0, 0, 400, 200, true); });
    // Pixel (50, 25) is the middle of the 400 by 200 design rectangle.
    EXPECT_EQ(At(50, 25), 0x25685Eu) << "primary face when selected";
    Frame(ImVec2(-100, -100), false, [](const UI::Canvas& c) { return c.SpriteButton("tab0", 0, 0, 400, 200, false); });
    EXPECT_EQ(At(50, 25), 0xFAF5E6u) << "plain face otherwise";
}

}  // namespace
