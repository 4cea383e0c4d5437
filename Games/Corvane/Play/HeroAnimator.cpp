/*
 * Poses and draws a skinned glTF hero from game state, and draws translucent ghosts of recorded
 * runs with the same model. Loading resolves clip, node and bone names into slot tables in which
 * -1 means not found. Each frame Draw eases the facing yaw, builds the model matrix and calls
 * Pose, which picks a clip, crossfades to it, updates the lean, look, aim and scarf, composes the
 * nodes and fills the palette that Draw then uploads. Weights, springs and clip times persist
 * between frames, so the order of these steps matters. DrawGhost borrows the palette left by an
 * earlier Pose and puts it back afterwards.
 */
#include "Games/Corvane/Play/HeroAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Graphics/Texture2D.h"
#include "Games/Corvane/Course/CourseConfig.h"
#include "Games/Corvane/Course/GhostRun.h"

namespace Corvane {
using Vorn::Models::PoseSample;

// Setup pairs entry i with clipSlots[i], and the rest of the code indexes clipSlots with the kClip
// constants. The order here must therefore match those constants, and a new name needs its
// constant at the same position.
const std::array<const char*, kHeroClips> kHeroClipNames = {
    "Kite_Idle", "Kite_IdleFidget", "Kite_Walk", "Kite_Run", "Kite_Dash", "Kite_Skid", "Kite_StrafeL",
    "Kite_StrafeR", "Kite_Backpedal", "Kite_WallPlant", "Kite_WallCatch", "Kite_WallLaunch", "Kite_WallClimb",
    "Kite_WallLateralL", "Kite_RoofSideVault", "Kite_WallKick", "Kite_MidWallPopOff", "Kite_DashJump", "Kite_Fall",
    "Kite_Land", "Kite_Kick", "Kite_DiveKick", "Kite_DodgeRoll", "Kite_Melee1", "Kite_Melee2", "Kite_Hurt",
    "Kite_Victory", "Kite_WallLateralR"};

namespace {

// Entry i fills nodeSlots[i], so this order must match the kNode constants used to index that
// table.
constexpr std::array<const char*, kHeroNodes> kNodeNames = {
    "mixamorig:Hips", "mixamorig:Spine", "mixamorig:Spine1", "mixamorig:Spine2", "mixamorig:Neck",
    "mixamorig:Head", "Scarf", "ScarfTip", "mixamorig:LeftArm", "mixamorig:LeftForeArm", "mixamorig:RightArm",
    "mixamorig:RightForeArm", "mixamorig:RightHand"};
// Entry i fills boneSlots[i], in the order of the kBone constants. Spine2 and the right arm's
// parts are also in the node table, but bone and node indices are separate numberings and must not
// be mixed.
constexpr std::array<const char*, kHeroBones> kBoneNames = {
    "mixamorig:LeftFoot", "mixamorig:RightFoot", "mixamorig:Spine2", "mixamorig:RightHand",
    "mixamorig:RightForeArm"};

// Brings an angle in degrees into the range above -180 up to and including 180. For 190 the
// remainder is 10, giving -170; for -190 it is -10, lifted to 350, giving 170. Differences of two
// yaws go through here so that turns take the short way round.
float Wrap(float degrees) {
    float a = std::fmod(degrees + 180.0f, 360.0f);
    if (a <= 0.0f) a += 360.0f;
    return a - 180.0f;
}
// The share of the remaining distance to cover this frame: rate 12 at a dt of 1/60 gives 0.2. The
// cap at 1 makes a long frame land on the target instead of overshooting it.
float Ease(float rate, float dt) { return std::min(rate * dt, 1.0f); }
// An S-curve with zero slope at both ends, for p from 0 to 1: 0.25 gives about 0.16 and 0.5 gives
// 0.5. Callers must pass a value already within that range.
float Smooth(float p) { return (3.0f - 2.0f * p) * p * p; }
glm::quat AxisDeg(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }
// A zero-length quaternion becomes the identity, which avoids a division by zero that would spread
// NaN through the pose.
glm::quat Normalised(glm::quat q) {
    const float len = glm::length(q);
    return len > 0.0f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}
// The gaits whose phase ChangeClip carries over from one to the next. A slot of -1 matches none of
// them.
bool Locomotive(int slot) {
    return slot == kClipWalk || slot == kClipRun || slot == kClipDash || slot == kClipStrafeL ||
           slot == kClipStrafeR || slot == kClipBackpedal;
}

}  // namespace

// Angles in degrees. The product applies x first, then y, then z, each about the fixed axes.
glm::quat EulerQuatZYX(float x, float y, float z) {
    return Normalised(AxisDeg(z, {0, 0, 1}) * AxisDeg(y, {0, 1, 0}) * AxisDeg(x, {1, 0, 0}));
}
// Angles in degrees, applied z first, then x, then y. The ride pose and the aiming arm use this
// order, so swapping it for the ZYX form changes their shape whenever more than one angle is
// non-zero.
glm::quat EulerQuatYXZ(float x, float y, float z) {
    return Normalised(AxisDeg(y, {0, 1, 0}) * AxisDeg(x, {1, 0, 0}) * AxisDeg(z, {0, 0, 1}));
}

HeroAnimator::HeroAnimator() {
    // With -1 in all slots, lookups made before Setup read as missing rather than as clip, node or
    // bone 0.
    clipSlots.fill(-1);
    nodeSlots.fill(-1);
    boneSlots.fill(-1);
}

void HeroAnimator::Load(HeroAnimator& animator, const Vorn::Games::GameSpec& spec) {
    // Cleared before the file check, so that a missing file leaves the animator marked as not
    // loaded even if an earlier load had succeeded.
    animator.loaded = false;
    const auto path = Vorn::Package::AssetPath(spec.dir / "Models" / "kite_plenx.gltf");
    if (!Vorn::Package::Exists(path)) {
        std::printf("Corvane Kite: Models/kite_plenx.gltf not found, using procedural fallback.\n");
        std::fflush(stdout);
        return;
    }
    animator.LoadFile(path.string());
}

bool HeroAnimator::LoadFile(const std::string& path) {
    // Stays false until Setup has finished, so an exception part way through cannot leave a
    // half-built model marked as ready.
    loaded = false;
    try {
        SkinnedModel::Load(path, false);
        for (const Vorn::Models::ModelMesh& mesh : meshes) {
            // The meshes share the kite's one picture: its chain is made once.
            if (!mesh.texture || mesh.texture->mipmapsMade) continue;
            // The flag lives on the texture, not on the mesh, so later meshes that point to the
            // same texture skip this block.
            mesh.texture->mipmapsMade = true;
            glBindTexture(GL_TEXTURE_2D, mesh.texture->id);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            Vorn::Gl::MakeMipChain();
            // This filter samples the mip levels, so it is set once the chain has been made.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        // Runs after the base load because it searches the clips, nodes and bones which that load
        // filled in. It sits inside the try block so that its own exceptions also end in the
        // fallback.
        Setup();
        std::printf("Corvane Hero Animator: loaded Dovrin glTF (%zu parts, %zu bones, %zu clips)\n", meshes.size(),
                    bones.size(), clips.size());
        std::fflush(stdout);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Corvane Kite glTF load failed (using procedural fallback): %s\n", e.what());
        loaded = false;
        return false;
    }
}

void HeroAnimator::Setup() {
    for (int i = 0; i < kHeroClips; ++i) clipSlots[i] = FindClip(kHeroClipNames[i]);
    for (int i = 0; i < kHeroNodes; ++i) {
        auto it = nodeIndex.find(kNodeNames[i]);
        nodeSlots[i] = it == nodeIndex.end() ? -1 : it->second;
    }
    for (int i = 0; i < kHeroBones; ++i) boneSlots[i] = BoneIndex(kBoneNames[i]);
    // The mask marks the nodes that a strike overlay may change. It starts at zero for all nodes,
    // so a model with neither Spine1 nor Spine2 gets no overlay.
    upperMask.assign(nodes.size(), 0);
    // Spine1 is preferred so that more of the torso joins the strike; Spine2 is the fallback.
    const int maskRoot = nodeSlots[kNodeSpine1] >= 0 ? nodeSlots[kNodeSpine1] : nodeSlots[kNodeSpine2];
    if (maskRoot >= 0) {
        for (size_t n = 0; n < nodes.size(); ++n) {
            // Climbs from node n through its parents. Meeting the mask root on the way, or
            // starting on it, means n belongs to the upper body; running out at parent -1 leaves
            // it unmasked.
            for (int k = static_cast<int>(n); k >= 0; k = nodes[k].parent) {
                if (k == maskRoot) {
                    upperMask[n] = 1;
                    break;
                }
            }
        }
    }
    modelScale = 1.0f;
    currentClip = previousClip = clipSlots[kClipIdle];
    // A weight of 1 means fully on the current clip, so the first pose does not fade in from
    // anything.
    crossfadeWeight = 1.0f;
    locals.assign(nodes.size(), PoseSample{});
    loaded = true;
}

// Returns 0 for an index outside the clip list, including the -1 of a missing clip, so callers can
// pass a slot value unchecked.
float HeroAnimator::Duration(int clip) const {
    if (clip < 0 || clip >= static_cast<int>(clips.size())) return 0.0f;
    return clips[clip].duration;
}

// Turns a running time into one inside the clip. Clips without length give 0, which also keeps
// fmod from dividing by zero.
float HeroAnimator::ClipTime(int clip, float time, bool loop) const {
    const float d = Duration(clip);
    if (d <= 0.0f) return 0.0f;
    if (loop) {
        float t = std::fmod(time, d);
        // fmod keeps the sign of the time, so -0.2 in a one-second loop has to be lifted to 0.8.
        if (t < 0.0f) t += d;
        return t;
    }
    // A clip that doesn't loop holds its first frame before the start and its last frame after the
    // end.
    return std::clamp(time, 0.0f, d);
}

// Picks the gait from horizontal speed and from the direction of travel relative to facingYaw. The
// tests run from the most specific to plain idle, and the first match wins, so their order sets
// the priority.
LocomotionChoice HeroAnimator::ChooseLocomotion(const Player& player, int missionState,
                                                const CourseConfig& course) const {
    const float speed = glm::length(glm::vec2(player.vel.x, player.vel.y));
    const glm::vec2 face(std::cos(glm::radians(facingYaw)), std::sin(glm::radians(facingYaw)));
    // Below this speed the direction is left at zero, because dividing by a speed near zero would
    // give noise or NaN.
    const glm::vec2 v = speed > 0.0001f ? glm::vec2(player.vel.x, player.vel.y) / speed : glm::vec2(0.0f);
    // Both are between -1 and 1, as the vectors have unit length. Side is positive to the hero's
    // right: facing +X and moving along -Y gives side 1 and forward 0.
    const float forward = glm::dot(v, face), side = face.x * v.y * -1.0f + face.y * v.x;
    const auto has = [&](int slot) { return clipSlots[slot] >= 0; };
    LocomotionChoice c;
    if (player.lockActive && speed > 0.65f) {
        // Strafing needs mostly sideways motion. Moving at 45 degrees gives 0.71 for both values,
        // which passes since 0.71 is above 0.85 times 0.71; at 30 degrees off forward, side 0.5
        // fails.
        if (std::abs(side) > 0.85f * std::abs(forward) && std::abs(side) > 0.55f) {
            c.clip = side > 0.0f && has(kClipStrafeR) ? clipSlots[kClipStrafeR] : clipSlots[kClipStrafeL];
            if (c.clip < 0) c.clip = clipSlots[kClipRun];
            // Playback follows speed so the steps match the ground covered: 6.2 plays at normal
            // rate, while 3.1 would give 0.5 and is held at 0.72. The loop flag and blend keep the
            // defaults of LocomotionChoice on this path.
            c.rate = std::clamp(speed / 6.2f, 0.72f, 1.35f);
            return c;
        }
        if (forward < -0.55f && has(kClipBackpedal)) {
            c.clip = clipSlots[kClipBackpedal];
            c.rate = std::clamp(speed / 5.6f, 0.7f, 1.3f);
            return c;
        }
    }
    // The floor of 1 on run_speed prevents a division by zero or a huge rate when the tuning value
    // is tiny.
    if (speed > 3.2f && has(kClipRun))
        return {clipSlots[kClipRun], true, std::clamp(speed / std::max(course.tuning.run_speed, 1.0f), 0.78f, 1.38f),
                0.1f};
    if (speed > 0.55f && has(kClipWalk)) return {clipSlots[kClipWalk], true, std::clamp(speed / 4.2f, 0.55f, 1.0f), 0.12f};
    // Reached once the hero is too slow for the gaits above, so the victory clip waits until the
    // hero has nearly stopped.
    if (missionState == 2 && has(kClipVictory)) return {clipSlots[kClipVictory], false, 1.0f, 0.12f};
    if (player.idleTime >= 4.2f && has(kClipIdleFidget)) {
        const int fidget = clipSlots[kClipIdleFidget];
        const float length = fidget < static_cast<int>(clips.size()) ? std::max(Duration(fidget), 1.0f) : 1.65f;
        // The fidget plays at the start of each 8.2 second cycle, counted from 4.2 seconds of
        // idling. With a two-second clip it shows from 4.2 to 6.2, then again from 12.4 to 14.4,
        // with plain idle in between.
        if (std::fmod(player.idleTime - 4.2f, 8.2f) < length) return {fidget, false, 1.0f, 0.16f};
        return {clipSlots[kClipIdle], true, 1.0f, 0.18f};
    }
    return {clipSlots[kClipIdle], true, 1.0f, 0.13f};
}

// Turns a node about the model's axes rather than its own. The local rotation becomes inverse(p) *
// rotation * p * local, so that multiplying by the parent's rotation p gives rotation * p * local.
// globals[parent] must already hold this frame's value, and the node itself must be composed
// afterwards for the turn to show.
void HeroAnimator::RotateInModelSpace(int node, const glm::quat& rotation) {
    if (node < 0 || node >= static_cast<int>(nodes.size())) return;
    const int parent = nodes[node].parent;
    glm::quat p(1.0f, 0.0f, 0.0f, 0.0f);
    if (parent >= 0) p = Normalised(glm::quat_cast(glm::mat3(globals[parent])));
    locals[node].rotation = Normalised(glm::inverse(p) * rotation * p * locals[node].rotation);
}

// Builds the local matrix as scale, then rotation, then translation, and places it under the
// parent. The parent must have been composed first; PoseNodes goes by rising index and so relies
// on parents standing before their children.
void HeroAnimator::ComposeNode(int node) {
    const PoseSample& s = locals[node];
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), s.position) * glm::mat4_cast(s.rotation) *
                            glm::scale(glm::mat4(1.0f), s.scale);
    const int parent = nodes[node].parent;
    globals[node] = parent >= 0 ? globals[parent] * local : local;
}

