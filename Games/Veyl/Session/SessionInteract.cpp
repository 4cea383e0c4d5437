// Interactions: the focus among props and triggers with its prompt, the use actions, the wall
// clock's face test, the climax test and the clue scan of the negative view.
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

glm::vec3 V(const Vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// A null result is expected here: it tells the focus search that a prop is not an inventory item.
const InventoryItemDef* ItemOf(const Tuning& tuning, const std::string& id) {
    for (const InventoryItemDef& item : tuning.inventory.items)
        if (item.id == id) return &item;
    return nullptr;
}

}  // namespace

// A unit vector: zero yaw and pitch look along -z, and a positive pitch looks down.
glm::vec3 Session::ViewDir() const {
    return {-std::sin(camYaw) * std::cos(camPitch), -std::sin(camPitch), -std::cos(camYaw) * std::cos(camPitch)};
}

// Rebuilds the focus from nothing on each call. Props and then triggers compete on one score, and
// the best is kept in focusKind, focusPos and focusIndex, which UseFocus later acts on.
void Session::UpdateInteractions() {
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    const glm::vec3 eye = PlayerEye(1.56f), view = ViewDir();
    const float radius = data.tuning.player_radius;
    focusKind.clear();
    focusPos = glm::vec3(0.0f);
    focusIndex = -1;
    float best = -1.0f;

    for (const PropDef& prop : scene.props) {
        if (prop.interact.empty() || prop.interact == "wall_clock" || !PropActive(prop)) continue;
        const glm::mat4 M = PropModelMatrix(prop, eye);
        if (prop.interact == "keypad") {
            // The keypad answers only from its front, where the eye lies on the positive side of
            // its local z axis.
            if (keypadUnlocked || glm::dot(eye - V(prop.pos), glm::vec3(M[2])) <= 0.0f) continue;
        }
        if (prop.interact == "phonebooth" && (boothStage != 0 || receiverTimer > 0)) continue;
        // target is what the player must look at, while aim is where the line of sight is traced
        // to; for some props they differ.
        glm::vec3 target = V(prop.pos), aim = target;
        float cone = data.tuning.reticle.aim_cos;
        std::string kind = prop.interact;
        if (prop.interact == "phonebooth") {
            const Vec3& r = data.rules.receiver;
            target = Apply(M, V(r));
            // The ray ends at receiver height, 0.56 along the booth's own z axis, rather than at
            // the receiver itself.
            aim = Apply(M, glm::vec3(0.0f, r.y, 0.56f));
        } else if (const InventoryItemDef* item = ItemOf(data.tuning, prop.interact)) {
            target = Apply(M, V(item->pivot));
            // The offset is added in world axes and does not turn with the prop.
            aim = target + V(item->reach_offset);
            cone = item->aim_cos;
            if (!item->requires_item.empty() && !OwnsItem(item->requires_item)) {
                // A tape seen before the camcorder is owned can only be looked at.
                if (prop.interact != "tape1") continue;
                kind = "inspect";
            }
        }
        const float G = glm::distance(eye, target);
        if (G < 0.00001f || G > prop.interact_radius) continue;
        const float A = glm::distance(eye, aim);
        // A hit within one player radius of the aim point does not count as blocked. With A 1.5
        // and radius 0.3, a hit at 1.0 rejects the prop and one at 1.3 does not, so the surface an
        // item rests on may be struck.
        if (A > radius && RayDistance(eye, (aim - eye) / A, A, 0.0f, true) < A - radius) continue;
        const float N = glm::dot(view, (target - eye) / G);
        if (N < cone) continue;
        // Looking straight at a target counts most and distance takes a little off: dead centre at
        // distance 2 scores 1.76, a cosine of 0.95 at 0.5 scores 1.84 and wins.
        const float score = 2.0f * N - 0.12f * G;
        if (score > best) {
            best = score;
            focusKind = kind;
            focusPos = target;
            focusIndex = -1;
        }
    }

    for (size_t i = 0; i < scene.triggers.size(); ++i) {
        const TriggerDef& trigger = scene.triggers[i];
        if (trigger.mode == "walk") continue;
        const float h = glm::length(glm::vec2(playerPos.x - trigger.pos.x, playerPos.z - trigger.pos.z));
        if (h > trigger.radius) continue;
        const glm::vec3 point = V(trigger.pos) + glm::vec3(0.0f, 1.24f, 0.0f);
        const float len = glm::distance(point, eye);
        // A wide test that accepts anything within about 77 degrees of the view; it is skipped
        // when the eye is almost at the point.
        if (len > 0.05f && glm::dot(view, (point - eye) / len) < 0.22f) continue;
        if (SightBlocked(eye, point)) continue;
        // Depends only on ground distance: at 0.5 the score is 1.4, so a prop looked at squarely
        // usually wins. On a tie the earlier candidate stays.
        const float score = 1.5f - 0.2f * h;
        if (score > best) {
            best = score;
            focusKind = "trigger";
            focusPos = point;
            focusIndex = static_cast<int>(i);
        }
    }

    if (!focusKind.empty()) {
        const float lift = focusKind == "trigger"      ? 0.0f
                           : focusKind == "phonebooth" ? 0.12f
                           : focusKind == "keypad"     ? 0.15f
                                                       : 0.14f;
        promptPos = focusPos + glm::vec3(0.0f, lift, 0.0f);
        promptVisible = true;
    } else if (lockedMsgTimer <= 0 && inspectTimer <= 0) {
        // While a locked message or an inspection runs, the prompt stays at its last position even
        // though the focus is gone.
        promptVisible = false;
    }
}

