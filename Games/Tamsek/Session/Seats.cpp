/*
 * Turns the keyboard and the joystick slots into one input frame per seat, and remembers which
 * device each seat used last so that the right prompts can be shown. PollDevices notes activity,
 * zeroes movement and held work, adds keys and pads into the shared frames and turns the movement
 * onto the kitchen's axes. One-shot presses stay in the frames until TakeFrames collects them or a
 * poll without permission clears them. While polling, a forced seat of 0 or more takes the
 * keyboard and the pads alike.
 */
#include "Games/Tamsek/Session/Seats.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/KeyNames.h"

namespace Tamsek {

const std::array<const char*, 7> kSousChefNames = {"sous Hala", "sous Omar", "sous Dina", "sous Karim",
                                                   "sous Nour", "sous Sami", "sous Yara"};

namespace {

bool Down(int key) { return Vorn::Input::State().keyDown[key]; }

// Reads and clears a key's press mark.
bool Take(int key) {
    bool& mark = Vorn::Input::State().keyPressed[key];
    const bool was = mark;
    mark = false;
    return was;
}

bool ReadPad(int pad, GLFWgamepadstate& state) { return Vorn::Pads::GamepadState(pad, &state) != 0; }

std::string PadName(int pad) {
    const char* gamepad = Vorn::Pads::GamepadName(pad);
    const char* joystick = Vorn::Pads::JoystickName(pad);
    return std::string(gamepad ? gamepad : "") + " " + (joystick ? joystick : "");
}

}  // namespace

// Maps the axis from -1..1 to 0..1, so the trigger counts as down above -0.2. A trigger at rest
// must read -1: an axis of 0 is half its travel, 0.5, and counts as pressed.
bool TriggerDown(float axis) { return (axis + 1.0f) * 0.5f > 0.4f; }

uint32_t GameButtons(const GLFWgamepadstate& s) {
    auto b = [&](int button) { return s.buttons[button] == GLFW_PRESS; };
    uint32_t bits = 0;
    if (b(GLFW_GAMEPAD_BUTTON_A)) bits |= PadA;
    if (b(GLFW_GAMEPAD_BUTTON_B)) bits |= PadB;
    if (b(GLFW_GAMEPAD_BUTTON_X)) bits |= PadX;
    if (b(GLFW_GAMEPAD_BUTTON_Y)) bits |= PadY;
    if (b(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER)) bits |= PadLeftBumper;
    if (b(GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER)) bits |= PadRightBumper;
    if (b(GLFW_GAMEPAD_BUTTON_START)) bits |= PadStart;
    if (TriggerDown(s.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER])) bits |= PadRightTrigger;
    if (TriggerDown(s.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER])) bits |= PadLeftTrigger;
    if (b(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT)) bits |= PadRight;
    if (b(GLFW_GAMEPAD_BUTTON_DPAD_LEFT)) bits |= PadLeft;
    if (b(GLFW_GAMEPAD_BUTTON_BACK)) bits |= PadBack;
    if (b(GLFW_GAMEPAD_BUTTON_DPAD_UP)) bits |= PadUp;
    return bits;
}

uint32_t ActivityButtons(const GLFWgamepadstate& s) {
    uint32_t bits = 0;
    // The bound of 15 keeps button bits clear of 16 and 17, which belong to the triggers.
    for (int i = 0; i <= GLFW_GAMEPAD_BUTTON_LAST && i < 15; ++i)
        if (s.buttons[i] == GLFW_PRESS) bits |= 1u << i;
    if (TriggerDown(s.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER])) bits |= 1u << 16;
    if (TriggerDown(s.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER])) bits |= 1u << 17;
    return bits;
}

void InputFrames::Clear(std::array<InputFrame, kSeats>& frames) { frames.fill(InputFrame{}); }

SeatMap::SeatMap() {
    padSeat.fill(-1);
    seatPad.fill(-1);
    seatDevice.fill(-2);
    keyCount = Vorn::Input::State().keyPresses;
    mouseCount = Vorn::Input::State().pointerEvents;
}

