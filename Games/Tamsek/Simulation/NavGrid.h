#pragma once
// Breadth-first paths over a regular grid of floor points laid over the kitchen.
#include <functional>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"

namespace Tamsek {

// Fills path with the points from the first step after the start to the goal (empty when there
// is no way). blocked(point) tells whether a grid point is closed.
void NavGrid(std::vector<Point>& path, Point boundsMin, Point boundsMax, Point start, Point goal, float cell,
             const std::function<bool(Point)>& blocked);

}  // namespace Tamsek
