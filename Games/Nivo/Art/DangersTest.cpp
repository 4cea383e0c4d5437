// Lanes, the avalanche, the volcano, vents and stones drawn for real.
#include <gtest/gtest.h>

#include <cmath>

#include "Games/Nivo/Art/ArtFixture.h"
#include "Games/Nivo/Data/Tuning.h"

using namespace Nivo::Draw;
using Nivo::AvalancheLane;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Near;
using Nivo::Testing::Px;
using Vorn::Canvas2D::Context;

namespace {

using Dangers = ArtFixture;

// Paints each danger into the fixture's bitmap and reads back single pixels at points chosen so
// that one known layer decides the colour. Render takes the origin's place in the bitmap and a
// scale, and At takes the painter's own coordinates, so expected values can be worked out from the
// drawing code. Where two inputs must look alike, whole bitmaps are compared; each Render replaces
// pixels, so the first one is copied beforehand.
TEST_F(Dangers, LanesStopAtTwelveFiftyWithPostsEvery160) {
    const AvalancheLane lane{-50, 50, 1000, 1500, 0};
    Render([&](Context& c) { Lane(c, lane, false, 0, 0); }, 128, 128 - 1150 * 0.5, 0.5);
    EXPECT_NEAR(At(0, 1200).a, 31, 2);
    EXPECT_EQ(At(0, 1262).a, 0);
    // Samples the left post halfway up its height of 34; the post is 4 wide, from -52 to -48.
    for (double u : {1000.0, 1160.0}) EXPECT_TRUE(Near(At(-50.5, u - 17), 0x3E4A48, 3)) << u;
    // The next post would stand at 1320, past the limit of 1250.
    EXPECT_FALSE(Near(At(-50.5, 1320 - 17), 0x3E4A48, 30));
    EXPECT_TRUE(Near(At(56, 1000 - 29), 0xDEA74B, 3));  // an open lane's pennant

    const AvalancheLane short_{-50, 50, 0, 300, 0};
    Render([&](Context& c) { Lane(c, short_, true, 0, 0); }, 128, 128 - 150 * 0.5, 0.5);
    for (double u : {0.0, 160.0}) EXPECT_TRUE(Near(At(49.5, u - 17), 0x3E4A48, 3)) << u;
    EXPECT_TRUE(Near(At(56, 160 - 29), 0x2874AE, 3));  // a closed lane's pennant
    EXPECT_EQ(At(49.5, 320 - 17).a, 0);

    const AvalancheLane below{-50, 50, 1250, 1600, 0};
    Render([&](Context& c) { Lane(c, below, false, 1, 0); }, 128, 128 - 1250 * 0.5, 0.5);
    EXPECT_EQ(Painted(), 0);
}

TEST_F(Dangers, OneWarningWashWhateverTheAmount) {
    // Time stays at 0.3 in all four renders, so the pennants and the pulse match and only the
    // warning can make a difference.
    const AvalancheLane lane{-100, 100, -100, 100, 0};
    Render([&](Context& c) { Lane(c, lane, false, 0, 0.3); });
    const std::vector<uint8_t> calm = pixels;
    Render([&](Context& c) { Lane(c, lane, false, -2, 0.3); });
    EXPECT_EQ(pixels, calm);
    Render([&](Context& c) { Lane(c, lane, false, 0.001, 0.3); });
    const std::vector<uint8_t> warned = pixels;
    EXPECT_NE(warned, calm);
    Render([&](Context& c) { Lane(c, lane, false, 40, 0.3); });
    EXPECT_EQ(pixels, warned);
}

TEST_F(Dangers, TheAvalancheMassAndItsFront) {
    const AvalancheLane lane{-90, 90, -100, 60, 0};
    Render([&](Context& c) { Avalanche(c, lane, -80, 0); }, 128, 128, 1);
    EXPECT_EQ(At(0, -60).a, 0);                   // no snow mass
    EXPECT_GT(Painted(), 2000);                   // but the nine puffs
    // Puffs are centred 30 above the front and reach at most 8 + 28 = 36 below that centre, so 40
    // leaves a small margin.
    EXPECT_LT(Bounds()[3], 128 - 80 - 30 + 40);   // none below the front
    Render([&](Context& c) { Avalanche(c, lane, 0, 0); }, 128, 128, 1);
    // Here the mass runs from -100 to -30, and this point lies above the reach of the puff below
    // it.
    EXPECT_NEAR(At(-80, -60).a, 230, 2);
    // A front at 160 is exactly the lane's end at 60 plus 100, the point where it is held.
    Render([&](Context& c) { Avalanche(c, lane, 160, 0); }, 128, 128, 0.5);
    const std::vector<uint8_t> held = pixels;
    Render([&](Context& c) { Avalanche(c, lane, 9000, 0); }, 128, 128, 0.5);
    EXPECT_EQ(pixels, held);  // held 100 past the lane's end
}

TEST_F(Dangers, VolcanoHeatBrightensLavaAndCrater) {
    // Times where no smoke puff hangs over the crater: (0.05 heat + 0.07) t = 0.1.
    struct Case {
        double heat, t;
    };
    for (const Case& c : {Case{0, 0.1 / 0.07}, Case{1, 0.1 / 0.12}}) {
        Render([&](Context& ctx) { Volcano(ctx, 0, 0, c.heat, c.t); }, 128, 200, 0.5);
        const double h = std::clamp(0.25 * std::sin(2.3 * c.t) + 0.55 + 0.5 * c.heat, 0.0, 1.0);
        // Rounded to a step of 1 / 255, as an 8-bit alpha would be, so the blends below start from
        // the same value.
        const double a = std::round(h * 255) / 255;
        // The point is below the snow's edge and to the right of the lighter face, so the lava
        // blends with the body colour alone.
        EXPECT_NEAR(At(-60, 8).r, 0xE6 * a + 0x4A * (1 - a), 4) << c.heat;  // lava over the mountain
        const double inner = std::min(c.heat + 0.4, 1.0);
        // This point is just above the rim, so only the two crater ellipses cover it. Their clear
        // shares multiply: the alpha is 1 - (1 - a)(1 - inner).
        EXPECT_NEAR(At(0, -172).a, 255 * (1 - (1 - a) * (1 - inner)), 4) << c.heat;
        if (c.heat == 1) EXPECT_TRUE(Near(At(0, -172), 0xFFDC78, 3));
    }
}

TEST_F(Dangers, CoolingStones) {
    // The glow is 0.25 times the share of heat: 5 of 10 gives 0.125 * 255, about 32. With 20 of 10
    // the share is clamped to 1, which gives 64.
    const std::pair<double, int> cases[] = {{0, 0}, {5, 32}, {20, 64}};  // heat left of 10: glow alpha
    for (const auto& [left, glow] : cases) {
        Render([left](Context& c) { FallingStone(c, 0, 0, left, 10, 0); }, 128, 128, 2);
        // Inside the glow of radius 30 but left of both the stone and its shadow, so nothing else
        // adds to the alpha.
        EXPECT_NEAR(At(-25, -6).a, glow, 2) << left;
    }
    Render([](Context& c) { FallingStone(c, 0, 0, 5, 0, 0); }, 128, 128, 2);  // cool 0: cooled
    EXPECT_EQ(At(-25, -6).a, 0);
    EXPECT_EQ(At(0, -30).a, 0);  // no smoke
}

TEST_F(Dangers, AHarmlessMarkerIsGreyWithoutItsInnerRing) {
    Render([](Context& c) { DangerMeter(c, 0, 0, 40, 0.5, true, 0); }, 128, 128, 2);
    // At f = 0.5 the ring's radius is (1.25 - 0.125) * 40 = 45, so this point is on the ring and
    // outside the disc of 40.
    const Px grey = At(45, 0);
    EXPECT_LE(std::abs(grey.r - grey.b), 12);
    Render([](Context& c) { DangerMeter(c, 0, 0, 40, 0.5, false, 0); }, 128, 128, 2);
    const Px hot = At(45, 0);
    EXPECT_GT(hot.r, hot.b + 80);
    EXPECT_GT(hot.g, 150);  // the yellow inner ring over the red one
    for (bool harmless : {true, false}) {
        Render([=](Context& c) { DangerMeter(c, 0, 0, 40, 0, harmless, 0); }, 128, 128, 2);
        const int far = At(15, 0).a;
        Render([=](Context& c) { DangerMeter(c, 0, 0, 40, 1, harmless, 0); }, 128, 128, 2);
        // The shadow's half width goes from 8 to 30, so the point at 15 is outside it first and
        // inside it at the end.
        EXPECT_GT(At(15, 0).a, far + 40) << harmless;  // the stone's shadow grew
    }
}

TEST_F(Dangers, TheStoneInFlightFromHighAboveOntoItsTarget) {
    const double x0 = -500, y0 = -300, H = 200;
    Render([&](Context& c) { Eruption(c, x0, y0, 0, 0, 1, 0, H, 1); }, 150, 240, 1);
    // Taken to the lower right of the centre to miss the bright spot, which sits up and left on
    // the dark stone.
    EXPECT_TRUE(Near(At(6, 6), 0x3A2E2C, 3));  // on the target
    const double d = std::hypot(x0, y0), ux = x0 / d * 0.35 * H, uy = y0 / d * 0.15 * H;
    // At f = 1 the fifth puff is at 1 - (1 - 0.04 * 5) = 0.2 of the way back; the trail ends
    // there, so the point at 0.5 is empty.
    EXPECT_GT(At(ux * 0.2, uy * 0.2 - H * 0.2).a, 0);  // the last puff 0.2 back along the path
    EXPECT_EQ(At(ux * 0.5, uy * 0.5 - H * 0.5).a, 0);
    Render([&](Context& c) { Eruption(c, x0, y0, 0, 0, 0, 0, H, 1); }, 150, 240, 1);
    EXPECT_EQ(At(6, 6).a, 0);
    // At f = 0 the stone is at the full offset and H higher; the added 6 again avoids the bright
    // spot.
    EXPECT_TRUE(Near(At(ux + 6, uy - H + 6), 0x3A2E2C, 3));  // high above, toward the crater
}

TEST_F(Dangers, VentsAndSmoulderingSpotsPaint) {
    Render([](Context& c) { Scorch(c, 0, 0, 60, 0.5); }, 128, 160, 1);
    EXPECT_GT(At(10, 3).a, 100);  // the glowing crack
    EXPECT_NEAR(At(-50, 8).a, 36, 3);  // the scorched ground
    Render([](Context& c) { Smoulder(c, 0, 0, 0.5); }, 128, 160, 1);
    // The centre of the middle flame's ember, which is painted over the flame.
    EXPECT_GT(At(0, -4).r, 200);
}

}  // namespace
