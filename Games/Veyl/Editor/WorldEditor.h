#pragma once
// The in-game world editor; for now whether it is open, its fly camera and its status line.
#include <glm/glm.hpp>

#include <string>

#include "Engine/App/GameSpec.h"

namespace Veyl {

struct WorldEditor {
    bool open = false;
    glm::vec3 flyPos{0.0f};
    float flyYaw = 0.0f, flyPitch = 0.0f;
    std::string status;
    float statusTime = 0.0f;
    void Init(const Vorn::Games::GameSpec&) {}
};

}  // namespace Veyl
