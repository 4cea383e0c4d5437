#pragma once
// The state of one winter run. The run is a plain value: the session owns one Sim and replaces
// it whole when a run starts or a run file is read. Run files store the small records exactly
// as they lie in memory, so their fields, order and sizes are fixed (checked below); texts in
// them point into a script set and are never written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Games/Nivo/Data/RunConfig.h"
#include "Games/Nivo/Data/Tuning.h"

namespace Nivo {

struct Rules;

// Building kinds.
namespace BuildKind {
enum : int32_t { hut, furnace, pack, tower, shed, torch, cook, road, beacon, fence, lighthouse, pyre, hearth };
}
// "shed" for shed and for any value outside the table.
const char* BuildKindName(int32_t kind);

namespace PadId {
enum : int32_t {
    hut1, furn2, pack2, hut2, hut3, furn3, hut4, pack3, tower, shed,
    hut5, hut6, torch1, torch2, torch3, torch4, cook, road1, road2, road3,
    beacon1, beacon2, beacon3, beacon4, fence1, fence2, fence3, lighthouse, pyre, road4,
    road5, road6, fence4, fence5, torch5, torch6, torch7, torch8, torch9, torch10,
};
}

namespace SurvivorState {
enum : int32_t { frozen, hidden, follow, to_hut, inside, to_seat, idle, worker };
}
extern const std::array<const char*, 8> SurvivorStateNames;

// The ways the autoplayer chases a night goal.
extern const std::array<const char*, 11> GoalKindNames;

// Sim event kinds; the session reacts to each by its name.
namespace Ev {
enum : int32_t {
    chop, wchop, pick, give, feed, respawn, relit, kindle, padLog, built,
    nivoed, home, freeze, revealed, gust, dusk, night, dawn, low, out,
    tutDone, padNew, fell, win, over, wolves, bite, crack, plunge, spring,
    rescue, fireLow, fireOut, avWarn, avalanche, buried, padLost, boat, lightOut, torchNight,
    lantern, raid, guard, placed, found, boatChoice, threat, milestone, erupt, stone,
    scorched, smoulder, putOut, lava, hollow, wolf_pass,
};
}
inline constexpr int kEvCount = 56;
// Scripts may emit the first 54 (chop to lava).
inline constexpr int kEvEmittable = 54;
extern const std::array<const char*, kEvCount> EvNames;

struct Player {
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    int32_t facing = 1;  // -1 left, 1 right
    bool facing_up = false;
    double walk = 0;  // grows by 13 a second while running
    bool running = false;
    double lean = 0, lean_speed = 0;
    std::array<double, 3> figure{};
    int32_t stack = 0;      // logs carried
    int32_t incoming = 0;   // logs in flight to the player
    int32_t cap2 = 8;       // carry cap
    double warmth = 100;    // 0..100
    bool warm = true;       // in a fire's warmth this step
    double respawn = 0;     // seconds left frozen
    double chop = 0;
    double throw_timer = 0;
    double timer2 = 0;
    double swing = 0;  // 0..1
    double lantern = 100;
    bool lantern_warned = false;
};

struct Tree {
    int32_t id = 0;
    double x = 0, y = 0;
    double scale = 1;
    int32_t logs = 0;
    int32_t chops = 0;
    double chop = 0;
    double growth = 1.0;
    double regrow = 0;
    int32_t owner = -1;  // valley cell or the survivor working it, -1 none
    bool pinned = false;
};

struct Survivor {
    double x = 0, y = 0;
    int32_t side = 1;  // +1 odd numbers, -1 even
    int32_t number = 0;
    int32_t id = 0;
    int32_t state = SurvivorState::frozen;
    int32_t paid = 0;    // logs given towards freeing
    double nivo = 0;     // freeing progress
    int32_t cost = 0;    // logs needed, 1..1000 after the placed hooks
    bool ready = false;
    bool found = true;
    int32_t task = 0;
    int32_t task_target = -1;
    int32_t carried = 0;
    int32_t home = -1;  // building id of its hut, -1 none
    double vx = 0, vy = 0;
    int32_t facing = 1;
    bool facing_up = false;
    bool moving = false;
    double walk = 0;
    int32_t seat = 0;
    int32_t tree = -1;     // tree index it works, -1 none
    double rescue_t = 0;   // time into a rescue that a run file does not keep
    double task_t = 0;
    bool rescuing = false;
    int32_t hearth = -1;
    double chop = 0;
    double throw_timer = 0;
    double tx = 0, ty = 0;
    double idle_t = 0;
    double anim = 0;
    double wait = 0;
    int32_t extra = 0;
};

struct Outline {
    int32_t pad = 0;  // PadId or a grown pad (40 on)
    int32_t kind = 0;
    double x = 0, y = 0;
    double w = 0, h = 0;
    int32_t cost = 0;
    int32_t given = 0;
    int32_t incoming = 0;
    const char* label = "";
    double flash = 0;
};

struct Building {
    int32_t id = 0;
    int32_t kind = 0;
    double x = 0, y = 0;
    int32_t level = 0;
    double fuel = 0, cap = 0;
    int32_t incoming = 0;
    int32_t store = 0;
    int32_t store_incoming = 0;
    int32_t residents = 0;
    int32_t pad = -1;
    int32_t hearth = -1;  // the hearth a hut belongs to, -1 the camp
    double cold = 0;      // seconds a lived-in hearth has been out
    double flare = 0;
    bool lit = false;
};

struct ThrownLog {
    double sx = 0, sy = 0;
    double x = 0, y = 0;
    double tx = 0, ty = 0;
    // 0 the player's stack, 1 the furnace, 2 the pile, 3 an outline, 4 a survivor,
    // 5 a building, 6 a building's store
    int32_t target = 0;
    int32_t target_id = -1;
    double elapsed = 0;
    double duration = 0.34;
    bool flag = false;
};

struct Wolf {
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double angle = 0;  // circling angle
    double rest = 0;   // seconds
    bool lunging = false;
    bool fleeing = false;
    int32_t guarded = -1;  // survivor index
    bool raider = false;
    int32_t facing = 1;
    double walk = 0;
};

struct Stone {
    double x = 0, y = 0;  // where it lands
    double elapsed = 0;
    double flight = 0;
    bool wall = false;
};

struct LavaPatch {
    double x = 0, y = 0;
    double cool = 0;
};

struct Smoulder {
    int32_t pad = -1;  // PadId, -1 the pile
    double timer = 0;
};

struct SimEvent {
    int32_t kind = 0;  // Ev
    double x = 0, y = 0;
    int32_t n = 0;  // night or day number, an id
    int32_t n2 = 0;
    bool flag = false;  // for a gust: the run's first
    double value = 0;   // temperature for night events
    int32_t id = 0;
};

struct RunCounters {
    int32_t fed = 0;
    int32_t burned = 0;
    int32_t rescued = 0;
    int32_t counter4 = 0;
    int32_t chopped = 0;
    int32_t frozen = 0;
    int32_t best_night = 0;
    int32_t built = 0;
    int32_t bites = 0;
    int32_t raids = 0;
    int32_t buried = 0;
    int32_t lantern_out = 0;
    int32_t fire_out = 0;
    int32_t counter14 = 0;
    int32_t counter15 = 0;
};

// One value the rules keep with run.set_var.
struct RunVar {
    std::string name;
    int32_t kind = 0;  // 0 number, 1 flag
    double value = 0;
};

struct TreeCell {
    uint64_t key = 0;
    std::vector<int32_t> trees;
};

struct HearthAssignment {
    int32_t survivor = 0;
    int32_t hearth = -1;
};

struct Sim {
    int32_t seed = 0;
    uint32_t rng = 0;
    double t = 0;
    int32_t day = 1;
    int32_t night = 0;
    int32_t phase = 0;  // 0 day, 1 night
    double phase_t = 0;
    uint32_t result = 0;  // 0 running, 1 won, 2 over
    double fuel = 16.0;
    int32_t furnace_incoming = 0;
    int32_t furnace_level = 1;
    double flare = 1.0;
    double out_t = 0;
    double fire_r = 230.0;
    double fire_r_eased = 230.0;
    int32_t pile = 0;
    int32_t pile_incoming = 0;
    double pile_throw = 0;
    bool dusk_warned = false, low_warned = false, out_warned = false;
    Player player;
    std::vector<Tree> trees;
    std::vector<Survivor> survivors;
    std::vector<Outline> outlines;
    std::vector<Building> buildings;
    std::vector<ThrownLog> thrown;
    std::vector<int32_t> followers;
    std::array<uint8_t, kPadCount> pad_built{};
    std::vector<int32_t> built_pads;
    std::vector<PadSpec> grown_pads;
    std::vector<uint64_t> cells;
    std::vector<TreeCell> tree_grid;
    double wolf_clock = 0;
    int32_t tut = 0;
    bool tut_done = false;
    bool moved = false;
    bool tut_flag1 = false, tut_flag2 = false;
    int16_t tut_count = 0;
    double gust_left = 0;
    double gust_next = 9.0;
    bool gust_seen = false;
    RunCounters counters;
    RunConfig config;
    std::vector<Wolf> wolves;
    bool valley_grown = false;
    double valley_far = 0;
    bool valley_flag = false;
    std::vector<float> ice;  // 25 x 25 cells of wear in a lake chapter
    bool spring = false;
    double spring_left = 0;
    int32_t pending_pick = -1;
    ChapterParams params;
    int32_t torch_nights = 0;
    bool torch_night_ok = false;
    std::array<double, 5> av_clocks{};
    int32_t av_lane = -1;  // rules see it plus 1
    double av_timer = 40.0;
    double av_warn = 0;
    std::array<double, 4> av_values{};
    bool av_active = false;
    std::array<bool, 3> av_flags{};
    int32_t pier = 0;
    int32_t deliveries = 0;
    bool light_night = false;
    bool harbour_flag1 = false, harbour_flag2 = false;
    bool boat_pending = false;
    int32_t boat_value = 0;
    bool dark = false;
    int32_t threats = 0;
    int32_t twist = 0;
    bool white_night = false;
    int32_t goal = -1;
    int32_t goal_target = 0;
    int32_t goal_result = -1;  // -1 not decided, 1 met, 0 missed
    int32_t goals_set = 0;
    int32_t goals_met = 0;
    int32_t hardship = -1;
    int32_t hard_next = -1;
    int32_t goal_kind = 0;
    std::vector<int32_t> chips;
    std::array<int32_t, 3> boon_offer{-1, -1, -1};
    bool boon_pending = false;
    RunConfig base_config;
    double fuel_low = 1.0;
    const Rules* rules = nullptr;  // not owned
    int32_t wolf_pack = 0;
    int32_t wolf_trickle = -1;
    std::vector<int32_t> guarded;
    std::vector<HearthAssignment> hearth_assignments;
    std::array<uint8_t, 5> lanes_open{1, 1, 1, 1, 1};
    bool hazard_flag = true;
    double eruption_timer = 1e9;
    double stone_timer = 0;
    int32_t stones_left = 0;
    bool first_eruption = false;
    std::vector<Stone> stones;
    std::vector<LavaPatch> lava;
    std::vector<Smoulder> smoulders;
    int32_t scorched = 0;
    int32_t lava_taken = 0;
    std::vector<RunVar> vars;
    std::vector<SimEvent> events;
};

// Run files copy these records whole.
static_assert(sizeof(Tree) == 72);
static_assert(sizeof(Survivor) == 200 && offsetof(Survivor, rescue_t) == 112 && offsetof(Survivor, rescuing) == 128);
static_assert(sizeof(Outline) == 72);
static_assert(sizeof(Building) == 96);
static_assert(sizeof(ThrownLog) == 80);
static_assert(sizeof(Wolf) == 72);
static_assert(sizeof(Player) == 184);
static_assert(sizeof(RunCounters) == 60);
static_assert(sizeof(RunConfig) == 216);
static_assert(sizeof(ChapterParams) == 160 && offsetof(ChapterParams, gusts) == 48);
static_assert(sizeof(PadSpec) == 56);
static_assert(sizeof(Stone) == 40);
static_assert(sizeof(LavaPatch) == 24);
static_assert(sizeof(Smoulder) == 16);

}  // namespace Nivo
