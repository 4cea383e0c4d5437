// The street's phone booth: the ring and the four hints, the guard's walk to the booth and back,
// his gaze, the handset's pose and his left arm reaching for it.
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

constexpr float kPi = 3.14159265358979f;

glm::vec3 V(const Vec3& v) { return {v.x, v.y, v.z}; }
float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Eases an input from 0 to 1 with zero slope at both ends: 0.25 gives 0.156 and 0.5 gives 0.5.
// Outside that range the cubic runs away, so callers clamp first.
float Smooth(float x) { return x * x * (3.0f - 2.0f * x); }

// Bones carry no name here, only the index of a node that does, hence the lookup through
// model.nodes. The result indexes model.bones and, equally, model.palette; -1 means no bone has
// that node name.
int BoneOfNode(const Vorn::Models::SkinnedModel& model, const char* name) {
    for (size_t b = 0; b < model.bones.size(); ++b) {
        const int node = model.bones[b].node;
        if (node >= 0 && static_cast<size_t>(node) < model.nodes.size() && model.nodes[static_cast<size_t>(node)].name == name)
            return static_cast<int>(b);
    }
    return -1;
}

// A zero vector stays zero instead of becoming NaN, and RotationBetween then answers with no
// rotation.
glm::vec3 Unit(const glm::vec3& v) {
    const float l = glm::length(v);
    return l > 0 ? v / l : glm::vec3(0.0f);
}

}  // namespace

// Builds a turn about pivot that carries direction from onto direction to: move the pivot to the
// origin, rotate, move back. Weight slerps from no turn at 0 to the full turn at 1; the lengths of
// from and to don't matter.
void RotateBoneToward(float weight, glm::mat4& out, const glm::vec3& pivot, const glm::vec3& from, const glm::vec3& to) {
    const glm::quat q = RotationBetween(Unit(from), Unit(to));
    const glm::quat w = glm::slerp(glm::quat(1, 0, 0, 0), q, weight);
    out = glm::translate(glm::mat4(1.0f), pivot) * glm::mat4_cast(w) * glm::translate(glm::mat4(1.0f), -pivot);
}

float Session::RingLevel() const {
    // Silences the ring without touching ringRemaining, so this method alone doesn't shorten the
    // ring.
    if (!ringing || paused || keypadOpen || editor.open) return 0.0f;
    const Rules& r = data.rules;
    const float e = std::max(r.ring_sec - ringRemaining, 0.0f);
    const float phase = std::fmod(e, r.period_sec);
    // Fades each burst in and out over 1/24 s to avoid a hard edge. With ring_on_sec 2, a phase of
    // 0.02 gives 0.48, a phase of 1 clamps to 1, and a phase of 3 is negative and clamps to
    // silence.
    return std::clamp(std::min(r.ring_on_sec - phase, phase) * 24.0f, 0.0f, 1.0f);
}

