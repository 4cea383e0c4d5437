// The world's run reset, course hand-over and the queries movement, combat and the HUD share.
#include "Games/Corvane/Play/World.h"

#include <algorithm>
#include <cmath>

namespace Corvane {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// A missing key gives an empty string, so a course need not supply every text.
std::string TextOr(const CourseConfig& config, const char* key) {
    auto it = config.texts.find(key);
    return it != config.texts.end() ? it->second : std::string();
}

}  // namespace

// The names are looked up by the enum's value, so their order has to follow PlayerState. The
// unsigned cast turns a negative value into a large one, and anything past the table gives a
// question mark.
const char* PlayerStateName(PlayerState state) {
    static const char* const kNames[] = {"Ground",       "GroundDash",    "Air",          "DashJump",
                                         "WallPlant",    "WallCatch",     "WallLaunch",   "WallSprintVJet",
                                         "WallLateral",  "RoofSideVault", "WallKick",     "MidWallPopOff",
                                         "DiveKick",     "DodgeRoll",     "RailGrind",    "Manual",
                                         "Tagging"};
    const uint32_t i = static_cast<uint32_t>(state);
    return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

Vec3 Enemy::TargetPoint() const { return turret ? pos + Vec3(0.0f, 0.0f, 0.68f) : pos; }
Vec3 Relay::TargetPoint() const { return pos + Vec3(0.0f, 0.0f, 1.45f); }
// Yaw in degrees to a unit vector on the ground: 0 faces +x, 90 faces +y.
Vec3 Boss::Facing() const {
    const float r = yaw * kRadiansPerDegree;
    return Vec3(std::cos(r), std::sin(r), 0.0f);
}
Vec3 Boss::CorePoint() const { return pos + Vec3(0.0f, 0.0f, 1.72f); }
// Lies behind the boss and turns with it: at yaw 90 with a rearDepth of 1 it is 1 m towards -y,
// raised by rearHeight.
Vec3 Boss::BackCorePoint() const {
    const Vec3 f = Facing();
    return Vec3(pos.x - f.x * rearDepth, pos.y - f.y * rearDepth, pos.z + rearHeight);
}

// Brings an angle into the range above -180 up to and including 180: 270 becomes -90 and -180
// becomes 180. NaN and infinity become 0, so a bad angle does not spread.
float WrapDegrees(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    float a = std::fmod(angle, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

// Rebuilds the run's state from the loaded level and tuning, which it only reads apart from
// sending moving blocks home. State held per level element is sized here, so it has to run after
// the course is in place.
void World::ResetRun() {
    missionState = 0;
    bossDefeated = false;
    stats = RunStats{};
    movePoints.clear();
    lastMoveKind.clear();
    falls = 0;
    started = false;

    for (Block& b : level.blocks)
        if (b.moving) b.pos = b.home;

    player = Player{};
    // Previous and shown values are set along with the current ones, so nothing blends in from the
    // last run's position.
    player.pos = player.prevPos = level.spawn;
    player.yaw = player.shownYaw = level.spawn_yaw;
    player.gauge = 1.0f;
    player.grounded = true;
    player.state = PlayerState::Ground;
    player.hp = player.maxHp = tuning.player_max_hp;
    const float r = level.spawn_yaw * kRadiansPerDegree;
    player.facing = Vec3(std::cos(r), std::sin(r), 0.0f);
    player.aimPoint = player.pos + player.facing * 14.0f + Vec3(0.0f, 0.0f, 1.15f);

    props.clear();
    for (const Prop& p : level.props) {
        PropState s;
        s.pos = s.prevPos = p.pos;
        s.r = p.r;
        s.color = p.color;
        s.crate = p.crate;
        s.toughness = p.crate ? 2.0f : 999.0f;
        props.push_back(s);
    }
    enemies.clear();
    for (const EnemySpawn& e : level.enemies) {
        Enemy n;
        // Ids start at 1, as DescribeTarget rejects anything lower.
        n.id = static_cast<int32_t>(enemies.size()) + 1;
        n.turret = e.kind == "turret";
        n.spawn = n.pos = n.prevPos = e.pos;
        n.yaw = n.shownYaw = e.yaw;
        n.hp = n.fullHp = e.hp;
        n.radius = n.turret ? 0.85f : 0.68f;
        n.patrolRadius = e.patrol_r;
        n.aggro = e.aggro;
        n.phase = static_cast<float>(n.id) * 1.7f;
        // Staggers the first attacks by id: enemies 1, 2 and 3 start at 2.25, 2.7 and 1.8, so a
        // group does not fire together.
        n.attackTimer = static_cast<float>(n.id % 3) * 0.45f + 1.8f;
        n.heat = e.heat;
        // Only enemies with a heat of 0 are active from the start. The others exist but cannot be
        // targeted yet.
        n.active = e.heat == 0;
        enemies.push_back(n);
    }
    relays.clear();
    for (const BeaconSpawn& b : level.beacons) {
        Relay r;
        // Relay ids count up from their own base, since DescribeTarget searches relays and enemies
        // by the same kind of id.
        r.id = kFirstRelayId + static_cast<int32_t>(relays.size());
        r.name = b.name;
        r.pos = b.pos;
        r.hp = r.fullHp = b.hp;
        relays.push_back(std::move(r));
    }
    tagStates.assign(level.tag_spots.size(), TagState{});
    sprayCans.assign(level.spray_cans.size(), SprayCanState{});

    score = bestCombo = lastBank = chainPoints = chainMultiplier = 0;
    chainTimer = 0.0f;
    chainLabel.clear();
    lastTrick.clear();
    repeatCount = 0;
    labelTimer = bankPopupTimer = 0.0f;
    rep = heat = tagsDone = 0;
    rivalBeaten = false;
    activeTag = -1;
    tagStroke = 0;
    respawnPos = level.spawn;
    respawnYaw = level.spawn_yaw;

    boss = Boss{};
    // Copied again after the reset, because assigning a new Boss has just overwritten both.
    boss.rearDepth = travel.rear_depth;
    boss.rearHeight = travel.rear_height;
    if (level.boss.present) {
        boss.pos = boss.prevPos = boss.home = level.boss.pos;
        boss.yaw = boss.shownYaw = level.boss.yaw;
        boss.hp = boss.fullHp = level.boss.hp;
    }
    // A course of nothing but the boss starts with the fight.
    if (!level.HasRoute() && !level.turf.present && relays.empty() && level.boss.present) {
        missionState = 1;
        boss.active = boss.alive = true;
    }

    shots.clear();
    shards.clear();
    ring = ShockRing{};
    ventCooldown = 0.0f;
    nextGate = 0;
    passStarted = false;
    courseClock = passTime = 0.0f;
    stopIndex = 0;
    splits.clear();
    focusTimer = recoveryTimer = 0.0f;
    grindFlag = false;
    blockOffset = 0.0f;
    tagError = 0.0f;
    turfTimers[0] = turfTimers[1] = 0.0f;
    player.safePos = level.spawn;
    player.safeYaw = level.spawn_yaw;

    ringTimers.assign(level.boost_rings.size(), 0.0f);
    hitStop = feedback = 0.0f;
    runClock = clearTime = 0.0f;

    // A route course opens with no message. Others show the turf banner or a text chosen by
    // whether there are checkpoints, for 4.2 s.
    if (level.HasRoute()) {
        message.clear();
        messageTimer = 0.0f;
    } else {
        if (level.turf.present) message = level.turf.district + "  /  TAG THE TURF!";
        else message = TextOr(*this, level.checkpoints.empty() ? "raid" : "pass");
        messageTimer = 4.2f;
    }
    // Drops events still queued from the run before, so they have no effect in the new one.
    events.clear();
}

// Replaces only the configuration part of the world. Without keepPlayer the run starts over. With
// it the run goes on where it was, and enemies, relays and props stay as they are even if the
// level's lists have changed.
void World::ApplyCourse(CourseConfig&& config, bool keepPlayer) {
    const Vec3 pos = player.pos, prev = player.prevPos;
    const float yaw = player.yaw;
    static_cast<CourseConfig&>(*this) = std::move(config);
    // Needed for the path that keeps the player, where ResetRun does not run and the boss would
    // hold the old tuning.
    boss.rearDepth = travel.rear_depth;
    boss.rearHeight = travel.rear_height;
    if (keepPlayer) {
        player.pos = pos;
        player.prevPos = prev;
        player.yaw = yaw;
        // States kept one per level element follow an edited level's lists, so nothing later
        // indexes past them; the entries that still exist keep their progress.
        tagStates.resize(level.tag_spots.size());
        sprayCans.resize(level.spray_cans.size());
        // Resizing keeps existing timers, and rings new to the level start at zero.
        ringTimers.resize(level.boost_rings.size(), 0.0f);
    } else {
        ResetRun();
    }
}

// Fills in what an id refers to, trying the boss, then relays, then enemies. A boss or relay that
// is down and an inactive enemy are passed over, so an id held from earlier can stop resolving. On
// false, info is left unwritten.
bool World::DescribeTarget(int32_t id, TargetInfo& info) const {
    if (id < 1) return false;
    if (id == kBossTargetId && boss.active && boss.alive) {
        info = TargetInfo{id, boss.CorePoint(), boss.radius, boss.hp, boss.fullHp, true, false, "IRON AEGIS"};
        return true;
    }
    for (const Relay& r : relays) {
        if (r.id != id || !r.alive) continue;
        info = TargetInfo{id, r.TargetPoint(), 1.05f, r.hp, r.fullHp, false, true, r.name};
        return true;
    }
    for (const Enemy& e : enemies) {
        if (e.id != id || !e.active) continue;
        info = TargetInfo{id, e.TargetPoint(), e.radius, e.hp, e.fullHp, false, false,
                          e.turret ? "PULSE TURRET" : "SCOUT DRONE"};
        return true;
    }
    return false;
}

// Finds the nearest solid block by cutting the ray against each box's three pairs of faces. From x
// = 0 towards +x, a block centred at 5 with size 2 is entered at 4 with normal -x. Distances are
// in lengths of direction, so callers pass a unit vector. Without a hit, distance stays at
// maxDistance.
RayHit World::CastRay(Vec3 origin, Vec3 direction, float maxDistance, bool climbableOnly,
                      int32_t excludeBlockId) const {
    RayHit best;
    best.distance = maxDistance;
    for (const Block& block : level.blocks) {
        if (!block.solid || block.id == excludeBlockId || (climbableOnly && !block.climb)) continue;
        float enter = 0.0f, exit = 1e30f;
        int axis = -1;
        bool miss = false;
        for (int k = 0; k < 3 && !miss; ++k) {
            const float lo = block.pos[k] - block.size[k] * 0.5f;
            const float hi = block.pos[k] + block.size[k] * 0.5f;
            // A ray parallel to these faces can hit only if it starts between them, and the test
            // avoids dividing by zero.
            if (std::fabs(direction[k]) < 0.000001f) {
                miss = origin[k] < lo || origin[k] > hi;
                continue;
            }
            const float inv = 1.0f / direction[k];
            float t0 = (lo - origin[k]) * inv, t1 = (hi - origin[k]) * inv;
            if (t0 > t1) std::swap(t0, t1);
            // The ray is inside the box only once it has entered all three slabs, so the latest
            // entry counts and its axis gives the face that was hit.
            if (t0 > enter) {
                enter = t0;
                axis = k;
            }
            exit = std::min(exit, t1);
            miss = enter > exit;
        }
        // An origin inside the box finds no entry face: a ray never hits the block it starts in.
        if (miss || axis < 0 || !(enter < best.distance)) continue;
        best.hit = true;
        best.distance = enter;
        best.point = origin + direction * enter;
        best.normal = Vec3(0.0f);
        // Points back against the ray, so a ray going down gets an upward normal.
        best.normal[axis] = direction[axis] < 0.0f ? 1.0f : -1.0f;
        best.blockId = block.id;
        best.climbable = block.climb;
    }
    return best;
}

// Starts 0.35 m above the point, so one lying on or slightly under a surface still finds it. The
// added length keeps the reach at maxDrop below the point. A height of -100 means no ground was
// found.
float World::GroundBelow(Vec3 point, float maxDrop) const {
    const RayHit hit = CastRay(point + Vec3(0.0f, 0.0f, 0.35f), Vec3(0.0f, 0.0f, -1.0f), maxDrop + 0.35f, false, -1);
    return hit.hit ? hit.point.z : -100.0f;
}

// On turf the objectives open with heat or an active boss. Elsewhere the lists merely have to hold
// something, so beaten enemies and relays still count.
bool World::HasObjectives() const {
    if (level.turf.present) return heat >= 1 || boss.active;
    if (!enemies.empty() || !relays.empty()) return true;
    return level.boss.present;
}

}  // namespace Corvane
