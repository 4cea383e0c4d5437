#pragma once
// anim.lua: the numbers the camp's wolves are animated with.
#include <array>
#include <cstdint>
#include <string>

namespace Nivo {

struct WolfGait {
    double stride = 0, duty = 0;
    std::array<double, 4> feet{};
    double lift = 0, bob = 0;
    int32_t bobs = 1;
    double at = 0, pitch = 0, head = 0;
};

struct WolfAnim {
    double stand = 0;
    double trot_low = 0, trot_high = 0;
    double run_low = 0, run_high = 0;
    std::array<WolfGait, 3> gaits{};  // walk, trot, run
    double follow = 0, settle = 0, turn = 0, turn_speed = 0, depth = 0, quarter = 0;
    double tail_stand = 0, tail_walk = 0, tail_run = 0, tail_tuck = 0, tail_sway = 0;
    double lunge = 0, shy = 0, wake = 0, lie_after = 0, lie_time = 0;
};

namespace Lua {
class Field;
struct Tables;

// A list of exactly two speeds 0..2000, the first below the second.
void ReadSpeedPair(const Field& wolves, const std::string& name, double& low, double& high);
void ReadAnim(const Field& anim, Tables& set);
}  // namespace Lua
}  // namespace Nivo
