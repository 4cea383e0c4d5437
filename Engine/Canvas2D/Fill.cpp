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
    std::vector<uint32_t> ring(n);
    for (size_t i = 0; i < n; ++i) ring[i] = static_cast<uint32_t>(i);

    size_t guard = n * n;
    size_t cuts = 0;
    while (ring.size() > 3 && cuts < guard) {
        bool found = false;
        const size_t m = ring.size();
        for (size_t i = 0; i < m; ++i) {
            uint32_t prev = ring[(i + m - 1) % m], cur = ring[i], next = ring[(i + 1) % m];
            const Point &P = points[prev], &C = points[cur], &N = points[next];
            if (!(Corner(P, C, N) * e > 0)) continue;
            bool blocked = false;
            for (uint32_t h : ring) {
                if (h == prev || h == cur || h == next) continue;
                const Point& H = points[h];
                if (Corner(P, C, H) * e >= 0 && Corner(C, N, H) * e >= 0 && Corner(N, P, H) * e >= 0) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;
            out.insert(out.end(), {prev, cur, next});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            ++cuts;
            found = true;
            break;
        }
        if (!found) break;
    }
    if (ring.size() == 3) {
        out.insert(out.end(), {ring[0], ring[1], ring[2]});
    } else if (ring.size() > 3) {
        for (size_t k = 1; k + 1 < ring.size(); ++k) out.insert(out.end(), {ring[0], ring[k], ring[k + 1]});
    }
    return out;
}

void Context::Fill() {
    for (size_t i = 0; i < subpaths.size(); ++i) FillPolygon(subpaths[i].points, fillStyle, 1);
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