// Carries out the action for the focus found by the last UpdateInteractions. Pickups and the phone
// booth drop the focus at once, so a second press before the next update does nothing.
void Session::UseFocus() {
    const std::string kind = focusKind;
    auto clearFocus = [&] {
        focusKind.clear();
        focusPos = glm::vec3(0.0f);
        focusIndex = -1;
    };
    if (kind == "watch" || kind == "camcorder" || kind == "tape1" || kind == "tape2") {
        if (kind == "watch") hasWatch = true;
        if (kind == "camcorder") hasCamcorder = true;
        // Taking a tape also selects it for loading.
        if (kind == "tape1") hasTape1 = true, selectedTape = 1;
        if (kind == "tape2") hasTape2 = true, selectedTape = 2;
        lastPickup = kind;
        // Starts the slot's pop-in, and the idle reset below brings a dimmed bar back to full
        // opacity.
        pickupPopTime = data.tuning.inventory.pop_sec;
        inventoryIdleTime = 0.0f;
        clearFocus();
        PostCue(3);
    } else if (kind == "inspect") {
        // Another press during an inspection is ignored, so neither the timer nor the cue
        // restarts.
        if (inspectTimer <= 0) {
            inspectTimer = data.tuning.inventory.inspect_sec;
            PostCue(9);
        }
    } else if (kind == "keypad") {
        keypadOpen = true;
        keypadCursor = 0;
        keypadEntry.clear();
        keypadWrongFlash = keypadOkFlash = 0.0f;
        PostCue(4);
    } else if (kind == "phonebooth") {
        if (ringing) {
            // Answering a ringing phone plays the hint for the current zone; otherwise a normal
            // booth use begins. Both paths take the booth out of the focus search, through
            // receiverTimer or boothStage.
            hintSoundIndex = hintZone;
            receiverTimer = data.rules.hint_sec;
            ringing = false;
        } else {
            ++boothUses;
            boothStage = 1;
            boothStageTime = 0.0f;
        }
        clearFocus();
        PostCue(9);
    } else if (kind == "apt_phone") {
        PostCue(static_cast<float>(loopCount) >= data.rules.alternate_phone_loop ? 15 : 14);
    } else if (kind == "trigger" && focusIndex >= 0) {
        const auto& triggers = data.scenes[static_cast<size_t>(sceneIndex)].triggers;
        // The index was taken from the scene's trigger list at the last update, so it is checked
        // against the list as it is now.
        if (static_cast<size_t>(focusIndex) >= triggers.size()) return;
        const TriggerDef& trigger = triggers[static_cast<size_t>(focusIndex)];
        if (TriggerAllowed(trigger.require)) {
            StartTransition(trigger.target, trigger.entry, trigger.sound);
        } else {
            // A refused trigger keeps its focus, and the timer keeps the prompt up for the blocked
            // message.
            lockedMsgTimer = data.tuning.inventory.blocked_sec;
            PostCue(2);
        }
    }
}

