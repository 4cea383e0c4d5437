// Combat: the kite's weapons, aim and lock-on, the melee contact, drones and turrets, shots,
// relays, the riot boss and the shards they leave.
//
// Contents, in reading order:
//   SegmentHitsSphere                   a shot's swept segment against a target
//   StartBoss, DamageEnemy, DamageRelay, HitBoss, UpdateBoss
//                                       damage, deaths and the boss's phases
//   FindTarget                          the lock-on's pick inside the aim cone
//   FireBuster, FireSpreader, FireEnemyBolt, SpawnShards, SmashCrate
//                                       what the weapons and breakages spawn
//   DiveRebound, DiveDirection          the dive's bounce off what it strikes
//   CountCombatTimers, AimAndLockOn, UseWeapons, MeleeContact, UpdateEnemies, UpdateShots,
//   UpdateShards, SetPoseReadings       the step's stages
//   UpdateCombat                        the step, its stages in order: timers, weapon choice,
//                                       eye and muzzle, lock-on and aim, weapons, melee, enemies,
//                                       shots, the boss, shards, what the pose reads
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "Games/Corvane/Play/World.h"

namespace Corvane {

namespace {
// Degrees per radian: dividing an angle in degrees by it gives radians for the trig calls, and
// multiplying an atan2 result by it gives degrees.
constexpr float kDegrees = 57.29578f;
constexpr float kPi = 3.14159265f;

float Len(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// Returns the fallback as it was passed, not normalised, once the length is a millionth or less,
// so no near-zero length is ever divided by. Callers that need a unit result must pass a unit
// fallback.
Vec3 Unit(Vec3 v, Vec3 fallback) {
    const float l = Len(v);
    return l > 0.000001f ? v / l : fallback;
}
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
void CountDown(float& t, float dt) { t = std::max(0.0f, t - dt); }
// Yaw 0 faces +x and yaw 90 faces +y; the result is flat, with z at zero.
Vec3 FacingOf(float yaw) { return Vec3(std::cos(yaw / kDegrees), std::sin(yaw / kDegrees), 0.0f); }
}  // namespace

// Projects the centre onto the shot's path for the step and holds the result between its two ends,
// so a fast shot cannot jump over a target between positions. A bolt of radius 0.17 against a
// target of 0.5 hits within 0.17 + 0.5 + 0.14 = 0.81. closest is written on a miss too, and
// UpdateShots relies on that for the boss's back core.
bool SegmentHitsSphere(Vec3 start, Vec3 segment, Vec3 centre, float radius, float shotRadius, Vec3& closest) {
    const float l2 = Dot(segment, segment);
    const float t = l2 <= 0.000001f ? 0.0f : std::clamp(Dot(centre - start, segment) / l2, 0.0f, 1.0f);
    closest = start + segment * t;
    return Len(centre - closest) <= radius + shotRadius + 0.14f;
}

// Reached from DamageRelay when the last relay breaks. A beaten boss keeps active set and only
// loses alive, so this guard also stops a second fight from starting over the first.
void World::StartBoss() {
    if (!level.boss.present || boss.active) return;
    // Everything from an earlier fight is cleared here, so the fields below must be filled after
    // this line.
    boss = Boss{};
    boss.rearDepth = travel.rear_depth;
    boss.rearHeight = travel.rear_height;
    boss.pos = boss.prevPos = boss.home = level.boss.pos;
    boss.yaw = boss.shownYaw = level.boss.yaw;
    boss.hp = boss.fullHp = level.boss.hp;
    boss.active = boss.alive = true;
    boss.attackInterval = 1.6f;
    missionState = 1;
    // A lookup with find adds no entry for a missing text; the message is then empty.
    auto it = texts.find("boss");
    message = it != texts.end() ? it->second : std::string();
    messageTimer = 4.6f;
    Push(28, boss.CorePoint(), Vec3(0.0f, 0.0f, 1.0f));
}

// Takes the hit points, shoves drones along dir and handles the death. A dead enemy stays in the
// list with active cleared, so the loops in MeleeContact and UpdateShots can go on using their
// references and indices after the call.
void World::DamageEnemy(Enemy& e, float damage, Vec3 dir, bool heavy) {
    if (!e.active) return;
    // This slot is the hit timer, which UpdateEnemies counts down.
    e.work[3] = 0.11f;
    e.hp -= damage;
    ++stats.enemyHits;
    const bool free = !level.HasRoute();
    if (free) GainFlow(1);
    if (!e.turret) {
        // The shove goes into the velocity that UpdateEnemies springs and damps, so a drone is
        // knocked off its patrol and then drifts back. Turrets are skipped because they never move
        // by velocity.
        e.vel += dir * (heavy ? 7.8f : 3.2f);
        e.vel.z += heavy ? 1.8f : 0.4f;
    }
    if (e.hp <= 0.0f) {
        e.active = false;
        ++stats.kills;
        if (free) GainFlow(2);
        // The lock is dropped here, so the kite does not keep aiming at a dead target; lockActive
        // must go together with the id.
        if (player.lockTarget == e.id) {
            player.lockTarget = -1;
            player.lockActive = false;
        }
        Push(17, e.TargetPoint(), Vec3(0.0f, 0.0f, 1.0f), e.turret ? 1 : 0);
        SpawnShards(e.TargetPoint(), e.turret ? 5 : 3);
    } else {
        Push(16, e.TargetPoint(), -dir, heavy ? 1 : 0);
    }
}

// Works like DamageEnemy, and also drives the mission: each relay broken updates the count shown,
// and the last one starts the boss.
void World::DamageRelay(Relay& r, float damage, Vec3 dir) {
    if (!r.alive) return;
    r.hp -= damage;
    r.hitTimer = 0.12f;
    ++stats.relayHits;
    const bool free = !level.HasRoute();
    if (free) GainFlow(1);
    if (r.hp <= 0.0f) {
        r.alive = false;
        ++stats.relaysBroken;
        if (free) GainFlow(3);
        // Taking the larger value keeps a longer stop that is already running from being cut
        // short.
        hitStop = std::max(hitStop, 0.048f);
        if (player.lockTarget == r.id) {
            player.lockTarget = -1;
            player.lockActive = false;
        }
        Push(27, r.TargetPoint(), Vec3(0.0f, 0.0f, 1.0f));
        SpawnShards(r.TargetPoint(), 6);
        // Counted after alive is cleared, so this relay is left out: the first of three to break
        // reports 2 remaining.
        const int32_t left = static_cast<int32_t>(std::count_if(relays.begin(), relays.end(), [](const Relay& x) { return x.alive; }));
        if (left == 0) {
            StartBoss();
        } else {
            message = "RELAY SHATTERED! " + std::to_string(left) + " REMAINING";
            messageTimer = 3.0f;
        }
    } else {
        Push(26, r.TargetPoint(), -dir);
    }
}

// Scales the damage by where and how the hit lands. With damage 2, a critical takes 5, a heavy hit
// from the front 2.3 and a light one 0.7. When the hit points run out it also ends the fight and
// settles the mission state.
void World::HitBoss(float damage, Vec3 point, Vec3 dir, bool heavy, bool forceCritical) {
    if (!boss.active || !boss.alive) return;
    const Vec3 f = boss.Facing();
    const Vec3 back = boss.BackCorePoint();
    const Vec3 off(point.x - boss.pos.x, point.y - boss.pos.y, 0.0f);
    const float ol = std::hypot(off.x, off.y);
    // The cosine between the boss's facing and the hit point, seen from above. A point within 0.05
    // of the boss's axis has no usable bearing and counts as 0, which this test does not treat as
    // a hit from behind.
    const float facingDot = ol <= 0.05f ? 0.0f : (off.x * f.x + off.y * f.y) / ol;
    // Any one of four things makes a critical: the caller forces it, the point is within 1.35 of
    // the back core, it lies more than about 103 degrees off the facing, or the boss is already
    // staggered. A stagger therefore opens it to criticals from every side.
    const bool critical = forceCritical || Len(point - back) < 1.35f || facingDot < -0.22f || boss.staggerTimer > 0.0f;
    const float factor = critical ? 2.5f : heavy ? 1.15f : 0.35f;
    boss.hp -= factor * damage;
    ++stats.bossHits;
    const bool free = !level.HasRoute();
    if (critical) {
        boss.flash = 0.18f;
        boss.flash2 = 0.14f;
        ++stats.criticals;
        if (free) GainFlow(2);
        if (heavy || forceCritical) {
            // Clearing the windup cancels the attack being prepared. attackInterval is not
            // refilled, so once the stagger is over the boss can begin a new windup straight away
            // if the kite is within 26.
            boss.staggerTimer = std::max(boss.staggerTimer, 1.35f);
            boss.windup = 0.0f;
            hitStop = std::max(hitStop, 0.052f);
        }
        Push(29, back, -dir, heavy ? 1 : 0);
    } else if (heavy) {
        boss.flash = 0.1f;
        if (free) GainFlow(1);
        Push(16, point, -dir, 1);
    } else {
        boss.flash = 0.06f;
        Push(30, point, -dir);
    }
    if (boss.hp > 0.0f) return;
    boss.hp = 0.0f;
    // active stays true on purpose of the other methods: UpdateBoss keeps running the clock for
    // the wreck, while targeting and hit tests ask for alive as well.
    boss.alive = false;
    boss.work = 0.0f;
    bossDefeated = true;
    if (free) GainFlow(5);
    hitStop = 0.075f;
    if (player.lockTarget == kBossTargetId) {
        player.lockTarget = -1;
        player.lockActive = false;
    }
    if (IsTurf()) {
        // The trick is awarded and the chain banked before rep is compared below, so whatever they
        // add to it already counts.
        AwardTrick("RIOT MECH KO", 5000, 5, true);
        BankChain();
        // The run goes on only when tags are left and rep is still short of its target. Reaching
        // either goal is enough for the boss's defeat to finish the mission.
        if (tagsDone < static_cast<int32_t>(level.tag_spots.size()) && rep < level.turf.target_rep) {
            missionState = 0;
            message = "RIOT MECH DOWN!  FINISH TAGGING THE DISTRICT!";
            messageTimer = 4.5f;
        } else {
            missionState = 2;
            clearTime = runClock;
            message = level.turf.district + "  /  TURF SECURED!";
            messageTimer = 6.0f;
        }
    } else if (free) {
        missionState = 2;
        clearTime = runClock;
        auto it = texts.find("raid_result");
        message = it != texts.end() ? it->second : std::string();
        messageTimer = 6.0f;
    }
    Push(32, boss.pos);
    Push(33, boss.pos, Vec3(0.0f, 0.0f, 1.0f));
}

// Returns false only after ResetRun, and the caller must then leave the step at once. The stages
// run in order of priority: the shock ring, the stagger, the recovery after an attack, then
// turning, walking and winding up. Each of the early returns keeps the later stages from running.
bool World::UpdateBoss(float dt) {
    if (!boss.active) return true;
    boss.walkSpeed = 0.0f;
    if (!boss.alive) {
        boss.clock += dt;
        return true;
    }
    Player& p = player;
    boss.prevPos = boss.pos;
    boss.shownYaw = boss.yaw;
    CountDown(boss.flash, dt);
    CountDown(boss.flash2, dt);
    boss.clock += dt;

    // The ring comes before the stagger and recovery returns, so it keeps spreading while the
    // living boss stands still.
    if (ring.live) {
        ring.radius += travel.danger_speed * dt;
        const float horizontal = std::hypot(p.pos.x - ring.centre.x, p.pos.y - ring.centre.y);
        // The ring strikes in a band of 0.72 to either side of its radius: at radius 5 that is
        // from 4.28 to 5.72. A kite 1.05 or more above the ring's centre clears it. struck is set
        // only by a hit that counts, so a roll that ends inside the band can still be caught.
        if (!ring.struck && std::fabs(horizontal - ring.radius) < 0.72f && p.pos.z < ring.centre.z + 1.05f &&
            p.invulnTimer <= 0.0f && p.state != PlayerState::DodgeRoll && p.state != PlayerState::RoofSideVault) {
            ring.struck = true;
            ++p.hitCount;
            ++stats.kiteHits;
            Push(21, p.pos + Vec3(0.0f, 0.0f, 0.8f), Vec3(0.0f, 0.0f, 1.0f));
            p.hp = std::max(0.0f, p.hp - 1.5f);
            p.invulnTimer = tuning.player_invuln_time;
            p.hurtTimer = 0.32f;
            if (p.hp <= 0.0f) {
                // The run starts over inside this call, so nothing of the boss, ring or kite may
                // be touched after it.
                ResetRun();
                return false;
            }
        }
        if (ring.radius >= travel.danger_radius) ring.live = false;
    }
    if (boss.staggerTimer > 0.0f) {
        CountDown(boss.staggerTimer, dt);
        return true;
    }
    const float toKite = std::atan2(p.pos.y - boss.pos.y, p.pos.x - boss.pos.x) * kDegrees;
    // Turns toward the kite by at most rate times dt. At 65 degrees per second and a step of 1/60
    // s that is about 1.08 degrees.
    auto turn = [&](float rate) {
        const float diff = WrapDegrees(toKite - boss.yaw);
        const float limit = rate * dt;
        boss.yaw = WrapDegrees(boss.yaw + std::clamp(diff, -limit, limit));
    };
    // Recovery after an attack: the boss turns slowly, and neither walks nor counts down to the
    // next attack.
    if (boss.lockTimer > 0.0f) {
        CountDown(boss.lockTimer, dt);
        turn(22.0f);
        return true;
    }
    // The turn is about half as fast during a windup, which gives the kite room to get round to
    // the back.
    turn(boss.windup > 0.0f ? 32.0f : 65.0f);
    const float dist = std::hypot(p.pos.x - boss.pos.x, p.pos.y - boss.pos.y);
    if (boss.windup <= 0.0f) {
        if (dist > 6.4f && dist < 34.0f) {
            const Vec3 f = boss.Facing();
            const Vec3 before = boss.pos;
            const auto& b = level.boss.bounds;
            // The bounds hold the smallest and largest x, then the smallest and largest y.
            // walkSpeed is taken from the distance really covered, so it falls to zero when the
            // boss is pressed against a bound.
            boss.pos.x = std::clamp(boss.pos.x + f.x * 2.4f * dt, b[0], b[1]);
            boss.pos.y = std::clamp(boss.pos.y + f.y * 2.4f * dt, b[2], b[3]);
            boss.walkSpeed = std::hypot(boss.pos.x - before.x, boss.pos.y - before.y) / dt;
        }
        // The interval goes on falling below zero while the kite is 26 or more away, so a windup
        // starts as soon as it comes into range.
        boss.attackInterval -= dt;
        if (boss.attackInterval <= 0.0f && dist < 26.0f) {
            // Kind 0 is the ring and kind 1 the fan of three shots. A ring that is due while the
            // kite is beyond 10.5 becomes a fan. At distance 12, kind 0 turns into 1, and the
            // change at the end of the attack sets 0 again, so the ring is still next.
            boss.pendingKind = boss.attackKind == 0 && dist > 10.5f ? 1 : boss.attackKind;
            Push(0, boss.CorePoint(), boss.Facing(), 1);
            boss.windup = boss.pendingKind == 0 ? 0.88f : 0.78f;
        }
        return true;
    }
    boss.windup -= dt;
    if (boss.windup > 0.0f) return true;
    boss.windup = 0.0f;
    if (boss.pendingKind == 0) {
        ring.live = true;
        ring.centre = boss.pos + Vec3(0.0f, 0.0f, 0.14f);
        // The ring starts under the boss and is armed for one hit; UpdateBoss widens it from the
        // next step on.
        ring.radius = 0.9f;
        ring.struck = false;
        Push(31, boss.pos + Vec3(0.0f, 0.0f, 0.2f), Vec3(0.0f, 0.0f, 1.0f));
        boss.lockTimer = 1.65f;
    } else {
        const Vec3 core = boss.CorePoint();
        Vec3 aim = (p.pos + Vec3(0.0f, 0.0f, 0.95f)) - core;
        // Flattening the height difference keeps the fan closer to level; the vector is made unit
        // length again right after.
        aim.z *= 0.85f;
        aim = Unit(aim, boss.Facing());
        const Vec3 side = Unit(Vec3(aim.y, -aim.x, 0.0f), Vec3(1.0f, 0.0f, 0.0f));
        for (float deg : {-16.0f, 0.0f, 16.0f}) {
            const float r = deg / kDegrees;
            // Turn the aim about the vertical by deg.
            const Vec3 d = Unit(Vec3(aim.x * std::cos(r) - aim.y * std::sin(r), aim.x * std::sin(r) + aim.y * std::cos(r), aim.z), aim);
            Shot s;
            // Starts the shot outside the boss's body. The offset is horizontal only, so all three
            // leave at the height of the core.
            s.pos = s.prevPos = Vec3(core.x, core.y, core.z) + Vec3(d.x, d.y, 0.0f) * (boss.radius + 0.35f);
            s.vel = d * (tuning.enemy_proj_speed * 1.12f);
            s.radius = 0.28f;
            s.damage = 1.0f;
            s.lifetime = 2.8f;
            shots.push_back(s);
        }
        (void)side;
        Push(15, core + boss.Facing() * 1.4f, boss.Facing(), 1);
        boss.lockTimer = 1.15f;
    }
    // The kinds take turns, judged by the attack really made and not by the one that was due.
    boss.attackKind = boss.pendingKind == 0 ? 1 : 0;
    // This begins to fall only after the recovery has run out. After a ring, the next windup is
    // therefore at least 1.65 + 1.9 = 3.55 s away.
    boss.attackInterval = 1.9f;
    return true;
}

// Picks the best scored target in range, inside the cone and in sight, or -1 if there is none. aim
// must be a unit vector, since its dot product is compared with a cosine. On equal scores the
// first one considered stays: boss, then enemies, then relays.
int32_t World::FindTarget(Vec3 eye, Vec3 aim, float range, float coneDegrees) const {
    float best = -1e9f;
    int32_t result = -1;
    const float cone = std::cos(coneDegrees / kDegrees);
    auto consider = [&](int32_t id, Vec3 point, float radius, float bonus) {
        const Vec3 v = point - eye;
        const float d = Len(v);
        if (d < 0.4f || d > range) return;
        const Vec3 u = v / d;
        const float g = Dot(u, aim);
        if (g < cone) return;
        // The ray stops short of the target by its radius and 0.15 more, so a surface the target
        // touches does not count as cover. The floor of 0.1 keeps the length positive for large
        // targets close by.
        if (CastRay(eye, u, std::max(d - radius - 0.15f, 0.1f), false, -1).hit) return;
        // Centred aim counts most, and nearness can outweigh a small error. An enemy dead ahead at
        // half range scores 2.2 - 0.325 + 0.05 = 1.925; one at cosine 0.9 and a tenth of the range
        // scores 1.98 - 0.065 + 0.05 = 1.965 and wins.
        const float score = 2.2f * g - 0.65f * d / range + bonus;
        if (score > best) {
            best = score;
            result = id;
        }
    };
    if (boss.active && boss.alive) consider(kBossTargetId, boss.CorePoint(), boss.radius, 0.3f);
    for (const Enemy& e : enemies)
        if (e.active) consider(e.id, e.TargetPoint(), e.radius, 0.05f);
    for (const Relay& r : relays)
        if (r.alive) consider(r.id, r.TargetPoint(), r.radius, 0.0f);
    return result;
}

// Sends one bolt along p.facing, which AimAndLockOn must have set for this step. The caller checks
// cooldown and charge; this method only sets the new cooldown.
void World::FireBuster(Vec3 muzzle, bool charged) {
    Player& p = player;
    Shot s;
    s.pos = s.prevPos = muzzle;
    const float speed = charged ? tuning.buster_charge_speed : tuning.buster_bolt_speed;
    s.vel = p.facing * speed;
    s.radius = charged ? 0.34f : 0.17f;
    s.damage = charged ? tuning.buster_charge_dmg : tuning.buster_rapid_dmg;
    // Lifetime is range over speed, so quick and slow bolts reach equally far. The floor of 1
    // avoids a division by zero.
    s.lifetime = tuning.buster_range / std::max(speed, 1.0f);
    s.player = true;
    s.charged = charged;
    shots.push_back(s);
    ++stats.shots;
    if (charged) {
        p.fireCooldown = 1.45f * tuning.buster_cooldown;
        p.shotPoseTimer = 0.48f;
        p.recoil = 1.0f;
        ++stats.charged;
        Push(13, muzzle, p.facing, 1);
    } else {
        p.fireCooldown = tuning.buster_cooldown;
        p.shotPoseTimer = 0.36f;
        p.recoil = 0.62f;
        Push(12, muzzle, p.facing);
    }
    // A kite standing still turns its body toward the shot, while a moving one keeps its heading.
    // An aim straight up or down has no yaw to take.
    if (p.grounded && p.HorizontalSpeed() < 1.0f && std::hypot(p.facing.x, p.facing.y) > 0.0001f)
        p.yaw = std::atan2(p.facing.y, p.facing.x) * kDegrees;
}

void World::FireSpreader(Vec3 muzzle) {
    Player& p = player;
    // Half the cost is enough to count as paid, and the gauge then stops at zero. With a cost of
    // 0.2, a gauge of 0.1 still buys the full volley.
    const bool spent = p.gauge >= 0.5f * tuning.spreader_gauge_cost;
    if (spent) {
        p.gauge = std::max(p.gauge - tuning.spreader_gauge_cost, 0.0f);
        p.gaugeRefillDelay = tuning.gauge_refill_delay;
    }
    const Vec3 a = p.facing;
    Vec3 side = glm::cross(a, Vec3(0.0f, 0.0f, 1.0f));
    // With the aim nearly vertical, the cross product with the up axis vanishes, so the x axis
    // takes its place.
    if (Len(side) < 0.05f) side = glm::cross(a, Vec3(1.0f, 0.0f, 0.0f));
    side = Unit(side, Vec3(1.0f, 0.0f, 0.0f));
    const Vec3 up = glm::cross(side, a);
    // A paid volley has five shots, at 0, 6.2 and 12.4 degrees to each side; an unpaid one has the
    // inner three.
    const int n = spent ? 2 : 1;
    for (int i = -n; i <= n; ++i) {
        const float yawAngle = 6.2f * static_cast<float>(i) / kDegrees;
        // Odd shots tilt up by 1.6 degrees and even ones down by 1, so the fan is staggered and
        // not a flat line.
        const float pitch = ((i & 1) ? 1.6f : -1.0f) / kDegrees;
        const Vec3 d = Unit(a * std::cos(yawAngle) + side * std::sin(yawAngle) + up * std::sin(pitch), a);
        Shot s;
        s.pos = s.prevPos = muzzle;
        const float speed = 0.92f * tuning.buster_bolt_speed;
        s.vel = d * speed;
        s.radius = 0.2f;
        s.damage = tuning.spreader_dmg;
        s.lifetime = 0.68f * tuning.buster_range / std::max(speed, 1.0f);
        s.player = true;
        s.spread = true;
        shots.push_back(s);
    }
    p.fireCooldown = tuning.spreader_cooldown;
    p.shotPoseTimer = 0.42f;
    p.recoil = 0.95f;
    // Counts the volley once, however many shots it holds.
    ++stats.shots;
    ++stats.spread;
    Push(14, muzzle, a, spent ? 1 : 0);
    if (p.grounded && p.HorizontalSpeed() < 1.0f && std::hypot(a.x, a.y) > 0.0001f)
        p.yaw = std::atan2(a.y, a.x) * kDegrees;
}

void World::FireEnemyBolt(const Enemy& e) {
    const Vec3 from = e.TargetPoint();
    const Vec3 w = Unit(player.pos + Vec3(0.0f, 0.0f, 0.95f) - from, Vec3(0.0f, 1.0f, 0.0f));
    Shot s;
    s.pos = s.prevPos = from + w * (e.radius + 0.25f);
    s.vel = w * tuning.enemy_proj_speed;
    s.radius = 0.22f;
    s.damage = 1.0f;
    s.lifetime = 2.6f;
    shots.push_back(s);
    Push(15, s.pos, w);
}

void World::SpawnShards(Vec3 point, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(std::max(count, 1)) + 2.7f * runClock;
        const float speed = 2.6f + 0.9f * static_cast<float>(i % 3);
        Shard s;
        s.pos = s.prevPos = point + Vec3(0.0f, 0.0f, 0.25f);
        s.vel = Vec3(speed * std::cos(angle), speed * std::sin(angle), 4.6f + 1.4f * static_cast<float>(i % 2));
        s.spin = angle;
        shards.push_back(s);
    }
}

void World::SmashCrate(PropState& prop) {
    // A crate already smashed is refused, so it cannot pay out its shards twice.
    if (!prop.alive || !prop.crate) return;
    prop.alive = false;
    ++stats.cratesSmashed;
    Push(18, prop.pos, Vec3(0.0f, 0.0f, 1.0f));
    SpawnShards(prop.pos, 3);
}

// Ends a dive that struck something. A clear wish sends the kite that way at the redirect speed;
// otherwise it goes back against the dive at the recoil speed. A nearly vertical dive has no
// backward direction, so the reverse of the yaw is used.
void World::DiveRebound(Vec3 hitPoint, Vec3 wish) {
    Player& p = player;
    Vec3 back(-p.diveDir.x, -p.diveDir.y, 0.0f);
    const float bl = std::hypot(back.x, back.y);
    back = bl > 0.05f ? back / bl : -FacingOf(p.yaw);
    const float wl = std::hypot(wish.x, wish.y);
    const Vec3 h = wl > 0.2f ? Vec3(wish.x / wl, wish.y / wl, 0.0f) * travel.redirect : back * travel.recoil;
    p.vel = Vec3(h.x, h.y, tuning.divekick_bounce_z);
    p.state = PlayerState::DashJump;
    p.stateTime = 0.0f;
    p.grounded = false;
    p.gauge = std::min(1.0f, p.gauge + tuning.divekick_gauge_gain);
    // Extends the protection to at least 0.22 s and leaves a longer one alone.
    p.invulnTimer = std::max(p.invulnTimer, 0.22f);
    hitStop = std::max(hitStop, 0.048f);
    ++stats.diveKicks;
    p.gaugeFlash = 1.0f;
    if (level.delivery.stops.empty()) GainFlow(2);
    if (IsTurf()) AwardTrick("DRONE SMASH", 350, 2, true);
    Push(23, hitPoint, Vec3(0.0f, 0.0f, 1.0f));
}

// Gives a unit direction that always points downward. A locked target within 1.25 times the homing
// range goes first, then the best scored target ahead, then a plain dive along the wish or,
// without one, the yaw.
Vec3 World::DiveDirection(Vec3 wish) const {
    const Player& p = player;
    const Vec3 start = p.pos + Vec3(0.0f, 0.0f, 0.85f);
    const float wl = std::hypot(wish.x, wish.y);
    const Vec3 h = wl > 0.15f ? Vec3(wish.x / wl, wish.y / wl, 0.0f) : FacingOf(p.yaw);
    const float range = tuning.divekick_homing_range;
    bool found = false;
    Vec3 target(0.0f);
    TargetInfo info;
    if (p.lockActive && DescribeTarget(p.lockTarget, info)) {
        const Vec3 point = info.boss ? boss.BackCorePoint() : info.point;
        if (Len(point - start) <= 1.25f * range) {
            target = point;
            found = true;
        }
    }
    if (!found) {
        float best = -1e9f;
        auto consider = [&](Vec3 point, float bonus) {
            const Vec3 v = point - start;
            const float d = Len(v);
            if (d < 0.7f || d > range) return;
            const float hd = std::hypot(v.x, v.y);
            float f = 1.0f;
            // Something almost straight below has no bearing and keeps the full score of 1.
            // Anything else must lie within about 83 degrees of the wanted heading.
            if (hd > 0.1f) {
                f = (v.x * h.x + v.y * h.y) / hd;
                if (f < 0.12f) return;
            }
            // Heading weighs twice as much as distance. Both dead ahead, a relay at half range
            // scores 2 - 0.5 + 0.3 = 1.8 and a crate at a tenth of it 2 - 0.1 = 1.9, so the crate
            // is taken.
            const float score = 2.0f * f - d / range + bonus;
            if (score > best) {
                best = score;
                target = point;
                found = true;
            }
        };
        if (boss.active && boss.alive) consider(boss.BackCorePoint(), 0.45f);
        for (const Enemy& e : enemies)
            if (e.active) consider(e.TargetPoint(), 0.25f);
        for (const Relay& r : relays)
            if (r.alive) consider(r.TargetPoint(), 0.3f);
        for (const PropState& prop : props)
            if (prop.alive && prop.crate) consider(prop.pos, 0.0f);
    }
    // Nothing to home in on: the dive goes down at about 40 degrees.
    if (!found) return Unit(Vec3(0.76f * h.x, 0.76f * h.y, -0.65f), Vec3(0.0f, 0.0f, -1.0f));
    Vec3 d = Unit(target - start, Vec3(0.0f, 0.0f, -1.0f));
    // Keeps the dive falling even toward a target that is level or higher: a z of 0 becomes -0.22.
    // The clamp breaks the unit length, so the vector is normalised again.
    d.z = std::clamp(d.z, -0.82f, -0.22f);
    return Unit(d, Vec3(0.0f, 0.0f, -1.0f));
}

// Timers: invulnerability, fire cooldown, the shot pose, recoil, hurt, flow, the relays' hits.
void World::CountCombatTimers(float dt) {
    Player& p = player;
    CountDown(p.invulnTimer, dt);
    CountDown(p.fireCooldown, dt);
    CountDown(p.shotPoseTimer, dt);
    // Recoil fades by 6.5 per second, so a full kick of 1 is gone in about 0.15 s.
    p.recoil = std::max(0.0f, p.recoil - 6.5f * dt);
    CountDown(p.hurtTimer, dt);
    // The count is cleared in the one step where the timer runs out.
    if (p.flowTimer > 0.0f) {
        CountDown(p.flowTimer, dt);
        if (p.flowTimer <= 0.0f) p.flowCount = 0;
    }
    for (Relay& r : relays) CountDown(r.hitTimer, dt);
}

// The lock-on (held: kept while in reach, else picked in the cone; free: the soft assist),
// then the aim point (a lock's point, the boss's back core from behind, else what the camera
// looks at or a crate near it) and the facing from the muzzle.
void World::AimAndLockOn(const KiteInput& input, Vec3 eye, Vec3 camDir, Vec3 muzzle) {
    Player& p = player;
    // Kept so that the lock event below is sent when the target changes, not in every step the
    // lock is held.
    const int32_t old = p.lockTarget;
    TargetInfo info;
    if (input.lockOnHeld) {
        // A lock is picked within the range but kept out to 1.22 times it, so a target at the edge
        // does not flicker: a range of 20 holds to 24.4. A kept lock is not tested again for cone
        // or sight. DescribeTarget has to come before the distance, since it fills info.
        if (!(p.lockActive && DescribeTarget(p.lockTarget, info) && Len(info.point - eye) <= 1.22f * tuning.lockon_range)) {
            p.lockTarget = FindTarget(eye, camDir, tuning.lockon_range, tuning.lockon_cone_deg);
            p.lockActive = p.lockTarget > 0;
        }
    } else {
        p.lockActive = false;
        // Without the button the assist is picked afresh each step, and lockActive stays false so
        // that the dive and the idle test do not take it for a lock.
        p.lockTarget = FindTarget(eye, camDir, 0.92f * tuning.lockon_range, tuning.soft_assist_deg);
    }
    const bool known = DescribeTarget(p.lockTarget, info);
    if (p.lockActive && known && p.lockTarget != old) Push(19, info.point, Vec3(0.0f, 0.0f, 1.0f));

    if (known) {
        p.aimPoint = info.point;
        if (info.boss) {
            const Vec3 f = boss.Facing();
            // A negative dot product means the kite is behind the boss, where the back core can be
            // hit for a critical.
            if ((p.pos.x - boss.pos.x) * f.x + (p.pos.y - boss.pos.y) * f.y < 0.0f) p.aimPoint = boss.BackCorePoint();
        }
    } else {
        const RayHit hit = CastRay(eye, camDir, tuning.buster_range, false, -1);
        p.aimPoint = hit.hit ? hit.point : eye + camDir * tuning.buster_range;
        const float cone = std::cos(0.85f * tuning.soft_assist_deg / kDegrees);
        // The first crate in list order that fits is taken, not the nearest. It must lie between
        // 0.5 and 0.7 of the buster's range, the first being a plain distance, and within 0.85 of
        // the assist angle.
        for (const PropState& prop : props) {
            if (!prop.alive || !prop.crate) continue;
            const Vec3 v = prop.pos - eye;
            const float d = Len(v);
            if (d > 0.5f && d < 0.7f * tuning.buster_range && Dot(v / d, camDir) > cone) {
                p.aimPoint = prop.pos;
                break;
            }
        }
    }
    // Measured from the muzzle and not the eye, so that shots meet the aim point despite the
    // offset between the two. An aim point within 0.1 of the muzzle gives no steady direction, so
    // the camera's is used.
    p.facing = Len(p.aimPoint - muzzle) > 0.1f ? Unit(p.aimPoint - muzzle, camDir) : camDir;
}

// The weapons: the spreader fires while held; the buster fires on a press and charges while
// held, firing charged on release. Not while planted, vaulting, diving, rolling or striking.
void World::UseWeapons(const KiteInput& input, float dt, Vec3 muzzle, PlayerState s) {
    Player& p = player;
    const bool blocked = s == PlayerState::WallPlant || s == PlayerState::WallCatch || s == PlayerState::RoofSideVault ||
                         s == PlayerState::DiveKick || s == PlayerState::DodgeRoll || p.strikeTimer > 0.0f;
    // Stays false unless the buster's trigger is held and the kite is free to fire. A blocked
    // move, a change to the spreader or a release therefore drops the charge at the end.
    bool keepCharge = false;
    if (!blocked) {
        if (p.weapon == 1) {
            if ((input.firePressed || input.fireHeld) && p.fireCooldown <= 0.0f) FireSpreader(muzzle);
        } else {
            if (input.firePressed && p.fireCooldown <= 0.0f) FireBuster(muzzle, false);
            if (input.fireHeld) {
                p.chargeTime += dt;
                // The first 0.14 s add no charge, so a tap stays a tap. With a charge time of
                // 0.84, holding for 0.49 s gives (0.49 - 0.14) / 0.7 = 0.5.
                p.charge = std::clamp((p.chargeTime - 0.14f) / std::max(tuning.buster_charge_time - 0.14f, 0.1f), 0.0f, 1.0f);
                if (p.chargeTime > 0.14f) p.shotPoseTimer = std::max(p.shotPoseTimer, 0.22f);
                keepCharge = true;
            } else if (input.fireReleased && p.charge >= 0.85f) {
                // No cooldown is asked for here, so the bolt fired by the press cannot hold back
                // the charged one.
                FireBuster(muzzle, true);
            }
        }
    }
    // Must come after the release test above, which still needs the charge.
    if (!keepCharge) p.chargeTime = p.charge = 0.0f;
}

// The melee strike's contact: enemies, relays and the boss in reach take the combo's damage.
void World::MeleeContact(Vec3 facing) {
    Player& p = player;
    const int32_t c = p.comboCount;
    const float damage = c == 1 ? 1.5f : c == 2 ? 1.8f : 2.8f;
    const bool heavy = c >= 3;
    const Vec3 dir = Unit(Vec3(facing.x, facing.y, heavy ? 0.42f : 0.16f), facing);
    // The reach is measured from a point in front of the chest, not from the kite's centre. One
    // strike can hit several targets.
    const Vec3 point = p.pos + Vec3(0.75f * facing.x, 0.75f * facing.y, 0.95f);
    bool hitAny = false;
    for (Enemy& e : enemies) {
        if (!e.active || Len(e.TargetPoint() - point) >= e.radius + tuning.melee_range) continue;
        DamageEnemy(e, damage, dir, heavy);
        ++stats.meleeHits;
        hitAny = true;
    }
    for (Relay& r : relays) {
        if (!r.alive || Len(r.TargetPoint() - point) >= r.radius + tuning.melee_range + 0.35f) continue;
        DamageRelay(r, damage, dir);
        ++stats.meleeHits;
        hitAny = true;
    }
    // Tested after the relays, so a strike that breaks the last one and starts the boss can hit it
    // in the same call. Distance is taken flat and height separately, because the boss is tall.
    if (boss.active && boss.alive && std::hypot(point.x - boss.pos.x, point.y - boss.pos.y) < boss.radius + tuning.melee_range + 0.45f &&
        std::fabs(boss.pos.z + 1.72f - point.z) < 2.3f) {
        HitBoss(damage, point + facing * 0.6f, dir, heavy, false);
        ++stats.meleeHits;
        hitAny = true;
    }
    // Only a third strike that touched something holds the action for a moment.
    if (hitAny && heavy) hitStop = std::max(hitStop, travel.post_hit);
}

// Enemies: drones patrol, turrets turn; each winds up and fires at the kite it sees.
void World::UpdateEnemies(float dt) {
    Player& p = player;
    const Vec3 chest = p.pos + Vec3(0.0f, 0.0f, 1.0f);
    for (Enemy& e : enemies) {
        if (!e.active) continue;
        e.prevPos = e.pos;
        e.shownYaw = e.yaw;
        CountDown(e.work[3], dt);
        e.phase += (e.turret ? 1.2f : 2.1f) * dt;
        const Vec3 v = chest - e.TargetPoint();
        const float d = Len(v);
        // The distance tests come first, so the division by d is never made near zero and no ray
        // is cast for a kite out of reach. A kite within 1 of the target point is not seen.
        const bool sees = d < e.aggro && d > 1.0f && !CastRay(e.TargetPoint(), v / d, d - 0.5f, false, -1).hit;
        const float toKite = std::atan2(v.y, v.x) * kDegrees;
        if (e.turret) {
            // Closes a share of the remaining angle, about 7 % in a step of 1/60 s. The cap at 1
            // keeps a long step from overshooting.
            if (sees) e.yaw += WrapDegrees(toKite - e.yaw) * std::min(4.2f * dt, 1.0f);
            else e.yaw += 18.0f * std::sin(0.6f * e.phase) * dt;
            e.yaw = WrapDegrees(e.yaw);
        } else {
            const float r = e.patrolRadius;
            // The patrol point swings at a different rate on each axis around the spawn. The drone
            // is pulled toward it by a damped spring and not placed on it, which is what lets
            // knocks show.
            const Vec3 patrol = e.spawn + Vec3(r * std::cos(0.65f * e.phase), 0.6f * r * std::sin(1.15f * e.phase),
                                               0.38f * std::sin(1.9f * e.phase));
            const float damp = std::exp(-3.4f * dt);
            e.vel = (e.vel + (patrol - e.pos) * (2.8f * dt)) * damp;
            e.pos += e.vel * dt;
            const float heading = sees ? toKite : std::atan2(e.vel.y, e.vel.x) * kDegrees;
            e.yaw = WrapDegrees(e.yaw + WrapDegrees(heading - e.yaw) * std::min(6.0f * dt, 1.0f));
        }
        float& windup = e.work[0];
        float& burst = e.work[1];
        float& interval = e.work[2];
        // Below 1 the enemy is waiting or winding up; at 1 a turret still owes its second bolt.
        // Turrets fire, wait 0.24 s, fire again, and then need 2.8 s of seeing the kite before the
        // next windup. Drones fire once and need 2.5 s.
        if (burst < 1.0f) {
            if (windup > 0.0f) {
                // A windup that has begun runs to its shot even if the kite goes out of sight.
                windup -= dt;
                if (windup <= 0.0f) {
                    windup = 0.0f;
                    FireEnemyBolt(e);
                    if (e.turret) {
                        burst = 1.0f;
                        interval = 0.24f;
                        e.attackTimer = 2.8f;
                    } else {
                        e.attackTimer = 2.5f;
                    }
                }
            } else if (sees) {
                // The pause between attacks runs only while the kite is seen.
                e.attackTimer -= dt;
                if (e.attackTimer <= 0.0f) {
                    e.attackTimer = 0.0f;
                    windup = e.turret ? 0.78f : 0.62f;
                    Push(0, e.TargetPoint(), Vec3(0.0f, 0.0f, 1.0f));
                }
            }
        } else {
            interval -= dt;
            if (interval <= 0.0f) {
                FireEnemyBolt(e);
                burst -= 1.0f;
                interval = 0.24f;
            }
        }
    }
}

// Shots, then the spent ones leave; false when a hit killed the kite and the run was reset.
bool World::UpdateShots(float dt) {
    Player& p = player;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Works on a copy and writes it back by index, so growth of the list during a hit cannot
        // leave a dangling reference.
        Shot shot = shots[i];
        if (!shot.alive) continue;
        shot.prevPos = shot.pos;
        shot.age += dt;
        if (shot.age >= shot.lifetime) {
            shots[i].alive = false;
            continue;
        }
        const Vec3 step = shot.vel * dt;
        const float sl = Len(step);
        const Vec3 dir = sl < 0.00001f ? Vec3(0.0f, 1.0f, 0.0f) : step / sl;
        // The ray reaches half the shot's radius past the step. Walls are tested first, so a shot
        // that meets one in this step strikes no target in it.
        const RayHit wall = CastRay(shot.pos, dir, sl + 0.5f * shot.radius, false, -1);
        if (wall.hit) {
            shot.pos = wall.point;
            shot.alive = false;
            shots[i] = shot;
            Push(15, wall.point, wall.normal, shot.charged ? 1 : 0);
            continue;
        }
        shot.pos += step;
        shots[i] = shot;
        const Vec3 seg = shot.pos - shot.prevPos;
        Vec3 closest;
        // The kite's shots try the boss, relays, enemies and props in that order, and the hit flag
        // ends the search, so one shot damages one target.
        if (shot.player) {
            bool hit = false;
            if (boss.active && boss.alive) {
                const Vec3 back = boss.BackCorePoint();
                // Called for the closest point alone; the result is ignored and the wider reach of
                // the back core is tested next. A bolt of 0.17 reaches it within 0.17 + 0.95 +
                // 0.14 = 1.26.
                SegmentHitsSphere(shot.prevPos, seg, back, 0.0f, 0.0f, closest);
                if (Len(back - closest) <= shot.radius + 0.95f + 0.14f) {
                    hit = true;
                    HitBoss(shot.damage, closest, dir, shot.charged, true);
                } else if (SegmentHitsSphere(shot.prevPos, seg, boss.CorePoint(), boss.radius, shot.radius, closest)) {
                    hit = true;
                    HitBoss(shot.damage, closest, dir, shot.charged, false);
                }
            }
            for (std::size_t k = 0; !hit && k < relays.size(); ++k) {
                Relay& r = relays[k];
                if (!r.alive || !SegmentHitsSphere(shot.prevPos, seg, r.TargetPoint(), r.radius + 0.04f, shot.radius, closest))
                    continue;
                hit = true;
                DamageRelay(r, shot.damage, dir);
            }
            for (std::size_t k = 0; !hit && k < enemies.size(); ++k) {
                Enemy& e = enemies[k];
                if (!e.active || !SegmentHitsSphere(shot.prevPos, seg, e.TargetPoint(), e.radius, shot.radius, closest)) continue;
                hit = true;
                DamageEnemy(e, shot.damage, dir, shot.charged);
            }
            for (std::size_t k = 0; !hit && k < props.size(); ++k) {
                PropState& prop = props[k];
                // Props are tested at the shot's end position, not along its path.
                if (!prop.alive || Len(shot.pos - prop.pos) > shot.radius + prop.r + 0.22f) continue;
                hit = true;
                if (prop.crate) {
                    prop.toughness -= shot.damage;
                    prop.timer = 0.1f;
                    ++stats.crateHits;
                    if (prop.toughness <= 0.0f) SmashCrate(prop);
                    else Push(15, shot.pos, -dir);
                } else {
                    // A prop that is not a crate is knocked away along the shot and stays alive.
                    prop.vel = Vec3(11.5f * dir.x, 11.5f * dir.y, 5.4f);
                    Push(11, prop.pos, -dir);
                }
            }
            if (hit) shots[i].alive = false;
        } else if (Len(shot.pos - (p.pos + Vec3(0.0f, 0.0f, 0.92f))) <= tuning.radius + shot.radius + 0.12f) {
            // The bolt is used up even when the kite is invulnerable, vaulting or rolling; those
            // cases only spare the damage.
            shots[i].alive = false;
            if (p.invulnTimer <= 0.0f && p.state != PlayerState::RoofSideVault && p.state != PlayerState::DodgeRoll) {
                p.hp = std::max(0.0f, p.hp - shot.damage);
                ++p.hitCount;
                ++stats.kiteHits;
                p.invulnTimer = tuning.player_invuln_time;
                p.hurtTimer = 0.32f;
                Push(21, p.pos + Vec3(0.0f, 0.0f, 0.92f), -dir);
                if (p.hp <= 0.0f) {
                    // The reset empties the lists being walked: touch nothing of them after it.
                    ResetRun();
                    return false;
                }
            }
        }
    }
    // 10. Spent shots leave.
    shots.erase(std::remove_if(shots.begin(), shots.end(), [](const Shot& x) { return !x.alive; }), shots.end());
    return true;
}

