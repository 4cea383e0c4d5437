// The wolves' gait: feet that stay planted while the body moves, steps timed by the gait tables,
// turning, lying down after idling, stalking, pouncing, biting and carrying a log.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo::Draw {

using namespace Art;

namespace {

// Turns wolf positions and velocities into drawable poses, carrying each wolf's feet and moods
// from frame to frame. TrackOf copies the needed fields out of a simulation wolf, BuildPoses pairs
// each track with its earlier state or a fresh one, and WolfGait advances that state and fills its
// pose. Feet are kept relative to the body at 1.25 times the pose's scale, and a planted foot also
// holds a fixed world position. WolfGait compares its input with values it stored at the end of
// the previous call, so it should run once per wolf and frame.
constexpr double kRestX[4] = {-13, -10, 14, 17};
// Resting foot offsets in pose units. WolfGait multiplies the x values by 1.25, so -13 becomes
// -16.25; the y values enter only when the pose is written.
constexpr double kRestY[4] = {0, -1.6, 0, -1.6};

// Clamps to 0..1 and then eases with no slope at either end, so blends start and stop without a
// jerk: 0.25 gives 0.15625.
double Smooth(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v * v * (3 - 2 * v);
}
double Toward(double from, double to, double k) { return from + (to - from) * k; }

// A blend weight over [a, b]; an empty range is a step at that speed (no division by zero).
double Ramp(double speed, double a, double b) {
    if (!(b > a)) return speed >= a ? 1 : 0;
    return Smooth((speed - a) / (b - a));
}

}  // namespace

// One instance, built on first use and shared by all callers. The reference is writable, so a
// change reaches every wolf on its next step.
WolfAnim& LiveWolfAnim() {
    static WolfAnim anim;
    return anim;
}

// The weights for walk, trot and run sum to 1, because run takes its share from both others. With
// tw = 0.5 and rw = 0.2 they are 0.4, 0.4 and 0.2.
void WolfGaitWeights(double speed, double weights[3]) {
    const WolfAnim& A = LiveWolfAnim();
    const double tw = Ramp(speed, A.trot[0], A.trot[1]), rw = Ramp(speed, A.run[0], A.run[1]);
    weights[0] = (1 - tw) * (1 - rw), weights[1] = (1 - rw) * tw, weights[2] = rw;
}

// The simulation's angle is used only as a seed for the starting cycle, not as a direction.
// WolfGait reads a target of zero or more as a wolf that has something to guard.
WolfTrack TrackOf(const ::Nivo::Wolf& w) {
    WolfTrack t;
    t.x = w.x, t.y = w.y, t.vx = w.vx, t.vy = w.vy;
    t.cooldown = w.rest;
    t.seed = w.angle;
    t.facing = w.facing;
    t.attacking = w.lunging, t.fleeing = w.fleeing;
    t.target = w.guarded;
    t.raider = w.raider;
    return t;
}

