// Clip lookup, key sampling and pose evaluation of SkinnedModel: plain CPU arithmetic.
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Models/SkinnedModel.h"

namespace Vorn::Models {

namespace {

// Index i (from 1, at most the last) of the first key time not below the time, and the fraction
// between key i-1 and key i. Needs at least two keys and a time strictly inside their range.
int Bracket(const std::vector<float>& times, size_t count, float time, float& fraction) {
    // Key times 0, 1, 3 and time 2 give i = 2 and a fraction of (2 - 1) / (3 - 1) = 0.5. Stopping
    // at the last key keeps i inside the list.
    size_t i = 1;
    while (i < count - 1 && time > times[i]) ++i;
    // The floor on the divisor avoids dividing by zero for two keys at the same time.
    fraction = (time - times[i - 1]) / std::max(1e-6f, times[i] - times[i - 1]);
    return static_cast<int>(i);
}

// Maps a play time into the clip: with a duration of 2, time 5 gives 1 when looping and 2 when
// not. The negated test also sends a NaN duration to 0.
float EvaluateTime(const AnimationClip* clip, float time, bool loop) {
    if (!clip || !(clip->duration > 0.0f)) return 0.0f;
    if (loop) return std::fmod(std::max(time, 0.0f), clip->duration);
    return std::clamp(time, 0.0f, clip->duration);
}

// Negative times wrap backwards from the end, so a fade can run a clip in reverse.
float BlendTime(const AnimationClip* clip, float time, bool loop) {
    if (!clip || !(clip->duration > 0.0f)) return 0.0f;
    if (!loop) return std::clamp(time, 0.0f, clip->duration);
    // fmod keeps the sign of the time: with a duration of 2, -0.5 stays -0.5 and is then moved to
    // 1.5.
    float local = std::fmod(time, clip->duration);
    if (local < 0.0f) local += clip->duration;
    return local;
}

glm::mat4 Compose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
}

const AnimationChannel* FirstChannel(const AnimationClip* clip, int node) {
    if (!clip) return nullptr;
    for (const AnimationChannel& channel : clip->channels)
        if (channel.node == node) return &channel;
    return nullptr;
}

// The channel's keys at the time; kinds without keys keep the values passed in.
void SampleChannel(const AnimationChannel& channel, float time, glm::vec3& position, glm::quat& rotation,
                   glm::vec3& scale) {
    if (!channel.positions.empty()) position = SampleVec3Keys(channel.positionTimes, channel.positions, time);
    if (!channel.rotations.empty()) rotation = SampleQuatKeys(channel.rotationTimes, channel.rotations, time);
    if (!channel.scales.empty()) scale = SampleVec3Keys(channel.scaleTimes, channel.scales, time);
}

}  // namespace

glm::vec3 SampleVec3Keys(const std::vector<float>& times, const std::vector<glm::vec3>& values, float time) {
    // The shorter list sets the count, so an index is good in both. The early returns then leave
    // Bracket a time strictly between the first and last keys.
    const size_t count = std::min(times.size(), values.size());
    if (count == 0) return glm::vec3(0.0f);
    if (count == 1 || time <= times[0]) return values[0];
    if (time >= times[count - 1]) return values[count - 1];
    float f = 0.0f;
    const int i = Bracket(times, count, time, f);
    return f * values[i] + (1.0f - f) * values[i - 1];
}

glm::quat SampleQuatKeys(const std::vector<float>& times, const std::vector<glm::quat>& values, float time) {
    const size_t count = std::min(times.size(), values.size());
    if (count == 0) return glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
    if (count == 1 || time <= times[0]) return values[0];
    if (time >= times[count - 1]) return values[count - 1];
    float f = 0.0f;
    const int i = Bracket(times, count, time, f);
    // glm's slerp takes the shorter arc, so neighbouring keys of opposite sign do not turn the
    // long way round.
    return glm::slerp(values[i - 1], values[i], f);
}

// A whole-name match anywhere beats a partial one: with clips RunFast and Run, asking for Run
// gives index 1. Returns -1 when neither pass matches.
int SkinnedModel::FindClip(const std::string& name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name.find(name) != std::string::npos) return static_cast<int>(i);
    return -1;
}

// Fills the outputs with the rest pose before looking for a channel, so for a valid node they are
// usable even when the result is false. A bad node index leaves them untouched.
bool SkinnedModel::NodeTransform(const AnimationClip* clip, int node, float time, glm::vec3& position,
                                 glm::quat& rotation, glm::vec3& scale) const {
    if (node < 0 || node >= static_cast<int>(nodes.size())) return false;
    position = nodes[node].restPosition;
    rotation = nodes[node].restRotation;
    scale = nodes[node].restScale;
    const AnimationChannel* channel = FirstChannel(clip, node);
    if (!channel) return false;
    SampleChannel(*channel, time, position, rotation, scale);
    return true;
}

