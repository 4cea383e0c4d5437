// Ossel played by a pad alone: the real game folder and scripts in the engine's own frame loop,
// a real window under Xvfb, and one pad in GLFW's gamepad mapping fed through the pad layer. What
// the pad did is read back from the round the scripts keep.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <memory>

#include "Engine/App/FrameLoop.h"
#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/Window.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/MappedPad.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ossel/Session/Session.h"

namespace fs = std::filesystem;
using namespace Vorn;

namespace {

class OsselByPad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        Package::AssetRoot = Testing::SourceDir();
        Input::State().Reset();
        state = std::make_shared<App::LoopState>();
        state->settingsFile = std::make_unique<Settings::SettingsFile>(dir / "settings.ini", true, Settings::UserSettings());
        state->window = std::make_unique<Window::Window>();
        state->window->Create(true, false, 640, 360);
        state->initStages.reset(new App::InitStages());
        App::StartImGui(state->window->handle, false, *state->initStages);
        Games::GameSpec spec;
        spec.id = "ossel";
        spec.dir = Testing::SourceDir() / "Games" / "Ossel";
        Games::ReadGameConfig(spec);
        auto game = std::make_unique<Ossel::Session>(false, spec, (dir / "ossel.best").string());
        session = game.get();
        session->ApplySettings(state->settingsFile->settings);
        state->game = std::move(game);
        state->postProcess = std::make_unique<Post::PostProcess>();
        state->postProcess->retro = false;
        state->spec = spec;
        state->frameLimit = 1000000;  // a limited run: each frame a fixed sixtieth
        state->lifecycle = App::SuspendLambda(session, state->window.get(), state->settingsFile.get());
        // The window holds the focus, as a player's would: on a shared display without a window
        // manager the server may never give it, and other tests' windows may take it.
        glfwSetWindowFocusCallback(state->window->handle, nullptr);
        state->window->focused = true;
        Input::RestartFrameClock();
        Frames(3);
    }
    void TearDown() override {
        state.reset();
        Lifecycle::Take();
        App::Terminating = false;
        Input::State().Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(App::Frame(state)) << "frame " << state->frameCount;
    }
    // A button down for `frames` frames, then up for one.
    void Press(int button, int frames = 1) {
        pad.state.buttons[button] = GLFW_PRESS;
        Frames(frames);
        pad.state.buttons[button] = GLFW_RELEASE;
        Frames(1);
    }
    double Round(const std::string& field) {
        auto result = session->scripts->safe_script("return s." + field);
        EXPECT_TRUE(result.valid());
        return result.valid() ? result.get<double>() : NAN;
    }
    bool RoundFlag(const std::string& field) {
        auto result = session->scripts->safe_script("return s." + field + " == true");
        return result.valid() && result.get<bool>();
    }

    Testing::TempDir dir{"ossel-pad"};
    Testing::MappedPad pad{1};
    std::shared_ptr<App::LoopState> state;
    Ossel::Session* session = nullptr;
};

