// Colour helpers, the palette defaults, the tenths text and the path primitives drawn for real.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "Games/Nivo/Art/ArtFixture.h"

using namespace Nivo::Draw;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Rgba;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Near;
using Nivo::Testing::Rgb;
using Vorn::Canvas2D::Paint;

namespace {

// Subpaths that enclose something (closing a subpath opens an empty one at its start).
size_t Shapes(const Context& c) {
    size_t n = 0;
    for (const auto& s : c.subpaths) n += s.points.size() >= 3;
    return n;
}

// The small tolerance absorbs the narrowing from double to float inside the helpers.
void ExpectColour(const Rgba& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-6);
    EXPECT_NEAR(c.g, g, 1e-6);
    EXPECT_NEAR(c.b, b, 1e-6);
    EXPECT_NEAR(c.a, a, 1e-6);
}

TEST(ColourHelpers, ShadeWorksInWholeBytesAndDropsAlpha) {
    const Rgba half = Rgba::Floats(0.5f, 0.5f, 0.5f, 0.3f);
    EXPECT_EQ(Rgb(Shade(half, -0.5)), 0x404040u);  // 127.5 rounds to 128, halved to 64
    // The alpha of 0.4 is there to be lost: each Shade below must come back with alpha 1.
    const Rgba c = Rgba::FromHex("E2722A", 0.4);
    ExpectColour(Shade(c, -1), 0, 0, 0, 1);
    ExpectColour(Shade(c, 1), 1, 1, 1, 1);
    const Rgba same = Shade(c, 0);
    EXPECT_EQ(Rgb(same), 0xE2722Au);
    EXPECT_EQ(same.a, 1.0f);
    // The channels 226, 114 and 42 become 231.22, 139.38 and 80.34 before rounding, so the
    // expected bytes are 231, 139 and 80.
    EXPECT_EQ(Rgb(Shade(c, 0.18)), Rgb(Rgba(0xE2 + 0.18 * (255 - 0xE2) + 0.5, 0x72 + 0.18 * (255 - 0x72) + 0.5,
                                            0x2A + 0.18 * (255 - 0x2A) + 0.5, 1)));
}

TEST(ColourHelpers, HsvColorSectorsWrapAndGrey) {
    // 1.25 and 0.25 are both exact in binary, so dropping the whole turn leaves exactly the same
    // fraction.
    const Rgba a = HsvColor(1.25, 0.7, 0.8), b = HsvColor(0.25, 0.7, 0.8);
    ExpectColour(a, b.r, b.g, b.b, 1);
    // With no saturation the chroma is 0 and each channel equals the value, whatever the hue.
    ExpectColour(HsvColor(0.6, 0, 0.42), 0.42f, 0.42f, 0.42f, 1);
    ExpectColour(HsvColor(0, 1, 1), 1, 0, 0, 1);
    ExpectColour(HsvColor(1.0 / 3, 1, 1), 0, 1, 0, 1);
    ExpectColour(HsvColor(-1.0 / 3, 1, 0.5), 0, 0, 0.5f, 1);  // hue -1/3 is 2/3: blue
}

TEST(ColourHelpers, MixColorEndsAndExtrapolates) {
    const Rgba a = Rgba::Floats(0.2f, 0.4f, 0.6f, 0.5f), b = Rgba::Floats(0.6f, 0.2f, 1.0f, 1.0f);
    ExpectColour(MixColor(a, b, 0), a.r, a.g, a.b, a.a);
    ExpectColour(MixColor(a, b, 1), b.r, b.g, b.b, b.a);
    ExpectColour(MixColor(a, b, 0.5), 0.4f, 0.3f, 0.8f, 0.75f);
    // Blue reaches 0.6 + 0.4 * 2 = 1.4 and alpha 1.5, which pins that neither MixColor nor
    // Rgba::Floats clamps.
    ExpectColour(MixColor(a, b, 2), 1.0f, 0.0f, 1.4f, 1.5f);
    ExpectColour(MixColor(a, b, -1), -0.2f, 0.6f, 0.2f, 0.0f);
}

