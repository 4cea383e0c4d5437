#pragma once
// tuning.lua's numbers as the run simulation reads them. Members are named after their section
// and key; texts point into the script set's text store and live as long as the set.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Nivo {

namespace Lua {
class Field;
struct Tables;
}  // namespace Lua

struct GustPreset {
    const char* name = "blizzard";
    int32_t from_night = 3;
    int32_t by_day_from = 0;
    double first = 9.0;
    double length = 4.0;
    double gap = 10.0;
    double gap_rand = 7.0;
    double mul = 1.5;
    double soft = 0.0;
    double day_burn = 1.0;
    double day_cold = 1.0;
};

// The chapter parameters of a run, from the params of the chapter's rules script.
struct ChapterParams {
    bool wolves = false, lake = false, fog = false, lantern = false, coal = false, avalanches = false,
         lighthouse = false, no_day = false, torches = false, volcano = false;
    double burn = 1.0, cold = 1.0, regrow = 1.0;
    int32_t trees = 300;
    GustPreset gusts;
    bool cold_stops = true, chapter_prices = true;
    int32_t survivors = 12;
    int32_t beds = 2;
    bool infinite = false;
    double grow_until = 0.0, grow_after = 0.0;
};
static_assert(sizeof(GustPreset) == 80);
static_assert(sizeof(ChapterParams) == 160 && offsetof(ChapterParams, gusts) == 48);

struct FireTuning {
    double cap = 0, reach = 0, light = 0, warm = 0, burn = 0, gust_burn = 0;
};

// The outline named by first and the two after it in outline order.
struct IceBridge {
    double angle = 0;
    int32_t first = 0;
};

struct AvalancheLane {
    double x0 = 0, x1 = 0, top = 0, bottom = 0;
    int32_t fence = 0;
};

// Building kinds in the order the run and the renderer number them.
inline constexpr int kKindCount = 13;
inline constexpr int kPadCount = 40;

// One kind's outline size and footprint: half width, box top, box bottom, steering size, lift.
struct KindShape {
    double w = 0, h = 0;
    std::array<double, 5> foot{};
};

struct PadSpec {
    const char* id = "";  // the outline name table's own string
    int32_t kind = 0;     // 0..11
    double x = 0, y = 0;
    int32_t cost = 0;
    const char* label = "";
    int32_t after = -1;  // -1 start, -2 tutorial, else the pad that must be built first
    uint32_t only = 0;   // 0 everywhere, a chapter mask, or 4096 for nowhere
};

struct SurvivorPlacement {
    std::vector<double> distances;
    double start = 0, step = 0, rand = 0;
    std::vector<const char*> coats, hats;
};

struct Tuning {
    double world_radius = 0, world_feed_reach = 0, world_spring_time = 0;

    double camp_pile_x = 0, camp_pile_y = 0;
    int32_t camp_pile_cap = 0, camp_tree_logs = 0;
    double camp_chop_time = 0, camp_regrow_time = 0, camp_chapter_cost = 0;
    int32_t camp_deep_winter = 0;
    std::array<int32_t, 2> camp_pack_carry{};

    std::array<int32_t, 3> furnace_cap{};
    std::array<double, 3> furnace_reach{};
    std::array<double, 3> furnace_burn{};

    double wolves_speed = 0, wolves_sight = 0, wolves_torch_light = 0, wolves_raid_logs = 0;
    std::array<int32_t, 2> wolves_guarded{};  // each 0..11
    double wolves_guard_sight = 0, wolves_guard_leash = 0, wolves_guard_rest = 0, wolves_guard_wake = 0;
    int32_t wolves_guard_quiet = 0;

    double lake_island_r = 0, lake_shore_r = 0, lake_ice_cell = 0, lake_ice_wear = 0, lake_refreeze = 0;
    int32_t lake_ice_holds = 0, lake_island_trees = 0, lake_driftwood = 0;
    std::array<IceBridge, 2> lake_bridges{};
    std::array<double, 4> lake_bridge_rings{};

    int32_t fog_beacon_cost = 0, fog_beacon_max = 0;
    double fog_beacon_min_r = 0, fog_beacon_gap = 0, fog_found_r = 0, fog_sight = 0;
    // all_lit, carry, near_camp, near_fire, on_outline
    std::array<const char*, 5> fog_blocked{};

    int32_t mine_seam = 0;
    double mine_lantern_burn = 0;
    const char* mine_lamp_label = "";

