#pragma once
// The kitchen simulation: the whole state of one shift and its fixed 120-tick-a-second step.
//
//   MakeSim()                       a fresh Sim with its defaults
//   Sim::StartShift(data, crew, ...) sets a shift up from a data set, crew and saved arrangement
//   Sim::Tick(frames)               one step with the eight seats' input frames
//   Sim::CheckEnd()                 ends the shift and writes the result
//
// Floor points are (x, y) in metres: the second coordinate is the floor's depth. Facings are
// radians from +x toward +y. Everything is deterministic: loops run by seat, station id and
// admission order, and randomness comes only from the three xorshift64* streams.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Data/KitchenEvents.h"
#include "Games/Tamsek/Data/KitchenGeometry.h"

namespace Tamsek {

inline constexpr int kSeats = 8;
inline constexpr int32_t kTicksPerSecond = 120;
inline constexpr float kTickSeconds = 1.0f / 120.0f;

// Data seconds to ticks: seconds x 120 + 0.5, truncated.
int64_t SecondsToTicks(float seconds);

enum class CookState : uint8_t { Idle = 0, Loaded = 1, Cooking = 2, Ready = 3, Burning = 4, Burnt = 5 };
enum class WorkKind : uint8_t { None = 0, Manual = 1, StartCook = 2, Clear = 3, Discard = 4, Finish = 5, Box = 6 };

// xorshift64* step; returns the output and advances the state.
uint64_t NextRandom(uint64_t& state);
float NextRandomFloat(uint64_t& state);

struct InputFrame {
    float moveX = 0, moveZ = 0;
    uint8_t interact = 0;
    uint8_t work = 0;
    uint8_t otherInteract = 0;
    uint8_t otherWork = 0;
    uint8_t workHeld = 0;
    uint8_t drop = 0;
    int32_t cycleTicket = 0;
    uint8_t pingTicket = 0;
    uint8_t emote = 0;
    int8_t cueDirection = 0;
    uint8_t cueStep = 0;
    int16_t cueStation = -1;
    uint32_t cueBatch = 0;

    void ClearButtons() {
        interact = otherInteract = drop = pingTicket = emote = 0;
        cycleTicket = 0;
        cueDirection = 0;
    }
};

uint64_t PackPoint(Point p);
Point UnpackPoint(uint64_t payload);

struct Chef {
    int32_t seat = 0;
    uint8_t active = 0;
    uint8_t present = 1;
    Point position;
    Point velocity;
    Point previousPosition;
    float facing = 0;
    std::array<int32_t, 2> hands{-1, -1};
    uint8_t build = 1;
    uint8_t twoHands = 1;
    int32_t target = -1;
    int32_t ticket = -1;
    int32_t workStation = -1;
    uint8_t work = 0;
    int32_t serves = 0;
    int32_t discards = 0;
    float walkTime = 0;
    float actionTime = 0;
    uint8_t workLatch = 0;
    int64_t cueHold = 0;
    int32_t cueHoldStation = -1;
    std::string status;
    int64_t statusUntil = 0;
    std::string name;
    std::array<uint8_t, 4> look{0, 255, 2, 0};
    uint8_t emote = 0;
    int64_t emoteUntil = 0;

    void Reset() { *this = Chef(); }
    void CopyFrom(const Chef& other) { *this = other; }
    bool HandsEmpty() const { return hands[0] < 0 && hands[1] < 0; }
    void SwapHands() { std::swap(hands[0], hands[1]); }
};

struct Station {
    int32_t id = 0;
    int32_t def = -1;
    uint8_t kind = 8;
    Point position;
    float facing = 0;
    uint8_t state = 0;
    int32_t portions = 0;
    int32_t maxPortions = 0;
    int32_t component = -1;
    int64_t deadline = 0;
    int32_t worker = -1;
    float progress = 0;
    int32_t loadTicks = 0;
    std::vector<int32_t> slots{-1};
    int32_t slotCount = 1;
    uint8_t powered = 1;
    int32_t held = -1;
    uint32_t batchNumber = 0;
    uint8_t batchKind = 0;
    uint8_t steps = 3;
    uint8_t directions = 2;
    uint8_t triedBits = 0;
    uint8_t hitBits = 0;
    int32_t cueChef = -1;
    uint8_t cueActive = 0;
    int64_t cueStart = 0;
    int64_t cueEnd = 0;
    int64_t beat = 192, window = 96, grace = 30, lead = 96;
    int64_t speedup = 0;
    int64_t saved = 0;

