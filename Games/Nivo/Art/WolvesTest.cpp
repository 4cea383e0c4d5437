// The wolf painter, its leg solver and its still poses.
#include <gtest/gtest.h>

#include <cmath>

#include "Games/Nivo/Art/ArtFixture.h"

using namespace Nivo::Draw;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Near;
using Vorn::Canvas2D::Context;

namespace {

TEST(SolveLeg, ReachStretchAndZeroLength) {
    struct Case {
        WolfPoint target;
        double footY;
    };
    // Beyond reach the leg stretches by 10 % at most and stops 0.02 short; within reach the foot
    // is the target; a zero-length leg points straight down.
    const Case cases[] = {{{0, 100}, 1.1 * 23.5 - 0.02}, {{0, 25}, 25}, {{0, 20}, 20}, {{0, 0}, 1}, {{0, 0.3}, 0.55}};
    // With the hip at the origin, 25 tests a partial stretch that still reaches its target, and
    // 0.3 a target inside the shortest reach, 12 - 11.5 + 0.05 = 0.55.
    for (const Case& c : cases) {
        const LegSolution s = SolveLeg({0, 0}, c.target, 12, 11.5, -1);
        EXPECT_NEAR(s.foot.x, 0, 1e-9);
        EXPECT_NEAR(s.foot.y, c.footY, 1e-9) << c.target.y;
    }
    const LegSolution bent = SolveLeg({0, 0}, {0, 20}, 12, 11.5, -1);
    // Within reach no bone is stretched, so both must keep their exact lengths.
    EXPECT_NEAR(std::hypot(bent.knee.x, bent.knee.y), 12, 1e-9);
    EXPECT_NEAR(std::hypot(bent.foot.x - bent.knee.x, bent.foot.y - bent.knee.y), 11.5, 1e-9);
    const LegSolution other = SolveLeg({0, 0}, {0, 20}, 12, 11.5, 1);  // the knee on the other side
    EXPECT_GT(std::fabs(bent.knee.x), 3);
    // Flipping bend mirrors the knee about the line from hip to foot, which is vertical here, so x
    // changes sign and y stays.
    EXPECT_NEAR(other.knee.x, -bent.knee.x, 1e-9);
    EXPECT_NEAR(other.knee.y, bent.knee.y, 1e-9);
}

TEST(WolfPoses, LyingFeetAndStandingRest) {
    const WolfPoseData lying = WolfLyingPose(0, 0);
    // Foot x for legs 0 to 3, worked out from the hip, thigh and shin of each leg; a change to
    // kLegs changes these numbers.
    const double feet[4] = {-12.706794, -10.110862, 14.817003, 17.368700};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(lying.feet[2 * i], feet[i], 1e-6) << i;
    EXPECT_EQ(lying.lie, 1);
    EXPECT_EQ(lying.facing, -1);
    const WolfPoseData standing = WolfPose(-1, 2, 0.5);
    EXPECT_EQ(standing.feet[0], -13);
    EXPECT_EQ(standing.feet[7], -1.6);
    EXPECT_NEAR(standing.rise, 0.3 * std::sin(4.2 + 0.5), 1e-12);
    EXPECT_EQ(standing.alert, 1);
}

class Wolves : public ArtFixture {
protected:
    // The point (hx, hy) of the head frame on the canvas, as the painter carries it.
    static WolfPoint HeadPoint(const WolfPoseData& p, double hx, double hy, double x, double y) {
        // Repeats the painter's transforms independently for an arbitrary head point, so it must
        // follow changes to Frames, EnterBody and EnterHead.
        const double s = p.facing < 0 ? -1 : 1, a = std::max(std::fabs(p.facing), 0.06), stretch = 1 + 0.05 * p.lean;
        const double b = -24 - p.rise + 3 * p.squat + 13 * p.lie, h = p.headAngle - 0.6 * p.pitch;
        const double u = (17 + p.headReach + hx * std::cos(h) - hy * std::sin(h)) * stretch;
        const double v = hx * std::sin(h) + hy * std::cos(h) - 4;
        return {a * (u * std::cos(p.pitch) + 2.5 * p.lean - v * std::sin(p.pitch)) * s * 1.25 + x,
                (u * std::sin(p.pitch) + b + v * std::cos(p.pitch)) * 1.25 + y};
    }
    void Paint(const WolfPoseData& pose, double zoom = 4) {
        // Shifts the ground point so that the head falls near the middle of the picture. At zoom
        // 4, facing right, the origin is at (-12, 268), and an eye at (35, -40.25) lands at (128,
        // 107).
        Render([&](Context& c) { Wolf(c, 0, 0, pose); }, 128 - 35 * zoom * (pose.facing < 0 ? -1 : 1), 128 + 35 * zoom, zoom);
    }
};

TEST_F(Wolves, TheEyeLocatorLandsOnThePaintedEye) {
    WolfPoseData poses[5] = {WolfPose(1, 0, 0), WolfPose(-1, 1.3, 0.4), WolfPose(0.5, 0.2, 0), WolfPose(1, 0, 0), WolfLyingPose(0.3, 0)};
    // This pose makes pitch, head angle, reach and lean non-zero together, so a term missing from
    // WolfHead or applied in the wrong order moves the point off the eye.
    poses[3].pitch = 0.2, poses[3].headAngle = -0.3, poses[3].headReach = 2, poses[3].lean = 1;
    for (const WolfPoseData& pose : poses) {
        Paint(pose);
        const WolfPoint eye = WolfHead(pose, 0, 0);
        EXPECT_TRUE(Near(At(eye.x, eye.y), 0xF2C760, 6)) << pose.facing;
    }
}

TEST_F(Wolves, ClosedEyeFanglessMouthAndNoFaintLog) {
    WolfPoseData pose = WolfPose(1, 0, 0);
    // Exactly on the threshold: the painter opens the eye above 0.35, so this still draws the
    // slit.
    pose.alert = 0.35;
    Paint(pose);
    const WolfPoint eye = WolfHead(pose, 0, 0);
    // Sampled one unit above the centre, where a fully open eye would still be amber but the thin
    // slit does not reach.
    EXPECT_FALSE(Near(At(eye.x, eye.y - 1), 0xF2C760, 40));

    pose = WolfPose(1, 0, 0);
    // Sampled at 1.5 rather than at the tooth's centre of 1.1, because the head is painted
    // afterwards and covers its upper part down to about 0.7.
    const WolfPoint fang = HeadPoint(pose, 18.6, 1.5, 0, 0);
    pose.jaw = 0.31;
    Paint(pose);
    EXPECT_TRUE(Near(At(fang.x, fang.y), 0xF4F1E6, 8));
    pose.jaw = 0.3;
    Paint(pose);
    EXPECT_FALSE(Near(At(fang.x, fang.y), 0xF4F1E6, 40));

    pose = WolfPose(1, 0, 0);
    Paint(pose, 3);
    const std::vector<uint8_t> none = pixels;
    // Below the 0.01 cutoff the log is skipped entirely, so the pixels must be identical and not
    // merely close.
    pose.carry = 0.005;
    Paint(pose, 3);
    EXPECT_EQ(pixels, none);
    pose.carry = 1;
    Paint(pose, 3);
    // The cut end sits 8 along the log, which is turned by -0.28 about its place in the mouth.
    const WolfPoint log = HeadPoint(pose, 14.5 + 8 * std::cos(-0.28), 1.6 + 8 * std::sin(-0.28), 0, 0);
    EXPECT_TRUE(Near(At(log.x, log.y), 0xE2BF8F, 8));  // the cut end
}

TEST_F(Wolves, MirroredByFacing) {
    Render([](Context& c) { Wolf(c, 0, 0, WolfPose(1, 0, 0)); }, 128, 128 + 70, 2);
    const auto right = Bounds();
    Render([](Context& c) { Wolf(c, 0, 0, WolfPose(-1, 0, 0)); }, 128, 128 + 70, 2);
    const auto left = Bounds();
    EXPECT_NEAR(right[2] - right[0], left[2] - left[0], 2);
    EXPECT_NEAR(right[2] - 128, 128 - left[0], 2);  // a mirror image about the ground point
    EXPECT_NEAR(128 - right[0], left[2] - 128, 2);
    // The wolf must reach further on one side than the other, otherwise a drawing that ignored
    // facing could pass the checks above.
    EXPECT_GT(std::abs((right[2] - 128) - (128 - right[0])), 4);
}

}  // namespace
