/*
 * Ties the name of each changeable run setting to its RunConfig member, and fills the three
 * defaults that come from the tuning. W entries point at whole numbers and N entries at doubles;
 * each leaves the other pointer null, so code using the table must test which one is set.
 */
#include "Games/Nivo/Data/RunConfig.h"

#include "Games/Nivo/Data/Loader.h"

namespace Nivo {

namespace {
constexpr RunField W(const char* name, int32_t RunConfig::*m) { return {name, m, nullptr}; }
constexpr RunField N(const char* name, double RunConfig::*m) { return {name, nullptr, m}; }
}  // namespace

// The array has a fixed size: one entry too many doesn't compile, but one too few would leave a
// last entry with a null name and no member.
const std::array<RunField, kRunFieldCount> RunFields = {{
    W("start_pile", &RunConfig::start_pile),
    W("start_cap", &RunConfig::start_cap),
    N("chop_mul", &RunConfig::chop_mul),
    N("burn_mul", &RunConfig::burn_mul),
    N("cold_mul", &RunConfig::cold_mul),
    W("tree_logs", &RunConfig::tree_logs),
    W("ice_safe", &RunConfig::ice_safe),
    N("torch_light", &RunConfig::torch_light),
    N("gust_soft", &RunConfig::gust_soft),
    N("lantern_mul", &RunConfig::lantern_mul),
    N("av_warn_extra", &RunConfig::av_warn_extra),
    N("light_burn_mul", &RunConfig::light_burn_mul),
    N("torch_burn_mul", &RunConfig::torch_burn_mul),
    N("hazard_mul", &RunConfig::hazard_mul),
    N("day_mul", &RunConfig::day_mul),
    N("speed_mul", &RunConfig::speed_mul),
    N("worker_mul", &RunConfig::worker_mul),
    N("cost_mul", &RunConfig::cost_mul),
    W("pack_extra", &RunConfig::pack_extra),
    N("wolf_shy", &RunConfig::wolf_shy),
    N("wolf_sight", &RunConfig::wolf_sight),
    N("ice_wear", &RunConfig::ice_wear),
    N("fog_sight", &RunConfig::fog_sight),
    N("lantern_warm", &RunConfig::lantern_warm),
    W("carry_extra", &RunConfig::carry_extra),
}};

const std::array<RunField, kRunFieldCount>& RunFieldsTable() { return RunFields; }

// The values are copied, so a config made earlier keeps its numbers when the tuning changes.
RunConfig::RunConfig() {
    const Tuning& t = LiveTuning();
    tree_logs = t.camp_tree_logs;
    ice_safe = t.lake_ice_holds;
    torch_light = t.wolves_torch_light;
}

}  // namespace Nivo