    void CopyFrom(const Station& other) { *this = other; }
};

struct ItemPlace {
    enum : uint8_t { Chef = 0, Inside = 1, Slot = 2, Floor = 3, Nowhere = 4 };
    uint8_t kind = Nowhere;
    int16_t holder = -1;
    int16_t slot = -1;
};

struct Dish {
    struct Piece {
        int16_t component = 0;
        int16_t count = 0;
    };
    int32_t id = 0;
    int32_t container = -1;
    int32_t recipe = -1;
    int32_t size = 0;
    std::vector<Piece> contents;
    uint32_t mods = 0;
    uint8_t finished = 0;
    uint8_t boxed = 0;
    uint8_t cooked = 0;
    uint8_t burnt = 0;
    ItemPlace place;

    int32_t CountOf(int32_t component) const;
    void AddCount(int32_t component, int32_t n);
};

struct OrderLine {
    int32_t recipe = 0;
    int32_t size = 0;
    int32_t mods = 0;
    uint8_t packaged = 0;
    uint8_t served = 0;
};

struct Customer {
    int32_t id = 0;
    int32_t kind = -1;
    int32_t walker = -1;
    std::vector<OrderLine> lines;
    int64_t arrivalTick = 0;
    int64_t patienceDeadline = 0;
    int64_t patienceTicks = 0;
    uint8_t state = 0;  // 1 waiting, 2 partly served, 3 served, 4 walked out
    uint8_t firstBite = 0;
    uint8_t completed = 0;
    int32_t table = -1;
    uint8_t tableExtra = 0;
};

struct Table {
    uint8_t state = 0;  // 0 free, 1 seated, 2 eating, 3 extra ordered, 4 leaving, 5 to be cleared
    int32_t customer = -1;
    int32_t walker = -1;
    int32_t group = 1;
    int64_t until = 0;
    float clearProgress = 0;
    int64_t lastClearTick = -1;
    uint8_t extraOrdered = 0;
};

struct ShiftResult {
    int32_t stars = 0;
    int32_t revenue = 0, tips = 0, served = 0, admitted = 0, walkouts = 0, waste = 0, bestCombo = 0;
    int32_t earned = 0;
    uint8_t passed = 0;
    uint8_t voided = 0;
    uint8_t endless = 0;
    int32_t survivedSeconds = 0;
    int32_t crewSize = 1;
    uint64_t runId = 0;
    std::string reason;
};

struct StationOverride {
    float x = 0, y = 0, facing = 0;
};
// Per kitchen: station key ("<definition id>:<occurrence>") to its saved spot.
using LayoutOverrides = std::map<std::string, StationOverride>;
using SavedLayouts = std::map<std::string, LayoutOverrides>;

struct WaveRunner {
    int64_t nextTick = 0;
    int32_t wave = 0;
};

struct EventRunner {
    int32_t event = 0;
    int64_t warnTick = 0;
    int64_t startTick = 0;
    int64_t step = 0;
    int64_t nextStepTick = 0;
    uint8_t done = 0;
};

// Every member of the Sim; the Sim adds the copy rules that keep `layout` on its own kitchen.
struct SimState {
    struct WalkState {
        int32_t customer = -1;
        int32_t kind = 0;
        uint8_t state = 0;  // 0 walking in, 1 at its spot, 2 leaving
        int32_t slot = 0;
        float progress = 0;
        uint8_t served = 0;
        int64_t leaveTick = 0;
        int32_t table = -1;
    };