TEST(ColourHelpers, PopInGrowsPastFullSizeAndSettles) {
    EXPECT_NEAR(PopIn(0), 0, 1e-12);
    EXPECT_NEAR(PopIn(1), 1, 1e-12);
    EXPECT_NEAR(PopIn(7), 1, 1e-12);
    EXPECT_NEAR(PopIn(0.5), 1 - 2.70158 / 8 + 1.70158 / 4, 1e-12);
    double peak = 0;
    // The curve peaks at about 1.1 near age 0.58, so steps of 0.01 clear the 1.05 limit easily.
    for (double g = 0; g <= 1; g += 0.01) peak = std::max(peak, PopIn(g));
    EXPECT_GT(peak, 1.05);
}

TEST(FormatTenths, OneDecimalAtMostAndNoNegativeZero) {
    // -3.25 is an exact tie in binary, so "-3.2" pins rounding to the even digit. 10.04 checks
    // that only the ".0" goes and the zero of "10" stays.
    const std::pair<double, const char*> cases[] = {{3, "3"},     {2.5, "2.5"}, {2.46, "2.5"}, {10.04, "10"}, {0, "0"},
                                                    {-0.04, "0"}, {-2, "-2"},   {12.96, "13"}, {-3.25, "-3.2"}};
    for (const auto& [x, text] : cases) EXPECT_EQ(Nivo::FormatTenths(x), text) << x;
}

TEST(Palette, HoldsTheDefaultsBeforeAnyLook) {
    // Dirties a colour, an index and a flag. coal is not assigned in DefaultPalette, so its reset
    // shows that the whole struct is replaced.
    Palette.coat = Rgba::FromHex("000000", 1);
    Palette.bannerIndex = 3;
    Palette.coal = true;
    InitPalette();
    const ArtPalette& p = Palette;
    const std::pair<Rgba, uint32_t> colours[] = {
        {p.fireCore, 0xF6D27A},  {p.fireMid, 0xDEA74B},     {p.fireTip, 0xBB5336},   {p.cabinWall, 0x9C5D3D},
        {p.cabinPlank, 0x84492F}, {p.cabinPost, 0x7A4330},   {p.cabinDoor, 0x5B3626}, {p.bannerCloth, 0x2874AE},
        {p.bannerTrim, 0xFAF5E6}, {p.coat, 0xE2722A},        {p.hat, 0x2874AE},       {p.coatPat, 0xFAF5E6}};
    for (const auto& [c, rgb] : colours) {
        EXPECT_EQ(Rgb(c), rgb);
        EXPECT_EQ(c.a, 1.0f);
    }
    EXPECT_EQ(p.bannerIndex, 0);
    EXPECT_EQ(p.hatKind, 0);
    EXPECT_EQ(p.pattern, 0);
    EXPECT_EQ(p.auraIndex, 0);
    EXPECT_EQ(p.skyKind, 0);
    EXPECT_FALSE(p.coal);
}

using Primitives = ArtFixture;

TEST_F(Primitives, CircleAndEllipseOfEqualRadiiFillTheSameShape) {
    auto white = [](Context& c) { c.SetFillStyle(Paint::Solid(Rgba(255, 255, 255, 1))); };
    Render([&](Context& c) { white(c), FillCircle(c, 3.3, -2.1, 41.7); });
    // A copy is needed, since the next Render overwrites pixels.
    const std::vector<uint8_t> circle = pixels;
    Render([&](Context& c) { white(c), FillEllipse(c, 3.3, -2.1, 41.7, 41.7); });
    EXPECT_EQ(pixels, circle);
    // Two blank pictures would be equal too. A radius of 41.7 covers about 5463 pixels, so this
    // proves that something was drawn.
    EXPECT_GT(Painted(), 5000);
}

