// The pad snapshot fed through the engine's joystick layer.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <map>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Games/Veyl/Session/PadState.h"

namespace {

using namespace Veyl;

// A slot is connected exactly while the map has an entry for it, so a test plugs a pad in by
// adding one and unplugs it by erasing it.
class FedPads : public Vorn::Pads::JoystickSource {
public:
    std::map<int, GLFWgamepadstate> pads;
    bool Present(int id) override { return pads.count(id) > 0; }
    const char* Name(int id) override { return pads.count(id) ? "Fed Pad" : nullptr; }
    const char* GamepadName(int id) override { return Name(id); }
    const char* Guid(int id) override { return pads.count(id) ? "030000004c050000cc09000000000000" : nullptr; }
    bool IsGamepad(int id) override { return pads.count(id) > 0; }
    bool GamepadState(int id, GLFWgamepadstate* state) override {
        if (!pads.count(id)) return false;
        *state = pads[id];
        return true;
    }
};

// Zeroed trigger axes would read as half pulled: (0 + 1) / 2 = 0.5, which already reaches the
// fixture's trigger threshold.
GLFWgamepadstate Released() {
    GLFWgamepadstate s{};
    s.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = s.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1.0f;
    return s;
}

// Polls through PollFocused, so no window is needed. The thresholds are fixed here because the
// expected numbers below are worked out from them.
class VeylPads : public ::testing::Test {
protected:
    void SetUp() override {
        Vorn::Pads::SetSources(&fed, nullptr);
        tuning.deadzone = 0.2f;
        tuning.trigger = 0.5f;
        tuning.menu_threshold = 0.5f;
    }
    // The source is a member of the fixture, so it has to be detached before the fixture is
    // destroyed.
    void TearDown() override { Vorn::Pads::SetSources(nullptr, nullptr); }
    // Plugs the pad in on first use and returns the map's own entry, so a change made through the
    // reference is seen by the next poll.
    GLFWgamepadstate& Pad(int id = 2) {
        if (!fed.pads.count(id)) fed.pads[id] = Released();
        return fed.pads[id];
    }
    void Poll(bool pointerMoved = false) { state.PollFocused(true, tuning, pointerMoved); }
    FedPads fed;
    Controller tuning;
    PadState state;
};

TEST_F(VeylPads, NoPadOrNoFocusClearsEverything) {
    Pad().axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 1.0f;
    Poll();
    EXPECT_EQ(state.padIndex, 2);
    EXPECT_TRUE(state.padInUse);
    // The pad is still plugged in here; losing the focus alone resets the snapshot.
    state.PollFocused(false, tuning, false);
    EXPECT_EQ(state.padIndex, -1);
    EXPECT_FALSE(state.padInUse);
    EXPECT_EQ(state.move, glm::vec2(0.0f));
    fed.pads.clear();
    Poll();
    EXPECT_EQ(state.padIndex, -1);
    EXPECT_FALSE(state.padInUse);
}

TEST_F(VeylPads, DeadZoneAndQuadraticLook) {
    Pad().axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.5f;
    Pad().axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = -0.5f;
    Poll();
    // (0.5 - 0.2) / 0.8 = 0.375 for the move stick; the look stick squares that to 0.140625.
    EXPECT_NEAR(glm::length(state.move), 0.375f, 1e-6f);
    EXPECT_NEAR(glm::length(state.look), 0.140625f, 1e-6f);
    EXPECT_LT(state.look.y, 0.0f) << "the direction is kept";
    EXPECT_EQ(PadDeadZone({0.15f, 0.1f}, 0.2f), glm::vec2(0.0f));
    EXPECT_NEAR(glm::length(PadDeadZone({3.0f, 0.0f}, 0.2f)), 1.0f, 1e-6f);
}

TEST_F(VeylPads, OneMenuStepPerPush) {
    Pad().axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = -0.9f;  // up
    Poll();
    EXPECT_TRUE(state.menuUp);
    Poll();
    EXPECT_FALSE(state.menuUp) << "holding gives one step";
    // No neutral frame lies between up and down: the step comes from the direction being the exact
    // opposite of the last one.
    Pad().axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = 0.9f;  // flicked straight down
    Poll();
    EXPECT_TRUE(state.menuDown);
    Pad().axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = 0.0f;
    Pad().buttons[GLFW_GAMEPAD_BUTTON_DPAD_LEFT] = GLFW_PRESS;
    Poll();
    EXPECT_TRUE(state.menuLeft && state.dpadLeftPressed);
    Poll();
    EXPECT_FALSE(state.menuLeft || state.dpadLeftPressed);
    // The length is about 0.32, under the threshold, so neither axis is looked at.
    EXPECT_EQ(PadDirection({0.3f, 0.1f}, 0.5f), 0);
    EXPECT_EQ(PadDirection({-0.6f, 0.5f}, 0.5f), -1);
    EXPECT_EQ(PadDirection({0.5f, 0.5f}, 0.5f), 2) << "a tie goes to the vertical";
}

TEST_F(VeylPads, ButtonsTriggersAndTheBLatch) {
    Pad().buttons[GLFW_GAMEPAD_BUTTON_X] = GLFW_PRESS;
    Poll();
    EXPECT_TRUE(state.xHeld && state.xPressed && state.xPressed2);
    Pad().axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 0.5f;  // (0.5 + 1) / 2 = 0.75 past 0.5
    Poll();
    EXPECT_TRUE(state.triggerHeld);
    EXPECT_FALSE(state.xHeld) << "a trigger turns X off";
    // False because X was already down in the last poll; the trigger masks only the hold, not the
    // press.
    EXPECT_FALSE(state.xPressed);
    Pad().buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_PRESS;
    Poll();
    EXPECT_TRUE(state.bHeld && state.bPressed);
    state.bLatch = true;  // a reader acted on the hold
    Poll();
    EXPECT_FALSE(state.bHeld);
    Pad().buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_RELEASE;
    Poll();
    EXPECT_FALSE(state.bLatch);
}

TEST_F(VeylPads, KeyboardAndMouseWinTheSameFrame) {
    Poll();
    EXPECT_FALSE(state.padInUse);
    // Noise below 0.04 just outside the dead zone never counts as use.
    Pad().axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.25f;
    Poll();
    Pad().axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.27f;
    // Moving from 0 to 0.25 did count as use, so the flag is cleared by hand to test the 0.02
    // change on its own.
    state.padInUse = false;
    Poll();
    EXPECT_FALSE(state.padInUse);
    // A press and a mouse click in one frame: the click wins.
    Pad().buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    // The counter only has to differ from the one stored at the last poll; the flag is cleared
    // after the press has set it.
    Vorn::Input::State().pointerEvents++;
    Poll();
    EXPECT_TRUE(state.aPressed);
    EXPECT_FALSE(state.padInUse);
    Pad().buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_RELEASE;
    Poll();
    Pad().buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    Poll();
    EXPECT_TRUE(state.padInUse);
    // A is still held and no axis moved, so nothing sets the flag again and the pointer alone
    // decides.
    Poll(true);
    EXPECT_FALSE(state.padInUse) << "mouse look clears it";
}

TEST_F(VeylPads, SwitchingPadsCountsHeldButtonsOnce) {
    Pad(3).buttons[GLFW_GAMEPAD_BUTTON_START] = GLFW_PRESS;
    Poll();
    EXPECT_EQ(state.padIndex, 3);
    EXPECT_TRUE(state.startPressed);
    // Slots are scanned from 0 up, so pad 1 takes over from pad 3 although that one is still
    // connected. The history restarts, and the held Start counts once more.
    Pad(1).buttons[GLFW_GAMEPAD_BUTTON_START] = GLFW_PRESS;  // a lower slot appears
    Poll();
    EXPECT_EQ(state.padIndex, 1);
    EXPECT_TRUE(state.startPressed);
    Poll();
    EXPECT_FALSE(state.startPressed);
}

}  // namespace
