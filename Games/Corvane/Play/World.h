#pragma once
// One course being played: its configuration followed by the run state.
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Corvane/Play/Player.h"
#include "Games/Corvane/Course/CourseConfig.h"
#include "Games/Corvane/Course/KiteInput.h"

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
    float windup = 0.0f;       // attack wind-up left
    int32_t attackKind = 0;    // 0 stomp, 1 volley
    int32_t pendingKind = 0;   // the attack being wound up
    float lockTimer = 0.0f;    // post-attack lock
    float flash = 0.0f, flash2 = 0.0f;
    float walkSpeed = 0.0f;
    float clock = 0.0f;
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
    float longestPlant = 0.0f, lateralMetres = 0.0f, highest = 0.0f;
    int32_t vjetSteps = 0, refunds = 0, popOffs = 0, sparks = 0, railSparks = 0, rolls = 0, landings = 0;
    int32_t cans = 0, cansTotal = 0, gates = 0, tricks = 0, tags = 0, bestCombo = 0, finalScore = 0;
    int32_t shots = 0, charged = 0, spread = 0, diveKicks = 0, shards = 0, cratesSmashed = 0, crateHits = 0;
    int32_t meleeHits = 0, kiteHits = 0, criticals = 0, enemyHits = 0, bossHits = 0, relayHits = 0;
    int32_t manuals = 0;  // manuals begun with a chain open (the combo link)
};

struct Shot {
    Vec3 pos{0.0f}, prevPos{0.0f}, vel{0.0f};
    float radius = 0.17f;
    float damage = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
    bool player = false, charged = false, spread = false, alive = true;
};

struct Shard {
    Vec3 pos{0.0f}, prevPos{0.0f}, vel{0.0f};
    float age = 0.0f;
    float spin = 0.0f;
    bool alive = true;
};

// The boss's stomp shock ring.
struct ShockRing {
    bool live = false;
    Vec3 centre{0.0f};
    float radius = 0.0f;
    bool struck = false;
};

// Distance from a segment to a sphere's centre within radius + shotRadius + 0.14.
bool SegmentHitsSphere(Vec3 start, Vec3 segment, Vec3 centre, float radius, float shotRadius, Vec3& closest);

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

    // Combat lists, emptied by ResetRun.
    std::vector<Shot> shots;
    std::vector<Shard> shards;
    ShockRing ring;
    // Course objects and the route.
    float ventCooldown = 0.0f;
    int32_t nextGate = 0;
    bool passStarted = false;
    float courseClock = 0.0f, passTime = 0.0f;
    int32_t stopIndex = 0;
    std::vector<float> splits;
    float focusTimer = 0.0f, recoveryTimer = 0.0f;
    bool grindFlag = false;
    float blockOffset = 0.0f;  // the moving blocks' sway along x
    float tagError = 0.0f;
    float turfTimers[2] = {0.0f, 0.0f};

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

    // One fixed step of 1/120 s of the kite and everything it meets.
    void StepPlayer(const KiteInput& input);
    void TurnToward(float heading, float rate);

    // Walls, the roof-side vault and the box mover.
    RayHit ProbeWall(Vec3 direction, float distance, int32_t excludedBlock) const;
    void AttachWall(const RayHit& hit, Vec3 wish, bool fromAir);
    void WallKick(Vec3 wish);
    void PopOff();
    bool TryRoofSideVault(Vec3 wallNormal);
    struct MoveResult {
        bool grounded = false;
        bool hitWall = false;
        Vec3 wallNormal{0.0f};
        int32_t blockId = -1;
        bool climbable = false;
    };
    MoveResult MovePlayer(Vec3 delta);

    // Course objects, the route and its move points.
    void CollectPickups();
    bool TryCatchRail();
    void AwardMovePoints(PlayerState previousState);
    void AddMovePoints(const std::string& name);

    // The trick chain and turf.
    void AwardTrick(const std::string& name, int32_t points, int32_t multiplierStep, bool finisher);
    void BankChain();
    void BailChain();
    int32_t NearestTagSpot(float maxDistance) const;
    void CompleteTag(int32_t index);
    void UpdateHeat();

    // Combat.
    void StartBoss();
    void DamageEnemy(Enemy& enemy, float damage, Vec3 hitDirection, bool heavy);
    void DamageRelay(Relay& relay, float damage, Vec3 hitDirection);
    void HitBoss(float damage, Vec3 hitPoint, Vec3 hitDirection, bool heavy, bool forceCritical);
    // Returns false when the kite died and the run was reset.
    bool UpdateBoss(float dt);
    void UpdateCombat(const KiteInput& input, float dt, bool strikeContact);
    int32_t FindTarget(Vec3 eye, Vec3 aimDirection, float range, float coneDegrees) const;
    void FireBuster(Vec3 muzzle, bool charged);
    void FireSpreader(Vec3 muzzle);
    void FireEnemyBolt(const Enemy& enemy);
    void SpawnShards(Vec3 point, int32_t count);
    void SmashCrate(PropState& prop);
    void DiveRebound(Vec3 hitPoint, Vec3 wish);
    Vec3 DiveDirection(Vec3 wish) const;

    void Push(int32_t kind, Vec3 at, Vec3 abc = Vec3(0.0f), int32_t value = 0);
    bool IsTurf() const { return level.turf.present; }
    void GainFlow(int32_t amount);

private:
    // The combat step's stages (Combat.cpp), in the order UpdateCombat runs them.
    void CountCombatTimers(float dt);
    void AimAndLockOn(const KiteInput& input, Vec3 eye, Vec3 camDir, Vec3 muzzle);
    void UseWeapons(const KiteInput& input, float dt, Vec3 muzzle, PlayerState state);
    void MeleeContact(Vec3 facing);
    void UpdateEnemies(float dt);
    bool UpdateShots(float dt);  // false when a hit downed the kite and the run was reset
    void UpdateShards(float dt);
    void SetPoseReadings(float dt, Vec3 facing, PlayerState state);

    void StepWall(const KiteInput& input, Vec3 wish, float w);
    void StepVault(const KiteInput& input, float w);
    void StepRail(const KiteInput& input);
    void StepDive(Vec3 wish);
    void StepRoll(const KiteInput& input, float w);
    void StepTagging(const KiteInput& input);
    void StepGroundAir(const KiteInput& input, Vec3 wish, float w, bool& strikeContact);
    // The tail of the ground and air states; false when the step ended (fall, reset).
    bool FallOut();
    void StartRoll(Vec3 wish, float w);
    void PropBumps(bool strikeContact);
    void SetState(PlayerState state);
    float& FlowTimerRef() { return player.flowTimer; }
};

// An angle in degrees wrapped into (-180, 180].
float WrapDegrees(float angle);

}  // namespace Corvane
