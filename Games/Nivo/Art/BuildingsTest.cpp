// The furnace, the banner and the ordinary buildings drawn for real.
#include <gtest/gtest.h>

#include <functional>

#include "Games/Nivo/Art/ArtFixture.h"
#include "Games/Nivo/Simulation/Sim.h"

using namespace Nivo::Draw;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Near;
using Nivo::Testing::Px;
using Vorn::Canvas2D::Context;

namespace {

// Draws the furnace, banner, buildings and road into the fixture's image and compares single
// pixels, rows and whole pictures with the sizes and colours the painters should give. Time is
// held fixed within each test, so flicker and smoke can't disturb a comparison. The furnace
// helpers take heights in its own units and add the 10 units by which it stands lower. The last
// test goes through the run's records instead of plain numbers, to check the level shift,
// position, residents and fuel on their way to the painters.
class Buildings : public ArtFixture {
protected:
    void Furnace(int level, double fuel, double age = 1) {
        Render([=](Context& c) { CampFire(c, FurnaceLook{level, age, fuel}, 0); }, 128, 230);
    }
    // Painted device pixels of one row, given in the furnace's own units (it stands 10 lower).
    int RowWidth(double y) const {
        // Counts painted pixels over the whole row, so the row must be chosen where only the body
        // is drawn.
        int n = 0;
        for (int x = 0; x < W; ++x) n += At((x + 0.5 - 128), y + 10).a != 0;
        return n;
    }
    // The first row from the top, at unit column x, whose pixel is near rgb.
    double FirstRow(double x, uint32_t rgb) const {
        for (int y = 0; y < H; ++y)
            if (Near(Device(static_cast<int>(128 + x), y), rgb, 3)) return y - 230 - 10;
        // A missing colour gives a value far outside any tolerance, so the caller's comparison
        // fails.
        return 1e9;
    }
};

TEST_F(Buildings, TheFurnaceGrowsWithItsLevelAndTurnsGoldAtThree) {
    for (int e = 0; e <= 4; ++e) {
        Furnace(e, 0);
        const double o = 6 * e + 34, H = 10 * e + 64;
        // This row lies just above the upper band: at level 0 it is -51.2 against -47.4. The body
        // is nearly at full width there, 68 units.
        EXPECT_NEAR(RowWidth(-0.87 * H + 4.5), 2 * o, 2) << e;
        const uint32_t band = e >= 3 ? 0xDEA74B : 0x57635F;
        // The column at three quarters of the half width passes left of the mouth, so it meets
        // nothing but body and bands.
        const double upper = FirstRow(-0.75 * o, band);
        EXPECT_NEAR(upper, -0.74 * H, 1.5) << e;
        // The lower band: the first band-coloured row below the upper band.
        double lower = 1e9;
        // Starting 8 rows down steps over the upper band, which is 5 high, so it isn't found a
        // second time.
        for (double y = upper + 8; y < 0; y += 1)
            if (Near(At(-0.75 * o, y + 10 + 0.5), band, 3)) {
                lower = y;
                break;
            }
        // The bands sit at 0.74 and 0.26 of the height, so their distance divided by 0.48 gives
        // the height back: 30.72 becomes 64 at level 0.
        EXPECT_NEAR((lower - upper) / 0.48, H, 3) << e;
        EXPECT_FALSE(Near(At(-0.75 * o, upper + 10 + 2.5), e >= 3 ? 0x57635F : 0xDEA74B, 20));
    }
}

TEST_F(Buildings, AnEmptyFurnaceShowsOnlyEmbers) {
    // Level 0 sizes. The foot of the mouth is at -21 in the furnace's units and at -11 once its
    // offset of 10 is added.
    const double H = 64, M = 22, foot = -H / 2 + M / 2 + 10;
    Furnace(0, 0);
    // 7.7 units above the foot is just over the ember strip, which ends at 7, so the bare dark
    // mouth must show.
    EXPECT_TRUE(Near(At(0, foot - 0.35 * M), 0x21160F, 2));
    Furnace(0, FurnaceCapacity(0));
    EXPECT_FALSE(Near(At(0, foot - 0.35 * M), 0x21160F, 30));
    Furnace(0, 0.5);
    // Half a unit of fuel makes a short flame, so the sample sits lower than for the full furnace.
    EXPECT_FALSE(Near(At(0, foot - 0.2 * M), 0x21160F, 30));
}

TEST_F(Buildings, AgeZeroIsInvisibleAndAgeOneFull) {
    const std::function<void(Context&, double)> painters[] = {
        [](Context& c, double age) { CampFire(c, FurnaceLook{1, age, 3}, 0); },
        [](Context& c, double age) { CabinAt(c, 0, 0, age, 1, true); },
        [](Context& c, double age) { TowerAt(c, 0, 0, age, true, 0); },
        [](Context& c, double age) { ShedAt(c, 0, 0, age); },
        [](Context& c, double age) { TorchAt(c, 0, 0, age, 1, 2, 0, true); },
        [](Context& c, double age) { CookfireAt(c, 0, 0, age, true, 0); },
    };
    for (const auto& paint : painters) {
        Render([&](Context& c) { paint(c, 0); }, 128, 220);
        EXPECT_EQ(Painted(), 0);
        Render([&](Context& c) { paint(c, 1); }, 128, 220);
        const std::vector<uint8_t> full = pixels;
        EXPECT_GT(Painted(), 500);
        // Growth ends at age 1: a picture at age 30 must match it in every pixel.
        Render([&](Context& c) { paint(c, 30); }, 128, 220);
        EXPECT_EQ(pixels, full);
        Render([&](Context& c) { paint(c, 0.5); }, 128, 220);
        EXPECT_GT(Painted(), 500);
    }
}

TEST_F(Buildings, BannerIndexZeroPaintsNothing) {
    Palette.bannerIndex = 0;
    Render([](Context& c) { Banner(c, 0, 0, 1); }, 128, 200);
    EXPECT_EQ(Painted(), 0);
    // Covers the tapering cloth, the star and the stripes. The cloth sample at x 14 misses the
    // trim in each: it lies between the stripes that cover 6 to 11 and 18 to 23, for example.
    for (int index : {1, 3, 4}) {
        Palette.bannerIndex = index;
        Render([](Context& c) { Banner(c, 0, 0, 1); }, 128, 200);
        EXPECT_TRUE(Near(At(0, -60), 0x5B3626, 2));  // the pole
        EXPECT_TRUE(Near(At(14, -100), 0x2874AE, 2)) << index;  // the cloth
    }
}

TEST_F(Buildings, HutWindowsGlowOnlyLitAndLivedIn) {
    struct Case {
        int lodged;
        bool lit;
        uint32_t window;
    };
    // Lights without lodgers and lodgers without lights must both leave the windows pale. The
    // samples fall in the upper left pane of either window, clear of the bars.
    for (const Case& c : {Case{0, true, 0xD8CDB4}, Case{1, true, 0xF4C25E}, Case{3, false, 0xD8CDB4}, Case{2, true, 0xF4C25E}}) {
        Render([&](Context& ctx) { CabinAt(ctx, 0, 0, 1, c.lodged, c.lit); }, 128, 200);
        EXPECT_TRUE(Near(At(-36, -41), c.window, 2)) << c.lodged << c.lit;
        EXPECT_TRUE(Near(At(27, -41), c.window, 2));
    }
}

TEST_F(Buildings, TorchesBurnUnlessBurntOut) {
    struct Case {
        double fuel, capacity;
        bool burning;
    };
    // Fuel below zero counts as empty, and a capacity of 0 burns with or without fuel.
    for (const Case& c : {Case{0, 10, false}, Case{-1, 10, false}, Case{0, 0, true}, Case{4, 10, true}, Case{4, 0, true}}) {
        Render([&](Context& ctx) { TorchAt(ctx, 0, 0, 1, c.fuel, c.capacity, 0, false); }, 128, 200, 2);
        // At time 0 the flicker factor is 1 and the inner flame ends at -77, so at -80 only the
        // outer flame's colour can appear.
        EXPECT_EQ(Near(At(0, -80), 0xDEA74B, 2), c.burning) << c.fuel << " " << c.capacity;
        EXPECT_EQ(Near(At(6.8, -64.5), 0xFFFFFF, 2), c.burning);  // the snow cap
        EXPECT_EQ(Near(At(0, -66), 0x2E2C2A, 2), !c.burning);    // the charred wrap
    }
}

TEST_F(Buildings, AShortRoadHasNoPlank) {
    Render([](Context& c) { Road(c, 0, 0, 7, 0, 20); }, 60, 128, 4);
    EXPECT_TRUE(Near(At(3.5, 5), 0x6E4430, 2));  // a side beam
    EXPECT_GT(At(3.5, 0).a, 0);                  // the shadow
    EXPECT_FALSE(Near(At(3.5, 0), 0x8E5A3E, 20));
    Render([](Context& c) { Road(c, 0, 0, 40, 0, 20); }, 20, 128, 4);
    // The first plank covers 4 to 16 and the second 19 to 31, so 10 and 25 are their middles and
    // show the two shades in turn.
    EXPECT_TRUE(Near(At(10, 0), 0x8E5A3E, 2));
    EXPECT_TRUE(Near(At(25, 0), 0xA06A45, 2));
    Render([](Context& c) { Road(c, 0, 0, 0, 40, 20); }, 128, 20, 4);  // turned to run downwards
    EXPECT_TRUE(Near(At(0, 10), 0x8E5A3E, 2));
}

TEST_F(Buildings, TheRunsRecordsReachThePainters) {
    Nivo::Sim sim;
    sim.furnace_level = 1;
    sim.fuel = 0;
    EXPECT_EQ(FurnaceOf(sim).level, 0);
    sim.furnace_level = 4;
    EXPECT_EQ(FurnaceOf(sim).level, 3);
    Render([&](Context& c) { CampFire(c, sim, 0); }, 128, 230);
    // The run's level 4 must come out as painter level 3, with a height of 94 and a body 104 wide.
    EXPECT_NEAR(RowWidth(-0.87 * 94 + 4.5), 2 * (6 * 3 + 34), 2);

    Nivo::Building hut;
    hut.kind = Nivo::BuildKind::hut;
    hut.x = 10, hut.y = 20, hut.residents = 1;
    Render([&](Context& c) { Cabin(c, hut, true); }, 118, 180);
    // The hut's own position, 10 and 20, is added to the sample point, so the test fails if the
    // record's place is ignored.
    EXPECT_TRUE(Near(At(-36 + 10, -41 + 20), 0xF4C25E, 2));

    Nivo::Building torch;
    torch.kind = Nivo::BuildKind::torch;
    // With a cap of 6 and no fuel the record must show the charred wrap, which proves that both
    // values arrive.
    torch.cap = 6, torch.fuel = 0;
    Render([&](Context& c) { Torch(c, torch, 0, false); }, 128, 200, 2);
    EXPECT_TRUE(Near(At(0, -66), 0x2E2C2A, 2));
}

}  // namespace
