// Regression groups 3, 4, 5 and 9: input tables, the frame clock, rays and portability.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "Engine/App/BinarySave.h"
#include "Engine/App/SelfTest.h"
#include "Engine/App/SelfTestGroups.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Models/Ray.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Util.h"

namespace Vorn::Tests {

// The callback is called directly, so no real key event is needed. The press counter is read after
// the reset and compared as a difference, so its starting value does not matter: one PRESS and one
// REPEAT must raise it by exactly 1.
void HeldKeysGroup(GLFWwindow* window) {
    Input::InputState& state = Input::State();
    state.Reset();
    const uint64_t pressesBefore = state.keyPresses;
    Input::OnKey(window, GLFW_KEY_W, 0, GLFW_PRESS, 0);
    Input::OnKey(window, GLFW_KEY_W, 0, GLFW_REPEAT, 0);
    Check(state.keyDown[GLFW_KEY_W], "Repeat callbacks must keep a key held");
    const bool edge = state.keyPressed[GLFW_KEY_W];
    state.keyPressed[GLFW_KEY_W] = false;
    Check(edge && state.keyPresses == pressesBefore + 1, "Repeats must not add press edges");
    state.Reset();  // what a focus change does
    Check(!state.keyDown[GLFW_KEY_W], "Focus reset must stop held input");
}

void FrameTimeClampGroup() {
    // The last frame is placed ten seconds back. The second glfwGetTime() call comes slightly
    // later, so the delta is a little over 10, far past the 0.05 the step must be cut to.
    App::LastFrameTime = glfwGetTime() - 10.0;
    App::AdvanceFrameClock(glfwGetTime());
    Check(std::fabs(App::FrameStep - 0.05f) <= 0.0001f, "Long stalls must be clamped");
    // A clock that steps back gives 99 - 100 = -1. The step must then be exactly 0, as a negative
    // one would run time backwards.
    App::LastFrameTime = 100.0;
    App::AdvanceFrameClock(99.0);
    Check(App::FrameStep == 0.0f, "Negative deltas must be rejected");
}

// The box spans x from 1 to 2 and y and z from -1 to 1, so a ray from the origin along +x enters
// it at distance 1.
void RayGroup() {
    const Util::Box box{{1, -1, -1}, {2, 1, 1}};
    float distance = -1.0f;
    Check(Util::RayHitsBox(box, {0, 0, 0}, {1, 0, 0}, distance) && distance == 1.0f, "Forward ray");
    // The origin lies on the face y = 1 and the direction has no y part, so a slab test that
    // divides would compute (1 - 1) / 0, which is NaN.
    distance = -1.0f;
    Check(Util::RayHitsBox(box, {0, 1, 0}, {1, 0, 0}, distance) && !std::isnan(distance),
          "Boundary-parallel ray must not produce NaN");
    Check(!Util::RayHitsBox(box, {0, 2, 0}, {1, 0, 0}, distance), "Parallel outside ray");
    Check(!Util::RayHitsBox(box, {0, 0, 0}, {-1, 0, 0}, distance), "Box behind ray");
    // From x = 1.5 the near face is at (1 - 1.5) / 1 = -0.5, behind the origin. The reported
    // distance must be 0 and not that negative entry.
    distance = -1.0f;
    Check(Util::RayHitsBox(box, {1.5f, 0, 0}, {1, 0, 0}, distance) && distance == 0.0f, "Origin inside box");
    Check(!Util::RayHitsBox(box, {1.5f, 0, 0}, {0, 0, 0}, distance), "Zero ray must miss");
}

void PortabilityGroup() {
    std::ostringstream out;
    // The three writes take 4 + 4 + 2 bytes, which puts the 16-bit value at offset 8. Its low byte
    // comes first, so 0xFFFD is stored as FD FF.
    Save::WriteU32(out, 0x11223344u);
    Save::WriteF32(out, -2.5f);
    Save::WriteU16(out, 0xFFFD);
    const std::string bytes = out.str();
    Check(bytes.size() == 10 && bytes.compare(0, 4, "\x44\x33\x22\x11") == 0 && bytes.compare(8, 2, "\xFD\xFF") == 0,
          "Binary saves must be little-endian on every host");
    std::istringstream in(bytes);
    uint32_t u32 = 0;
    float f32 = 0;
    uint16_t u16 = 0;
    Check(Save::ReadU32(in, u32) && Save::ReadF32(in, f32) && Save::ReadU16(in, u16) && u32 == 0x11223344u &&
              f32 == -2.5f && u16 == 0xFFFD,
          "Little-endian values must round trip");
    // The reads above have used up all ten bytes, so this one finds nothing left.
    uint16_t untouched = 0x1234;
    Check(!Save::ReadU16(in, untouched) && untouched == 0x1234, "Short reads must fail without changing the value");

    const std::string es = Gl::ToGlslEs("#version 330 core\nout vec4 c;\nvoid main(){c=vec4(1.0);}\n");
    Check(es.rfind("#version 300 es\n", 0) == 0 && es.find("precision highp float;") != std::string::npos &&
              es.find("#line 2\nout vec4 c;") != std::string::npos && es.find("330") == std::string::npos,
          "GLSL ES rewrite must swap only the version line and keep line numbers");
    Check(Gl::ToGlslEs("\n\n#version 330 core\nx").find("#line 4\nx") != std::string::npos &&
              Gl::ToGlslEs("void main(){}") == "void main(){}",
          "GLSL ES rewrite must count leading lines and leave version-less sources alone");

    const Gl::Caps& caps = Gl::QueryCaps(true);
    Check(caps.major > 2 && caps.maxTextureSize >= 2048 && !caps.renderer.empty(),
          "Capability probe must report the live context");

    const std::string fontPath = "Fonts/\xD8\xB4\xD8\xA7\xD9\x8A.ttf";  // "Fonts/شاي.ttf"
    Check(Util::ToNarrow(Util::ToWide(fontPath)) == fontPath, "Font and asset paths must reach C APIs as UTF-8");
    Check(!Util::UserDataFolder("VornTest").empty() && Util::SteadyNow() >= 1,
          "User data folder and monotonic clock must exist");
    Check(!Util::OpenUrl("file:///etc/passwd") && !Util::OpenUrl("javascript:alert(1)"),
          "Only web, Discord and mail links may open");
}

}  // namespace Vorn::Tests
