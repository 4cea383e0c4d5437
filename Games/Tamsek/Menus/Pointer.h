#pragma once
// Point-and-click and touch play: what lies under the pointer, a walking route around counters
// and walls on a 0.16 m grid, the walk that drives the local chef there and presses its action
// once on arrival, and the on-screen stick and hand buttons (TouchControls.h). The session owns
// these records and fills and reads them.
//
// Floor points are (x, y) in metres, as the Sim's. Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Games/Tamsek/Data/KitchenGeometry.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

// Aim ids beside station indices.
enum PointerAim : int32_t {
    AimFloorSpot = 1000, AimBreaker = 2000, AimExtinguisher = 2001, AimKid = 2002, AimMachine = 2003, AimSpill = 2004,
    AimTable = 2100,
};

// What lies under the pointer: an aim id (-1 bare floor), the floor points from which it can be
// used, where it is, and the pointer's own point on the floor.
struct PointerPick {
    int32_t target = -1;
    std::vector<Point> goals;
    Point anchor;
    Point floor;
};
using PointerTarget = PointerPick;

struct PointerWalk {
    bool active = false;
    bool leftHand = false;
    bool acted = false;
    bool allowed = false;
    bool sawBusy = false;
    int32_t target = -1;
    Point goal, anchor;
    std::vector<Point> route;
    size_t next = 0;
    float elapsed = 0, stuck = 0, holdTime = 0;
    Point lastPos;
    int64_t actTick = 0;
    int64_t statusExpiry = 0;
};

struct PointerHighlight {
    int32_t target = -1;
    Point anchor;
};

struct PointerHold {
    bool pressing = false, fired = false;
    float held = 0;
    Point press;  // window pixels
    PointerPick pick;
};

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
