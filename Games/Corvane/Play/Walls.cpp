// Wall runs: the probe, the attach rule, the wall states, kicks and pop-offs, the roof-side
// vault and the axis-separated box mover every state moves through.
#include <algorithm>
#include <cmath>

#include "Games/Corvane/Play/World.h"

namespace Corvane {

namespace {
// The wall and vault steps advance by this fixed time, so each call stands for 1/120 s whatever
// the frame rate.
constexpr float kDt = 1.0f / 120.0f;
constexpr float kDegrees = 57.29578f;
constexpr float kPi = 3.14159265f;

// Drops the height and scales to unit length: (3, 4, 9) becomes (0.6, 0.8, 0). A vector with
// almost no horizontal part gives zero instead of a division by a tiny length, and callers test
// for that.
Vec3 Flat(Vec3 v) {
    const float l = std::hypot(v.x, v.y);
    return l < 0.0001f ? Vec3(0.0f) : Vec3(v.x / l, v.y / l, 0.0f);
}
// Degrees counter-clockwise from +x, from -180 to 180: +y gives 90.
float Heading(Vec3 v) { return std::atan2(v.y, v.x) * kDegrees; }
float Dot2(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y; }
}  // namespace

// Looks for a climbable face, first at 0.92 m above the feet and then at 0.45 m, so a wall too low
// for the upper ray is still found. A direction with no horizontal part gives an empty hit.
RayHit World::ProbeWall(Vec3 direction, float distance, int32_t excludedBlock) const {
    const Vec3 d = Flat(direction);
    if (d == Vec3(0.0f)) return RayHit{};
    for (float up : {0.92f, 0.45f}) {
        RayHit hit = CastRay(player.pos + Vec3(0.0f, 0.0f, up), d, distance, true, excludedBlock);
        if (hit.hit && std::fabs(hit.normal.z) < 0.25f) return hit;
    }
    return RayHit{};
}

// Puts the player on the wall that was hit and picks the wall state from the angle of approach:
// head-on stops the player in a plant or catch, a slanted approach becomes a lateral run. The hit
// must be a real one with a sideways normal, since the position is taken from it.
void World::AttachWall(const RayHit& hit, Vec3 wish, bool fromAir) {
    Player& p = player;
    const Vec3 n = Flat(hit.normal);
    const float hs = p.HorizontalSpeed();
    Vec3 d;
    // The stick decides the heading, then the current motion. With neither, the heading is
    // straight into the wall, which makes h equal 1.
    if (std::hypot(wish.x, wish.y) > 0.1f) d = Flat(wish);
    else if (hs > 0.5f) d = Flat(p.vel);
    else d = -n;
    // Cosine of the angle between the heading and straight into the wall: 1 is head-on, 0.5 is 60
    // degrees off, and near 0 runs along it.
    const float h = Dot2(d, -n);

    // Gauge comes back only for an attach from the air after a wall kick, and once per block until
    // usedWalls is cleared. Leaving out lastWallId stops a player from refilling by kicking off
    // one wall and returning to it.
    if (fromAir && p.wallRefund && hit.blockId != p.lastWallId &&
        std::find(p.usedWalls.begin(), p.usedWalls.end(), hit.blockId) == p.usedWalls.end()) {
        p.usedWalls.push_back(hit.blockId);
        p.gauge = std::min(1.0f, p.gauge + tuning.gauge_kick_refund);
        ++stats.refunds;
        Push(6, hit.point);
    }
    // Taken before the plant branch below zeroes the velocity, or the speed of approach would be
    // lost.
    p.carrySpeed = std::min(travel.carry_cap, hs);
    p.wallId = hit.blockId;
    p.wallNormal = n;
    p.grounded = false;
    p.manualBalance = 1.0f;
    if (IsTurf()) {
        // Compares against the previous chain wall, so lastChainWall may be updated only after
        // this call.
        AwardTrick(h >= tuning.wall_vert_dot ? "WALL CLIMB" : "WALL RIDE", 220,
                   hit.blockId != p.lastChainWall ? 1 : 0, false);
        p.lastChainWall = hit.blockId;
    }
    // Leaves 0.03 m between the player's box and the face, so the box never starts a step
    // overlapping the wall.
    p.pos.x = hit.point.x + n.x * (tuning.radius + 0.03f);
    p.pos.y = hit.point.y + n.y * (tuning.radius + 0.03f);
    p.footTimer = p.phaseTimer = 0.0f;

    if (h >= tuning.wall_vert_dot) {
        SetState(fromAir ? PlayerState::WallCatch : PlayerState::WallPlant);
        p.vel = Vec3(0.0f);
        p.yaw = Heading(-n);
        ++stats.plants;
        Push(1, p.pos);
        return;
    }
    // The normal turned 90 degrees counter-clockwise: a wall facing (1, 0) has the tangent (0, 1).
    const Vec3 tangent(-n.y, n.x, 0.0f);
    const bool first = Dot2(tangent, d) >= 0.0f;
    p.latDir = first ? tangent : -tangent;
    p.latSide = first ? 1.0f : -1.0f;
    // Only the speed along the wall counts. The inner max keeps the upper bound from falling below
    // the lower one, which std::clamp requires.
    const float s = std::clamp(Dot2(p.vel, p.latDir), tuning.lat_speed, std::max(tuning.lat_speed, travel.carry_cap));
    p.carrySpeed = s;
    p.vel = p.latDir * s;
    p.vel.z = tuning.lat_up_initial;
    p.yaw = Heading(p.latDir);
    SetState(PlayerState::WallLateral);
    Push(2, p.pos, Vec3(0.0f), static_cast<int32_t>(p.latSide));
}

// Leaves the wall with fixed outward and upward speeds plus a part along it, scaled by g from -1
// to 1. The stick sets g. Without it a lateral run keeps its direction, and any other wall state
// kicks straight out.
void World::WallKick(Vec3 wish) {
    Player& p = player;
    const Vec3 n = p.wallNormal;
    const Vec3 tangent(-n.y, n.x, 0.0f);
    float g = 0.0f;
    if (std::hypot(wish.x, wish.y) > 0.1f) g = Dot2(wish, tangent);
    else if (p.state == PlayerState::WallLateral) g = Dot2(p.latDir, tangent);
    g = std::clamp(g, -1.0f, 1.0f);
    p.vel = tangent * (g * tuning.wall_kick_along) + n * tuning.wall_kick_out;
    p.vel.z = tuning.wall_kick_up;
    // Saved before wallId is cleared below. Together with wallRefund it lets the next attach tell
    // a new wall from this one.
    p.lastWallId = p.wallId;
    p.wallRefund = true;
    p.reattachTimer = tuning.wall_reattach_cd;
    p.wallId = -1;
    p.grounded = false;
    // Uses up the buffered press, so one press cannot trigger a second jump.
    p.jumpBuffer = 0.0f;
    p.yaw = Heading(p.vel);
    ++stats.wallKicks;
    SetState(PlayerState::WallKick);
    if (IsTurf()) AwardTrick("WALL KICK", 240, 1, false);
    Push(5, p.pos + Vec3(0.0f, 0.0f, 0.8f), n);
}

// Leaves the wall without a kick: the stick is ignored and wallRefund is not set here, so dropping
// off does not itself earn a gauge refund at the next wall.
void World::PopOff() {
    Player& p = player;
    const Vec3 n = p.wallNormal;
    p.vel = n * tuning.popoff_out;
    p.vel.z = tuning.popoff_up;
    ++stats.popOffs;
    p.lastWallId = p.wallId;
    p.wallId = -1;
    p.reattachTimer = 0.3f;
    p.grounded = false;
    SetState(PlayerState::MidWallPopOff);
    Push(7, p.pos + Vec3(0.0f, 0.0f, 0.8f), n);
}

// Starts a vault when there is a roof edge within reach. One ray checks that the space above the
// wall is open, a second drops from above the roof to find its surface. Nothing changes unless it
// returns true.
bool World::TryRoofSideVault(Vec3 wallNormal) {
    Player& p = player;
    const Vec3 n = Flat(wallNormal);
    const Vec3 d = -n;
    if (d == Vec3(0.0f)) return false;
    const float H = tuning.height + 0.65f;
    if (CastRay(p.pos + Vec3(0.0f, 0.0f, H), d, tuning.wall_probe_dist + 1.05f, false, -1).hit) return false;
    const Vec3 top = p.pos + d * tuning.vault_forward_inset + Vec3(0.0f, 0.0f, H + 0.35f);
    // The ray starts at H + 0.35 above the feet and is H + 1.0 long, so it ends 0.65 m below them.
    const RayHit floor = CastRay(top, Vec3(0.0f, 0.0f, -1.0f), H + 1.0f, false, -1);
    if (!floor.hit || floor.normal.z < 0.7f) return false;
    const float t = floor.point.z;
    // With a height of 1.7 m the roof may lie from 0.15 to 2.42 m above the feet. Lower is not a
    // vault, higher is out of reach.
    if (t < p.pos.z + 0.15f || t > p.pos.z + tuning.height + 0.72f) return false;
    p.vaultStart = p.pos;
    p.vaultTarget = Vec3(top.x, top.y, t + 0.02f);
    // Holds the outward normal, against the direction of travel. StepVault negates it to get the
    // way onto the roof.
    p.vaultDir = n;
    p.vaultYaw = Heading(d);
    p.yaw = p.vaultYaw;
    p.vel = d * 4.5f;
    SetState(PlayerState::RoofSideVault);
    p.grounded = false;
    p.wallId = -1;
    ++stats.sideVaults;
    Push(4, p.pos, n);
    return true;
}

// Moves along x, then y, then z, and pushes the box out of a block after each axis, which lets the
// player slide along a wall. The position is the middle of the feet. Overlap is tested only where
// an axis step ends, so a delta has to be short against the blocks. The result and the grounded
// flag are set anew on each call.
World::MoveResult World::MovePlayer(Vec3 delta) {
    Player& p = player;
    MoveResult result;
    const bool wasGrounded = p.grounded;
    const float r = tuning.radius, height = tuning.height;
    // Faces that merely touch are not an overlap. Otherwise the floor underfoot would block every
    // sideways move.
    constexpr float kTol = 0.0001f;
    auto overlapping = [&]() -> const Block* {
        for (const Block& b : level.blocks) {
            if (!b.solid) continue;
            const Vec3 lo = b.pos - b.size * 0.5f, hi = b.pos + b.size * 0.5f;
            if (p.pos.x + r > lo.x + kTol && p.pos.x - r < hi.x - kTol && p.pos.y + r > lo.y + kTol &&
                p.pos.y - r < hi.y - kTol && p.pos.z + height > lo.z + kTol && p.pos.z < hi.z - kTol)
                return &b;
        }
        return nullptr;
    };
    for (int axis = 0; axis < 2; ++axis) {
        if (delta[axis] == 0.0f) continue;
        p.pos[axis] += delta[axis];
        if (const Block* b = overlapping()) {
            // For a block centred at 5 with size 2, lo is 4, so a player of radius 0.4 moving
            // towards +x stops at 3.6.
            const float lo = b->pos[axis] - b->size[axis] * 0.5f, hi = b->pos[axis] + b->size[axis] * 0.5f;
            Vec3 normal(0.0f);
            if (delta[axis] > 0.0f) {
                p.pos[axis] = lo - r;
                normal[axis] = -1.0f;
            } else {
                p.pos[axis] = hi + r;
                normal[axis] = 1.0f;
            }
            p.vel[axis] = 0.0f;
            // The first contact is the one reported, so in a corner the x wall wins over the y
            // wall, though both stop the player.
            if (!result.hitWall) {
                result.hitWall = true;
                result.wallNormal = normal;
                result.blockId = b->id;
                result.climbable = b->climb;
            }
        }
    }
    if (delta.z != 0.0f) {
        p.pos.z += delta.z;
        if (const Block* b = overlapping()) {
            if (delta.z < 0.0f) {
                p.pos.z = b->pos.z + b->size.z * 0.5f;
                result.grounded = true;
                p.vel.z = 0.0f;
            } else {
                p.pos.z = b->pos.z - b->size.z * 0.5f - height;
                // Cuts off the rise under a ceiling but keeps a velocity that already points down.
                p.vel.z = std::min(p.vel.z, 0.0f);
            }
        }
    }
    // Holds a walking player to the floor over small drops: the ray starts 0.12 m above the feet
    // and is 0.28 m long, so it reaches 0.16 m below them. The velocity test keeps a jump from
    // being pulled back down.
    if (wasGrounded && !result.grounded && p.vel.z <= 0.0f) {
        const RayHit floor = CastRay(p.pos + Vec3(0.0f, 0.0f, 0.12f), Vec3(0.0f, 0.0f, -1.0f), 0.28f, false, -1);
        if (floor.hit && floor.normal.z > 0.7f) {
            p.pos.z = floor.point.z;
            result.grounded = true;
        }
    }
    p.grounded = result.grounded;
    return result;
}

// Runs one step of whichever wall state is active. In each a buffered jump is tested first, then a
// released dash, so a kick wins when both fall in one step. Leaving through WallKick or PopOff
// ends the step at once, because both clear the wall the rest relies on.
void World::StepWall(const KiteInput& input, Vec3 wish, float w) {
    Player& p = player;
    const Vec3 n = p.wallNormal;
    const Vec3 tangent(-n.y, n.x, 0.0f);
    const PlayerState s = p.state;

    if (s == PlayerState::WallPlant || s == PlayerState::WallCatch) {
        if (s == PlayerState::WallPlant) stats.longestPlant = std::max(stats.longestPlant, p.stateTime);
        if (p.jumpBuffer > 0.0f) return WallKick(wish);
        if (!input.dashHeld) return PopOff();
        // A plant and a catch wait for different times, then go on to different states: the plant
        // through a launch, the catch straight to the sprint.
        const float hold = s == PlayerState::WallPlant ? tuning.wall_plant_time : tuning.wall_catch_time;
        if (p.stateTime >= hold) {
            SetState(s == PlayerState::WallPlant ? PlayerState::WallLaunch : PlayerState::WallSprintVJet);
            p.footTimer = 0.0f;
            ++stats.launches;
            Push(2, p.pos);
        }
        return;
    }

    if (s == PlayerState::WallLaunch || s == PlayerState::WallSprintVJet) {
        if (p.jumpBuffer > 0.0f) return WallKick(wish);
        if (!input.dashHeld) return PopOff();
        p.gauge -= tuning.gauge_drain_wall * kDt;
        p.gaugeRefillDelay = tuning.gauge_refill_delay;
        // An empty gauge is pinned at zero, marks the player exhausted and drops them off the
        // wall.
        if (p.gauge <= 0.0f) {
            p.gauge = 0.0f;
            p.exhausted = true;
            return PopOff();
        }
        if (TryRoofSideVault(n)) return;
        float scale = 1.0f;
        if (p.state == PlayerState::WallLaunch) {
            if (p.stateTime >= tuning.wall_launch_time) {
                SetState(PlayerState::WallSprintVJet);
                // Starts three quarters through a step, so the first footfall comes after a
                // quarter of the interval.
                p.footTimer = 0.75f * tuning.wall_step_interval;
            } else {
                // Climb speed ramps up to full during the launch: with a launch scale of 0.4,
                // halfway through gives 0.4 + 0.6 x 0.5 = 0.7.
                scale = tuning.wall_launch_scale + (1.0f - tuning.wall_launch_scale) * (p.stateTime / tuning.wall_launch_time);
            }
        }
        p.vel = tangent * (Dot2(wish, tangent) * tuning.wall_steer_speed);
        p.vel.z = scale * tuning.wall_climb_speed;
        // Finds the wall again each step, since it may end or its block may move. The hit then
        // sets the distance from the face before the move.
        const RayHit hit = CastRay(p.pos + Vec3(0.0f, 0.0f, 0.75f), -n, tuning.wall_probe_dist + 0.35f, true, -1);
        if (!hit.hit) {
            if (!TryRoofSideVault(n)) PopOff();
            return;
        }
        p.pos.x = hit.point.x + n.x * (tuning.radius + 0.03f);
        p.pos.y = hit.point.y + n.y * (tuning.radius + 0.03f);
        MovePlayer(p.vel * kDt);
        // MovePlayer writes this flag, but a wall state always counts as off the ground.
        p.grounded = false;
        p.yaw = Heading(-n);
        // Half a turn of phase per footfall, so a left and a right step make one full cycle.
        p.runPhase += kPi * kDt / tuning.wall_step_interval;
        if (p.state == PlayerState::WallSprintVJet) {
            ++stats.vjetSteps;
            p.footTimer += kDt;
            if (p.footTimer >= tuning.wall_step_interval) {
                // Subtracting the interval keeps the remainder, so the rhythm does not drift as it
                // would if the timer were zeroed.
                p.footTimer -= tuning.wall_step_interval;
                ++stats.sparks;
                ++p.footCount;
                const float side = (p.footCount & 1) ? 1.0f : -1.0f;
                Push(3, p.pos + Vec3(0.0f, 0.0f, 0.45f) + n * (0.85f * tuning.radius) + tangent * (0.16f * side), n,
                     static_cast<int32_t>(side));
            }
        }
        return;
    }

    // WallLateral.
    if (p.jumpBuffer > 0.0f) return WallKick(wish);
    if (!input.dashHeld || p.stateTime >= tuning.lat_max_time) return PopOff();
    p.gauge -= tuning.gauge_drain_lateral * kDt;
    p.gaugeRefillDelay = tuning.gauge_refill_delay;
    if (p.gauge <= 0.0f) {
        p.gauge = 0.0f;
        p.exhausted = true;
        return PopOff();
    }
    // The first test also keeps the division away from zero. 0.86 is the cosine of about 31
    // degrees, so pushing the stick nearly straight in turns the run into a climb.
    if (w > 0.25f && Dot2(wish, -n) / w > 0.86f) {
        SetState(PlayerState::WallSprintVJet);
        p.yaw = Heading(-n);
        return;
    }
    if (TryRoofSideVault(n)) return;
    // Runs from 0 up to just below 1, because reaching lat_max_time has already ended the run
    // above.
    const float k = p.stateTime / tuning.lat_max_time;
    // The carried speed fades with time but never below lat_speed: 12 with a loss of 4 per second
    // is 10 after half a second.
    const float speed = std::max(tuning.lat_speed, p.carrySpeed - p.stateTime * travel.coast_loss);
    p.vel = p.latDir * speed;
    p.vel.z = tuning.lat_up_initial + (tuning.lat_up_end - tuning.lat_up_initial) * k;
    const RayHit hit = CastRay(p.pos + Vec3(0.0f, 0.0f, 0.85f), -n, tuning.wall_probe_dist + 0.45f, true, -1);
    if (!hit.hit) {
        // Past the end of the wall the run becomes a jump that keeps its speed along the wall and
        // gets at least 3.2 upwards.
        SetState(PlayerState::DashJump);
        p.wallId = -1;
        p.vel.z = std::max(p.vel.z, 3.2f);
        return;
    }
    p.pos.x = hit.point.x + n.x * (tuning.radius + 0.04f);
    p.pos.y = hit.point.y + n.y * (tuning.radius + 0.04f);
    const MoveResult moved = MovePlayer(p.vel * kDt);
    if (moved.grounded) {
        SetState(PlayerState::GroundDash);
        p.wallId = -1;
        // Touching the ground makes every wall eligible for a gauge refund again.
        p.usedWalls.clear();
        return;
    }
    p.yaw = Heading(p.latDir);
    p.runPhase += kPi * kDt / tuning.wall_step_interval;
    ++stats.lateralSteps;
    stats.lateralMetres += tuning.lat_speed * kDt;
    p.footTimer += kDt;
    if (p.footTimer >= tuning.wall_step_interval) {
        p.footTimer -= tuning.wall_step_interval;
        ++stats.sparks;
        ++p.footCount;
        Push(3, p.pos + Vec3(0.0f, 0.0f, 0.55f) + n * (0.85f * tuning.radius), n, (p.footCount & 1) ? 1 : -1);
    }
}

// Places the player on a fixed path from vaultStart to vaultTarget, without collision tests, and
// hands over to a ground state at the end.
void World::StepVault(const KiteInput& input, float w) {
    Player& p = player;
    const float s = std::min(p.stateTime / tuning.vault_duration, 1.0f);
    // Horizontal motion waits for the first 14 percent, then eases in and out: at s = 0.57, u is
    // 0.5 and half the distance is covered.
    const float u = std::clamp((s - 0.14f) / 0.86f, 0.0f, 1.0f);
    const float blend = (3.0f - 2.0f * u) * u * u;
    p.pos.x = p.vaultStart.x + (p.vaultTarget.x - p.vaultStart.x) * blend;
    p.pos.y = p.vaultStart.y + (p.vaultTarget.y - p.vaultStart.y) * blend;
    // The height is gained in the first 34 percent, fast at first, so the body rises ahead of the
    // move over the edge. The sine arc added below is zero at both ends.
    const float rise = 1.0f - std::pow(1.0f - std::min(s / 0.34f, 1.0f), 2.4f);
    p.pos.z = p.vaultStart.z + (p.vaultTarget.z - p.vaultStart.z) * rise + std::sin(kPi * s) * tuning.vault_arc_height;
    p.yaw = p.vaultYaw;
    if (s > 0.75f) p.gauge = std::min(1.0f, p.gauge + tuning.gauge_refill_ground * kDt);
    if (s < 1.0f) return;
    // Lands exactly on the target, clear of rounding left by the curve.
    p.pos = p.vaultTarget;
    p.grounded = true;
    p.usedWalls.clear();
    p.landingPulse = 0.7f;
    // Read after the refill above, so gauge won back during the vault counts towards dashing on.
    const bool dash = input.dashHeld && p.gauge > tuning.gauge_min_engage;
    SetState(dash ? PlayerState::GroundDash : PlayerState::Ground);
    const Vec3 d = -p.vaultDir;
    // Holding dash keeps the better of dash speed and carried speed, scaled by vault_carry, even
    // when the gauge is too low for GroundDash. Otherwise the stick sets a running speed.
    const float speed = input.dashHeld ? travel.vault_carry * std::max(tuning.dash_speed, p.carrySpeed) : w * tuning.run_speed;
    p.vel = Vec3(d.x * speed, d.y * speed, 0.0f);
    p.manualBalance = 1.0f;
    ++stats.vaults;
    if (IsTurf()) AwardTrick("ROOF VAULT", 260, 1, false);
    Push(8, p.pos);
}

}  // namespace Corvane
