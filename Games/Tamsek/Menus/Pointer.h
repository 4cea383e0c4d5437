#pragma once
// Point-and-click and touch play: what lies under the pointer, a walking route around counters
// and walls on a 0.16 m grid, the walk that drives the local chef there and presses its action
// once on arrival, and the on-screen stick and hand buttons. The session owns these records and
// its members (Pointer.cpp, TouchControls.cpp) fill and read them.
//
// Floor points are (x, y) in metres, as the Sim's. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "Games/Tamsek/Session/ScreenRecords.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

// Entry parameter t (0..1) of the segment origin + t * direction into the box; 2 when it misses.
float RayHitsBox(const float origin[3], const float direction[3], const float boxMin[3], const float boxMax[3]);

// The route planner's grid over the kitchen (and its patio): cells 0.16 m apart whose walkable
// state is asked of the Sim at most once per planning.
class RouteGrid {
public:
    RouteGrid(const Sim& sim, float chefRadius, const std::function<bool(Point, Point)>& straight);
    bool IsWalkable(int32_t cell);
    int32_t NearestCell(Point p, bool needLine);
    // The grid path (cell centres, start to goal); empty when there is none.
    std::vector<Point> Search(int32_t start, int32_t goal);
    Point Centre(int32_t cell) const;
    bool Inside(Point p, float margin) const;

    int32_t width = 0, height = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

private:
    const Sim& sim_;
    float radius_;
    const std::function<bool(Point, Point)>& straight_;
    std::vector<int8_t> walkable_;
};

}  // namespace Tamsek
