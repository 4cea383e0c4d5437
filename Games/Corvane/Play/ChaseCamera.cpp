// The chase camera's follow step. Every smoothing step is a fraction 1 - exp(-k dt) of the way
// to its target (all the way when snapping), so the camera behaves the same at any frame rate.
#include "Games/Corvane/Play/ChaseCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "Games/Corvane/Play/World.h"

namespace Corvane {

namespace {

constexpr float kDeg = 0.017453292f;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

// Unit vector of v, or the fallback when v is too short to have a direction; this keeps NaN out of
// the camera.
glm::vec3 NormalisedOr(glm::vec3 v, glm::vec3 fallback) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : fallback;
}

// Heading in degrees, counter-clockwise from +x, so (0, 1) gives 90. Height is ignored.
float YawOf(glm::vec3 d) { return std::atan2(d.y, d.x) / kDeg; }

// Turns yaw toward a heading by a fraction of the wrapped difference.
float TurnToward(float yaw, float heading, float fraction) {
    // Wrapping the difference makes the turn go the short way round: from 170 toward -170 the raw
    // difference is -340, which wraps to 20, so a fraction of 0.25 gives 175. The clamp prevents
    // overshoot.
    return WrapDegrees(yaw + WrapDegrees(heading - yaw) * std::clamp(fraction, 0.0f, 1.0f));
}

// Compares enumerator values, so it depends on the order in which PlayerState declares its states.
bool Between(PlayerState s, PlayerState lo, PlayerState hi) {
    return static_cast<uint32_t>(s) >= static_cast<uint32_t>(lo) && static_cast<uint32_t>(s) <= static_cast<uint32_t>(hi);
}

// Direction of travel along the rail being ridden; railDir flips it for a ride toward the start. A
// rail index out of range gives the player's facing.
glm::vec3 RailTangent(const World& world, const Player& p) {
    const auto& rails = world.level.grind_rails;
    if (p.railIndex < 0 || p.railIndex >= static_cast<int>(rails.size())) return p.facing;
    const GrindRail& r = rails[p.railIndex];
    if (r.points.size() < 2) return NormalisedOr((r.b - r.a) * p.railDir, p.facing);
    // Held to the last segment's start, because point i + 1 is read next.
    const size_t i = std::min<size_t>(std::max(p.railSegment, 0), r.points.size() - 2);
    return NormalisedOr((r.points[i + 1] - r.points[i]) * p.railDir, p.facing);
}

}  // namespace

// A new shake takes over the direction only if it is at least 0.7 of the current strength. With
// amplitude 0.2, a shake of 0.1 changes nothing, while 0.15 turns the direction but leaves the
// strength at 0.2. Strengths never add up, and 0.24 is the ceiling.
void CameraShake::Add(float amount, glm::vec3 dir) {
    if (amount >= 0.7f * amplitude) {
        const float len = glm::length(dir);
        direction = len > 0.05f ? dir / len : glm::vec3(0.0f, 0.0f, 1.0f);
    }
    amplitude = std::min(std::max(amount, amplitude), 0.24f);
}

// Keeps the stronger kick instead of summing, so a burst of events cannot widen the view by more
// than 11 degrees.
void CameraShake::Kick(float k) { fovKick = std::clamp(std::max(fovKick, k), 0.0f, 11.0f); }

