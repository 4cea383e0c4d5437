// The kite's animator on the shipped rig and on renamed copies of it: tables, the upper-body
// mask, clip changes that keep the gait phase, still frames, previews, the melee layer,
// attachment points and the ghost, which must leave the live pose alone.
#include "Games/Corvane/Play/HeroAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "Games/Corvane/Session/SessionFixture.h"

using namespace Corvane;
using namespace CorvaneTest;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

std::string KiteText() { return ReadBytes(SourceDir() / "Games/Corvane/Models/kite_plenx.gltf"); }

// The search text includes the JSON quotes, so only a whole string matches: renaming
// mixamorig:Spine would leave mixamorig:Spine1 alone. Each search resumes one character past the
// last hit, inside the replaced text, so the loop moves on even when the new name has another
// length.
void Rename(std::string& text, const std::string& from, const std::string& to) {
    const std::string quoted = "\"" + from + "\"";
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1))
        text.replace(at, quoted.size(), "\"" + to + "\"");
}

class HeroAnimatorTest : public SessionTest {
protected:
    // The texture is copied next to the model under its own name, since the rig is loaded from a
    // temporary folder. ASSERT_TRUE returns only from this helper, so after a failed load the
    // calling test still runs on.
    void LoadKite(HeroAnimator& a, const std::string& text) {
        const auto path = dir_ / "kite.gltf";
        WriteBytes(path, text);
        WriteBytes(dir_ / "kite_plenx.png", ReadBytes(SourceDir() / "Games/Corvane/Models/kite_plenx.png"));
        ASSERT_TRUE(a.LoadFile(path.string()));
    }
    int Node(const HeroAnimator& a, const std::string& name) { return a.nodeIndex.at(name); }
    // Speed lies wholly along +x and everything else keeps its default, so the speed alone selects
    // the gait: 2.0 gives the walk clip below and 5.0 the run clip.
    static Player Walker(float speed) {
        Player p;
        p.vel = {speed, 0.0f, 0.0f};
        p.state = PlayerState::Ground;
        return p;
    }
    TempDir dir_{"corvane-hero"};
    CourseConfig course_;
};

}  // namespace

