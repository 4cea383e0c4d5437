// The valley palette and the trees: pop-in, shake, stumps and the tree looks.
#include <gtest/gtest.h>

#include "Games/Nivo/Art/ArtFixture.h"

using namespace Nivo::Draw;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Near;
using Nivo::Testing::Rgb;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Rgba;

namespace {

// Checks the colours SkyPalette returns and the pixels the tree drawing leaves on an off-screen
// canvas. The palette test compares struct fields directly, while the Trees tests render first and
// then read the fixture's measurements. Those describe the latest render alone, so a picture has
// to be copied out of pixels before the next Draw if two are to be compared. Palette.skyKind picks
// the look in the tests that go through Draw; TreeShape takes it as an argument.
void ExpectHex(const Rgba& c, uint32_t rgb, double alpha) {
    EXPECT_EQ(Rgb(c), rgb);
    EXPECT_NEAR(c.a, alpha, 0.51 / 255);
}

TEST(SkyPalette, ValleysNightAndDefaults) {
    // Numbers on both sides of 1 to 8 must fall back to look 0, with a wash of zero alpha.
    for (int valley : {0, 9, -3, 100}) {
        const Sky s = SkyPalette(valley, false);
        EXPECT_EQ(s.look, 0) << valley;
        EXPECT_EQ(s.wash.a, 0.0f);
        ExpectHex(s.tone1, 0x2A4E55, 1);
        ExpectHex(s.tone2, 0x1B353A, 1);
        ExpectHex(s.tone3, 0x14242A, 1);
        ExpectHex(s.mist, 0xC8D8D6, 0.55);
        ExpectHex(s.light, 0xE8F0EE, 1);
        EXPECT_FALSE(s.dark);
    }
    // Night wins over the valley: the loop crosses 1 to 8 and goes past both ends, and the colours
    // stay the same.
    for (int valley = -1; valley <= 10; ++valley) {
        const Sky s = SkyPalette(valley, true);
        EXPECT_EQ(s.look, 1) << valley;
        EXPECT_TRUE(s.dark);
        ExpectHex(s.tone1, 0x22384A, 1);
        ExpectHex(s.tone2, 0x14212C, 1);
        ExpectHex(s.tone3, 0x0E1820, 1);
        EXPECT_EQ(s.wash.a, 0.0f);
        ExpectHex(s.mist, 0xC8D8D6, 0.55);
        ExpectHex(s.light, 0xE8F0EE, 1);
    }
    struct Row {
        int valley, look;
        uint32_t wash;
        double washAlpha;
        uint32_t tone1, mist;
        double mistAlpha;
        uint32_t light;
        bool dark;
    };
    // Valley and look are separate numbers: valley 7 borrows look 1 and is dark even by day, and
    // valley 8 uses look 3.
    const Row rows[] = {{1, 1, 0x788496, 0.14, 0x33445A, 0xBAC4D2, 0.6, 0xDCE3EA, false},
                        {4, 4, 0x464850, 0.5, 0x4A4440, 0x6E6862, 0.7, 0x8D9096, false},
                        {6, 6, 0xC4D6E4, 0.16, 0x2C5C7A, 0xAAC8DC, 0.65, 0xE4EEF4, false},
                        {7, 1, 0x5A6E96, 0.16, 0x22305A, 0x96A2C4, 0.55, 0xC9D2E2, true},
                        {8, 3, 0x785C54, 0.16, 0x5A3A34, 0xCEBAB0, 0.65, 0xE6DEDA, false}};
    for (const Row& r : rows) {
        const Sky s = SkyPalette(r.valley, false);
        EXPECT_EQ(s.look, r.look) << r.valley;
        ExpectHex(s.wash, r.wash, r.washAlpha);
        ExpectHex(s.tone1, r.tone1, 1);
        ExpectHex(s.mist, r.mist, r.mistAlpha);
        ExpectHex(s.light, r.light, 1);
        EXPECT_EQ(s.dark, r.dark);
    }
    // Row has no columns for tone2 and tone3, so these two lines spot-check them by day.
    ExpectHex(SkyPalette(2, false).tone3, 0x24424E, 1);
    ExpectHex(SkyPalette(5, false).tone2, 0x2E4660, 1);
}

class Trees : public ArtFixture {
protected:
    // A grown tree of the palette's look with its foot at (128, 200).
    void Draw(double size, bool stump, double growth, double shake, double time) {
        Render([&](Context& c) { Tree(c, 0, 0, size, stump, growth, shake, time); }, 128, 200);
    }
    // Canvas y grows downwards, so a topmost painted row of 96 means a height of 200 - 96 = 104.
    int Height() const { return 200 - Bounds()[1]; }
};

TEST_F(Trees, GrowthPopsInWithAnOvershoot) {
    Draw(1, false, 0, 0, 0);
    EXPECT_EQ(Painted(), 0);
    Draw(1, false, 1, 0, 0);
    const int full = Height();
    const std::vector<uint8_t> grown = pixels;
    EXPECT_NEAR(full, 104, 2);  // the top tier's apex
    // Growth above 1 must give the full-grown picture byte for byte.
    Draw(1, false, 3, 0, 0);
    EXPECT_EQ(pixels, grown);
    Draw(1, false, 0.5, 0, 0);
    EXPECT_NEAR(Height(), full * PopIn(0.5), 2);  // past full size on the way
    EXPECT_GT(Height(), full + 5);
    Draw(1, false, 0.2, 0, 0);
    EXPECT_LT(Height(), full);
    Draw(1.5, false, 1, 0, 0);
    EXPECT_NEAR(Height(), 1.5 * full, 2);
}

TEST_F(Trees, OnlyAShakeMovesATree) {
    Draw(1, false, 1, 0, 0.01);
    const std::vector<uint8_t> still = pixels;
    Draw(1, false, 1, 0, 0.37);
    EXPECT_EQ(pixels, still);
    Draw(1, false, 1, 1, 0.01);
    EXPECT_NE(pixels, still);
}

TEST_F(Trees, AStumpKeepsItsSizeWhateverTheTree) {
    // The second stump changes both size and growth. Growth 0 hides a standing tree but must not
    // hide a stump.
    for (int look : {0, 2, 4}) {
        Palette.skyKind = look;
        Draw(1, true, 1, 0, 0);
        const std::vector<uint8_t> stump = pixels;
        // Without a minimum of paint, two empty pictures would pass as equal stumps.
        EXPECT_GT(Painted(), 100) << look;
        EXPECT_LT(Height(), 20) << look;
        Draw(2.5, true, 0, 0, 0);
        EXPECT_EQ(pixels, stump) << look;
    }
}

TEST_F(Trees, LooksBeyondSixAreTheBluePineWithoutGlints) {
    Palette.skyKind = 6;
    Draw(1, false, 1, 0, 0);
    const std::vector<uint8_t> glinting = pixels;
    EXPECT_FALSE(Near(At(-15.2, -21.2), 0x2A5560, 8));  // a glint on the lowest tier
    Palette.skyKind = 7;
    Draw(1, false, 1, 0, 0);
    EXPECT_TRUE(Near(At(-15.2, -21.2), 0x2A5560, 2));
    int differing = 0;
    // The step of 4 visits one channel per pixel, so the sum counts pixels rather than bytes.
    for (size_t i = 0; i < pixels.size(); i += 4) differing += pixels[i] != glinting[i];
    EXPECT_GT(differing, 10);
    EXPECT_LT(differing, 150);  // nine small glints and nothing else
}

TEST_F(Trees, EveryLookPaintsItsOwnShape) {
    std::vector<std::vector<uint8_t>> seen;
    for (int look = 0; look <= 6; ++look) {
        Render([look](Context& c) { TreeShape(c, look, 0, 0, 1, false, 1, 0, 0); }, 128, 200);
        EXPECT_GT(Painted(), 1500) << look;
        // Each look is compared with all earlier ones, which makes 21 pairs for seven looks.
        for (const auto& other : seen) EXPECT_NE(pixels, other) << look;
        seen.push_back(pixels);
    }
}

}  // namespace
