// The kite's fixed step: clocks, timers, tricks, the strike, the roll, the dive kick, tagging,
// ground and air movement, falling out and the props it bumps.
#include <algorithm>
#include <cmath>

#include "Games/Corvane/Play/World.h"

namespace Corvane {

namespace {
// One simulation step. Every rate in this file is multiplied by it, while the bare per-step
// amounts (0.0025, 0.0075, 0.0375) already assume 120 steps a second.
constexpr float kDt = 1.0f / 120.0f;
constexpr float kDegrees = 57.29578f;
constexpr float kPi = 3.14159265f;

// Clamping makes an expired timer exactly zero, which the tests for "> 0" and "<= 0" throughout
// the step depend on.
void CountDown(float& t) { t = std::max(0.0f, t - kDt); }
float Heading(Vec3 v) { return std::atan2(v.y, v.x) * kDegrees; }
Vec3 FacingOf(float yaw) { return Vec3(std::cos(yaw / kDegrees), std::sin(yaw / kDegrees), 0.0f); }
float Len(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
bool GroundState(PlayerState s) {
    return s == PlayerState::Ground || s == PlayerState::GroundDash || s == PlayerState::Manual;
}
}  // namespace

// Restarting stateTime matters as much as the state itself: the roll, the dive, the wall kick and
// the pop-off measure their length with it. Calling this again for the current state would start
// that clock over, so callers check first where it matters.
void World::SetState(PlayerState state) {
    player.state = state;
    player.stateTime = 0.0f;
}

// Closes a fraction of the remaining angle each step, so the turn eases in. A rate of 12 gives k =
// 0.1, a tenth of the gap per step; the cap at 1 keeps a high rate from swinging past the heading.
void World::TurnToward(float heading, float rate) {
    const float k = std::min(rate * kDt, 1.0f);
    player.yaw = WrapDegrees(player.yaw + WrapDegrees(heading - player.yaw) * k);
}

// Direction is fixed here and reused by StepRoll, so the stick can't bend a roll once it has
// begun. With the stick near rest (w up to 0.12) the kite rolls the way it faces.
void World::StartRoll(Vec3 wish, float w) {
    Player& p = player;
    p.rollDir = w > 0.12f ? wish / w : FacingOf(p.yaw);
    p.yaw = Heading(p.rollDir);
    p.rollCooldown = tuning.roll_cooldown;
    // The larger value wins, so a roll can't shorten protection that is already running. The extra
    // 0.06 s outlasts the roll itself.
    p.invulnTimer = std::max(p.invulnTimer, tuning.roll_duration + 0.06f);
    // Clearing contactTimer cancels a blow that was still on its way. StepPlayer reads that timer
    // after the roll starts, so the blow can't land in this step either.
    p.strikeTimer = p.contactTimer = 0.0f;
    p.vel.x = p.rollDir.x * tuning.roll_speed;
    p.vel.y = p.rollDir.y * tuning.roll_speed;
    SetState(PlayerState::DodgeRoll);
    ++stats.rolls;
    Push(24, p.pos + Vec3(0.0f, 0.0f, 0.2f));
}

void World::StepRoll(const KiteInput& input, float w) {
    Player& p = player;
    const float u = std::min(p.stateTime / tuning.roll_duration, 1.0f);
    // Speed falls in a straight line from 1.12 to 0.62 of roll_speed; halfway through, at u = 0.5,
    // it is 0.87.
    const float speed = tuning.roll_speed * (1.12f + (0.62f - 1.12f) * u);
    p.vel.x = p.rollDir.x * speed;
    p.vel.y = p.rollDir.y * speed;
    if (!p.grounded) p.vel.z = std::max(p.vel.z - tuning.fall_gravity * kDt, -tuning.max_fall_speed);
    else p.vel.z = 0.0f;
    MovePlayer(p.vel * kDt);
    if (u < 1.0f) return;
    if (p.grounded) {
        // A held dash carries straight on out of the roll, but only under the conditions that
        // would let a new dash start: enough gauge, not exhausted and the stick pushed.
        const bool dash = input.dashHeld && !p.exhausted && p.gauge > tuning.gauge_min_engage && w > 0.1f;
        SetState(dash ? PlayerState::GroundDash : PlayerState::Ground);
    } else {
        SetState(PlayerState::Air);
    }
}

// Moves first and tests for hits from the new position. Targets are tried in a fixed order, boss,
// enemies, relays, then crates, and the first one in reach ends the step, so a dive strikes a
// single target and rebounds once.
void World::StepDive(Vec3 wish) {
    Player& p = player;
    const MoveResult moved = MovePlayer(p.vel * kDt);
    const Vec3 body = p.pos + Vec3(0.0f, 0.0f, 0.85f);
    const float dmg = tuning.divekick_dmg;
    if (boss.active && boss.alive) {
        const Vec3 back = boss.BackCorePoint();
        if (Len(body - back) < 1.45f || Len(body - boss.CorePoint()) < boss.radius + 0.72f) {
            const Vec3 f = boss.Facing();
            const Vec3 off(p.pos.x - boss.pos.x, p.pos.y - boss.pos.y, 0.0f);
            const float ol = std::hypot(off.x, off.y);
            // Offset and facing are compared by the cosine between them. Below -0.22 the kite
            // stands more than about 103 degrees away from the boss's facing; within 0.05 of its
            // centre there is no usable direction, and the result is false.
            const bool behind = ol > 0.05f && (off.x * f.x + off.y * f.y) / ol < -0.22f;
            const float dl = std::hypot(p.diveDir.x, p.diveDir.y);
            // True when the dive travels roughly the way the boss is facing, within about 81
            // degrees. The length guard covers a dive that points straight down and has no
            // horizontal part.
            const bool headOn = dl > 0.0001f && (p.diveDir.x * f.x + p.diveDir.y * f.y) / dl > 0.15f;
            const Vec3 at = Len(body - back) < 1.45f ? back : body;
            HitBoss(dmg, at, p.diveDir, true, behind || headOn);
            DiveRebound(at, wish);
            return;
        }
    }
    for (Enemy& e : enemies) {
        if (!e.active || Len(body - e.TargetPoint()) >= e.radius + 0.72f) continue;
        // The point is read before the damage is dealt, so the rebound uses where the target was
        // when it was struck.
        const Vec3 at = e.TargetPoint();
        DamageEnemy(e, dmg, p.diveDir, true);
        DiveRebound(at, wish);
        return;
    }
    for (Relay& r : relays) {
        if (!r.alive || Len(body - r.TargetPoint()) >= r.radius + 0.78f) continue;
        const Vec3 at = r.TargetPoint();
        DamageRelay(r, dmg, p.diveDir);
        DiveRebound(at, wish);
        return;
    }
    for (PropState& prop : props) {
        if (!prop.alive || !prop.crate || Len(body - prop.pos) >= prop.r + 0.75f) continue;
        SmashCrate(prop);
        DiveRebound(prop.pos, wish);
        return;
    }
    // Reached only when nothing was struck. Ground, a wall or 0.65 s (about 78 steps) ends the
    // dive, and 35 percent of its velocity is kept.
    if (p.grounded || moved.hitWall || p.stateTime >= 0.65f) {
        p.landingPulse = 1.0f;
        p.vel *= 0.35f;
        SetState(p.grounded ? PlayerState::Ground : PlayerState::Air);
        Push(8, p.pos, Vec3(0.0f), 1);
    }
}

// Holds the kite still while the strokes are entered, and ends on a finished pattern, a jump press
// or a spot that is no longer valid. Protection is topped up to at least 0.25 s each step, so that
// much remains after the last one.
void World::StepTagging(const KiteInput& input) {
    Player& p = player;
    p.vel = Vec3(0.0f);
    p.invulnTimer = std::max(p.invulnTimer, 0.25f);
    // The index must fit both the level's spots and their states, and the spot must still be
    // untagged. These tests come first in the chain because the final one indexes tagStates.
    const bool valid = activeTag >= 0 && activeTag < static_cast<int32_t>(level.tag_spots.size()) &&
                       activeTag < static_cast<int32_t>(tagStates.size()) && !tagStates[activeTag].tagged;
    bool done = !valid || input.jumpPressed;
    bool complete = false;
    if (!done && input.tagDirection >= 0 && input.tagDirection <= 3) {
        const TagSpot& spot = level.tag_spots[activeTag];
        if (tagStroke < static_cast<int32_t>(spot.pattern.size()) && spot.pattern[tagStroke] == input.tagDirection) {
            ++tagStroke;
            Push(44, spot.pos + spot.normal * 0.35f, Vec3(0.0f), tagStroke);
            if (tagStroke >= static_cast<int32_t>(spot.pattern.size())) done = complete = true;
        } else {
            // A wrong stroke only starts the error timer; tagStroke keeps its place, so the
            // pattern resumes at the stroke that was missed.
            tagError = 0.28f;
        }
    }
    if (!done) return;
    // activeTag is cleared before the spot is used for the last time, so its index is saved for
    // the push-off and for CompleteTag.
    const int32_t index = activeTag;
    activeTag = -1;
    SetState(p.grounded ? PlayerState::Ground : PlayerState::Air);
    if (valid) {
        const Vec3 n = level.tag_spots[index].normal;
        // The spot's normal points away from its surface, so the kite is pushed off it, with a
        // small hop when airborne. A jump out of an unfinished tag gets the same push.
        p.vel = Vec3(n.x * 3.8f, n.y * 3.8f, p.grounded ? 0.0f : 3.2f);
    }
    if (complete) CompleteTag(index);
}

// Runs after the kite has moved, so contact is measured from its new position. Each live prop is
// kicked or nudged first and then takes its own physics step, so a fresh kick already moves it in
// this step.
void World::PropBumps(bool strikeContact) {
    Player& p = player;
    const Vec3 facing = FacingOf(p.yaw);
    const float hs = p.HorizontalSpeed();
    auto bump = [&](PropState& prop, float strength) {
        Vec3 to(prop.pos.x - p.pos.x, prop.pos.y - p.pos.y, 0.0f);
        const float tl = std::hypot(to.x, to.y);
        // Almost on top of the prop the direction between the two means nothing, so the facing
        // stands in for it.
        to = tl < 0.05f ? facing : to / tl;
        // Facing outweighs the offset, so props fly forward. Even one directly behind gives -0.45
        // + 0.55 = 0.1 along the facing, which normalises to straight ahead.
        Vec3 d = to * 0.45f + facing * 0.55f;
        const float dl = std::hypot(d.x, d.y);
        d = dl > 0.0001f ? d / dl : facing;
        prop.vel = Vec3(d.x * tuning.kick_impulse_h * strength, d.y * tuning.kick_impulse_h * strength,
                        strength * tuning.kick_impulse_up);
        Push(11, prop.pos);
    };
    for (PropState& prop : props) {
        if (!prop.alive) continue;
        prop.prevPos = prop.pos;
        const float horizontal = std::hypot(prop.pos.x - p.pos.x, prop.pos.y - p.pos.y);
        if (strikeContact && horizontal < tuning.kick_range && std::fabs(prop.pos.z - (p.pos.z + 0.45f)) <= 1.1f) {
            if (prop.crate) {
                SmashCrate(prop);
                // A smashed crate skips the bump and the physics below.
                continue;
            }
            // A plain touch moves a prop only above a speed of 2.2 and at 0.65 strength, so
            // leaning on one leaves it where it is.
            bump(prop, 1.0f);
        } else if (horizontal < tuning.radius + prop.r + 0.14f && std::fabs(prop.pos.z - (p.pos.z + 0.45f)) < 0.75f &&
                   hs > 2.2f) {
            bump(prop, 0.65f);
        }
        prop.vel.z -= 22.0f * kDt;
        prop.pos += prop.vel * kDt;
        prop.spin += 4.5f * std::hypot(prop.vel.x, prop.vel.y) * kDt;
        const float g = GroundBelow(prop.pos, 8.0f);
        if (prop.pos.z - prop.r <= g) {
            prop.pos.z = g + prop.r;
            // Impacts faster than 1.4 bounce back at 45 percent: -4 becomes 1.8. Slower ones, such
            // as -1, become zero, so the prop comes to rest instead of jittering.
            prop.vel.z = prop.vel.z < -1.4f ? -0.45f * prop.vel.z : 0.0f;
            // Exponential drag while touching the ground; after a full second about 4 percent of
            // the sliding speed is left.
            const float k = std::exp(-3.2f * kDt);
            prop.vel.x *= k;
            prop.vel.y *= k;
        }
        for (int axis = 0; axis < 2; ++axis) {
            // The play area runs from -54 to 54 in x and from -40 to 62 in y. A prop that crosses
            // an edge is put back on it and returns at half speed.
            const float lo = axis == 0 ? -54.0f : -40.0f, hi = axis == 0 ? 54.0f : 62.0f;
            if (prop.pos[axis] < lo || prop.pos[axis] > hi) {
                prop.pos[axis] = std::clamp(prop.pos[axis], lo, hi);
                prop.vel[axis] *= -0.5f;
            }
        }
    }
}

// Returns false when the step must stop at once, and StepPlayer then skips the props and combat. A
// respawn on a route returns true, so those still run with the kite at its new place.
bool World::FallOut() {
    Player& p = player;
    // Comparing the previous height with the current one fires this once, on the step that crosses
    // -2.6, and not on each step below it.
    if (p.prevPos.z >= -2.6f && p.pos.z < -2.6f) Push(38, Vec3(p.pos.x, p.pos.y, -2.92f));
    if (p.pos.z < -3.0f) {
        if (IsTurf()) {
            BailChain();
            // prevPos moves along with pos, so the return doesn't count as travel between two
            // steps.
            p.pos = p.prevPos = p.safePos + Vec3(0.0f, 0.0f, 0.15f);
            p.yaw = p.safeYaw;
            p.vel = Vec3(0.0f);
            p.grounded = true;
            SetState(PlayerState::Ground);
            p.manualBalance = 1.0f;
            p.railIndex = -1;
            p.wallId = -1;
            return false;
        }
        if (!level.HasRoute()) {
            ResetRun();
            return false;
        }
        const int32_t bestFlow = p.bestFlow;
        // A fresh Player clears every timer, state and wall record at once, so whatever has to
        // survive the fall must be saved before this and put back after it, as bestFlow is.
        p = Player{};
        p.bestFlow = bestFlow;
        p.hp = p.maxHp = tuning.player_max_hp;
        // stopIndex counts from one, with zero meaning that no stop has been reached: 2 respawns
        // at stops[1], and 0 at the level's spawn.
        if (stopIndex > 0 && stopIndex <= static_cast<int32_t>(level.delivery.stops.size())) {
            const DeliveryStop& stop = level.delivery.stops[stopIndex - 1];
            p.pos = stop.at;
            p.yaw = stop.yawGiven ? stop.yaw : level.spawn_yaw;
        } else {
            p.pos = level.spawn;
            p.yaw = level.spawn_yaw;
        }
        p.prevPos = p.pos;
        p.shownYaw = p.yaw;
        p.facing = FacingOf(p.yaw);
        p.grounded = true;
        ++falls;
        lastMoveKind.clear();
        focusTimer = 0.0f;
        if (stopIndex == 1) grindFlag = false;
        recoveryTimer = level.delivery.recovery_hint;
    }
    stats.highest = std::max(stats.highest, p.pos.z);
    return true;
}

// Order matters here: state and velocity are settled first, then a jump may replace them, then the
// kite moves, and last come landing and wall attachment. strikeContact is a reference so that a
// jump can withdraw the blow before StepPlayer hands it to the props and combat.
void World::StepGroundAir(const KiteInput& input, Vec3 wish, float w, bool& strikeContact) {
    Player& p = player;
    const Vec3 facing = FacingOf(p.yaw);
    const Vec3 wishDir = w > 0.0001f ? wish / w : Vec3(0.0f);
    const bool wasGrounded = p.grounded;
    float hs = p.HorizontalSpeed();

    // Being grounded isn't enough; the state must fit as well. A grounded kite still in WallKick,
    // for example, takes the air branch.
    if (p.grounded && (GroundState(p.state) || static_cast<uint32_t>(p.state) > 16)) {
        // Refilled on every ground step and run down in the air, this timer is the sole permission
        // to jump, both from the ground and shortly after leaving an edge.
        p.coyoteTimer = tuning.coyote_time;
        p.usedWalls.clear();
        p.wallRefund = false;
        p.lastWallId = -1;
        if (IsTurf() && p.pos.z >= -0.25f) {
            // FallOut puts the kite back at this spot, so it is recorded only on ground no lower
            // than -0.25.
            p.safePos = p.pos;
            p.safeYaw = p.yaw;
        }
        const bool chain = chainPoints > 0;
        if (IsTurf() && input.manualHeld && p.manualBalance > 0.06f && (chain || hs > 3.2f || w > 0.1f)) {
            if (p.state != PlayerState::Manual) {
                SetState(PlayerState::Manual);
                p.footTimer = 0.0f;
                if (chain) {
                    AwardTrick("JET MANUAL", 160, 1, false);
                    ++stats.manuals;
                }
                Push(9, p.pos);
            }
            // The balance drains by 0.3 a second, so a manual started at 1 reaches the 0.06 limit
            // after about 3.1 s. Outside a manual it refills three times as fast.
            p.manualBalance = std::max(0.0f, p.manualBalance - 0.0025f);
            // Holding the timer at 0.55 keeps a chain open for as long as the manual lasts; the
            // countdown further down skips this state.
            if (chain) chainTimer = 0.55f;
            if (input.dashHeld && p.gauge > 0.05f) {
                p.gauge = std::max(0.0f, p.gauge - 0.8f * tuning.gauge_drain_dash * kDt);
                p.gaugeRefillDelay = 0.35f;
            } else if (p.gaugeRefillDelay > 0.0f) {
                CountDown(p.gaugeRefillDelay);
            } else {
                p.gauge = std::min(1.0f, p.gauge + 0.45f * tuning.gauge_refill_ground * kDt);
            }
        } else if (input.dashHeld && !p.exhausted && w > 0.1f &&
                   (p.gauge > tuning.gauge_min_engage || p.state == PlayerState::GroundDash)) {
            if (p.state != PlayerState::GroundDash) {
                SetState(PlayerState::GroundDash);
                p.footTimer = 0.0f;
                Push(9, p.pos);
            }
            p.gauge -= tuning.gauge_drain_dash * kDt;
            p.gaugeRefillDelay = tuning.gauge_refill_delay;
            if (p.gauge <= 0.0f) {
                p.gauge = 0.0f;
                // Blocks another dash until the button is let go, which StepPlayer checks each
                // step. Without it a held button would dash again as soon as a little gauge had
                // returned.
                p.exhausted = true;
                SetState(PlayerState::Ground);
            }
        } else {
            if (p.state != PlayerState::Ground) SetState(PlayerState::Ground);
            p.manualBalance = std::min(1.0f, p.manualBalance + 0.0075f);
            if (p.gaugeRefillDelay > 0.0f) CountDown(p.gaugeRefillDelay);
            else p.gauge = std::min(1.0f, p.gauge + tuning.gauge_refill_ground * kDt);
        }
        if (IsTurf() && p.state != PlayerState::Manual && chainPoints > 0) {
            chainTimer -= kDt;
            if (chainTimer <= 0.0f) BankChain();
        }

        float target = p.state == PlayerState::GroundDash ? tuning.dash_speed : tuning.run_speed;
        if (p.state == PlayerState::Manual)
            target = input.dashHeld && p.gauge > 0.05f ? tuning.dash_speed * 1.15f : std::clamp(hs, 8.8f, 15.5f);
        if ((p.state == PlayerState::GroundDash || p.state == PlayerState::Manual) && w > 0.1f) {
            // Speed already carried along the stick, up to carry_cap, raises the target and loses
            // coast_loss per second. If coast_loss were 3, a speed of 15 would aim for 14.975 in
            // the next step, so surplus speed fades instead of being braked away.
            const float carried = std::min(p.vel.x * wishDir.x + p.vel.y * wishDir.y, travel.carry_cap) -
                                  travel.coast_loss * kDt;
            target = std::max(target, carried);
        }
        Vec3 tv(0.0f);
        if (w > 0.08f) tv = wishDir * (target * std::min(w, 1.0f));
        else if (p.state == PlayerState::Manual) tv = facing * target;
        const float maxChange = (w > 0.05f ? tuning.ground_accel : tuning.ground_brake) * kDt;
        Vec3 dv(tv.x - p.vel.x, tv.y - p.vel.y, 0.0f);
        const float dl = std::hypot(dv.x, dv.y);
        // The change is limited as a vector, so turning, speeding up and stopping all share one
        // limit, and the final step lands exactly on the target.
        if (dl > maxChange) dv *= maxChange / dl;
        p.vel.x += dv.x;
        p.vel.y += dv.y;
        p.vel.z = 0.0f;
        hs = p.HorizontalSpeed();

        // A skid needs speed and a stick pushed more than about 125 degrees away from the motion.
        // While skidTimer runs, the kite doesn't turn toward its velocity.
        if (hs > 6.2f && w > 0.35f && !p.lockActive && p.skidTimer <= 0.0f && p.strikeTimer <= 0.0f &&
            (p.vel.x * wishDir.x + p.vel.y * wishDir.y) / hs < -0.58f) {
            p.skidTimer = 0.26f;
            Push(10, p.pos + Vec3(0.0f, 0.0f, 0.08f));
        }
        TargetInfo info;
        // DescribeTarget fills info as part of the condition, so info is used only when it
        // succeeds. A target within 0.25 gives no steady heading and is passed over.
        if (p.state == PlayerState::Ground && p.lockActive && DescribeTarget(p.lockTarget, info) &&
            std::hypot(info.point.x - p.pos.x, info.point.y - p.pos.y) > 0.25f) {
            TurnToward(Heading(info.point - p.pos), 1.35f * tuning.turn_rate);
        } else if (hs > 0.4f && p.skidTimer <= 0.0f) {
            TurnToward(Heading(p.vel), tuning.turn_rate);
        }
        p.runPhase += p.state == PlayerState::GroundDash ? 15.5f * kDt : 1.95f * hs * kDt;
        if (p.state == PlayerState::GroundDash || p.state == PlayerState::Manual) {
            const float interval = p.state == PlayerState::GroundDash ? tuning.wall_step_interval : 0.13f;
            p.footTimer += kDt;
            if (p.footTimer >= interval) {
                // Subtracting the interval instead of zeroing the timer keeps the remainder, so
                // footfalls stay evenly spaced over time.
                p.footTimer -= interval;
                ++p.footCount;
                Push(3, p.pos + Vec3(0.0f, 0.0f, 0.12f), Vec3(0.0f), (p.footCount & 1) ? 1 : -1);
            }
        }
    } else {
        if (GroundState(p.state)) SetState(PlayerState::Air);
        CountDown(p.coyoteTimer);
        // Outside a dash jump the limit is the larger of run speed and current speed, so a faster
        // kite gains nothing from the stick but isn't slowed either. With run_speed 9, a speed of
        // 8.9 can gain at most 0.1, and a speed of 12 gains none.
        const float limit = p.state == PlayerState::DashJump ? tuning.dash_jump_boost * tuning.dash_speed
                                                             : std::max(tuning.run_speed, hs);
        if (w > 0.05f) {
            const float gain = std::min(w * tuning.air_accel * kDt, std::max(0.0f, limit - hs));
            p.vel.x += wishDir.x * gain;
            p.vel.y += wishDir.y * gain;
        }
        p.vel.z -= (p.vel.z > 0.0f ? tuning.gravity : tuning.fall_gravity) * kDt;
        p.vel.z = std::max(p.vel.z, -tuning.max_fall_speed);
        if (p.state == PlayerState::MidWallPopOff && p.stateTime >= tuning.popoff_time) SetState(PlayerState::Air);
        if (p.state == PlayerState::WallKick && p.stateTime >= tuning.wall_kick_flip_time) SetState(PlayerState::Air);
        hs = p.HorizontalSpeed();
        if (hs > 0.8f && p.state != PlayerState::MidWallPopOff) TurnToward(Heading(p.vel), 0.7f * tuning.turn_rate);
    }

    bool jumped = false;
    // Both timers must be running: a press slightly before landing and one slightly after an edge
    // each count as a jump. Zeroing the two together below makes one press give one jump.
    if (p.jumpBuffer > 0.0f && p.coyoteTimer > 0.0f) {
        if (p.state == PlayerState::GroundDash || p.state == PlayerState::Manual) {
            p.vel.z = tuning.dash_jump_vel;
            p.vel.x *= tuning.dash_jump_boost;
            p.vel.y *= tuning.dash_jump_boost;
            SetState(PlayerState::DashJump);
        } else {
            p.vel.z = tuning.jump_vel;
            SetState(PlayerState::Air);
        }
        p.strikeTimer = p.contactTimer = 0.0f;
        p.coyoteTimer = p.jumpBuffer = 0.0f;
        p.grounded = false;
        strikeContact = false;
        jumped = true;
    }

    // Taken after the jump has cleared grounded, so comparing it with the result of MovePlayer
    // tells a real landing from staying on the ground.
    const bool before = p.grounded;
    MovePlayer(p.vel * kDt);
    (void)wasGrounded;
    if (p.grounded && !before) {
        p.landingPulse = 1.0f;
        ++stats.landings;
        if (IsTurf() && input.manualHeld && p.manualBalance > 0.08f) {
            SetState(PlayerState::Manual);
            if (chainPoints > 0) {
                AwardTrick("JET MANUAL", 160, 1, false);
                ++stats.manuals;
            }
        } else if (input.dashHeld && !p.exhausted && p.gauge > tuning.gauge_min_engage && w > 0.1f) {
            SetState(PlayerState::GroundDash);
        } else {
            SetState(PlayerState::Ground);
        }
        Push(8, p.pos, Vec3(0.0f, 0.0f, 1.0f));
    } else if (!p.grounded && !jumped && GroundState(p.state)) {
        SetState(PlayerState::Air);
    }

    if (input.dashHeld && !p.exhausted && p.gauge > tuning.gauge_min_engage &&
        (p.state == PlayerState::GroundDash || p.state == PlayerState::Manual ||
         (!p.grounded && p.state != PlayerState::MidWallPopOff))) {
        const Vec3 dir = w > 0.1f ? wishDir : FacingOf(p.yaw);
        // For as long as reattachTimer runs, the wall just left is hidden from the probes, so the
        // kite can't stick straight back onto it.
        const int32_t exclude = p.reattachTimer > 0.0f ? p.lastWallId : -1;
        Vec3 used = dir;
        RayHit hit = ProbeWall(dir, tuning.wall_probe_dist, exclude);
        if (!hit.hit && w > 0.1f) {
            // When nothing lies ahead, one side is probed and then the other: for a direction of
            // (1, 0) that is (0, -1), then (0, 1). This needs a pushed stick.
            used = Vec3(dir.y, -dir.x, 0.0f);
            hit = ProbeWall(used, tuning.wall_probe_dist, exclude);
            if (!hit.hit) {
                used = -used;
                hit = ProbeWall(used, tuning.wall_probe_dist, exclude);
            }
        }
        if (hit.hit) {
            const float nl = std::hypot(hit.normal.x, hit.normal.y);
            // Is 1 when the probe meets the wall squarely and near 0 when it grazes. A grounded
            // kite has to meet the wall squarely enough, so running beside it doesn't attach; an
            // airborne one takes any hit.
            const float headOn = nl > 0.0001f ? -(used.x * hit.normal.x + used.y * hit.normal.y) / nl : 0.0f;
            if (!p.grounded || headOn >= tuning.wall_lat_min_dot) AttachWall(hit, wish, !p.grounded);
        }
    }
}

void World::StepPlayer(const KiteInput& input) {
    Player& p = player;
    runClock += kDt;
    if (missionState != 2) courseClock += kDt;
    if (level.HasRoute()) {
        const float period = level.delivery.period;
        // The offset comes from the clock and is added to the home position, so rounding can't
        // build up. With a period of 4 the block is at full travel after 1 s and back home after 2
        // s.
        blockOffset = period != 0.0f ? std::sin(2.0f * kPi / period * courseClock) * level.delivery.travel : 0.0f;
        for (Block& b : level.blocks)
            if (b.moving) b.pos.x = b.home.x + blockOffset;
    }
    CountDown(messageTimer);

    // A hit stop freezes the kite but not the clocks or the moving blocks above. Setting the
    // previous position equal to the current one shows it standing still, and the timers below
    // resume where they stopped.
    if (hitStop > 0.0f) {
        CountDown(hitStop);
        p.prevPos = p.pos;
        p.shownYaw = p.yaw;
        return;
    }
    p.prevPos = p.pos;
    p.shownYaw = p.yaw;
    p.prevVelX = p.vel.x;
    p.prevVelY = p.vel.y;

    p.stateTime += kDt;
    p.strafe = input.moveRight;
    for (float* t : {&p.strikeTimer, &p.meleeTimer, &p.strikeCooldown, &p.skidTimer, &p.rollCooldown, &p.reattachTimer,
                     &p.railCooldown, &p.trickTimer, &p.trickCooldown, &ventCooldown})
        CountDown(*t);
    for (float& t : ringTimers) CountDown(t);
    // A full pulse fades in 27 steps, a little under a quarter of a second.
    p.landingPulse = std::max(0.0f, p.landingPulse - 0.0375f);
    if (IsTurf()) {
        CountDown(tagError);
        CountDown(labelTimer);
        CountDown(bankPopupTimer);
        for (TagState& t : tagStates) CountDown(t.flash);
        for (SprayCanState& c : sprayCans) {
            if (c.available) continue;
            CountDown(c.timer);
            if (c.timer <= 0.0f) c.available = true;
        }
    }
    // The combo is dropped on the very step its window runs out, so a later strike begins again at
    // one.
    if (p.comboWindow > 0.0f) {
        CountDown(p.comboWindow);
        if (p.comboWindow <= 0.0f) p.comboCount = 0;
    }
    if (input.jumpPressed) p.jumpBuffer = tuning.jump_buffer;
    else CountDown(p.jumpBuffer);
    if (!input.dashHeld) p.exhausted = false;

    const float a = input.cameraYaw / kDegrees;
    // Turns the stick into a world direction: at camera yaw 0, forward is +x and right is -y.
    // Length is kept up to 1, so a half-pushed stick still means half speed while a diagonal isn't
    // faster.
    Vec3 wish(input.moveForward * std::cos(a) + input.moveRight * std::sin(a),
              input.moveForward * std::sin(a) - input.moveRight * std::cos(a), 0.0f);
    float w = std::hypot(wish.x, wish.y);
    if (w > 1.0f) {
        wish /= w;
        w = 1.0f;
    }
    const Vec3 wishDir = w > 0.0001f ? wish / w : Vec3(0.0f);

    // Tagging takes over the rest of the step: no tricks, strikes, props or combat run until it
    // ends.
    if (p.state == PlayerState::Tagging) return StepTagging(input);

    if (IsTurf() && input.tagPressed) {
        const int32_t spot = NearestTagSpot(4.8f);
        if (spot >= 0) {
            const TagSpot& t = level.tag_spots[spot];
            // A spot with strokes starts the tagging state and ends this step. One with an empty
            // pattern is completed on the spot, and the step goes on.
            if (!t.pattern.empty()) {
                p.vel = Vec3(0.0f);
                p.railIndex = -1;
                p.wallId = -1;
                p.yaw = Heading(-t.normal);
                activeTag = spot;
                tagStroke = 0;
                chainTimer = 0.8f;
                SetState(PlayerState::Tagging);
                Push(44, t.pos + t.normal * 0.35f);
                return;
            }
            CompleteTag(spot);
        }
    }

    const PlayerState s = p.state;
    if (IsTurf() && input.trick >= 1 && input.trick <= 3 && p.trickCooldown <= 0.0f &&
        (s == PlayerState::Air || s == PlayerState::DashJump || s == PlayerState::WallKick ||
         s == PlayerState::RailGrind || s == PlayerState::Manual)) {
        // The boost costs 0.18 of the gauge. Trick 3 always asks for it, and the others do while
        // dash is held; without enough gauge trick 3 still counts, but as the plain second-column
        // trick.
        const bool boosted = (input.trick == 3 || input.dashHeld) && p.gauge >= 0.18f;
        if (boosted) {
            p.gauge -= 0.18f;
            p.gaugeRefillDelay = 0.35f;
            if (s == PlayerState::RailGrind) {
                p.railSpeed = std::min(p.railSpeed + 2.4f, 22.5f);
            } else {
                const float hs = p.HorizontalSpeed();
                const Vec3 d = hs > 0.5f ? Vec3(p.vel.x / hs, p.vel.y / hs, 0.0f) : FacingOf(p.yaw);
                p.vel.x += d.x * 2.2f;
                p.vel.y += d.y * 2.2f;
                if (!p.grounded) p.vel.z = std::max(p.vel.z, 2.2f);
            }
        }
        const int col = boosted ? 2 : input.trick == 1 ? 0 : 1;
        static const char* const kRail[3] = {"HANDSTAND GRIND", "HEEL SPARK SPIN", "SUPERSONIC GRIND"};
        static const char* const kManual[3] = {"HEEL WHEELIE", "COASTAL DRIFT", "JET STREAM SLIDE"};
        static const char* const kAir[3] = {"360 AIR SPIN", "JET-BOOT GRAB", "SOLAR NOVA FLIP"};
        const char* name = s == PlayerState::RailGrind ? kRail[col] : s == PlayerState::Manual ? kManual[col] : kAir[col];
        p.trickTimer = 0.42f;
        // The cooldown is shorter than the 0.42 s the trick lasts, so the next one may cut in
        // before the first is over.
        p.trickCooldown = 0.32f;
        p.trickKind = input.trick;
        p.trickBoosted = boosted;
        AwardTrick(name, boosted ? 420 : 180, boosted ? 1 : 0, boosted);
        Push(40, p.pos, Vec3(0.0f), boosted ? 1 : 0);
    }

    const bool busy = p.IsOnWall() || p.state == PlayerState::RoofSideVault || p.state == PlayerState::DiveKick ||
                      p.state == PlayerState::DodgeRoll;
    if (!IsTurf() && input.rollPressed && p.rollCooldown <= 0.0f && !busy) StartRoll(wish, w);

    bool contact = false;
    if (p.contactTimer > 0.0f) {
        // True for one step only, the one in which the timer runs out. It is read before a new
        // strike sets the timer, so a strike can't connect in the step that starts it.
        contact = p.contactTimer <= kDt;
        CountDown(p.contactTimer);
    }
    // Evaluated after the roll check, so a roll begun in this step already rules out a strike; the
    // value in busy was taken before that.
    const bool canStrike = !(p.IsOnWall() || p.state == PlayerState::RoofSideVault ||
                             p.state == PlayerState::DiveKick || p.state == PlayerState::DodgeRoll);
    if (input.kickPressed && p.strikeCooldown <= 0.0f && canStrike) {
        // More than 0.45 above the ground a kick becomes a dive; lower than that, or grounded, it
        // is a melee strike.
        if (!p.grounded && p.pos.z - GroundBelow(p.pos, 4.0f) > 0.45f) {
            p.diveDir = DiveDirection(wish);
            p.vel = p.diveDir * tuning.divekick_speed;
            SetState(PlayerState::DiveKick);
            Push(22, p.pos);
        } else {
            // Counts 1, 2, 3 and back to 1 as long as each strike falls inside the window. The
            // third one takes the heavy duration, the full cooldown and the faster lunge.
            p.comboCount = p.comboWindow > 0.0f && p.comboCount < 3 ? p.comboCount + 1 : 1;
            p.comboWindow = tuning.melee_combo_window;
            const bool third = p.comboCount == 3;
            p.strikeTimer = third ? travel.heavy : travel.light;
            p.strikeCooldown = third ? tuning.kick_cooldown : 0.2f;
            Vec3 dir = w > 0.15f ? wishDir : FacingOf(p.yaw);
            TargetInfo info;
            if (DescribeTarget(p.lockTarget, info)) {
                const Vec3 off(info.point.x - p.pos.x, info.point.y - p.pos.y, 0.0f);
                const float ol = std::hypot(off.x, off.y);
                // A described target between 0.2 and 6 away overrides the stick. Nearer than that
                // the offset is too short to aim by, and farther away the strike follows the stick
                // or facing.
                if (ol > 0.2f && ol < 6.0f) dir = off / ol;
            }
            p.yaw = Heading(dir);
            const float speed = third ? 6.2f : 4.6f;
            p.vel.x = dir.x * speed;
            p.vel.y = dir.y * speed;
            // Sets the blow at a fraction of the strike. If a strike lasted 0.3 s with contact at
            // 0.4, the blow would come after 0.12 s, on the fifteenth following step.
            p.contactTimer = p.strikeTimer * travel.contact;
            p.meleeTimer = p.strikeTimer;
            p.meleeStep = p.comboCount;
            Push(25, p.pos + dir * 0.85f + Vec3(0.0f, 0.0f, 1.05f), dir, p.comboCount);
        }
    }

    // Reads the state afresh, so a roll or dive begun above already moves in this same step.
    switch (p.state) {
        case PlayerState::WallPlant:
        case PlayerState::WallCatch:
        case PlayerState::WallLaunch:
        case PlayerState::WallSprintVJet:
        case PlayerState::WallLateral: StepWall(input, wish, w); break;
        case PlayerState::RoofSideVault: StepVault(input, w); break;
        case PlayerState::RailGrind: StepRail(input); break;
        case PlayerState::DiveKick: StepDive(wish); break;
        case PlayerState::DodgeRoll: StepRoll(input, w); break;
        default:
            StepGroundAir(input, wish, w, contact);
            CollectPickups();
            // Falling out is tested only in ordinary ground and air movement, after pickups. On
            // false the step ends here, before the props and combat.
            if (!FallOut()) return;
            break;
    }
    PropBumps(contact);
    UpdateCombat(input, kDt, contact);
}

}  // namespace Corvane
