/*
 * Runs two breadth-first searches over regular grids of floor points, stepping only to the four
 * direct neighbours. One snaps start and goal to their nearest open grid points, records a parent
 * for each point it visits and walks the parents back from the goal to build a path. The other
 * floods once from the first spawn and then checks that doors, tools, stations and tables each
 * have a reached point close by. Both number points row by row and refuse grids above a size
 * limit.
 */
#include "Games/Tamsek/Simulation/NavGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

namespace {
float Dist2(Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
}  // namespace

void NavGrid(std::vector<Point>& path, Point lo, Point hi, Point start, Point goal, float cell,
             const std::function<bool(Point)>& blocked) {
    path.clear();
    // The negated test refuses a NaN cell as well as zero and negative ones.
    if (!(cell > 0)) return;
    // Points per axis with both ends counted: 4 m at 0.125 gives 32 + 1 = 33, and 0.05 m still
    // gives 1.
    const double cw = std::trunc((static_cast<double>(hi.x) - lo.x) / cell) + 1;
    const double rw = std::trunc((static_cast<double>(hi.y) - lo.y) / cell) + 1;
    // The product is checked in double before the casts, so count fits an int32_t. A 40 x 40 m
    // floor at 0.125 has 321 * 321 = 103041 points and is refused.
    if (!(cw >= 1) || !(rw >= 1) || cw * rw > 80000) return;
    const int32_t cols = static_cast<int32_t>(cw), rows = static_cast<int32_t>(rw);
    const int32_t count = cols * rows;
    auto pointOf = [&](int32_t i) {
        return Point{lo.x + static_cast<float>(i % cols) * cell, lo.y + static_cast<float>(i / cols) * cell};
    };
    std::vector<uint8_t> closed(static_cast<size_t>(count));
    int32_t startCell = -1, goalCell = -1;
    float startD = 0, goalD = 0;
    // Each point is tested once here and the search reads only the stored flags. On equal
    // distances the lower index wins.
    for (int32_t i = 0; i < count; ++i) {
        const Point p = pointOf(i);
        closed[i] = blocked(p) ? 1 : 0;
        if (closed[i]) continue;
        const float ds = Dist2(p, start), dg = Dist2(p, goal);
        if (startCell < 0 || ds < startD) {
            startCell = i;
            startD = ds;
        }
        if (goalCell < 0 || dg < goalD) {
            goalCell = i;
            goalD = dg;
        }
    }
    // With no open point both cells stay -1, so testing one is enough. The goal may lie at most
    // two cells from an open point, hence 4 * cell * cell in squared terms; the start has no such
    // limit.
    if (startCell < 0 || goalD > 4 * cell * cell) return;
    std::vector<int32_t> parent(static_cast<size_t>(count), -1);
    std::vector<int32_t> queue;
    queue.reserve(static_cast<size_t>(count));
    // The start is its own parent, which marks it visited and keeps -1 meaning unvisited.
    parent[startCell] = startCell;
    queue.push_back(startCell);
    // The 1% slack absorbs float rounding. The limit also rejects c - 1 and c + 1 where they wrap
    // onto another row.
    const float step2 = (1.01f * cell) * (1.01f * cell);
    // Stops once the goal has a parent; breadth-first order makes that a path with the fewest
    // steps.
    for (size_t head = 0; head < queue.size() && parent[goalCell] < 0; ++head) {
        const int32_t c = queue[head];
        const Point cp = pointOf(c);
        const int32_t next[4] = {c - 1, c + 1, c - cols, c + cols};
        for (int32_t n : next) {
            if (n < 0 || n >= count || parent[n] >= 0 || closed[n]) continue;
            if (Dist2(pointOf(n), cp) > step2) continue;
            parent[n] = c;
            queue.push_back(n);
        }
    }
    if (parent[goalCell] < 0) return;
    // The start point is left out, so a start and goal in the same cell add nothing here.
    for (int32_t c = goalCell; c != startCell; c = parent[c]) path.push_back(pointOf(c));
    std::reverse(path.begin(), path.end());
    // The exact goal follows its grid point; when it is blocked the path ends at the grid point.
    if (!blocked(goal)) path.push_back(goal);
}

bool Sim::IsPatioReachable() const {
    const Kitchen& k = Layout();
    if (!k.exterior) return true;
    const float r = data ? data->chefRadius : 0.3f;
    // The pitch is 0.125 m, so metres times 8 give cells. The grid runs past x1 by the patio width
    // and past y1 by 0.45 m.
    const double cw = 1 + std::trunc(8.0 * (static_cast<double>(k.patioWidth) + k.x1 - k.x0));
    const double rw = 1 + std::trunc(8.0 * (0.45 + static_cast<double>(k.y1) - k.y0));
    if (cw <= 0 || rw <= 0 || cw * rw > 20000) return false;
    const int32_t cols = static_cast<int32_t>(cw), rows = static_cast<int32_t>(rw);
    const int32_t count = cols * rows;
    auto pointOf = [&](int32_t i) {
        return Point{k.x0 + static_cast<float>(i % cols) * 0.125f, k.y0 + static_cast<float>(i / cols) * 0.125f};
    };
    const Point first = k.spawns.empty() ? Point{k.x0 + 1, k.y0 + 1} : k.spawns[0];
    const int32_t sc = std::clamp(static_cast<int32_t>(std::lround(8.0 * (first.x - k.x0))), 0, cols - 1);
    const int32_t sr = std::clamp(static_cast<int32_t>(std::lround(8.0 * (first.y - k.y0))), 0, rows - 1);
    const int32_t startCell = sr * cols + sc;
    // No nearby open point is tried: a blocked start cell fails the whole test.
    if (IsBlocked(pointOf(startCell), r)) return false;
    // 0 is unvisited, 1 reached and 2 blocked; only 1 counts as reached below.
    std::vector<uint8_t> seen(static_cast<size_t>(count));
    std::vector<int32_t> queue;
    queue.reserve(static_cast<size_t>(count));
    seen[startCell] = 1;
    queue.push_back(startCell);
    const float step2 = 0.126f * 0.126f;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int32_t c = queue[head];
        const Point cp = pointOf(c);
        const int32_t next[4] = {c - 1, c + 1, c - cols, c + cols};
        for (int32_t n : next) {
            if (n < 0 || n >= count || seen[n]) continue;
            const Point np = pointOf(n);
            if (Dist2(np, cp) > step2) continue;
            seen[n] = 1;  // visited either way, so a blocked point is tested once
            if (IsBlocked(np, r)) {
                seen[n] = 2;
                continue;
            }
            queue.push_back(n);
        }
    }
    auto reached = [&](Point p) {
        // Reached grid points lie within 0.25 m: only the few cells around p can.
        const int32_t c0 = std::max(0, static_cast<int32_t>(std::floor((p.x - k.x0 - 0.25f) * 8)));
        // For p 1 m from x0, the columns run from floor(0.75 * 8) = 6 to ceil(1.25 * 8) = 10.
        const int32_t c1 = std::min(cols - 1, static_cast<int32_t>(std::ceil((p.x - k.x0 + 0.25f) * 8)));
        const int32_t r0 = std::max(0, static_cast<int32_t>(std::floor((p.y - k.y0 - 0.25f) * 8)));
        const int32_t r1 = std::min(rows - 1, static_cast<int32_t>(std::ceil((p.y - k.y0 + 0.25f) * 8)));
        for (int32_t row = r0; row <= r1; ++row)
            for (int32_t col = c0; col <= c1; ++col) {
                const int32_t i = row * cols + col;
                if (seen[i] == 1 && Dist2(pointOf(i), p) <= 0.0625f) return true;
            }
        return false;
    };
    if (!reached({k.x1, k.y1 + k.patioDoorOffset})) return false;
    if (!reached({k.x1 + k.fenceOffset + 0.45f, k.y0 + k.gateOffset})) return false;
    if (!reached({k.x1 + k.breaker.x, k.y1 + k.breaker.y - 0.5f})) return false;
    if (!reached({k.x1 + k.extinguisher.x, k.y1 + k.extinguisher.y})) return false;
    for (const Station& s : stations)
        if (!reached(StationFrontPoint(s))) return false;
    for (size_t t = 0; t < tables.size(); ++t) {
        const Point p = TablePointOf(static_cast<int32_t>(t));
        // A table counts as reachable from the spot 1 m to its low-x side.
        if (!reached({p.x - 1, p.y})) return false;
    }
    // This lesson also needs at least one station of the listed kinds with a clear arc from a
    // point 1 m beyond x1, level with the patio door.
    if (data && data->shift.incidentLesson == 2) {
        const Point kick{k.x1 + 1, k.y1 + k.patioDoorOffset};
        bool any = false;
        for (const Station& s : stations) {
            const uint8_t kind = s.kind;
            if ((kind == 1 || kind == 2 || kind == 3 || kind == 6) && IsArcClear(s, kick)) {
                any = true;
                break;
            }
        }
        if (!any) return false;
    }
    return true;
}

}  // namespace Tamsek