TEST_F(HeroAnimatorTest, TheKiteLoadsWithEveryClipNodeAndBoneAndMasksFromSpine1) {
    HeroAnimator a;
    // Capture has to surround the load, because the message checked below is printed while
    // loading.
    testing::internal::CaptureStdout();
    LoadKite(a, KiteText());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Corvane Hero Animator: loaded Dovrin glTF ("), std::string::npos) << out;
    EXPECT_NE(out.find(" clips)"), std::string::npos);
    EXPECT_TRUE(a.loaded);
    for (int i = 0; i < kHeroClips; ++i) EXPECT_GE(a.clipSlots[i], 0) << kHeroClipNames[i];
    // Slots hold indices, and a negative one marks a name that was not found in the rig.
    for (int n : a.nodeSlots) EXPECT_GE(n, 0);
    for (int b : a.boneSlots) EXPECT_GE(b, 0);
    EXPECT_EQ(a.currentClip, a.clipSlots[kClipIdle]);
    // The mask starts at Spine1 itself and takes in what hangs below it, down to the hand and the
    // scarf tip. Spine, one joint further down, stays with the legs.
    for (const char* upper : {"mixamorig:Spine1", "mixamorig:Spine2", "mixamorig:Head", "mixamorig:RightHand", "ScarfTip"})
        EXPECT_EQ(a.upperMask[Node(a, upper)], 1) << upper;
    for (const char* lower : {"mixamorig:Hips", "mixamorig:Spine", "mixamorig:LeftFoot"})
        EXPECT_EQ(a.upperMask[Node(a, lower)], 0) << lower;
}

TEST_F(HeroAnimatorTest, WithoutSpine1TheMaskStartsAtSpine2AndWithoutEitherItIsEmpty) {
    std::string text = KiteText();
    Rename(text, "mixamorig:Spine1", "mixamorig:Chest");
    HeroAnimator a;
    LoadKite(a, text);
    EXPECT_EQ(a.upperMask[Node(a, "mixamorig:Chest")], 0);
    EXPECT_EQ(a.upperMask[Node(a, "mixamorig:Spine2")], 1);
    EXPECT_EQ(a.upperMask[Node(a, "mixamorig:Head")], 1);

    // The same text is renamed a second time, so this rig lacks both Spine1 and Spine2, and the
    // mask has no joint left to start from.
    Rename(text, "mixamorig:Spine2", "mixamorig:Chest2");
    HeroAnimator b;
    LoadKite(b, text);
    for (uint8_t m : b.upperMask) EXPECT_EQ(m, 0);
}

TEST_F(HeroAnimatorTest, GaitClipsKeepTheirPhaseAndIdleToWalkStartsAtZero) {
    HeroAnimator a;
    LoadKite(a, KiteText());
    const glm::mat4 m(1.0f);
    // A nonzero time is planted so that the zero expected below proves a restart. The step is zero
    // as well, so no playback blurs the result.
    a.currentTime = 0.7f;
    a.Pose(Walker(2.0f), 0, course_, m, 0.0f, 0.0f);
    EXPECT_EQ(a.currentClip, a.clipSlots[kClipWalk]);
    EXPECT_FLOAT_EQ(a.currentTime, 0.0f);
    EXPECT_EQ(a.previousClip, a.clipSlots[kClipIdle]);
    // The fade begins with the new clip at weight zero and idle as the previous clip.
    EXPECT_FLOAT_EQ(a.crossfadeWeight, 0.0f);

    // Phase is the fraction of the clip played: 40 percent into the walk must become 40 percent
    // into the run, whatever the two lengths in seconds are.
    a.currentTime = 0.4f * a.Duration(a.clipSlots[kClipWalk]);
    a.Pose(Walker(5.0f), 0, course_, m, 0.0f, 0.0f);
    EXPECT_EQ(a.currentClip, a.clipSlots[kClipRun]);
    EXPECT_NEAR(a.currentTime, 0.4f * a.Duration(a.clipSlots[kClipRun]), 1e-5f);
}

TEST_F(HeroAnimatorTest, AZeroStepKeepsClipTimesWeightsAndSprings) {
    HeroAnimator a;
    LoadKite(a, KiteText());
    Player p = Walker(5.0f);
    p.vel.z = 2.0f;
    // Five real steps move the clip times and springs away from their starting values. Without
    // that the comparisons below could pass on an animator that had never moved.
    for (int i = 0; i < 5; ++i) a.Pose(p, 0, course_, glm::mat4(1.0f), 1.0f / 60.0f, 0.1f * i);
    const float t = a.currentTime, pt = a.previousTime, w = a.crossfadeWeight, swing = a.scarfSwing,
                swingV = a.scarfSwingVelocity, flutter = a.scarfFlutter, roll = a.leanRoll, head = a.headYaw;
    EXPECT_NE(swing, 0.0f);
    // The step is zero while the last argument jumps from 0.4 to 3.0, so state driven by that
    // argument instead of the step would show up. The comparisons are exact because a still frame
    // may not alter even the last bit.
    a.Pose(p, 0, course_, glm::mat4(1.0f), 0.0f, 3.0f);
    EXPECT_EQ(a.currentTime, t);
    EXPECT_EQ(a.previousTime, pt);
    EXPECT_EQ(a.crossfadeWeight, w);
    EXPECT_EQ(a.scarfSwing, swing);
    EXPECT_EQ(a.scarfSwingVelocity, swingV);
    EXPECT_EQ(a.scarfFlutter, flutter);
    EXPECT_EQ(a.leanRoll, roll);
    EXPECT_EQ(a.headYaw, head);
}

TEST_F(HeroAnimatorTest, APreviewShowsExactlyItsNormalisedTimeAndHoldsTheSprings) {
    HeroAnimator a;
    LoadKite(a, KiteText());
    a.scarfSwing = 3.0f;
    a.previewClip = "Kite_Run";
    a.previewTime = 0.3f;
    // The speed of 8 and the quarter-second step would normally advance the clip and the scarf;
    // the preview has to override both.
    a.Pose(Walker(8.0f), 0, course_, glm::mat4(1.0f), 0.25f, 1.0f);
    const int run = a.clipSlots[kClipRun];
    EXPECT_EQ(a.currentClip, run);
    EXPECT_FLOAT_EQ(a.currentTime, 0.3f * a.Duration(run));
    EXPECT_EQ(a.scarfSwing, 3.0f);
    const int leg = Node(a, "mixamorig:LeftUpLeg");
    glm::vec3 pos, scale;
    glm::quat rot;
    ASSERT_TRUE(a.NodeTransform(&a.clips[run], leg, 0.3f * a.Duration(run), pos, rot, scale));
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(rot, a.locals[leg].rotation)), 1.0f, 1e-5f);
}

