/*
 * Turns the window's GLFW events into the one input record that games read, and passes captured
 * mouse movement on to listeners as deltas. The callbacks add presses, clicks and scroll to the
 * record, which stay until a reader, Reset or one of the pointer rules here clears them. The
 * pointer's real position is also kept outside the record, so that it can be given back after the
 * interface has held it.
 */
#include "Engine/Platform/Input.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vorn::App {
double LastFrameTime = 0.0;
float FrameStep = 0.0f;

void AdvanceFrameClock(double now) {
    // A 0.2 s stall advances the game by 0.05 s only, and a start time before the last one gives 0
    // rather than a negative step.
    FrameStep = static_cast<float>(std::clamp(now - LastFrameTime, 0.0, 0.05));
    LastFrameTime = now;
}
}  // namespace Vorn::App

namespace Vorn::Input {
namespace {

// Built on first use, so a listener can be added even while other globals are still being
// initialised.
std::vector<MouseLookListener>& Listeners() {
    static std::vector<MouseLookListener> listeners;
    return listeners;
}

int64_t nextListenerId = 1;

// Where the pointer is, also while the games are shown none.
double pointerX = kNoCursor, pointerY = kNoCursor;

}  // namespace

InputState& State() {
    static InputState state;
    return state;
}

bool TouchActive = false;
bool TouchPointer = false;

void InputState::Reset() {
    std::fill(std::begin(keyDown), std::end(keyDown), false);
    std::fill(std::begin(keyPressed), std::end(keyPressed), false);
    firstCursorEvent = true;
    scrollTotal = 0.0;
    scrollSteps = 0;
    wheelDelta = 0.0;
    leftClick = false;
    rightClick = false;
    std::fill(std::begin(mouseDown), std::end(mouseDown), false);
}

void OnKey(GLFWwindow*, int key, int, int action, int mods) {
    if (key < 0 || key >= KeyCount) return;  // GLFW_KEY_UNKNOWN is -1
    InputState& s = State();
    // Repeats count as held, but only a real press sets the latch and raises the counters.
    s.keyDown[key] = action != GLFW_RELEASE;
    if (action == GLFW_PRESS) {
        ++s.keyPresses;
        s.keyPressed[key] = true;
        ++s.keyPressCount[key];
        s.keyMods[key] = mods;
    }
}

void OnMouseButton(GLFWwindow*, int button, int action, int) {
    InputState& s = State();
    // GLFW numbers left, right and middle 0, 1 and 2.
    if (button >= 0 && button < 3) s.mouseDown[button] = action != GLFW_RELEASE;
    if (action != GLFW_PRESS) return;
    ++s.pointerEvents;
    if (button == GLFW_MOUSE_BUTTON_LEFT) s.leftClick = true;
    if (button == GLFW_MOUSE_BUTTON_RIGHT) s.rightClick = true;
}

void OnScroll(GLFWwindow*, double xOffset, double yOffset) {
    InputState& s = State();
    s.scrollTotal += yOffset;
    s.wheelDelta += yOffset;
    // Truncated per event: two scrolls of 0.5 add 1.0 to scrollTotal but no step.
    s.scrollSteps += static_cast<int>(std::trunc(yOffset));
    if (xOffset != 0.0 || yOffset != 0.0) ++s.pointerEvents;
}

void OnCursorPos(GLFWwindow* window, double x, double y) {
    InputState& s = State();
    pointerX = x;
    pointerY = y;
    if (!s.pointerWithheld) {
        s.cursorX = x;
        s.cursorY = y;
    }
    if (!window || glfwGetInputMode(window, GLFW_CURSOR) != GLFW_CURSOR_DISABLED) {
        // A free cursor: clicks and scroll made with it are for the interface, not the game.
        s.firstCursorEvent = true;
        s.scrollTotal = 0.0;
        s.scrollSteps = 0;
        s.leftClick = false;
        s.rightClick = false;
        return;
    }
    double prevX = s.lastCursorX, prevY = s.lastCursorY;
    // The first captured event has no earlier position to compare with, so its delta is 0. After
    // one at (400, 300), an event at (410, 295) gives dx 10 and dy 5.
    if (s.firstCursorEvent) {
        prevX = x;
        prevY = y;
        s.firstCursorEvent = false;
    }
    s.lastCursorX = x;
    s.lastCursorY = y;
    const float dx = static_cast<float>(x - prevX);
    const float dy = static_cast<float>(prevY - y);  // moving the mouse up looks up
    // Walks the live list, so a callback must not add or remove listeners.
    for (const MouseLookListener& l : Listeners())
        if (l.callback) l.callback(dx, dy, static_cast<float>(x), static_cast<float>(y));
}

void WithholdPointer(bool withhold) {
    InputState& s = State();
    // Clears again on each call, which drops clicks and scroll that arrived since the previous
    // frame.
    if (withhold) {
        std::fill(std::begin(s.mouseDown), std::end(s.mouseDown), false);
        s.leftClick = s.rightClick = false;
        s.wheelDelta = s.scrollTotal = 0.0;
        s.scrollSteps = 0;
        s.cursorX = s.cursorY = kNoCursor;
    } else if (s.pointerWithheld) {
        s.cursorX = pointerX;
        s.cursorY = pointerY;
    }
    s.pointerWithheld = withhold;
}

void OnFocus(GLFWwindow*, int) {
    // Runs on gaining and on losing focus alike.
    State().Reset();
    RestartFrameClock();
}

int64_t AddMouseLookListener(MouseLookCallback callback) {
    const int64_t id = nextListenerId++;
    Listeners().push_back({id, std::move(callback)});
    return id;
}

void RemoveMouseLookListener(int64_t id) {
    auto& list = Listeners();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const MouseLookListener& l) { return l.id == id; }),
               list.end());
}

void RestartFrameClock() {
    App::LastFrameTime = glfwGetTime();
    App::FrameStep = 0.0f;
}

}  // namespace Vorn::Input
