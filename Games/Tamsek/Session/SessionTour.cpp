// The session's slots for the scripted and touch tours.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

Vorn::Input::PlayerInput Session::ReadInput(GLFWwindow* window) {
    if (spec.touchTour) {
        touch.Step(*this);
        // A recorded failure is the verdict: the frames left would change nothing.
        if (!touch.failure.empty() && window) glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
    return PollSeats();
}

std::string Session::TakeScreenshotPath() {
    std::string path;
    path.swap(touch.screenshot);
    return path;
}

void Session::TouchSuspend() {
    if (!spec.touchTour) return;
    touch.suspendSeen = true;
    touch.suspendFrame = frameCounter;
    touch.suspendTick = sim ? sim->tick : 0;
}

void Session::TouchResume() {
    if (!spec.touchTour || !touch.suspendSeen) return;
    const int32_t frames = frameCounter - touch.suspendFrame;
    const int64_t ticks = (sim ? sim->tick : 0) - touch.suspendTick;
    const bool pausedNow = IsPaused();
    if (frames == 0 && ticks == 0 && pausedNow) touch.lifecycle = true;
    std::printf("Tamsek touch tour: framesWhileSuspended=%d ticksWhileSuspended=%lld resumedPaused=%d\n", int(frames),
                (long long)ticks, pausedNow ? 1 : 0);
}

}  // namespace Tamsek
