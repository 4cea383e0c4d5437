#pragma once
// The engine's built-in regression run (--self-test), on the real window and OpenGL context.
//
//   RunEngineTests                       the nine groups in order; "PASS: <group>" for each
//   Vorn::Tests::DisplayTransitionTest   windowed / borderless / windowed on the live window
//   Vorn::Tests::Check / ExpectThrows    one check: a failure throws its message at once
//
// A failing check throws std::runtime_error with its own message; nothing after it runs.
#include <functional>
#include <string>

struct GLFWwindow;

namespace Vorn::Window {
class Window;
}

// Returns 0 when every group passed (failures throw).
int RunEngineTests(GLFWwindow* window);

namespace Vorn::Tests {

void DisplayTransitionTest(Window::Window& window);

// Throws message when the condition is false.
void Check(bool condition, const char* message);
// Passes when the callable throws a std::exception; throws message when it returns normally.
void ExpectThrows(const std::function<void()>& action, const std::string& message);

}  // namespace Vorn::Tests
