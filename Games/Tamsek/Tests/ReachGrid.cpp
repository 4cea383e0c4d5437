/*
 * Finds which cells of a regular grid can be reached from a seed point by steps to the four
 * neighbours whose centres are not blocked. The constructor does the whole fill, and order_ is
 * both its breadth-first queue and the finished list that Reached scans. Centre turns an index
 * into a point with columns_, so the grid size must be set before the fill begins.
 */
#include "Games/Tamsek/Tests/ReachGrid.h"

#include <algorithm>
#include <cmath>

namespace Tamsek::Tests {

ReachGrid::ReachGrid(float x0, float y0, float x1, float y1, Point seed, const std::function<bool(Point)>& blocked)
    : x0_(x0), y0_(y0) {
    // Eight cells a metre matches kPitch, and the extra one counts both ends: x0 = 0 and x1 = 10
    // give floor(8 * 15) + 1 = 121 columns.
    columns_ = 1 + static_cast<int32_t>(std::floor(8.0 * (static_cast<double>(x1) + 5.0 - x0)));
    rows_ = 1 + static_cast<int32_t>(std::floor(8.0 * (static_cast<double>(y1) + 0.5 - y0)));
    columns_ = std::max(columns_, 1);
    rows_ = std::max(rows_, 1);
    const int32_t cells = columns_ * rows_;
    reached_.assign(static_cast<size_t>(cells), 0);
    // The seed snaps to the nearest cell, and one outside the grid is pulled to its edge.
    const int32_t column = std::clamp(static_cast<int32_t>(std::lround(8.0 * (seed.x - x0))), 0, columns_ - 1);
    const int32_t row = std::clamp(static_cast<int32_t>(std::lround(8.0 * (seed.y - y0))), 0, rows_ - 1);
    const int32_t start = row * columns_ + column;
    reached_[static_cast<size_t>(start)] = 1;
    order_.push_back(start);
    // The list grows while it is read, so the loop must use an index: push_back can move the
    // storage and invalidate iterators.
    for (size_t head = 0; head < order_.size(); ++head) {
        const int32_t at = order_[head];
        const Point here = Centre(at);
        for (const int32_t next : {at - 1, at + 1, at - columns_, at + columns_}) {
            if (next < 0 || next >= cells || reached_[static_cast<size_t>(next)]) continue;
            const Point there = Centre(next);
            // The +-1 steps wrap across a row end; their centres lie a whole row width apart.
            if (std::hypot(there.x - here.x, there.y - here.y) > 0.126f) continue;
            if (blocked(there)) continue;
            reached_[static_cast<size_t>(next)] = 1;
            order_.push_back(next);
        }
    }
}

Point ReachGrid::Centre(int32_t index) const {
    return {x0_ + kPitch * static_cast<float>(index % columns_), y0_ + kPitch * static_cast<float>(index / columns_)};
}

bool ReachGrid::Reached(Point p) const {
    for (const int32_t cell : order_) {
        const Point c = Centre(cell);
        if (std::hypot(c.x - p.x, c.y - p.y) < 0.25f) return true;
    }
    return false;
}

}  // namespace Tamsek::Tests