TEST_F(OsselByPad, TheSticksWalkAndLookTheButtonsJumpCrouchStrikeAndRetry) {
    ASSERT_FALSE(session->IsPaused());
    const double x0 = Round("x"), y0 = Round("y"), yaw0 = Round("yaw");
    EXPECT_EQ(Round("walked"), 0.0) << "a pad at rest does not move";

    // Left stick forward for half a second: about 2.5 m at full speed, the way the player faces.
    pad.state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = -1.0f;
    Frames(30);
    pad.state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = 0.0f;
    Frames(1);
    const double dx = Round("x") - x0, dy = Round("y") - y0;
    EXPECT_NEAR(dx * std::sin(yaw0) + dy * std::cos(yaw0), 2.5, 0.15);
    EXPECT_NEAR(-dx * std::cos(yaw0) + dy * std::sin(yaw0), 0.0, 0.01) << "straight ahead";
    // The left stick to the right, halfway past the dead zone: a strafe at half speed.
    const double x1 = Round("x");
    pad.state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.6f;
    Frames(30);
    pad.state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.0f;
    Frames(1);
    EXPECT_NEAR(Round("x") - x1, 1.25, 0.1);

    // Right stick: 150 degrees a second at the default sensitivity, up looking up.
    const double yaw1 = Round("yaw"), pitch1 = Round("pitch");
    pad.state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = 1.0f;
    Frames(30);
    pad.state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = 0.0f;
    Frames(1);
    EXPECT_NEAR(Round("yaw") - yaw1, 75 * 0.017453292, 1e-3);
    pad.state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = -1.0f;
    Frames(12);
    pad.state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = 0.0f;
    Frames(1);
    EXPECT_NEAR(Round("pitch") - pitch1, 30 * 0.017453292, 1e-3);

    // A jumps once, however long it is held.
    Press(GLFW_GAMEPAD_BUTTON_A, 3);
    EXPECT_EQ(Round("jumps"), 1);
    EXPECT_GT(Round("z"), 0.0);
    EXPECT_TRUE(session->IsAirborne());
    Frames(60);
    EXPECT_EQ(Round("z"), 0.0);
    EXPECT_EQ(Round("jumps"), 1);

    // X strikes; the right trigger strikes again once the swing is over.
    Press(GLFW_GAMEPAD_BUTTON_X);
    EXPECT_EQ(Round("strikes"), 1);
    Frames(15);
    pad.state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 1.0f;
    Frames(1);
    pad.state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1.0f;
    Frames(15);
    EXPECT_EQ(Round("strikes"), 2);

    // B held: down into a slide; let go, up again.
    pad.state.buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_PRESS;
    Frames(20);
    EXPECT_GT(Round("crouch"), 0.9);
    EXPECT_TRUE(RoundFlag("sliding"));
    pad.state.buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_RELEASE;
    Frames(30);
    EXPECT_LT(Round("crouch"), 0.1);

    // The right bumper starts the round again, where it began.
    EXPECT_GT(Round("time"), 3.0);
    Press(GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
    EXPECT_LT(Round("time"), 0.05);
    EXPECT_EQ(Round("strikes"), 0);
    EXPECT_NEAR(Round("x"), x0, 0.01);
    EXPECT_NEAR(Round("y"), y0, 0.01);
}

TEST_F(OsselByPad, StartPausesAndThePauseMenuAnswersThePad) {
    Press(GLFW_GAMEPAD_BUTTON_START);
    ASSERT_TRUE(session->IsPaused());
    EXPECT_EQ(glfwGetInputMode(state->window->handle, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
    // The menu names the pad's buttons beside the keys while a pad is in play, the keys alone
    // without one.
    auto labelled = [&](const std::string& text) {
        auto result = session->scripts->safe_script(
            "shown = {}; if not plainLabel then plainLabel = label end\n"
            "label = function(text, ...) shown[text] = true; return plainLabel(text, ...) end");
        EXPECT_TRUE(result.valid());
        Frames(1);
        auto seen = session->scripts->safe_script("return shown['" + text + "'] == true");
        return seen.valid() && seen.get<bool>();
    };
    EXPECT_TRUE(labelled("Enter / A resume   R / RB retry   Q / Back quit"));
    pad.present = false;
    EXPECT_TRUE(labelled("Enter resume   R retry   Q quit"));
    pad.present = true;
    EXPECT_TRUE(labelled("Enter / A resume   R / RB retry   Q / Back quit"));
    // The d-pad tunes the sensitivity as Left and Right do.
    const float sensitivity = session->GetSettings().sensitivity;
    Press(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT);
    Press(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT);
    Press(GLFW_GAMEPAD_BUTTON_DPAD_LEFT);
    EXPECT_NEAR(session->GetSettings().sensitivity, sensitivity + 0.01f, 1e-5);
    EXPECT_TRUE(session->IsPaused());

    // A resumes, and the press that resumed does not also jump, held or let go.
    const double time = Round("time");
    Press(GLFW_GAMEPAD_BUTTON_A, 5);
    EXPECT_FALSE(session->IsPaused());
    Frames(5);
    EXPECT_EQ(Round("jumps"), 0);
    EXPECT_GT(Round("time"), time) << "the round runs again";
    // A fresh press jumps.
    Press(GLFW_GAMEPAD_BUTTON_A);
    EXPECT_EQ(Round("jumps"), 1);
    Frames(60);

    // B goes back to the game (it never quits), and does not crouch while it stays down.
    Press(GLFW_GAMEPAD_BUTTON_START);
    ASSERT_TRUE(session->IsPaused());
    Press(GLFW_GAMEPAD_BUTTON_B, 20);
    EXPECT_FALSE(session->IsPaused());
    EXPECT_FALSE(glfwWindowShouldClose(state->window->handle));
    EXPECT_LT(Round("crouch"), 0.01);

    // Start toggles; the right bumper in the menu retries, as R does.
    Press(GLFW_GAMEPAD_BUTTON_START);
    ASSERT_TRUE(session->IsPaused());
    Press(GLFW_GAMEPAD_BUTTON_START);
    ASSERT_FALSE(session->IsPaused());
    Press(GLFW_GAMEPAD_BUTTON_START);
    Press(GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
    EXPECT_FALSE(session->IsPaused());
    EXPECT_EQ(Round("jumps"), 0) << "a new round";

    // Back in the menu quits: the loop ends.
    Press(GLFW_GAMEPAD_BUTTON_START);
    ASSERT_TRUE(session->IsPaused());
    pad.state.buttons[GLFW_GAMEPAD_BUTTON_BACK] = GLFW_PRESS;
    EXPECT_TRUE(App::Frame(state));
    EXPECT_TRUE(glfwWindowShouldClose(state->window->handle));
    EXPECT_FALSE(App::Frame(state));
}

// The arrow keys turn and look as the right stick does at full tilt; held with the stick, no
// faster. While paused they are the menu's, and turn nothing.
TEST_F(OsselByPad, TheArrowKeysTurnAndLookAsTheRightStickDoes) {
    struct Case {
        int key;
        const char* field;
        double degrees;  // in 12 frames at 150 degrees a second
        bool stickToo;
    };
    for (const Case& c : {Case{GLFW_KEY_RIGHT, "yaw", 30, false}, Case{GLFW_KEY_LEFT, "yaw", -30, false},
                          Case{GLFW_KEY_UP, "pitch", 30, false}, Case{GLFW_KEY_DOWN, "pitch", -30, false},
                          Case{GLFW_KEY_RIGHT, "yaw", 30, true}}) {
        SCOPED_TRACE(std::to_string(c.key) + (c.stickToo ? " with the stick" : ""));
        const double before = Round(c.field);
        Input::State().keyDown[c.key] = true;
        if (c.stickToo) pad.state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = 1.0f;
        Frames(12);
        Input::State().keyDown[c.key] = false;
        pad.state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = 0.0f;
        Frames(1);
        EXPECT_NEAR(Round(c.field) - before, c.degrees * 0.017453292, 1e-3);
    }
    Press(GLFW_GAMEPAD_BUTTON_START);
    ASSERT_TRUE(session->IsPaused());
    const double yaw = Round("yaw");
    Input::State().keyDown[GLFW_KEY_RIGHT] = true;
    Frames(12);
    Input::State().keyDown[GLFW_KEY_RIGHT] = false;
    EXPECT_EQ(Round("yaw"), yaw);
}

// A pad in the hands of another window's player plays nothing here.
TEST_F(OsselByPad, WithoutTheFocusThePadIsNotRead) {
    state->window->focused = false;
    Frames(1);
    ASSERT_TRUE(session->IsPaused()) << "the loop pauses a game that loses the focus";
    Press(GLFW_GAMEPAD_BUTTON_START);
    Press(GLFW_GAMEPAD_BUTTON_BACK);
    EXPECT_TRUE(session->IsPaused());
    EXPECT_FALSE(glfwWindowShouldClose(state->window->handle));
    state->window->focused = true;
    Press(GLFW_GAMEPAD_BUTTON_START);
    EXPECT_FALSE(session->IsPaused());
}

}  // namespace
