// Clip lookup, key sampling and pose evaluation on models built by hand (no file, no GL).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "Engine/Models/SkinnedModel.h"

namespace {

using namespace Vorn::Models;

constexpr float kPi = 3.14159265358979f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

glm::quat AboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)); }

ModelNode Node(const char* name, int parent, glm::vec3 position) {
    ModelNode node;
    node.name = name;
    node.parent = parent;
    node.restPosition = position;
    node.restLocal = glm::translate(glm::mat4(1.0f), position);
    return node;
}

// Two nodes (Hips at the origin, Arm one unit up), each a bone with its bind-pose inverse, and
// clips: "Slide" moves Hips along x by its time (position = (t, 0, 0) over 2 s), "Wave" turns
// Arm from 0 to 90 degrees about z over 2 s, "Lift" raises Hips to y = 1 over 1 s.
void Rig(SkinnedModel& model) {
    model.nodes = {Node("Hips", -1, {0, 0, 0}), Node("Arm", 0, {0, 1, 0})};
    model.nodeIndex = {{"Hips", 0}, {"Arm", 1}};
    model.bones = {{0, glm::mat4(1.0f)}, {1, glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0))}};
    AnimationClip slide{"Slide", 2.0f, {}};
    AnimationChannel hips;
    hips.node = 0;
    hips.positionTimes = {0.0f, 2.0f};
    hips.positions = {{0, 0, 0}, {2, 0, 0}};
    slide.channels.push_back(hips);
    AnimationClip wave{"Wave", 2.0f, {}};
    AnimationChannel arm;
    arm.node = 1;
    arm.rotationTimes = {0.0f, 2.0f};
    arm.rotations = {AboutZ(0), AboutZ(90)};
    wave.channels.push_back(arm);
    AnimationClip lift{"Lift", 1.0f, {}};
    AnimationChannel up;
    up.node = 0;
    up.positionTimes = {0.0f, 1.0f};
    up.positions = {{0, 0, 0}, {0, 1, 0}};
    lift.channels.push_back(up);
    model.clips = {slide, wave, lift};
}

TEST(FindClip, ExactNameBeatsEarlierSubstring) {
    SkinnedModel model;
    EXPECT_EQ(model.FindClip("Run"), -1) << "no clips";
    model.clips = {{"Idle", 1, {}}, {"RunFast", 1, {}}, {"Run", 1, {}}};
    const std::pair<const char*, int> cases[] = {{"Run", 2}, {"Fast", 1}, {"Idle", 0}, {"Swim", -1}, {"", 0}};
    for (const auto& [name, index] : cases) EXPECT_EQ(model.FindClip(name), index) << name;
}

TEST(KeySampling, Vec3KeysAtEdgesAndBetween) {
    const std::vector<float> times = {1.0f, 2.0f, 4.0f};
    const std::vector<glm::vec3> values = {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}};
    const std::pair<float, glm::vec3> cases[] = {
        {0.0f, {0, 0, 0}},   {1.0f, {0, 0, 0}},    {1.5f, {5, 0, 0}}, {2.0f, {10, 0, 0}},
        {3.0f, {10, 10, 0}}, {4.0f, {10, 20, 0}}, {9.0f, {10, 20, 0}},
    };
    for (const auto& [time, expected] : cases) ExpectNear(SampleVec3Keys(times, values, time), expected, "vec3 keys");

    EXPECT_EQ(SampleVec3Keys({}, {}, 1.0f), glm::vec3(0.0f)) << "no keys";
    for (float t : {-5.0f, 0.0f, 3.0f, 100.0f})
        EXPECT_EQ(SampleVec3Keys({0.5f}, {{1, 2, 3}}, t), glm::vec3(1, 2, 3)) << "one key holds at every time";
    const glm::vec3 same = SampleVec3Keys({0.0f, 1.0f, 1.0f, 2.0f}, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}}, 1.5f);
    EXPECT_FALSE(std::isnan(same.x)) << "keys at the same time must not divide by zero";
    ExpectNear(same, {4, 0, 0}, "after a repeated key time");
}

TEST(KeySampling, QuatKeysSlerpAlongTheShorterArc) {
    const glm::quat none = SampleQuatKeys({}, {}, 0.0f);
    EXPECT_EQ(glm::vec4(none.x, none.y, none.z, none.w), glm::vec4(0.0f)) << "no keys give the all-zero quaternion";

    const glm::quat mid = SampleQuatKeys({0.0f, 2.0f}, {AboutZ(0), AboutZ(90)}, 1.0f);
    ExpectNear((mid * glm::vec3(1, 0, 0)), {std::cos(kPi / 4), std::sin(kPi / 4), 0}, "halfway is 45 degrees");
    // The same end rotation written with the opposite sign: the sample still takes the short way.
    const glm::quat flipped = SampleQuatKeys({0.0f, 2.0f}, {AboutZ(0), -AboutZ(90)}, 1.0f);
    ExpectNear((flipped * glm::vec3(1, 0, 0)), {std::cos(kPi / 4), std::sin(kPi / 4), 0}, "shorter arc");
}

