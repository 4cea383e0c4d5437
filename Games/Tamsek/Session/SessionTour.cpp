// The session's slots for the scripted and touch tours.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

Vorn::Input::PlayerInput Session::ReadInput(GLFWwindow* window) {
    if (spec.touchTour) {
        tours.touch.Step(*this);
        // A recorded failure is the verdict: the frames left would change nothing.
        if (!tours.touch.failure.empty() && window) glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
    return PollSeats();
}

std::string Session::TakeScreenshotPath() {
    std::string path;
    path.swap(tours.touch.screenshot);
    return path;
}

}  // namespace Tamsek
