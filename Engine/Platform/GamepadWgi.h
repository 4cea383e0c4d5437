#pragma once
// The system gamepad reader behind the "wgi" choice, and the joystick layer the reader sits on.
// Both are interfaces so that tests can feed controllers: this machine has none.
//
//   WgiReading / WgiButton   one reading of a system gamepad, in the system reader's own layout
//   WgiSource                start, list, read; SystemWgi() is this platform's (it never starts)
//   JoystickSource           GLFW's joystick calls; GlfwJoysticks() is the real one
#include <cstdint>
#include <vector>

struct GLFWgamepadstate;

namespace Vorn::Pads {

// Button bits of a system gamepad reading.
enum WgiButton : uint32_t {
    WgiMenu = 1u << 0,
    WgiView = 1u << 1,
    WgiA = 1u << 2,
    WgiB = 1u << 3,
    WgiX = 1u << 4,
    WgiY = 1u << 5,
    WgiDPadUp = 1u << 6,
    WgiDPadDown = 1u << 7,
    WgiDPadLeft = 1u << 8,
    WgiDPadRight = 1u << 9,
    WgiLeftShoulder = 1u << 10,
    WgiRightShoulder = 1u << 11,
    WgiLeftThumbstick = 1u << 12,
    WgiRightThumbstick = 1u << 13,
};

struct WgiReading {
    uint64_t timestamp = 0;
    uint32_t buttons = 0;
    double leftTrigger = 0, rightTrigger = 0;  // 0 released .. 1 fully pressed
    double leftX = 0, leftY = 0;               // sticks -1 .. 1, y up
    double rightX = 0, rightY = 0;
};

// A system gamepad, compared by identity.
using WgiPad = const void*;

class WgiSource {
public:
    virtual ~WgiSource() = default;
    virtual bool Start() = 0;                            // tried once per run by the reader
    virtual bool List(std::vector<WgiPad>& pads) = 0;    // false: the list could not be read
    virtual bool Read(WgiPad pad, WgiReading& out) = 0;  // false: the reading failed
    virtual int XInputSlotsInUse() = 0;                  // of the 4 XInput slots
    virtual uint64_t TickMs() = 0;                       // a millisecond clock for the refresh pacing
};

class JoystickSource {
public:
    virtual ~JoystickSource() = default;
    virtual bool Present(int id) = 0;
    virtual const char* Name(int id) = 0;         // joystick name; null when absent
    virtual const char* GamepadName(int id) = 0;  // gamepad mapping name; null without a mapping
    virtual const char* Guid(int id) = 0;  // null when absent
    virtual bool IsGamepad(int id) = 0;    // GLFW has a gamepad mapping for it
    virtual bool GamepadState(int id, GLFWgamepadstate* state) = 0;
};

// This platform's system reader: Windows.Gaming.Input does not exist here, so it never starts.
WgiSource& SystemWgi();
JoystickSource& GlfwJoysticks();

}  // namespace Vorn::Pads
