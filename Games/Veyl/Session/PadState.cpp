/*
 * Reduces the first pad that answers to one snapshot by comparing its raw values with those kept
 * from the last poll. A poll picks a slot, resets the object when there is none, restarts the
 * history when the slot changes, then derives sticks, holds, presses and menu steps, and last
 * decides which device is in use. Presses, menu steps and the activity check read the history, so
 * it is overwritten only at the end. Readers may set bLatch between polls, and it survives until B
 * is up.
 */
#include "Games/Veyl/Session/PadState.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Window.h"

namespace Veyl {

// With d 0.2 a length of 0.5 becomes (0.5 - 0.2) / 0.8 = 0.375. Lengths over 1 count as 1, the
// early return keeps a centred stick from dividing by zero, and d has to be below 1.
glm::vec2 PadDeadZone(const glm::vec2& v, float d) {
    const float len = glm::length(v);
    if (len <= d) return glm::vec2(0.0f);
    return v * ((std::min(len, 1.0f) - d) / ((1.0f - d) * len));
}

int PadDirection(const glm::vec2& v, float m) {
    if (glm::length(v) < m) return 0;
    if (std::fabs(v.y) < std::fabs(v.x)) return v.x < 0 ? -1 : 1;
    return v.y < 0 ? -2 : 2;
}

void PadState::Poll(GLFWwindow* window, const Controller& tuning, bool pointerMoved) {
    PollFocused(window && Vorn::Window::Focused(window), tuning, pointerMoved);
}

void PadState::PollFocused(bool focused, const Controller& tuning, bool pointerMoved) {
    GLFWgamepadstate state{};
    int index = -1;
    if (focused) {
        for (int i = 0; i < Vorn::Pads::SlotCount && index < 0; ++i)
            if (Vorn::Pads::GamepadState(i, &state)) index = i;
    }
    const Vorn::Input::InputState& input = Vorn::Input::State();
    const uint64_t presses = input.keyPresses + input.pointerEvents;
    if (index < 0) {
        *this = PadState{};
        padIndex = -1;
        return;
    }
    // A cleared history makes a button already held on the new pad count as one press. Triggers
    // rest at -1, not 0, and taking over the input count keeps older key presses from counting as
    // new.
    if (index != padIndex) {
        padIndex = index;
        std::fill(std::begin(prevButtons), std::end(prevButtons), 0);
        prevLeftX = prevLeftY = prevRightX = prevRightY = 0;
        prevLeftTrigger = prevRightTrigger = -1;
        inputCount = presses;
    }
    const float d = tuning.deadzone;
    const glm::vec2 left(state.axes[GLFW_GAMEPAD_AXIS_LEFT_X], state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]);
    const glm::vec2 right(state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X], state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y]);
    const float lt = state.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER], rt = state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER];
    move = PadDeadZone(left, d);
    const glm::vec2 r = PadDeadZone(right, d);
    look = r * glm::length(r);

    auto down = [&](int b) { return state.buttons[b] == GLFW_PRESS; };
    auto pressed = [&](int b) { return down(b) && prevButtons[b] != GLFW_PRESS; };
    leftBumperHeld = down(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);
    // The trigger axes run from -1 to 1, so 0.5 maps to 0.75 before the comparison.
    triggerHeld = tuning.trigger <= (std::max(lt, rt) + 1.0f) / 2.0f;
    xHeld = down(GLFW_GAMEPAD_BUTTON_X) && !triggerHeld;
    // A latched B stays off until the button is released, so one hold can't act twice.
    if (!down(GLFW_GAMEPAD_BUTTON_B)) {
        bLatch = false;
        bHeld = false;
    } else {
        bHeld = !bLatch;
    }
    rightBumperPressed = pressed(GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
    dpadUpPressed = pressed(GLFW_GAMEPAD_BUTTON_DPAD_UP);
    dpadDownPressed = pressed(GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    xPressed = xPressed2 = pressed(GLFW_GAMEPAD_BUTTON_X);
    aPressed = pressed(GLFW_GAMEPAD_BUTTON_A);
    bPressed = pressed(GLFW_GAMEPAD_BUTTON_B);
    dpadLeftPressed = pressed(GLFW_GAMEPAD_BUTTON_DPAD_LEFT);
    dpadRightPressed = pressed(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT);
    startPressed = pressed(GLFW_GAMEPAD_BUTTON_START);

    const float m = tuning.menu_threshold;
    const int dir = PadDirection(move, m);
    // The old direction is worked out again from the raw stick. A step needs a start from neutral
    // or a flip to the opposite side; rolling from up to right gives none.
    const int prev = PadDirection(PadDeadZone(glm::vec2(prevLeftX, prevLeftY), d), m);
    const bool stickEvent = prev == 0 || dir == -prev;
    menuLeft = dpadLeftPressed || (stickEvent && dir == -1);
    menuRight = dpadRightPressed || (stickEvent && dir == 1);
    menuUp = dpadUpPressed || (stickEvent && dir == -2);
    menuDown = dpadDownPressed || (stickEvent && dir == 2);

    bool active = false;
    for (int b = 0; b < 15; ++b) active = active || pressed(b);
    const float axes[4] = {left.x, left.y, right.x, right.y};
    const float prevAxes[4] = {prevLeftX, prevLeftY, prevRightX, prevRightY};
    for (int i = 0; i < 4; ++i)
        active = active || (std::fabs(axes[i] - prevAxes[i]) > 0.04f && std::fabs(axes[i]) > d);
    active = active || std::fabs(lt - prevLeftTrigger) > 0.04f || std::fabs(rt - prevRightTrigger) > 0.04f;
    if (active) padInUse = true;
    // Runs after the pad's own check, so keyboard or mouse input in the same frame wins.
    if (presses != inputCount || pointerMoved) padInUse = false;
    inputCount = presses;

    for (int b = 0; b < 15; ++b) prevButtons[b] = state.buttons[b];
    prevLeftX = left.x;
    prevLeftY = left.y;
    prevRightX = right.x;
    prevRightY = right.y;
    prevLeftTrigger = lt;
    prevRightTrigger = rt;
}

}  // namespace Veyl
