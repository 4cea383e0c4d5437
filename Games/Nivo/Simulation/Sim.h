#pragma once
// The state of one winter run. The run is a plain value: the session owns one Sim and replaces
// it whole when a run starts or a run file is read. Run files store the small records exactly
// as they lie in memory, so their fields, order and sizes are fixed (checked below); texts in
// them point into a script set and are never written.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Data/RunConfig.h"
#include "Games/Nivo/Data/Tuning.h"
#include "Games/Nivo/Simulation/UiArg.h"

namespace Nivo {

struct Rules;

// Building kinds.
namespace BuildKind {
enum : int32_t { hut, furnace, pack, tower, shed, torch, cook, road, beacon, fence, lighthouse, pyre, hearth };
}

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
    // Rescue gifts worn this run, each the times given: coat, axe, coals, shoes.
    std::array<uint8_t, 4> perks{};
    double respawn = 0;     // seconds left frozen
    double chop = 0;
    double throw_timer = 0;
    double timer2 = 0;
    double swing = 0;  // 0..1
    double lantern = 100;
    bool lantern_warned = false;
    bool cracked = false;  // the ice has cracked under the player once this run
    float crack = 0;       // the ice under the player giving way, 0..1
};

namespace Perk {
enum : int32_t { coat, axe, coals, shoes };
}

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
    float feed = 0;  // a hearth's seconds to its next log from its store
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

// The run's tallies, in the order run.stats names them.
struct RunCounters {
    int32_t fed = 0;
    int32_t burned = 0;
    int32_t rescued = 0;
    int32_t built = 0;
    int32_t chopped = 0;
    int32_t frozen = 0;
    int32_t nights = 0;  // best night reached
    int32_t dodged = 0;
    int32_t buried = 0;
    int32_t plunges = 0;
    int32_t bitten = 0;
    int32_t lantern_out = 0;
    int32_t furnace_out = 0;
    int32_t light_out = 0;
    int32_t raids = 0;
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

// The player's input for one step.
struct SimInput {
    double x = 0, y = 0;  // stick, each -1..1
    bool fog = false;     // the fog action
    int32_t boat = 0;     // the boat choice
};

// The autoplayer's plan, kept by the caller between steps and zeroed when a run starts.
struct AutoPlan {
    // 0 none, 1 warm up, 2 chop, 3 outline, 4 survivor, 5 pile, 6 building, 7 pier, 8 walk,
    // 9 beacon, 10 smoulder, 11 stone
    int32_t task = 0;
    int32_t target = -1;
    double x = 0, y = 0;
    int32_t visits = 0;
    bool all = false;
};

// Where setup hooks say the first trees may not stand (run.no_trees_ring and its sisters).
struct TreeRule {
    int32_t kind = 0;  // 0 ring, 1 at most, 2 below, 3 box
    double a = 0, b = 0, c = 0;
    int32_t n = 0;
    int32_t count = 0;
};

struct Sim {
    // A fresh run from a seed and its settings: rules, survivors, trees, the setup and placed
    // hooks and the first outlines. Throws Lua::Error when a rules hook fails.
    void Start(int32_t seed, const RunConfig& config);
    void OpenOutlines();
    void SendHome(Survivor& survivor);
    void RunBuiltHooks(int32_t pad);
    // Puts up the building of an offered pad without counting it or asking the hooks: its
    // outline goes, the pad is marked built and the building stands where its kind sits.
    void PlaceBuilding(int32_t pad);
    int32_t HutWithRoom(double x, double y) const;
    // Runs every hook of that kind in one hook frame (no extra argument).
    void RunHooks(int32_t hook, void* data);
    void AddEvent(int32_t kind);
    // One draw of the run's own mixer, in [0, 1).
    double Random();

    // The autoplayer: the input for the next step, from the run as it stands.
    SimInput AutoInput(AutoPlan& plan) const;
    // The next point of a way from (fx, fy) to (gx, gy) that passes round the furnace and the
    // pile, for a walker of radius r; the goal itself when the way is clear.
    std::pair<double, double> RoundTheCamp(double fx, double fy, double gx, double gy, double r) const;
    // The open outline to work on next, or -1.
    int32_t NextOutline() const;

