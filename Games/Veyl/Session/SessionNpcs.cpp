// The NPC pass: attention and head turns of the NPCs that notice a filming or sneaking player,
// the cashier's lunge at the lens, the two observers of the tapes and the suspicion that ends
// the loop; and the aim test and live NPC poses they share.
#include <algorithm>
#include <cmath>

#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

constexpr float kPi = 3.14159265358979f;

glm::vec3 V(const Vec3& v) { return {v.x, v.y, v.z}; }
// Brings an angle into -pi..pi, so differences take the short way round: 3.5 becomes about -2.78.
float Wrap(float a) { return std::remainder(a, 2.0f * kPi); }

}  // namespace

// The point must lie inside the aim cone and the ray must get within recess of it. At distance 2
// with a recess of 0.1, a hit at 1.9 still counts and one at 1.8 does not. A point exactly at the
// eye fails, which also avoids dividing by zero.
bool Session::IsAimedAt(const glm::vec3& point, float recess) {
    const glm::vec3 eye = PlayerEye(1.54f), d = point - eye;
    const float dist = glm::length(d);
    if (dist <= 0) return false;
    if (glm::dot(d, ViewDir()) < dist * data.rules.clue_scan.aim_cos) return false;
    return RayDistance(eye, d / dist, dist, 0.0f, true) >= dist - recess;
}

// Observers during a tape, and the trench NPC in scene 1, move by session state, so their place in
// the scene data is only a start. Code that needs the live position should come through here.
glm::vec3 Session::NpcPosition(const NpcDef& npc) const {
    if (npc.kind == "observer" && playbackTape != 0) return observerPos;
    if (npc.kind == "trench" && sceneIndex == 1) return callerPos;
    return V(npc.pos);
}

float Session::NpcYaw(const NpcDef& npc) const {
    if (npc.kind == "observer" && playbackTape != 0) return observerYaw;
    if (npc.kind == "trench" && sceneIndex == 1) return callerYaw;
    // Scene data holds degrees, the live yaws hold radians; the factor is pi / 180.
    return npc.yaw * 0.017453292f;
}

// Works out the pose from the timer alone instead of adding up small moves. State 0 sets up, 1
// stares, 2 turns and retreats, and 3 is the end. In a named mode the timer stands still.
void Session::StepClimaxObserver(const NpcDef& npc, NpcState& state, float dt) {
    if (!climax || observerState == 3) return;
    const Fracture& f = data.rules.fracture;
    const glm::vec3 P = V(npc.pos);
    const float Y = npc.yaw * kDegToRad;
    const float v = data.scenes[static_cast<size_t>(sceneIndex)].void_z;
    const float y0 = std::atan2(playerPos.x - P.x, playerPos.z - P.z) + Y;
    if (observerState == 0) {
        observerPos = P;
        observerYaw = y0;
        observerTimer = 0.0f;
        observerWalking = false;
        observerStridePhase = observerBlend = 0.0f;
        censorValid = false;
        state.headYaw = state.headTilt = 0.0f;
        observerState = 1;
    } else if (modeName.empty()) {
        // The player nearing the edge hurries the stare.
        const bool near = playerPos.z - v <= f.approach_dist && observerTimer < f.stare_sec;
        observerTimer += near ? dt * 1.8f : dt;
    }
    // Turn and retreat follow one another on the same timer. With a stare of 4 s and a pivot of 2
    // s, second 5 gives p = 0.5 and s = 0.5, and r starts to rise at second 6. The lower bounds
    // avoid a division by zero.
    const float p = std::clamp((observerTimer - f.stare_sec) / std::max(f.pivot_sec, 0.05f), 0.0f, 1.0f);
    const float r = std::clamp((observerTimer - f.stare_sec - f.pivot_sec) / std::max(f.retreat_sec, 0.1f), 0.0f, 1.0f);
    const float s = p * p * (3 - 2 * p);
    if (r >= 1) {
        observerState = 3;
        observerWalking = false;
        return;
    }
    if (s > 0) observerState = 2;
    // Starts slowly and ends exactly at retreat_m: r = 0.5 gives about 0.44 of the way, and r = 1
    // gives 1 / 1.16 * 1.16 = 1.
    const float k = r * r / (r + 0.16f) * 1.16f * f.retreat_m;
    observerPos = glm::vec3(P.x, P.y, P.z - k);
    // The shortest turn that brings the yaw to zero, which faces the -z direction of the retreat.
    const float delta = std::remainder(-y0, 2 * kPi);
    observerYaw = y0 + delta * s;
    // The head lags behind the body in mid-turn and is straight again at both ends. For a delta of
    // 2 the peak is -0.32.
    state.headYaw = std::sin(kPi * s) * -delta * 0.16f;
    state.headTilt = 0.0f;
    observerWalking = r > 0.001f;
    // The phase follows the distance covered, so the steps match the ground.
    observerStridePhase = k / std::max(data.rules.observer.stride, 0.5f);
}

