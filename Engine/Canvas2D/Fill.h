#pragma once
// Polygon triangulation for fills that are not convex.
#include <cstdint>
#include <vector>

#include "Engine/Canvas2D/State.h"

namespace Vorn::Canvas2D {

// Ear clipping with a fan as the last resort; three indices per triangle. orientation is
// +1 or −1, the sign of the polygon's signed area.
std::vector<uint32_t> Triangulate(const std::vector<Point>& points, int orientation);

}  // namespace Vorn::Canvas2D