// Needs globals to be current, so both pose methods fill them first. A bone without a valid node
// uses the identity in place of a global.
void SkinnedModel::FillPalette() {
    palette.resize(bones.size(), glm::mat4(1.0f));
    for (size_t k = 0; k < bones.size(); ++k) {
        const int node = bones[k].node;
        const glm::mat4 global = node >= 0 && node < static_cast<int>(globals.size()) ? globals[node] : glm::mat4(1.0f);
        palette[k] = root * global * bones[k].offset;
    }
}

// Mixes the sampled clip into the pose kept from earlier calls, so repeated calls with a weight
// below 1 move it gradually: weight 0.25 takes a position of 4 towards 8 as far as 5. Nodes
// without a channel use their rest matrix and leave their stored sample alone.
void SkinnedModel::EvaluatePose(int clipIndex, float time, bool loop, float weight) {
    const size_t count = nodes.size();
    globals.resize(count);
    const AnimationClip* clip =
        clipIndex >= 0 && clipIndex < static_cast<int>(clips.size()) ? &clips[clipIndex] : nullptr;
    const float local = EvaluateTime(clip, time, loop);
    // Samples just added hold no earlier pose, so this evaluation takes the clip at full weight.
    if (pose.size() != count) {
        pose.resize(count);
        weight = 1.0f;
    }

    std::vector<glm::mat4> locals(count);
    for (size_t i = 0; i < count; ++i) locals[i] = nodes[i].restLocal;
    if (clip) {
        for (const AnimationChannel& channel : clip->channels) {
            if (channel.node < 0 || channel.node >= static_cast<int>(count)) continue;
            const ModelNode& node = nodes[channel.node];
            glm::vec3 position = node.restPosition, scale = node.restScale;
            glm::quat rotation = node.restRotation;
            SampleChannel(channel, local, position, rotation, scale);
            PoseSample& sample = pose[channel.node];
            sample.position = (1.0f - weight) * sample.position + weight * position;
            sample.scale = (1.0f - weight) * sample.scale + weight * scale;
            sample.rotation = glm::slerp(sample.rotation, rotation, weight);
            locals[channel.node] = Compose(sample.position, sample.rotation, sample.scale);
        }
    }
    // Parents must come before their children in nodes, since a child reads the global its parent
    // got earlier in this same loop.
    for (size_t i = 0; i < count; ++i) {
        const int parent = nodes[i].parent;
        globals[i] = parent < 0 ? locals[i] : globals[parent] * locals[i];
    }
    FillPalette();
}

void SkinnedModel::BlendPose(int to, float toTime, bool toLoop, int from, float fromTime, bool fromLoop, float weight) {
    const float w = std::clamp(weight, 0.0f, 1.0f);
    const int clipCount = static_cast<int>(clips.size());
    // No mix is needed when the fade is practically over, there is no valid clip to fade from, or
    // both sides are the same clip at nearly the same time.
    if (w >= 0.999f || from < 0 || from >= clipCount || (to == from && std::fabs(toTime - fromTime) < 0.0001f)) {
        EvaluatePose(to, toTime, toLoop, 1.0f);
        return;
    }
    // An invalid target leaves a null clip, so the fade runs towards the rest pose.
    const AnimationClip* target = to >= 0 && to < clipCount ? &clips[to] : nullptr;
    const AnimationClip* previous = &clips[from];
    const float targetTime = BlendTime(target, toTime, toLoop);
    const float previousTime = BlendTime(previous, fromTime, fromLoop);

    globals.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int node = static_cast<int>(i);
        glm::vec3 toPosition, toScale, fromPosition, fromScale;
        glm::quat toRotation, fromRotation;
        const bool toAnimated = NodeTransform(target, node, targetTime, toPosition, toRotation, toScale);
        const bool fromAnimated = NodeTransform(previous, node, previousTime, fromPosition, fromRotation, fromScale);
        glm::mat4 local = nodes[i].restLocal;
        // When only one clip moves the node, the other side holds the rest values NodeTransform
        // wrote before returning false.
        if (toAnimated || fromAnimated) {
            local = Compose((1.0f - w) * fromPosition + w * toPosition, glm::slerp(fromRotation, toRotation, w),
                            (1.0f - w) * fromScale + w * toScale);
        }
        const int parent = nodes[i].parent;
        globals[i] = parent < 0 ? local : globals[parent] * local;
    }
    FillPalette();
}

}  // namespace Vorn::Models
