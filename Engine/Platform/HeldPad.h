#pragma once
// One pad as GLFW's gamepad mapping gives it, in one joystick slot, whose state its owner sets:
// the scripted input of development runs presses its buttons, tests set its state by hand.
// Installed as the pad layer's joystick source for its lifetime.
#include <GLFW/glfw3.h>

#include "Engine/Platform/GamepadWgi.h"
#include "Engine/Platform/Gamepads.h"

namespace Vorn::Pads {

class HeldPad : public JoystickSource {
public:
    // The name and GUID the pad layer reports for it.
    explicit HeldPad(int slot = 0, const char* name = "Test Pad", const char* guid = "03000000000000000000000000000000")
        : slot_(slot), name_(name), guid_(guid) {
        SetSources(this, nullptr);
    }
    ~HeldPad() override { SetSources(nullptr, nullptr); }
    HeldPad(const HeldPad&) = delete;
    HeldPad& operator=(const HeldPad&) = delete;

    GLFWgamepadstate state{};
    bool present = true;

    bool Present(int id) override { return present && id == slot_; }
    const char* Name(int id) override { return Present(id) ? name_ : nullptr; }
    const char* GamepadName(int id) override { return Name(id); }
    const char* Guid(int id) override { return Present(id) ? guid_ : nullptr; }
    bool IsGamepad(int id) override { return Present(id); }
    bool GamepadState(int id, GLFWgamepadstate* out) override {
        if (!Present(id) || !out) return false;
        *out = state;
        return true;
    }

private:
    int slot_;
    const char* name_;
    const char* guid_;
};

}  // namespace Vorn::Pads