// Advances the street by one frame and returns the ring's volume at the player. The order matters:
// the handset timer and ring are settled first, then StepCaller may change boothStage, and the
// sound levels are taken from the stage it leaves behind.
float Session::StreetStep(float dt) {
    const Rules& r = data.rules;
    // Away from the street, or during a rewind, fade or named mode, the sounds are cut but the
    // timers and boothStage are kept, so the booth carries on from the same point afterwards.
    if (sceneIndex != 1 || rewinding || fading || !modeName.empty()) {
        audio.hintSound.exchange(nullptr);
        audio.hintGain.exchange(0.0f);
        audio.handsetToneGain.exchange(0.0f);
        ringLevel = 0.0f;
        return 0.0f;
    }
    // 1. The first milestone still open gives the hint zone.
    int zone = -1;
    // Hints are tried in array order and the first open one wins. If they run camera, tv, wall,
    // maintenance and the player has the camcorder but not the tv clue, zone is 1. A maintenance
    // entry stays open until hintsDone.
    if (!hintsDone) {
        for (int i = 0; i < 4 && zone < 0; ++i) {
            const std::string& until = r.hints[static_cast<size_t>(i)].until_seen;
            const bool open = (until == "camera" && !hasCamcorder) || (until == "tv" && !tvClueSeen) ||
                              (until == "wall" && !wallClueSeen) || until == "maintenance";
            if (open) zone = i;
        }
    }
    // A new zone restarts the stall clock and cuts off a ring meant for the old one.
    // hintsPlayedMask is kept, so returning to a zone doesn't ring for it twice, and a hint
    // already playing is not interrupted.
    if (zone != hintZone) {
        hintZoneTime = 0.0f;
        ringing = false;
        hintZone = zone;
    }
    // 3. A hint playing in the handset.
    if (receiverTimer > 0) {
        // Stopping at exactly 0 lets the test below fire once: the next frame fails the outer
        // check, so the cue isn't repeated.
        receiverTimer = std::max(0.0f, receiverTimer - dt);
        if (receiverTimer == 0) {
            hintSoundIndex = -1;
            PostCue(9);
        }
    }
    // 4. The ring.
    if (ringing) {
        ringRemaining = std::max(0.0f, ringRemaining - dt);
        if (ringRemaining == 0) ringing = false;
    } else if (zone >= 0 && !(hintsPlayedMask & (1 << zone))) {
        hintZoneTime += dt;
        // The stall clock may pass stall_sec while the guard is out or the handset is speaking;
        // the ring then starts on the first frame both are done.
        if (hintZoneTime >= r.stall_sec && boothStage == 0 && receiverTimer <= 0) {
            ringing = true;
            // The bit is set when the ring starts, not when it is answered, so an ignored ring
            // also uses up the zone's turn. Zone 2 sets bit value 4.
            hintsPlayedMask |= 1 << zone;
            ringRemaining = r.ring_sec;
        }
    }
    // 5. The guard.
    const SceneData& street = data.scenes[1];
    for (const NpcDef& npc : street.npcs)
        if (npc.kind == "trench") StepCaller(npc, dt);
    // 6. How close the player stands to the receiver.
    float p = 0.0f;
    if (ringing || (boothStage >= 1 && boothStage <= 4)) {
        for (const PropDef& prop : street.props) {
            if (prop.interact != "phonebooth") continue;
            // r.receiver is a point in the booth's own model space, so it follows the prop's
            // position, turn and scale.
            const glm::vec3 receiver = glm::vec3(PropModelMatrix(prop, playerPos) * glm::vec4(V(r.receiver), 1.0f));
            // Falls off linearly: with hear_dist 10, a player 4 away gets 0.6, and from 10 onward
            // nothing.
            p = std::max(0.0f, 1.0f - glm::distance(receiver, playerPos) / r.hear_dist);
            break;
        }
    }
    // 7. The handset's sound.
    audio.hintGain.exchange(r.hint_gain);
    audio.handsetToneGain.exchange(boothStage >= 1 && boothStage <= 4 ? p * r.warning_gain : 0.0f);
    const AudioOut::Samples* clip =
        hintSoundIndex >= 0 && hintSoundIndex < 4 ? audio.hintSounds[hintSoundIndex].load() : nullptr;
    // The index is floored at 0 even when nothing plays, so 0 alone doesn't mean the first hint;
    // the null clip marks silence.
    audio.hintIndex.exchange(std::max(hintSoundIndex, 0));
    audio.hintSound.exchange(clip);
    ringLevel = RingLevel();
    return ringLevel * p * r.gain;
}