TEST(NodeTransform, RestValuesUnlessTheClipAnimatesTheNode) {
    SkinnedModel model;
    Rig(model);
    glm::vec3 position, scale;
    glm::quat rotation;
    EXPECT_FALSE(model.NodeTransform(nullptr, 1, 1.0f, position, rotation, scale));
    ExpectNear(position, {0, 1, 0}, "rest position");
    EXPECT_FALSE(model.NodeTransform(&model.clips[0], 1, 1.0f, position, rotation, scale)) << "Slide leaves Arm alone";
    ASSERT_TRUE(model.NodeTransform(&model.clips[1], 1, 2.0f, position, rotation, scale));
    ExpectNear(position, {0, 1, 0}, "a channel without position keys keeps the rest position");
    ExpectNear(scale, {1, 1, 1}, "and the rest scale");
    ExpectNear((rotation * glm::vec3(1, 0, 0)), {0, 1, 0}, "sampled rotation");
}

// The skinning matrices against a pose worked out by hand: Arm a quarter turn about z at the
// elbow one unit up, so an Arm vertex at (0.5, 2, 0) goes to (-1, 1.5, 0) and a vertex shared half
// and half at (0.5, 1, 0) goes to the mean of (0.5, 1, 0) and (0, 1.5, 0).
TEST(EvaluatePose, PaletteMatchesAHandComputedPose) {
    SkinnedModel model;
    Rig(model);
    model.EvaluatePose(1, 2.0f, false, 1.0f);
    ASSERT_EQ(model.palette.size(), 2u);
    ExpectNear(Apply(model.palette[1], {0.5f, 2, 0}), {-1, 1.5f, 0}, "arm tip");
    ExpectNear(Apply(model.palette[0], {0.5f, 2, 0}), {0.5f, 2, 0}, "hips bone unmoved");
    const glm::vec3 shared = 0.5f * Apply(model.palette[0], {0.5f, 1, 0}) + 0.5f * Apply(model.palette[1], {0.5f, 1, 0});
    ExpectNear(shared, {0.25f, 1.25f, 0}, "half-and-half vertex");
    ExpectNear(glm::vec3(model.globals[1][3]), {0, 1, 0}, "the elbow stays put");

    // The rest pose gives identity skinning; root is applied in front of every bone.
    model.EvaluatePose(-1, 0.0f, true, 1.0f);
    for (const glm::mat4& m : model.palette) ExpectNear(Apply(m, {3, 4, 5}), {3, 4, 5}, "rest pose");
    model.root = glm::mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, 0, 1));
    model.EvaluatePose(-1, 0.0f, true, 1.0f);
    ExpectNear(Apply(model.palette[1], {0, 2, 0}), {0, 0, 2}, "Z-up root turns y into z");
    ExpectNear(glm::vec3(model.globals[1][3]), {0, 1, 0}, "globals leave root out");
}

