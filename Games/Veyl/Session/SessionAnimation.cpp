// NPC animation and drawing: clip sampling with a head turn, the idle and walk blend of the
// walking NPCs, the cashier's lunge at the lens and the observer's briefcase.
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "Engine/Graphics/ShaderProgram.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

constexpr float kPi = 3.14159265358979f;

glm::vec3 V(const Vec3& v) { return {v.x, v.y, v.z}; }

// A zero-length quaternion becomes the identity, so the division never sees a zero length.
glm::quat Normalised(const glm::quat& q) {
    const float len = glm::length(q);
    return len > 0 ? q / len : glm::quat(1, 0, 0, 0);
}

// Scales first, then rotates, then translates: the order a node's local transform needs before its
// parent's global is multiplied on the left.
glm::mat4 Compose(const glm::vec3& t, const glm::quat& r, const glm::vec3& s) {
    return glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(r) * glm::scale(glm::mat4(1.0f), s);
}

// Loops the clip: with a duration of 2 s, a time of 5 s gives 1 s. Negative times start at 0, and
// a null or zero-length clip gives 0, which keeps fmod from dividing by zero.
float ClipTime(const Vorn::Models::AnimationClip* clip, float time) {
    return clip && clip->duration > 0 ? std::fmod(std::max(time, 0.0f), clip->duration) : 0.0f;
}

// An index out of range, including the -1 of a clip that was not found, gives null, which the
// callers pass on as "no clip".
const Vorn::Models::AnimationClip* ClipAt(const Vorn::Models::SkinnedModel& model, int index) {
    return index >= 0 && index < static_cast<int>(model.clips.size()) ? &model.clips[static_cast<size_t>(index)] : nullptr;
}

// The -1 for an unknown name matches no node index, so the pose loops then just leave out the
// extra head rotation.
int NamedNode(const Vorn::Models::SkinnedModel& model, const std::string& name) {
    const auto it = model.nodeIndex.find(name);
    return it == model.nodeIndex.end() ? -1 : it->second;
}

// Palette entries from the model's globals, as the model's own evaluation does.
void FillPalette(Vorn::Models::SkinnedModel& model) {
    model.palette.resize(model.bones.size());
    for (size_t b = 0; b < model.bones.size(); ++b) {
        const int node = model.bones[b].node;
        // A bone without a valid node takes the identity as its global, leaving only the root and
        // its own offset.
        const glm::mat4 g = node >= 0 && static_cast<size_t>(node) < model.globals.size()
                                ? model.globals[static_cast<size_t>(node)]
                                : glm::mat4(1.0f);
        model.palette[b] = model.root * g * model.bones[b].offset;
    }
}

// Differs from FirstBoneNamed only when several bones hang on nodes of the same name: here the
// highest index wins.
int LastBoneNamed(const Vorn::Models::SkinnedModel& model, const char* name) {
    int found = -1;
    for (size_t b = 0; b < model.bones.size(); ++b) {
        const int node = model.bones[b].node;
        if (node >= 0 && static_cast<size_t>(node) < model.nodes.size() && model.nodes[static_cast<size_t>(node)].name == name)
            found = static_cast<int>(b);
    }
    return found;
}

int FirstBoneNamed(const Vorn::Models::SkinnedModel& model, const char* name) {
    for (size_t b = 0; b < model.bones.size(); ++b) {
        const int node = model.bones[b].node;
        if (node >= 0 && static_cast<size_t>(node) < model.nodes.size() && model.nodes[static_cast<size_t>(node)].name == name)
            return static_cast<int>(b);
    }
    return -1;
}

}  // namespace

void SampleClip(Vorn::Models::SkinnedModel& model, int clipIndex, float time, const std::string& nodeName,
                const glm::quat& extraRotation) {
    const size_t count = model.nodes.size();
    model.globals.resize(count);
    const Vorn::Models::AnimationClip* clip = ClipAt(model, clipIndex);
    const float t = ClipTime(clip, time);
    const int named = NamedNode(model, nodeName);
    for (size_t j = 0; j < count; ++j) {
        glm::vec3 position, scale;
        glm::quat rotation;
        // A null clip still yields a transform for each node, the rest pose.
        model.NodeTransform(clip, static_cast<int>(j), t, position, rotation, scale);
        // Multiplying on the left turns the node in its parent's space, on top of what the clip
        // gives; the children inherit the turn through the globals.
        if (static_cast<int>(j) == named) rotation = Normalised(extraRotation * rotation);
        const glm::mat4 local = Compose(position, rotation, scale);
        const int parent = model.nodes[j].parent;
        // Reads the parent's global from this same pass, so a parent must stand before its
        // children in the node list.
        model.globals[j] = parent < 0 ? local : model.globals[static_cast<size_t>(parent)] * local;
    }
    FillPalette(model);
}