// State 0 is unaware, 1 stares, 2 walks the route and 3 is gone. An alarm jumps straight from 0 or
// 1 to 2 and skips the rest of the stare.
void Session::StepTapeObserver(const NpcDef& npc, NpcState& state, float dt) {
    const Observer& o = data.rules.observer;
    const float dx = playerPos.x - observerPos.x, dz = playerPos.z - observerPos.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float rel = Wrap(std::atan2(dx, dz) - (observerYaw + kPi));
    // Compares the player's movement with the direction towards the observer. The distance test
    // comes first, because it guards the division by d.
    const bool rushing = d > 0.01f && moveDistance > 0.0005f && glm::dot(moveDir, glm::vec2(-dx, -dz) / d) >= o.rush_cos;
    // Coming within 9.5 alarms the observer in any case. Beyond that the player must be heading
    // for it, within 12, or within rush_dist when running.
    const bool alarmed = playerPos.x > 4.2f || d < 9.5f ||
                         ((running && d <= o.rush_dist) ? rushing : (rushing && d <= 12.0f));
    if ((observerState == 0 || observerState == 1) && alarmed) {
        observerState = 2;
        observerTimer = 0.0f;
    }
    if (observerState == 0) {
        const glm::vec3 v = observerPos + glm::vec3(0.0f, 1.55f, 0.0f) - PlayerEye(1.56f);
        const float len = glm::length(v);
        if (d < o.trigger_dist || (d < o.look_dist && len > 0 && glm::dot(ViewDir(), v / len) > o.look_cos))
            observerState = 1;
        return;
    }
    if (observerState == 1) {
        observerTimer += dt;
        // Closes part of the gap each frame: at dt 0.1 and a rate of 4 that is 40 percent. The cap
        // at 1 keeps a long frame from overshooting.
        state.headYaw += std::min(dt * npc.head_turn_rate, 1.0f) *
                         (std::clamp(rel, -npc.head_max_yaw, npc.head_max_yaw) - state.headYaw);
        state.headTilt = 0.0f;
        if (observerTimer >= o.stare_sec) {
            observerState = 2;
            observerTimer = 0.0f;
        }
        return;
    }
    if (observerState != 2) return;
    state.headYaw *= std::max(0.0f, 1.0f - dt * npc.head_turn_rate);
    // Past this depth the observer may vanish early, but only when points at three heights are all
    // blocked from both eye positions, so the player does not see it disappear.
    if (observerPos.z < -7.25f) {
        bool hidden = true;
        const glm::vec3 eye = PlayerEye(1.54f);
        for (float h : {0.35f, 1.05f, 1.68f}) {
            const glm::vec3 point = observerPos + glm::vec3(0.0f, h, 0.0f);
            hidden = hidden && SightBlocked(eyePos, point) && SightBlocked(eye, point);
        }
        if (hidden) {
            observerWalking = false;
            observerState = 3;
            return;
        }
    }
    const float speed = (running || playerPos.x > 3.6f || d < 11.5f) ? std::max(1.65f * data.tuning.run_speed, o.walk_speed)
                                                                      : o.walk_speed;
    if (observerRouteIndex < static_cast<int>(o.route.size())) {
        const auto& point = o.route[static_cast<size_t>(observerRouteIndex)];
        const float ex = point[0] - observerPos.x, ez = point[1] - observerPos.z;
        const float dist = std::sqrt(ex * ex + ez * ez);
        if (dist <= 0.02f) {
            ++observerRouteIndex;
        } else {
            const float step = dt * o.turn_rate;
            const float err = Wrap(std::atan2(-ex, -ez) - observerYaw);
            observerYaw += std::clamp(err, -step, step);
            // From a standstill it turns first and walks once the heading is nearly right. When
            // already walking or alarmed, it moves and turns together.
            if (observerWalking || std::fabs(err) <= 2.5f * step || alarmed) {
                // Capped at the remaining distance, so a long frame cannot carry it past the
                // waypoint.
                const float moved = std::min(dt * speed, dist);
                observerPos.x += ex / dist * moved;
                observerPos.z += ez / dist * moved;
                const WorldMap& map = maps[static_cast<size_t>(sceneIndex)];
                if (map.loaded) observerPos.y = map.FloorHeight(observerPos.x, observerPos.z, observerPos.y + 0.3f);
                observerStridePhase += moved / o.stride;
                observerWalking = true;
                if (dist - moved <= 0.01f) ++observerRouteIndex;
            }
        }
    }
    // An empty route ends here on the first call in state 2.
    if (observerRouteIndex >= static_cast<int>(o.route.size())) {
        observerWalking = false;
        observerState = 3;
    }
}

