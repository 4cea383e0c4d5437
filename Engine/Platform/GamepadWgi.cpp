/*
 * Supplies this platform's two default controller sources: a system reader whose Start answers
 * false, and a joystick source that passes each call straight to GLFW. Both are function-local
 * statics handed out by reference, so callers share one instance and must not delete it.
 */
#include "Engine/Platform/GamepadWgi.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>

namespace Vorn::Pads {
namespace {

// No Windows Runtime and no XInput on this platform: the reader reports that it could not start.
class UnavailableWgi final : public WgiSource {
public:
    bool Start() override { return false; }
    bool List(std::vector<WgiPad>&) override { return false; }
    bool Read(WgiPad, WgiReading&) override { return false; }
    int XInputSlotsInUse() override { return 0; }
    // A steady clock does not run backwards, so a caller can subtract two unsigned readings
    // without wrapping. Its origin is arbitrary: differences have meaning, a single value has
    // none.
    uint64_t TickMs() override {
        using namespace std::chrono;
        return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

class Glfw final : public JoystickSource {
public:
    bool Present(int id) override { return glfwJoystickPresent(id) == GLFW_TRUE; }
    // GLFW owns the strings returned here and by the next two methods; callers must not free them.
    const char* Name(int id) override { return glfwGetJoystickName(id); }
    const char* GamepadName(int id) override { return glfwGetGamepadName(id); }
    const char* Guid(int id) override { return glfwGetJoystickGUID(id); }
    bool IsGamepad(int id) override { return glfwJoystickIsGamepad(id) == GLFW_TRUE; }
    bool GamepadState(int id, GLFWgamepadstate* state) override { return glfwGetGamepadState(id, state) == GLFW_TRUE; }
};

}  // namespace

WgiSource& SystemWgi() {
    static UnavailableWgi wgi;
    return wgi;
}

JoystickSource& GlfwJoysticks() {
    static Glfw glfw;
    return glfw;
}

}  // namespace Vorn::Pads