// Poses one NPC by writing the model's globals and palette, then bends the palette for a lunge. An
// NPC that is neither observer nor walker gets no clip: it holds the rest pose, with only its head
// turning.
void Session::AnimateCharacters(Vorn::Models::SkinnedModel& model, const NpcState& state, const glm::mat4& M,
                                bool isObserver) {
    const glm::quat H = glm::angleAxis(state.headYaw, glm::vec3(0, 1, 0)) * glm::angleAxis(state.headTilt, glm::vec3(0, 0, 1));
    const bool walker = !isObserver && sceneIndex == 1 && model.FindClip("Walk") >= 0;
    int idle = -1, walk = -1;
    if (isObserver || walker) {
        idle = model.FindClip("Idle");
        walk = model.FindClip("Walk");
    }
    const float d = walker ? callerWalkBlend : isObserver ? observerBlend : 0.0f;
    const float c = std::clamp(d, 0.0f, 1.0f);
    // Smoothstep eases the blend at both ends: a weight of 0.25 becomes 0.0625 x 2.5 = 0.156,
    // while 0, 0.5 and 1 stay as they are.
    const float f = c * c * (3 - 2 * c);
    const float p = walker ? callerStridePhase : observerStridePhase;
    const Vorn::Models::AnimationClip* idleClip = ClipAt(model, idle);
    const Vorn::Models::AnimationClip* walkClip = ClipAt(model, walk);
    const float walkDuration = walkClip ? walkClip->duration : 0.0f;
    // Both clips are sampled only while they really mix. Near either end, or with a clip absent,
    // the branch below takes the nearer one alone.
    if (idleClip && walkClip && f > 0.001f && f < 0.999f) {
        const float idleTime = ClipTime(idleClip, static_cast<float>(clock));
        // The walk follows the stride phase, not the clock, so the legs advance with the phase:
        // 0.25 is a quarter of the clip, and 1.25 wraps to the same pose.
        const float walkTime = ClipTime(walkClip, walkDuration * p);
        const int head = NamedNode(model, "Head");
        model.globals.resize(model.nodes.size());
        for (size_t j = 0; j < model.nodes.size(); ++j) {
            const int node = static_cast<int>(j);
            glm::vec3 ip, is, wp, ws;
            glm::quat ir, wr;
            model.NodeTransform(idleClip, node, idleTime, ip, ir, is);
            model.NodeTransform(walkClip, node, walkTime, wp, wr, ws);
            // q and -q are the same rotation; flipping one when the dot product is negative makes
            // the blend take the shorter arc.
            glm::quat rotation = glm::slerp(ir, glm::dot(ir, wr) < 0 ? -wr : wr, f);
            // The head turn comes after the blend, so it has its full strength at any mix of idle
            // and walk.
            if (node == head) rotation = Normalised(H * rotation);
            const glm::mat4 local = Compose(wp * f + ip * (1 - f), rotation, ws * f + is * (1 - f));
            const int parent = model.nodes[j].parent;
            model.globals[j] = parent < 0 ? local : model.globals[static_cast<size_t>(parent)] * local;
        }
        FillPalette(model);
    } else {
        const bool useWalk = f >= 0.5f;
        const int clip = useWalk ? walk : idle;
        const float time = useWalk ? walkDuration * p : static_cast<float>(clock);
        SampleClip(model, clip, time, "Head", H);
    }
    if (walker) ReachForHandset(model, M);

    // The lunge: the head flies toward the lens and the neck stretches behind it.
    const float F = state.lungeAmount;
    if (F <= 0 || model.bones.empty()) return;
    const int headBone = LastBoneNamed(model, "Head"), neckBone = LastBoneNamed(model, "Neck");
    if (headBone < 0 || neckBone < 0 || model.palette.size() < model.bones.size()) return;
    const CameraLunge& lunge = data.rules.camera_lunge;
    // The offset takes the mesh into bone space, so the last column of its inverse is the bone's
    // bind position in the mesh.
    const glm::vec3 hp = glm::vec3(glm::inverse(model.bones[static_cast<size_t>(headBone)].offset)[3]);
    const glm::vec3 v = glm::vec3(M * glm::vec4(hp, 1.0f));
    const glm::vec3 eye = PlayerEye(1.54f);
    const float dx = v.x - eye.x, dy = v.y - eye.y, dz = v.z - eye.z;
    const float D = std::sqrt(dx * dx + dz * dz);
    const float L = lunge.lens_distance;
    // A head already within the lens distance, measured level, stays put. With a lens distance of
    // zero or more this also stops D = 0 before the divisions below.
    if (D <= L) return;
    // Sideways the head closes in until it is L from the eye: with D = 2 and L = 0.5, a full lunge
    // removes three quarters of dx and dz. The height adds an arc of 4F(1 - F) x arc_height, which
    // peaks at F = 0.5 and is gone at F = 1, where the head ends chin_drop below the eye.
    const glm::vec3 world((L / D * dx - dx) * F, ((1 - F) * 4 * lunge.arc_height - lunge.chin_drop) * F - dy * F,
                          (L / D * dz - dz) * F);
    // With w = 0 the move is taken as a direction: M's rotation and scale are undone, but its
    // translation does not enter.
    const glm::vec3 offset = glm::vec3(glm::inverse(M) * glm::vec4(world, 0.0f));
    // Only the translation column changes, so the head keeps its posed rotation and moves as a
    // rigid piece.
    model.palette[static_cast<size_t>(headBone)][3] += glm::vec4(offset, 0.0f);
    glm::mat4 neck = glm::translate(glm::mat4(1.0f), hp + offset * 0.5f + glm::vec3(0.0f, F * lunge.arc_height, 0.0f));
    neck = glm::rotate(neck, F * state.headYaw, glm::vec3(0, 1, 0));
    neck = glm::rotate(neck, F * kPi / 2, glm::vec3(1, 0, 0));
    neck = glm::scale(neck, glm::vec3(1.0f, 1.0f, 1.0f + F));
    // The neck's palette entry is replaced, not adjusted. Its vertices are first shifted by -hp,
    // so the stretch and both turns pivot on the head's bind position before the result is placed
    // halfway along the head's move.
    model.palette[static_cast<size_t>(neckBone)] = glm::translate(neck, -hp);
}