    // One fixed step of the run (the session uses 1/60 s).
    void Step(double dt, const SimInput& input);
    // Its parts, in the order it takes them.
    void Emit(int32_t kind, double x, double y, int32_t n, double value);
    bool StepSeasons(double dt, double cap);
    void StepGusts(double dt);
    bool StepFurnace(double dt, double cap);
    void StepPlayer(double dt, const SimInput& input);
    void StepPlayerWork(double dt, const SimInput& input, double cap);
    void StepThrownLogs(double dt);
    void StepTrees(double dt);
    void StepSurvivors(double dt);
    void StepFollowers(double dt);
    void StepTutorial();
    // Camp mechanics the step uses.
    bool MoveAgent(Survivor& walker, double gx, double gy, double speed, double dt, double arrive);
    void StepWorker(Survivor& worker, double dt);
    double GroundFactor(double x, double y) const;
    // A unit direction round the camp's obstacles.
    std::pair<double, double> Steer(const Survivor& walker, double dx, double dy, int32_t ignoreTree, double gx,
                                    double gy) const;
    void StepAvalanche(double dt);
    void StepBuildingFires(double dt);
    void StepIce(double dt);
    void StepWolves(double dt);
    void SpawnWolves(int32_t n);
    void RunBoatHooks(int32_t pick);
    bool OnBridge(double x, double y) const;
    // Logs the ice at a point (or the weakest along a way) still holds; 1e9 off the water.
    double IceLeft(double x, double y) const;
    double IceLeftAlong(double ax, double ay, double bx, double by) const;
    // The next point of the way from one place to another over a built bridge of the lake.
    std::pair<double, double> LakeDetour(double fx, double fy, double gx, double gy) const;
    bool MoveAcrossLake(Survivor& walker, double gx, double gy, double speed, double dt, double arrive);
    // Fog chapters: "off", a blocked reason of tuning.lua's fog.blocked, or "" when a beacon may
    // be placed where the player stands.
    std::string BeaconState() const;
    bool PlaceBeacon();
    int32_t BeaconCount() const;
    void StepVolcano(double dt);
    double PushOut(double& x, double& y, double r) const;
    void ThrowLog(double fx, double fy, int32_t target, int32_t id, double duration);
    std::pair<double, double> ThrowTarget(const ThrownLog& log) const;
    void LandLog(const ThrownLog& log);
    void DropLogs(int32_t count);
    void FellTree(Tree& tree);
    void FreeSurvivor(int32_t index);
    // The nearest frozen, found survivor a worker may fetch from (x, y), or -1.
    int32_t NearestFrozen(double x, double y) const;
    // Logs a frozen survivor still needs, counting those flying to it.
    int32_t LogsStillNeeded(int32_t index) const;
    // A survivor a worker fetched: freed, and led home rather than after the player.
    void FetchedHome(int32_t index);
    bool InLight(double x, double y, double margin) const;
    int32_t PadsTotal() const;
    int32_t PadsLeft() const;
    bool AllSettled() const;
    // The run-state report and a table of counts, each one line of JSON.
    std::string StateJson() const;

    // Questions to the rules: each gives whether a hook answered; a wrong answer throws the
    // rules error. Only the last script's hook of a question is asked.
    bool AskLane(int32_t& lane);  // 0..4, -1 for nil (the slides stop)
    bool AskNextSlide(double& seconds);
    bool AskStones(int32_t& stones);  // nil gives 0
    bool AskNextEruption(double& seconds);
    bool AskStoneSpot(double& x, double& y);
    bool AskHooksBool(int32_t hook, bool& answer);
    bool ChallengeOn();  // false without a hook
    bool AskGoalMet();   // true without a hook
    bool AskObjectiveKey(std::string& key, std::vector<UiArg>& args);
    bool AskOffer(int32_t& survivor, int32_t& tool);  // survivor index or -1; tool 1, 2, 4 or 0
    bool AskChips(int32_t& icon, bool& done, std::string& key, std::vector<UiArg>& args);
    double CheckEruptions();
    [[noreturn]] void ThrowRulesError(int32_t hook, const std::string& message) const;
    // Boons: take the offered one in a slot, recompute the settings, run the boon hooks.
    void ChooseBoon(int32_t slot);
    void ApplyModifiers();
    void RunBoonHooks(int32_t boon);
    int32_t RarestOffer() const;

    // Queries.
    const PadSpec* PadAt(int32_t pad) const;  // fixed or grown
    int32_t PadCount() const { return kPadCount + static_cast<int32_t>(grown_pads.size()); }
    bool PadOffered(int32_t pad) const;       // the chapter rule
    const Outline* FindOutline(int32_t pad) const;
    const Building* FindBuilding(int32_t id) const;
    int32_t FuelCap() const;
    double FireRadius() const;
    bool PadBuilt(int32_t lane) const;  // the lane's fence
    bool PadFree(int32_t lane) const;
    int32_t SurvivorsShown() const;
    double EffectiveNight(int32_t n) const;
    double EffectiveDay(int32_t d) const;
    double NightLength() const;
    double PhaseLength() const;
    double BurnRate() const;
    double BurnWith(double base) const;
    double BuildingBurn(const Building& b) const;
    double LightRadiusOf(const Building& b) const;
    double WarmRadiusOf(int32_t kind) const;
    double Temperature() const;
    int32_t NearestHearth(double x, double y) const;
    int32_t NearestHearthInReach(double x, double y) const;
    bool HearthCold(const Building& b) const;
    std::pair<double, double> BuildingSpot(int32_t id) const;
    int32_t WorkersAt(int32_t hearth) const;
    int32_t AssignedCount(int32_t hearth) const;
    int32_t Residents(int32_t hearth) const;  // -1: the camp

