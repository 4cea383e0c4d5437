// Point-and-click play: the ray test and the route grid the click walk plans on.
#include "Games/Tamsek/Menus/Pointer.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace Tamsek {

namespace {

constexpr float kCell = 0.16f;

float Distance(Point a, Point b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

}  // namespace

// Slab test: each axis narrows the range of t in which the segment lies between its two faces, and
// an empty range is a miss. Starting from 0..1 rules out boxes behind the origin or past the far
// end; an origin inside the box gives 0.
float RayHitsBox(const float origin[3], const float direction[3], const float boxMin[3], const float boxMax[3]) {
    float tmin = 0, tmax = 1;
    for (int a = 0; a < 3; ++a) {
        // The segment runs parallel to these faces, so dividing would blow up. It misses if it
        // starts outside them; otherwise this axis sets no limit.
        if (std::fabs(direction[a]) < 0.00001f) {
            if (origin[a] < boxMin[a] || origin[a] > boxMax[a]) return 2;
            continue;
        }
        float t1 = (boxMin[a] - origin[a]) / direction[a], t2 = (boxMax[a] - origin[a]) / direction[a];
        // With a negative direction the max face is met first; the swap keeps t1 as the entry.
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return 2;
    }
    return tmin;
}

// ---- route grid ----

RouteGrid::RouteGrid(const Sim& sim, float chefRadius, const std::function<bool(Point, Point)>& straight)
    : sim_(sim), radius_(chefRadius), straight_(straight) {
    const Kitchen& k = sim.Layout();
    x0 = k.x0;
    y0 = k.y0;
    x1 = k.x1 + (k.exterior ? k.patioWidth : 0.0f);
    y1 = k.y1 + (k.exterior ? 0.45f : 0.0f);
    // Cells are points, with one on the near edge, hence the 1 +: a span of 1.7 m gives 1 + 10 =
    // 11 columns, the last at 1.6 m.
    width = 1 + int32_t((x1 - x0) / kCell);
    height = 1 + int32_t((y1 - y0) / kCell);
    // -1 means not asked yet, 0 blocked, 1 walkable. The max keeps a negative product from turning
    // into a huge size.
    walkable_.assign(size_t(std::max(0, width * height)), int8_t(-1));
}

// Cells are numbered row by row: with a width of 10, cell 23 is column 3 of row 2, at x0 + 0.48,
// y0 + 0.32.
Point RouteGrid::Centre(int32_t cell) const {
    return {x0 + kCell * float(cell % width), y0 + kCell * float(cell / width)};
}

bool RouteGrid::Inside(Point p, float margin) const {
    return p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin;
}

bool RouteGrid::IsWalkable(int32_t cell) {
    int8_t& w = walkable_[size_t(cell)];
    if (w < 0) w = sim_.IsBlocked(Centre(cell), radius_ + 0.01f) ? 0 : 1;
    return w == 1;
}

// Looks six cells (0.96 m) each way, enough to cover the 0.85 m limit, and returns -1 when nothing
// fits. needLine also asks for a clear straight run from p.
int32_t RouteGrid::NearestCell(Point p, bool needLine) {
    const int32_t r = int32_t(std::lround((p.y - y0) / kCell)), k = int32_t(std::lround((p.x - x0) / kCell));
    float best = 0.85f;
    int32_t found = -1;
    for (int32_t row = std::max(0, r - 6); row < std::min(r + 7, height); ++row)
        for (int32_t col = std::max(0, k - 6); col < std::min(k + 7, width); ++col) {
            const int32_t cell = col + width * row;
            const float d = Distance(Centre(cell), p);
            // Distance goes first because it is cheap; the Sim is asked just about cells that
            // would beat the best so far.
            if (d >= best || !IsWalkable(cell)) continue;
            if (needLine && !straight_(p, Centre(cell))) continue;
            best = d;
            found = cell;
        }
    return found;
}

// A* over the eight neighbours, with the straight distance to the goal as the estimate. Both cells
// must be valid indices, as nothing here checks them.
std::vector<Point> RouteGrid::Search(int32_t start, int32_t goal) {
    const size_t n = walkable_.size();
    std::vector<int32_t> parent(n, -1);
    std::vector<float> g(n, 1e9f);
    using Entry = std::pair<float, int32_t>;
    // priority_queue hands out its greatest entry, so the comparison is reversed to get the lowest
    // estimate. Equal ones go by cell number, which keeps the result repeatable.
    auto worse = [](const Entry& a, const Entry& b) { return a.first != b.first ? a.first > b.first : a.second > b.second; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(worse)> open(worse);
    const Point goalCentre = Centre(goal);
    auto h = [&](int32_t c) { return Distance(Centre(c), goalCentre); };
    g[size_t(start)] = 0;
    // The start is its own parent; -1 marks a cell that was not reached.
    parent[size_t(start)] = start;
    open.push({h(start), start});
    while (!open.empty()) {
        const auto [f, cell] = open.top();
        open.pop();
        if (cell == goal) break;
        // A cell improved after it was pushed leaves its older, dearer entry in the queue; this
        // skips it.
        if (f > g[size_t(cell)] + h(cell) + 0.001f) continue;
        const int32_t row = cell / width, col = cell % width;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if (dr == 0 && dc == 0) continue;
                const int32_t nr = row + dr, nc = col + dc;
                if (nr < 0 || nc < 0 || nr >= height || nc >= width) continue;
                const int32_t next = nc + width * nr;
                const float step = (dr != 0 && dc != 0) ? kCell * 1.4142135f : kCell;
                if (!(g[size_t(cell)] + step < g[size_t(next)])) continue;
                // Asked last, after the cost test, as these are the expensive checks. The straight
                // test stops a diagonal step from cutting a corner between two walkable cells.
                if (!IsWalkable(next) || !straight_(Centre(cell), Centre(next))) continue;
                g[size_t(next)] = g[size_t(cell)] + step;
                parent[size_t(next)] = cell;
                open.push({g[size_t(next)] + h(next), next});
            }
    }
    std::vector<Point> path;
    if (parent[size_t(goal)] < 0) return path;
    for (int32_t c = goal;; c = parent[size_t(c)]) {
        path.push_back(Centre(c));
        if (c == start) break;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace Tamsek