// Drives a single reach at the lens: out, hold and back. While lungeActive is set, an NPC whose
// own amount is still zero does not start one.
void Session::UpdateCameraLunge(const NpcDef& npc, NpcState& state, glm::vec3 head, bool sees, float dt) {
    const CameraLunge& c = data.rules.camera_lunge;
    if (npc.kind != c.kind) return;
    if (state.lungeDone || (lungeActive && state.lungeAmount == 0.0f)) return;
    const glm::vec3 eye = PlayerEye(1.56f), v = head - eye;
    const float D = glm::length(v);
    // The player has to aim at the head only until head_delay has passed; after that, looking away
    // does not stop the lunge.
    bool on = camcorderRaised && negativeOn && sees && D > c.lens_distance &&
              (state.lungeTime > npc.head_delay || glm::dot(ViewDir(), v) >= D * c.aim_cos);
    if (on) on = RayDistance(head, -v / D, D, 0.12f, false) >= D;
    if (!on) {
        // Breaking off before the delay allows another try; breaking off after it uses up the
        // lunge for good.
        state.lungeDone = state.lungeTime > npc.head_delay;
        state.lungeTime = state.lungeAmount = 0.0f;
        return;
    }
    state.lungeTime += dt;
    const float e = state.lungeTime - npc.head_delay;
    if (e <= 0) return;
    lungeActive = true;
    float q = (e - c.extend_sec - c.hold_sec) / c.retract_sec;
    state.lungeDone = q >= 1;
    q = std::clamp(q, 0.0f, 1.0f);
    const float p = 1.0f - std::min(1.0f, e / c.extend_sec);
    // A quick rise multiplied by a smooth fall. With extend 0.2, hold 0.5 and retract 0.4, e = 0.1
    // gives 1 - 0.125 = 0.875, the hold gives 1, and e = 0.9 gives q = 0.5 and an amount of 0.5.
    state.lungeAmount = (1.0f - (3.0f - 2.0f * q) * q * q) * (1.0f - p * p * p);
}