// Fields a, b and c of an event are read as a direction; some kinds shake along it, some against
// it, and others straight up. As Add and Kick keep maxima, the order of events in a batch can only
// affect the shake's direction.
void CameraShake::OnEvents(const std::vector<GameEvent>& events) {
    const glm::vec3 up(0.0f, 0.0f, 1.0f);
    for (const GameEvent& e : events) {
        const glm::vec3 d(e.a, e.b, e.c);
        switch (e.kind) {
            case 1: Add(0.11f, d); break;
            case 2: Add(0.08f, up); Kick(2.8f); break;
            case 3: Add(0.038f, d); break;
            case 4: Add(0.08f, up); Kick(3.2f); break;
            case 5: Add(0.14f, d); Kick(4.8f); break;
            case 9: Kick(3.6f); break;
            case 10: Add(0.07f, up); break;
            case 11: Add(0.055f, up); break;
            case 12: Add(0.024f, -d); break;
            case 13: Add(0.11f, -d); Kick(2.5f); break;
            case 14: Add(0.06f, -d); break;
            case 17: Add(0.12f, up); break;
            case 21: Add(0.16f, d); break;
            case 23: Add(0.17f, up); Kick(5.2f); break;
            case 27: Add(0.16f, up); Kick(4.0f); break;
            case 28: Add(0.18f, up); break;
            case 29: Add(0.15f, up); Kick(3.2f); break;
            case 31: Add(0.2f, up); break;
            case 32: Add(0.24f, up); Kick(6.0f); break;
            case 34: Add(0.15f, up); Kick(7.5f); break;
            case 35: Add(0.13f, d); Kick(8.8f); break;
            case 36: Add(0.09f, glm::vec3(0.0f, 0.0f, -1.0f)); Kick(4.2f); break;
            case 37: Kick(3.0f); break;
            default: break;
        }
    }
}

// Setting lookTimer to zero holds back the automatic yaw rules in Update, which wait for it to
// pass their delays, so the camera does not fight the hand that turns it.
void ChaseCamera::Look(float dx, float dy, float sensitivity, bool invert) {
    yaw -= dx * sensitivity;
    pitch = std::clamp(pitch + (invert ? dy : -dy) * sensitivity, -48.0f, 54.0f);
    lookTimer = 0.0f;
}

// Puts the camera behind the player at once, with no motion carried over. Setting lastPlayerYaw to
// the same yaw keeps the jump from counting as a turn.
void ChaseCamera::Reset(const Player& player, const CourseConfig& course) {
    yaw = lastPlayerYaw = player.yaw;
    yawRate = pitchBias = roll = side = 0.0f;
    shake.fovKick = shake.amplitude = 0.0f;
    lead = glm::vec3(0.0f);
    pitch = course.tuning.cam_pitch_default;
    // Set before Update because a fixed camera uses its current distance as its target.
    distance = course.tuning.cam_dist_base;
    fov = course.tuning.cam_fov_base;
    target = player.pos + glm::vec3(0.0f, 0.0f, course.tuning.cam_height);
    // Snapping makes every smoothing fraction 1, and the null world skips the rules and rays that
    // need one.
    Update(nullptr, player, course, 1.0f, true);
}

// The bias is added only here, so automatic tilts never alter the pitch the player chose. The
// limits stay well short of 90 degrees, where the view would line up with the up vector.
float ChaseCamera::FinalPitch() const { return std::clamp(pitch + pitchBias, -46.0f, 56.0f); }