// Advances one wolf by scene.dt and writes S.pose. A negative dt counts as zero: the smoothed
// values then hold still, while position and planted feet still follow the wolf.
void WolfGait(WolfGaitState& S, const WolfTrack& wolf, const WolfScene& scene) {
    const WolfAnim& A = LiveWolfAnim();
    const WolfGaitTable* gaits[3] = {&A.walk, &A.trotGait, &A.runGait};
    const double D = std::max(scene.dt, 0.0);
    const double speedIn = std::hypot(wolf.vx, wolf.vy);

    // The first call adopts the current values outright, so a wolf that appears in mid-run doesn't
    // ease up from standing. The seeds spread the starting cycles so that a pack doesn't step in
    // unison.
    if (!S.started) {
        S.started = true;
        S.lastX = wolf.x, S.lastY = wolf.y;
        S.velX = wolf.vx, S.velY = wolf.vy, S.speed = speedIn;
        S.turnDir = wolf.facing < 0 ? -1 : 1;
        S.heading = wolf.facing < 0 ? kPi : 0;
        S.cycle = std::fmod(0.37 * std::fabs(wolf.seed) + 0.29 * S.seed, 1.0);
        S.moving = speedIn > A.stand ? 1 : 0;
        S.attacking = wolf.attacking ? 1 : 0;
        S.fleeing = wolf.fleeing ? 1 : 0;
        S.lastCooldown = wolf.cooldown, S.lastAttacking = wolf.attacking, S.lastRaider = wolf.raider;
        S.lastVx = wolf.vx, S.lastVy = wolf.vy;
        S.resetFeet = true;
    }

    // 2. Smoothing and the moving weight.
    const double k = D > 0 ? 1 - std::exp(-D / A.follow) : 0;
    double moved = std::hypot(wolf.x - S.lastX, wolf.y - S.lastY);
    // A jump of more than 60 units replants the feet instead of dragging them, and doesn't count
    // as walking. BuildPoses matches no farther than 60, so this concerns direct callers.
    if (moved > 60) S.resetFeet = true, moved = 0;
    S.lastX = wolf.x, S.lastY = wolf.y;
    S.velX = Toward(S.velX, wolf.vx, k), S.velY = Toward(S.velY, wolf.vy, k), S.speed = Toward(S.speed, speedIn, k);
    const bool moving = S.speed > A.stand;
    S.moving = Toward(S.moving, moving ? 1 : 0, k);

    // 3. Gait weights and the blended step.
    double weights[3];
    WolfGaitWeights(S.speed, weights);
    const double rw = weights[2];
    double stride = 0, duty = 0, lift = 0, footPhase[4] = {};
    for (int g = 0; g < 3; ++g) {
        stride += weights[g] * gaits[g]->stride;
        duty += weights[g] * gaits[g]->duty;
        lift += weights[g] * gaits[g]->lift;
        for (int i = 0; i < 4; ++i) footPhase[i] += weights[g] * gaits[g]->feet[i];
    }
    // Keeps the later divisions by duty and by 1 - duty finite.
    duty = std::clamp(duty, 0.05, 0.95);
    // Half the ground covered while a foot is down. A stride of 80 with duty 0.5 gives 20, so the
    // foot lands 20 ahead of its rest point and leaves 20 behind it.
    const double h = stride * 0.5 * duty;

    // 4. Shy on reversing from a fast run.
    if (wolf.vx * S.lastVx + wolf.vy * S.lastVy < 0 && std::hypot(S.lastVx, S.lastVy) > 40 && !wolf.fleeing)
        S.shy = 1;
    else
        S.shy = std::max(S.shy - D / A.shy, 0.0);

    // 5. Turning.
    if (S.velX > A.turnSpeed) S.turnDir = 1;
    // Between the two thresholds the old direction stands, so a wolf moving almost straight up or
    // down doesn't flicker from side to side.
    if (S.velX < -A.turnSpeed) S.turnDir = -1;
    const double vlen = std::hypot(S.velX, S.velY);
    // The vertical share of the motion: 0 when moving sideways, 1 when moving straight up or down.
    const double q = S.speed > 1 && vlen > 0 ? std::fabs(S.velY) / vlen : 0;
    const double target = S.turnDir > 0 ? q * A.quarter * S.moving : kPi - q * A.quarter * S.moving;
    // Limits the turn so that half a circle takes A.turn.
    const double maxTurn = D * kPi / A.turn;
    S.heading += std::clamp(target - S.heading, -maxTurn, maxTurn);
    // The heading splits into a foreshortening c and a side m: a third of pi gives 0.5 and 1, two
    // thirds give 0.5 and -1.
    const double c = std::fabs(std::cos(S.heading));
    const double m = std::cos(S.heading) >= 0 ? 1 : -1;

    // 6-7. The cycle and the step vector.
    if (moving && stride > 0) S.cycle = Frac(S.cycle + moved / stride);
    // At very low speed the direction of the velocity means little, so the step points where the
    // body faces.
    double sx = m * h, sy = 0;
    if (S.speed > 1 && vlen > 0) sx = S.velX / vlen * h, sy = S.velY / vlen * h;

    // 8. Feet.
    bool anySettling = false;
    // Gathered before the loop so that a standing wolf shuffles one foot at a time.
    for (const WolfFoot& f : S.feet) anySettling |= f.state == 2;
    for (int i = 0; i < 4; ++i) {
        WolfFoot& f = S.feet[i];
        const double p = Frac(footPhase[i] + S.cycle);
        const double P = c * kRestX[i] * m * 1.25;
        const double tx = P + sx, ty = sy;
        // Progress through the swing: duty 0.6 and phase 0.8 give 0.5. While the foot is due on
        // the ground it is 0.
        const double w = p < duty ? 0 : (p - duty) / (1 - duty);
        if (S.resetFeet) {
            // Replanted feet are spread to suit their phase: r runs from 1 at landing to -1 at
            // lift-off, so a foot halfway through its stance gets 0.
            const double r = moving ? (p < duty ? 1 - 2 * p / duty : -1) : 0;
            f.x = sx * r + P, f.y = sy * r;
            f.plantX = f.x + wolf.x, f.plantY = f.y + wolf.y;
            f.lift = 0;
            if (moving && p >= duty) {
                f.state = 1, f.startX = f.x, f.startY = f.y, f.startPhase = 0;
            } else {
                f.state = 0;
            }
            continue;
        }
        if (f.state == 0) {
            // The world position is fixed, so the offset shrinks back as the body advances. This
            // is what stops the feet from sliding.
            f.x = f.plantX - wolf.x, f.y = f.plantY - wolf.y;
            f.lift = 0;
        }
        if (moving) {
            if (f.state == 1 && p < duty) {
                f.state = 0, f.x = tx, f.y = ty, f.lift = 0;
                f.plantX = tx + wolf.x, f.plantY = ty + wolf.y;
            } else if (f.state == 0 && p < duty && std::hypot(f.x - P, f.y) > 1.7 * h + 8) {
                // A foot left too far from its rest point, over 42 units when h is 20, hops to its
                // target instead of stretching the leg.
                f.state = 2, f.startX = f.x, f.startY = f.y, f.settleTime = 0, f.settleDuration = 0.8 * A.settle;
                anySettling = true;
            } else if (f.state == 0 && p >= duty) {
                // Remembering the phase at lift-off lets a late swing start from where the foot
                // is. The cap of 0.9 keeps the divisor 1 - startPhase at 0.1 or more.
                f.state = 1, f.startX = f.x, f.startY = f.y, f.startPhase = std::min(w, 0.9);
            }
        } else {
            if (f.state == 1) {
                // The wolf stopped with this foot in the air, so it is brought down at its rest
                // point.
                f.state = 2, f.startX = f.x, f.startY = f.y, f.settleTime = 0, f.settleDuration = 0.7 * A.settle;
                anySettling = true;
            } else if (!anySettling && S.lie < 0.05 && std::hypot(f.x - P, f.y) > 2.5) {
                // The planted foot farthest from rest goes first, which need not be the one the
                // outer loop is on.
                int far = -1;
                double farthest = -1;
                for (int j = 0; j < 4; ++j) {
                    const WolfFoot& o = S.feet[j];
                    if (o.state != 0) continue;
                    const double Pj = c * kRestX[j] * m * 1.25;
                    const double dist = std::hypot(o.x - Pj, o.y);
                    if (dist > farthest) farthest = dist, far = j;
                }
                if (far >= 0) {
                    WolfFoot& o = S.feet[far];
                    o.state = 2, o.startX = o.x, o.startY = o.y, o.settleTime = 0, o.settleDuration = A.settle;
                    anySettling = true;
                }
            }
        }
        if (f.state == 1) {
            const double u = std::clamp((w - f.startPhase) / (1 - f.startPhase), 0.0, 1.0);
            f.x = f.startX + (tx - f.startX) * Smooth(u);
            f.y = f.startY + (ty - f.startY) * Smooth(u);
            f.lift = std::sin(kPi * u) * lift;
        } else if (f.state == 2) {
            f.settleTime += D;
            const double u = f.settleDuration > 0 ? std::clamp(f.settleTime / f.settleDuration, 0.0, 1.0) : 1;
            // The goal is worked out anew each frame, so a hop begun at a standstill still lands
            // correctly if the wolf sets off.
            const double gx = moving ? tx : P, gy = moving ? ty : 0;
            f.x = f.startX + (gx - f.startX) * Smooth(u);
            f.y = f.startY + (gy - f.startY) * Smooth(u);
            f.lift = std::sin(kPi * u) * std::max(0.6 * lift, 2.5);
            if (u >= 1) {
                f.state = 0, f.x = gx, f.y = gy, f.lift = 0;
                f.plantX = gx + wolf.x, f.plantY = gy + wolf.y;
            }
        }
    }

    // 9. Attention.
    S.resetFeet = false;
    const double fk = D > 0 ? 1 - std::exp(-D / 0.2) : 0, z = D > 0 ? 1 - std::exp(-D / (0.5 * A.wake)) : 0;
    S.attacking = Toward(S.attacking, wolf.attacking ? 1 : 0, fk);
    S.fleeing = Toward(S.fleeing, wolf.fleeing ? 1 : 0, fk);
    const double toPlayer = std::hypot(scene.playerX - wolf.x, scene.playerY - wolf.y);
    const bool near = scene.night || wolf.attacking || (scene.tempting && toPlayer < A.lure);
    const bool settled = wolf.target >= 0 && (wolf.cooldown > 0 || !near);
    // Tested before stalk is eased, so a wolf that was well settled springs up in the very frame
    // its guard is disturbed.
    if (!settled && S.stalk > 0.6) S.pounce = 1;
    S.stalk = Toward(S.stalk, settled ? 1 : 0, z);
    S.pounce = std::max(S.pounce - D / A.wake, 0.0);

    // 10. Bite and log.
    if (wolf.cooldown > S.lastCooldown + 0.5) {
        // A sudden rise in cooldown marks a bite. Last frame's flag counts too, in case the lunge
        // ended in the same step.
        if (S.lastAttacking || wolf.attacking) {
            S.bite = 0;
            if (scene.biteLogs > 0) S.carrying = true;
        }
        if (wolf.raider) S.carrying = true;
    }
    // Comes after the pick-up above, so a fleeing wolf drops the log even if it bit in this frame.
    if (wolf.cooldown <= 0 || wolf.fleeing) S.carrying = false;
    S.carry = std::clamp(S.carry + (S.carrying ? D / 0.15 : -D / 0.4), 0.0, 1.0);
    double l = 0;
    if (S.bite >= 0) {
        S.bite += D / A.lunge;
        if (S.bite >= 1) S.bite = -1;
    }
    // The lunge peaks at 0.3 of the bite and then draws back: at 0.65 it is at half strength. A
    // bite of -1 means none is running.
    if (S.bite >= 0) l = S.bite < 0.3 ? Smooth(S.bite / 0.3) : 1 - Smooth((S.bite - 0.3) / 0.7);
    // The negative divisor reverses the ramp: 0 at 100 units from the player, 0.5 at 67.5 and 1 at
    // 35.
    const double snarl = wolf.attacking ? Smooth((toPlayer - 100) / -65.0) : 0;

    // 11. Idling and lying down.
    S.idle = (moving || anySettling) ? 0 : S.idle + D;
    // Getting up goes twice as fast as lying down, and begins as soon as idle resets.
    S.lie = std::clamp(S.lie + (S.idle > A.lieAfter ? D : -2 * D) / A.lieTime, 0.0, 1.0);

    // 12. The pose.
    WolfPoseData& out = S.pose;
    const WolfPoseData lying = WolfLyingPose(0, 0);
    const double lieBlend = Smooth(std::min(S.lie, 1.0));
    // The floor of 0.06 keeps the body from vanishing edge-on in the middle of a turn, when c
    // passes zero.
    out.facing = std::max(c, 0.06) * m;
    for (int i = 0; i < 4; ++i) {
        // Multiplying by m expresses the offset in the direction faced, since the sign of
        // out.facing already mirrors the wolf.
        double fx = m * S.feet[i].x / 1.25 * (0.65 * c + 0.35);
        double fy = S.feet[i].y * A.depth / 1.25 + kRestY[i] - S.feet[i].lift / 1.25;
        if (S.lie > 0) {
            fx += (lying.feet[2 * i] * c - fx) * lieBlend;
            fy += (kRestY[i] - fy) * lieBlend;
        }
        out.feet[2 * i] = fx, out.feet[2 * i + 1] = fy;
    }
    double bobSum = 0, pitchSum = 0, headSum = 0;
    // Uses the same weights and cycle as the feet, so the body's bob stays in time with the steps
    // while gaits blend.
    for (int g = 0; g < 3; ++g) {
        const double phi = (S.cycle - gaits[g]->at) * 2 * kPi, beta = gaits[g]->bobs * phi;
        bobSum += weights[g] * gaits[g]->bob * std::cos(beta);
        pitchSum += weights[g] * gaits[g]->pitch * std::sin(phi);
        headSum += weights[g] * gaits[g]->head * std::cos(beta - 0.5);
    }
    const double mv = S.moving, t = scene.time;
    // The walking bob fades in with mv as the idle breathing fades out.
    out.rise = -0.5 * bobSum * mv / 1.25 + 0.3 * std::sin(2.1 * t + S.seed) * (1 - mv) + 1.5 * S.pounce * std::sin(kPi * S.pounce);
    out.pitch = 0.04 * S.attacking * mv + mv * pitchSum - 0.05 * S.shy;
    out.squat = std::max(0.25 * S.stalk * (1 - S.lie), S.shy);
    out.lie = Smooth(S.lie);
    out.lean = l;
    out.headAngle = (0.08 * std::sin(0.55 * t + S.seed) - 0.04) * (1 - S.lie) * (1 - mv) + mv * headSum + 0.22 * S.attacking +
                    0.3 * S.stalk * (1 - S.lie) + 0.25 * S.shy - 0.3 * S.pounce + (S.stalk > 0.5 ? 0.72 : -0.06) * S.lie + 0.12 * l;
    out.headReach = 2.5 * S.attacking + 3 * snarl + 5 * l;
    out.ear = std::clamp((1 - S.pounce) * std::max({0.8 * S.attacking, S.shy, 0.9 * S.fleeing, 0.45 * S.stalk}), 0.0, 1.0);
    out.jaw = std::max({l, 0.7 * snarl, 0.3 * S.carry});
    out.alert = 1 - (S.lie > 0.5 ? 1 : 0.8) * S.stalk;
    double T = A.tailStand + mv * (A.tailWalk + rw * (A.tailRun - A.tailWalk) - A.tailStand);
    // The order sets priority: attacking pulls the walk and run pose towards half of tailRun, then
    // fear pulls that towards the tuck, which replaces it entirely at full strength.
    T += mv * S.attacking * (0.5 * A.tailRun - T);
    T += (A.tailTuck - T) * std::max(S.fleeing, S.shy);
    out.tailLift = 0.25 * S.stalk * (1 - S.lie) + T + (0.55 - T) * out.lie;
    out.tailWag = 0.07 * std::sin(1.6 * t + S.seed) * (1 - mv) + mv * A.tailSway * std::sin(2 * kPi * (S.cycle + 0.25));
    out.carry = S.carry;

    // 13.
    S.lastCooldown = wolf.cooldown, S.lastAttacking = wolf.attacking, S.lastRaider = wolf.raider;
    // The raw velocity is stored, not the smoothed one, so the next call can spot an abrupt
    // reversal.
    S.lastVx = wolf.vx, S.lastVy = wolf.vy;
}

