// The fire and light buildings and the fences drawn for real.
#include <gtest/gtest.h>

#include <functional>

#include "Games/Nivo/Art/ArtFixture.h"
#include "Games/Nivo/Simulation/Sim.h"

using namespace Nivo::Draw;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Near;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Rgba;

namespace {

using FireBuildings = ArtFixture;

// Runs all seven painters through the same ages: nothing at 0, an overshoot at 0.5, full size at 1
// and no change after that. The last three arguments of Render are the origin in pixels and the
// scale.
TEST_F(FireBuildings, PopInThenFullSize) {
    const std::function<void(Context&, double)> painters[] = {
        [](Context& c, double a) { BeaconAt(c, 0, 0, a, 3, 6, 0); },     [](Context& c, double a) { HearthAt(c, 0, 0, a, 3, 6, 0); },
        [](Context& c, double a) { LanternAt(c, 0, 0, a, 3, 0); },       [](Context& c, double a) { FenceAt(c, 0, 0, a); },
        [](Context& c, double a) { StoneWallAt(c, 0, 0, a); },           [](Context& c, double a) { LighthouseAt(c, 0, 0, a, 3, 0, true); },
        [](Context& c, double a) { PyreAt(c, 0, 0, a, 0); },
    };
    for (const auto& paint : painters) {
        Render([&](Context& c) { paint(c, 0); }, 128, 220, 0.5);
        EXPECT_EQ(Painted(), 0);
        Render([&](Context& c) { paint(c, 1); }, 128, 220, 0.5);
        const auto full = Bounds();
        const std::vector<uint8_t> fullPixels = pixels;
        Render([&](Context& c) { paint(c, 4); }, 128, 220, 0.5);
        // Time is fixed at 0, so age is the only difference between the two pictures and they must
        // match byte for byte.
        EXPECT_EQ(pixels, fullPixels);
        Render([&](Context& c) { paint(c, 0.5); }, 128, 220, 0.5);
        const auto half = Bounds();
        EXPECT_GE(half[2] - half[0], full[2] - full[0]);  // slightly above full size
        // The PopIn curve peaks at about 1.1, so 1.12 leaves a little room, and 3 more pixels
        // allow for rounding at the edges.
        EXPECT_LE(half[2] - half[0], (full[2] - full[0]) * 1.12 + 3);
    }
}

TEST_F(FireBuildings, BeaconsAndHearthsBurnOnTheirFuelFraction) {
    // A green that none of the painters use, so a match can only be the outer flame.
    Palette.fireMid = Rgba::FromHex("10E020", 1);
    // Capacity 0 is cold whatever the fuel: ash, no flame.
    Render([](Context& c) { BeaconAt(c, 0, 0, 1, 5, 0, 0); }, 128, 200, 2);
    EXPECT_FALSE(Near(At(0, -20), 0x10E020, 10));
    EXPECT_GT(At(0, -5).a, 0);  // the ash
    Render([](Context& c) { HearthAt(c, 0, 0, 1, 5, 0, 0); }, 128, 200, 2);
    EXPECT_FALSE(Near(At(0, -50), 0x10E020, 10));
    // Full at t = 0: g = 1, the tip at 54; a quarter full: g = 0.775, the tip at 41.85.
    auto top = [&]() {
        // Scans down the centre column, where the tip lies, and turns the first green pixel into
        // units: row 92 gives (200 - 92) / 2 = 54.
        for (int y = 0; y < H; ++y)
            if (Near(Device(128, y), 0x10E020, 6)) return (200 - y) / 2.0;
        return 0.0;
    };
    Render([](Context& c) { BeaconAt(c, 0, 0, 1, 6, 6, 0); }, 128, 200, 2);
    const double full = top();
    Render([](Context& c) { BeaconAt(c, 0, 0, 1, 1.5, 6, 0); }, 128, 200, 2);
    const double quarter = top();
    EXPECT_NEAR(full, 54, 1.5);
    EXPECT_NEAR(quarter / full, 0.775, 0.03);
}

TEST_F(FireBuildings, LanternsGoDarkWithoutFuel) {
    Render([](Context& c) { LanternAt(c, 0, 0, 1, 0.1, 0); }, 128, 220, 2);
    // With x and t at 0 the lamp hangs straight, so its glass spans 12 to 26 across. The point at
    // 15 is beside the inner flame, and 17.5 is on it but clear of the dark bar at 18 to 20.
    EXPECT_TRUE(Near(At(15, -52), 0xF6D27A, 3));    // the glass
    EXPECT_TRUE(Near(At(17.5, -52), 0xFFF2C8, 3));  // the flame in it
    // About 15 units from the glow's centre and left of the housing, so only the glow can paint
    // here.
    EXPECT_GT(At(5, -46).a, 0);                     // the glow
    Render([](Context& c) { LanternAt(c, 0, 0, 1, 0, 0); }, 128, 220, 2);
    EXPECT_TRUE(Near(At(15, -52), 0x6D6A64, 3));
    EXPECT_TRUE(Near(At(17.5, -52), 0x6D6A64, 3));
    EXPECT_EQ(At(5, -46).a, 0);
}

TEST_F(FireBuildings, TheLighthouseLampGlowAndBeam) {
    struct Case {
        double fuel;
        bool night;
        bool lit, beam;
    };
    // Night without fuel is in the list because the beam needs both.
    for (const Case& c : {Case{0, false, false, false}, Case{0, true, false, false}, Case{2, false, true, false}, Case{2, true, true, true}}) {
        Render([&](Context& ctx) {
            LighthouseAt(ctx, 0, 0, 1, c.fuel, 0, c.night);  // at t = 0 the beam points straight up
            EXPECT_EQ(ctx.compositeMode, 0);
        }, 128, 250, 1);
        // Taken at x = -10, within the lamp room but outside the bright inner pane, which ends at
        // -6.
        EXPECT_EQ(Near(At(-10, -150), 0x9AA3A6, 2), !c.lit) << c.fuel << c.night;
        EXPECT_EQ(At(-30, -145).a > 0, c.lit);  // the glow reaches past the lamp room
        // This point is 90 units above the lamp, past the glow's radius of 40, so only the beam
        // can reach it.
        EXPECT_EQ(At(0, -235).a > 0, c.beam);
    }
}

TEST_F(FireBuildings, APyreAlwaysBurnsAndLeavesTheCompositionNormal) {
    Palette.fireMid = Rgba::FromHex("10E020", 1);
    Render([](Context& c) {
        PyreAt(c, 0, 0, 1, 0);
        EXPECT_EQ(c.compositeMode, 0);
        Nivo::Building b;  // no fuel and no capacity
        Pyre(c, b, 0);
        EXPECT_EQ(c.compositeMode, 0);
    }, 128, 240, 1);
    // Lies in the outer flame, just left of the inner one. The glow only adds light, so the green
    // must stay high.
    EXPECT_GT(At(-20, -100).g, 200);  // the flame under its own glow
    // Above the highest tongue, at 170 when t = 0, yet within 150 of the glow's centre at -90.
    EXPECT_GT(At(0, -200).a, 0);      // the glow
}

TEST_F(FireBuildings, FencesAndWalls) {
    Render([](Context& c) { FenceAt(c, 0, 0, 1); }, 128, 200, 1.5);
    // Between the two rails and right of the end post, so the first board shows bare; the next
    // point is on the second board.
    EXPECT_TRUE(Near(At(-66.5, -30), 0xC9573F, 2));
    EXPECT_TRUE(Near(At(-59, -30), 0xB5473A, 2));
    Render([](Context& c) { StoneWallAt(c, 0, 0, 1); }, 128, 200, 1.5);
    // Below the pale strip on the first stone of the bottom row. The second point is on the first
    // stone of the next row, whose colour is one further along the list.
    EXPECT_TRUE(Near(At(-70, -12), 0x6E6A6E, 2));
    EXPECT_TRUE(Near(At(-60, -26), 0x7E7A7C, 2));
}

}  // namespace