// Shards: they age, fall, bounce, are drawn to the kite and collected.
void World::UpdateShards(float dt) {
    Player& p = player;
    // Shards are drawn to the chest and collected there, not at the feet.
    const Vec3 collect = p.pos + Vec3(0.0f, 0.0f, 0.95f);
    for (Shard& sh : shards) {
        if (!sh.alive) continue;
        sh.prevPos = sh.pos;
        sh.age += dt;
        sh.spin += 6.5f * dt;
        if (sh.age > 16.0f) {
            sh.alive = false;
            continue;
        }
        const Vec3 to = collect - sh.pos;
        const float d = Len(to);
        if (d < 0.72f) {
            sh.alive = false;
            ++stats.shards;
            p.gauge = std::min(1.0f, p.gauge + tuning.shard_gauge_gain);
            p.hp = std::min(p.hp + 0.5f, p.maxHp);
            Push(20, collect, Vec3(0.0f, 0.0f, 1.0f));
        } else if (d < tuning.shard_magnet_range && sh.age > 0.18f) {
            // The pull is strongest close by: 26 at the kite and 14 at the edge, so 20 at half the
            // range. It starts after 0.18 s, which lets a burst spread first, and it blends into
            // the old velocity by k, capped at 1 for long steps.
            const float q = d / tuning.shard_magnet_range;
            const float k = std::min(14.0f * dt, 1.0f);
            sh.vel = (to / d) * ((26.0f * (1.0f - q) + 14.0f * q) * k) + sh.vel * (1.0f - k);
            sh.pos += sh.vel * dt;
        } else {
            sh.vel.z -= 18.0f * dt;
            sh.pos += sh.vel * dt;
            const float g = GroundBelow(sh.pos, 10.0f);
            if (sh.pos.z - 0.18f < g) {
                sh.pos.z = g + 0.18f;
                // A shard keeps 52 % of its falling speed, so landing at 5 it rises at 2.6. At 1.2
                // or less it stops bouncing, which ends the endless small hops.
                sh.vel.z = std::fabs(sh.vel.z) > 1.2f ? -0.52f * sh.vel.z : 0.0f;
                // Sliding slows only in steps where the shard touches the ground.
                const float k = std::exp(-3.5f * dt);
                sh.vel.x *= k;
                sh.vel.y *= k;
            }
        }
    }
    shards.erase(std::remove_if(shards.begin(), shards.end(), [](const Shard& x) { return !x.alive; }), shards.end());
}

