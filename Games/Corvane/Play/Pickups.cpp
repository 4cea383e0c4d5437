// Course objects the kite runs through (vents, rings, spray cans, rails, gates) and the
// route's stops and move points.
#include <algorithm>
#include <cmath>

#include "Games/Corvane/Play/World.h"

namespace Corvane {

namespace {
constexpr float kDt = 1.0f / 120.0f;
constexpr float kDegrees = 57.29578f;
float Len(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}  // namespace

// Runs the checks in a fixed order. A ring comes after the vents and overwrites the velocity a
// vent has just set, and the rail catch then judges the result. StepRail calls this too, so
// pickups also work during a grind.
void World::CollectPickups() {
    Player& p = player;
    const Vec3 centre = p.pos + Vec3(0.0f, 0.0f, 0.95f);

    // The kite stays inside a vent's radius for several steps, so without the cooldown one pass
    // would fire it repeatedly. It lasts 0.28 s, about 34 steps.
    if (ventCooldown <= 0.0f && p.state != PlayerState::RailGrind && p.state != PlayerState::RoofSideVault) {
        for (const JumpPad& vent : level.jump_pads) {
            const float dz = p.pos.z - vent.pos.z;
            // The zone is an upright cylinder measured from the feet, from 0.35 below the vent to
            // 1.45 above it.
            if (std::hypot(p.pos.x - vent.pos.x, p.pos.y - vent.pos.y) > vent.r || dz < -0.35f || dz > 1.45f) continue;
            p.vel.z = vent.impulse_z;
            // A vent with a sideways push replaces the horizontal velocity and turns the kite. One
            // without it keeps the heading and adds 8%, so 10 becomes 10.8.
            if (std::hypot(vent.ix, vent.iy) > 0.1f) {
                p.vel.x = vent.ix;
                p.vel.y = vent.iy;
                p.yaw = std::atan2(vent.iy, vent.ix) * kDegrees;
            } else {
                p.vel.x *= 1.08f;
                p.vel.y *= 1.08f;
            }
            p.grounded = false;
            p.state = PlayerState::DashJump;
            p.stateTime = 0.0f;
            p.gauge = 1.0f;
            p.manualBalance = 1.0f;
            ventCooldown = 0.28f;
            ++stats.vents;
            // On a route, flow comes from AwardMovePoints reading the pushed events instead, so
            // paying here as well would count the vent twice.
            if (!level.HasRoute()) GainFlow(1);
            if (IsTurf()) AwardTrick("AIR VENT", 250, 1, false);
            Push(34, vent.pos + Vec3(0.0f, 0.0f, 0.25f), Vec3(0.0f), 1);
            break;
        }
    }

    for (std::size_t i = 0; i < level.boost_rings.size() && i < ringTimers.size(); ++i) {
        const BoostRing& ring = level.boost_rings[i];
        // Each ring has its own timer, so one that has just fired does not block the next ring in
        // a line.
        if (ringTimers[i] > 0.0f || Len(centre - ring.pos) > ring.r + 0.55f) continue;
        p.vel = ring.dir * ring.speed;
        // A ring that points almost straight up has no useful heading, so the yaw is kept.
        if (std::hypot(ring.dir.x, ring.dir.y) > 0.1f) p.yaw = std::atan2(ring.dir.y, ring.dir.x) * kDegrees;
        p.grounded = false;
        p.state = PlayerState::DashJump;
        p.stateTime = 0.0f;
        p.wallId = -1;
        p.railIndex = -1;
        p.gauge = 1.0f;
        p.manualBalance = 1.0f;
        ringTimers[i] = 0.55f;
        ++stats.rings;
        if (!level.HasRoute()) GainFlow(1);
        if (IsTurf()) AwardTrick("AERO RING", 300, 1, true);
        Push(35, ring.pos, ring.dir);
        break;
    }

    if (IsTurf()) {
        // There is no break in this loop: cans lying close together can all be taken in one step.
        for (std::size_t i = 0; i < level.spray_cans.size() && i < sprayCans.size(); ++i) {
            if (!sprayCans[i].available || Len(centre - level.spray_cans[i]) > 1.55f) continue;
            sprayCans[i].available = false;
            sprayCans[i].timer = 45.0f;
            ++stats.cans;
            ++stats.cansTotal;
            p.gauge = std::min(1.0f, p.gauge + 0.32f);
            // Lifts the latch that otherwise holds until dash is released.
            p.exhausted = false;
            AwardTrick("SPRAY CAN", 150, 0, false);
            Push(43, level.spray_cans[i]);
        }
    }

    TryCatchRail();

    const int32_t gates = static_cast<int32_t>(level.checkpoints.size());
    // Gates count only in order, since just the one at nextGate is tested. Passing the first
    // restarts the course clock; a course with a single gate therefore finishes with a time of 0.
    if (gates > 0 && nextGate < gates) {
        const Checkpoint& gate = level.checkpoints[nextGate];
        if (Len(centre - gate.pos) <= gate.r + 0.65f) {
            if (nextGate == 0) {
                passStarted = true;
                courseClock = 0.0f;
            }
            // Raised before the message is built, so the first of five gates reads 1/5.
            ++nextGate;
            ++stats.gates;
            p.gauge = 1.0f;
            if (!level.HasRoute()) GainFlow(2);
            Push(37, gate.pos, Vec3(static_cast<float>(nextGate), 0.0f, 0.0f), 1);
            if (nextGate < gates) {
                message = "GATE " + std::to_string(nextGate) + "/" + std::to_string(gates) + "  \xE2\x80\x94  " + gate.name;
                messageTimer = 2.0f;
            } else {
                missionState = 2;
                passTime = courseClock;
                message = "PARKOUR PASS COMPLETE!  " + gate.name;
                messageTimer = 6.0f;
                Push(33, gate.pos, Vec3(0.0f, 0.0f, 1.0f));
            }
        }
    }
}

void World::AddMovePoints(const std::string& name) {
    Player& p = player;
    // Repeating the last kind while the flow is running earns nothing and does not extend the
    // timer either. A name missing from the table adds 0 points but still restarts the timer.
    if (p.flowTimer > 0.0f && name == lastMoveKind) return;
    lastMoveKind = name;
    auto it = points.find(name);
    p.flowCount += it != points.end() ? it->second : 0;
    p.flowTimer = travel.chain_seconds;
    p.bestFlow = std::max(p.bestFlow, p.flowCount);
}

// Turns the step's events into move points, then tests the current stop. It needs the state from
// before the step because the move has already changed it: event 5 is also pushed by a jump off a
// rail, and pays as a kick only after a lateral wall run.
void World::AwardMovePoints(PlayerState previousState) {
    Player& p = player;
    recoveryTimer = std::max(0.0f, recoveryTimer - kDt);
    focusTimer = std::max(0.0f, focusTimer - kDt);
    const std::size_t count = events.size();
    for (std::size_t i = 0; i < count; ++i) {
        switch (events[i].kind) {
            case 5:
                if (previousState == PlayerState::WallLateral) AddMovePoints("kick");
                break;
            case 8:
                if (previousState == PlayerState::RoofSideVault) AddMovePoints("vault");
                break;
            case 23: AddMovePoints("rebound"); break;
            case 29: AddMovePoints("flank"); break;
            case 34: AddMovePoints("vent"); break;
            case 35: AddMovePoints("ring"); break;
            case 36:
                AddMovePoints("grind");
                if (stopIndex == 1) grindFlag = true;
                break;
            default: break;
        }
    }
    const auto& stops = level.delivery.stops;
    // Also covers a course without stops and a route whose last stop has been passed.
    if (stopIndex >= static_cast<int32_t>(stops.size())) return;
    const DeliveryStop& stop = stops[stopIndex];
    if (stop.ground && !p.grounded) return;
    Vec3 at = stop.at;
    // This stop moves along x with blockOffset, so its box is shifted before the test.
    if (stop.action == "board") at.x += blockOffset;
    if (std::fabs(p.pos.x - at.x) > stop.half.x || std::fabs(p.pos.y - at.y) > stop.half.y ||
        std::fabs(p.pos.z - at.z) > stop.half.z)
        return;
    if (stop.action == "board" || stop.action == "finish") {
        passTime = courseClock;
        p.vel = Vec3(0.0f);
        missionState = 2;
        p.state = PlayerState::Ground;
        p.stateTime = 0.0f;
        Push(33, p.pos, Vec3(0.0f, 0.0f, 1.0f));
    } else {
        Push(37, p.pos);
        if (stopIndex + 1 < static_cast<int32_t>(stops.size()) && stops[stopIndex + 1].action == "board")
            focusTimer = travel.focus_exit;
    }
    // Each stop passed adds one split, the final one included, and at most one stop is passed per
    // call.
    splits.push_back(courseClock);
    ++stopIndex;
}

}  // namespace Corvane
