#pragma once
// The kite: its movement state and what movement, combat, the camera and the pose read of it.
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace Corvane {

using Vec3 = glm::vec3;

enum class PlayerState : uint32_t {
    Ground = 0,
    GroundDash = 1,
    Air = 2,
    DashJump = 3,
    WallPlant = 4,
    WallCatch = 5,
    WallLaunch = 6,
    WallSprintVJet = 7,
    WallLateral = 8,
    RoofSideVault = 9,
    WallKick = 10,
    MidWallPopOff = 11,
    DiveKick = 12,
    DodgeRoll = 13,
    RailGrind = 14,
    Manual = 15,
    Tagging = 16,
};

// "Ground" ... "Tagging"; "?" for any other value.
const char* PlayerStateName(PlayerState state);

struct Player {
    Vec3 pos{0.0f};
    Vec3 prevPos{0.0f};
    Vec3 vel{0.0f};
    float yaw = 90.0f;
    float shownYaw = 90.0f;
    PlayerState state = PlayerState::Ground;
    float stateTime = 0.0f;
    bool grounded = true;
    float coyoteTimer = 0.0f;
    float gauge = 1.0f;
    float gaugeRefillDelay = 0.0f;
    int32_t wallId = -1;
    int32_t wallSide = -1;
    Vec3 wallNormal{0.0f};
    float jumpBuffer = 0.0f;
    float dashBuffer = 0.0f;
    int32_t weapon = 0;  // 0 Pulse (buster), 1 Spreader
    int32_t flowCount = 0;
    float flowTimer = 0.0f;
    int32_t bestFlow = 0;
    float hp = 10.0f;
    float maxHp = 10.0f;
    int32_t lockTarget = -1;
    bool lockActive = false;
    Vec3 facing{0.0f, 1.0f, 0.0f};
    Vec3 aimPoint{0.0f, 10.0f, 1.2f};
    int32_t railIndex = -1;
    int32_t railSegment = 0;
    float railArc = 0.0f;
    float railProgress = 0.0f;
    float railDir = 1.0f;
    float railSpeed = 14.5f;
    float railCooldown = 0.0f;
    float gaugeFlash = 1.0f;
    int32_t lastChainRail = -1;
    int32_t lastChainWall = -1;
    int32_t hitCount = 0;
    float skidTimer = 0.0f;
    float manualBalance = 1.0f;
    int32_t chainCount = 0;
    bool hideGuide = false;
    // Combat and pose values, set by movement and combat and read by the HUD and the pose.
    float charge = 0.0f;
    float shotPoseTimer = 0.0f;
    float recoil = 0.0f;
    float meleeTimer = 0.0f;
    int32_t meleeStep = 0;
    float landTimer = 0.0f;
    float hurtTimer = 0.0f;
    float blinkTimer = 0.0f;
    float idleTime = 0.0f;
    float wallCycle = 0.0f;
    float strafe = 0.0f;
    float forwardAccel = 0.0f;
    float trickTimer = 0.0f;
    int32_t trickKind = 0;
    bool doubleSpin = false;

    // Movement working values.
    bool exhausted = false;       // the gauge ran dry while dashing; cleared when dash is released
    float landingPulse = 0.0f;    // 0..1, read by the animator
    float footTimer = 0.0f;
    int32_t footCount = 0;
    float phaseTimer = 0.0f;      // the wall states' second step timer
    float runPhase = 0.0f;        // radians
    int32_t comboCount = 0;
    float comboWindow = 0.0f;
    float strikeTimer = 0.0f;     // strike duration left
    float strikeCooldown = 0.0f;
    float contactTimer = 0.0f;
    Vec3 rollDir{0.0f, 1.0f, 0.0f};
    float rollCooldown = 0.0f;
    float invulnTimer = 0.0f;
    float trickCooldown = 0.0f;
    bool trickBoosted = false;
    Vec3 safePos{0.0f};
    float safeYaw = 90.0f;
    float prevVelX = 0.0f, prevVelY = 0.0f;
    // Walls.
    int32_t lastWallId = -1;
    float reattachTimer = 0.0f;
    std::vector<int32_t> usedWalls;  // blocks that refunded gauge since the last landing
    bool wallRefund = false;
    Vec3 latDir{0.0f};
    float latSide = 1.0f;
    float carrySpeed = 0.0f;
    Vec3 vaultStart{0.0f}, vaultTarget{0.0f}, vaultDir{0.0f};
    float vaultYaw = 0.0f;
    // Rails.
    Vec3 grindDir{0.0f, 1.0f, 0.0f};
    float sparkTimer = 0.0f;
    int32_t sparkCount = 0;
    // Combat.
    float fireCooldown = 0.0f;
    float chargeTime = 0.0f;
    Vec3 diveDir{0.0f};
    Vec3 lookPoint{0.0f};
    bool hasLook = false;
    float localForward = 0.0f, localRight = 0.0f;
    float accelForward = 0.0f, accelRight = 0.0f;

    bool IsOnWall() const {
        const uint32_t s = static_cast<uint32_t>(state);
        return s >= 4 && s <= 8;
    }
    float HorizontalSpeed() const { return static_cast<float>(std::hypot(vel.x, vel.y)); }
};

}  // namespace Corvane