namespace {

const PropDef* WallClockOf(const SceneData& apartment) {
    for (const PropDef& prop : apartment.props)
        if (prop.tag == "wall_clock") return &prop;
    return nullptr;
}

}  // namespace

// For callers that cannot do without the clock: its absence is an error here, whereas
// ViewHitsClockFace just reports a miss.
const PropDef& Session::FindWallClock() {
    if (const PropDef* clock = WallClockOf(data.scenes[0])) return *clock;
    throw std::runtime_error("Veyl scene_apartment.lua needs a wall_clock prop");
}

// Moves the view ray into the clock's own space, meets the plane of the face there and checks that
// the point lies within the face radius. The hit is written before the last sight check, so it is
// meaningful only when the result is true.
bool Session::ViewHitsClockFace(const glm::vec3& from, glm::vec3& hit) {
    // The world editor may have deleted the clock: play goes on without a snap.
    const PropDef* found = WallClockOf(data.scenes[0]);
    if (!found) return false;
    const PropDef& clock = *found;
    if (!PropActive(clock)) return false;
    if (glm::distance(PlayerEye(1.54f), V(clock.pos)) > clock.interact_radius) return false;
    const glm::mat4 M = PropModelMatrix(clock, from);
    const glm::mat4 inv = glm::inverse(M);
    const glm::vec3 view = ViewDir();
    const glm::vec3 o = Apply(inv, from);
    const glm::vec3 d = glm::vec3(inv * glm::vec4(view, 0.0f));
    // Only a ray heading towards -z in clock space can meet the face from the front; this also
    // rules out dividing by zero.
    if (d.z >= -0.000001f) return false;
    // The local direction is not normalised, so k also measures distance along the world view.
    // With o.z 2, a face at 0.05 and d.z -0.5, k is 3.9.
    const float k = (data.rules.snap_face.z - o.z) / d.z;
    if (k <= 0) return false;
    const float x = o.x + k * d.x, y = o.y + k * d.y;
    if (x * x + y * y > data.rules.snap_face.radius * data.rules.snap_face.radius) return false;
    hit = from + k * view;
    return !SightBlocked(from, hit);
}

// Fires once, since climax itself ends later calls. It needs the second tape playing in a scene
// with the void, and the negative view seen through the raised camcorder.
void Session::ClimaxTest() {
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    if (playbackTape != 2 || rewinding || !scene.void_enabled || climax) return;
    if (!(camcorderRaised && negativeOn) || raiseBlend <= 0.55f) return;
    if (playerPos.z - scene.void_z > data.rules.fracture.distance) return;
    const glm::vec3 eye = PlayerEye(1.54f), to = V(scene.void_signal) - eye;
    // Multiplying the cosine by the length avoids normalising, so a vector of zero length does not
    // divide by zero.
    if (glm::dot(ViewDir(), to) >= glm::length(to) * data.rules.fracture.aim_cos) {
        climax = true;
        rewindAmount = data.rules.fracture.static_;
        PostCue(8);
    }
}

// Each clue is latched and never cleared here. The television counts only in scene 0 and the wall
// only while the first tape plays, both through the raised negative view.
void Session::ScanClues() {
    if (rewinding || !(camcorderRaised && negativeOn) || raiseBlend <= 0.55f) return;
    const auto& clue = data.rules.clue_scan;
    if (sceneIndex == 0 && !tvClueSeen && IsAimedAt(V(clue.tv), clue.screen_recess)) tvClueSeen = true;
    if (playbackTape == 1 && !wallClueSeen && IsAimedAt(V(clue.wall), data.tuning.player_radius)) wallClueSeen = true;
}

}  // namespace Veyl
