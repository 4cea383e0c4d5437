#pragma once
// Geometry shared by everything that reasons about a kitchen layout: its solid rectangles, the
// queue routes and walking points of guests, a guest's looks and where a station may stand.
// Pure functions of their inputs; the guest is passed as the few fields these read, so the data
// layer needs nothing of the simulation.
#include <cstdint>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"

namespace Tamsek {

// Approach point, corner and waiting spot of one queue slot.
struct QueueRoute {
    Point p0, p1, p2;
};

// What the path and look queries read of a guest.
struct GuestFields {
    int32_t id = -1;
    int32_t kind = 0;
    int32_t slot = 0;
    float progress = 0;  // 0 at the start of its route, 1 at its spot
    int32_t table = -1;  // negative: queues at the counter
};

struct GuestLook {
    int32_t variant = 0;
    Color body;
    Color hair;
    int32_t style = 0;
    float height = 1;
    float width = 1;
    int32_t seed = 0;
};

// Visits the solid rectangles in order without building a list (the movement code asks often).
template <class F>
void ForEachObstacle(const Kitchen& k, F&& visit) {
    for (const WallRect& w : k.walls) visit(w);
    visit(WallRect{k.x0 - 0.2f, k.y0 - 0.2f, k.x1 + 0.2f, k.y0});
    visit(WallRect{k.x0 - 0.2f, k.y0, k.x0, k.y1 + 0.2f});
    visit(WallRect{k.x0, k.y1, k.x1, k.y1 + 0.2f});
    if (!k.exterior) {
        visit(WallRect{k.x1, k.y0, k.x1 + 0.2f, k.y1});
        return;
    }
    const float dy = k.y1 + k.patioDoorOffset, dw = k.patioDoorWidth;
    const float fx = k.x1 + k.fenceOffset, gy = k.y0 + k.gateOffset, gw = k.gateWidth;
    visit(WallRect{k.x1, k.y0, k.x1 + 0.12f, dy - dw / 2});
    visit(WallRect{k.x1, dy + dw / 2, k.x1 + 0.12f, k.y1});
    visit(WallRect{fx - 0.06f, k.y0, fx + 0.06f, gy - gw / 2});
    visit(WallRect{fx - 0.06f, gy + gw / 2, fx + 0.06f, k.y1 + 0.45f});
}

std::vector<WallRect> Obstacles(const Kitchen& kitchen);
QueueRoute QueuePath(const Kitchen& kitchen, int32_t slot);
// A patio table's floor point: the layout's own, or a fallback row beyond the fence.
Point TablePoint(const Kitchen& kitchen, int32_t table);
Point GuestPathPoint(const Kitchen& kitchen, const GuestFields& guest);
GuestLook GuestAppearance(const GuestFields& guest, const CustomerDef& type);
bool CanPlaceStation(const Kitchen& kitchen, const std::vector<StationPlacement>& placements, size_t self, float x,
                     float y, float facing);

}  // namespace Tamsek