// A clip previewed by name: held at its preview time, with its overlay.
void HeroAnimator::ShowPreviewClip() {
    int c = FindClip(previewClip);
    // An unknown preview name falls back to the idle clip.
    if (c < 0) c = clipSlots[kClipIdle];
    currentClip = previousClip = c;
    // Without looping, a preview time of 1 holds the last frame; a looping clip would wrap its
    // full duration back to 0.
    currentLoop = previousLoop = false;
    crossfadeWeight = 1.0f;
    // The preview time is a fraction of the clip: 0.5 of a two-second clip shows the pose at one
    // second.
    currentTime = std::clamp(previewTime, 0.0f, 1.0f) * Duration(c);
    overlayClip = overlayPreviewClip.empty() ? -1 : FindClip(overlayPreviewClip);
    overlayWeight = overlayClip >= 0 ? 1.0f : 0.0f;
    overlayTime = std::clamp(overlayPreviewTime, 0.0f, 1.0f) * Duration(overlayClip);
}

// The clip the hero's state calls for, with its blend, loop, rate, what its time follows and
// an upper-body overlay (a strike while moving).
HeroAnimator::ClipPick HeroAnimator::PickClip(const Player& player, int missionState, const CourseConfig& course,
                                              float speed) const {
    const Travel& tr = course.travel;
    const PlayerState state = player.state;
    const auto slot = [&](int s) { return clipSlots[s]; };
    const auto has = [&](int s) { return clipSlots[s] >= 0; };
    ClipPick pick;
    // These references write straight into pick, so the set and locomotion helpers below fill in
    // the returned value.
    int& clip = pick.clip;
    bool& loop = pick.loop;
    float& rate = pick.rate;
    float& blend = pick.blend;
    ClipSource& source = pick.source;
    int& chosenOverlay = pick.overlay;
    clip = slot(kClipIdle);
    const auto set = [&](int c, float b, bool l, ClipSource s) {
        clip = c;
        blend = b;
        loop = l;
        source = s;
    };
    const auto locomotion = [&] {
        const LocomotionChoice l = ChooseLocomotion(player, missionState, course);
        set(l.clip, l.blend, l.loop, kRate);
        rate = l.rate;
    };
    const int step = player.meleeStep;
    // Steps 1 and 2 have clips of their own. Other steps, and those two when their clip is
    // missing, use the kick. If that is missing as well, melee below is false and the strike does
    // not affect the choice.
    int stepClip = step == 1 ? slot(kClipMelee1) : step == 2 ? slot(kClipMelee2) : -1;
    if (stepClip < 0) stepClip = slot(kClipKick);
    const bool melee = player.meleeTimer > 0.0f && stepClip >= 0;
    // Being hurt outranks the player state, but only if the model has the clip; otherwise the
    // state's own clip goes on playing.
    if (player.hurtTimer > 0.0f && has(kClipHurt)) {
        set(slot(kClipHurt), 0.035f, false, kHurt);
    } else {
        switch (state) {
        // Step 3 takes the whole body at any speed. The other steps do so only up to speed 2.2;
        // above it the legs keep their gait and the strike becomes an overlay, so step 1 at speed
        // 5 runs with the strike on the upper body.
        case PlayerState::Ground:
            if (melee && step == 3) set(slot(kClipKick), 0.04f, false, kMelee);
            else if (melee && speed <= 2.2f) set(stepClip, 0.04f, false, kMelee);
            else if (melee) {
                locomotion();
                chosenOverlay = stepClip;
            } else if (player.skidTimer > 0.0f && has(kClipSkid)) set(slot(kClipSkid), 0.045f, false, kSkid);
            else if (player.landTimer > 0.25f && speed < 3.6f && has(kClipLand)) set(slot(kClipLand), 0.055f, false, kRate);
            else locomotion();
            break;
        case PlayerState::GroundDash:
            // This rate matters only to the kRate choices below; AdvanceClips takes the time of a
            // strike or skid from its timer instead.
            rate = std::clamp(speed / std::max(course.tuning.dash_speed, 1.0f), 0.9f, 1.4f);
            if (melee && step == 3) set(slot(kClipKick), 0.04f, false, kMelee);
            else if (melee) {
                set(slot(kClipDash), 0.07f, true, kRate);
                chosenOverlay = stepClip;
            } else if (player.skidTimer > 0.0f && has(kClipSkid)) set(slot(kClipSkid), 0.045f, false, kSkid);
            else set(slot(kClipDash), 0.07f, true, kRate);
            break;
        case PlayerState::Air:
        case PlayerState::DashJump:
            // A small downward speed still shows the jump clip, which AdvanceClips holds near its
            // peak; the falling loop starts once vel.z drops below -2.4.
            if (player.vel.z < -2.4f && has(kClipFall)) set(slot(kClipFall), 0.13f, true, kRate);
            else set(slot(kClipDashJump), 0.075f, false, kJump);
            break;
        case PlayerState::WallPlant: set(slot(kClipWallPlant), 0.04f, false, kStateTime); break;
        case PlayerState::WallCatch: set(slot(kClipWallCatch), 0.04f, false, kStateTime); break;
        case PlayerState::WallLaunch: set(slot(kClipWallLaunch), 0.05f, false, kStateTime); break;
        // The wall climb takes its time from player.wallCycle rather than from a clock, so the
        // limbs stay in step with the movement on the wall.
        case PlayerState::WallSprintVJet: set(slot(kClipWallClimb), 0.055f, true, kPhase); break;
        case PlayerState::WallLateral:
            set(player.latSide < 0.0f ? slot(kClipWallLateralR) : slot(kClipWallLateralL), 0.065f, true, kPhase);
            break;
        case PlayerState::RoofSideVault: set(slot(kClipRoofSideVault), 0.045f, false, kStateTime); break;
        case PlayerState::WallKick: set(slot(kClipWallKick), 0.045f, false, kStateTime); break;
        case PlayerState::MidWallPopOff: set(slot(kClipMidWallPopOff), 0.05f, false, kStateTime); break;
        case PlayerState::DiveKick:
            set(has(kClipDiveKick) ? slot(kClipDiveKick) : slot(kClipDashJump), 0.04f, false, kStateTime);
            break;
        case PlayerState::DodgeRoll:
            set(has(kClipDodgeRoll) ? slot(kClipDodgeRoll) : slot(kClipWallKick), 0.04f, false, kStateTime);
            break;
        // Idle is just the base here. PoseNodes lays the course's ride pose over it by rideWeight,
        // which also changes over rail_blend seconds.
        case PlayerState::RailGrind:
        case PlayerState::Manual: set(slot(kClipIdle), tr.rail_blend, true, kRate); break;
        case PlayerState::Tagging: set(slot(kClipIdle), 0.08f, true, kRate); break;
        }
    }
    return pick;
}

