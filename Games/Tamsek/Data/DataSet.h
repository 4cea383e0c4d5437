#pragma once
// The kitchen game's read-only data for one shift, loaded from the game's Lua data files.
//
//   DataSet::Load(out, spec, shift)   builds a data set; on failure throws and leaves out untouched
//   IndexOf(map, id)                  list index of an id, -1 when absent
//   DataSet::CheckUpgradeNeeds        whether an upgrade matters for a shift
//   SampleSky(keys, hour)             sky light at an hour of the day
//
// Lists keep reading order and an entry's index is its identity everywhere else. Times are
// seconds and lengths metres as written in the data.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Games/Tamsek/Data/EventGraph.h"
#include "Games/Tamsek/Data/RuleSet.h"

namespace Tamsek {

using IdIndex = std::unordered_map<std::string, int32_t>;
int32_t IndexOf(const IdIndex& map, const std::string& id);

struct Color {
    float r = 1, g = 1, b = 1;
};

struct ComponentDef {
    std::string id, name;
    Color tint;
};

struct ContainerDef {
    std::string id, name;
    Color tint;
    float scale = 1;
};

struct ModifierDef {
    std::string id, name;
    int32_t bit = 0;
    int32_t component = -1;
    int32_t delta = 0;
};

struct NeedEntry {
    int16_t component = 0;
    int16_t count = 0;
};

struct RecipeDef {
    std::string id, name;
    int32_t price = 0;
    int32_t priceLarge = 0;
    int32_t container = -1;
    int32_t containerLarge = -1;
    std::vector<NeedEntry> need;
    std::vector<NeedEntry> needLarge;
    std::vector<int32_t> mods;
    bool pickupOnly = false;
    bool oven = false;
    bool finishable = true;
};

enum class StationKind : uint8_t {
    Supply = 0,
    Pot = 1,
    Fryer = 2,
    Oven = 3,
    Prep = 4,
    Assembly = 5,
    Drinks = 6,
    Service = 7,
    Counter = 8,
    Trash = 9,
};
StationKind StationKindFromText(const std::string& text);

struct StationDef {
    std::string id, name;
    StationKind kind = StationKind::Counter;
    int32_t component = -1;
    int32_t container = -1;
    float size = 0;
    int32_t portions = 0;
    float start = 0, cook = 0, burn = 0, clear = 1, manual = 0;
    bool electric = false;
    int32_t slots = 1;
    Color tint;
};

struct CustomerDef {
    std::string id, name;
    std::string look = "neighborhood";
    float patience = 60;
    float tip = 1;
    float payout = 1;
    int32_t minItems = 1;
    int32_t maxItems = 2;
    float modChance = 0;
    bool packaged = false;
    Color tint;
};

inline constexpr const char* RestaurantNames[] = {"house", "breakfast", "koshary", "grill", "qada"};

struct UpgradeDef {
    std::string id, name;
    int32_t stars = 0;
    std::string effect;
    std::string opens = "house";
    std::string blurb;
    std::vector<std::string> needs;
};

struct AchievementDef {
    std::string id, name, text;
    std::string icon = "star";
    std::string kind;
    std::string argument;
    int32_t goal = 1;
};

// ---- kitchens ----

struct Point {
    float x = 0, y = 0;
};

struct StationPlacement {
    int32_t def = -1;
    float x = 0, y = 0, facing = 0;
};

struct WallRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct SceneProp {
    std::string id = "prop";
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 3> size{1, 1, 1};
    std::array<float, 3> tint{0.6f, 0.5f, 0.3f};
    bool solid = true;
};

struct Kitchen {
    std::string id;
    float x0 = 0, y0 = 0, x1 = 8, y1 = 8;  // bounds
    std::vector<StationPlacement> stations;
    std::vector<WallRect> walls;
    std::vector<Point> spawns;
    std::vector<Point> queue;  // the guest path
    Point door;
    Point service;
    float cameraX0 = 0, cameraY0 = 0, cameraX1 = 10, cameraY1 = 8;
    bool exterior = false;
    float patioWidth = 5.8f;
    float patioDoorWidth = 2;
    float patioDoorOffset = -1.8f;
    float gateOffset = 1.1f;
    float gateWidth = 1.8f;
    float fenceOffset = 4.94f;
    bool streetBackdrop = true;
    std::vector<Point> tables;
    Point breaker{1.2f, -0.45f};
    Point extinguisher{1.15f, -3.25f};
    std::vector<SceneProp> props;
    std::string sourceFile;
    std::string sourcePath;

    void Assign(const Kitchen& other) { *this = other; }
};

// ---- shift ----

struct ShiftProfile {
    std::string layout;
    int32_t maxOrders = 3;
    int32_t maxItems = 2;
    float arrivalScale = 1;
    float patienceScale = 1;
    int32_t revenue1 = 0, revenue2 = 0, revenue3 = 0;

