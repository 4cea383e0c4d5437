// Coat patterns: clipped to the torso, plain and unused kinds leave nothing behind, the animated
// ones show their passing shapes only inside their windows.
#include <gtest/gtest.h>

#include <cmath>

#include "Games/Nivo/Art/ArtFixture.h"

using namespace Nivo::Draw;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Near;
using Nivo::Testing::Px;
using Nivo::Testing::Rgb;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Rgba;

namespace {

constexpr int kKinds[] = {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};

class CoatPatterns : public ArtFixture {
protected:
    // The torso fills most of the target: 5 device pixels a unit.
    void Paint(int kind, double t, bool behind = false, Rgba coat = Rgba::FromHex("203040", 1),
               Rgba pat = Rgba::FromHex("F0D060", 1)) {
        Render([&](Context& c) { PaintCoatPattern(c, kind, coat, pat, t, behind); }, 128, 240, 5);
    }
    // Inside the torso's rounded rectangle grown by a little under a pixel of edge blending.
    static bool InTorso(double x, double y) {
        const double m = 0.3, r = 10 + m;
        const double x0 = -14 - m, x1 = 14 + m, y0 = -44 - m, y1 = -13 + m;
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return std::hypot(x - cx, y - cy) <= r;
    }
    int PaintedOutsideTorso() const {
        int outside = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (Device(x, y).a != 0 && !InTorso((x + 0.5 - 128) / 5, (y + 0.5 - 240) / 5)) ++outside;
        return outside;
    }
    int Brightness(double ux, double uy) const {
        const Px p = At(ux, uy);
        return p.r + p.g + p.b;
    }
};

TEST_F(CoatPatterns, NothingShowsOutsideTheTorso) {
    for (int kind : kKinds)
        for (double t : {0.0, 0.13, 1.7, 3.3, 9.99}) {
            Paint(kind, t, kind == 4 && t > 3);
            EXPECT_EQ(PaintedOutsideTorso(), 0) << "kind " << kind << " at " << t;
        }
    Paint(1, 0);
    EXPECT_GT(Painted(), 1000);  // the stripes do show
}

TEST_F(CoatPatterns, PlainLeavesTheCanvasAlone) {
    Render([](Context& c) {
        c.BeginPath();
        c.MoveTo(1, 2), c.LineTo(3, 4);
        const auto path = c.subpaths.size();
        const auto points = c.subpaths.back().points;
        PaintCoatPattern(c, CoatPattern::plain, Rgba::FromHex("203040", 1), Rgba::FromHex("F0D060", 1), 1, false);
        EXPECT_EQ(c.subpaths.size(), path);
        EXPECT_EQ(c.subpaths.back().points, points);
        EXPECT_TRUE(c.stateStack.empty());
        EXPECT_TRUE(c.clipPolygon.empty());
    });
    EXPECT_EQ(Painted(), 0);
}

TEST_F(CoatPatterns, UnusedKindsOnlySaveClipAndRestore) {
    for (int kind : {6, 7, 8, 9, 23, -1}) {
        Render([kind](Context& c) {
            c.BeginPath();
            c.MoveTo(1, 2), c.LineTo(3, 4);
            PaintCoatPattern(c, kind, Rgba::FromHex("203040", 1), Rgba::FromHex("F0D060", 1), 1, false);
            // The clip's path (the torso) is left current, the state is back as it was.
            ASSERT_FALSE(c.subpaths.empty());
            const auto& torso = c.subpaths.front().points;
            ASSERT_GT(torso.size(), 8u);
            for (const auto& p : torso) {
                EXPECT_GE(p.x, 128 - 14 * 5 - 0.01);
                EXPECT_LE(p.y, 240 - 13 * 5 + 0.01);
            }
            EXPECT_TRUE(c.stateStack.empty());
            EXPECT_TRUE(c.clipPolygon.empty());
        }, 128, 240, 5);
        EXPECT_EQ(Painted(), 0) << kind;
    }
}

TEST_F(CoatPatterns, NordicBandSitsAUnitHigherFromBehind) {
    Paint(CoatPattern::nordic, 0, false);
    EXPECT_EQ(At(-5, -36.5).a, 0);
    EXPECT_TRUE(Near(At(-5, -35.5), 0xF0D060, 4));
    EXPECT_TRUE(Near(At(-5, -28.8), 0xF0D060, 4));
    Paint(CoatPattern::nordic, 0, true);
    EXPECT_TRUE(Near(At(-5, -36.5), 0xF0D060, 4));
    EXPECT_EQ(At(-5, -28.8).a, 0);
}

// Each passing shape shows at its place inside its window and not outside it.
TEST_F(CoatPatterns, PassingShapesShowOnlyInTheirWindows) {
    struct Window {
        int kind;
        double in, out;  // times inside and outside the window
        double x, y;     // where the shape is at the inside time
    };
    // galaxy: frac(0.23 t) < 0.12, star at u = 0.5; comet: frac(0.28 t) < 0.55, head at u = 0.5;
    // storm: frac(0.31 t) < 0.09, the flash over the whole torso.
    const double galaxyIn = 0.06 / 0.23, cometIn = 0.275 / 0.28, stormIn = 0.01 / 0.31;
    const Window windows[] = {
        {CoatPattern::galaxy, galaxyIn, galaxyIn + 0.6, 26 * 0.5 - 14, 14 * 0.5 - 43},
        {CoatPattern::galaxy, galaxyIn + 1 / 0.23, galaxyIn + 1 / 0.23 + 0.6, 26 * 0.5 - 14, 14 * 0.5 - 43},
        {CoatPattern::comet, cometIn, cometIn + 1.5, 42 * 0.5 - 20, 30 * 0.5 - 46},
        {CoatPattern::storm, stormIn, stormIn + 0.25, -10, -16},
        {CoatPattern::storm, stormIn + 1 / 0.31, stormIn + 1 / 0.31 + 0.25, -10, -16},
    };
    for (const Window& w : windows) {
        Paint(w.kind, w.in);
        const int shown = Brightness(w.x, w.y);
        Paint(w.kind, w.out);
        const int hidden = Brightness(w.x, w.y);
        EXPECT_GT(shown, hidden + 100) << "kind " << w.kind << " at " << w.in;
    }
    // The storm's lightning lasts 0.09 of its 1/0.31 s cycle: sample the cycle.
    int flashes = 0;
    for (int i = 0; i < 100; ++i) {
        Paint(CoatPattern::storm, 0.005 + i / 31.0, false, Rgba::FromHex("000000", 1), Rgba::FromHex("000000", 1));
        flashes += Brightness(-10, -16) > 100;
    }
    EXPECT_GE(flashes, 5);
    EXPECT_LE(flashes, 13);
}

TEST_F(CoatPatterns, EmberLeavesTheShadingAfterItOpaque) {
    for (double t : {0.0, 0.7, 2.2}) {
        PersonStyle s;
        BaseStyle(s);
        s.pattern = CoatPattern::ember;
        s.time = t;
        Render([&](Context& c) { Person(c, 0, 0, s); }, 128, 230, 3);
        EXPECT_TRUE(Near(At(10, -25), Rgb(Shade(s.coat, -0.13)), 2)) << t;
        EXPECT_EQ(canvas->globalAlpha, 1);
    }
}

}  // namespace