// A new clip starts, crossfading from the old (a step of locomotion carries its phase over).
void HeroAnimator::ChangeClip(const ClipPick& pick) {
    const int clip = pick.clip;
    const bool loop = pick.loop;
    const float blend = pick.blend;
    // The same clip keeps its time, loop flag and fade, so asking for it again on each frame
    // doesn't restart it.
    if (clip != currentClip) {
        const int old = currentClip;
        const float oldTime = currentTime;
        previousClip = currentClip;
        previousTime = currentTime;
        previousLoop = currentLoop;
        currentClip = clip;
        currentLoop = loop;
        currentTime = 0.0f;
        // Finds the slot that holds a clip index, or -1. It is needed because currentClip is an
        // index into the model's clips, while Locomotive compares slots.
        const auto slotOf = [&](int c) {
            for (int i = 0; i < kHeroClips; ++i)
                if (c >= 0 && clipSlots[i] == c) return i;
            return -1;
        };
        if (Locomotive(slotOf(old)) && Locomotive(slotOf(clip))) {
            const float d0 = std::max(Duration(old), 0.05f), d1 = std::max(Duration(clip), 0.05f);
            // Keeps the stride's phase between gaits. Leaving a 1.2 second walk at 0.3 is a
            // quarter of the way through, so a 0.8 second run starts at 0.2 and the feet stay
            // roughly matched. fmod is needed because the running time is not wrapped as it grows.
            currentTime = std::fmod(std::max(oldTime, 0.0f), d0) / d0 * d1;
        }
        // The floor keeps the division by crossfadeTime in AdvanceClips valid for a blend of zero.
        crossfadeTime = std::max(blend, 0.03f);
        crossfadeWeight = 0.0f;
    }
}