    // Shift and configuration
    const DataSet* data = nullptr;
    Kitchen kitchen;
    Kitchen* layout = nullptr;
    ShiftProfile profile;
    int32_t chefCount = 1;
    int32_t crewSize = 1;
    // Clock and phase
    int64_t tick = 0;
    uint8_t phase = 0;
    int64_t phaseDeadline = 0;
    int64_t serviceStartTick = 0;
    uint8_t endPhase = 3;
    uint64_t customerRng = 1;
    uint64_t runId = 0;
    // People, items and places
    std::array<Chef, kSeats> chefs;
    std::unordered_map<int32_t, Dish> items;
    int32_t nextItemId = 1;
    std::vector<Station> stations;
    std::vector<Customer> customers;
    int32_t nextCustomerId = 1;
    std::vector<WalkState> walkers;
    std::vector<SimEvent> events;
    std::vector<Point> floorSpots;
    std::vector<int32_t> floorItems;
    // Score
    int32_t hearts = 0, revenue = 0, tips = 0, combo = 0, bestCombo = 0, waste = 0, walkouts = 0, served = 0;
    int32_t admitted = 0, turnedAway = 0;
    ShiftResult result;
    // Flags and upgrades
    uint8_t finished = 0;
    std::vector<int32_t> ownedUpgrades;
    std::vector<WaveRunner> waveRunners;
    std::vector<EventRunner> eventRunners;
    uint8_t powerCut = 0;
    int64_t powerCutEnd = 0;
    int32_t tutorialStep = 0;
    uint8_t clockHeld = 0;
    uint8_t handsOnEnabled = 0;
    int32_t handsOnStation = -1;
    uint8_t handsOnDone = 0;
    // World events
    uint64_t footballRng = 1;
    int64_t footballNextTick = 0;
    int64_t footballWindowTick = 0;
    int64_t footballTick = 0;
    int32_t footballWindowCount = 0;
    int64_t goalWindowEnd = 0;
    int32_t goalCount = 0;
    uint8_t incident = 0;
    uint64_t incidentRng = 1;
    int64_t nextIncidentTick = 0;
    int64_t incidentStart = 0;
    int64_t incidentWarn = 0;
    int64_t incidentDeadline = 0;
    int32_t incidentStage = 0;
    int32_t incidentUser = -1;
    int64_t incidentUserTick = -1;
    float incidentProgress = 0;
    int32_t breakerResets = 0;
    int32_t incidentCount = 0;
    int32_t naturalIncidents = 0;
    uint8_t lessonIncidentStarted = 0;
    uint8_t incidentDone = 0;  // the test kitchen's lesson incident is done
    Point kickPoint;
    float kidFacing = 3.14159265f;
    uint8_t kidWalking = 0;
    uint8_t kidScolded = 0;
    uint8_t ballKicked = 0;
    uint8_t ballImpacted = 0;
    Point ballPoint;
    float ballHeight = 0.16f;
    int64_t ballLaunchTick = 0;
    int64_t sprayUntil = 0;
    int64_t machineSettle = 0;
    int64_t goalStart = 0;
    uint8_t tableLessonDone = 0;
    int32_t incidentStation = -1;
    Point incidentPoint;
    int32_t toolHolder = -1;
    Point toolSpot;
    int32_t machineStation = -1;
    int32_t machineCarrier = -1;
    Point machinePoint;
    int64_t machineLock = 0;
    Point machineFallFrom;
    float machineFallHeight = 0;
    Point machineReturnFrom;
    float machineReturnHeight = 0;
    int64_t machineFallStart = 0, machineFallEnd = 0, machineLiftTick = 0, machineReturnStart = 0;
    std::vector<Point> kidPath;
    int32_t kidPathStep = 0;
    Point kidPathTarget;
    std::vector<Table> tables;
    std::string scriptError;
    std::vector<EventGraphRun> graphRunners;
    // Placements whose saved spot was refused at shift start, for the session to report.
    std::vector<int32_t> refusedPlacements;
};

class Sim : public SimState {
public:
    using WalkState = SimState::WalkState;

