#pragma once
// One course being played: its configuration followed by the run state.
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Corvane/Play/Player.h"
#include "Games/Corvane/Session/CourseConfig.h"

namespace Corvane {

// One event of a fixed step, read by the popups, sound cues, effects and camera shake.
struct GameEvent {
    int32_t kind = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    int32_t value = 0;
};
static_assert(sizeof(GameEvent) == 32);

inline constexpr int32_t kBossTargetId = 2000;
inline constexpr int32_t kFirstRelayId = 1001;

struct Enemy {
    int32_t id = 0;
    bool turret = false;
    Vec3 spawn{0.0f};
    Vec3 pos{0.0f};
    Vec3 prevPos{0.0f};
    Vec3 vel{0.0f};
    float yaw = -90.0f;
    float shownYaw = -90.0f;
    float hp = 0.0f;
    float fullHp = 0.0f;
    float radius = 0.68f;
    float patrolRadius = 2.4f;
    float aggro = 18.0f;
    float phase = 0.0f;
    float attackTimer = 0.0f;
    float work[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t heat = 0;
    bool active = true;

    Vec3 TargetPoint() const;
};

struct Relay {
    int32_t id = 0;
    std::string name = "Skyway Relay";
    Vec3 pos{0.0f};
    float hp = 0.0f;
    float fullHp = 0.0f;
    float radius = 1.05f;
    float hitTimer = 0.0f;
    float flashTimer = 0.0f;
    bool alive = true;

    Vec3 TargetPoint() const;
};

struct Boss {
    bool active = false;
    bool alive = false;
    Vec3 prevPos{0.0f, -4.2f, 0.0f};
    Vec3 pos{0.0f, -4.2f, 0.0f};
    Vec3 home{0.0f, -4.2f, 0.0f};
    float yaw = -90.0f;
    float shownYaw = -90.0f;
    float hp = 28.0f;
    float fullHp = 28.0f;
    float radius = 1.38f;
    float work = 0.0f;
    float attackInterval = 1.6f;
    float attackTimer = 0.0f;
    float staggerTimer = 0.0f;
    float stateTimer = 0.0f;
    float phase = 0.0f;
    float stompRadius = 9.5f;
    float rearDepth = 0.0f;   // how far behind the boss its back core sits
    float rearHeight = 0.0f;  // and how high

    Vec3 Facing() const;
    Vec3 CorePoint() const;
    Vec3 BackCorePoint() const;
};

struct PropState {
    Vec3 pos{0.0f};
    Vec3 prevPos{0.0f};
    Vec3 vel{0.0f};
    float spin = 0.0f;
    float r = 0.0f;
    Vec3 color{0.0f};
    bool crate = false;
    float toughness = 999.0f;  // 2 for a crate
    float timer = 0.0f;
    bool alive = true;
};

struct TagState {
    bool tagged = false;
    float reveal = 0.0f;
    float flash = 0.0f;
};

struct SprayCanState {
    bool available = true;
    float timer = 0.0f;
};

struct TargetInfo {
    int32_t id = -1;
    Vec3 point{0.0f};
    float radius = 0.0f;
    float hp = 0.0f;
    float fullHp = 0.0f;
    bool boss = false;
    bool relay = false;
    std::string name;
};

struct RayHit {
    bool hit = false;
    float distance = 0.0f;
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 0.0f, 1.0f};
    int32_t blockId = -1;
    bool climbable = false;
};

// What a run counts for the tour report.
struct RunStats {
    int32_t plants = 0, launches = 0, vaults = 0, sideVaults = 0, wallKicks = 0, lateralSteps = 0;
    int32_t rails = 0, corners = 0, rings = 0, pads = 0, vents = 0, kills = 0, relaysBroken = 0, hits = 0;
    float grindDistance = 0.0f;
};

class World : public CourseConfig {
public:
    Player player;

    std::vector<PropState> props;
    std::vector<Enemy> enemies;
    std::vector<Relay> relays;
    Boss boss;
    std::vector<GameEvent> events;
    std::vector<float> ringTimers;
    std::vector<TagState> tagStates;
    std::vector<SprayCanState> sprayCans;
    int32_t score = 0, bestCombo = 0, lastBank = 0, chainPoints = 0, chainMultiplier = 0;
    float chainTimer = 0.0f;
    std::string chainLabel, lastTrick;
    int32_t repeatCount = 0;
    float labelTimer = 0.0f, bankPopupTimer = 0.0f;
    int32_t rep = 0, heat = 0, tagsDone = 0;
    int32_t activeTag = -1;
    int32_t tagStroke = 0;
    std::vector<int32_t> movePoints;
    std::string lastMoveKind;
    bool rivalBeaten = false;
    Vec3 respawnPos{0.0f};
    float respawnYaw = 0.0f;
    float hitStop = 0.0f, feedback = 0.0f;
    RunStats stats;
    int32_t missionState = 0;  // 0 in play, 1 boss fight, 2 cleared
    float runClock = 0.0f, clearTime = 0.0f;
    std::string message;
    float messageTimer = 0.0f;
    bool bossDefeated = false;
    int32_t falls = 0;
    bool started = false;

    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Starts the run over on the current course.
    void ResetRun();
    // Takes over a newly loaded course; keepPlayer keeps the kite where it is and the run going.
    void ApplyCourse(CourseConfig&& config, bool keepPlayer);
    bool DescribeTarget(int32_t id, TargetInfo& info) const;
    RayHit CastRay(Vec3 origin, Vec3 direction, float maxDistance, bool climbableOnly, int32_t excludeBlockId) const;
    // Height of the ground under a point, -100 when there is none within maxDrop.
    float GroundBelow(Vec3 point, float maxDrop) const;
    bool HasObjectives() const;
};

// An angle in degrees wrapped into (-180, 180].
float WrapDegrees(float angle);

}  // namespace Corvane
