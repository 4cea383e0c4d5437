#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;
using TamsekTest::FakeJoysticks;
using TamsekTest::SessionTest;

namespace {

const Vorn::Input::PlayerInput kInput;

}  // namespace

// One local chef: the keyboard and every pad drive seat 0 together; the sum is at most one long
// before the turn onto the kitchen's axes.
TEST_F(SessionTest, SoloSeatMergesKeysAndPads) {
    auto s = Playing();
    joysticks.pads[2].present = true;
    joysticks.pads[2].state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 1.0f;
    Vorn::Input::State().keyDown[GLFW_KEY_D] = true;
    s->PollSeats();
    const InputFrame& f = s->seats.frames[0];
    EXPECT_NEAR(f.moveX, -0.70710677f, 1e-5f);  // (z - x) / sqrt 2 with x = 1, z = 0
    EXPECT_NEAR(f.moveZ, 0.70710677f, 1e-5f);

    // Below the dead zone a stick gives nothing; keys alone move at full length.
    joysticks.pads[2].state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.1f;
    Vorn::Input::State().keyDown[GLFW_KEY_D] = false;
    Vorn::Input::State().keyDown[GLFW_KEY_W] = true;
    s->PollSeats();
    EXPECT_NEAR(s->seats.frames[0].moveX, -0.70710677f, 1e-5f);
    EXPECT_NEAR(s->seats.frames[0].moveZ, -0.70710677f, 1e-5f);
    Vorn::Input::State().keyDown[GLFW_KEY_W] = false;

    // Pad A and the keyboard's E both interact on seat 0.
    joysticks.pads[2].state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    s->PollSeats();
    EXPECT_EQ(s->seats.frames[0].interact, 1);
    EXPECT_EQ(s->seats.frames[0].work, 1);
    EXPECT_EQ(s->seats.lastPad, 2);
    EXPECT_EQ(s->seats.ControlMode(0), 1) << "an Xbox-like pad was used last";
}

TEST_F(SessionTest, APadHeldThroughTheModalWaitsForItsRelease) {
    auto s = Playing();
    joysticks.pads[0].present = true;
    s->PollSeats();
    s->OpenSettings();
    joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;  // pressed to close the modal
    s->CloseSettings();
    s->paused = false;
    s->PollSeats();
    EXPECT_EQ(s->seats.frames[0].interact, 0);
    s->PollSeats();
    EXPECT_EQ(s->seats.frames[0].work, 0) << "still held from the modal";
    FakeJoysticks::Release(joysticks.pads[0]);
    s->PollSeats();
    joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    s->PollSeats();
    EXPECT_EQ(s->seats.frames[0].interact, 1);
}

TEST_F(SessionTest, CueKeysAndTheMovementHold) {
    auto s = Playing();
    s->seats.forcedSeat = 0;
    std::array<bool, kSeats> active{};
    Vorn::Input::State().keyPressed[GLFW_KEY_A] = Vorn::Input::State().keyPressed[GLFW_KEY_D] = true;
    s->seats.PollDevices(active, true, true);
    EXPECT_EQ(s->seats.frames[0].cueDirection, 0) << "A and D together give no direction";
    Vorn::Input::State().keyPressed[GLFW_KEY_D] = true;
    s->seats.PollDevices(active, true, true);
    EXPECT_EQ(s->seats.frames[0].cueDirection, 1);

    // The cue ends while W is held: the chef stays put until W, A, S and D are all up.
    Vorn::Input::State().keyDown[GLFW_KEY_W] = true;
    s->seats.PollDevices(active, true, false);
    EXPECT_EQ(s->seats.frames[0].moveX, 0);
    EXPECT_EQ(s->seats.frames[0].moveZ, 0);
    Vorn::Input::State().keyDown[GLFW_KEY_W] = false;
    s->seats.PollDevices(active, true, false);
    Vorn::Input::State().keyDown[GLFW_KEY_W] = true;
    s->seats.PollDevices(active, true, false);
    EXPECT_NE(s->seats.frames[0].moveZ, 0);
}

