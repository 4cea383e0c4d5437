// The credits screen drawn from its view alone, no session: what its buttons hand back, the
// ending's replay waiting for its flag, and the right stick scrolling the roll by the frame time,
// or by the fixed 1/60 s in a hidden or frame-counted run.
#include "Games/Tamsek/UI/UiTestSupport.h"

#include <GLFW/glfw3.h>

#include <cstring>
#include <functional>
#include <string>

#include "Engine/Platform/GamepadWgi.h"
#include "Engine/Platform/Gamepads.h"
#include "Games/Tamsek/Play/CreditsScreen.h"

namespace {

namespace UI = Tamsek::UI;

// One gamepad whose right stick the test holds.
class StickPad : public Vorn::Pads::JoystickSource {
public:
    float rightY = 0;
    bool Present(int id) override { return id == 0; }
    const char* Name(int id) override { return id == 0 ? "Xbox Controller" : nullptr; }
    const char* GamepadName(int id) override { return Name(id); }
    const char* Guid(int id) override { return id == 0 ? "00000000000000000000000000000000" : nullptr; }
    bool IsGamepad(int id) override { return id == 0; }
    bool GamepadState(int id, GLFWgamepadstate* state) override {
        if (id != 0 || !state) return false;
        std::memset(state, 0, sizeof *state);
        state->axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = -1;
        state->axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1;
        state->axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = rightY;
        return true;
    }
};

class CreditsScreen : public Tamsek::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        if (IsSkipped()) return;
        Vorn::Pads::SetSources(&pad, nullptr);
        // A roll far longer than its window.
        for (int i = 0; i < 16; ++i)
            credits.sections.push_back({"Role " + std::to_string(i), "", {"A name", "Another", "A third"}, {}, "", ""});
        credits.dedication.en = "For everyone at the table";
    }
    void TearDown() override {
        Vorn::Pads::SetSources(nullptr, nullptr);
        UiFixture::TearDown();
    }
    Tamsek::CreditsView View() {
        Tamsek::CreditsView view{credits, art, logo};
        view.endingReplay = endingReplay;
        view.fixedStep = fixedStep;
        view.back = [this] { ++backs; };
        view.watchOpening = [this] { ++openings; };
        view.watchEnding = [this] { ++endings; };
        return view;
    }
    void Frame(ImVec2 mouse, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        Begin();
        roll.Draw(View());
        Finish();
    }
    // Draws once to record the controls, then presses id over two frames; false without it.
    bool Click(const std::string& id) {
        UI::NamedControls().clear();
        Frame(ImVec2(-100, -100), false);
        const auto r = UI::FindControl(id);
        if (!r) return false;
        const ImVec2 at((r->left + r->right) / 2, (r->top + r->bottom) / 2);
        Frame(at, false);
        Frame(at, true);
        Frame(at, false);
        Frame(ImVec2(-100, -100), false);
        return true;
    }
    // How far four frames with the stick held down scroll the roll from its top.
    float Scrolled(float frameTime) {
        ImGui::GetIO().DeltaTime = frameTime;
        roll.scrollReset = true;
        pad.rightY = 0;
        for (int i = 0; i < 2; ++i) Frame(ImVec2(-100, -100), false);
        const float top = roll.scroll;
        pad.rightY = 1;
        for (int i = 0; i < 4; ++i) Frame(ImVec2(-100, -100), false);
        pad.rightY = 0;
        return roll.scroll - top;
    }

    StickPad pad;
    Tamsek::Credits credits;
    Tamsek::BrandArt art;
    Vorn::App::BrandLogo logo;
    Tamsek::CreditsRoll roll;
    bool endingReplay = false, fixedStep = false;
    int backs = 0, openings = 0, endings = 0;
};

}  // namespace

TEST_F(CreditsScreen, ButtonsHandBackAndTheEndingWaitsForItsFlag) {
    ASSERT_TRUE(Click("creditsBack"));
    ASSERT_TRUE(Click("openingReplay"));
    ASSERT_TRUE(Click("endingReplay"));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(endings, 0) << "the ending's replay is closed until the ending was seen";
    endingReplay = true;
    ASSERT_TRUE(Click("endingReplay"));
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(backs + openings, 2) << "no other button fired";
}

TEST_F(CreditsScreen, TheStickScrollsByTheFrameTimeOrTheFixedFrame) {
    const float reference = Scrolled(1.0f / 60.0f);  // an interactive run at 60 frames a second
    ASSERT_GT(reference, 0.0f) << "the stick scrolls the roll";
    EXPECT_GT(Scrolled(0.1f), reference) << "an interactive run follows its frame time";
    fixedStep = true;
    EXPECT_FLOAT_EQ(Scrolled(0.1f), reference) << "a fixed-step run ignores a slow frame";
    EXPECT_FLOAT_EQ(Scrolled(0.001f), reference) << "and a fast one";
}

TEST_F(CreditsScreen, ReopeningWithTheStickHeldStartsFromTheTop) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    const float step = Scrolled(1.0f / 60.0f) / 4;  // one frame's stick scroll, near the top
    pad.rightY = 1;
    for (int i = 0; i < 30; ++i) Frame(ImVec2(-100, -100), false);
    ASSERT_GT(roll.scroll, 10 * step) << "the roll went well down";
    roll.scrollReset = true;  // opened again, the stick still held
    for (int i = 0; i < 3; ++i) Frame(ImVec2(-100, -100), false);
    EXPECT_LE(roll.scroll, 3 * step + 1) << "the roll starts again from its top";
}
