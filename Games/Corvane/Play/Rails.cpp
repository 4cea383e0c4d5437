// Grind rails: the rail geometry, the catch and the ride.
#include <algorithm>
#include <cmath>

#include "Games/Corvane/Play/World.h"

namespace Corvane {

namespace {
constexpr float kDt = 1.0f / 120.0f;
constexpr float kDegrees = 57.29578f;

float Len(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}  // namespace

// Turns a distance along the rail into a point, a unit direction and a segment. lengths holds the
// running distance at each point: with 0, 4, 10 a distance of 7 gives segment 1, halfway along. A
// distance exactly on a point belongs to the segment before it.
void GrindRail::Sample(float distance, Vec3& position, Vec3& direction, int32_t& segment) const {
    if (points.size() < 2) {
        position = a;
        direction = Vec3(0.0f, 1.0f, 0.0f);
        segment = 0;
        return;
    }
    // Loops wrap both ways: on a total of 40, 43 becomes 3 and -2 becomes 38. Open rails stop at
    // their ends.
    if (loop && total > 0.5f) {
        distance = std::fmod(distance, total);
        if (distance < 0.0f) distance += total;
    } else {
        distance = std::clamp(distance, 0.0f, total);
    }
    const int32_t segments = static_cast<int32_t>(points.size()) - 1;
    // Starts from the last segment in case rounding leaves the distance just beyond the final
    // entry.
    int32_t i = segments - 1;
    for (int32_t k = 0; k < segments; ++k)
        if (lengths[k + 1] >= distance) {
            i = k;
            break;
        }
    const float t = std::clamp((distance - lengths[i]) / std::max(lengths[i + 1] - lengths[i], 0.0001f), 0.0f, 1.0f);
    position = points[i] * (1.0f - t) + points[i + 1] * t;
    const Vec3 d = points[i + 1] - points[i];
    const float l = Len(d);
    direction = l < 0.0001f ? Vec3(0.0f, 1.0f, 0.0f) : d / l;
    segment = i;
}

// Projects the point on each segment and keeps the closest, the earlier one on a tie. If no
// segment is usable the distance stays 1e9, which the catch range rejects. The arc is in the units
// that Sample takes, so the two can be chained.
void GrindRail::Nearest(Vec3 point, float& distance, float& arc, Vec3& tangent, int32_t& segment) const {
    distance = 1e9f;
    arc = 0.0f;
    tangent = Vec3(0.0f, 1.0f, 0.0f);
    segment = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec3 d = points[i + 1] - points[i];
        const float l2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (l2 < 0.0001f) continue;
        const Vec3 rel = point - points[i];
        const float t = std::clamp((rel.x * d.x + rel.y * d.y + rel.z * d.z) / l2, 0.0f, 1.0f);
        const float dist = Len(point - (points[i] + d * t));
        if (dist < distance) {
            const float l = std::sqrt(l2);
            distance = dist;
            arc = lengths[i] + t * l;
            tangent = d / l;
            segment = static_cast<int32_t>(i);
        }
    }
}

// Compares headings in the horizontal plane only, so a mere change of slope is no corner. The
// cosine limit of 0.945 is a turn of about 19 degrees. Swapping the segments gives the same
// answer, which suits riding either way.
bool GrindRail::IsCorner(int32_t sa, int32_t sb) const {
    const int32_t segments = static_cast<int32_t>(points.size()) - 1;
    if (sa == sb || sa < 0 || sb < 0 || sa >= segments || sb >= segments) return false;
    const Vec3 da = points[sa + 1] - points[sa], db = points[sb + 1] - points[sb];
    const float la = std::hypot(da.x, da.y), lb = std::hypot(db.x, db.y);
    if (la < 0.001f || lb < 0.001f) return false;
    return (da.x * db.x + da.y * db.y) / (la * lb) < 0.945f;
}

// Takes the first rail in list order that passes the tests, not the nearest one.
bool World::TryCatchRail() {
    Player& p = player;
    const PlayerState s = p.state;
    if (p.railCooldown > 0.0f || s == PlayerState::RailGrind || s == PlayerState::WallPlant ||
        s == PlayerState::WallCatch || s == PlayerState::RoofSideVault)
        return false;
    // Walking or standing next to a rail does not catch it; on the ground only a dash or a manual
    // does.
    if (p.grounded && s != PlayerState::GroundDash && s != PlayerState::Manual) return false;
    if (p.vel.z >= 5.5f) return false;
    for (std::size_t r = 0; r < level.grind_rails.size(); ++r) {
        const GrindRail& rail = level.grind_rails[r];
        // Also keeps the division by total below away from zero.
        if (rail.total < 0.5f) continue;
        float dist = 0.0f, arc = 0.0f;
        Vec3 tangent;
        int32_t segment = 0;
        rail.Nearest(p.pos, dist, arc, tangent, segment);
        const float progress = arc / rail.total;
        // An open rail cannot be caught in its first or last 2%, where the ride would end almost
        // at once. On a rail of 50 that is 1 unit at each end.
        if (!rail.loop && !(progress > 0.02f && progress < 0.98f)) continue;
        if (dist > 1.12f) continue;

        const float hs = p.HorizontalSpeed();
        // Below 1.2 the velocity says little about the heading, so the yaw decides which way to
        // ride.
        Vec3 ref = hs > 1.2f ? Vec3(p.vel.x / hs, p.vel.y / hs, 0.0f)
                             : Vec3(std::cos(p.yaw / kDegrees), std::sin(p.yaw / kDegrees), 0.0f);
        p.railDir = (tangent.x * ref.x + tangent.y * ref.y + tangent.z * ref.z) >= 0.0f ? 1.0f : -1.0f;
        p.railIndex = static_cast<int32_t>(r);
        p.railSegment = segment;
        p.railArc = arc;
        p.railProgress = progress;
        p.grindDir = tangent * p.railDir;
        // Keeps the kite's speed plus 5%, capped at 21, but never less than the rail's own: with a
        // rail of 14.5, arriving at 16 gives 16.8, at 10 gives 14.5 and at 25 gives 21.
        p.railSpeed = std::max(rail.speed, std::min(1.05f * Len(p.vel), 21.0f));
        Vec3 at, dir;
        int32_t seg = 0;
        rail.Sample(arc, at, dir, seg);
        p.pos = at + Vec3(0.0f, 0.0f, 0.05f);
        p.vel = p.grindDir * p.railSpeed;
        if (std::hypot(p.grindDir.x, p.grindDir.y) > 0.0001f) p.yaw = std::atan2(p.grindDir.y, p.grindDir.x) * kDegrees;
        SetState(PlayerState::RailGrind);
        p.grounded = false;
        p.manualBalance = 1.0f;
        p.wallId = -1;
        p.footTimer = 0.0f;
        p.sparkTimer = 0.0f;
        // A catch resets the wall refunds, so walls that have already paid can pay again after the
        // grind.
        p.wallRefund = false;
        p.usedWalls.clear();
        ++stats.rails;
        if (!level.HasRoute()) GainFlow(1);
        if (IsTurf()) {
            AwardTrick("RAIL GRIND", 220, p.railIndex != p.lastChainRail ? 1 : 0, false);
            p.lastChainRail = p.railIndex;
        }
        Push(36, p.pos);
        return true;
    }
    return false;
}

// One step of the ride: speed and arc first, then a jump, then the end of the rail, and only then
// the new position. Both exits return early, so the kite is not put back on the rail after leaving
// it.
void World::StepRail(const KiteInput& input) {
    Player& p = player;
    if (p.railIndex < 0 || p.railIndex >= static_cast<int32_t>(level.grind_rails.size())) {
        p.railIndex = -1;
        SetState(PlayerState::Air);
        return;
    }
    const GrindRail& rail = level.grind_rails[p.railIndex];
    Vec3 at, tangent;
    int32_t segment = 0;
    rail.Sample(p.railArc, at, tangent, segment);
    p.grindDir = tangent * p.railDir;
    // Downhill grindDir.z is negative and raises the target. A rail of 14.5 with dash held aims
    // for 17.98, and on a slope of -0.5 for 19.73.
    const float target =
        std::clamp(rail.speed * (input.dashHeld ? 1.24f : 1.0f) - 3.5f * p.grindDir.z, 10.0f, 22.5f);
    // Closes 3.75% of the gap each step, so half of it is gone after about 18 steps, 0.15 s.
    p.railSpeed += (target - p.railSpeed) * 0.0375f;
    p.railArc += p.railSpeed * kDt * p.railDir;
    if (rail.loop) {
        p.railArc = std::fmod(p.railArc, rail.total);
        if (p.railArc < 0.0f) p.railArc += rail.total;
    }
    p.railProgress = p.railArc / rail.total;
    // Adds 0.55 per second, which fills an empty gauge in about 1.8 s.
    p.gauge = std::min(1.0f, p.gauge + 0.0045833336f);
    p.gaugeRefillDelay = 0.0f;
    p.manualBalance = 1.0f;
    // Renewed every step, so a chain cannot run out in the middle of a grind.
    if (IsTurf() && chainPoints > 0) chainTimer = 0.55f;
    stats.grindDistance += p.railSpeed * kDt;

    if (p.jumpBuffer > 0.0f) {
        p.vel = p.grindDir * (0.96f * p.railSpeed);
        // An uphill rail adds its climb to the jump, and the dash jump speed is the least the kite
        // gets.
        p.vel.z = std::max(tuning.dash_jump_vel, p.vel.z + 0.85f * tuning.jump_vel);
        SetState(PlayerState::DashJump);
        p.railIndex = -1;
        p.railCooldown = 0.26f;
        p.jumpBuffer = 0.0f;
        Push(5, p.pos + Vec3(0.0f, 0.0f, 0.2f));
        return;
    }
    // The arc of an open rail is not clamped above, so running past either end shows here.
    if (!rail.loop && (p.railArc <= 0.0f || p.railArc >= rail.total)) {
        p.pos = (p.railArc <= 0.0f ? rail.a : rail.b) + Vec3(0.0f, 0.0f, 0.08f);
        p.vel = p.grindDir * p.railSpeed + Vec3(0.0f, 0.0f, 4.6f);
        SetState(PlayerState::DashJump);
        p.railIndex = -1;
        // The hop of 4.6 on a level rail is under the 5.5 climb limit in TryCatchRail, so the
        // cooldown is what keeps a rail from being caught again at once.
        p.railCooldown = 0.25f;
        return;
    }
    Vec3 next, nextDir;
    int32_t nextSegment = 0;
    rail.Sample(p.railArc, next, nextDir, nextSegment);
    // Must run before railSegment is updated below, or the two segments would always match and no
    // corner would be found.
    if (nextSegment != p.railSegment && rail.IsCorner(p.railSegment, nextSegment)) {
        p.railSpeed = std::min(p.railSpeed + 2.0f, 22.5f);
        p.gauge = std::min(1.0f, p.gauge + 0.16f);
        ++stats.corners;
        if (IsTurf()) AwardTrick("CORNER BOOST", 220, 1, true);
        Push(39, next + Vec3(0.0f, 0.0f, 0.2f));
    }
    p.railSegment = nextSegment;
    p.grindDir = nextDir * p.railDir;
    p.pos = next + Vec3(0.0f, 0.0f, 0.05f);
    p.vel = p.grindDir * p.railSpeed;
    if (std::hypot(p.grindDir.x, p.grindDir.y) > 0.0001f) p.yaw = std::atan2(p.grindDir.y, p.grindDir.x) * kDegrees;
    p.sparkTimer += kDt;
    if (p.sparkTimer >= 0.14f) {
        // Subtracting keeps the remainder, so sparks average one per 0.14 s although that is not a
        // whole number of steps.
        p.sparkTimer -= 0.14f;
        ++p.sparkCount;
        ++stats.railSparks;
        Push(3, p.pos + Vec3(0.0f, 0.0f, 0.06f), Vec3(0.0f), (p.sparkCount & 1) ? 1 : -1);
    }
    // Comes last so that the pickups see the kite at its new place on the rail.
    CollectPickups();
}

}  // namespace Corvane
