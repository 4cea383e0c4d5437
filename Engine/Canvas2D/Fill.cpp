#include <cmath>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Canvas2D/Fill.h"

namespace Vorn::Canvas2D {

namespace {

double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// cross(b − a, c − a)
double Corner(const Point& a, const Point& b, const Point& c) {
    return Cross(double(b.x) - a.x, double(b.y) - a.y, double(c.x) - a.x, double(c.y) - a.y);
}

}  // namespace

std::vector<uint32_t> Triangulate(const std::vector<Point>& points, int orientation) {
    std::vector<uint32_t> out;
    const size_t n = points.size();
    if (n < 3) return out;
    const double e = orientation;
    out.reserve(3 * (n - 2));

    // The ring as a circular doubly linked list in index order; position 0 is `head`, the
    // lowest index left. Each corner remembers why it was no ear: it is not convex, or a
    // vertex (its blocker) lies in its triangle. Both stay true until a neighbour of the
    // corner changes or the blocker is cut, so a rescan only tests the corners that changed.
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    enum : uint8_t { kUnknown, kReflex, kBlocked };
    std::vector<uint32_t> next(n), prev(n), blocker(n, kNone);
    std::vector<uint8_t> status(n, kUnknown), inRing(n, 1);
    for (size_t i = 0; i < n; ++i) {
        next[i] = static_cast<uint32_t>((i + 1) % n);
        prev[i] = static_cast<uint32_t>((i + n - 1) % n);
    }
    uint32_t head = 0;
    size_t m = n;

    const auto isEar = [&](uint32_t cur) {
        if (status[cur] == kReflex) return false;
        if (status[cur] == kBlocked && inRing[blocker[cur]]) return false;
        const uint32_t pv = prev[cur], nx = next[cur];
        const Point &P = points[pv], &C = points[cur], &N = points[nx];
        if (!(Corner(P, C, N) * e > 0)) {
            status[cur] = kReflex;
            return false;
        }
        uint32_t h = head;
        for (size_t k = 0; k < m; ++k, h = next[h]) {
            if (h == pv || h == cur || h == nx) continue;
            const Point& H = points[h];
            if (Corner(P, C, H) * e >= 0 && Corner(C, N, H) * e >= 0 && Corner(N, P, H) * e >= 0) {
                status[cur] = kBlocked;
                blocker[cur] = h;
                return false;
            }
        }
        return true;
    };

    const size_t guard = n * n;
    size_t cuts = 0;
    while (m > 3 && cuts < guard) {
        uint32_t cur = head;
        bool found = false;
        for (size_t i = 0; i < m; ++i, cur = next[cur]) {
            if (!isEar(cur)) continue;
            const uint32_t pv = prev[cur], nx = next[cur];
            out.insert(out.end(), {pv, cur, nx});
            next[pv] = nx;
            prev[nx] = pv;
            inRing[cur] = 0;
            status[pv] = status[nx] = kUnknown;
            if (cur == head) head = nx;
            --m;
            ++cuts;
            found = true;
            break;
        }
        if (!found) break;
    }
    if (m == 3) {
        out.insert(out.end(), {head, next[head], next[next[head]]});
    } else if (m > 3) {
        for (uint32_t k = next[head]; next[k] != head; k = next[k]) out.insert(out.end(), {head, k, next[k]});
    }
    return out;
}

void Context::Fill() {
    for (size_t i = 0; i < subpaths.size(); ++i) FillKept(subpaths[i].points);
}

void Context::FillRect(double x, double y, double width, double height) {
    std::vector<Point> corners = {Apply(transform, x, y), Apply(transform, x + width, y),
                                  Apply(transform, x + width, y + height), Apply(transform, x, y + height)};
    FillPolygon(corners, fillStyle, 1);
}

void Context::FillPolygon(const std::vector<Point>& points, const Paint& paint, double alpha) {
    std::vector<Point> P = CleanPolyline(points, true);
    if (!clipPolygon.empty()) P = CleanPolyline(ClipPolygon(P, clipPolygon), true);
    if (!InsideGuard(P)) P = CleanPolyline(ClipPolygonToGuard(P), true);
    const size_t n = P.size();
    if (n < 3) return;
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point &p = P[i], &q = P[(i + 1) % n];
        area += double(p.x) * q.y - double(p.y) * q.x;
    }
    area *= 0.5;
    // Coordinates near the float limit can still overflow the area.
    if (!(std::fabs(area) >= 1e-6) || !std::isfinite(area)) return;
    const double e = area > 0 ? 1.0 : -1.0;

    std::vector<double> nx(n), ny(n);
    for (size_t i = 0; i < n; ++i) {
        const Point &p = P[i], &q = P[(i + 1) % n];
        double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
        double len = std::sqrt(dx * dx + dy * dy);
        if (len > 0) {
            nx[i] = dy / len * e;
            ny[i] = -dx / len * e;
        } else {
            nx[i] = dy * e;
            ny[i] = -dx * e;
        }
    }

    ResolvedPaint R = ResolvePaint(paint, alpha);
    uint32_t base = BeginBatch(compositeMode, R.image, false);
    std::vector<double> ox(n), oy(n);
    for (size_t i = 0; i < n; ++i) {
        size_t before = (i + n - 1) % n;
        double mx = (nx[before] + nx[i]) / 2, my = (ny[before] + ny[i]) / 2;
        double m2 = mx * mx + my * my;
        if (m2 > 1e-6) {
            double k = std::min(100.0, 1 / m2);
            mx *= k;
            my *= k;
        }
        ox[i] = mx / 2;
        oy[i] = my / 2;
    }
    for (size_t i = 0; i < n; ++i)
        PushVertex(R, static_cast<float>(P[i].x - ox[i]), static_cast<float>(P[i].y - oy[i]), 1);
    for (size_t i = 0; i < n; ++i)
        PushVertex(R, static_cast<float>(P[i].x + ox[i]), static_cast<float>(P[i].y + oy[i]), 0);

    bool concave = false;
    for (size_t c = 0; c < n && !concave; ++c) {
        const Point &pb = P[(c + n - 1) % n], &pc = P[c], &pn = P[(c + 1) % n];
        double cr = Cross(double(pc.x) - pb.x, double(pc.y) - pb.y, double(pn.x) - pc.x, double(pn.y) - pc.y);
        if (cr * e < -1e-7) concave = true;
    }
    if (!concave) {
        for (size_t k = 1; k + 1 < n; ++k)
            PushTriangle(base, base + static_cast<uint32_t>(k), base + static_cast<uint32_t>(k + 1));
    } else {
        std::vector<uint32_t> tris = Triangulate(P, static_cast<int>(e));
        for (uint32_t& k : tris) k += base;
        indices.insert(indices.end(), tris.begin(), tris.end());
        commands.back().count += static_cast<uint32_t>(tris.size());
    }
    const uint32_t un = static_cast<uint32_t>(n);
    for (uint32_t i = 0; i < un; ++i) {
        uint32_t j = (i + 1) % un;
        PushQuad(base + i, base + j, base + un + j, base + un + i);
    }
}

}  // namespace Vorn::Canvas2D