    // What rules scripts ask of the run (Growth.cpp).
    // A place for a kind's footprint between near and far of (x, y): clear of the furnace, every
    // pad, the grown hearths' yards and the survivors still out there; false when none is.
    bool FreeSpot(int32_t kind, double x, double y, double near, double far, double angle, double& outX,
                  double& outY) const;
    // A fire's shelters (a hearth's own in the infinite valley), their free beds and the open
    // shelter outlines it counts; id -1 is the furnace.
    struct FireCount {
        int32_t huts = 0, free = 0, open = 0;
    };
    FireCount CountAtFire(int32_t id) const;
    bool AllTorchesLit() const;                 // every offered torch pad built and burning
    int32_t OpenOutlineCount(int32_t kind) const;
    int32_t CountBuilt(int32_t kind) const;
    // The infinite valley's growth: a new frozen survivor (its place) and a new outline (its pad).
    int32_t AddSurvivor(double x, double y, bool hidden);
    int32_t AddOutline(int32_t kind, double x, double y, int32_t cost);
    // A survivor out there brought home at (x, y) by the rules, counted as rescued.
    void BringHome(Survivor& survivor, double x, double y);
    // Buildings of a kind (only the burning ones when lit), and the one standing on a pad.
    int32_t CountBuildings(int32_t kind, bool lit) const;
    const Building* BuildingOnPad(int32_t pad) const;
    // The rules' named values: the one of that name or null, and a set that fails (false) only
    // when a new name would pass the most a run file keeps.
    static constexpr size_t kMostVars = 4096;
    const RunVar* FindVar(std::string_view name) const;
    bool SetVar(std::string_view name, double value);

    // The infinite valley: 512-unit cells made on first sight, and its trees by cell.
    void GrowValley(double x, double y, double r);
    template <class Visit>
    void GrowTreesAround(double x, double y, double r, Visit&& visit) {
        VisitTrees(*this, x, y, r, visit);
    }
    template <class Visit>
    void GrowTreesAround(double x, double y, double r, Visit&& visit) const {
        VisitTrees(*this, x, y, r, visit);
    }
    template <class Self, class Visit>
    static void VisitTrees(Self& sim, double x, double y, double r, Visit& visit);
    bool Connected(int32_t a, int32_t b) const;
    // Pins and fells the trees under a new building's box.
    void ClearUnder(int32_t kind, double x, double y);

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
    std::vector<int32_t> boons_taken;  // nights.lua boon indices, in the order taken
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

std::string CountsJson(const std::map<std::string, int32_t>& counts);

inline uint64_t CellKey(int32_t cx, int32_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

template <class Self, class Visit>
void Sim::VisitTrees(Self& sim, double x, double y, double r, Visit& visit) {
    if (!sim.params.infinite) {
        for (auto& t : sim.trees) visit(t);
        return;
    }
    const int32_t x0 = static_cast<int32_t>(std::floor((x - r) / 512)), x1 = static_cast<int32_t>(std::floor((x + r) / 512));
    const int32_t y0 = static_cast<int32_t>(std::floor((y - r) / 512)), y1 = static_cast<int32_t>(std::floor((y + r) / 512));
    for (int32_t cx = x0; cx <= x1; ++cx)
        for (int32_t cy = y0; cy <= y1; ++cy) {
            const uint64_t key = CellKey(cx, cy);
            auto it = std::lower_bound(sim.tree_grid.begin(), sim.tree_grid.end(), key,
                                       [](const TreeCell& c, uint64_t k) { return c.key < k; });
            if (it == sim.tree_grid.end() || it->key != key) continue;
            for (int32_t i : it->trees) visit(sim.trees[static_cast<size_t>(i)]);
        }
}

inline double EaseOutCubic(double x) { return 1 - (1 - x) * (1 - x) * (1 - x); }
inline double EaseOutBack(double x) { return 1 + 2.70158 * (x - 1) * (x - 1) * (x - 1) + 1.70158 * (x - 1) * (x - 1); }
inline double Hypot(double x, double y) { return std::hypot(x, y); }
bool OnLake(double x, double y);
bool LaneContains(int32_t lane, double v, double margin);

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
