// The wolves' gait on scripted tracks: planted feet, lying down, gait blends, shyness, bites,
// jumps and the per-wolf state list.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Games/Nivo/Art/NivoDraw.h"

using namespace Nivo::Draw;

namespace {

constexpr double kDt = 1.0 / 60;

// Step moves the wolf by its velocity before it calls WolfGait, so the gait sees a position that
// matches vx and vy and a clock already advanced by one frame.
struct Track {
    WolfGaitState state;
    WolfTrack wolf;
    WolfScene scene;
    Track() {
        scene.dt = kDt;
        scene.playerX = 5000;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            wolf.x += wolf.vx * kDt, wolf.y += wolf.vy * kDt;
            scene.time += kDt;
            WolfGait(state, wolf, scene);
        }
    }
};

TEST(WolfGait, StandingKeepsItsFeetThenLiesDown) {
    const WolfAnim& A = LiveWolfAnim();
    Track t;
    t.Step();
    double feet[8];
    for (int i = 0; i < 8; ++i) feet[i] = t.state.pose.feet[i];
    t.Step(30);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(t.state.pose.feet[i], feet[i], 1e-9) << i;
    EXPECT_EQ(t.state.pose.lie, 0);
    // The 31 frames already stepped are taken off the waiting time, then half of lieTime is added,
    // so the wolf is caught about midway down. The wide 0.3 to 0.7 band absorbs the truncation to
    // whole frames.
    t.Step(static_cast<int>(A.lieAfter / kDt) - 31 + static_cast<int>(A.lieTime * 0.5 / kDt));
    EXPECT_GT(t.state.lie, 0.3);
    EXPECT_LT(t.state.lie, 0.7);
    t.Step(static_cast<int>(A.lieTime / kDt) + 2);
    EXPECT_EQ(t.state.lie, 1);
    const WolfPoseData lying = WolfLyingPose(0, 0);
    const double c = std::fabs(t.state.pose.facing);
    // The pose's foot x is expected to be narrowed by the size of facing, which the rest pose from
    // WolfLyingPose does not do itself.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(t.state.pose.feet[2 * i], lying.feet[2 * i] * c, 1e-9) << i;
}

TEST(WolfGait, GaitSharesBySpeed) {
    // A reference, not a copy: the test edits the shared live tuning below and must put it back at
    // the end, or later tests would run with the empty trot range.
    WolfAnim& A = LiveWolfAnim();
    double w[3];
    WolfGaitWeights(0.5 * (A.stand + A.trot[0]), w);
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[1], 0);
    WolfGaitWeights(0.5 * (A.trot[0] + A.trot[1]), w);
    EXPECT_NEAR(w[0], 0.5, 1e-12);
    EXPECT_NEAR(w[1], 0.5, 1e-12);
    WolfGaitWeights(A.run[1] + 10, w);
    EXPECT_EQ(w[2], 1);
    // An empty trot range is a step at its speed, never a division by zero.
    const WolfAnim saved = A;
    A.trot[0] = A.trot[1] = 50;
    WolfGaitWeights(49.9, w);
    EXPECT_EQ(w[1], 0);
    WolfGaitWeights(50, w);
    EXPECT_EQ(w[1], 1);
    Track t;
    t.wolf.vx = 50;
    t.Step(20);
    for (double f : t.state.pose.feet) EXPECT_TRUE(std::isfinite(f));
    A = saved;
}

TEST(WolfGait, ReversingFromARunIsShyUnlessFleeing) {
    for (bool fleeing : {false, true}) {
        Track t;
        t.wolf.vx = 120;
        t.wolf.fleeing = fleeing;
        t.Step(20);
        t.wolf.vx = -120;
        t.Step();
        // Only the single frame after the reversal is checked. From 120 to -120 shyness is exactly
        // 1 unless the wolf flees; the slow reversal at 30 below must stay under 1.
        EXPECT_EQ(t.state.shy == 1, !fleeing);
    }
    Track slow;
    slow.wolf.vx = 30;
    slow.Step(20);
    slow.wolf.vx = -30;
    slow.Step();
    EXPECT_LT(slow.state.shy, 1);
}

TEST(WolfGait, ABiteOpensTheJawThenClosesIt) {
    const double lunge = LiveWolfAnim().lunge;
    Track t;
    t.wolf.attacking = true;
    t.Step(5);
    t.wolf.cooldown = 2;  // the bite
    t.Step();
    double peakAt = 0, peak = 0;
    // Running 0.1 s past the lunge leaves time for the jaw to close and for bite to return to -1.
    for (int i = 1; i * kDt < lunge + 0.1; ++i) {
        t.wolf.cooldown -= kDt;
        t.Step();
        // The step that saw the new cooldown was already one frame into the bite, hence i + 1.
        if (t.state.pose.jaw > peak) peak = t.state.pose.jaw, peakAt = (i + 1) * kDt;
    }
    EXPECT_NEAR(peak, 1, 0.02);
    EXPECT_NEAR(peakAt, 0.3 * lunge, 2 * kDt);
    EXPECT_LT(t.state.pose.jaw, 0.05);
    EXPECT_EQ(t.state.bite, -1);
}

TEST(WolfGait, AJumpResetsTheFeet) {
    Track t;
    t.wolf.vx = 50;
    t.Step(40);
    t.wolf.x += 200;  // carried far in one call
    t.Step();
    EXPECT_FALSE(t.state.resetFeet);
    // Foot x is measured from the wolf, so a foot still planted at the old place would lie about
    // 200 behind it.
    for (int i = 0; i < 4; ++i) EXPECT_LT(std::fabs(t.state.feet[i].x), 60) << i;  // not left behind
}

TEST(WolfGait, StatesFollowTheirWolvesWithinSixtyUnits) {
    std::vector<WolfGaitState> states;
    int32_t counter = 0;
    WolfScene scene;
    scene.dt = kDt;
    std::vector<WolfTrack> wolves(2);
    wolves[0].x = 0, wolves[1].x = 500;
    BuildPoses(states, wolves, scene, counter);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(counter, 2);
    EXPECT_NEAR(states[0].seed, 1.618, 1e-12);
    EXPECT_NEAR(states[1].seed, 2 * 1.618, 1e-12);
    wolves[0].x = 59;   // still the same wolf
    wolves[1].x = 700;  // too far: a new state
    BuildPoses(states, wolves, scene, counter);
    EXPECT_NEAR(states[0].seed, 1.618, 1e-12);
    EXPECT_NEAR(states[1].seed, 3 * 1.618, 1e-12);
    EXPECT_EQ(counter, 3);
    // The survivor moves from index 1 to index 0 yet keeps its seed, which shows that states are
    // matched by position and not by index.
    wolves.erase(wolves.begin());
    BuildPoses(states, wolves, scene, counter);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_NEAR(states[0].seed, 3 * 1.618, 1e-12);
}

}  // namespace