// Matches wolves to states by nearness and order. With states A, B, C and wolves A, C, the search
// for C passes over B, whose state is dropped. This relies on the wolves keeping their relative
// order between frames.
void BuildPoses(std::vector<WolfGaitState>& states, const std::vector<WolfTrack>& wolves, const WolfScene& scene,
                int32_t& counter) {
    std::vector<WolfGaitState> next;
    next.reserve(wolves.size());
    size_t cursor = 0;
    for (const WolfTrack& wolf : wolves) {
        bool found = false;
        for (size_t j = cursor; j < states.size(); ++j)
            if (std::hypot(states[j].lastX - wolf.x, states[j].lastY - wolf.y) <= 60) {
                next.push_back(states[j]);
                // Moving past the match keeps one state from serving two wolves.
                cursor = j + 1;
                found = true;
                break;
            }
        if (!found) {
            WolfGaitState fresh;
            // The counter belongs to the caller and must persist between frames so that later
            // wolves get other seeds: the first is 1.618, the second 3.236.
            fresh.seed = (counter + 1) * 1.618;
            ++counter;
            next.push_back(fresh);
        }
        WolfGait(next.back(), wolf, scene);
    }
    // From here states line up index for index with wolves.
    states = std::move(next);
}

}  // namespace Nivo::Draw