    Sim();
    ~Sim();
    // A record of the shift's crew in the kitchen: its seat below the crew size, taken and present.
    // The records past the crew keep their defaults and are never drawn or counted.
    bool Seated(const Chef& chef) const {
        return chef.active && chef.present && chef.seat >= 0 && chef.seat < chefCount;
    }
    // A copy reads its own kitchen when the source read its own.
    Sim(const Sim& other);
    Sim& operator=(const Sim& other);

    void ResetChefs();

    // ---- shift start ----
    void StartShift(const DataSet& data, int32_t crew, const std::vector<int32_t>& ownedUpgrades, uint64_t runSeed,
                    const SavedLayouts* savedLayouts);
    bool FreeSpotBeside(int32_t station, Point& out) const;
    void ResetForLesson();
    bool IsLessonDone() const;
    void ResetWorldEvents();

    // ---- tick ----
    void Tick(const std::array<InputFrame, kSeats>& frames);
    void CheckEnd();
    void ReleaseStaleWork();
    void Emit(uint8_t kind, uint64_t payload, int32_t a, int32_t b);

    // ---- basics ----
    void SetCrewSize(int32_t n);
    bool HasUpgrade(const std::string& id) const;
    int32_t WasteCost(const Dish& item) const;
    const StationDef& DefOf(const Station& s) const { return data->stations[s.def]; }
    const Kitchen& Layout() const { return layout ? *layout : kitchen; }

    // ---- movement ----
    bool IsBlocked(Point p, float radius) const;
    // The same without the stations: walkable area, obstacles, props and tables.
    bool IsBlockedBesideStations(Point p, float radius) const;
    Point MoveWithCollision(Point p, float radius) const;
    static Point PushOutOfRect(Point p, const WallRect& r, float radius);
    bool IsSpawnFree(Point p) const;
    static Point StationFrontPoint(const Station& s);
    int32_t StationInReach(const Chef& chef) const;
    void MoveChef(Chef& chef, const InputFrame& frame);
    void TickChef(Chef& chef, const InputFrame& frame);
    void CycleTicketFocus(Chef& chef, int32_t direction);
    Point TablePointOf(int32_t table) const { return TablePoint(Layout(), table); }

    // ---- actions ----
    void DoAction(Chef& chef, const InputFrame& frame, int32_t servesBefore);
    void PickUpOrServe(Chef& chef, std::string& text);
    void Drop(Chef& chef, std::string& text);
    void Work(Chef& chef, float dt, std::string& text);
    void FinishWork(Chef& chef, Station& station);
    float WorkSeconds(const Chef& chef, const Station& station) const;
    float CookTimeFactor(const Station& station) const;
    // The seconds a station's batch takes once started, after the upgrades that speed it up.
    float WorkSecondsFor(const Station& station) const;
    Dish& CreateDish(int32_t container, int32_t size);
    void DestroyDish(int32_t id);
    void MoveDish(int32_t id, ItemPlace place);
    bool CheckItemLinks() const;
    int32_t MatchRecipe(const Dish& item, uint32_t* bits, bool ovenOnly) const;
    bool CanAddToDish(const Dish& item, int32_t component, int32_t* most) const;
    Dish* Item(int32_t id);
    const Dish* Item(int32_t id) const;

    // ---- customers ----
    void AdmitCustomer(int32_t kind);
    int32_t ServeTarget(const Dish& item) const;
    int32_t WaitingCount() const;
    void FinishOrder(Customer& customer);
    void Walkout(Customer& customer);
    Customer* CustomerById(int32_t id);
    Point GuestPoint(const Customer& customer) const;
    // One hook call each; false when the built-in rule applies.
    bool OnAdmit(const Customer& customer, std::vector<OrderLine>& lines);
    bool OnServe(const Customer& customer, int32_t& base, int32_t& tip);
    bool OnWalkout(const Customer& customer, int32_t& hearts);
    int32_t PickCustomer(const ShiftWave& wave);

    // ---- tutorial ----
    void TickLessons();
    const Dish* TutorialHeld() const;
    int32_t TutorialStep() const;
    int32_t TutorialTarget() const;

