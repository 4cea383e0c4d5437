// The protagonist's gait: walk, jog and crouch weights from the distance moved, footsteps at
// each half stride, and the blended locomotion pose with the feet kept above the ground.
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
float Smooth(float x) { return (3.0f - 2.0f * x) * x * x; }

// Scale acts first, then rotation, then translation, so a node's scale never stretches its own
// offset from its parent.
glm::mat4 Compose(const Vorn::Models::PoseSample& p) {
    return glm::translate(glm::mat4(1.0f), p.position) * glm::mat4_cast(p.rotation) * glm::scale(glm::mat4(1.0f), p.scale);
}

}  // namespace

Vorn::Models::PoseSample LerpPose(const Vorn::Models::PoseSample& a, const Vorn::Models::PoseSample& b, float t) {
    Vorn::Models::PoseSample out;
    out.position = a.position + (b.position - a.position) * t;
    out.scale = a.scale + (b.scale - a.scale) * t;
    out.rotation = glm::slerp(a.rotation, b.rotation, t);
    return out;
}

// Turns this frame's distance into a speed, so dt must be above zero. gaitWalk and gaitJog hold
// linear weights between frames; only the copies handed to the pose are eased.
void Session::UpdateGait(float moved, float dt, int surface) {
    const Tuning& t = data.tuning;
    const float v = moved / dt;
    const float g = Clamp01((v - t.still_speed) / (t.crouch_speed - t.still_speed));
    const bool moving = v > t.still_speed;
    const float c = Smooth(Clamp01(crouch));
    // The root lifts slow crouched movement: a quarter of crouch_speed already gives 0.5.
    const float m = moving ? std::sqrt(std::min(v / t.crouch_speed, 1.0f)) : 0.0f;
    // The target blends the standing ramp g and the crouched weight m by crouch. The step is
    // limited per frame, so a full rise takes at least start_sec and a full fall at least
    // stop_sec.
    gaitWalk += std::clamp((1 - c) * g + c * m - gaitWalk, -dt / t.stop_sec, dt / t.start_sec);
    const float jogTarget = Smooth(Clamp01((v - t.walk_speed) / (t.run_speed - t.walk_speed)));
    gaitJog += std::clamp(jogTarget - gaitJog, -dt / t.jog_sec, dt / t.jog_sec);
    const float W = Smooth(Clamp01(gaitWalk)), J = Smooth(Clamp01(gaitJog));
    if (moving) {
        // Stride length follows the same blend. Fully crouched at a quarter of crouch_speed, m is
        // 0.5 and so is its eased value, giving half of crouch_stride, so slow crouching takes
        // shorter steps.
        const float s = Smooth(Clamp01(m)) * t.crouch_stride * c + (J * t.jog_stride + (1 - J) * t.walk_stride) * (1 - c);
        const float next = stridePhase + moved / s;
        // A footstep falls whenever the phase crosses 0.5 or 1.0: from 0.45 to 0.55 the floors are
        // 0 and 1, from 0.95 to 1.05 they are 1 and 2. The test must precede the wrap below, and
        // one call posts at most one step.
        if (std::floor(2 * next) != std::floor(2 * stridePhase) && audioEnabled) audio.footstep.exchange(surface);
        stridePhase = std::fmod(next, 1.0f);
    }
    // Posed while standing too, since the walk weight is still fading out after movement stops;
    // the stride phase is then frozen.
    PoseProtagonist(W, J, c);
}

// Idle clips run on playTime, while gait clips follow stridePhase so the feet match the distance
// moved: phase 0.25 of a 1.2 second clip samples 0.3. Without a model or a valid clip index the
// default pose comes back.
Vorn::Models::PoseSample Session::SampleClipPose(int clip, int node, bool byTime) {
    Vorn::Models::PoseSample out;
    if (!protagonist || clip < 0 || clip >= static_cast<int>(protagonist->clips.size())) return out;
    const Vorn::Models::AnimationClip& c = protagonist->clips[static_cast<size_t>(clip)];
    float time = 0.0f;
    // Negative time is raised to zero because fmod keeps the sign; a clip with no duration is
    // sampled at zero.
    if (c.duration > 0) time = byTime ? std::fmod(std::max(playTime, 0.0f), c.duration) : c.duration * stridePhase;
    protagonist->NodeTransform(&c, node, time, out.position, out.rotation, out.scale);
    return out;
}

// Depends on poseWalk and poseJog, which PoseProtagonist must set first. At the exact ends of a
// blend the clip with no weight is not sampled; the crouched set has no jog.
Vorn::Models::PoseSample Session::SampleLocomotion(int node, bool crouched) {
    const int idle = crouched ? clipCrouchIdle : clipIdle;
    const int walk = crouched ? clipCrouchWalk : clipWalk;
    if (poseWalk == 0.0f) return SampleClipPose(idle, node, true);
    Vorn::Models::PoseSample pose = SampleClipPose(walk, node, false);
    if (!crouched && poseJog > 0) pose = LerpPose(pose, SampleClipPose(clipJog, node, false), poseJog);
    if (poseWalk != 1.0f) pose = LerpPose(SampleClipPose(idle, node, true), pose, poseWalk);
    return pose;
}

void Session::PoseProtagonist(float walk, float jog, float crouchWeight) {
    if (!protagonist) return;
    Vorn::Models::SkinnedModel& model = *protagonist;
    poseWalk = walk;
    poseJog = jog;
    protagonistNodes.resize(model.nodes.size());
    for (size_t j = 0; j < model.nodes.size(); ++j) {
        const int node = static_cast<int>(j);
        // Fully crouched takes the crouched set directly; only a partial crouch samples both sets.
        Vorn::Models::PoseSample pose = SampleLocomotion(node, crouchWeight == 1.0f);
        if (crouchWeight > 0 && crouchWeight < 1) pose = LerpPose(pose, SampleLocomotion(node, true), crouchWeight);
        const int parent = model.nodes[j].parent;
        // Parents must come before their children in model.nodes, otherwise a child would use a
        // parent matrix not yet written this frame.
        protagonistNodes[j] = (parent < 0 ? model.root : protagonistNodes[static_cast<size_t>(parent)]) * Compose(pose);
    }
    // The deepest foot marker below zero sets the lift: one at -0.03 raises the body by 0.03, and
    // markers above zero leave it alone.
    float lift = 0.0f;
    if (crouchWeight > 0) {
        for (int marker : footMarkerNodes)
            if (marker >= 0 && static_cast<size_t>(marker) < protagonistNodes.size())
                lift = std::max(lift, -protagonistNodes[static_cast<size_t>(marker)][3].y);
    }
    model.palette.resize(model.bones.size());
    for (size_t b = 0; b < model.bones.size(); ++b) {
        const int node = model.bones[b].node;
        const glm::mat4 global =
            node >= 0 && static_cast<size_t>(node) < protagonistNodes.size() ? protagonistNodes[static_cast<size_t>(node)]
                                                                             : model.root;
        model.palette[b] = global * model.bones[b].offset;
        // The lift goes into the skinning palette alone; protagonistNodes keeps the heights before
        // the lift.
        model.palette[b][3].y += lift;
    }
}

}  // namespace Veyl
