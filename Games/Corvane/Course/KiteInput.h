#pragma once
// The input of one simulation step, built by the session from keys, mouse and pad 0, or by a
// tour pilot.
#include <cstdint>

#include <glm/vec3.hpp>

namespace Corvane {

struct KiteInput {
    float moveForward = 0.0f;
    float moveRight = 0.0f;
    float cameraYaw = 90.0f;
    float cameraPitch = 14.0f;
    bool dashHeld = false;
    bool jumpHeld = false;
    bool jumpPressed = false;
    bool kickPressed = false;
    bool rollPressed = false;
    bool fireHeld = false;
    bool firePressed = false;
    bool fireReleased = false;
    bool lockOnHeld = false;
    bool lockOnPressed = false;
    bool swapWeaponPressed = false;
    int32_t weaponSelect = 0;  // 0 none, 1 Pulse, 2 Spreader
    bool manualHeld = false;
    int32_t trick = 0;
    bool tagPressed = false;
    int32_t tagDirection = -1;  // 0 up, 1 right, 2 down, 3 left
    glm::vec3 anchorPoint{0.0f};
    bool hasAnchor = false;
};

// Presses seen in a frame, kept for the next normal step.
struct PendingPresses {
    bool jump = false, kick = false, firePressed = false, fireReleased = false, lockOn = false, roll = false,
         swap = false, tag = false;
    int32_t weaponSelect = 0, trick = 0, tagDirection = -1;

    void Latch(const KiteInput& in);
    // The frame's input with every press field replaced by the pending value.
    KiteInput Apply(KiteInput in) const;
    // Clears what a pause drops; the pending trick, tag and tag direction stay.
    void ClearForPause();
};

}  // namespace Corvane