// The current clip's time (by rate, or following the state's time, the wall cycle, the hurt,
// the skid, the jump's peak or the strike), then the overlay's weight and the crossfade.
void HeroAnimator::AdvanceClips(const ClipPick& pick, const Player& player, const CourseConfig& course, float dt) {
    const Travel& tr = course.travel;
    const ClipSource source = pick.source;
    const float rate = pick.rate;
    const int chosenOverlay = pick.overlay;
    // Uses currentClip, so ChangeClip has to run first or the time would be scaled to the outgoing
    // clip.
    const float d = Duration(currentClip);
    switch (source) {
    case kStateTime: currentTime = player.stateTime; break;
    // wallCycle is in radians and one full turn spans the clip: half a turn of a 0.8 second clip
    // gives 0.4.
    case kPhase: currentTime = std::max(d, 0.05f) * player.wallCycle / 6.2831853f; break;
    // The timer counts down from 0.32 while the clip runs forward: 0.08 left means three quarters
    // through. A timer above 0.32 holds the first frame.
    case kHurt: currentTime = std::clamp((0.32f - player.hurtTimer) / 0.32f, 0.0f, 1.0f) * d; break;
    case kSkid: currentTime = std::clamp((0.26f - player.skidTimer) / 0.26f, 0.0f, 1.0f) * d; break;
    case kJump: {
        // Eases towards the peak frame and stays there while the jump lasts. The time constant
        // equals the target, so with a target of 0.4 seconds the clip covers about 63 percent of
        // the way in 0.4 seconds. The exponential form gives the same curve at different frame
        // rates.
        const float target = d * tr.jump_peak;
        const float k = std::exp(-dt / std::max(target, 0.001f));
        currentTime = currentTime * k + target * (1.0f - k);
        break;
    }
    case kMelee: {
        // The strike clip is stretched or squeezed to fill the strike's own length. A length of
        // zero shows the last frame and avoids the division.
        const float length = player.meleeStep == 3 ? tr.heavy : tr.light;
        currentTime = length > 0.0f ? std::clamp((length - player.meleeTimer) / length, 0.0f, 1.0f) * d : d;
        break;
    }
    // Grows without limit; ClipTime wraps or clamps it when the pose is sampled.
    case kRate: currentTime += rate * dt; break;
    }
    // Overlay.
    if (chosenOverlay >= 0) {
        overlayClip = chosenOverlay;
        // The light length is enough here, because PickClip plays step 3 with the whole body and
        // never as an overlay.
        overlayTime = tr.light > 0.0f
                          ? std::clamp((tr.light - player.meleeTimer) / tr.light, 0.0f, 1.0f) * Duration(overlayClip)
                          : 0.0f;
        // Fades in over about 45 ms and out over about 71 ms.
        overlayWeight = std::min(overlayWeight + 22.0f * dt, 1.0f);
    } else {
        overlayWeight = std::max(overlayWeight - 14.0f * dt, 0.0f);
        // The clip is kept while the weight falls, so PoseNodes has something to fade out from.
        // Its time no longer moves then, which holds the strike's last pose.
        if (overlayWeight <= 0.005f) overlayClip = -1;
    }
    // Crossfade.
    if (crossfadeWeight < 1.0f) {
        // The outgoing clip plays on at normal rate during the fade. At a crossfade time of 0.1
        // and 60 frames a second, the weight reaches 1 in six frames.
        previousTime += dt;
        crossfadeWeight = std::min(crossfadeWeight + dt / crossfadeTime, 1.0f);
    }
}