// Runs the guard's round as a chain of stages: 0 at the post, 1 wait, 2 turn, 3 walk out, 4 hang
// up, 5 pause, 6 turn back, 7 walk home, 8 face the post's direction. His place comes from one
// number, callerTravel, the ground distance covered from the post.
void Session::StepCaller(const NpcDef& npc, float dt) {
    const Rules& r = data.rules;
    const glm::vec3 P = V(npc.pos), A = V(r.approach);
    const float Y = npc.yaw * kDegToRad;
    const glm::vec3 d = A - P;
    const float ground = glm::length(glm::vec2(d.x, d.z));
    // An approach point straight above the post must not divide by zero.
    const float dist = std::max(ground, 0.001f);
    // Yaw 0 faces -z, hence the negated components: a booth straight along -z gives heading 0, one
    // along +x gives -90 degrees.
    const float heading = std::atan2(-d.x, -d.z);
    const float speed = r.walk_speed * (boothUses > 1 ? r.repeat_speed : 1.0f);
    callerMoved = false;
    if (boothStage == 0) return;
    boothStageTime += dt;
    // Eased progress through a turn, shared by stages 2, 6 and 8; it relies on boothStageTime
    // restarting at each stage.
    const float o = Smooth(Clamp01(boothStageTime / r.turn_sec));
    const float before = callerTravel;
    int next = boothStage;
    switch (boothStage) {
        case 1:
            if (boothStageTime >= r.lure_delay) next = 2;
            break;
        case 2:
            callerYaw = (1 - o) * Y + o * heading;
            if (boothStageTime >= r.turn_sec) next = 3;
            break;
        case 3: {
            callerTravel = std::min(callerTravel + speed * dt, ground);
            // Over the last clear_m he turns from his walking direction to the post's yaw. With
            // ground 6 and clear_m 1.5, at 5.25 travelled the ratio is 0.5 and he is halfway
            // round. Stage 6 starts from that yaw, so there is no jump.
            const float t = Smooth(Clamp01((callerTravel - (ground - r.clear_m)) / r.clear_m));
            callerYaw = (1 - t) * heading + t * Y;
            if (callerTravel >= ground) next = 4;
            break;
        }
        case 4:
            if (boothStageTime >= r.replace_sec) {
                next = 5;
                // Sent once, because the stage changes in the same step.
                PostCue(10);
            }
            break;
        case 5:
            if (boothStageTime >= r.pause_sec) next = 6;
            break;
        case 6:
            // heading - kPi faces home; stage 8 begins its blend from the same value to keep the
            // turn continuous.
            callerYaw = (1 - o) * Y + o * (heading - kPi);
            if (boothStageTime >= r.turn_sec) next = 7;
            break;
        case 7:
            callerTravel = std::max(callerTravel - speed * dt, 0.0f);
            if (callerTravel <= 0) next = 8;
            break;
        case 8:
            callerYaw = (1 - o) * (heading - kPi) + o * Y;
            if (boothStageTime >= r.turn_sec) next = 0;
            break;
        default: next = 0; break;
    }
    if (next != boothStage) {
        // The stage and its clock change together. HandsetPose and ReachForHandset read both, so a
        // stage set without resetting the time would start partway through their blends.
        boothStage = next;
        boothStageTime = 0.0f;
    }
    const float change = callerTravel - before;
    callerMoved = change != 0.0f;
    // Tied to distance rather than time, so the gait slows and stops with him; fabs keeps it
    // running forward on the way home.
    callerStridePhase += std::fabs(change) / r.stride;
    callerPos = P + d * (callerTravel / dist);
    const WorldMap& map = maps[1];
    // The straight line between post and booth gives a first height, which the floor of a loaded
    // map replaces.
    if (map.loaded) callerPos.y = map.FloorHeight(callerPos.x, callerPos.z, callerPos.y + 0.3f);
    const bool wasAtPost = callerAtPost;
    callerAtPost = callerTravel <= r.clear_m;
    // He can walk into a player who is standing still, so the player is pushed clear here.
    // callerPos must be final by now, as the collision code reads it.
    if (sceneIndex == 1 && (callerAtPost != wasAtPost || callerMoved)) ResolvePlayerCollision(playerPos);
}

