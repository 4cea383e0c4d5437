#pragma once
// The third-person camera that follows the kite: look input, the follow rules per movement
// state, collision with the blocks, and the shake and field-of-view kick that events start.
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "Games/Corvane/Play/Player.h"

namespace Corvane {

struct CourseConfig;
class World;
struct GameEvent;

// The shake and field-of-view kick, kept in the camera.
struct CameraShake {
    float amplitude = 0.0f;  // metres, at most 0.24
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    float phase = 0.0f;
    float fovKick = 0.0f;  // degrees, 0..11

    void Add(float amount, glm::vec3 dir);
    void Kick(float k);
    void OnEvents(const std::vector<GameEvent>& events);
};

class ChaseCamera {
public:
    float yaw = 90.0f;
    float pitch = 14.0f;
    float pitchBias = 0.0f;
    float roll = 0.0f;
    float side = 0.0f;
    float distance = 5.0f;
    float fov = 62.0f;
    float lastPlayerYaw = 90.0f;
    float yawRate = 0.0f;
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
    glm::vec3 lead{0.0f};
    float lookTimer = 0.0f;
    bool fixed = false;
    CameraShake shake;

    void Look(float dx, float dy, float sensitivity, bool invert);
    void Reset(const Player& player, const CourseConfig& course);
    // world may be null: no collision, look-ahead, route or lock-on rules.
    void Update(const World* world, const Player& player, const CourseConfig& course, float dt, bool snap);
    glm::mat4 View() const;
    glm::mat4 SkyView() const;
    // The pitch the eye sits at: pitch plus bias, held to -46..56.
    float FinalPitch() const;
};

}  // namespace Corvane
