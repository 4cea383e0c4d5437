#pragma once
// One gamepad snapshot a frame: sticks after the dead zone, held buttons, one-frame presses,
// menu steps and whether the pad is the device in use.
#include <glm/glm.hpp>

#include <cstdint>

#include "Games/Veyl/Data/Tuning.h"

struct GLFWwindow;

namespace Veyl {

// 0 inside the threshold; else -1 left, 1 right, -2 up, 2 down (the larger axis wins).
int PadDirection(const glm::vec2& v, float threshold);
// The dead-zone response: 0 at the zone's edge, 1 at full deflection, direction kept.
glm::vec2 PadDeadZone(const glm::vec2& v, float deadzone);

struct PadState {
    glm::vec2 move{0.0f};
    glm::vec2 look{0.0f};
    bool leftBumperHeld = false;
    bool triggerHeld = false;
    bool xHeld = false;
    bool bHeld = false;
    bool padInUse = false;
    bool rightBumperPressed = false, dpadUpPressed = false, dpadDownPressed = false, xPressed = false,
         aPressed = false, bPressed = false, xPressed2 = false, dpadLeftPressed = false, dpadRightPressed = false,
         startPressed = false;
    bool menuLeft = false, menuRight = false, menuUp = false, menuDown = false;
    bool bLatch = false;
    int padIndex = -1;
    uint64_t inputCount = 0;
    unsigned char prevButtons[15] = {};
    float prevLeftX = 0, prevLeftY = 0, prevRightX = 0, prevRightY = 0, prevLeftTrigger = -1, prevRightTrigger = -1;

    // Once a frame, before anything reads the snapshot. pointerMoved: the frame's mouse-look
    // deltas are not zero.
    void Poll(GLFWwindow* window, const Controller& tuning, bool pointerMoved);
    // The same with the window's focus given.
    void PollFocused(bool focused, const Controller& tuning, bool pointerMoved);
};

}  // namespace Veyl