// Body layers: the lean, the scarf's swing and flutter, the head's look, the aim and its
// weight, the recoil and the rail ride's weight and sway.
HeroAnimator::BodyLayers HeroAnimator::LayerBody(const Player& player, int missionState, const CourseConfig& course,
                                                 float dt, float clock, bool preview, float speed) {
    const Travel& tr = course.travel;
    const PlayerState state = player.state;
    const bool groundLike = !preview &&
                            (state == PlayerState::Ground || state == PlayerState::GroundDash ||
                             state == PlayerState::Air) &&
                            player.skidTimer <= 0.0f && player.hurtTimer <= 0.0f;
    // Leans against the yaw rate: 100 degrees a second aims for -6.2 degrees, and the limit is met
    // near 218. When the lean doesn't apply the target is 0, so the body eases upright instead of
    // snapping.
    leanRoll += ((groundLike ? std::clamp(-yawRate * 0.062f, -13.5f, 13.5f) : 0.0f) - leanRoll) * Ease(12.0f, dt);
    leanPitch += ((groundLike && player.grounded ? std::clamp(player.forwardAccel * 0.44f, -8.5f, 9.5f) : 0.0f) -
                  leanPitch) * Ease(10.0f, dt);
    if (!preview) {
        const float swingTarget = std::clamp(0.65f * speed - 1.4f * player.vel.z, -12.0f, 20.0f);
        // A damped spring with stiffness 85 and damping 12, which is below critical damping, so
        // the scarf overshoots and settles. Updating the velocity before the position keeps the
        // stepping steadier; the clamp bounds the angle if a long frame throws it too far.
        scarfSwingVelocity += ((swingTarget - scarfSwing) * 85.0f - scarfSwingVelocity * 12.0f) * dt;
        scarfSwing = std::clamp(scarfSwing + scarfSwingVelocity * dt, -16.0f, 24.0f);
        // Both the beat and the width of the flutter grow with speed: standing still gives 4
        // degrees either way, speed 10 gives 8.5.
        const float flutterTarget = std::sin(clock * (0.65f * speed + 7.5f)) * (0.45f * speed + 4.0f) +
                                    std::clamp(-yawRate * 0.08f, -20.0f, 20.0f);
        scarfFlutterVelocity += ((flutterTarget - scarfFlutter) * 85.0f - scarfFlutterVelocity * 12.0f) * dt;
        scarfFlutter = std::clamp(scarfFlutter + scarfFlutterVelocity * dt, -26.0f, 26.0f);
    }
    float yawTarget = 0.0f, pitchTarget = 0.0f;
    // In the states listed here, while hurt and during mission state 2, the targets stay at 0 and
    // the head eases back to the clip's own pose.
    if (!preview && player.hurtTimer <= 0.0f && state != PlayerState::DodgeRoll &&
        state != PlayerState::RoofSideVault && state != PlayerState::WallKick && state != PlayerState::DiveKick &&
        missionState != 2) {
        if (player.lockTarget >= 0) {
            const glm::vec3 d = player.aimPoint - (player.pos + glm::vec3(0.0f, 0.0f, 1.62f));
            const float h = glm::length(glm::vec2(d.x, d.y));
            const float a = Wrap(glm::degrees(std::atan2(d.y, d.x)) - facingYaw);
            // A target almost straight above or below has no steady heading, and one more than 105
            // degrees off is behind, so both leave the head facing forward. A target at 80 degrees
            // is followed up to the limit of 42.
            if (h > 0.25f && std::abs(a) < 105.0f) {
                yawTarget = std::clamp(a, -42.0f, 42.0f);
                pitchTarget = std::clamp(glm::degrees(std::atan2(d.z, h)), -24.0f, 34.0f);
            }
        } else {
            yawTarget = std::clamp(yawRate * 0.08f, -18.0f, 18.0f);
        }
    }
    headYaw += (yawTarget - headYaw) * Ease(14.0f, dt);
    headPitch += (pitchTarget - headPitch) * Ease(14.0f, dt);
    glm::vec3 aim = player.aimPoint - (player.pos + glm::vec3(0.0f, 0.0f, 1.2f));
    // A point closer than 0.1 gives no usable direction, so a fixed unit vector stands in and
    // normalize never sees a zero vector. The muzzle point uses this vector too.
    aim = glm::length(aim) > 0.1f ? glm::normalize(aim) : glm::vec3(0.0f, 1.0f, 0.0f);
    float aimYaw = 0.0f, aimPitch = 4.0f;
    // An override of zero or more sets the weight directly and keeps the fixed yaw 0 and pitch 4;
    // a negative one leaves the aim to the game state.
    if (aimOverride >= 0.0f) {
        aimWeight = aimOverride;
    } else {
        const bool blocked = state == PlayerState::WallPlant || state == PlayerState::WallCatch ||
                             state == PlayerState::RoofSideVault || state == PlayerState::DiveKick ||
                             state == PlayerState::DodgeRoll || player.meleeTimer > 0.0f || player.hurtTimer > 0.0f;
        const bool aiming =
            !blocked && (player.shotPoseTimer > 0.0f || player.charge > 0.04f || player.lockActive);
        // The arm comes up twice as fast as it goes down, so a shot meets a raised arm while the
        // return looks relaxed.
        aimWeight += ((aiming ? 1.0f : 0.0f) - aimWeight) * Ease(aiming ? 22.0f : 11.0f, dt);
        aimYaw = std::clamp(Wrap(glm::degrees(std::atan2(aim.y, aim.x)) - facingYaw), -78.0f, 78.0f);
        // Clamping the sine first keeps asin in its domain and limits the pitch to about 51
        // degrees before the second clamp applies.
        aimPitch = std::clamp(glm::degrees(std::asin(std::clamp(aim.z, -0.78f, 0.78f))), -48.0f, 52.0f);
    }
    const float recoilAngle = 14.0f * player.recoil;
    const bool riding = (state == PlayerState::RailGrind || state == PlayerState::Manual) && !preview &&
                        player.hurtTimer <= 0.0f;
    // With no blend time set, the step of 1 switches the ride pose on or off in a single frame.
    const float rideStep = tr.rail_blend > 0.0f ? dt / tr.rail_blend : 1.0f;
    rideWeight = std::clamp(rideWeight + (riding ? rideStep : -rideStep), 0.0f, 1.0f);
    const float sway = std::sin(clock * tr.rail_balance) * tr.rail_sway;
    return {aimYaw, aimPitch, recoilAngle, sway, aim};
}

