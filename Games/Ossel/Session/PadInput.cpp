/*
 * Merges the pads that give a reading into one PadState, then compares this frame's state with the
 * last one's to tell what the player asked for in play, in the pause menu or with Start. Held
 * controls need the current state alone, while presses need both, so the caller keeps the previous
 * state and passes it back in. Nothing is remembered here between calls.
 */
#include "Games/Ossel/Session/PadInput.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/Gamepads.h"

namespace Ossel {

// GLFW's button and axis constants index PadState's arrays directly, so the sizes have to match
// for every index to stay in bounds.
static_assert(sizeof(GLFWgamepadstate::buttons) == kPadButtons && sizeof(GLFWgamepadstate::axes) == kPadAxes * sizeof(float),
              "PadState keeps GLFW's gamepad layout");

namespace {

bool Down(const PadState& s, int button) { return s.buttons[button] == GLFW_PRESS; }

bool Pressed(const PadState& now, const PadState& before, int button) {
    return Down(now, button) && !Down(before, button);
}

// GLFW's triggers rest at -1 and reach 1 when pulled fully.
bool Pulled(const PadState& s, int axis) { return (s.axes[axis] + 1.0f) * 0.5f > kPadTriggerPull; }

}  // namespace

PadState PadAtRest() {
    PadState s;
    // Zeroed axes would leave both triggers half pulled, since their range starts at -1.
    s.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = s.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1.0f;
    return s;
}

glm::vec2 PadStick(float x, float y) {
    const glm::vec2 v(x, y);
    const float length = glm::length(v);
    // The negated test also catches NaN, which fails every comparison, and keeps a zero length out
    // of the division below.
    if (!(length > kPadDeadZone)) return glm::vec2(0.0f);
    // A stick at (0.6, 0) scales by 0.4 / (0.8 * 0.6) and reads 0.5. Past the rim the capped
    // length yields a unit vector, so corners gain no extra speed.
    return v * ((std::min(length, 1.0f) - kPadDeadZone) / ((1.0f - kPadDeadZone) * length));
}

PadPlay ReadPadPlay(const PadState& now, const PadState& before) {
    PadPlay p;
    const glm::vec2 move = PadStick(now.axes[GLFW_GAMEPAD_AXIS_LEFT_X], now.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]);
    p.forward = -move.y;  // GLFW's stick axes grow downwards
    p.side = move.x;
    const glm::vec2 look = PadStick(now.axes[GLFW_GAMEPAD_AXIS_RIGHT_X], now.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y]);
    // Multiplying by its own length squares the tilt and keeps the direction: a reading of 0.5
    // looks at 0.25, full tilt still at 1.
    p.look = glm::vec2(look.x, -look.y) * glm::length(look);
    p.walk = Down(now, GLFW_GAMEPAD_BUTTON_LEFT_THUMB);
    p.crouchHeld = Down(now, GLFW_GAMEPAD_BUTTON_B);
    p.crouchPressed = Pressed(now, before, GLFW_GAMEPAD_BUTTON_B);
    p.jumpPressed = Pressed(now, before, GLFW_GAMEPAD_BUTTON_A);
    p.jumpHeld = Down(now, GLFW_GAMEPAD_BUTTON_A);
    p.fireHeld = Pulled(now, GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER);
    p.firePressed = p.fireHeld && !Pulled(before, GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER);
    p.reload = Pressed(now, before, GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);
    p.hit = Pressed(now, before, GLFW_GAMEPAD_BUTTON_X);
    p.grab = Pressed(now, before, GLFW_GAMEPAD_BUTTON_Y);
    p.retry = Pressed(now, before, GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
    p.inspect = Pulled(now, GLFW_GAMEPAD_AXIS_LEFT_TRIGGER);
    // In the order of the keys 1, 2, 3: the last pressed wins.
    if (Pressed(now, before, GLFW_GAMEPAD_BUTTON_DPAD_LEFT)) p.mode = 0;
    if (Pressed(now, before, GLFW_GAMEPAD_BUTTON_DPAD_UP)) p.mode = 1;
    if (Pressed(now, before, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT)) p.mode = 2;
    return p;
}

PadMenu ReadPadMenu(const PadState& now, const PadState& before) {
    PadMenu m;
    m.enter = Pressed(now, before, GLFW_GAMEPAD_BUTTON_A);
    m.resume = Pressed(now, before, GLFW_GAMEPAD_BUTTON_B);
    m.retry = Pressed(now, before, GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
    m.quit = Pressed(now, before, GLFW_GAMEPAD_BUTTON_BACK);
    m.left = Pressed(now, before, GLFW_GAMEPAD_BUTTON_DPAD_LEFT);
    m.right = Pressed(now, before, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT);
    return m;
}

bool PadPausePressed(const PadState& now, const PadState& before) {
    return Pressed(now, before, GLFW_GAMEPAD_BUTTON_START);
}

bool ReadAllPads(PadState& out) {
    // The old contents are lost here, so a caller that needs last frame's state has to copy it
    // first.
    out = PadAtRest();
    bool any = false;
    for (int id = 0; id < Vorn::Pads::SlotCount; ++id) {
        GLFWgamepadstate s{};
        if (!Vorn::Pads::GamepadState(id, &s)) continue;
        any = true;
        for (int b = 0; b < kPadButtons; ++b)
            if (s.buttons[b] == GLFW_PRESS) out.buttons[b] = GLFW_PRESS;
        // Each axis is chosen by itself, so x and y may come from different pads; on a tie the
        // lower slot stays.
        for (int a : {GLFW_GAMEPAD_AXIS_LEFT_X, GLFW_GAMEPAD_AXIS_LEFT_Y, GLFW_GAMEPAD_AXIS_RIGHT_X,
                      GLFW_GAMEPAD_AXIS_RIGHT_Y})
            if (std::fabs(s.axes[a]) > std::fabs(out.axes[a])) out.axes[a] = s.axes[a];
        // Triggers compare by value, because by magnitude one at rest (-1) would beat one pulled
        // to 0.5.
        for (int a : {GLFW_GAMEPAD_AXIS_LEFT_TRIGGER, GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER})
            out.axes[a] = std::max(out.axes[a], s.axes[a]);
    }
    return any;
}

}  // namespace Ossel