// What the pose reads: local speeds and accelerations, idling, and where the head looks.
void World::SetPoseReadings(float dt, Vec3 facing, PlayerState s) {
    Player& p = player;
    TargetInfo info;
    p.localForward = p.vel.x * facing.x + p.vel.y * facing.y;
    // The right of a facing (x, y) is (y, -x): facing +y, it is +x. The fallback muzzle in
    // UpdateCombat uses the same rule.
    p.localRight = p.vel.x * facing.y - p.vel.y * facing.x;
    // The floor keeps the division finite for a zero step.
    const float inv = 1.0f / std::max(dt, 0.0001f);
    const float ax = (p.vel.x - p.prevVelX) * inv, ay = (p.vel.y - p.prevVelY) * inv;
    const float k = std::min(12.0f * dt, 1.0f);
    // Clamped before it is smoothed, so one sudden jump in velocity cannot throw the pose. A step
    // of 1/60 s takes in 20 % of the new value.
    p.accelForward = std::clamp(ax * facing.x + ay * facing.y, -35.0f, 35.0f) * k + p.accelForward * (1.0f - k);
    p.accelRight = std::clamp(ax * facing.y - ay * facing.x, -35.0f, 35.0f) * k + p.accelRight * (1.0f - k);
    p.forwardAccel = p.accelForward;
    const bool idle = p.grounded && p.state == PlayerState::Ground && p.HorizontalSpeed() < 0.25f && p.strikeTimer <= 0.0f &&
                      p.shotPoseTimer <= 0.0f && p.hurtTimer <= 0.0f && p.skidTimer <= 0.0f && p.charge < 0.02f &&
                      !p.lockActive && missionState != 2;
    p.idleTime = idle ? p.idleTime + dt : 0.0f;
    // The head looks at the first that applies: the lock or assist target, up the wall, the boss
    // within 28, or the nearest enemy in front within 14. If none does, hasLook is false and
    // lookPoint keeps its old value.
    p.hasLook = true;
    if (DescribeTarget(p.lockTarget, info)) {
        p.lookPoint = info.point;
    } else if (s == PlayerState::WallPlant || s == PlayerState::WallLaunch || s == PlayerState::WallSprintVJet) {
        p.lookPoint = p.pos - p.wallNormal * 1.2f + Vec3(0.0f, 0.0f, 4.8f);
    } else if (boss.active && boss.alive && Len(boss.CorePoint() - p.pos) < 28.0f) {
        p.lookPoint = boss.CorePoint();
    } else {
        p.hasLook = false;
        const Vec3 head = p.pos + Vec3(0.0f, 0.0f, 1.4f);
        // Serves as the range limit and, once an enemy is found, as the distance the next one has
        // to beat.
        float best = 14.0f;
        for (const Enemy& e : enemies) {
            if (!e.active) continue;
            const Vec3 v = e.TargetPoint() - head;
            const float d = Len(v);
            if (d >= best || d <= 0.5f || (v.x * facing.x + v.y * facing.y) / d <= 0.1f) continue;
            best = d;
            p.lookPoint = e.TargetPoint();
            p.hasLook = true;
        }
    }
}