// Per node: the clips blended, the ride, the overlay, then the lean, look, aim and scarf
// turned in model space, each node composed under its parent.
void HeroAnimator::PoseNodes(const CourseConfig& course, const BodyLayers& body, float clock, bool preview) {
    const Travel& tr = course.travel;
    const float aimYaw = body.aimYaw, aimPitch = body.aimPitch, recoilAngle = body.recoilAngle, sway = body.sway;
    if (locals.size() != nodes.size()) locals.assign(nodes.size(), PoseSample{});
    if (globals.size() != nodes.size()) globals.assign(nodes.size(), glm::mat4(1.0f));
    const Vorn::Models::AnimationClip* cur =
        currentClip >= 0 && currentClip < static_cast<int>(clips.size()) ? &clips[currentClip] : nullptr;
    // The linear weight is smoothed here, when it is used, so AdvanceClips can go on adding to the
    // plain value.
    const float fade = Smooth(crossfadeWeight);
    const Vorn::Models::AnimationClip* prev =
        fade < 0.999f && previousClip >= 0 && previousClip < static_cast<int>(clips.size()) ? &clips[previousClip]
                                                                                          : nullptr;
    const Vorn::Models::AnimationClip* over =
        overlayWeight > 0.01f && overlayClip >= 0 && overlayClip < static_cast<int>(clips.size()) ? &clips[overlayClip]
                                                                                               : nullptr;
    const float curTime = ClipTime(currentClip, currentTime, currentLoop);
    const float prevTime = ClipTime(previousClip, previousTime, previousLoop);
    const float o = Smooth(overlayWeight);
    // The aim takes over most of the head's look: at full aim weight 35 percent of it remains.
    const float k = 1.0f - 0.65f * aimWeight;
    const auto isNode = [&](int n, int s) { return nodeSlots[s] >= 0 && nodeSlots[s] == n; };
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
        // A reference into locals, so the turns that RotateInModelSpace makes below act on the
        // blended pose held in s.
        PoseSample& s = locals[n];
        const bool hasCur = NodeTransform(cur, n, curTime, s.position, s.rotation, s.scale);
        if (prev) {
            PoseSample p;
            const bool hasPrev = NodeTransform(prev, n, prevTime, p.position, p.rotation, p.scale);
            if (hasCur || hasPrev) {
                // The outgoing pose comes first in each mix, so a fade of 0 is wholly the old clip
                // and 1 wholly the new.
                s.position = glm::mix(p.position, s.position, fade);
                s.scale = glm::mix(p.scale, s.scale, fade);
                s.rotation = glm::slerp(p.rotation, s.rotation, fade);
            }
        }
        if (rideWeight > 0.0f) {
            // The ride pose is looked up by node name; nodes that the course doesn't list keep
            // their clip pose.
            auto it = course.ride.find(nodes[n].name);
            if (it != course.ride.end()) {
                if (isNode(n, kNodeHips)) {
                    s.position.y = glm::mix(s.position.y, tr.rail_hips, rideWeight);
                    s.position.z += 0.4f * sway;
                }
                if (isNode(n, kNodeSpine)) s.position.z -= sway;
                if (isNode(n, kNodeLeftArm) || isNode(n, kNodeRightArm)) s.position.z += sway;
                s.rotation = glm::slerp(s.rotation, EulerQuatYXZ(it->second.x, it->second.y, it->second.z), rideWeight);
            }
        }
        // The overlay changes rotation and scale but not position, so the torso stays attached to
        // the moving legs.
        if (over && n < static_cast<int>(upperMask.size()) && upperMask[n]) {
            PoseSample v;
            if (NodeTransform(over, n, overlayTime, v.position, v.rotation, v.scale)) {
                s.rotation = glm::slerp(s.rotation, v.rotation, o);
                s.scale = glm::mix(s.scale, v.scale, o);
            }
        }
        const int parent = nodes[n].parent;
        const bool lean = std::abs(leanRoll) > 0.05f || std::abs(leanPitch) > 0.05f;
        // The roll is shared out along the spine as 0.25, 0.4 and 0.35. Each node inherits its
        // parent's turn, so a roll of 10 degrees adds up as 2.5, 4 and 3.5 and the body bends
        // instead of tilting stiffly.
        if (isNode(n, kNodeHips) && std::abs(leanRoll) > 0.05f) RotateInModelSpace(n, EulerQuatZYX(0, 0, 0.25f * leanRoll));
        if (isNode(n, kNodeSpine) && lean) RotateInModelSpace(n, EulerQuatZYX(0.5f * leanPitch, 0, 0.4f * leanRoll));
        if (isNode(n, kNodeSpine2)) {
            if (lean) RotateInModelSpace(n, EulerQuatZYX(0.35f * leanPitch, 0, 0.35f * leanRoll));
            if (aimWeight > 0.02f) RotateInModelSpace(n, EulerQuatZYX(0, (0.36f * aimYaw - 12.0f) * aimWeight, 0));
        }
        // The neck takes 0.38 and the head 0.62 of the look, together the whole angle, plus
        // smaller shares of the aim. The x angle is negated because a positive pitch here means
        // looking up. Turns of 0.1 degrees or less are skipped.
        const auto look = [&](float px, float py, float ax, float ay) {
            const float x = -px * k * headPitch - ax * aimWeight * aimPitch;
            const float y = py * k * headYaw + ay * aimWeight * aimYaw;
            if (std::abs(x) > 0.1f || std::abs(y) > 0.1f) RotateInModelSpace(n, EulerQuatZYX(x, y, 0));
        };
        if (isNode(n, kNodeNeck)) look(0.38f, 0.38f, 0.12f, 0.14f);
        if (isNode(n, kNodeHead)) look(0.62f, 0.62f, 0.24f, 0.28f);
        // The aim poses for the arms wait until the smoothed overlay is below 0.1, a raw weight of
        // about 0.2, so that they don't fight a strike that is using the arms.
        if (isNode(n, kNodeLeftArm) && aimWeight > 0.02f && o < 0.1f)
            RotateInModelSpace(n, EulerQuatZYX(8.0f * aimWeight, 0, 10.0f * aimWeight));
        if (!preview && isNode(n, kNodeScarf)) RotateInModelSpace(n, EulerQuatZYX(0.45f * scarfSwing, 0.5f * scarfFlutter, 0));
        if (!preview && isNode(n, kNodeScarfTip))
            RotateInModelSpace(n, EulerQuatZYX(0.55f * scarfSwing, 6.0f * std::sin(11.0f * clock) + 0.75f * scarfFlutter, 0));
        if (aimWeight > 0.02f && o < 0.1f) {
            if (isNode(n, kNodeRightArm)) {
                glm::quat p(1.0f, 0.0f, 0.0f, 0.0f);
                if (parent >= 0) p = Normalised(glm::quat_cast(glm::mat3(globals[parent])));
                // Removing the parent's rotation makes the arm's target an orientation in model
                // space, so the arm points along the aim however the torso is bent. A pitch of 10
                // with a recoil of 1 gives -88 - 10 - 14 = -112 degrees about x.
                const glm::quat target =
                    Normalised(glm::inverse(p) * EulerQuatYXZ(-88.0f - aimPitch - recoilAngle, 0.72f * aimYaw, 33.0f));
                s.rotation = glm::slerp(s.rotation, target, aimWeight);
            }
            if (isNode(n, kNodeRightForeArm))
                s.rotation = glm::slerp(s.rotation, EulerQuatYXZ(-4.0f - 0.65f * recoilAngle, 0, 0), aimWeight);
        }
        // Last in the loop, after all local changes to this node, because the children read this
        // matrix as their parent.
        ComposeNode(n);
    }
}

// The skinning palette, and the attachment points the effects and weapons read.
void HeroAnimator::PlacePaletteAndAnchors(const glm::mat4& model, glm::vec3 aim) {
    palette.resize(bones.size());
    const glm::mat4 inverseRoot = root;
    for (size_t b = 0; b < bones.size(); ++b) {
        const int node = bones[b].node;
        // Takes a vertex from the bind pose into the bone's space by offset, then out through the
        // posed node. A bone without a node gets the identity.
        palette[b] = node >= 0 ? inverseRoot * globals[node] * bones[b].offset : glm::mat4(1.0f);
    }

    // Attachment points.
    const auto at = [&](int bone, glm::vec3 p) { return glm::vec3(model * palette[bone] * glm::vec4(p, 1.0f)); };
    // Guards the palette index, so a missing bone leaves its attachment point at the previous
    // value.
    const auto valid = [&](int s) { return boneSlots[s] >= 0 && boneSlots[s] < static_cast<int>(palette.size()); };
    // The fixed points are in bind-pose coordinates, so the palette moves them exactly as it would
    // a vertex at that spot, and model then takes them into the world.
    if (valid(kBoneLeftFoot)) leftFoot = at(boneSlots[kBoneLeftFoot], {0.228f, 0.146f, -0.194f});
    if (valid(kBoneRightFoot)) rightFoot = at(boneSlots[kBoneRightFoot], {-0.228f, 0.146f, -0.194f});
    if (valid(kBoneSpine2)) {
        backPoint = at(boneSlots[kBoneSpine2], {0.0f, 1.28f, 0.0f});
        backPoint2 = at(boneSlots[kBoneSpine2], {0.0f, 1.265f, -0.264f});
    }
    if (valid(kBoneRightHand)) {
        const int hb = boneSlots[kBoneRightHand];
        // Undoing the offset gives the joint's own place in the bind pose. The palette applies
        // that offset again, so the two cancel and the result is the posed joint.
        handPoint = at(hb, glm::vec3(glm::inverse(bones[hb].offset) * glm::vec4(0, 0, 0, 1)));
        if (valid(kBoneRightForeArm)) {
            const int fb = boneSlots[kBoneRightForeArm];
            forearmPoint = at(fb, glm::vec3(glm::inverse(bones[fb].offset) * glm::vec4(0, 0, 0, 1)));
        } else {
            forearmPoint = handPoint - glm::vec3(0.0f, 0.0f, 0.28f);
        }
        muzzlePoint = handPoint + 0.26f * aim;
        anchorsValid = true;
    }
}

