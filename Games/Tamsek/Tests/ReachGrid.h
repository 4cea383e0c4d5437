#pragma once
// The patio audit's own walkability map: an eighth-metre flood fill from one floor point over a
// kitchen and the patio east of it, apart from the simulation's and the editor's own tests, so
// the audit catches a fault that both of those share.
#include <cstdint>
#include <functional>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"

namespace Tamsek::Tests {

class ReachGrid {
public:
    static constexpr float kPitch = 0.125f;

    // Cells cover x from x0 to x1 + 5 and y from y0 to y1 + 0.5 (the patio lies east). blocked(p)
    // tells whether a chef-sized circle at p hits something; the seed cell is taken as reached.
    ReachGrid(float x0, float y0, float x1, float y1, Point seed, const std::function<bool(Point)>& blocked);

    // True when some reached cell centre lies closer than 0.25 m to p.
    bool Reached(Point p) const;

    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    Point Centre(int32_t index) const;
    bool CellReached(int32_t index) const { return reached_[static_cast<size_t>(index)] != 0; }
    size_t ReachedCount() const { return order_.size(); }

private:
    float x0_ = 0, y0_ = 0;
    int32_t columns_ = 0, rows_ = 0;
    std::vector<uint8_t> reached_;
    std::vector<int32_t> order_;  // reached cells in order of discovery
};

}  // namespace Tamsek::Tests