void Session::DrawNpcs(ShaderProgram& shader, const SceneData& scene, bool shadowPass) {
    const ptrdiff_t at = &scene - data.scenes.data();
    // The states must belong to the scene being drawn, so its place in data.scenes picks them; 6
    // is the size of npcStates, and an index outside it falls back to the current scene.
    const size_t index = at >= 0 && at < 6 ? static_cast<size_t>(at) : static_cast<size_t>(sceneIndex);
    const std::vector<NpcState>& states = npcStates[index];
    for (size_t i = 0; i < scene.npcs.size(); ++i) {
        const NpcDef& npc = scene.npcs[i];
        const bool observer = npc.kind == "observer";
        if (!NpcVisible(npc)) continue;
        Vorn::Models::SkinnedModel* model = GetModel(npc.model);
        if (!model) continue;
        const bool rim = !shadowPass && observer && playbackTape == 2;
        if (!shadowPass) {
            if (scene.void_enabled) shader.SetInt("uVoidEnable", observer ? 0 : 1);
            if (rim) {
                shader.SetFloat("uRim", 0.36f);
                shader.SetInt("uNoNegative", 1);
            }
        }
        glm::mat4 M = glm::translate(glm::mat4(1.0f), NpcPosition(npc));
        M = glm::rotate(M, NpcYaw(npc) + kPi, glm::vec3(0, 1, 0));
        M = glm::scale(M, glm::vec3(npc.scale));
        const bool bones = !model->bones.empty();
        shader.SetInt("uHasBones", bones ? 1 : 0);
        // The palette lives in the model, so each pose must be followed by its draw before another
        // NPC using the same model object overwrites it.
        if (bones && i < states.size()) AnimateCharacters(*model, states[i], M, observer);
        model->Draw(shader, M, "", 0);
        if (observer) {
            const int hand = FirstBoneNamed(*model, "RightHand");
            Vorn::Models::SkinnedModel* briefcase = GetModel("prop_briefcase");
            if (hand >= 0 && briefcase && static_cast<size_t>(hand) < model->palette.size()) {
                const Observer& o = data.rules.observer;
                // The hand's palette entry carries the grip point from the bind mesh to the posed
                // one, so the case follows the hand's motion.
                const glm::vec3 g = glm::vec3(model->palette[static_cast<size_t>(hand)] * glm::vec4(V(o.grip), 1.0f));
                glm::mat4 B = glm::translate(M, g);
                B = glm::rotate(B, kPi / 2, glm::vec3(0, 1, 0));
                B = glm::scale(B, glm::vec3(o.case_scale));
                // Applied to the vertices first, this puts the handle at the origin, so scale and
                // turn leave it exactly on the grip. The case's orientation comes from the NPC's
                // matrix, not from the hand.
                B = glm::translate(B, -V(o.handle));
                // The case is drawn rigid, so the flag set for the NPC's skinned body must be off.
                shader.SetInt("uHasBones", 0);
                briefcase->Draw(shader, B, "", 0);
            }
        }
        // Uniforms keep their values between draws, so the observer's settings are put back here
        // before the next NPC is drawn.
        if (!shadowPass) {
            if (rim) {
                shader.SetFloat("uRim", 0.08f);
                shader.SetInt("uNoNegative", 0);
            }
            if (scene.void_enabled) shader.SetInt("uVoidEnable", 1);
        }
    }
    shader.SetInt("uHasBones", 0);
}

}  // namespace Veyl
