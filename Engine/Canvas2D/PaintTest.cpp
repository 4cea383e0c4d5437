#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Canvas2D/Paint.h"

using namespace Vorn::Canvas2D;

namespace {

void ExpectColour(const Rgba& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

std::array<int, 4> Texel(const RampRow& row, int j) { return {row[j * 4], row[j * 4 + 1], row[j * 4 + 2], row[j * 4 + 3]}; }

}  // namespace

TEST(Colour, HexTextIsOneNumber) {
    struct Case {
        const char* text;
        int r, g, b;
    } cases[] = {
        {"#FFA500", 255, 165, 0},  {"FFA500", 255, 165, 0}, {"#FFF", 0, 15, 255},
        {"#FF000080", 0, 0, 128},  {"#E8F0EE", 232, 240, 238}, {"", 0, 0, 0},
        {"#zz", 0, 0, 0},          {"12g456", 0, 0, 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectColour(Rgba::FromHex(c.text, 1), c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
    }
    ExpectColour(Rgba::FromHex(nullptr, 1), 0, 0, 0, 1);
}

TEST(Colour, AlphaIsClampedAndQuantised) {
    struct Case {
        double alpha;
        float expected;
    } cases[] = {{0.5, 128 / 255.0f}, {2, 1}, {-1, 0}, {NAN, 0}, {1, 1}, {0, 0}, {0.1, 26 / 255.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        EXPECT_FLOAT_EQ(QuantizeAlpha(c.alpha), c.expected);
        EXPECT_FLOAT_EQ(Rgba(1, 2, 3, c.alpha).a, c.expected);
    }
    // Channels are not clamped.
    ExpectColour(Rgba(510, -255, 0, 1), 2, -1, 0, 1);
}

TEST(Ramp, TexelsFromStops) {
    const Rgba red(255, 0, 0, 1), blue(0, 0, 255, 1), black(0, 0, 0, 1), white(255, 255, 255, 1);

    Gradient none = Gradient::Linear(0, 0, 1, 0);
    RampRow empty = MakeRampRow(none);
    for (int j = 0; j < 256; ++j) ASSERT_EQ(Texel(empty, j), (std::array<int, 4>{0, 0, 0, 0}));

    Gradient one = Gradient::Linear(0, 0, 1, 0);
    one.AddColorStop(0.3, Rgba(10, 20, 30, 1));
    RampRow single = MakeRampRow(one);
    for (int j : {0, 77, 200, 255}) EXPECT_EQ(Texel(single, j), (std::array<int, 4>{10, 20, 30, 255}));

    Gradient ascending = Gradient::Linear(0, 0, 1, 0), descending = ascending;
    ascending.AddColorStop(0, blue).AddColorStop(1, red);
    descending.AddColorStop(1, red).AddColorStop(0, blue);
    EXPECT_EQ(MakeRampRow(ascending), MakeRampRow(descending));
    RampRow blend = MakeRampRow(ascending);
    EXPECT_EQ(Texel(blend, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Texel(blend, 255), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Texel(blend, 51), (std::array<int, 4>{51, 0, 204, 255}));

    Gradient hard = Gradient::Linear(0, 0, 1, 0);
    hard.AddColorStop(0.5, black).AddColorStop(0.5, white);
    RampRow edge = MakeRampRow(hard);
    for (int j = 0; j < 256; ++j) {
        int v = j < 128 ? 0 : 255;
        ASSERT_EQ(Texel(edge, j), (std::array<int, 4>{v, v, v, 255})) << j;
    }

    Gradient four = Gradient::Linear(0, 0, 1, 0);
    four.AddColorStop(0, red).AddColorStop(0.5, black).AddColorStop(0.5, white).AddColorStop(1, blue);
    RampRow runs = MakeRampRow(four);
    EXPECT_EQ(Texel(runs, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Texel(runs, 64)[0], 127);
    EXPECT_LE(Texel(runs, 127)[0], 1);
    EXPECT_GE(Texel(runs, 128)[0], 254);
    EXPECT_EQ(Texel(runs, 128)[2], 255);
    EXPECT_EQ(Texel(runs, 255), (std::array<int, 4>{0, 0, 255, 255}));

    // Texels are premultiplied.
    Gradient faint = Gradient::Linear(0, 0, 1, 0);
    faint.AddColorStop(0, Rgba(255, 255, 0, 0.5));
    EXPECT_EQ(Texel(MakeRampRow(faint), 9), (std::array<int, 4>{128, 128, 0, 128}));

    // Offsets outside 0..1 only move where the interpolation happens.
    Gradient wide = Gradient::Linear(0, 0, 1, 0);
    wide.AddColorStop(-1, black).AddColorStop(2, white);
    EXPECT_EQ(Texel(MakeRampRow(wide), 0)[0], 85);
    EXPECT_EQ(Texel(MakeRampRow(wide), 255)[0], 170);
}

TEST(Ramp, KeyDependsOnStopsOnly) {
    Gradient a = Gradient::Linear(0, 0, 10, 0);
    a.AddColorStop(0.25, Rgba(255, 0, 0, 1)).AddColorStop(1, Rgba(0, 128, 0, 0.5));
    EXPECT_EQ(RampKey(a), "0.2500:255,0,0,255;1.0000:0,128,0,128;");
    Gradient b = Gradient::Radial(5, 5, 1, 7, 7, 30);
    b.stops = a.stops;
    EXPECT_EQ(RampKey(a), RampKey(b));
    EXPECT_EQ(RampKey(Gradient::Linear(0, 0, 1, 1)), "");
}

TEST(Paint, GradientIsAPrivateSharedCopy) {
    Gradient g = Gradient::Radial(1, 2, 3, 4, 5, 6);
    g.AddColorStop(0, Rgba(1, 2, 3, 1));
    Paint p = Paint::FromGradient(g);
    g.AddColorStop(1, Rgba(4, 5, 6, 1));
    ASSERT_TRUE(p.gradient);
    EXPECT_EQ(p.kind, Paint::kGradient);
    EXPECT_EQ(p.gradient->stops.size(), 1u);
    EXPECT_TRUE(p.gradient->radial);
    EXPECT_EQ(p.gradient->r1, 6);
    ExpectColour(p.color, 0, 0, 0, 1);

    Paint copy = p;
    EXPECT_EQ(copy.gradient.get(), p.gradient.get());
    EXPECT_EQ(p.gradient.use_count(), 2);
    Paint moved = std::move(copy);
    EXPECT_EQ(p.gradient.use_count(), 2);

    Paint solid = Paint::Solid(Rgba(255, 0, 0, 0.5));
    EXPECT_EQ(solid.kind, Paint::kSolid);
    EXPECT_FALSE(solid.gradient);
    EXPECT_EQ(solid.image, -1);
    Paint pattern = Paint::Pattern(3);
    EXPECT_EQ(pattern.kind, Paint::kPattern);
    EXPECT_EQ(pattern.image, 3);
    ExpectColour(pattern.color, 0, 0, 0, 1);
}