TEST(EvaluatePose, ClipLocalTime) {
    // Slide's Hips x equals its local time, so the global translation shows which time was sampled.
    struct Case {
        const char* what;
        bool blend, loop;
        float time, sampled;
    };
    const Case cases[] = {
        {"evaluate: looping wraps", false, true, 5.0f, 1.0f},
        {"evaluate: a negative looping time gives 0", false, true, -1.0f, 0.0f},
        {"evaluate: not looping clamps at the end", false, false, 5.0f, 2.0f},
        {"evaluate: not looping clamps at the start", false, false, -1.0f, 0.0f},
        {"blend: a negative looping time wraps backwards", true, true, -1.0f, 1.0f},
        {"blend: looping wraps", true, true, 5.5f, 1.5f},
        {"blend: not looping clamps", true, false, 3.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SkinnedModel model;
    Rig(model);
        // Blend from Lift at weight 0.5 so BlendPose does its own work; Lift moves only y.
        if (c.blend) {
            model.BlendPose(0, c.time, c.loop, 2, 0.0f, false, 0.5f);
            EXPECT_NEAR(model.globals[0][3].x, 0.5f * c.sampled, 1e-5f) << c.what;
        } else {
            model.EvaluatePose(0, c.time, c.loop, 1.0f);
            EXPECT_NEAR(model.globals[0][3].x, c.sampled, 1e-5f) << c.what;
        }
    }
}

TEST(BlendPose, WeightsCrossFadeTheTwoClips) {
    // Target Slide at 1 s (Hips at x = 1), previous Lift at 1 s (Hips at y = 1), Arm turned by neither.
    const std::pair<float, glm::vec3> cases[] = {
        {0.0f, {0, 1, 0}}, {0.25f, {0.25f, 0.75f, 0}}, {0.5f, {0.5f, 0.5f, 0}}, {-3.0f, {0, 1, 0}}, {0.9995f, {1, 0, 0}},
        {1.0f, {1, 0, 0}}, {7.0f, {1, 0, 0}},
    };
    for (const auto& [weight, hips] : cases) {
        SkinnedModel model;
    Rig(model);
        model.BlendPose(0, 1.0f, false, 2, 1.0f, false, weight);
        ExpectNear(glm::vec3(model.globals[0][3]), hips, "hips");
        ExpectNear(glm::vec3(model.globals[1][3]), hips + glm::vec3(0, 1, 0), "arm follows its parent");
        ExpectNear(Apply(model.palette[1], {0, 1, 0}), hips + glm::vec3(0, 1, 0), "palette");
    }

    // A rotation fade between Wave and the rest: halfway through, 45 degrees.
    SkinnedModel model;
    Rig(model);
    model.BlendPose(1, 2.0f, false, 0, 0.0f, false, 0.5f);
    ExpectNear(Apply(model.palette[1], {1, 1, 0}), {std::cos(kPi / 4), 1 + std::sin(kPi / 4), 0}, "slerp halfway");
}

TEST(BlendPose, SameClipSameTimeOrNoPreviousIsTheTargetAlone) {
    SkinnedModel expected;
    Rig(expected);
    expected.EvaluatePose(0, 1.0f, true, 1.0f);
    const struct {
        const char* what;
        int from;
        float fromTime;
    } cases[] = {{"same clip within 0.0001", 0, 1.00005f}, {"no previous clip", -1, 0.0f}, {"previous out of range", 9, 0.0f}};
    for (const auto& c : cases) {
        SkinnedModel model;
    Rig(model);
        model.BlendPose(0, 1.0f, true, c.from, c.fromTime, true, 0.3f);
        EXPECT_EQ(model.globals, expected.globals) << c.what;
        EXPECT_EQ(model.palette, expected.palette) << c.what;
    }
}

TEST(EvaluatePose, WeightBelowOneMovesTheCachedPosePartway) {
    SkinnedModel model;
    Rig(model);
    model.EvaluatePose(0, 2.0f, false, 0.5f);  // first call: no cached pose yet, so weight 1
    EXPECT_NEAR(model.pose[0].position.x, 2.0f, 1e-6f);
    model.EvaluatePose(0, 0.0f, false, 0.25f);
    EXPECT_NEAR(model.pose[0].position.x, 1.5f, 1e-6f);
    EXPECT_NEAR(model.globals[0][3].x, 1.5f, 1e-6f);
    EXPECT_EQ(model.pose[1].position, glm::vec3(0.0f)) << "nodes the clip does not animate keep their entry";
}

TEST(Influences, FourStrongestStayAndWeightsNormalise) {
    SkinnedVertex six;
    const float weights[] = {0.05f, 0.3f, 0.1f, 0.2f, 0.25f, 0.1f};
    for (int bone = 0; bone < 6; ++bone) AddInfluence(six, bone, weights[bone]);
    NormaliseWeights(six);
    // Bones 1, 3 and 4 and the first 0.1 (bone 2); bone 5's 0.1 does not beat an equal weight.
    EXPECT_EQ(six.boneIndices, glm::ivec4(4, 1, 2, 3));
    const float sum = 0.3f + 0.1f + 0.2f + 0.25f;
    EXPECT_NEAR(six.boneWeights[0], 0.25f / sum, 1e-6f);
    EXPECT_NEAR(six.boneWeights[0] + six.boneWeights[1] + six.boneWeights[2] + six.boneWeights[3], 1.0f, 1e-6f);

    SkinnedVertex lone;
    NormaliseWeights(lone);
    EXPECT_EQ(lone.boneIndices, glm::ivec4(0));
    EXPECT_EQ(lone.boneWeights, glm::vec4(1, 0, 0, 0)) << "no influence binds wholly to bone 0";

    SkinnedVertex two;
    AddInfluence(two, 7, 2.0f);
    AddInfluence(two, 3, 6.0f);
    NormaliseWeights(two);
    EXPECT_EQ(two.boneIndices, glm::ivec4(7, 3, 0, 0)) << "the first influences fill slots in order";
    EXPECT_EQ(two.boneWeights, glm::vec4(0.25f, 0.75f, 0, 0));
}

}  // namespace