void HeroAnimator::Pose(const Player& player, int missionState, const CourseConfig& course, const glm::mat4& model,
                        float dt, float clock) {
    // Without nodes there is nothing to pose, and the palette and attachment points stay as they
    // are.
    if (nodes.empty()) return;
    const float speed = glm::length(glm::vec2(player.vel.x, player.vel.y));
    const bool preview = !previewClip.empty();

    if (preview) {
        ShowPreviewClip();
    } else {
        const ClipPick pick = PickClip(player, missionState, course, speed);
        // ChangeClip goes before AdvanceClips, so a new clip gets its time and the first step of
        // its fade in the same frame.
        ChangeClip(pick);
        AdvanceClips(pick, player, course, dt);
    }
    const BodyLayers body = LayerBody(player, missionState, course, dt, clock, preview, speed);
    PoseNodes(course, body, clock, preview);
    PlacePaletteAndAnchors(model, body.aim);
}

void HeroAnimator::Draw(const Player& player, int missionState, const Style& style, const CourseConfig& course,
                        float alpha, float dt, float clock, bool frozen, ShaderProgram& skin) {
    // Stops the timers, springs and fades. The pose is still rebuilt, so motion taken from clock
    // depends on what the caller passes.
    if (frozen) dt = 0.0f;
    // Blends between the last two simulation positions, so drawing looks smooth when it runs at a
    // different rate from the simulation.
    const glm::vec3 pos = glm::mix(player.prevPos, player.pos, alpha);
    // The wrapped difference takes the short way round: from 170 to -170 at alpha 0.5 it adds 10
    // and shows 180, where a plain mix would show 0.
    const float yaw = Wrap(player.shownYaw + Wrap(player.yaw - player.shownYaw) * alpha);
    const PlayerState state = player.state;
    const bool wallStart = (state == PlayerState::WallPlant || state == PlayerState::WallCatch ||
                            state == PlayerState::WallLaunch || state == PlayerState::WallSprintVJet ||
                            state == PlayerState::WallLateral) &&
                           player.stateTime < 0.04f;
    // Snaps to the yaw on the first draw, in previews and at the start of a wall move. Clearing
    // yawRate keeps the jump from being read as a fast turn, which would throw the lean and scarf
    // about.
    if (!initialised || !previewClip.empty() || wallStart) {
        facingYaw = yaw;
        yawRate = 0.0f;
        initialised = true;
    } else if (dt > 0.0f) {
        const int s = static_cast<int>(state);
        // Compares the numeric values of PlayerState, so reordering that enum changes which states
        // turn fast. At 60 frames a second, 55 covers about 92 percent of the gap in each frame
        // and 20 covers a third.
        const float rate = s >= 4 && s <= 9 ? 55.0f : 20.0f;
        const float step = Ease(rate, dt) * Wrap(yaw - facingYaw);
        facingYaw = Wrap(facingYaw + step);
        const float target = dt <= 0.0001f ? 0.0f : std::clamp(step / dt, -320.0f, 320.0f);
        yawRate += (target - yawRate) * Ease(12.0f, dt);
    }
    if (!previewClip.empty()) {
        squash = 1.0f;
        squashVelocity = 0.0f;
    } else {
        // A spring pulls the body to 0.9 of its height during a wall plant and back to 1
        // afterwards. The clamp also keeps the value positive for the square root in the model
        // matrix.
        const float target = state == PlayerState::WallPlant ? 0.9f : 1.0f;
        squashVelocity += ((target - squash) * 185.0f - squashVelocity * 16.0f) * dt;
        squash = std::clamp(squash + squashVelocity * dt, 0.86f, 1.12f);
    }
    glm::mat4 trick(1.0f);
    if (player.trickTimer > 0.0f && previewClip.empty()) {
        // Progress runs from 0 to 1 as the timer falls from 0.42. With 0.21 left the turn is half
        // done, and it ends on whole turns, so nothing jumps when the trick stops.
        const float p = 1.0f - std::clamp(player.trickTimer / 0.42f, 0.0f, 1.0f);
        const float s = Smooth(p);
        if (player.trickKind == 2 && !player.grounded && state != PlayerState::RailGrind) {
            // Flips about a point 0.95 above the feet: the body is moved down to the origin,
            // turned and moved back. Without the two shifts it would swing around its feet.
            trick = glm::translate(glm::mat4(1.0f), {0, 0, 0.95f}) *
                    glm::rotate(glm::mat4(1.0f), glm::radians(s * 360.0f), {1, 0, 0}) *
                    glm::translate(glm::mat4(1.0f), {0, 0, -0.95f});
        } else {
            trick = glm::rotate(glm::mat4(1.0f), glm::radians(s * (player.doubleSpin ? 720.0f : 360.0f)), {0, 0, 1});
        }
    }
    const float q = squash, kk = modelScale;
    // Scale comes first, then the trick, the facing and the position. Widening x and y by 1 over
    // the square root of q keeps the volume: q of 0.9 gives 1.054 twice, and 1.054 * 1.054 * 0.9
    // is 1. The 90 degrees turn the model's -Y axis onto the facing direction.
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), pos) *
                            glm::rotate(glm::mat4(1.0f), glm::radians(facingYaw + 90.0f), {0, 0, 1}) * trick *
                            glm::scale(glm::mat4(1.0f), {kk / std::sqrt(q), kk / std::sqrt(q), kk * q});
    // Needs the facing yaw and yaw rate updated above, and must come before the upload below,
    // which reads the palette it fills.
    Pose(player, missionState, course, model, dt, clock);
    bool boost = state == PlayerState::GroundDash || state == PlayerState::WallPlant ||
                 state == PlayerState::WallSprintVJet || state == PlayerState::WallLateral ||
                 state == PlayerState::WallKick || state == PlayerState::DiveKick || state == PlayerState::RailGrind ||
                 state == PlayerState::Manual || player.trickTimer > 0.0f;
    if (state == PlayerState::DashJump && player.vel.z > 1.2f) boost = true;
    if (state == PlayerState::RoofSideVault && player.stateTime < 0.24f) boost = true;

    // glUniform calls write to the program in use, so skin has to be the current program by this
    // point.
    glUniformMatrix4fv(skin.Uniform("model"), 1, GL_FALSE, glm::value_ptr(model));
    glUniform1i(skin.Uniform("uBoneCount"), static_cast<int>(palette.size()));
    if (!palette.empty())
        glUniformMatrix4fv(skin.Uniform("bones[0]"), static_cast<GLsizei>(std::min<size_t>(palette.size(), 64)),
                           GL_FALSE, glm::value_ptr(palette[0]));
    // Flashes a little under six times a second while the timer runs. Thruster meshes keep their
    // own colour.
    const bool blink = player.blinkTimer > 0.0f && std::sin(36.0f * clock) > 0.1f;
    for (const Vorn::Models::ModelMesh& mesh : meshes) {
        if (!mesh.visible || mesh.indexCount <= 0) continue;
        const bool thruster = mesh.name.size() >= 8 && mesh.name.find("Thruster") != std::string::npos;
        glm::vec3 tint = mesh.tint;
        // Thrusters are drawn untextured and emissive, in the spark colour while boosting. The
        // other branch has to set both uniforms back, since their values carry over from one mesh
        // to the next.
        if (thruster) {
            tint = boost ? style.vfx_spark_hi : style.kite[kKiteCyanCore];
            glUniform1i(skin.Uniform("useTexture"), 0);
            glUniform1f(skin.Uniform("uForceEmissive"), 1.0f);
        } else {
            if (blink) tint = glm::vec3(1.55f, 1.25f, 1.25f);
            if (mesh.texture) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, mesh.texture->id);
            }
            glUniform1i(skin.Uniform("useTexture"), mesh.texture ? 1 : 0);
            glUniform1f(skin.Uniform("uForceEmissive"), 0.0f);
        }
        glUniform3fv(skin.Uniform("tint"), 1, glm::value_ptr(tint));
        glBindVertexArray(mesh.vertexArray);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glUniform1f(skin.Uniform("uForceEmissive"), 0.0f);
}