// Runs one step of combat. A false from UpdateShots or UpdateBoss means the run was reset, and
// returning then keeps the shards and pose stages from applying this step's old facing and state
// to the fresh run.
void World::UpdateCombat(const KiteInput& input, float dt, bool strikeContact) {
    Player& p = player;
    // Timers go first, so a cooldown that ends in this step already allows a shot in it.
    CountCombatTimers(dt);

    // The weapon chosen.
    if (input.weaponSelect == 1) p.weapon = 0;
    else if (input.weaponSelect == 2) p.weapon = 1;
    else if (input.swapWeaponPressed) p.weapon = 1 - p.weapon;

    // Eye, camera direction and muzzle.
    const Vec3 eye = p.pos + Vec3(0.0f, 0.0f, 1.25f);
    const float cy = input.cameraYaw / kDegrees;
    const float cp = std::clamp(input.cameraPitch, -45.0f, 45.0f) / kDegrees;
    // A positive pitch looks down, hence the minus sign: pitch 14 gives a z of about -0.24.
    const Vec3 camDir = Unit(Vec3(std::cos(cy) * std::cos(cp), std::sin(cy) * std::cos(cp), -std::sin(cp)), Vec3(0, 1, 0));
    // Read before the weapons, which may turn a standing kite, so melee and pose use the heading
    // the step began with.
    const Vec3 facing = FacingOf(p.yaw);
    // Without an anchor the muzzle is estimated from the body: 0.42 ahead, 0.28 to the right and
    // 1.15 up.
    const Vec3 muzzle = input.hasAnchor ? input.anchorPoint
                                        : p.pos + facing * 0.42f + Vec3(facing.y, -facing.x, 0.0f) * 0.28f + Vec3(0, 0, 1.15f);

    // Must run before UseWeapons, since both weapons shoot along the facing it sets.
    AimAndLockOn(input, eye, camDir, muzzle);
    const PlayerState s = p.state;
    UseWeapons(input, dt, muzzle, s);
    if (strikeContact) MeleeContact(facing);
    UpdateEnemies(dt);
    // Hits may append shards and boss bolts, and a hit that downs the kite resets the run.
    if (!UpdateShots(dt)) return;
    if (!UpdateBoss(dt)) return;
    UpdateShards(dt);
    SetPoseReadings(dt, facing, s);
}

}  // namespace Corvane