// Steps the current scene's NPCs and gathers whether one of them noticed or caught the player,
// then moves the shared suspicion once. Several watchers therefore do not fill it faster than one.
void Session::UpdateNpcs(float dt) {
    // Showcase poses hold the NPCs still.
    auto pose = [&](int scene, float yaw, float tilt, float attention) {
        std::vector<NpcState>& list = npcStates[static_cast<size_t>(scene)];
        if (list.empty()) return;
        list[0].headYaw = yaw;
        list[0].headTilt = tilt;
        list[0].attention = attention;
    };
    if (modeName == "cam_alley" && !data.scenes[1].npcs.empty()) {
        pose(1, 3.05f, 0.3f, 0.85f);
        suspicion = 0.32f;
        return;
    }
    if (modeName == "stealth_mart" && !data.scenes[2].npcs.empty()) {
        pose(2, 0.45f, 0.25f, 0.9f);
        suspicion = 0.38f;
        return;
    }
    if (modeName == "tape01_observer" && !data.scenes[5].npcs.empty()) {
        pose(5, -0.35f, 0.0f, 0.0f);
        return;
    }

    const Rules& rules = data.rules;
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    std::vector<NpcState>& states = npcStates[static_cast<size_t>(sceneIndex)];
    // The shorter list sets the count, so a scene with more NPCs than stored states does not read
    // past the end.
    const size_t count = std::min(scene.npcs.size(), states.size());
    bool noticed = false, caught = false;
    // Aims at 1.32 above the player's feet, or 0.87 at a crouch of 1, so low cover can hide a
    // crouching player.
    const glm::vec3 target = playerPos + glm::vec3(0.0f, 1.32f - 0.45f * crouch, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        const NpcDef& npc = scene.npcs[i];
        NpcState& st = states[i];
        if (npc.kind == "observer") {
            if (playbackTape == 2) StepClimaxObserver(npc, st, dt);
            else if (playbackTape == 1 && observerState != 3) StepTapeObserver(npc, st, dt);
            continue;
        }
        if (npc.kind == "trench" && sceneIndex == 1) {
            // CallerGaze stands before the || so that it runs even when caught is already true.
            caught = CallerGaze(st, npc, dt) || caught;
            continue;
        }
        const glm::vec3 at = NpcPosition(npc);
        const glm::vec3 head = at + glm::vec3(0.0f, npc.scale * 1.56f, 0.0f);
        const float reach = glm::distance(head, target);
        // Walking upright with the camcorder down is not noticed. The sight test comes last, so it
        // runs only when the player is within reach.
        const bool sees = ((camcorderRaised && reach <= rules.cam_detect_dist) ||
                           (crouchInput && reach <= rules.crouch_detect_dist)) &&
                          !SightBlocked(head, target);
        UpdateCameraLunge(npc, st, head, sees, dt);
        if (sees) {
            st.seenTime += dt;
            if (st.seenTime >= rules.suspicion_delay_sec) noticed = true;
            if (st.seenTime >= npc.head_delay) {
                glm::vec2 u(playerPos.x - at.x, playerPos.z - at.z);
                const float len = glm::length(u);
                if (len > 0) u /= len;
                const float yaw = std::clamp(Wrap(std::atan2(u.x, u.y) - (NpcYaw(npc) + kPi)), -npc.head_max_yaw,
                                             npc.head_max_yaw);
                const float tilt = npc.kind == rules.camera_lunge.kind ? 0.28f : (yaw >= 0 ? 0.28f : -0.28f);
                // Turns the short way by the larger of the normal rate and the lunge amount, so at
                // full lunge the head is locked onto the clamped direction.
                st.headYaw = Wrap(st.headYaw + Wrap(yaw - st.headYaw) *
                                                   std::max(std::min(dt * npc.head_turn_rate, 1.0f), st.lungeAmount));
                st.headTilt += std::min(dt * npc.head_tilt_rate, 1.0f) * (tilt - st.headTilt);
                st.attention = std::min(1.0f, st.attention + 1.4f * dt);
            }
        } else {
            // Seen time drains instead of resetting: one second of it takes 0.4 s to fade, so
            // slipping out of sight for a moment does not start the delay afresh.
            st.seenTime = std::max(0.0f, st.seenTime - 2.5f * dt);
            const float k = std::min(3.0f * dt, 1.0f);
            st.headYaw -= k * st.headYaw;
            st.headTilt -= k * st.headTilt;
            st.attention = std::max(0.0f, st.attention - 2.5f * dt);
        }
    }

    // From zero, being caught fills the meter in catch_sec, and being noticed in
    // suspicion_ramp_sec; a ramp of 4 adds 0.25 per second. During a rewind the other branch runs,
    // so the meter drains and cannot trigger a second one.
    if ((noticed || caught) && !rewinding) {
        suspicion = std::min(1.0f, suspicion + dt / (caught ? rules.catch_sec : rules.suspicion_ramp_sec));
        if (suspicion >= 1.0f) StartRewind(true);
    } else {
        suspicion = std::max(0.0f, suspicion - dt / std::max(rules.suspicion_decay_sec, 0.2f));
    }
}

}  // namespace Veyl
