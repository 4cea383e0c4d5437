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
    IndexArray out;
    out.reserve(points.size() >= 3 ? 3 * (points.size() - 2) : 0);
    TriangulateScratch scratch;
    TriangulateAppend(points, orientation, 0, out, scratch);
    return std::vector<uint32_t>(out.begin(), out.end());
}

void TriangulateAppend(const std::vector<Point>& points, int orientation, uint32_t base, IndexArray& out,
                       TriangulateScratch& scratch) {
    const size_t n = points.size();
    if (n < 3) return;
    const double e = orientation;
    const auto cut = [&](uint32_t a, uint32_t b, uint32_t c) {
        out.push_back(base + a);
        out.push_back(base + b);
        out.push_back(base + c);
    };

    // The ring as a circular doubly linked list in index order; position 0 is `head`, the
    // lowest index left. Each corner remembers why it was no ear: it is not convex, or a
    // vertex (its blocker) lies in its triangle. Both stay true until a neighbour of the
    // corner changes or the blocker is cut, so a rescan only tests the corners that changed.
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    enum : uint8_t { kUnknown, kReflex, kBlocked };
    std::vector<uint32_t>&next = scratch.next, &prev = scratch.prev, &blocker = scratch.blocker;
    std::vector<uint8_t>&status = scratch.status, &inRing = scratch.inRing;
    next.resize(n);
    prev.resize(n);
    blocker.assign(n, kNone);
    status.assign(n, kUnknown);
    inRing.assign(n, 1);
    for (size_t i = 0; i < n; ++i) {
        next[i] = static_cast<uint32_t>(i + 1 < n ? i + 1 : 0);
        prev[i] = static_cast<uint32_t>(i > 0 ? i - 1 : n - 1);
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
            cut(pv, cur, nx);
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
        cut(head, next[head], next[next[head]]);
    } else if (m > 3) {
        for (uint32_t k = next[head]; next[k] != head; k = next[k]) cut(head, k, next[k]);
    }
}

void Context::Fill() {
    for (size_t i = 0; i < subpaths.size(); ++i) FillKept(subpaths[i].points);
}

void Context::FillRect(double x, double y, double width, double height) {
    std::vector<Point>& corners = fillScratch.corners;
    corners.assign({Apply(transform, x, y), Apply(transform, x + width, y), Apply(transform, x + width, y + height),
                    Apply(transform, x, y + height)});
    FillPolygon(corners, fillStyle, 1);
}

// The points are cleaned, clipped, measured and offset in scratch arrays the context keeps, and
// the vertices and indices written straight into the batch: the same numbers PushVertex,
// PushTriangle and PushQuad would append, without a call or a capacity check each.
void Context::FillPolygon(const std::vector<Point>& points, const Paint& paint, double alpha) {
    // One point stays at most one through the clean-up and both clippers (a closing subpath).
    if (points.size() < 2) return;
    std::vector<Point>& P = fillScratch.points;
    CleanPolylineInto(points, true, P);
    if (!clipPolygon.empty()) P = CleanPolyline(ClipPolygon(P, clipPolygon), true);
    if (!InsideGuard(P)) P = CleanPolyline(ClipPolygonToGuard(P), true);
    const size_t n = P.size();
    if (n < 3) return;
    const auto after = [n](size_t i) { return i + 1 < n ? i + 1 : 0; };
    // The area and the edges' normals in one pass; the normals take the orientation's sign
    // after it, a product by +1 or -1 being exact either way.
    std::vector<double>& normals = fillScratch.normals;
    normals.resize(2 * n);
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point &p = P[i], &q = P[after(i)];
        area += double(p.x) * q.y - double(p.y) * q.x;
        double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
        double len = std::sqrt(dx * dx + dy * dy);
        if (len > 0) {
            normals[2 * i] = dy / len;
            normals[2 * i + 1] = -dx / len;
        } else {
            normals[2 * i] = dy;
            normals[2 * i + 1] = -dx;
        }
    }
    area *= 0.5;
    // Coordinates near the float limit can still overflow the area.
    if (!(std::fabs(area) >= 1e-6) || !std::isfinite(area)) return;
    const double e = area > 0 ? 1.0 : -1.0;
    if (e < 0)
        for (double& v : normals) v *= e;

    ResolvedPaint R = ResolvePaint(paint, alpha);
    const uint32_t base = BeginBatch(compositeMode, R.image, false);
    const size_t first = vertices.size();
    vertices.resize(first + 2 * n);
    Vertex* inner = vertices.data() + first;
    Vertex* outer = inner + n;
    for (size_t i = 0; i < n; ++i) {
        const size_t before = i > 0 ? i - 1 : n - 1;
        double mx = (normals[2 * before] + normals[2 * i]) / 2, my = (normals[2 * before + 1] + normals[2 * i + 1]) / 2;
        double m2 = mx * mx + my * my;
        if (m2 > 1e-6) {
            double k = std::min(100.0, 1 / m2);
            mx *= k;
            my *= k;
        }
        const double ox = mx / 2, oy = my / 2;
        SetVertex(inner[i], R, static_cast<float>(P[i].x - ox), static_cast<float>(P[i].y - oy), 1);
        SetVertex(outer[i], R, static_cast<float>(P[i].x + ox), static_cast<float>(P[i].y + oy), 0);
    }
    batchKinds |= 1u << R.kind;
    batchKindVertices += 2 * n;

    bool concave = false;
    for (size_t c = 0; c < n && !concave; ++c) {
        const Point &pb = P[c > 0 ? c - 1 : n - 1], &pc = P[c], &pn = P[after(c)];
        double cr = Cross(double(pc.x) - pb.x, double(pc.y) - pb.y, double(pn.x) - pc.x, double(pn.y) - pc.y);
        if (cr * e < -1e-7) concave = true;
    }
    const size_t start = indices.size();
    if (!concave) {
        indices.resize(start + 3 * (n - 2));
        uint32_t* out = indices.data() + start;
        for (size_t k = 1; k + 1 < n; ++k, out += 3) {
            out[0] = base;
            out[1] = base + static_cast<uint32_t>(k);
            out[2] = base + static_cast<uint32_t>(k + 1);
        }
    } else {
        TriangulateAppend(P, static_cast<int>(e), base, indices, fillScratch.triangulate);
    }
    const size_t fringe = indices.size();
    indices.resize(fringe + 6 * n);
    uint32_t* out = indices.data() + fringe;
    const uint32_t un = static_cast<uint32_t>(n);
    for (uint32_t i = 0; i < un; ++i, out += 6) {
        const uint32_t j = i + 1 < un ? i + 1 : 0;
        out[0] = base + i;
        out[1] = base + j;
        out[2] = base + un + j;
        out[3] = base + i;
        out[4] = base + un + j;
        out[5] = base + un + i;
    }
    commands.back().count += static_cast<uint32_t>(indices.size() - start);
}

}  // namespace Vorn::Canvas2D