void SeatMap::Reset() {
    keyboardSeat = -1;
    padSeat.fill(-1);
}

void SeatMap::ResetDevices() { pads.fill(PadState{}); }

int SeatMap::SeatOf(int device, int forced) const {
    if (forced >= 0) return forced;
    if (device == -1) return keyboardSeat;
    if (device < 0 || device >= kPadSlots) return -1;
    return padSeat[size_t(device)];
}

void SeatMap::TakeFrames(std::array<InputFrame, kSeats>& out) {
    out = frames;
    for (InputFrame& f : frames) f.ClearButtons();
}

// Compares a pad with its stored state to tell real use from drift. A null state forgets the pad,
// and if it was the last one used the prompts go back to the keys.
void SeatMap::UpdatePad(int pad, const GLFWgamepadstate* state, int family, bool keyboardActive) {
    PadState& p = pads[size_t(pad)];
    if (!state) {
        p = PadState{};
        if (lastPad == pad) {
            lastMode = 0;
            lastPad = -1;
        }
        return;
    }
    const uint32_t buttons = ActivityButtons(*state);
    bool activity = (buttons & ~p.buttons) != 0;
    const float axes[4] = {state->axes[GLFW_GAMEPAD_AXIS_LEFT_X], state->axes[GLFW_GAMEPAD_AXIS_LEFT_Y],
                           state->axes[GLFW_GAMEPAD_AXIS_RIGHT_X], state->axes[GLFW_GAMEPAD_AXIS_RIGHT_Y]};
    // Beyond 0.35 the stored value moves only on activity, so slow pushes add up: from 0.5, a
    // reading of 0.55 is ignored and 0.7 counts, being 0.2 away from the stored 0.5. Within 0.35
    // the stored value follows the stick, so slow drift near the centre does not add up.
    for (int i = 0; i < 4; ++i) {
        float& stored = p.axes[size_t(i)];
        const float now = axes[i];
        if (!p.connected) {
            stored = now;
        } else if ((std::fabs(now) > 0.35f && std::fabs(stored) <= 0.35f) || std::fabs(now - stored) > 0.12f) {
            activity = true;
            stored = now;
        } else if (std::fabs(now) <= 0.35f) {
            stored = now;
        }
    }
    p.buttons = buttons;
    p.connected = true;
    p.family = family;
    // Keys and mouse win over a pad in the same poll. The pad's buttons are stored above all the
    // same, so that press does not count as new next time.
    if (activity && !keyboardActive) {
        lastMode = family;
        lastPadFamily = family;
        lastPad = pad;
        const int seat = forcedSeat >= 0 ? forcedSeat : padSeat[size_t(pad)];
        if (seat >= 0 && seat < kSeats) seatDevice[size_t(seat)] = pad;
    }
}

void SeatMap::TrackActivity() {
    const Vorn::Input::InputState& in = Vorn::Input::State();
    const bool keysMoved = in.keyPresses != keyCount, mouseMoved = in.pointerEvents != mouseCount;
    const bool keyboardActive = keysMoved || mouseMoved;
    if (keyboardActive) {
        keyCount = in.keyPresses;
        mouseCount = in.pointerEvents;
        // Pointer mode needs pointer events in touch mode and no key press in the same poll; a key
        // press ends it.
        pointerMode = mouseMoved && !keysMoved && in.touchMode;
        lastMode = pointerMode ? 4 : 0;
        lastPad = -1;
        const int seat = forcedSeat >= 0 ? forcedSeat : keyboardSeat;
        if (seat >= 0 && seat < kSeats) seatDevice[size_t(seat)] = -1;
    }
    for (int pad = 0; pad < kPadSlots; ++pad) {
        GLFWgamepadstate state;
        if (ReadPad(pad, state)) {
            UpdatePad(pad, &state, Vorn::Input::ControllerFamily(PadName(pad)), keyboardActive);
        } else {
            UpdatePad(pad, nullptr, 3, keyboardActive);
        }
    }
}

