/*
 * Checks colours, gradient ramp rows, ramp keys and paints as plain values, without drawing
 * anything. Ramp rows are compared with texels worked out by hand, then with an interpolation
 * written out in the test that rounds through std::round, and last with MakeRampRowPlain, byte for
 * byte. Random gradients come from small generators with fixed seeds, so the gradient number in a
 * failure leads back to the same gradient when the same build runs again. The only state that
 * outlives a test is the AVX2 switch, which the last test turns off and must turn on again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Paint.h"

using namespace Vorn::Canvas2D;

namespace {

// Compares within a few units in the last place, not bit for bit. The EXPECT forms don't stop at a
// failure, so one call reports each channel that is wrong.
void ExpectColour(const Rgba& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

// Widens the bytes to int so that failures print numbers, not characters. j must be in 0..255.
std::array<int, 4> Texel(const RampRow& row, int j) { return {row[j * 4], row[j * 4 + 1], row[j * 4 + 2], row[j * 4 + 3]}; }

}  // namespace

// Short and long texts get no special reading: "#FFF" is 0x000FFF, so red 0, green 15, blue 255,
// and "#FF000080" keeps its low 24 bits, so blue 128. Parsing ends at the first character that
// isn't a hex digit, which leaves 0x12 from "12g456".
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

// Halves round away from zero: 0.5 * 255 = 127.5 becomes 128, and 0.1 * 255 = 25.5 becomes 26.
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
    // The stop lies at 0.3 * 255 = 76.5, so texel 0 is before it and the others past it; both
    // sides take its colour.
    for (int j : {0, 77, 200, 255}) EXPECT_EQ(Texel(single, j), (std::array<int, 4>{10, 20, 30, 255}));

    Gradient ascending = Gradient::Linear(0, 0, 1, 0), descending = ascending;
    ascending.AddColorStop(0, blue).AddColorStop(1, red);
    descending.AddColorStop(1, red).AddColorStop(0, blue);
    // The descending list fails the order check in MakeRampRowInto and goes through the sorting
    // loop, while the ascending one is built in runs. Both have to give the same bytes.
    EXPECT_EQ(MakeRampRow(ascending), MakeRampRow(descending));
    RampRow blend = MakeRampRow(ascending);
    EXPECT_EQ(Texel(blend, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Texel(blend, 255), (std::array<int, 4>{255, 0, 0, 255}));
    // Level 51 / 255 = 0.2, so red is 0.2 * 255 = 51 and blue 0.8 * 255 = 204.
    EXPECT_EQ(Texel(blend, 51), (std::array<int, 4>{51, 0, 204, 255}));

    Gradient hard = Gradient::Linear(0, 0, 1, 0);
    hard.AddColorStop(0.5, black).AddColorStop(0.5, white);
    RampRow edge = MakeRampRow(hard);
    for (int j = 0; j < 256; ++j) {
        // Level 127 / 255 is just under 0.5 and takes the first stop; 128 / 255 is just over and
        // takes the last. No texel is blended between two stops at one offset.
        int v = j < 128 ? 0 : 255;
        ASSERT_EQ(Texel(edge, j), (std::array<int, 4>{v, v, v, 255})) << j;
    }

    Gradient four = Gradient::Linear(0, 0, 1, 0);
    four.AddColorStop(0, red).AddColorStop(0.5, black).AddColorStop(0.5, white).AddColorStop(1, blue);
    RampRow runs = MakeRampRow(four);
    EXPECT_EQ(Texel(runs, 0), (std::array<int, 4>{255, 0, 0, 255}));
    // Level 64 / 255 is about 0.502 of the way from red at 0 to black at 0.5, leaving 255 - 128 =
    // 127.
    EXPECT_EQ(Texel(runs, 64)[0], 127);
    EXPECT_LE(Texel(runs, 127)[0], 1);
    EXPECT_GE(Texel(runs, 128)[0], 254);
    EXPECT_EQ(Texel(runs, 128)[2], 255);
    EXPECT_EQ(Texel(runs, 255), (std::array<int, 4>{0, 0, 255, 255}));

    // Texels are premultiplied.
    Gradient faint = Gradient::Linear(0, 0, 1, 0);
    faint.AddColorStop(0, Rgba(255, 255, 0, 0.5));
    // Alpha 0.5 is first quantised to 128 / 255, so full red and green premultiply to 128 as well.
    EXPECT_EQ(Texel(MakeRampRow(faint), 9), (std::array<int, 4>{128, 128, 0, 128}));

    // Offsets outside 0..1 only move where the interpolation happens.
    Gradient wide = Gradient::Linear(0, 0, 1, 0);
    wide.AddColorStop(-1, black).AddColorStop(2, white);
    // Level 0 is a third of the way from -1 to 2, so 255 / 3 = 85; level 1 is two thirds, so 170.
    EXPECT_EQ(Texel(MakeRampRow(wide), 0)[0], 85);
    EXPECT_EQ(Texel(MakeRampRow(wide), 255)[0], 170);
}

TEST(Ramp, KeyDependsOnStopsOnly) {
    Gradient a = Gradient::Linear(0, 0, 10, 0);
    a.AddColorStop(0.25, Rgba(255, 0, 0, 1)).AddColorStop(1, Rgba(0, 128, 0, 0.5));
    EXPECT_EQ(RampKey(a), "0.2500:255,0,0,255;1.0000:0,128,0,128;");
    Gradient b = Gradient::Radial(5, 5, 1, 7, 7, 30);
    // Only the stops are copied, so the two gradients differ in kind and coordinates and must
    // still share a key.
    b.stops = a.stops;
    EXPECT_EQ(RampKey(a), RampKey(b));
    EXPECT_EQ(RampKey(Gradient::Linear(0, 0, 1, 1)), "");
}

TEST(Ramp, KeyBytesAreEqualExactlyWhenTheTextsAre) {
    auto one = [](float offset, Rgba colour) {
        Gradient g;
        g.stops.push_back({offset, colour});
        return g;
    };
    const Rgba red(255, 0, 0, 1);
    // 0.03125 scales to 312.5 and goes to the even 312, matching 0.0312; 0.09375 scales to 937.5
    // and goes to 938, matching 0.0938. The sign survives rounding to zero, so -0.00001 matches
    // -0.0 but not 0.0.
    std::vector<Gradient> all = {
        one(0.03125f, red), one(0.0312f, red), one(0.0313f, red),  // 312.5 exactly: ties to even
        one(0.09375f, red), one(0.0938f, red), one(0.0937f, red),
        one(0.0f, red), one(-0.0f, red), one(-0.00001f, red), one(0.00001f, red),
        one(INFINITY, red), one(-INFINITY, red), one(NAN, red), one(-NAN, red),
        one(1e30f, red), one(std::nextafter(1e30f, 2e30f), red),
        one(0.5f, Rgba::Floats(0.5f / 255, 0, 0, 1)), one(0.5f, Rgba::Floats(0.49f / 255, 0, 0, 1)),
        one(0.5f, Rgba::Floats(1, 0, 0, 0.999f)),
    };
    // Nearby offsets and colours in many short lists, so that equal and unequal texts both come up.
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 300; ++i) {
        Gradient g;
        // One to three stops. Offsets step by an eighth of the key's last decimal place, so
        // neighbours often round alike. Red times 255 steps by 0.1275, so steps 0 to 3 round to 0
        // and steps 4 to 7 to 1.
        for (uint32_t k = 0, n = 1 + next() % 3; k < n; ++k)
            g.stops.push_back({0.5f + static_cast<float>(next() % 64) * 0.0000125f,
                               Rgba::Floats(static_cast<float>(next() % 8) / 2000, 0.25f, 1, 1)});
        all.push_back(g);
    }
    std::string x, y;
    for (const Gradient& a : all)
        for (const Gradient& b : all) {
            RampKeyBytes(a, x);
            RampKeyBytes(b, y);
            // Comparing the two equalities catches both errors: byte keys that differ for equal
            // texts, and byte keys that match for different ones.
            ASSERT_EQ(x == y, RampKey(a) == RampKey(b)) << RampKey(a) << " and " << RampKey(b);
        }
}

TEST(Ramp, TexelsMatchTheLibraryRounding) {
    // The texels as the library's round makes them, against MakeRampRow's own rounding.
    auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::round(v * 255.0), 0.0, 255.0)); };
    uint32_t seed = 11;
    // The shift leaves 24 bits, which a float holds exactly, so the result is at least 0 and stays
    // below 1.
    auto next = [&] { return static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f; };
    for (int i = 0; i < 200; ++i) {
        Gradient g;
        // One to five stops, with offsets from -0.2 to 1.2. Red and alpha reach a little outside
        // 0..1 so that the clamp works at both ends.
        for (int k = 0; k < 1 + i % 5; ++k)
            g.AddColorStop(next() * 1.4 - 0.2, Rgba::Floats(next() * 1.2f - 0.1f, next(), next(), next() * 1.1f - 0.05f));
        const RampRow row = MakeRampRow(g);
        std::vector<ColorStop> stops = g.stops;
        // The sort has to be stable: stops at equal offsets keep the order they were added in,
        // which decides the colour on each side of a hard edge.
        std::stable_sort(stops.begin(), stops.end(), [](const ColorStop& p, const ColorStop& q) { return p.offset < q.offset; });
        for (int j = 0; j < kRampTexels; ++j) {
            const float l = j / 255.0f;
            Rgba c;
            if (l <= stops.front().offset) c = stops.front().color;
            else if (l >= stops.back().offset) c = stops.back().color;
            else
                for (size_t k = 1; k < stops.size(); ++k) {
                    // Skips to the first stop at or past the level; the stop before it is the
                    // other end of the blend.
                    if (!(l <= stops[k].offset)) continue;
                    const float o0 = stops[k - 1].offset, o1 = stops[k].offset, f = o0 < o1 ? (l - o0) / (o1 - o0) : 1.0f;
                    const Rgba& a = stops[k - 1].color;
                    const Rgba& b = stops[k].color;
                    // Keep these float operations in the same order as the ramp code. A rearranged
                    // formula can round differently and move a byte.
                    c = Rgba::Floats(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f);
                    break;
                }
            // The product of two floats is exact in a double; multiplied as floats it could round
            // across a half and give another byte.
            const std::array<int, 4> want = {byte(double(c.r) * c.a), byte(double(c.g) * c.a), byte(double(c.b) * c.a), byte(c.a)};
            ASSERT_EQ(Texel(row, j), want) << "gradient " << i << " texel " << j;
        }
    }
}

TEST(Paint, GradientIsAPrivateSharedCopy) {
    Gradient g = Gradient::Radial(1, 2, 3, 4, 5, 6);
    g.AddColorStop(0, Rgba(1, 2, 3, 1));
    Paint p = Paint::FromGradient(g);
    g.AddColorStop(1, Rgba(4, 5, 6, 1));
    // An ASSERT, because the lines below dereference the pointer.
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
    // The move hands over copy's reference, so the owners are p and moved and the count stays at
    // 2.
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

TEST(Ramp, RunsMatchTheTexelByTexelLoop) {
    // Ordered stops take the run-by-run path (with AVX2 where the processor has it, and without);
    // these lists are mostly ordered (so they do), with
    // equal offsets, offsets outside 0..1 and on texel levels exactly, channels outside 0..1,
    // infinities and NaNs in the colours, channels on rounding halves, and lists long enough to
    // take the plain loop again.
    uint32_t seed = 5;
    auto next = [&] { return static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f; };
    const float odd[] = {NAN, INFINITY, -INFINITY, -0.0f, 1e30f, -1e-30f};
    for (int i = 0; i < 3000; ++i) {
        Gradient g;
        // 17 to 19 stops exceed kFastStops and take the plain loop; the other lists have 1 to 7.
        const int n = i % 23 == 0 ? 17 + i % 3 : 1 + i % 7;
        std::vector<float> offsets;
        for (int k = 0; k < n; ++k) {
            const float pick = next();
            // A fifth of the picks land exactly on a texel level, made by the same float division
            // as the ramp's levels so that the <= and >= comparisons meet equality. A tenth repeat
            // the previous offset, if there is one.
            float o = pick < 0.2f ? static_cast<float>(static_cast<int>(next() * 256)) / 255.0f
                                  : (pick < 0.3f && !offsets.empty() ? offsets.back() : next() * 1.4f - 0.2f);
            if (i % 97 == 0 && k == 1) o = NAN;
            offsets.push_back(o);
        }
        if (i % 5 != 0) std::sort(offsets.begin(), offsets.end());
        for (int k = 0; k < n; ++k) {
            Rgba c = Rgba::Floats(next() * 1.2f - 0.1f, next(), next(), next() * 1.1f - 0.05f);
            // Neighbouring stops get successive entries, so blends run between unlike odd values,
            // such as NaN to infinity.
            if (i % 41 == 0) c.g = odd[(i / 41 + k) % 6];
            if (i % 43 == 0) c.a = odd[(i / 43 + k) % 6];
            // Channels whose premultiplied bytes land on halves and just either side of them.
            if (i % 29 == 0) {
                // With alpha 1, 0.5 gives 127.5; with alpha 0.5, 1.0 gives 127.5 and 1 / 255 about
                // 0.5. Floats doesn't quantise alpha, so 0.5 stays exact.
                const float onHalves[] = {0.5f, 1.0f, 1 / 255.0f, std::nextafter(1 / 255.0f, 0.0f), 127.5f / 255,
                                          std::nextafter(0.5f / 255, 1.0f), 3 / 510.0f};
                c.r = onHalves[(i / 29 + k) % 7], c.b = onHalves[(i / 29 + k + 3) % 7];
                c.a = k % 2 ? 0.5f : 1.0f;
            }
            g.AddColorStop(offsets[k], c);
        }
        const RampRow plain = MakeRampRowPlain(g);
        ASSERT_EQ(MakeRampRow(g), plain) << "gradient " << i;
        UseWideRampRows(false);
        const RampRow narrow = MakeRampRow(g);
        // Turned back on before the ASSERT below, which leaves the test when it fails and would
        // otherwise leave the switch off for whatever runs next.
        UseWideRampRows(true);
        ASSERT_EQ(narrow, plain) << "gradient " << i << " without AVX2";
    }
}
