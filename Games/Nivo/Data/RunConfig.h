#pragma once
// The settings one winter run starts with, and the 25 run settings that head starts, tools,
// storms and boons may change by name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Nivo {

struct Rules;

struct RunConfig {
    // The defaults; tree_logs, ice_safe and torch_light come from the live tuning, so making
    // one loads the scripts when none are loaded.
    RunConfig();

    int32_t chapter = 0;  // 0..8; 9 stands for endless in look-ups
    bool endless = false;
    bool second = false;
    int32_t start_pile = 0;
    int32_t start_cap = 0;
    double chop_mul = 1.0;
    double burn_mul = 1.0;
    double cold_mul = 1.0;
    int32_t tree_logs = 0;
    int32_t ice_safe = 0;
    double torch_light = 0.0;
    double gust_soft = 1.0;
    double lantern_mul = 1.0;
    double av_warn_extra = 0.0;
    double light_burn_mul = 1.0;
    double torch_burn_mul = 1.0;
    double wolf_shy = 0.0;
    double wolf_sight = 1.0;
    double ice_wear = 1.0;
    double fog_sight = 1.0;
    double lantern_warm = 1.0;
    int32_t tool = -1;  // kit tool 0..4, -1 none
    int32_t second_int = 0;
    bool deep = false;
    int32_t storm = 0;  // 0 none
    double hazard_mul = 1.0;
    double day_mul = 1.0;
    double speed_mul = 1.0;
    double worker_mul = 1.0;
    double cost_mul = 1.0;
    int32_t pack_extra = 0;
    int32_t carry_extra = 0;
    int32_t hardship = -1;
    int32_t boon_or_storm[2] = {-1, -1};

    // The rules of a run with these settings (built once per rules key in the newest set).
    Nivo::Rules& Rules() const;
};
// Run files store the record as it lies in memory.
static_assert(sizeof(RunConfig) == 216 && std::is_trivially_copyable_v<RunConfig>);

// One named run setting: exactly one of the two members is set.
struct RunField {
    const char* name;
    int32_t RunConfig::*whole;
    double RunConfig::*number;
};

inline constexpr std::size_t kRunFieldCount = 25;
extern const std::array<RunField, kRunFieldCount> RunFields;
const std::array<RunField, kRunFieldCount>& RunFieldsTable();

}  // namespace Nivo