// Decides whether the guard sees the player, then eases his head toward what he should look at.
// Seeing outranks the glance at a ringing phone, which outranks the sweep during a repeat visit's
// pause.
bool Session::CallerGaze(NpcState& state, const NpcDef& npc, float dt) {
    const Rules& r = data.rules;
    const glm::vec3 H = callerPos + glm::vec3(0.0f, 1.56f * npc.scale, 0.0f);
    const glm::vec3 T = playerPos + glm::vec3(0.0f, 1.32f - 0.45f * crouch, 0.0f);
    const float toPlayer = glm::length(glm::vec2(playerPos.x - callerPos.x, playerPos.z - callerPos.z));
    bool sees = false;
    if (camcorderRaised && negativeOn) {
        // alley_mouth is a point on the ground plane, so its y is compared with world z.
        const float mouth = glm::length(glm::vec2(playerPos.x - r.alley_mouth.x, playerPos.z - r.alley_mouth.y));
        const bool post = callerAtPost && mouth <= r.danger_m;
        // From the second use on, he can also notice the player while pausing at the booth and
        // near the end of the walk home. On a first use he notices from around his post alone.
        const bool repeat = boothUses > 1 && ((boothStage == 5 && toPlayer <= 9.5f) ||
                                              (boothStage == 7 && callerTravel < r.repeat_alert_m && toPlayer <= r.danger_m));
        // The ray test comes last, so it is skipped when distance or stage already rules sight
        // out.
        sees = (post || repeat) && !SightBlocked(H, T);
    }
    float yaw = 0.0f, tilt = 0.0f;
    if (sees) {
        // atan2(x, z) is 0 toward +z while yaw 0 faces -z, hence the extra half turn. A player
        // straight along -z from a guard with yaw 0 gives pi - 0 - pi = 0, dead ahead. Wrapping
        // must come before the clamp, or a small angle written as nearly 2 pi would hit the limit.
        yaw = std::clamp(std::remainder(std::atan2(playerPos.x - callerPos.x, playerPos.z - callerPos.z) - callerYaw - kPi,
                                        2 * kPi),
                         -npc.head_max_yaw, npc.head_max_yaw);
        tilt = 0.24f;
    } else if (ringing && r.ring_sec - ringRemaining < r.glance_sec) {
        yaw = r.glance;
    } else if (boothStage == 5 && boothUses > 1) {
        // One full sine over the pause: to one side, to the other, and back to centre as it ends.
        yaw = std::sin(boothStageTime * 2 * kPi / r.pause_sec) * r.sweep;
    }
    // Moves a share of the remaining angle, the short way round. At rate 6 and dt 0.05 the share
    // is 0.3; the cap of 1 stops a long frame from overshooting.
    state.headYaw = std::remainder(
        state.headYaw + std::min(dt * npc.head_turn_rate, 1.0f) * std::remainder(yaw - state.headYaw, 2 * kPi), 2 * kPi);
    state.headTilt += std::min(dt * npc.head_tilt_rate, 1.0f) * (tilt - state.headTilt);
    if (std::fabs(state.headYaw) < 0.0001f) state.headYaw = 0.0f;
    state.attention = sees ? 1.0f : 0.0f;
    return sees;
}

// Poses the handset by a weight w, 0 on the hook and 1 hanging. out and in may be the same matrix,
// as PropModelMatrix passes them, so the result is built in a local.
void Session::HandsetPose(glm::mat4& out, const glm::mat4& in, const glm::vec3& scale) {
    const Rules& r = data.rules;
    float w = 0.0f;
    if (receiverTimer > 0) {
        // One ramp rises after the pick-up, the other falls before the end. With hint_sec 10,
        // drop_sec 0.5 and replace_sec 1, w is 0.5 at 9.75 s left, 1 at 5 s and 0.5 at 0.5 s.
        w = Smooth(Clamp01((r.hint_sec - receiverTimer) / r.drop_sec)) * Smooth(Clamp01(receiverTimer / r.replace_sec));
    } else if (boothStage == 1) {
        w = Smooth(Clamp01(boothStageTime / r.drop_sec));
    } else if (boothStage == 2 || boothStage == 3) {
        w = 1.0f;
    } else if (boothStage == 4) {
        w = 1.0f - Smooth(Clamp01(boothStageTime / r.replace_sec));
    }
    if (w <= 0.0001f) {
        out = in;
        return;
    }
    // Zero at both ends and largest at w 0.5, so the handset moves in an arc rather than a
    // straight line.
    const float s = std::sin(kPi * w);
    glm::mat4 m = glm::translate(in, glm::vec3(-0.26f * w * scale.x, (0.05f * s - 0.36f * w) * scale.y,
                                               (0.03f * s + 0.1f * w) * scale.z));
    m = glm::rotate(m, w * r.swing, glm::vec3(0, 0, 1));
    // The sway is scaled by w and so dies out on the hook.
    m = glm::rotate(m, 0.24f * w + 0.085f * w * static_cast<float>(std::sin(2.9 * clock)), glm::vec3(1, 0, 0));
    out = m;
}

