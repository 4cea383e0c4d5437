#pragma once
// Ossel by pad: every pad in GLFW's gamepad mapping, read as one, and what its sticks and buttons
// mean in play and in the pause menu. The keyboard and mouse stay the first source; a pad adds to
// the same record and table.
//
//   In play:    left stick move, right stick look, A jump, B crouch / slide, X hit, Y grab,
//               right trigger fire, left trigger inspect, left stick click walk, left bumper
//               reload, right bumper retry, d-pad left / up / right mode 1 / 2 / 3, Start pause
//   Pause menu: A as Enter, B or Start resume (as Esc), right bumper as R, Back as Q, d-pad left
//               and right as the arrows
#include <glm/glm.hpp>

namespace Ossel {

// One pad's reading in the layout of GLFW's gamepad state (buttons and axes by GLFW's gamepad
// indices), kept here without GLFW's header.
constexpr int kPadButtons = 15, kPadAxes = 6;
struct PadState {
    unsigned char buttons[kPadButtons] = {};
    float axes[kPadAxes] = {};
};

// Share of a stick's travel that reads as rest.
constexpr float kPadDeadZone = 0.2f;
// Look counts a second at full tilt; the counts turn by the sensitivity setting as the mouse's
// do, so 0.1 (the default) turns 150 degrees a second.
constexpr float kPadLookCounts = 1500.0f;
// A trigger counts as pulled past half its travel.
constexpr float kPadTriggerPull = 0.5f;

// A stick past the dead zone, rescaled so its reading starts from 0 there and reaches 1 at the rim.
glm::vec2 PadStick(float x, float y);

// What one frame of the pad means in play; presses are buttons down now and up the frame before.
struct PadPlay {
    float forward = 0.0f, side = 0.0f;  // left stick: up and right are positive
    glm::vec2 look{0.0f};               // right stick, eased for fine aim: right and up are positive
    bool walk = false, crouchHeld = false, crouchPressed = false, jumpPressed = false, jumpHeld = false,
         fireHeld = false, firePressed = false, reload = false, hit = false, grab = false, retry = false,
         inspect = false;
    int mode = -1;  // 0, 1 or 2 from the d-pad, else -1
};
PadPlay ReadPadPlay(const PadState& now, const PadState& before);

// What one frame of the pad means in the pause menu.
struct PadMenu {
    bool enter = false, resume = false, retry = false, quit = false, left = false, right = false;
};
PadMenu ReadPadMenu(const PadState& now, const PadState& before);

// Start pressed this frame: pause or resume.
bool PadPausePressed(const PadState& now, const PadState& before);

// A pad at rest: no button down, sticks centred, triggers let go.
PadState PadAtRest();

// Every mapped pad merged: a button is down when it is down on any pad, an axis reads the pad
// that moves it furthest. False (and a state at rest) when no pad is connected.
bool ReadAllPads(PadState& out);

}  // namespace Ossel