TEST_F(Primitives, EachPrimitiveDropsTheCallersPath) {
    const std::function<void(Context&)> primitives[] = {
        [](Context& c) { FillCircle(c, 0, 0, 10); },
        [](Context& c) { FillEllipse(c, 0, 0, 12, 8); },
        [](Context& c) { FillStar(c, 0, 0, 12, 0); },
        [](Context& c) { FillRoundRect(c, -10, -10, 20, 20, 4); },
        [](Context& c) { RoundRectPath(c, -10, -10, 20, 20, 4), c.Fill(); },
        [](Context& c) { RoundRectPathRadii(c, -10, -10, 20, 20, 1, 2, 3, 4), c.Fill(); },
    };
    for (const auto& primitive : primitives) {
        Render([&](Context& c) {
            c.SetFillStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
            c.BeginPath();
            // This triangle contains (100, 80). If a primitive kept the caller's path, its fill
            // would colour that pixel.
            c.MoveTo(60, 60), c.LineTo(120, 60), c.LineTo(120, 120), c.ClosePath();  // the caller's own path
            primitive(c);
            // The primitive's own outline stays in the context after the fill, hence one shape and
            // not none.
            EXPECT_EQ(Shapes(c), 1u);
        });
        EXPECT_EQ(At(100, 80).a, 0);
        // The origin lies inside all six shapes, so an opaque pixel here shows that the primitive
        // itself was painted.
        EXPECT_EQ(At(0, 0).a, 255);
    }
}

TEST(Star, UprightStarsHaveThePointsOfTheirAngles) {
    // Upright stars take their cosines and sines from a table: the points must be those of the
    // angles worked out each time, for zeros of both signs and for other rotations between them.
    for (double rotation : {0.0, -0.0, 0.3, 0.0, -2.5, -0.0}) {
        // A fresh context for each rotation, so subpaths[0] belongs to this star alone.
        Context c;
        FillStar(c, 3.25, -7.5, 11.3, rotation);
        ASSERT_FALSE(c.subpaths.empty());
        std::vector<Vorn::Canvas2D::Point> expected;
        for (int k = 0; k < 10; ++k) {
            // Must keep the same order of operations as FillStar, or the bitwise comparison below
            // could fail on rounding alone.
            const double angle = k * std::numbers::pi / 5 + rotation - std::numbers::pi / 2;
            const double radius = k % 2 == 0 ? 11.3 : 0.45 * 11.3;
            expected.push_back({static_cast<float>(3.25 + std::cos(angle) * radius), static_cast<float>(-7.5 + std::sin(angle) * radius)});
        }
        const std::vector<Vorn::Canvas2D::Point>& got = c.subpaths[0].points;
        // At least ten and not exactly ten, because closing the path may add to the list.
        ASSERT_GE(got.size(), 10u);
        for (int k = 0; k < 10; ++k) {
            // Comparing bits is stricter than comparing floats: it would also tell 0.0 from -0.0.
            EXPECT_EQ(std::bit_cast<uint32_t>(got[k].x), std::bit_cast<uint32_t>(expected[k].x)) << rotation << " " << k;
            EXPECT_EQ(std::bit_cast<uint32_t>(got[k].y), std::bit_cast<uint32_t>(expected[k].y)) << rotation << " " << k;
        }
    }
}

TEST_F(Primitives, StarStartsStraightUpAndAlternatesOuterAndInner) {
    Render([](Context& c) {
        c.SetFillStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
        FillStar(c, 10, 20, 40, 0);
        // A failed ASSERT leaves only this lambda, so the pixel checks after Render still run.
        ASSERT_EQ(Shapes(c), 1u);
        const auto& points = c.subpaths[0].points;
        ASSERT_GE(points.size(), 10u);
        // The points are device pixels: the origin is at (128, 128).
        EXPECT_NEAR(points[0].x, 128 + 10, 1e-3);
        EXPECT_NEAR(points[0].y, 128 + 20 - 40, 1e-3);
        for (int k = 0; k < 10; ++k) {
            const double r = std::hypot(points[k].x - 138, points[k].y - 148);
            // The inner radius is 0.45 * 40 = 18.
            EXPECT_NEAR(r, k % 2 == 0 ? 40 : 18, 1e-3) << k;
        }
    });
    // The tip is at y = 20 - 40 = -20, so this point is 5 below it on the star's axis.
    EXPECT_EQ(At(10, -15).a, 255);  // inside the top arm
    // This point lies 28 from the centre in the direction of the first notch, which is only 18
    // out, so it must stay empty.
    EXPECT_EQ(At(10 + 0.7 * 40 * std::sin(std::numbers::pi / 5), 20 - 0.7 * 40 * std::cos(std::numbers::pi / 5)).a, 0);
}

}  // namespace
