#pragma once
// Polygon triangulation for fills that are not convex.
#include <cstdint>
#include <vector>

#include "Engine/Canvas2D/Batch.h"
#include "Engine/Canvas2D/State.h"

namespace Vorn::Canvas2D {

// Ear clipping with a fan as the last resort; three indices per triangle. orientation is
// +1 or −1, the sign of the polygon's signed area.
std::vector<uint32_t> Triangulate(const std::vector<Point>& points, int orientation);

// The ring Triangulate keeps, held between calls so that a fill allocates nothing.
struct TriangulateScratch {
    std::vector<uint32_t> next, prev, blocker;
    std::vector<uint8_t> status, inRing;
};
// Triangulate's triangles, each index plus base, appended to out.
void TriangulateAppend(const std::vector<Point>& points, int orientation, uint32_t base, IndexArray& out,
                       TriangulateScratch& scratch);

}  // namespace Vorn::Canvas2D