// Starts from the device the seat used last and accepts it only if it still plays that seat.
// Otherwise it takes the family of the lowest connected pad assigned to the seat, or 0, the keys,
// when there is none. A seat out of range gets the mode used last on the whole machine.
int SeatMap::ControlMode(int seat) const {
    if (seat < 0 || seat >= kSeats) return lastMode;
    const int device = seatDevice[size_t(seat)];
    const bool keyboardsSeat = (forcedSeat >= 0 ? forcedSeat : keyboardSeat) == seat;
    if (device == -1) {
        if (keyboardsSeat) return pointerMode ? 4 : 0;
    } else if (device == -2) {
        if (pointerMode && keyboardsSeat) return 4;
    } else if (device >= 0 && device < kPadSlots && pads[size_t(device)].connected) {
        if ((forcedSeat >= 0 ? forcedSeat : padSeat[size_t(device)]) == seat) return pads[size_t(device)].family;
    }
    for (int pad = 0; pad < kPadSlots; ++pad)
        if (pads[size_t(pad)].connected && padSeat[size_t(pad)] == seat) return pads[size_t(pad)].family;
    return 0;
}

void SeatMap::PollDevices(std::array<bool, kSeats>& seatActive, bool allowed, bool cueActive) {
    TrackActivity();

    std::array<bool, kPadSlots> present{};
    for (int pad = 0; pad < kPadSlots; ++pad) {
        present[size_t(pad)] = Vorn::Pads::JoystickPresent(pad) != 0;
        // New and lost are measured against the previous poll, so each lasts one poll; padPresent
        // must therefore be updated on both ways out of this method.
        padNew[size_t(pad)] = present[size_t(pad)] && !padPresent[size_t(pad)];
        padLost[size_t(pad)] = !present[size_t(pad)] && padPresent[size_t(pad)];
    }

    ticketSteps = 0;
    recipeToggle = ordersToggle = false;
    seatActive.fill(false);
    // One-shots keep their values here for TakeFrames. Movement has to start from zero, or the
    // turn at the end would be applied to an already turned value.
    for (InputFrame& f : frames) {
        f.moveX = f.moveZ = 0;
        f.work = f.otherWork = f.workHeld = 0;
    }

    // After a cue the movement keys stay quiet until they are all up, so a held key does not
    // walk the chef away from the station.
    const bool wasdDown = Down(GLFW_KEY_W) || Down(GLFW_KEY_A) || Down(GLFW_KEY_S) || Down(GLFW_KEY_D);
    if (cueWasActive && !cueActive) wasdHold = true;
    if (!wasdDown) wasdHold = false;
    cueWasActive = cueActive;

    // These marks are taken on every poll, cue or not, so that an A or D pressed while walking
    // does not answer a cue that starts later.
    const bool pressedA = Take(GLFW_KEY_A), pressedD = Take(GLFW_KEY_D);
    Take(GLFW_KEY_W);
    Take(GLFW_KEY_S);

    if (!allowed) {
        InputFrames::Clear(frames);
        // A button held while input is not allowed must not act once it is allowed again, so the
        // joysticks wait for its release.
        padHold.fill(true);
        padPresent = present;
        return;
    }

    const int keySeat = forcedSeat >= 0 ? forcedSeat : keyboardSeat;
    if (keySeat >= 0 && keySeat < kSeats) {
        InputFrame& f = frames[size_t(keySeat)];
        if (cueActive) {
            if (pressedA != pressedD) f.cueDirection = pressedD ? 1 : -1;
        } else if (!wasdHold) {
            f.moveX += float(Down(GLFW_KEY_D)) - float(Down(GLFW_KEY_A));
            f.moveZ += float(Down(GLFW_KEY_S)) - float(Down(GLFW_KEY_W));
        }
        if (Take(GLFW_KEY_E)) f.interact = 1;
        f.work = Down(GLFW_KEY_E);
        if (Take(GLFW_KEY_Q)) f.otherInteract = 1;
        f.otherWork = Down(GLFW_KEY_Q);
        f.workHeld = Down(GLFW_KEY_SPACE);
        if (Take(GLFW_KEY_F)) f.drop = 1;
        if (Take(GLFW_KEY_TAB)) f.cycleTicket = Down(GLFW_KEY_LEFT_SHIFT) ? -1 : 1;
        if (Take(GLFW_KEY_GRAVE_ACCENT)) f.cycleTicket = -1;
        if (Take(GLFW_KEY_G)) f.pingTicket = 1;
        seatActive[size_t(keySeat)] = true;
    }

    for (int pad = 0; pad < kPadSlots; ++pad) {
        if (!present[size_t(pad)]) continue;
        GLFWgamepadstate state;
        if (!ReadPad(pad, state)) {
            padButtons[size_t(pad)] = 0;
            continue;
        }
        const int seat = forcedSeat >= 0 ? forcedSeat : padSeat[size_t(pad)];
        if (seat < 0 || seat >= kSeats) continue;
        InputFrame& f = frames[size_t(seat)];
        const float lx = state.axes[GLFW_GAMEPAD_AXIS_LEFT_X], ly = state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
        // The sticks are read before the hold is checked, so a waiting pad can still walk its chef
        // while its buttons do nothing.
        if (std::fabs(lx) > 0.18f) f.moveX += lx;
        if (std::fabs(ly) > 0.18f) f.moveZ += ly;
        const uint32_t bits = GameButtons(state);
        const uint32_t fresh = bits & ~padButtons[size_t(pad)];
        padButtons[size_t(pad)] = bits;
        if (padHold[size_t(pad)]) {
            if (bits) continue;
            padHold[size_t(pad)] = false;
        }
        const float rx = state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X];
        const int dir = rx > 0.55f ? 1 : (rx < -0.55f ? -1 : 0);
        // A cue takes one direction per flick: the stick must return within 0.55 or cross to the
        // other side before it counts again.
        if (dir != 0 && dir != padStickDir[size_t(pad)]) f.cueDirection = int8_t(dir);
        padStickDir[size_t(pad)] = dir;
        if (fresh & (PadA | PadRightBumper)) f.interact = 1;
        if (bits & (PadA | PadRightBumper)) f.work = 1;
        if (fresh & PadLeftBumper) f.otherInteract = 1;
        if (bits & PadLeftBumper) f.otherWork = 1;
        if (bits & (PadX | PadLeftTrigger)) f.workHeld = 1;
        if (fresh & PadB) f.drop = 1;
        if (fresh & PadY) f.pingTicket = 1;
        if (fresh & PadRight) {
            ticketSteps += 1;
            f.cycleTicket = 1;
        }
        if (fresh & PadLeft) {
            ticketSteps -= 1;
            f.cycleTicket = -1;
        }
        if (fresh & PadBack) recipeToggle = true;
        if (fresh & PadUp) ordersToggle = true;
        seatActive[size_t(seat)] = true;
    }
    padPresent = present;

    // Keys and sticks add up; the sum is at most one long, then turned 45 degrees onto the
    // kitchen's axes.
    for (InputFrame& f : frames) {
        // W and D together give x = 1, z = -1, length 1.41; shortened to 0.707 and -0.707 and then
        // turned, they come out as moveX = -1, moveZ = 0. A half-pushed stick is shorter than one
        // and keeps its length.
        float x = f.moveX, z = f.moveZ;
        const float length = std::sqrt(x * x + z * z);
        if (length > 1.0f) {
            x /= length;
            z /= length;
        }
        f.moveX = (z - x) * 0.70710677f;
        f.moveZ = (z + x) * 0.70710677f;
    }
}

// Key state can be wiped, but pads are read afresh on each poll, so they are put on hold instead.
void SeatMap::ResetLocalInput() {
    InputFrames::Clear(frames);
    Vorn::Input::InputState& in = Vorn::Input::State();
    std::fill(std::begin(in.keyDown), std::end(in.keyDown), false);
    std::fill(std::begin(in.keyPressed), std::end(in.keyPressed), false);
    HoldAllPads();
}

}  // namespace Tamsek
