// The lake ring and its cells, the harbour, the pier's crates and the boat's glide.
#include <gtest/gtest.h>

#include <cmath>

#include "Games/Nivo/Art/ArtFixture.h"

using namespace Nivo::Draw;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Near;
using Nivo::Testing::Px;
using Vorn::Canvas2D::Context;

namespace {

class Water : public ArtFixture {
protected:
    void Cell(double f, int index = 0) {
        Render([=](Context& c) { LakeCell(c, 0, 0, f * 40, 40, index); }, 128, 128, 2);
    }
    // Alpha where crack k and crack k + 3 (0.017 rad apart) would both lie, near their far ends.
    int CrackAlpha(double f, int k) const {
        const double m = 30 * f + 18;
        double sx = 0, sy = 0;
        for (int j : {k, k + 3}) {
            const double t = 2.1 * j;
            const double mx = std::cos(t) * m / 2 + 6 * std::sin(3.1 * j), my = std::sin(t) * m / 2;
            const double ex = std::cos(t + 0.3) * m, ey = std::sin(t + 0.3) * m;
            sx += (mx + 0.85 * (ex - mx)) / 2, sy += (my + 0.85 * (ey - my)) / 2;
        }
        return At(sx, sy).a;
    }
};

TEST_F(Water, CellsCrackThenBreak) {
    Cell(0.1);
    EXPECT_EQ(Painted(), 0);
    Cell(0.97);
    EXPECT_GT(Painted(), 100);
    EXPECT_EQ(At(0, 15).a, 0);  // no hole yet
    for (double f : {1.0, 1.6}) {
        Cell(f);
        EXPECT_NEAR(At(0, 15).a, 140, 3) << f;  // the hole, 22 units from its centre downwards
    }
}

TEST_F(Water, CrackCountGrowsWithWear) {
    // Crack k + 3 runs beside crack k: where two overlap the alpha doubles up.
    struct Case {
        double f;
        int cracks;
    };
    for (const Case& c : {Case{0.15, 2}, Case{0.5, 4}, Case{0.969, 6}}) {
        Cell(c.f);
        const double a = std::clamp(0.55 * c.f + 0.25, 0.0, 1.0) * 255;
        const double doubled = (1 - (1 - a / 255) * (1 - a / 255)) * 255;
        for (int k = 0; k < 3; ++k) {
            const int alpha = CrackAlpha(c.f, k);
            const double expected = k < c.cracks - 3 ? doubled : (k < c.cracks ? a : 0);
            EXPECT_NEAR(alpha, expected, 12) << c.f << " crack " << k;
        }
    }
}

TEST_F(Water, PierCratesOnePerFourLogsUpToSix) {
    const auto& tuning = Nivo::LiveTuning();
    const double px = tuning.harbour_pier_x, py = tuning.harbour_pier_y;
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {12, 3}, {13, 4}, {21, 6}, {80, 6}};
    for (const auto& [logs, crates] : cases) {
        Render([logs](Context& c) { Pier(c, logs); }, 128 - px * 1.5, 240 - py * 1.5, 1.5);
        int shown = 0;
        for (int j = 0; j < 6; ++j) {
            const double x = 18 * (j % 3) - 18, base = -24 - 16 * (j / 3);
            shown += Near(At(px + x, py + base - 2.5), 0xB07A4A, 3);  // clear of the diagonals
        }
        EXPECT_EQ(shown, crates) << logs;
    }
}

TEST_F(Water, TheBoatGlidesInAndRests) {
    const auto& tuning = Nivo::LiveTuning();
    const double px = tuning.harbour_pier_x, py = tuning.harbour_pier_y;
    // The hull's stripe at its place: 600 units out before arriving, 90 right of the pier after.
    const std::pair<double, double> cases[] = {{-1, 690}, {0, 690}, {1, 90}, {5, 90}, {0.5, 90 + 600 * 0.125}};
    for (const auto& [arrival, offset] : cases) {
        Render([arrival](Context& c) { Boat(c, arrival, 0); }, 128 - (px + offset) * 0.5, 128 - (py - 130) * 0.5, 0.5);
        EXPECT_TRUE(Near(At(px + offset, py - 130 - 11.5), 0xB5473A, 3)) << arrival;
        EXPECT_TRUE(Near(At(px + offset - 20, py - 130 - 2), 0x2E4A5C, 3)) << arrival;
    }
}

TEST_F(Water, NoHarbourWhenTheViewLiesBelowTheSea) {
    const double S = Nivo::LiveTuning().harbour_sea_y;
    Render([S](Context& c) { Harbour(c, -200, 200, S + 1, 3); }, 128, 128 - S * 0.5, 0.5);
    EXPECT_EQ(Painted(), 0);
    Render([S](Context& c) { Harbour(c, -200, 200, S - 300, 3); }, 128, 128 - S * 0.5, 0.5);
    EXPECT_GT(Painted(), 5000);
    EXPECT_EQ(At(0, S - 100).a, 255);  // open water above the sea line
}

TEST_F(Water, TheLakeRingLiesBetweenIslandAndShore) {
    const auto& tuning = Nivo::LiveTuning();
    const double Ro = tuning.lake_shore_r, k = 100 / (Ro + 16);
    Render([](Context& c) { LakeSurface(c); }, 128, 128, k);
    EXPECT_EQ(At(0, 0).a, 255);
    EXPECT_EQ(At(Ro + 10, 0).a, 255);  // the snow rim
    EXPECT_EQ(At(Ro + 24, 0).a, 0);
}

}  // namespace
