// The patio audit's own flood fill, and the audit failing (not crashing) on a kitchen whose
// patio doorway is walled in.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Tests/EditedKitchenRoot.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/ReachGrid.h"
#include "Games/Tamsek/Tests/Runner.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace {

using namespace Tamsek;
using namespace Tamsek::Tests;
namespace fs = std::filesystem;

// A 2 x 1 m kitchen (the grid adds 5 m of patio east and 0.5 m north) split by a wall at x = 1.
bool SplitKitchen(Point p) {
    const float r = 0.1f;
    if (p.x - r < 0 || p.x + r > 7 || p.y - r < 0 || p.y + r > 1.5f) return true;
    return p.x + r > 0.9f && p.x - r < 1.1f;
}

TEST(PatioReachGrid, AWallSplitsTheFloorAndNoCellLinksAcrossARowEnd) {
    const ReachGrid grid(0, 0, 2, 1, {0.4f, 0.6f}, SplitKitchen);
    EXPECT_EQ(grid.Columns(), 1 + 56);
    EXPECT_EQ(grid.Rows(), 1 + 12);
    EXPECT_TRUE(grid.Reached({0.5f, 0.5f}));
    EXPECT_FALSE(grid.Reached({1.6f, 0.5f})) << "the far side of the wall";
    EXPECT_FALSE(grid.Reached({6.5f, 1.0f}));
    // Every row's last cell is free floor on the far side: a wrap from the next row's first cell
    // (index + 1 past a row end) would reach it.
    for (int row = 0; row < grid.Rows(); ++row) {
        const int last = row * grid.Columns() + grid.Columns() - 1;
        EXPECT_FALSE(SplitKitchen(grid.Centre(last)) && grid.CellReached(last)) << "row " << row;
    }
    for (int i = 0; i < grid.Columns() * grid.Rows(); ++i)
        if (grid.CellReached(i)) EXPECT_LT(grid.Centre(i).x, 1.0f) << "cell " << i;
    // The seed counts even when it lies inside something, and cells just 0.25 m away do not.
    const ReachGrid walled(0, 0, 2, 1, {1.0f, 0.5f}, SplitKitchen);
    EXPECT_EQ(walled.ReachedCount(), 1u);
    EXPECT_TRUE(walled.Reached({1.0f, 0.74f}));
    EXPECT_FALSE(walled.Reached({1.0f, 0.75f}));
}

TEST(PatioReachGrid, APatioPassGridOverTheLastDayTakesUnderFiftyMilliseconds) {
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    DataSet data;
    DataSet::Load(data, MakeSpec(), "shifts/q06.lua");
    Sim sim;
    sim.StartShift(data, 8, {}, 550, nullptr);
    const Kitchen& k = sim.Layout();
    double best = 1e9;
    size_t reached = 0;
    // This thread's processor time, which other work on a busy machine does not stretch.
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    for (int i = 0; i < 3; ++i) {
        const double start = cpuMs();
        const ReachGrid grid(k.x0, k.y0, k.x1, k.y1, sim.chefs[0].position,
                             [&](Point p) { return sim.IsBlocked(p, data.chefRadius); });
        best = std::min(best, cpuMs() - start);
        reached = grid.ReachedCount();
    }
    std::printf("patio reach grid: %zu cells reached, %.2f ms\n", reached, best);
    EXPECT_GT(reached, 1000u);
    EXPECT_LT(best, 50.0);
}

class WalledDoorway : public EditedKitchenRoot {
protected:
    // A wall right inside the patio door (y 4.2 to 6.2 in the 10 x 7 m qada kitchen).
    void SetUp() override {
        Edit("tamsek-walled", "id = \"qada\", width = 10, height = 7, exterior = true,",
             " walls = { { 9.2, 3.9, 9.9, 6.5 } },");
    }
};

TEST_F(WalledDoorway, FailsTheExitCheckAndTheRun) {
    std::string out;
    const int failed =
        RunEdited({{"PatioAudit", [](const SuiteInputs& in) { PatioAudit(*in.spec, in.check); }, true, false}}, out);
    EXPECT_GT(failed, 0);
    EXPECT_NE(out.find("  FAIL all crew layouts have a real reachable exit and repair tools\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("  FAIL exception"), std::string::npos) << out;
    EXPECT_NE(out.find(" checks passed.\n"), std::string::npos);
}

}  // namespace