    std::array<AvalancheLane, 5> avalanche_lanes{};
    double avalanche_shelter = 0, avalanche_speed = 0, avalanche_warn = 0, avalanche_narrow = 0;
    double avalanche_first = 0, avalanche_gap = 0, avalanche_gap_rand = 0, avalanche_fresh = 0,
           avalanche_fresh_speed = 0;

    double harbour_pier_x = 0, harbour_pier_y = 0, harbour_sea_y = 0;
    int32_t harbour_pier_cap = 0, harbour_boat_logs = 0, harbour_boats_needed = 0;

    double long_night_hour = 0;
    int32_t long_night_avalanche_hour = 0, long_night_dark_hour = 0;

    double volcano_warn = 0, volcano_stone_r = 0, volcano_hit = 0, volcano_knock = 0, volcano_cool = 0,
           volcano_burn_every = 0, volcano_put_out = 0, volcano_spacing = 0, volcano_vent_r = 0,
           volcano_crater_x = 0, volcano_crater_y = 0;
    int32_t volcano_lava_logs = 0;
    std::vector<std::pair<double, double>> volcano_vents;
    const char* volcano_wall_label = "";

    double bot_react = 0;

    double start_x = 0, start_y = 0, start_fuel = 0, start_heat_r = 0;
    int32_t start_carry = 0;
    double player_respawn_x = 0, player_respawn_y = 0, player_respawn_warmth = 0, player_frozen_time = 0;
    double clock_first_day = 0, clock_day = 0, clock_night = 0, clock_night_grows = 0, clock_dusk_warning = 0;
    std::array<double, 2> temperature_day{}, temperature_night{}, temperature_long_night{};
    double furnace_burn_rate = 0, furnace_burn_grows = 0, furnace_night_burn = 0, furnace_night_burn_grows = 0,
           furnace_embers_time = 0, furnace_low = 0, furnace_low_clear = 0, furnace_embers_reach = 0,
           furnace_least_reach = 0, furnace_new_furnace = 0;
    double cold_night = 0, cold_night_grows = 0, cold_day = 0, cold_dark = 0;
    double player_warm_furnace = 0, player_warm_cookhouse = 0, player_warm_fire = 0;
    double perks_coat = 0, perks_axe = 0, perks_coals = 0;
    double player_speed = 0;
    double perks_shoes = 0;
    double player_ice_speed = 0, player_grip = 0, player_ice_grip = 0;
    double harbour_tools_axes = 0, harbour_tools_coats = 0;
    int32_t harbour_tools_sledges = 0, lake_sledges = 0;
    double workers_speed = 0, workers_night_speed = 0, workers_chop = 0, workers_shed_chop = 0;
    int32_t workers_carry = 0, workers_cookhouse_carry = 0;
    double mine_lantern_refill = 0, mine_lantern_ok = 0, mine_lantern_warn = 0;
    double world_thaw_stop = 0;

    int32_t trees_tries = 0;
    double trees_edge = 0, trees_clearing = 0, trees_gap = 0, trees_survivor_gap = 0, trees_outline_side = 0,
           trees_outline_front = 0, trees_outline_back = 0, trees_scale = 0, trees_scale_rand = 0;

    FireTuning fires_torch, fires_beacon, fires_lighthouse, fires_hearth;
    int32_t fires_hearth_pile = 0, fires_hearth_store = 0;
    double fires_hunger = 0, fires_hearth_cold_night = 0, fires_hearth_cold_day = 0;
    double mine_lamp_burn = 0, long_night_torch_burn = 0;
    std::vector<GustPreset> gusts;
    std::array<double, 4> bot_search_rings{};
    double bot_fires_ring = 0;

    // camp.lua
    std::array<std::array<double, 2>, kKindCount> kind_size{};  // w, h
    std::array<std::array<double, 5>, kKindCount> kind_foot{};
    std::array<PadSpec, kPadCount> pads{};
    SurvivorPlacement survivors;

    // Chapters 0..8 and endless (9), from the rules scripts' params.
    std::array<ChapterParams, 10> chapter_params{};
};

namespace Lua {

// One fire kind: cap, reach and burn always; light and warm when taken; gust_burn when taken,
// else 1.
FireTuning ReadFire(const Field& view, bool lightAndWarm, bool gustBurn);

// Reads what tuning.lua returns into the set's Tuning record; throws Error at the first fault,
// in reading order.
void ReadTuning(const Field& view, Tables& set);

}  // namespace Lua
}  // namespace Nivo