// Picks a ghost's clip and time from the sample and the time alone. It keeps no state and does no
// crossfade, so ghosts cannot disturb the hero's own clip times.
void HeroAnimator::GhostClip(const GhostPose& sample, float time, int& clip, float& t) const {
    const auto pick = [&](int s) { return clipSlots[s]; };
    clip = -1;
    bool loop = true;
    const float hs = glm::length(glm::vec2(sample.vel.x, sample.vel.y));
    switch (static_cast<PlayerState>(sample.state)) {
    case PlayerState::Ground: clip = pick(hs > 4.5f ? kClipRun : hs > 0.5f ? kClipWalk : kClipIdle); break;
    case PlayerState::Air:
        clip = sample.vel.z < -2.0f && pick(kClipFall) >= 0 ? pick(kClipFall) : pick(kClipDashJump);
        loop = false;
        break;
    case PlayerState::DashJump:
        clip = sample.vel.z < -3.0f && pick(kClipFall) >= 0 ? pick(kClipFall) : pick(kClipDashJump);
        loop = false;
        break;
    case PlayerState::WallPlant: clip = pick(kClipWallPlant); loop = false; break;
    case PlayerState::WallCatch: clip = pick(kClipWallCatch); loop = false; break;
    case PlayerState::WallLaunch: clip = pick(kClipWallLaunch); break;
    case PlayerState::WallSprintVJet: clip = pick(kClipWallClimb); break;
    case PlayerState::WallLateral: clip = pick(kClipWallLateralL); break;
    case PlayerState::RoofSideVault: clip = pick(kClipRoofSideVault); break;
    case PlayerState::WallKick: clip = pick(kClipWallKick); break;
    case PlayerState::MidWallPopOff: clip = pick(kClipMidWallPopOff); break;
    case PlayerState::DiveKick: clip = pick(kClipDiveKick); break;
    case PlayerState::DodgeRoll: clip = pick(kClipDodgeRoll); break;
    case PlayerState::Tagging: clip = pick(kClipIdle); break;
    // States with no case of their own, such as GroundDash and RailGrind, end up here and are
    // split by number: above 16 plays idle, the rest dash.
    default: clip = sample.state > 16 ? pick(kClipIdle) : pick(kClipDash); break;
    }
    if (clip < 0) clip = pick(kClipIdle);
    float duration = Duration(clip);
    // A missing or empty clip gets a length of 1, so fmod has a valid divisor.
    if (duration <= 0.0f) duration = 1.0f;
    // Looping clips run 15 percent faster than recorded. The others stop at 65 percent of their
    // length: in a one-second clip, a time of 0.5 shows 0.5 and a time of 0.9 shows 0.65.
    t = loop ? std::fmod(std::max(1.15f * time, 0.0f), duration)
                         : std::min(std::fmod(std::max(time, 0.0f), duration), 0.65f * duration);
}

void HeroAnimator::DrawGhost(const GhostPose& sample, const CourseConfig& course, float time, glm::vec3 colour,
                             float alpha, ShaderProgram& skin) {
    // An empty palette means the hero has not been posed yet; the upload below also needs a first
    // element to point to.
    if (!sample.valid || palette.empty()) return;
    // The ghost is skinned through the shared palette, so the hero's matrices are set aside here
    // and restored at the end.
    const std::vector<glm::mat4> kept = palette;
    int clip = -1;
    float t = 0.0f;
    GhostClip(sample, time, clip, t);
    const Vorn::Models::AnimationClip* c = clip >= 0 && clip < static_cast<int>(clips.size()) ? &clips[clip] : nullptr;
    // A separate set of matrices leaves the hero's globals alone. As in PoseNodes, parents have to
    // come before their children.
    std::vector<glm::mat4> global(nodes.size());
    const bool ride = static_cast<PlayerState>(sample.state) == PlayerState::RailGrind;
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
        PoseSample s;
        NodeTransform(c, n, t, s.position, s.rotation, s.scale);
        // The ride pose replaces the clip's rotations outright, with none of the hero's blend
        // weight or sway.
        if (ride) {
            auto it = course.ride.find(nodes[n].name);
            if (it != course.ride.end()) {
                if (nodeSlots[kNodeHips] == n) s.position.y = course.travel.rail_hips;
                s.rotation = EulerQuatYXZ(it->second.x, it->second.y, it->second.z);
            }
        }
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), s.position) * glm::mat4_cast(s.rotation) *
                                glm::scale(glm::mat4(1.0f), s.scale);
        global[n] = nodes[n].parent >= 0 ? global[nodes[n].parent] * local : local;
    }
    const glm::mat4 inverseRoot = root;
    for (size_t b = 0; b < bones.size() && b < palette.size(); ++b)
        palette[b] = bones[b].node >= 0 ? inverseRoot * global[bones[b].node] * bones[b].offset : glm::mat4(1.0f);
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), sample.pos) *
                            glm::rotate(glm::mat4(1.0f), glm::radians(sample.yaw + 90.0f), {0, 0, 1}) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(modelScale));
    glUniformMatrix4fv(skin.Uniform("model"), 1, GL_FALSE, glm::value_ptr(model));
    glUniform3fv(skin.Uniform("tint"), 1, glm::value_ptr(colour));
    glUniform1i(skin.Uniform("useTexture"), 0);
    glUniform1f(skin.Uniform("uForceEmissive"), 1.0f);
    glUniform1i(skin.Uniform("uHolo"), 1);
    glUniform1f(skin.Uniform("uAlpha"), alpha);
    glUniform1i(skin.Uniform("uBoneCount"), static_cast<int>(palette.size()));
    glUniformMatrix4fv(skin.Uniform("bones[0]"), static_cast<GLsizei>(std::min<size_t>(palette.size(), 64)), GL_FALSE,
                       glm::value_ptr(palette[0]));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The ghost is still depth tested but writes no depth, so its see-through surfaces do not hide
    // what is drawn after it.
    glDepthMask(GL_FALSE);
    for (const Vorn::Models::ModelMesh& mesh : meshes) {
        if (!mesh.visible || mesh.indexCount <= 0) continue;
        glBindVertexArray(mesh.vertexArray);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    // Depth writes, blending and the ghost uniforms are put back, or the next meshes drawn with
    // this program would come out as ghosts as well. Draw sets the tint and texture switch for
    // each mesh itself.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glUniform1i(skin.Uniform("uHolo"), 0);
    glUniform1f(skin.Uniform("uAlpha"), 1.0f);
    glUniform1f(skin.Uniform("uForceEmissive"), 0.0f);
    palette = kept;
}

}  // namespace Corvane