    void Assign(const ShiftProfile& other) { *this = other; }
};

struct ShiftWave {
    float startSeconds = 0;
    float endSeconds = 0;
    float intervalSeconds = 20;
    std::vector<std::pair<int32_t, int32_t>> customerWeights;  // (customer type, weight)
};

struct ShiftEvent {
    bool powerCut = false;
    float atSeconds = 0;
    float durationSeconds = 12;
    float warnSeconds = 10;
    std::vector<int32_t> customers;
    std::vector<float> gaps;
};

struct Shift {
    std::string id, name;
    std::string restaurant = "koshary";
    uint32_t seed = 1;
    float preparationSeconds = 20;
    float serviceSeconds = 240;
    float closingSeconds = 45;
    std::vector<int32_t> recipes;
    std::vector<int32_t> customerTypes;
    std::array<ShiftProfile, 9> profiles;
    std::vector<ShiftWave> waves;
    std::vector<ShiftEvent> events;
    bool endless = false;
    bool tutorial = false;
    bool sandbox = false;
    bool goalLesson = false;
    bool serviceLesson = false;
    bool worldEvents = false;
    bool curated = false;
    bool requests = true;
    int32_t goalServes = 0;
    int32_t tables = 0;
    int32_t incidents = 0;
    int32_t incidentLesson = 0;
    bool tableExtras = false;
    bool tableGroups = false;
    bool tableLesson = false;
    std::string brief;
    std::vector<std::string> intro;
    float hour = 12;
};

// ---- tuning ----

struct FootballTuning {
    bool enabled = false;
    float chance = 0.65f;
    float duration = 15;
    float earliest = 75;
    float closingGap = 30;
    float eventGap = 60;
    float endlessFirst = 180;
    float cooldown = 180;
    float window = 90;
    int32_t firstDay = 4;
};

struct FeelSound {
    std::string name;
    float loudness = 1;
    float speed = 1;
    int32_t take = -1;
};

struct Feel {
    float drop = 0, firstStar = 0, starGap = 0, starLand = 0, firstLine = 0, lineGap = 0, count = 0, goalGap = 0;
    float threeShake = 0, threeTime = 0, threeFlash = 0;
    int32_t sparks = 0;
    std::array<FeelSound, 3> stars;
    FeelSound line, goal, allStars, failed, hover, press, pressMain;
    float quietAfterOpen = 0;
    float transitionTime = 0;
    float ticketExit = 0, ticketRise = 0, ticketDrop = 0, kitchenCount = 0, bump = 0, gainFloat = 0;
    bool read = false;
};

struct OnlineTuning {
    float renderDelay = 0, catchUp = 0, maxBehind = 0, pathSeconds = 0, snapDistance = 0, correct = 0, deadband = 0;
};

struct SkyKey {
    float hour = -1;
    std::array<float, 3> sun{0.45f, 0.35f, 0.85f};
    std::array<float, 3> tint{0.67f, 0.64f, 0.54f};
    std::array<float, 3> ambient{0.43f, 0.46f, 0.43f};
    float night = 0.1f;
};

struct Daylight {
    float dayStart = 12;
    float dayEnd = 12;
    std::vector<SkyKey> sky;
    std::map<std::string, float> restaurantHours;
    std::vector<std::string> campaignOrder;
};

SkyKey SampleSky(const std::vector<SkyKey>& keys, float hour);

// ---- the data set ----

// Every member but the rule-set handle, so that moving a data set can share that handle.
struct DataSetFields {
    std::vector<ComponentDef> components;
    std::vector<ContainerDef> containers;
    std::vector<ModifierDef> modifiers;
    std::vector<RecipeDef> recipes;
    std::vector<StationDef> stations;
    std::vector<CustomerDef> customers;
    std::vector<UpgradeDef> upgrades;
    std::vector<AchievementDef> achievements;
    // Ordered by id, so every walk over the layouts is the same on every machine.
    std::map<std::string, Kitchen> kitchens;
    Shift shift;
    float chefRadius = 0.3f;
    float moveSpeed = 3.6f;
    float accel = 24;
    float brake = 30;
    float reach = 0.85f;
    float trashHold = 0.5f;
    float partialPatience = 10;
    float firstBiteExtra = 15;
    int32_t hearts = 3;
    FootballTuning football;
    Daylight daylight;
    Feel feel;
    OnlineTuning online;
    std::vector<std::string> campaign;
    IdIndex componentIndex, containerIndex, modifierIndex, recipeIndex, stationIndex, customerIndex, upgradeIndex;
};

struct DataSet : DataSetFields {
    std::shared_ptr<RuleSet> ruleSet;
    std::vector<EventGraph> eventGraphs;
    uint64_t scriptDigest;

    DataSet();
    DataSet(const DataSet&) = default;  // the rule set is shared, everything else copied
    DataSet& operator=(const DataSet&) = default;
    DataSet(DataSet&& other) noexcept;
    // Moves every member; the rule set ends up shared by both records.
    DataSet& operator=(DataSet&& other) noexcept;
    ~DataSet() = default;

    // Builds the data set of a shift (empty path: the GameSpec level) and moves it into out only
    // when the whole load succeeded. Throws std::runtime_error "Tamsek data [path]: message".
    static DataSet& Load(DataSet& out, const Vorn::Games::GameSpec& spec, const std::string& shiftPath);

    static uint64_t ComputeScriptDigest(const Vorn::Games::GameSpec& spec);

    static bool CheckUpgradeNeeds(const DataSet& data, const UpgradeDef& upgrade, const Shift& shift);
    bool CheckUpgradeNeeds(const UpgradeDef& upgrade) const { return CheckUpgradeNeeds(*this, upgrade, shift); }
};

}  // namespace Tamsek
