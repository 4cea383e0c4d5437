#pragma once
// Keyboard and mouse input: the process-wide input record written by the window's GLFW callbacks,
// the mouse-look listeners fed while the cursor is captured, and the frame clock the callbacks restart.
//
//   InputState / State()              what the games read every frame (main thread only, no locks)
//   OnKey ... OnFocus                  the five GLFW callbacks the window installs
//   AddMouseLookListener / Remove...   raw mouse deltas while the cursor is captured
//   WithholdPointer                    keeps the pointer from the games while the interface has it
//   RestartFrameClock                  makes the next frame step 0 (focus changes, display changes)
#include <cstdint>
#include <functional>

struct GLFWwindow;

namespace Vorn::App {
// The frame loop's clock. Defined here, below the shell, because the window and the input
// callbacks restart it; the frame loop reads and advances it.
extern double LastFrameTime;  // GLFW seconds of the last frame start
extern float FrameStep;       // clamped time step of the current frame

// A frame starts at now: the step is now minus the last start, kept to 0..0.05 s.
void AdvanceFrameClock(double now);
}  // namespace Vorn::App

namespace Vorn::Input {

constexpr int KeyCount = 349;  // GLFW key codes 0..348
constexpr double kNoCursor = -1.0e9;

struct InputState {
    bool keyDown[KeyCount] = {};     // held from the press through repeats until the release
    bool keyPressed[KeyCount] = {};  // press edge latch; a reader clears what it consumes
    uint64_t keyPressCount[KeyCount] = {};  // presses of each key since start, for readers of their own
    int keyMods[KeyCount] = {};      // the modifiers (GLFW_MOD_*) held at each key's last press
    uint64_t keyPresses = 0;         // key press edges since start
    uint64_t pointerEvents = 0;      // mouse button presses plus scrolls that moved
    bool leftClick = false;
    bool rightClick = false;
    double scrollTotal = 0.0;
    int scrollSteps = 0;             // each scroll offset truncated toward zero, summed
    bool firstCursorEvent = true;    // the next captured cursor event only primes the position
    double lastCursorX = 0.0;
    double lastCursorY = 0.0;

    // For games that read the free cursor themselves.
    bool mouseDown[3] = {};          // left, right, middle held now
    double cursorX = kNoCursor;      // last cursor position in window units, free or captured;
    double cursorY = kNoCursor;      //   below -1000000 while none is known
    double wheelDelta = 0.0;         // vertical scroll of this frame; the frame loop zeroes it
    double cursorScaleX = 1.0;       // framebuffer pixels per window unit, kept by the frame loop
    double cursorScaleY = 1.0;
    bool touchMode = false;          // the process runs with touch input; never cleared by Reset
    bool pointerWithheld = false;    // the engine's own interface holds the pointer (WithholdPointer)

    // Clears held keys and buttons and pending presses, clicks and scroll; counters, the
    // cursor position and listeners stay.
    void Reset();
};

// The one record of the process.
InputState& State();

// While the engine's own interface window holds the pointer the games see none of it: no button
// held, no click, no wheel and no cursor (cursorX/Y unknown). The frame loop calls it every frame
// after the events and before the game's update; on the way back the cursor is where the pointer
// is now.
void WithholdPointer(bool withhold);

// True while the pointer input comes from touch.
extern bool TouchActive;
// Set when the window's pointer is a touch screen (taps arrive as the left mouse button); the
// desktop platform never sets it.
extern bool TouchPointer;

void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
void OnScroll(GLFWwindow* window, double xOffset, double yOffset);
void OnCursorPos(GLFWwindow* window, double x, double y);
void OnFocus(GLFWwindow* window, int focused);

using MouseLookCallback = std::function<void(float dx, float dy, float x, float y)>;

struct MouseLookListener {
    int64_t id = 0;
    MouseLookCallback callback;
};

// Appends a listener and returns its id (the first is 1; 0 never names a listener).
int64_t AddMouseLookListener(MouseLookCallback callback);
// Removes every listener with this id; an unknown id changes nothing.
void RemoveMouseLookListener(int64_t id);

// LastFrameTime = now (GLFW time), FrameStep = 0.
void RestartFrameClock();

}  // namespace Vorn::Input