// First gathers targets for distance, field of view, tilt, roll, side shift, height and lead, then
// eases the stored values toward them, and last places target and eye. Later rules overwrite or
// add to earlier ones, so their order matters. world may be null; rails, landings, lock-on and
// obstacles are then ignored.
void ChaseCamera::Update(const World* world, const Player& player, const CourseConfig& course, float dt, bool snap) {
    const Tuning& tu = course.tuning;
    const Travel& tr = course.travel;
    // With k = 8.2 and dt = 1/60 this is about 0.128. Two half steps cover the same share of the
    // way as one whole step.
    auto r = [&](float k) { return snap ? 1.0f : 1.0f - std::exp(-k * dt); };
    // Linear variant for the yaw rules; the cap at 1 keeps a long step from passing the heading.
    auto frac = [&](float k) { return snap ? 1.0f : std::min(k * dt, 1.0f); };

    // 1. Clocks and decays.
    lookTimer += dt;
    shake.phase += 48.0f * dt;
    // About 16 percent of a shake is left after 0.1 s, while the field-of-view kick below still
    // keeps about 52 percent.
    shake.amplitude *= std::exp(-18.5f * dt);
    shake.fovKick *= std::exp(-6.5f * dt);

    // 2. Yaw rate and follow rates.
    if (snap) {
        yawRate = 0.0f;
    } else {
        // The wrap keeps a crossing of the 180 degree seam from looking like a full spin, and the
        // floor on dt avoids dividing by zero.
        const float d = WrapDegrees(player.yaw - lastPlayerYaw) / std::max(dt, 0.0001f);
        yawRate = Lerp(yawRate, std::clamp(d, -260.0f, 260.0f), r(9.0f));
    }
    lastPlayerYaw = player.yaw;
    const float hRate = r(14.5f), biasRate = r(6.8f);
    // The height follows faster in a quick fall, so the player does not drop out of view.
    const float vRate = player.vel.z < -7.5f ? r(13.5f) : r(8.2f);

    // 3-4. Speeds and the plain targets.
    const float h = player.HorizontalSpeed();
    const float s = glm::length(player.vel);
    // 0 up to a speed of 3.5 and 1 from 18 on; a speed of 10.75 gives 0.5.
    const float V = std::clamp((s - 3.5f) / 14.5f, 0.0f, 1.0f);
    float D = tu.cam_dist_base;
    float F = Lerp(tu.cam_fov_base, tu.cam_fov_boost + 2.5f, V) + shake.fovKick;
    float biasT = 0.0f, rollT = 0.0f, sideT = 0.0f, height = tu.cam_height;
    glm::vec3 leadT(0.0f), offsetT(0.0f);
    const PlayerState st = player.state;

    bool placed = false;  // the yaw rules are done
    // A fixed camera holds its distance, skips all state, world and yaw rules, and gets neither
    // shake nor obstacle checks. Tilt, roll, side shift and lead ease back to zero because their
    // targets stay there.
    if (fixed) {
        D = distance;
        F = tu.cam_fov_base;
        height = 1.02f;
        placed = true;
    } else {
        // 6. State rules.
        const float B = tu.cam_fov_boost + shake.fovKick;
        // Looks ahead by 0.085 s of travel, so a speed of 10 shifts the target by 0.85.
        if (h > 1.5f) leadT = glm::vec3(player.vel.x * 0.085f, player.vel.y * 0.085f, 0.0f);
        if ((st == PlayerState::Ground || st == PlayerState::GroundDash || st == PlayerState::RailGrind) && h > 4.5f) {
            // Leans and shifts with the turn. The roll limit is reached at about 211 degrees per
            // second and the side limit at about 191.
            rollT = std::clamp(-0.018f * yawRate, -3.8f, 3.8f);
            sideT = std::clamp(-0.0022f * yawRate, -0.42f, 0.42f);
        }
        const float vz = player.vel.z;
        switch (st) {
            case PlayerState::GroundDash:
            case PlayerState::DashJump:
                F = std::max(B + 1.5f, F);
                D = tu.cam_dist_dash + 0.15f * V;
                if (st == PlayerState::DashJump) {
                    // A positive bias raises the eye so that it looks further down. A fast rise
                    // tilts the other way, and a fall ramps in from a speed of 8: falling at 14
                    // gives 4.5 degrees.
                    if (vz > 6.0f) biasT = -4.5f;
                    else if (vz < -8.0f) biasT = std::clamp((-vz - 8.0f) * 0.75f, 0.0f, 9.5f);
                }
                break;
            case PlayerState::Air:
                if (vz < -7.5f) {
                    // The ramp starts at zero exactly where the condition begins, so the tilt has
                    // no step.
                    biasT = std::clamp((-vz - 7.5f) * 0.8f, 0.0f, 10.0f);
                    D += 0.4f;
                }
                break;
            case PlayerState::WallPlant:
            case PlayerState::WallCatch:
                D = 0.88f * tu.cam_dist_wall;
                biasT = 0.6f * tu.cam_pitch_wall_bias;
                height += 0.38f;
                break;
            case PlayerState::WallLaunch:
            case PlayerState::WallSprintVJet:
                D = tu.cam_dist_wall;
                biasT = tu.cam_pitch_wall_bias - 2.5f;
                F = B + 3.5f;
                height += 0.82f;
                break;
            case PlayerState::WallLateral: {
                D = tu.cam_dist_dash + 0.35f;
                F = B + 4.0f;
                rollT = 8.5f * static_cast<float>(player.wallSide);
                const glm::vec3 n = player.wallNormal;
                // Moves the target away from the wall, horizontally only; a normal with no
                // horizontal part gives no shift.
                offsetT = tr.side_room * NormalisedOr(glm::vec3(n.x, n.y, 0.0f), glm::vec3(0.0f));
                // The normal's vertical share goes into height because the z of offsetT is not
                // used when the target is placed.
                height += 0.28f + tr.side_room * n.z;
                leadT = tr.wall_lead * NormalisedOr(player.vel, player.facing);
                break;
            }
            case PlayerState::RoofSideVault: {
                const float t = std::clamp(player.stateTime / std::max(tu.vault_duration, 0.0001f), 0.0f, 1.0f);
                biasT = t * tr.vault_pitch;
                // As the vault goes on, the lead swings backward, against the facing.
                leadT = -tr.wall_lead * t * player.facing;
                F = tu.cam_fov_base + 5.0f + shake.fovKick;
                height += 0.45f;
                D += 0.5f;
                break;
            }
            case PlayerState::WallKick:
                D = tu.cam_dist_dash + 0.55f;
                F = B + 5.0f;
                height += 0.38f;
                break;
            case PlayerState::DiveKick:
                D = tu.cam_dist_dash + 0.4f;
                biasT = 9.0f;
                F = B + 5.5f;
                height += 0.15f;
                break;
            case PlayerState::DodgeRoll:
                F = tu.cam_fov_base + 3.5f + shake.fovKick;
                D += 0.28f;
                break;
            case PlayerState::RailGrind:
                biasT = -3.0f;
                height -= 0.12f;
                if (world) leadT = tr.rail_lead * RailTangent(*world, player);
                D -= 0.15f;
                F = B + 5.0f;
                break;
            default:
                D = Lerp(D, tu.cam_dist_dash, V);
                break;
        }

        // 7. World rules.
        const bool wallish = Between(st, PlayerState::WallPlant, PlayerState::RoofSideVault);
        if (world) {
            // Looks for the landing place of a falling player and leads the view there. The demand
            // for h above 1 also keeps the later division by h sound.
            if (!player.grounded && player.vel.z < 0.0f && h > 1.0f &&
                (st == PlayerState::Air || st == PlayerState::DashJump || st == PlayerState::WallKick)) {
                // Tries six moments spread evenly up to landing_lead seconds ahead, casting a ray
                // straight down at each.
                for (int i = 1; i <= 6; ++i) {
                    const float u = i * tr.landing_lead / 6.0f;
                    const glm::vec3 from = player.pos + glm::vec3(player.vel.x * u, player.vel.y * u, 0.35f);
                    const RayHit hit = world->CastRay(from, glm::vec3(0.0f, 0.0f, -1.0f), 40.5f, false, -1);
                    // Ground that is missing, or more than 0.1 above the player, cannot be landed
                    // on.
                    if (!hit.hit || hit.point.z > player.pos.z + 0.1f) continue;
                    // Height of the falling player after u seconds. From z = 10 at -5 with a
                    // fall_gravity of 20, half a second gives 10 - 2.5 - 2.5 = 5.
                    const float ballistic = player.pos.z + player.vel.z * u - 0.5f * tu.fall_gravity * u * u;
                    // The first ground at or above that height is where the fall ends. The last
                    // sample is accepted even if the player would still be above it.
                    if (hit.point.z >= ballistic || i == 6) {
                        // Limits the horizontal lead to rail_lead, since k times h cannot exceed
                        // it.
                        const float k = std::min(tr.rail_lead / h, u);
                        leadT = glm::vec3(k * player.vel.x, k * player.vel.y,
                                          std::max(0.2f * (hit.point.z - player.pos.z), -0.8f));
                        break;
                    }
                }
            }
            const bool running = world->level.HasRoute() && world->started && world->missionState != 2;
            // On a running route the roof pitch fades in over landing_lead seconds once the player
            // has left the camera alone for the assist delay.
            if (running && lookTimer > tu.cam_assist_delay && !wallish) {
                biasT += std::clamp((lookTimer - tu.cam_assist_delay) / std::max(tr.landing_lead, 0.0001f), 0.0f, 1.0f) *
                         world->level.delivery.roof_pitch;
            }
        }

        // 8. Lock-on.
        TargetInfo info;
        // Lock-on replaces the lead and side shift set above and marks the yaw as placed, so the
        // follow rules below do not pull against it. DescribeTarget must succeed before info is
        // read.
        if (world && player.lockActive && player.lockTarget > 0 && !wallish &&
            world->DescribeTarget(player.lockTarget, info)) {
            const glm::vec3 to = info.point - player.pos;
            // Almost directly over or under the target the heading would swing wildly, so lock-on
            // lets go there.
            if (std::hypot(to.x, to.y) > 0.6f) {
                yaw = TurnToward(yaw, YawOf(to), snap ? 1.0f : std::min(7.2f * dt, 1.0f));
                leadT = 0.75f * NormalisedOr(info.point - (player.pos + glm::vec3(0.0f, 0.0f, 1.2f)), glm::vec3(0.0f));
                sideT = 0.65f * tr.side_room;
                placed = true;
            }
        }

        // 9. Yaw follow.
        if (!placed) {
            const glm::vec3 n = player.wallNormal;
            if (lookTimer > 0.2f && (st == PlayerState::WallPlant || st == PlayerState::WallLaunch ||
                                     st == PlayerState::WallSprintVJet)) {
                // The normal points out of the wall, so its opposite turns the camera to face the
                // wall.
                yaw = TurnToward(yaw, YawOf(-n), frac(5.2f));
            } else if (st == PlayerState::RailGrind && lookTimer > 0.25f && world) {
                yaw = TurnToward(yaw, YawOf(RailTangent(*world, player)), frac(4.5f));
            } else if (st == PlayerState::WallLateral && lookTimer > 0.2f) {
                // Looks along the run, turned 10 degrees by the sign of wallSide.
                const float heading = YawOf(NormalisedOr(player.vel, player.facing)) + 10.0f * player.wallSide;
                yaw = TurnToward(yaw, heading, frac(4.2f));
            } else if (lookTimer > tu.cam_assist_delay && h > 1.8f) {
                // The assist grows to full strength over 0.75 s after its delay, half strength
                // coming at 0.375 s, so it does not grab the view.
                const float f = dt * tu.cam_assist_rate * std::min((lookTimer - tu.cam_assist_delay) / 0.75f, 1.0f);
                yaw = TurnToward(yaw, player.yaw, snap ? 1.0f : std::min(f, 1.0f));
            }
        }
    }

    // 10. Smoothing and placement.
    pitchBias = Lerp(pitchBias, biasT, biasRate);
    side = Lerp(side, sideT, biasRate);
    fov = std::clamp(Lerp(fov, F, r(8.5f)), 54.0f, 84.0f);
    roll = Lerp(roll, rollT, r(8.5f));
    lead = Lerp(lead, leadT, r(6.5f));
    glm::vec3 offset(0.0f);
    if (!fixed) {
        // The main swing runs along the shake direction and a weaker wobble moves all three axes
        // at differing frequencies. An amplitude of 0.2 gives up to 0.144 along the direction and
        // 0.07 of wobble.
        const float a = shake.amplitude, w = 0.72f * a, v = 0.35f * a, sp = std::sin(shake.phase);
        const glm::vec3& d = shake.direction;
        offset = glm::vec3(std::cos(1.4f * shake.phase) * v + sp * d.x * w, std::sin(1.9f * shake.phase) * v + sp * d.y * w,
                           std::cos(2.2f * shake.phase) * v + sp * d.z * w);
    }
    const float yr = yaw * kDeg;
    // Points to the right of the view: yaw 0 looks along +x and gives (0, -1, 0).
    const glm::vec3 sideDir(std::sin(yr), -std::cos(yr), 0.0f);
    const glm::vec3 goal = player.pos + offsetT + glm::vec3(lead.x, lead.y, 0.0f) + side * sideDir + 0.55f * offset;
    target.x = Lerp(target.x, goal.x, hRate);
    target.y = Lerp(target.y, goal.y, hRate);
    // Height is smoothed apart from x and y, at its own rate, so the z of goal is not used.
    target.z = Lerp(target.z, player.pos.z + height + lead.z + 0.55f * offset.z, vRate);
    const float p = FinalPitch() * kDeg;
    // Unit vector from the target to the eye. Yaw 90 with pitch 0 gives (0, -1, 0), an eye behind
    // a player who faces +y.
    const glm::vec3 back = glm::normalize(glm::vec3(-std::cos(p) * std::cos(yr), -std::cos(p) * std::sin(yr), std::sin(p)));
    if (world && !fixed) {
        const glm::vec3 viewDir = -back;
        const glm::vec3 right = NormalisedOr(glm::cross(viewDir, glm::vec3(0.0f, 0.0f, 1.0f)), sideDir);
        const glm::vec3 up = glm::cross(right, viewDir);
        // One ray from the centre and four from points around it, so a corner or ledge beside the
        // line of sight also counts.
        const glm::vec3 origins[5] = {target, target + 0.24f * sideDir, target - 0.24f * sideDir, target + 0.22f * up,
                                      target - 0.2f * up};
        for (const glm::vec3& o : origins) {
            const RayHit hit = world->CastRay(o, back, D + 0.38f, false, -1);
            // Stops 0.34 short of the obstacle but never nearer than 1.2: a hit at 3 allows 2.66.
            // The ray reaches 0.38 past D, so a surface just behind the eye is noticed too.
            if (hit.hit) D = std::min(D, std::max(hit.distance - 0.34f, 1.2f));
        }
    }
    // Pulls in quickly, so that walls hide the player only briefly, and eases out slowly, so
    // passing obstacles do not make the view pump.
    distance = Lerp(distance, D, D < distance ? r(24.0f) : r(5.2f));
    // The eye takes the full shake while the target was given 0.55 of it, so the view turns a
    // little as well as moving.
    eye = target + back * distance + offset;
}

glm::mat4 ChaseCamera::View() const {
    glm::vec3 up(0.0f, 0.0f, 1.0f);
    // Tilts the up vector toward the right for a positive roll: 10 degrees mixes 0.174 of right
    // with 0.985 of up. Tiny rolls keep the plain up vector.
    if (std::fabs(roll) > 0.05f) {
        const glm::vec3 dir = NormalisedOr(target - eye, glm::vec3(1.0f, 0.0f, 0.0f));
        const glm::vec3 right = NormalisedOr(glm::cross(dir, glm::vec3(0.0f, 0.0f, 1.0f)), glm::vec3(1.0f, 0.0f, 0.0f));
        const float rr = roll * kDeg;
        up = glm::normalize(right * std::sin(rr) + glm::vec3(0.0f, 0.0f, 1.0f) * std::cos(rr));
    }
    return glm::lookAtRH(eye, target, up);
}

// Keeps only the rotation, so the sky turns with the camera but never gets nearer or farther.
glm::mat4 ChaseCamera::SkyView() const {
    glm::mat4 v = View();
    v[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    v[0][3] = v[1][3] = v[2][3] = 0.0f;
    return v;
}

}  // namespace Corvane
