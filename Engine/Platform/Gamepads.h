#pragma once
// Gamepads by joystick id 0..15. Games call JoystickPresent, GamepadName and GamepadState in place
// of GLFW's own calls; with the system reader on ("--pads wgi") those answers also cover the
// gamepads it seats, and GLFW's XInput joysticks are hidden so no pad is seen twice. With the reader
// off every call goes straight to GLFW.
//
//   SetEnabled / StartWgi / Refresh / Poll      the system reader (Poll once a frame)
//   JoystickPresent / JoystickName / GamepadName / GamepadState  what games call
//   Describe                                    the controller report of --list-pads
//   TakeForeground                              window focus for --watch-pads
//   ListPadsReport / WatchPadsReport            the two pad modes of the command line
//   SetSources                                  tests feed their own joysticks and system pads
#include <cstdint>
#include <string>

#include "Engine/Platform/GamepadWgi.h"

struct GLFWwindow;
struct GLFWgamepadstate;

namespace Vorn::Pads {

constexpr int SlotCount = 16;

struct Slot {
    WgiPad pad = nullptr;  // the seated system gamepad; null when the id is free
    WgiReading reading;
};

void SetEnabled(bool on);
bool Enabled();
bool StartWgi();
void Refresh();
void Poll();

int JoystickPresent(int id);
const char* JoystickName(int id);  // the device's own name; a seated system pad is "Xbox Controller"
const char* GamepadName(int id);
int GamepadState(int id, GLFWgamepadstate* state);

// Writes the report into `buffer` (cut to capacity - 1 and NUL-terminated when both are usable)
// and returns the report's full length.
int Describe(char* buffer, int capacity);
bool TakeForeground(GLFWwindow* window, bool force);

// Seated gamepad and hidden flag of an id, for the report and tests.
const Slot& SlotAt(int id);
bool Hidden(int id);

// Converts a system reading into GLFW's gamepad layout.
void ReadingToState(const WgiReading& reading, GLFWgamepadstate& state);

// --list-pads: the report, then `seconds` of polling, then the report again (the text printed).
std::string ListPadsReport(double seconds = 2.0);
// --watch-pads: `seconds` of polling and presenting, then what each usable pad shows.
std::string WatchPadsReport(GLFWwindow* window, bool readerOn, double seconds = 3.0);

// Replaces the joystick layer and the system reader (null restores the real ones). Resets the
// reader's state, including whether the system reader was started.
void SetSources(JoystickSource* joysticks, WgiSource* wgi);

}  // namespace Vorn::Pads