    // ---- navigation ----
    bool IsPatioReachable() const;

    // ---- world events: graphs, incidents, football, tables, hands-on ----
    // A rules-file setting, or the default without a rules file or such a setting.
    double Setting(const char* name, double fallback) const;
    void TickEventGraphs();
    bool RunEventAction(const std::string& action, const std::string& value, double number);
    bool TestCondition(const std::string& name) const;
    sol::table EventContext(RuleSet& rules, sol::state_view lua, const std::shared_ptr<Vorn::Scripts::Lease>& lease);
    bool GoalWindowOpen() const { return goalStart > 0 && goalStart <= tick && tick < goalWindowEnd; }

    bool StartIncident(uint8_t kind, bool scripted);
    void EndIncident();
    void TickIncidents();
    bool UseIncident(Chef& chef, const InputFrame& frame);
    bool IsStationStopped(const Station& station) const;
    void DropMachine();
    bool FindMachineDropSpot(const Station& station, Point& out) const;
    void SetMachineDown(Chef& chef);
    bool CarriesMachine(const Chef& chef) const { return machineStation >= 0 && machineCarrier == chef.seat; }
    float MopSeconds() const;
    bool IsArcClear(const Station& station, Point from) const;
    Point KidGate() const;
    Point BreakerPoint() const;
    // A grid path over the kitchen and its patio; empty when there is none.
    void PlanPath(std::vector<Point>& path, Point from, Point to, float radius) const;

    bool IsEventWindowFree(int64_t from, int64_t to) const;
    void ScheduleFootball(int64_t from);
    void TickFootball();
    bool WalkKid(Point target, float speed);
    void TickKidScript();

    void SeatGuest(Customer& customer, WalkState& walker);
    void ServeTable(Chef& chef, Customer& customer);
    void StartEating(Customer& customer);
    void ClearTable(int32_t table);
    void TickTables();

    bool HandsOnBatch(Station& station, int64_t durationTicks);
    bool TryHandsOnBatch(Station& station, Chef& chef, int64_t durationTicks);
    int32_t CueTargetStation(const Chef& chef) const;
    bool JudgeCue(Chef& chef, const InputFrame& frame);
    void SetCueMessage(Chef& chef, const Station& station, const std::string& text);
    bool StartHandsOnLesson();
    void TickHandsOn();
    int32_t HandsOnStage() const;
    int32_t HandsOnStation() const;

private:
    // StartShift's parts (SimStart.cpp), in its order.
    void TrimToCuratedRecipes(const DataSet& d);
    void ApplySavedLayout(const DataSet& d, const SavedLayouts& saved, const std::vector<StationPlacement>& original);
    void BuildStations(const DataSet& d);
    void PlaceSpareCounter(const DataSet& d);
    void RestoreLayoutForPatio(const std::vector<StationPlacement>& original);
    void PlaceFloorSpots();
    void SpawnChefs();
    void ScheduleWavesAndEvents(const Shift& shift);
    void StartTutorial(const Shift& shift);

    void TickStations();
    void TickPhases();
    void SeparateChefs();
    void SetStatus(Chef& chef, const std::string& text);
    void StopWork(Chef& chef);
    void ApplyWithSwappedHands(Chef& chef, const InputFrame& frame, int32_t servesBefore);
    bool CanWorkTarget(const Chef& chef) const;
    float Reach() const;
};

std::unique_ptr<Sim> MakeSim();

// The context table of the customer rules hooks; its callbacks die with the lease.
sol::table MakeRuleCtx(Sim& sim, sol::state_view lua, const std::shared_ptr<Vorn::Scripts::Lease>& lease);

// The guest-path and look fields of a walker.
GuestFields GuestOf(const Sim::WalkState& walker);
Point GuestPathPoint(const Kitchen& kitchen, const Sim::WalkState& walker);

bool IsValidChefStyle(int32_t style);
void UnpackChefStyle(int32_t style, Chef& chef);
int32_t ModifierSign(uint8_t mods, int32_t n);

}  // namespace Tamsek
