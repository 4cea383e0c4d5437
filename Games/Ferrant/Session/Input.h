#pragma once
// The names the scripts give keys and pad buttons, and the small rules that turn raw pad
// readings into held names. Shared by the key hook, host.held and the pad reading.
//
//   KeyNames / PadButtonNames   name tables in the order the hooks see them
//   KeyCodeForName              GLFW key of a key name, -1 for none
//   DeadZone                    a stick value after the dead zone
//   StickDirectionHeld          a stick direction with press and release thresholds
//   TriggerHeld                 a trigger (-1 rest .. 1 pressed) with hysteresis
//   IsRepeatingPadName          the eight direction names that auto-repeat
//   PadStyleFor                 "ps" or "xbox" from the pad's names
#include <array>
#include <string>
#include <string_view>

namespace Ferrant {

struct KeyName {
    int key;  // GLFW key code
    const char* name;
};
extern const std::array<KeyName, 81> KeyNames;

struct PadButtonName {
    int button;  // GLFW gamepad button index
    const char* name;
};
extern const std::array<PadButtonName, 14> PadButtonNames;

int KeyCodeForName(std::string_view name);

// |v| <= 0.18 reads 0; the rest is stretched so the range stays -1..1.
float DeadZone(float v);
// along: the raw value in the direction, cross: the other axis of the same stick.
bool StickDirectionHeld(float along, float cross, bool held);
bool TriggerHeld(float value, bool held);
bool IsRepeatingPadName(std::string_view name);
// From the gamepad and joystick names (either may be null).
std::string PadStyleFor(const char* gamepadName, const char* joystickName);

// Seconds a held direction waits before it repeats, then between repeats.
inline constexpr double kPadRepeatDelay = 0.4;
inline constexpr double kPadRepeatEvery = 0.11;

}  // namespace Ferrant
