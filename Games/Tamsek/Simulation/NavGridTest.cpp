// Breadth-first grid paths and the patio reachability test.
#include "Games/Tamsek/Simulation/NavGrid.h"

#include <gtest/gtest.h>

#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace Tamsek {
namespace {

// A 4 x 4 m floor with a wall x in [1.5, 2.5] for y below 3.
bool Wall(Point p) { return p.x >= 1.5f && p.x <= 2.5f && p.y < 3.0f; }
bool Open(Point) { return false; }

TEST(NavGrid, PathsAroundWallsAndTheirEdges) {
    std::vector<Point> path;
    NavGrid(path, {0, 0}, {4, 4}, {0.5f, 0.5f}, {3.5f, 0.5f}, 0.125f, Wall);
    ASSERT_FALSE(path.empty());
    EXPECT_FLOAT_EQ(path.back().x, 3.5f);
    EXPECT_FLOAT_EQ(path.back().y, 0.5f);
    for (const Point& p : path) EXPECT_FALSE(Wall(p));
    for (size_t i = 1; i < path.size() - 1; ++i)
        EXPECT_LE(std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y), 0.1265f);

    // Narrower than one cell still gives a column; reversed bounds give nothing.
    NavGrid(path, {0, 0}, {0.05f, 1}, {0, 0}, {0, 1}, 0.125f, Open);
    EXPECT_EQ(path.size(), 8u + 1u);
    NavGrid(path, {1, 0}, {0.8f, 1}, {1, 0}, {1, 1}, 0.125f, Open);
    EXPECT_TRUE(path.empty());

    // A start inside the wall snaps to the nearest free point; a goal far from any free point fails.
    NavGrid(path, {0, 0}, {4, 4}, {2.0f, 1.0f}, {3.5f, 3.5f}, 0.125f, Wall);
    EXPECT_FALSE(path.empty());
    NavGrid(path, {0, 0}, {4, 4}, {0.5f, 0.5f}, {2.0f, 1.0f}, 0.125f, Wall);
    EXPECT_TRUE(path.empty());

    // Start and goal in the same cell: only the exact goal, or nothing when it is blocked.
    NavGrid(path, {0, 0}, {4, 4}, {0.5f, 0.5f}, {0.52f, 0.51f}, 0.125f, Open);
    ASSERT_EQ(path.size(), 1u);
    EXPECT_FLOAT_EQ(path[0].x, 0.52f);
    NavGrid(path, {0, 0}, {4, 4}, {1.45f, 0.5f}, {1.5f, 0.5f}, 0.125f, Wall);
    EXPECT_TRUE(path.empty());

    // Too many points.
    NavGrid(path, {0, 0}, {40, 40}, {0, 0}, {1, 1}, 0.125f, Open);
    EXPECT_TRUE(path.empty());
}

TEST(PatioReach, DoorwayBlockedAndSizeLimit) {
    DataSet d = Testing::Shipped("test_patio");
    auto sim = MakeSim();
    sim->StartShift(d, 1, {}, 1, nullptr);
    ASSERT_TRUE(sim->kitchen.exterior);
    EXPECT_TRUE(sim->IsPatioReachable());
    // A counter across the patio doorway.
    Station block = sim->stations[Testing::StationOf(*sim, "counter_a")];
    block.id = static_cast<int32_t>(sim->stations.size());
    block.position = {sim->kitchen.x1 + 0.3f, sim->kitchen.y1 + sim->kitchen.patioDoorOffset};
    sim->stations.push_back(block);
    EXPECT_FALSE(sim->IsPatioReachable());
    sim->stations.pop_back();

    sim->kitchen.exterior = false;
    EXPECT_TRUE(sim->IsPatioReachable());
    sim->kitchen.exterior = true;
    sim->kitchen.x1 = sim->kitchen.x0 + 40;
    sim->kitchen.y1 = sim->kitchen.y0 + 40;
    EXPECT_FALSE(sim->IsPatioReachable());
}

}  // namespace
}  // namespace Tamsek