TEST_F(HeroAnimatorTest, MeleeTakesTheWholeBodyUpTo2_2AndOnlyTheUpperBodyAbove) {
    // Exactly 2.2 tests the boundary from the inside: the strike still owns the whole body here,
    // and the overlay slot stays at -1.
    Player p = Walker(2.2f);
    p.meleeTimer = 0.2f;
    p.meleeStep = 1;
    HeroAnimator a;
    LoadKite(a, KiteText());
    a.Pose(p, 0, course_, glm::mat4(1.0f), 1.0f / 60.0f, 0.0f);
    EXPECT_EQ(a.currentClip, a.clipSlots[kClipMelee1]);
    EXPECT_EQ(a.overlayClip, -1);

    p.vel.x = 5.0f;
    // A fresh animator keeps the first pose's melee clip and fade out of the second case.
    HeroAnimator b;
    LoadKite(b, KiteText());
    b.Pose(p, 0, course_, glm::mat4(1.0f), 1.0f / 60.0f, 0.0f);
    EXPECT_EQ(b.currentClip, b.clipSlots[kClipRun]);
    EXPECT_EQ(b.overlayClip, b.clipSlots[kClipMelee1]);
    EXPECT_GT(b.overlayWeight, 0.0f);
}

TEST_F(HeroAnimatorTest, AttachmentPointsFollowTheBones) {
    HeroAnimator a;
    LoadKite(a, KiteText());
    a.previewClip = "Kite_Idle";
    a.previewTime = 0.0f;
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    a.Pose(Walker(0.0f), 0, course_, m, 0.0f, 0.0f);
    ASSERT_TRUE(a.anchorsValid);
    // Idle keeps the legs and spine at their bind pose, so the feet and back points are the
    // bind-space offsets; the right arm hangs 70 degrees down from the shoulder at (0.8, 2, 4.47).
    const auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-3f; };
    EXPECT_TRUE(near(a.leftFoot, {1.228f, 2.146f, 2.806f}));
    EXPECT_TRUE(near(a.rightFoot, {0.772f, 2.146f, 2.806f}));
    EXPECT_TRUE(near(a.backPoint, {1.0f, 3.28f, 3.0f}));
    // The cosine is about 0.342 and the sine about 0.940, so the hand, 0.5 along the arm, is
    // expected near (0.629, 2, 4.0).
    const float c = std::cos(glm::radians(70.0f)), s = std::sin(glm::radians(70.0f));
    EXPECT_TRUE(near(a.forearmPoint, {0.8f - 0.26f * c, 2.0f, 4.47f - 0.26f * s}));  // the rig faces -y: right is -x
    EXPECT_TRUE(near(a.handPoint, {0.8f - 0.5f * c, 2.0f, 4.47f - 0.5f * s}));
    EXPECT_NEAR(glm::length(a.muzzlePoint - a.handPoint), 0.26f, 1e-4f);
}

TEST_F(HeroAnimatorTest, TheGhostLeavesTheLivePoseAndHoldsNonLoopingClipsAt65Percent) {
    GameCopy game;
    auto s = game.Make();
    HeroAnimator& a = s->hero;
    ASSERT_TRUE(a.loaded);
    a.Pose(Walker(5.0f), 0, s->world, glm::mat4(1.0f), 0.1f, 0.3f);
    // This is a copy by value, so it keeps the live matrices even if the ghost writes to the
    // animator's palette.
    const std::vector<glm::mat4> before = a.palette;
    GhostPose g;
    g.valid = true;
    g.state = static_cast<int32_t>(PlayerState::WallPlant);
    s->skinProgram->Use();
    a.DrawGhost(g, s->world, 9.7f, {0.1f, 0.9f, 1.0f}, 0.5f, *s->skinProgram);
    // The sizes must agree before memcmp, which would otherwise read beyond the shorter array.
    ASSERT_EQ(a.palette.size(), before.size());
    EXPECT_EQ(0, std::memcmp(a.palette.data(), before.data(), before.size() * sizeof(glm::mat4)));

    int clip = -1;
    float t = 0.0f;
    // At 99 percent of the wall plant the time is held at 65 percent, while the 20 percent asked
    // for afterwards passes through unchanged.
    a.GhostClip(g, 0.99f * a.Duration(a.clipSlots[kClipWallPlant]), clip, t);
    EXPECT_EQ(clip, a.clipSlots[kClipWallPlant]);
    EXPECT_FLOAT_EQ(t, 0.65f * a.Duration(clip));
    a.GhostClip(g, 0.2f * a.Duration(clip), clip, t);
    EXPECT_FLOAT_EQ(t, 0.2f * a.Duration(clip));
}
