#pragma once
// One pad as GLFW's gamepad mapping gives it, in a joystick slot the test chooses, whose state
// the test sets; installed as the pad layer's joystick source for its lifetime.
#include <GLFW/glfw3.h>

#include "Engine/Platform/GamepadWgi.h"
#include "Engine/Platform/Gamepads.h"

namespace Vorn::Testing {

class MappedPad : public Pads::JoystickSource {
public:
    explicit MappedPad(int slot = 0) : slot_(slot) { Pads::SetSources(this, nullptr); }
    ~MappedPad() override { Pads::SetSources(nullptr, nullptr); }
    MappedPad(const MappedPad&) = delete;
    MappedPad& operator=(const MappedPad&) = delete;

    GLFWgamepadstate state{};
    bool present = true;

    bool Present(int id) override { return present && id == slot_; }
    const char* Name(int id) override { return Present(id) ? "Test Pad" : nullptr; }
    const char* GamepadName(int id) override { return Name(id); }
    const char* Guid(int id) override { return Present(id) ? "03000000000000000000000000000000" : nullptr; }
    bool IsGamepad(int id) override { return Present(id); }
    bool GamepadState(int id, GLFWgamepadstate* out) override {
        if (!Present(id) || !out) return false;
        *out = state;
        return true;
    }

private:
    int slot_;
};

}  // namespace Vorn::Testing