// Bends the left arm by two-bone inverse kinematics on the finished palette. M takes the model to
// the world. When the weight is 0, or a bone or the handset is missing, the animated pose is left
// untouched.
void Session::ReachForHandset(Vorn::Models::SkinnedModel& model, const glm::mat4& M) {
    const Rules& r = data.rules;
    const glm::vec3 A = V(r.approach);
    float a = 0.0f;
    if (boothStage == 3) a = 1.0f - Smooth(Clamp01(glm::distance(callerPos, A) / r.reach_m));
    else if (boothStage == 4) a = 1.0f;
    else if (boothStage == 5) a = 1.0f - Smooth(Clamp01(boothStageTime / r.replace_sec));
    if (a <= 0.0f) return;
    const PropDef* handset = nullptr;
    for (const PropDef& prop : data.scenes[1].props)
        if (prop.tag == "booth_handset") {
            handset = &prop;
            break;
        }
    if (!handset) return;
    const glm::vec3 gripWorld = glm::vec3(PropModelMatrix(*handset, playerPos) * glm::vec4(V(r.grip), 1.0f));
    // The grip is brought into model space, where the palette's joints are. PropModelMatrix
    // includes HandsetPose, so the hand follows the moving handset.
    const glm::vec3 T = glm::vec3(glm::inverse(M) * glm::vec4(gripWorld, 1.0f));
    const int arm = BoneOfNode(model, "LeftArm"), fore = BoneOfNode(model, "LeftForeArm"),
              hand = BoneOfNode(model, "LeftHand");
    if (arm < 0 || fore < 0 || hand < 0 || model.palette.size() < model.bones.size()) return;
    auto joint = [&](int b) {
        // A palette matrix is the joint's transform times the bind offset; undoing the offset
        // leaves the joint, whose fourth column is its position.
        return glm::vec3((model.palette[static_cast<size_t>(b)] * glm::inverse(model.bones[static_cast<size_t>(b)].offset))[3]);
    };
    const glm::vec3 S = joint(arm), E = joint(fore), W = joint(hand);
    const float u = glm::length(E - S);
    // Lengthened past the wrist by r.palm, so the palm rather than the wrist meets the grip.
    const glm::vec3 forearm = (W - E) + r.palm * Unit(W - E);
    const float l = glm::length(forearm);
    // Keeps the triangle solvable: with bones 0.28 and 0.34 the reach stays between 0.061 and
    // 0.619. A grip farther off is reached for with an almost straight arm.
    const float reach = std::clamp(glm::length(T - S), std::fabs(u - l) + 0.001f, u + l - 0.001f);
    const glm::vec3 n = Unit(T - S);
    const glm::vec3 pole = V(r.elbow_pole);
    // The part of the pole at right angles to the shoulder-grip line picks the side the elbow
    // bends to; with none left, the bend has no plane.
    const glm::vec3 q = pole - glm::dot(pole, n) * n;
    if (glm::length(q) < 0.0001f) return;
    // Law of cosines: x is how far along the shoulder-grip line the elbow sits, h how far off it.
    // Bones 3 and 4 with reach 5 give x 1.8 and h 2.4.
    const float x = (u * u - l * l + reach * reach) / (2 * reach);
    const float h = std::sqrt(std::max(u * u - x * x, 0.0f));
    const glm::vec3 elbow = S + n * x + Unit(q) * h;
    glm::mat4 R1, R2;
    RotateBoneToward(a, R1, S, E - S, elbow - S);
    // At partial weight the elbow stops short of its target, so the forearm's turn is measured
    // from where the elbow really lands.
    const glm::vec3 E1 = glm::vec3(R1 * glm::vec4(E, 1.0f));
    const glm::vec3 forearm1 = glm::mat3(R1) * forearm;
    RotateBoneToward(a, R2, E1, forearm1, T - E1);
    model.palette[static_cast<size_t>(arm)] = R1 * model.palette[static_cast<size_t>(arm)];
    // The forearm and hand hang from the upper arm, so they take its turn R1 first and then their
    // own R2.
    model.palette[static_cast<size_t>(fore)] = R2 * R1 * model.palette[static_cast<size_t>(fore)];
    model.palette[static_cast<size_t>(hand)] = R2 * R1 * model.palette[static_cast<size_t>(hand)];
}

}  // namespace Veyl
