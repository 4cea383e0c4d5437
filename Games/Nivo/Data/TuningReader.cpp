// tuning.lua, read strictly: every section and key is required (only gust presets have optional
// keys), unknown keys are refused, and the sections are read in a fixed order so that a file
// with several faults always reports the same one.
#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Data/Tuning.h"

namespace Nivo::Lua {

namespace {

// Checks the table that tuning.lua returns and copies it into the set's Tuning record. ReadTuning
// refuses unknown sections and then calls one reader per section, which takes its values through
// the small helpers below; these throw at the first fault and leave the record partly filled. Some
// values are checked but not stored, since Tuning has no field for them. Sections stand alone
// except that ReadLake needs the world radius ReadWorld has stored. This constant is the upper
// limit for many times and amounts.
constexpr double kMillion = 1000000;

// The named child, checked to be a table taking only these keys.
Field Section(const Field& parent, const char* name, std::initializer_list<const char*> keys) {
    // Get gives a nil field for an absent key instead of failing, which the IsNil tests in
    // ReadGusts depend on, so it is AllowOnly that refuses a missing section.
    Field section = parent.Get(name);
    section.AllowOnly(keys);
    return section;
}

// Adds no range of its own to what Number accepts. Use Range where a value must keep a sign or is
// later divided by.
double Num(const Field& f, const char* key) { return f.Get(key).Number(); }
double Range(const Field& f, const char* key, double lo, double hi) { return f.Get(key).NumberRange(lo, hi); }
int32_t Int(const Field& f, const char* key, int32_t lo, int32_t hi) { return f.Get(key).IntRange(lo, hi); }

// N comes from the target array, so the length the file must supply follows the field's
// declaration: two numbers for temperature_day, four for bot_search_rings. Resizing the field
// changes what the file has to contain.
template <size_t N>
void Numbers(const Field& f, const char* key, std::array<double, N>& out) {
    // ReadNumbers is asked for N values and has to return that many, as the loop indexes without a
    // check.
    const std::vector<double> values = ReadNumbers(f.Get(key), N);
    for (size_t i = 0; i < N; ++i) out[i] = values[i];
}

// The whole-number counterpart of Numbers, with one range for all entries. The length is checked
// before any entry is read.
template <size_t N>
void Wholes(const Field& f, const char* key, std::array<int32_t, N>& out, int32_t lo, int32_t hi) {
    const Field list = f.Get(key);
    list.List(N, N);
    for (size_t i = 0; i < N; ++i) out[i] = list.At(static_cast<int64_t>(i + 1)).IntRange(lo, hi);
}

void ReadWorld(const Field& top, Tuning& t) {
    const Field s = Section(top, "world", {"radius", "feed_reach", "spring_time", "thaw_stop"});
    // Stored before the lake is read, because ReadLake checks its ice cells against this radius.
    t.world_radius = Range(s, "radius", 100, 100000);
    t.world_feed_reach = Num(s, "feed_reach");
    t.world_spring_time = Num(s, "spring_time");
    t.world_thaw_stop = Range(s, "thaw_stop", 0, 1000);
}

void ReadStart(const Field& top, Tuning& t) {
    const Field s = Section(top, "start", {"x", "y", "fuel", "heat_r", "carry"});
    t.start_x = Num(s, "x");
    t.start_y = Num(s, "y");
    t.start_fuel = Range(s, "fuel", 0, kMillion);
    t.start_heat_r = Num(s, "heat_r");
    t.start_carry = Int(s, "carry", 0, 100000);
}

void ReadPlayer(const Field& top, Tuning& t) {
    const Field s = Section(top, "player", {"speed", "ice_speed", "grip", "ice_grip", "respawn", "frozen_time", "warm"});
    t.player_speed = Num(s, "speed");
    t.player_ice_speed = Num(s, "ice_speed");
    t.player_grip = Num(s, "grip");
    t.player_ice_grip = Num(s, "ice_grip");
    t.player_frozen_time = Range(s, "frozen_time", 0, kMillion);
    // Nested tables get their own key lists, so a misspelt key inside respawn or warm is refused
    // as well.
    const Field respawn = Section(s, "respawn", {"x", "y", "warmth"});
    t.player_respawn_x = Num(respawn, "x");
    t.player_respawn_y = Num(respawn, "y");
    t.player_respawn_warmth = Range(respawn, "warmth", 0, 100);
    const Field warm = Section(s, "warm", {"furnace", "cookhouse", "fire"});
    t.player_warm_furnace = Num(warm, "furnace");
    t.player_warm_cookhouse = Num(warm, "cookhouse");
    t.player_warm_fire = Num(warm, "fire");
}

void ReadPerks(const Field& top, Tuning& t) {
    const Field s = Section(top, "perks", {"coat", "axe", "coals", "shoes"});
    t.perks_coat = Num(s, "coat");
    t.perks_axe = Num(s, "axe");
    t.perks_coals = Num(s, "coals");
    t.perks_shoes = Num(s, "shoes");
}

void ReadClock(const Field& top, Tuning& t) {
    const Field s = Section(top, "clock", {"first_day", "day", "night", "night_grows", "dusk_warning"});
    // Day and night lengths start at 1, so no phase can have zero or negative length. The two
    // values after them have no range here.
    t.clock_first_day = Range(s, "first_day", 1, kMillion);
    t.clock_day = Range(s, "day", 1, kMillion);
    t.clock_night = Range(s, "night", 1, kMillion);
    t.clock_night_grows = Num(s, "night_grows");
    t.clock_dusk_warning = Num(s, "dusk_warning");
}

// Each entry is a pair of numbers; nothing here compares the two numbers of a pair.
void ReadTemperature(const Field& top, Tuning& t) {
    const Field s = Section(top, "temperature", {"day", "night", "long_night"});
    Numbers(s, "day", t.temperature_day);
    Numbers(s, "night", t.temperature_night);
    Numbers(s, "long_night", t.temperature_long_night);
}

void ReadCold(const Field& top, Tuning& t) {
    const Field s = Section(top, "cold", {"night", "night_grows", "day", "dark"});
    t.cold_night = Num(s, "night");
    t.cold_night_grows = Num(s, "night_grows");
    t.cold_day = Num(s, "day");
    t.cold_dark = Num(s, "dark");
}

void ReadTrees(const Field& top, Tuning& t) {
    const Field s = Section(top, "trees", {"tries", "edge", "clearing", "gap", "survivor_gap", "outline_side",
                                           "outline_front", "outline_back", "scale", "scale_rand"});
    // Zero is accepted here, unlike the carry limits in ReadWorkers, which start at 1.
    t.trees_tries = Int(s, "tries", 0, 10000000);
    t.trees_edge = Num(s, "edge");
    t.trees_clearing = Num(s, "clearing");
    t.trees_gap = Num(s, "gap");
    t.trees_survivor_gap = Num(s, "survivor_gap");
    t.trees_outline_side = Num(s, "outline_side");
    t.trees_outline_front = Num(s, "outline_front");
    t.trees_outline_back = Num(s, "outline_back");
    t.trees_scale = Num(s, "scale");
    t.trees_scale_rand = Num(s, "scale_rand");
}

void ReadWorkers(const Field& top, Tuning& t) {
    const Field s = Section(top, "workers", {"speed", "night_speed", "chop", "shed_chop", "carry", "cookhouse_carry"});
    t.workers_speed = Num(s, "speed");
    t.workers_night_speed = Num(s, "night_speed");
    t.workers_chop = Num(s, "chop");
    t.workers_shed_chop = Num(s, "shed_chop");
    // Both carry limits are at least 1, so neither can be set to nothing.
    t.workers_carry = Int(s, "carry", 1, 1000);
    t.workers_cookhouse_carry = Int(s, "cookhouse_carry", 1, 1000);
}

void ReadFires(const Field& top, Tuning& t) {
    const Field s = Section(top, "fires", {"torch", "beacon", "lighthouse", "hearth", "hunger"});
    // The flags choose the accepted keys: three for a torch, all six for a beacon, and five for a
    // lighthouse, which may not give gust_burn.
    t.fires_torch = ReadFire(s.Get("torch"), false, false);
    t.fires_beacon = ReadFire(s.Get("beacon"), true, true);
    t.fires_lighthouse = ReadFire(s.Get("lighthouse"), true, false);

    // The hearth has pile, store and cold besides the usual fire keys. ReadFire would refuse those
    // as unknown, so its fields are read here by hand.
    const Field hearth = Section(s, "hearth", {"cap", "reach", "light", "warm", "burn", "pile", "store", "cold"});
    FireTuning& h = t.fires_hearth;
    // Cleared first, so a fault partway through leaves zeros and not older values in the fields
    // not yet reached.
    h = FireTuning{};
    h.cap = Range(hearth, "cap", 1, kMillion);
    h.reach = Num(hearth, "reach");
    h.light = Num(hearth, "light");
    h.warm = Num(hearth, "warm");
    // Limited to 0..10 here, while ReadFire puts no range on burn.
    h.burn = Range(hearth, "burn", 0, 10);
    // Not a key the hearth takes; it gets the same 1 that ReadFire gives fires without gust_burn.
    h.gust_burn = 1;
    t.fires_hearth_pile = Int(hearth, "pile", 1, 1000);
    t.fires_hearth_store = Int(hearth, "store", 0, 1000);
    const Field cold = Section(hearth, "cold", {"night", "day"});
    t.fires_hearth_cold_night = Range(cold, "night", 0, kMillion);
    t.fires_hearth_cold_day = Range(cold, "day", 0, kMillion);

    t.fires_hunger = Range(s, "hunger", 0, 1);
}

void ReadGusts(const Field& top, Tables& set) {
    const Field gusts = top.Get("gusts");
    // Preset names are chosen by the file, so they are listed from the table and not checked
    // against fixed names. The stored presets follow the order Keys gives.
    const std::vector<std::string> names = gusts.Keys();
    if (names.empty()) gusts.Fail("expected at least one preset (blizzard...)");
    // Presets are appended below, so without this a second read would add to the old ones.
    set.tuning.gusts.clear();
    for (const std::string& name : names) {
        // The struct's initial values are not defaults for the file: every member is overwritten
        // below. Leaving out "first", for example, is an error and does not yield 9.
        GustPreset preset;
        const Field p = gusts.Get(name);
        p.AllowOnly({"from_night", "by_day_from", "first", "length", "gap", "gap_rand", "mul", "soft", "day_burn",
                     "day_cold"});
        // The names vector is local to this function, so the record has to point to a kept copy.
        preset.name = set.Keep(name);
        preset.from_night = Int(p, "from_night", 0, 100000);
        const Field byDay = p.Get("by_day_from");
        // An absent key becomes 0 and a given one must be at least 1, so 0 always means "not
        // given".
        preset.by_day_from = byDay.IsNil() ? 0 : byDay.IntRange(1, 100000);
        preset.first = Range(p, "first", 0, kMillion);
        preset.length = Range(p, "length", 0, kMillion);
        preset.gap = Range(p, "gap", 0, kMillion);
        preset.gap_rand = Range(p, "gap_rand", 0, kMillion);
        preset.mul = Num(p, "mul");
        const Field soft = p.Get("soft");
        preset.soft = soft.IsNil() ? 0 : soft.NumberRange(0, 100);
        const Field dayBurn = p.Get("day_burn");
        // Only nil selects the 1, so an explicit 0 in the file is kept as 0. The same holds for
        // day_cold.
        preset.day_burn = dayBurn.IsNil() ? 1 : dayBurn.Number();
        const Field dayCold = p.Get("day_cold");
        preset.day_cold = dayCold.IsNil() ? 1 : dayCold.Number();
        set.tuning.gusts.push_back(preset);
    }
}

void ReadCamp(const Field& top, Tuning& t) {
    const Field s = Section(top, "camp",
                            {"pile", "tree_logs", "chop_time", "regrow_time", "chapter_cost", "pack_carry", "deep_winter"});
    const Field pile = Section(s, "pile", {"x", "y", "cap"});
    t.camp_pile_x = Num(pile, "x");
    t.camp_pile_y = Num(pile, "y");
    t.camp_pile_cap = Int(pile, "cap", 1, 100000);
    t.camp_tree_logs = Int(s, "tree_logs", 1, 1000);
    t.camp_chop_time = Num(s, "chop_time");
    t.camp_regrow_time = Num(s, "regrow_time");
    t.camp_chapter_cost = Num(s, "chapter_cost");
    // Two entries, one per slot of camp_pack_carry, each from 1 to 1000.
    Wholes(s, "pack_carry", t.camp_pack_carry, 1, 1000);
    t.camp_deep_winter = Int(s, "deep_winter", 1, 1000);
}

void ReadFurnace(const Field& top, Tuning& t) {
    const Field s = Section(top, "furnace", {"cap", "reach", "burn", "burn_rate", "burn_grows", "night_burn",
                                             "night_burn_grows", "embers_time", "low", "low_clear", "embers_reach",
                                             "least_reach", "new_furnace"});
    t.furnace_burn_rate = Num(s, "burn_rate");
    t.furnace_burn_grows = Num(s, "burn_grows");
    t.furnace_night_burn = Num(s, "night_burn");
    t.furnace_night_burn_grows = Num(s, "night_burn_grows");
    t.furnace_embers_time = Range(s, "embers_time", 0, kMillion);
    // Both thresholds are held to 0..1 separately; they are not compared with each other.
    t.furnace_low = Range(s, "low", 0, 1);
    t.furnace_low_clear = Range(s, "low_clear", 0, 1);
    t.furnace_embers_reach = Num(s, "embers_reach");
    t.furnace_least_reach = Num(s, "least_reach");
    t.furnace_new_furnace = Num(s, "new_furnace");
    // The cap's size is checked before reach and burn, its entries after them.
    const Field cap = s.Get("cap");
    // For example, a cap of { 0, 5, 5 } beside a two-entry reach reports reach, because cap's
    // entries wait until the end. A cap with two entries is reported at once.
    cap.List(3, 3);
    Numbers(s, "reach", t.furnace_reach);
    Numbers(s, "burn", t.furnace_burn);
    for (int i = 0; i < 3; ++i) t.furnace_cap[i] = cap.At(i + 1).IntRange(1, 100000);
}

void ReadWolves(const Field& top, Tuning& t) {
    const Field s =
        Section(top, "wolves", {"speed", "sight", "torch_light", "raid_logs", "pack_most", "guarded", "guard"});
    // Checked and then dropped, as Tuning has no field for it. The key must still be in the list
    // above, or AllowOnly would refuse files that give it.
    Int(s, "pack_most", 0, 1000);
    t.wolves_speed = Num(s, "speed");
    t.wolves_sight = Num(s, "sight");
    t.wolves_torch_light = Num(s, "torch_light");
    t.wolves_raid_logs = Num(s, "raid_logs");
    Wholes(s, "guarded", t.wolves_guarded, 1, 12);
    // The file counts from 1 and the record from 0, so { 1, 12 } is stored as { 0, 11 }. The shift
    // has to follow the range check in Wholes.
    for (int32_t& g : t.wolves_guarded) g -= 1;
    const Field guard = Section(s, "guard", {"sight", "leash", "rest", "wake", "quiet"});
    t.wolves_guard_sight = Num(guard, "sight");
    t.wolves_guard_leash = Num(guard, "leash");
    t.wolves_guard_rest = Num(guard, "rest");
    t.wolves_guard_wake = Num(guard, "wake");
    // Must be a whole number, but no range is set for it here.
    t.wolves_guard_quiet = guard.Get("quiet").Whole();
}

void ReadLake(const Field& top, Tuning& t) {
    const Field s = Section(top, "lake", {"island_r", "shore_r", "ice_cell", "ice_wear", "refreeze", "ice_holds",
                                          "island_trees", "driftwood", "shore_logs", "sledges", "no_trees", "bridges",
                                          "bridge_rings"});
    t.lake_sledges = Int(s, "sledges", 0, 1000);
    // shore_logs and the two no_trees numbers are checked without being stored. They come early,
    // so a fault in them is reported before one in island_r.
    Int(s, "shore_logs", 0, 1000);
    const Field noTrees = Section(s, "no_trees", {"island", "shore"});
    Num(noTrees, "island");
    Num(noTrees, "shore");
    t.lake_island_r = Num(s, "island_r");
    t.lake_shore_r = Num(s, "shore_r");
    // The lower limit of 1 also keeps the division below away from zero.
    t.lake_ice_cell = Range(s, "ice_cell", 1, 100000);
    t.lake_ice_wear = Num(s, "ice_wear");
    t.lake_refreeze = Num(s, "refreeze");
    constexpr int kCells = 25;
    // The quotient must equal 25 exactly, with no tolerance. A radius of 1000 needs an ice_cell of
    // 80, since 2000 / 80 = 25; a cell of 100 gives 20 and fails. Change the radius and the cell
    // size together.
    if ((t.world_radius + t.world_radius) / t.lake_ice_cell != kCells)
        s.Get("ice_cell").Fail("must split the valley into " + std::to_string(kCells) +
                               " cells (2 * world.radius / " + std::to_string(kCells) + ")");
    t.lake_ice_holds = Int(s, "ice_holds", 1, 100000);
    t.lake_island_trees = Int(s, "island_trees", 0, 100000);
    t.lake_driftwood = Int(s, "driftwood", 0, 100000);
    const Field bridges = s.Get("bridges");
    bridges.List(2, 2);
    for (int i = 0; i < 2; ++i) {
        const Field bridge = bridges.At(i + 1);
        bridge.AllowOnly({"angle", "first"});
        const Field first = bridge.Get("first");
        const int32_t pad = first.Pad();
        // A bridge takes three outlines in a row, so the last two names cannot start one. With 40
        // names, index 37 passes because 39 < 40, and index 38 fails. Code using first can then
        // add 1 or 2 without leaving the table.
        if (pad + 2 >= static_cast<int32_t>(PadNames.size())) first.Fail("a bridge is this outline and the two after it");
        t.lake_bridges[i].first = pad;
        t.lake_bridges[i].angle = Num(bridge, "angle");
    }
    // Exactly four numbers, read after both bridges, so a fault in a bridge is reported first.
    Numbers(s, "bridge_rings", t.lake_bridge_rings);
}

void ReadFog(const Field& top, Tables& set) {
    Tuning& t = set.tuning;
    const Field s =
        Section(top, "fog", {"beacon_cost", "beacon_max", "beacon_min_r", "beacon_gap", "found_r", "sight", "blocked"});
    t.fog_beacon_cost = Int(s, "beacon_cost", 0, 100000);
    t.fog_beacon_max = Int(s, "beacon_max", 0, 1000);
    t.fog_beacon_min_r = Num(s, "beacon_min_r");
    t.fog_beacon_gap = Num(s, "beacon_gap");
    t.fog_found_r = Num(s, "found_r");
    t.fog_sight = Num(s, "sight");
    const Field blocked = Section(s, "blocked", {"all_lit", "carry", "near_camp", "near_fire", "on_outline"});
    // This order decides the slot in fog_blocked: all_lit is 0 and on_outline is 4. A new reason
    // needs an entry here and in the key list above, a larger array and a higher loop bound.
    const char* reasons[] = {"all_lit", "carry", "near_camp", "near_fire", "on_outline"};
    for (int i = 0; i < 5; ++i) t.fog_blocked[i] = set.Keep(blocked.Get(reasons[i]).String());
}

void ReadMine(const Field& top, Tables& set) {
    Tuning& t = set.tuning;
    const Field s = Section(top, "mine", {"seam", "lantern_burn", "lantern_refill", "lantern_ok", "lantern_warn",
                                          "lamp_burn", "lamp_label"});
    t.mine_seam = Int(s, "seam", 1, 100000);
    t.mine_lantern_burn = Num(s, "lantern_burn");
    // The record holds a bare pointer, so the text is copied into the set's store, where it lives
    // as long as the set.
    t.mine_lamp_label = set.Keep(s.Get("lamp_label").String());
    t.mine_lantern_refill = Num(s, "lantern_refill");
    t.mine_lantern_ok = Range(s, "lantern_ok", 0, 100);
    t.mine_lantern_warn = Range(s, "lantern_warn", 0, 100);
    t.mine_lamp_burn = Num(s, "lamp_burn");
}

void ReadAvalanche(const Field& top, Tuning& t) {
    const Field s = Section(top, "avalanche", {"shelter", "speed", "warn", "narrow", "first", "gap", "gap_rand",
                                               "fresh", "fresh_speed", "lanes"});
    t.avalanche_shelter = Num(s, "shelter");
    t.avalanche_speed = Num(s, "speed");
    t.avalanche_warn = Num(s, "warn");
    t.avalanche_narrow = Num(s, "narrow");
    t.avalanche_first = Num(s, "first");
    t.avalanche_gap = Num(s, "gap");
    t.avalanche_gap_rand = Num(s, "gap_rand");
    t.avalanche_fresh = Num(s, "fresh");
    t.avalanche_fresh_speed = Num(s, "fresh_speed");
    const Field lanes = s.Get("lanes");
    // Exactly five, matching the fixed array that the loop fills.
    lanes.List(5, 5);
    for (int i = 0; i < 5; ++i) {
        const Field lane = lanes.At(i + 1);
        lane.AllowOnly({"x0", "x1", "top", "bottom", "fence"});
        AvalancheLane& l = t.avalanche_lanes[i];
        l.x0 = Num(lane, "x0");
        l.x1 = Num(lane, "x1");
        l.top = Num(lane, "top");
        l.bottom = Num(lane, "bottom");
        // Pad turns the outline's name into its number, as it does for a bridge's first, so the
        // file names a fence and does not number it.
        l.fence = lane.Get("fence").Pad();
    }
}

void ReadVolcano(const Field& top, Tables& set) {
    Tuning& t = set.tuning;
    const Field s = Section(top, "volcano",
                            {"crater", "warn", "spacing", "stone_r", "hit", "knock", "cool", "lava_logs", "burn_every",
                             "put_out", "vents", "vent_r", "wall_label", "first", "gap", "gap_rand", "stones"});
    const Field crater = Section(s, "crater", {"x", "y"});
    t.volcano_crater_x = Num(crater, "x");
    t.volcano_crater_y = Num(crater, "y");
    // The limit starts at 0.1, so a warning time of zero is refused. burn_every below likewise has
    // a small positive minimum.
    t.volcano_warn = Range(s, "warn", 0.1, 60);
    t.volcano_spacing = Range(s, "spacing", 0, 60);
    t.volcano_stone_r = Range(s, "stone_r", 1, 1000);
    t.volcano_hit = Range(s, "hit", 0, 100);
    t.volcano_knock = Range(s, "knock", 0, 5000);
    t.volcano_cool = Range(s, "cool", 0, 1000);
    t.volcano_lava_logs = Int(s, "lava_logs", 0, 20);
    t.volcano_burn_every = Range(s, "burn_every", 0.05, 1000);
    t.volcano_put_out = Range(s, "put_out", 1, 1000);
    t.volcano_vent_r = Range(s, "vent_r", 0, 2000);
    t.volcano_wall_label = set.Keep(s.Get("wall_label").String());
    // The vents are appended one by one, so a repeated read must start from an empty list.
    t.volcano_vents.clear();
    const Field vents = s.Get("vents");
    // An empty list is valid and leaves no vents; at most 32 are taken. List returns the actual
    // length, which bounds the loop.
    const uint64_t count = vents.List(0, 32);
    for (uint64_t i = 1; i <= count; ++i) {
        // Asking for exactly two numbers is what makes xy[0] and xy[1] valid below.
        const std::vector<double> xy = ReadNumbers(vents.At(static_cast<int64_t>(i)), 2);
        t.volcano_vents.emplace_back(xy[0], xy[1]);
    }
    // From here to the end of the function values are checked but not stored. A bad one still
    // stops the load, although the record has no place for it.
    Range(s, "first", 0, kMillion);
    Range(s, "gap", 0, kMillion);
    Range(s, "gap_rand", 0, kMillion);
    const Field stones = Section(s, "stones", {"min", "max", "at_player", "at_camp"});
    // min and max are each held to 0..100 on their own, without a comparison between them.
    Int(stones, "min", 0, 100);
    Int(stones, "max", 0, 100);
    Range(stones, "at_player", 0, 1);
    Range(stones, "at_camp", 0, 1);
}

void ReadHarbour(const Field& top, Tuning& t) {
    const Field s =
        Section(top, "harbour", {"pier", "sea_y", "boat_logs", "boats_needed", "landing", "tools", "no_trees"});
    // landing and no_trees are checked and dropped. They are read before the pier, so their faults
    // are reported first.
    Num(s, "landing");
    const Field noTrees = Section(s, "no_trees", {"sea", "pier_side", "pier_front"});
    Num(noTrees, "sea");
    Num(noTrees, "pier_side");
    Num(noTrees, "pier_front");
    const Field tools = Section(s, "tools", {"axes", "coats", "sledges"});
    t.harbour_tools_axes = Num(tools, "axes");
    t.harbour_tools_coats = Num(tools, "coats");
    t.harbour_tools_sledges = Int(tools, "sledges", 0, 1000);
    const Field pier = Section(s, "pier", {"x", "y", "cap"});
    t.harbour_pier_x = Num(pier, "x");
    t.harbour_pier_y = Num(pier, "y");
    t.harbour_pier_cap = Int(pier, "cap", 0, 100000);
    t.harbour_sea_y = Num(s, "sea_y");
    t.harbour_boat_logs = Int(s, "boat_logs", 0, 100000);
    t.harbour_boats_needed = Int(s, "boats_needed", 0, 1000);
}

void ReadLongNight(const Field& top, Tuning& t) {
    const Field s = Section(top, "long_night", {"hour", "avalanche_hour", "dark_hour", "first_slide", "slide_gap",
                                                "torch_burn", "wolves_most"});
    t.long_night_hour = Range(s, "hour", 1, kMillion);
    // Both hours must be whole numbers, but neither is compared with the length in "hour".
    t.long_night_avalanche_hour = s.Get("avalanche_hour").Whole();
    t.long_night_dark_hour = s.Get("dark_hour").Whole();
    t.long_night_torch_burn = Num(s, "torch_burn");
    // These last three values are only checked; the record keeps none of them.
    Range(s, "first_slide", 0, kMillion);
    Range(s, "slide_gap", 0, kMillion);
    Int(s, "wolves_most", 0, 1000);
}

void ReadBot(const Field& top, Tuning& t) {
    const Field s = Section(top, "bot", {"react", "search_rings", "fires_ring"});
    t.bot_react = Num(s, "react");
    // Four numbers, the size of bot_search_rings.
    Numbers(s, "search_rings", t.bot_search_rings);
    t.bot_fires_ring = Num(s, "fires_ring");
}

}  // namespace

// Pass gustBurn only together with lightAndWarm: its key list admits light and warm, yet they are
// read only when lightAndWarm is set. The key check comes before any value, so an unknown key is
// reported ahead of a bad number.
FireTuning ReadFire(const Field& view, bool lightAndWarm, bool gustBurn) {
    if (gustBurn)
        view.AllowOnly({"cap", "reach", "light", "warm", "burn", "gust_burn"});
    else if (lightAndWarm)
        view.AllowOnly({"cap", "reach", "light", "warm", "burn"});
    else
        view.AllowOnly({"cap", "reach", "burn"});
    // Starts at zero, so a fire read without lightAndWarm, such as the torch, ends with light and
    // warm at 0.
    FireTuning fire{};
    fire.cap = Range(view, "cap", 1, kMillion);
    fire.reach = Num(view, "reach");
    fire.burn = Num(view, "burn");
    if (lightAndWarm) {
        fire.light = Num(view, "light");
        fire.warm = Num(view, "warm");
    }
    // Fires that do not take the key get 1, not the struct's 0.
    fire.gust_burn = gustBurn ? Num(view, "gust_burn") : 1;
    return fire;
}

void ReadTuning(const Field& view, Tables& set) {
    // A new section needs its name here as well as a reader and a call below; without the name,
    // files that contain it are refused.
    view.AllowOnly({"world", "start", "player", "perks", "clock", "temperature", "cold", "camp", "trees", "workers",
                    "furnace", "fires", "gusts", "wolves", "lake", "fog", "mine", "avalanche", "volcano", "harbour",
                    "long_night", "bot"});
    Tuning& t = set.tuning;
    // The order of these calls, not that of the key list, decides which of several faults is
    // reported. ReadWorld has to stay ahead of ReadLake, which divides the radius stored here.
    ReadWorld(view, t);
    ReadStart(view, t);
    ReadPlayer(view, t);
    ReadPerks(view, t);
    ReadClock(view, t);
    ReadTemperature(view, t);
    ReadCold(view, t);
    ReadTrees(view, t);
    ReadWorkers(view, t);
    ReadFires(view, t);
    // Gusts, fog, mine and volcano take the whole set because they copy texts into its store; the
    // other readers need just the record.
    ReadGusts(view, set);
    ReadCamp(view, t);
    ReadFurnace(view, t);
    ReadWolves(view, t);
    ReadLake(view, t);
    ReadFog(view, set);
    ReadMine(view, set);
    ReadAvalanche(view, t);
    ReadVolcano(view, set);
    ReadHarbour(view, t);
    ReadLongNight(view, t);
    ReadBot(view, t);
}

}  // namespace Nivo::Lua