TEST_F(SessionTest, LobbyJoinsAndLeaves) {
    auto s = Make();
    s->screen = Screen::Lobby;
    Press(GLFW_KEY_ENTER);
    s->PollSeats();
    EXPECT_EQ(s->localCrew, 2);
    EXPECT_EQ(s->seats.keyboardSeat, 1);
    EXPECT_TRUE(HasToast(*s, "Chef 2 joined (keyboard)"));
    s->PollSeats();
    EXPECT_EQ(s->localCrew, 2) << "the keyboard joins once";
    Release(GLFW_KEY_ENTER);

    for (int pad = 0; pad < 8; ++pad) joysticks.pads[size_t(pad)].present = true;
    s->PollSeats();  // the pads are seen
    for (int pad = 0; pad < 8; ++pad) {
        joysticks.pads[size_t(pad)].state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
        s->PollSeats();
    }
    EXPECT_EQ(s->localCrew, 8) << "a ninth device never joins";
    EXPECT_TRUE(HasToast(*s, "Chef 3 joined (pad 0)"));
    EXPECT_EQ(s->seats.padSeat[7], -1);

    // Backspace frees the last seat, whoever plays it; seat 0 never leaves.
    for (auto& pad : joysticks.pads) FakeJoysticks::Release(pad);
    Press(GLFW_KEY_BACKSPACE);
    s->PollSeats();
    EXPECT_EQ(s->localCrew, 7);
    EXPECT_TRUE(HasToast(*s, "Chef 8 left"));
    EXPECT_EQ(s->seats.padSeat[5], -1);
    s->PollSeats();
    EXPECT_EQ(s->localCrew, 7) << "a key held down leaves once";
}

TEST_F(SessionTest, ControllersThatGoAway) {
    // Alone with one pad: pulling it pauses the shift.
    auto s = Playing();
    joysticks.pads[1].present = true;
    s->PollSeats();
    joysticks.pads[1].present = false;
    s->PollSeats();
    s->Update(0.01f, kInput, true);
    EXPECT_TRUE(s->paused);
    EXPECT_TRUE(HasToast(*s, "Controller disconnected"));

    // Three local chefs: the pad of seat 2 goes, its chef leaves the line until Enter brings it back.
    s->localCrew = 3;
    s->StartShift();
    joysticks.pads[1].present = joysticks.pads[4].present = true;
    s->seats.padSeat[1] = 1;
    s->seats.padSeat[4] = 2;
    s->PollSeats();
    joysticks.pads[4].present = false;
    s->PollSeats();
    s->Update(0.01f, kInput, true);
    EXPECT_TRUE(s->seatKeys.padLostPause);
    EXPECT_EQ(s->seatKeys.lostPadSeat, 2);
    EXPECT_EQ(s->sim->chefs[2].present, 0);
    const int64_t tick = s->sim->tick;
    s->Update(0.05f, kInput, true);
    EXPECT_EQ(s->sim->tick, tick) << "the kitchen waits";
    Press(GLFW_KEY_ENTER);
    s->Update(0.01f, kInput, true);
    EXPECT_FALSE(s->seatKeys.padLostPause);
    EXPECT_EQ(s->seats.keyboardSeat, 2);
    EXPECT_EQ(s->sim->chefs[2].present, 1);
    EXPECT_TRUE(HasToast(*s, "Chef 3 back on the line"));
}

// Stick moves count as activity only past 0.12 (or across 0.35).
TEST_F(SessionTest, StickStepsAndActivity) {
    SeatMap seats;
    GLFWgamepadstate st{};
    st.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = st.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1;
    st.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.5f;
    seats.UpdatePad(3, &st, 2, false);  // first sight only stores the axes
    EXPECT_EQ(seats.lastPad, -1);
    st.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.55f;
    seats.UpdatePad(3, &st, 2, false);
    EXPECT_EQ(seats.lastPad, -1);
    st.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.7f;
    seats.UpdatePad(3, &st, 2, false);
    EXPECT_EQ(seats.lastPad, 3);
    EXPECT_EQ(seats.lastMode, 2);
    seats.UpdatePad(3, nullptr, 3, false);
    EXPECT_EQ(seats.lastPad, -1);
    EXPECT_EQ(seats.lastMode, 0);
    EXPECT_FALSE(seats.pads[3].connected);
}
