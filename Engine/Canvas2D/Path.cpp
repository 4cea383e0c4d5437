/*
 * Flattens path calls into polylines in device pixels, and cuts polygons and polylines to a clip
 * shape or to the guard square. Path points pass through AddPoint, which applies the current
 * transform and moves the user-space pen, except the one ClosePath copies over. Curves and arcs
 * first pick a segment count from their size on screen and the tolerance, then emit points along
 * the true curve. The context's subpath list is the shared state: BeginPath empties it into a
 * pool, NewSubpath draws storage back out, and Clip reads the first entry. Because the transform
 * is applied as points arrive, changing it later does not move points already added.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "Engine/Canvas2D/Context.h"

namespace Vorn::Canvas2D {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

bool Near(const Point& p, const Point& q) { return std::fabs(p.x - q.x) <= 1e-4f && std::fabs(p.y - q.y) <= 1e-4f; }

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

// Rounds up and clamps while still in double, because converting an out-of-range double to int is
// undefined. With lo 1 and hi 128, an estimate of 2.1 gives 3, 0 gives 1 and infinity gives 128.
int SegmentCount(double estimate, int lo, int hi) {
    if (std::isnan(estimate)) return lo;
    double n = std::ceil(estimate);
    if (n < lo) return lo;
    if (n > hi) return hi;
    return static_cast<int>(n);
}

std::vector<Point> CleanPolyline(const std::vector<Point>& points, bool closed) {
    std::vector<Point> out;
    CleanPolylineInto(points, closed, out);
    return out;
}

// Must not be called with the same vector as points and out, since out is emptied before points is
// read.
void CleanPolylineInto(const std::vector<Point>& points, bool closed, std::vector<Point>& out) {
    out.clear();
    out.reserve(points.size());
    for (const Point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // Compares with the last kept point, not the previous input, so tiny steps still add up.
        // For x values 0, 0.00006 and 0.00012 the second is dropped and the third is kept.
        if (!out.empty() && Near(p, out.back())) continue;
        out.push_back(p);
    }
    if (closed) {
        while (out.size() > 2 && Near(out.back(), out.front())) out.pop_back();
    }
}

std::vector<Point> ClipPolygon(const std::vector<Point>& subject, const std::vector<Point>& clip) {
    if (clip.size() < 3) return {};
    double area = 0;
    for (size_t i = 0; i < clip.size(); ++i) {
        const Point& p = clip[i];
        const Point& q = clip[(i + 1) % clip.size()];
        area += double(p.x) * q.y - double(q.x) * p.y;
    }
    // The sign of the area gives the winding of clip. Multiplying the side test by it lets both
    // clockwise and counter-clockwise clip polygons keep their interior.
    double e = area >= 0 ? 1.0 : -1.0;

    std::vector<Point> output = subject;
    std::vector<Point> input;
    // Each clip edge cuts the result of the edge before it. The loop stops early once nothing is
    // left.
    for (size_t j = 0; j < clip.size() && !output.empty(); ++j) {
        const Point& A = clip[j];
        const Point& B = clip[(j + 1) % clip.size()];
        input.swap(output);
        output.clear();
        auto inside = [&](const Point& P) {
            return ((double(P.y) - A.y) * (double(B.x) - A.x) - (double(P.x) - A.x) * (double(B.y) - A.y)) * e >= 0;
        };
        for (size_t i = 0; i < input.size(); ++i) {
            const Point& P = input[i];
            // Q is the point before P, wrapping to the last one for i = 0. Adding the size before
            // subtracting 1 keeps the unsigned index from going below zero.
            const Point& Q = input[(i + input.size() - 1) % input.size()];
            bool pin = inside(P), qin = inside(Q);
            // The edge from Q to P crosses the clip line, so the crossing is emitted before P to
            // keep the outline in order. With A (10,0), B (10,10), Q (0,4) and P (20,4), den is
            // 200 and w is 100 / 200 = 0.5, which gives (10,4).
            if (pin != qin) {
                double den = (double(B.y) - A.y) * (double(P.x) - Q.x) - (double(B.x) - A.x) * (double(P.y) - Q.y);
                double w = 0;
                // A nearly parallel edge would divide by almost zero, so w stays 0 and Q itself
                // serves as the crossing.
                if (std::fabs(den) >= 1e-12)
                    w = ((double(A.x) - Q.x) * (double(B.y) - A.y) - (double(A.y) - Q.y) * (double(B.x) - A.x)) / den;
                output.push_back({static_cast<float>(Q.x + w * (double(P.x) - Q.x)),
                                  static_cast<float>(Q.y + w * (double(P.y) - Q.y))});
            }
            if (pin) output.push_back(P);
        }
    }
    return output;
}

// The test is written as a negated "within" so that NaN, which fails each comparison, counts as
// outside. An empty list is inside.
bool InsideGuard(const std::vector<Point>& points) {
    for (const Point& p : points)
        if (!(std::fabs(p.x) <= kGuardExtent && std::fabs(p.y) <= kGuardExtent)) return false;
    return true;
}

namespace {

// One side of the guard square: the points whose coordinate on axis (0 x, 1 y) times sign
// is at most the extent.
struct GuardSide {
    int axis;
    float sign;
    // With sign -1 the test reads -x <= extent, that is x >= -extent, so one comparison serves
    // both opposite sides.
    bool Inside(const Point& p) const { return sign * (axis == 0 ? p.x : p.y) <= kGuardExtent; }
    // Where a → b crosses the side, interpolated from the end nearer to it.
    Point Cross(Point a, Point b) const {
        const double bound = double(sign) * kGuardExtent;
        auto c = [this](const Point& p) { return double(axis == 0 ? p.x : p.y); };
        auto o = [this](const Point& p) { return double(axis == 0 ? p.y : p.x); };
        // Starting from the nearer end keeps the interpolated distance short, which limits
        // rounding when the other end is huge.
        if (std::fabs(c(b) - bound) < std::fabs(c(a) - bound)) std::swap(a, b);
        double den = c(b) - c(a);
        double other = den == 0 ? o(a) : o(a) + (bound - c(a)) * ((o(b) - o(a)) / den);
        float oc = static_cast<float>(bound), oo = static_cast<float>(other);
        // The cut coordinate is the bound itself rather than an interpolated value, so it has no
        // rounding error. On the side x <= 1e6, the segment from (0,0) to (4e6,8) gives other =
        // 1e6 * (8 / 4e6) = 2 and the point (1e6,2).
        return axis == 0 ? Point{oc, oo} : Point{oo, oc};
    }
};

constexpr GuardSide kGuardSides[4] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}};

}  // namespace

// The same edge walk as ClipPolygon, with the four fixed sides in place of clip edges. The two
// vectors swap roles on each side, so their storage is reused.
std::vector<Point> ClipPolygonToGuard(const std::vector<Point>& polygon) {
    std::vector<Point> output = polygon, input;
    for (const GuardSide& side : kGuardSides) {
        if (output.empty()) break;
        input.swap(output);
        output.clear();
        for (size_t i = 0; i < input.size(); ++i) {
            const Point& P = input[i];
            const Point& Q = input[(i + input.size() - 1) % input.size()];
            bool pin = side.Inside(P), qin = side.Inside(Q);
            if (pin != qin) output.push_back(side.Cross(Q, P));
            if (pin) output.push_back(P);
        }
    }
    return output;
}

// Cuts each segment on its own and joins neighbours back into runs while no cut lies between them.
// The points (0,0), (2e6,0), (2e6,5), (0,5) give two runs: (0,0) to (1e6,0), and (1e6,5) to (0,5).
std::vector<std::vector<Point>> ClipPolylineToGuard(const std::vector<Point>& points) {
    std::vector<std::vector<Point>> runs;
    std::vector<Point> run;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Point a = points[i], b = points[i + 1];
        bool visible = true, cutA = false, cutB = false;
        for (const GuardSide& side : kGuardSides) {
            bool ain = side.Inside(a), bin = side.Inside(b);
            // Both ends beyond the same side means no part of the segment can be inside. The ends
            // tested here may already have been moved by earlier sides.
            if (!ain && !bin) {
                visible = false;
                break;
            }
            if (!ain) {
                a = side.Cross(a, b);
                cutA = true;
            } else if (!bin) {
                b = side.Cross(a, b);
                cutB = true;
            }
        }
        if (!visible) {
            if (run.size() >= 2) runs.push_back(std::move(run));
            run.clear();
            continue;
        }
        // A cut start does not touch the end of the previous segment, so it has to open a new run.
        // An uncut start equals the run's last point and is not added again.
        if (run.empty() || cutA) {
            if (run.size() >= 2) runs.push_back(std::move(run));
            run = {a};
        }
        run.push_back(b);
        // The line leaves the square here, so the run ends. The clear puts the moved-from vector
        // back into a known empty state before it is used again.
        if (cutB) {
            runs.push_back(std::move(run));
            run.clear();
        }
    }
    if (run.size() >= 2) runs.push_back(std::move(run));
    return runs;
}

void Context::BeginPath() {
    // The point arrays go to a pool, so the next path's subpaths keep their storage.
    for (Subpath& s : subpaths) {
        s.points.clear();
        pointPool.push_back(std::move(s.points));
    }
    subpaths.clear();
}

// A pooled array arrives empty but with its capacity, because BeginPath clears it before pooling.
// The other fields start from their defaults.
Subpath& Context::NewSubpath() {
    Subpath& s = subpaths.emplace_back();
    if (!pointPool.empty()) {
        s.points = std::move(pointPool.back());
        pointPool.pop_back();
    }
    return s;
}

// Needs at least one subpath. The stored point is in device pixels while the pen stays in user
// space, so the next curve can be evaluated from the pen under whatever transform is then set.
void Context::AddPoint(double x, double y) {
    Subpath& s = subpaths.back();
    s.points.push_back(Apply(transform, x, y));
    s.currentX = x;
    s.currentY = y;
}

void Context::MoveTo(double x, double y) {
    Subpath& s = NewSubpath();
    s.startX = x;
    s.startY = y;
    AddPoint(x, y);
}

// With no subpath yet, a line acts as a MoveTo and only sets the starting point.
void Context::LineTo(double x, double y) {
    if (subpaths.empty()) {
        MoveTo(x, y);
        return;
    }
    Subpath& s = subpaths.back();
    if (s.points.empty()) {
        s.startX = x;
        s.startY = y;
    }
    AddPoint(x, y);
}

void Context::ClosePath() {
    if (subpaths.empty() || subpaths.back().points.empty()) return;
    subpaths.back().closed = true;
    // The point and start are copied by value, so they stay valid when NewSubpath grows the list.
    // The point is already in device pixels and is pushed directly, since AddPoint would transform
    // it a second time.
    const Point first = subpaths.back().points.front();
    const double startX = subpaths.back().startX, startY = subpaths.back().startY;
    // Drawing after a close continues from the closed shape's start in a fresh subpath. If nothing
    // follows, that subpath holds a single point.
    Subpath& next = NewSubpath();
    next.points.push_back(first);
    next.startX = next.currentX = startX;
    next.startY = next.currentY = startY;
}

void Context::QuadraticCurveTo(double cpx, double cpy, double x, double y) {
    if (subpaths.empty()) MoveTo(cpx, cpy);
    const Subpath& s = subpaths.back();
    // Copied before the loop, because each AddPoint moves the pen that s refers to. The curve
    // formula needs the original start throughout.
    double x0 = s.currentX, y0 = s.currentY;
    Point t0 = Apply(transform, x0, y0), t1 = Apply(transform, cpx, cpy), t2 = Apply(transform, x, y);
    // Measures how far the control point bends the curve, on transformed points, so a zoomed-in
    // curve gets more segments. Evenly spaced collinear control points give 0 and a single
    // segment.
    double L = Length(double(t0.x) - 2.0 * t1.x + t2.x, double(t0.y) - 2.0 * t1.y + t2.y);
    int n = SegmentCount(std::sqrt(L / (8 * tolerance)), 1, 128);
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        AddPoint(u * u * x0 + 2 * u * t * cpx + t * t * x, u * u * y0 + 2 * u * t * cpy + t * t * y);
    }
}

void Context::BezierCurveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y) {
    if (subpaths.empty()) MoveTo(cp1x, cp1y);
    const Subpath& s = subpaths.back();
    double x0 = s.currentX, y0 = s.currentY;
    Point t0 = Apply(transform, x0, y0), t1 = Apply(transform, cp1x, cp1y);
    Point t2 = Apply(transform, cp2x, cp2y), t3 = Apply(transform, x, y);
    double l1 = Length(double(t0.x) - 2.0 * t1.x + t2.x, double(t0.y) - 2.0 * t1.y + t2.y);
    double l2 = Length(double(t1.x) - 2.0 * t2.x + t3.x, double(t1.y) - 2.0 * t2.y + t3.y);
    // std::max can drop a NaN depending on argument order, so NaN is passed on explicitly and
    // SegmentCount then returns its lower limit.
    double L = std::isnan(l1) || std::isnan(l2) ? NAN : std::max(l1, l2);
    // A cubic's chord error is at most 0.75 * L / n², solved here for n. With L = 48 and a
    // tolerance of 0.25, that is sqrt(144) = 12 segments.
    int n = SegmentCount(std::sqrt(0.75 * L / tolerance), 1, 256);
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        AddPoint(b0 * x0 + b1 * cp1x + b2 * cp2x + b3 * x, b0 * y0 + b1 * cp1y + b2 * cp2y + b3 * y);
    }
}

void Context::Arc(double x, double y, double radius, double startAngle, double endAngle) {
    Ellipse(x, y, radius, radius, 0, startAngle, endAngle);
}

void Context::Ellipse(double x, double y, double rx, double ry, double rotation, double start, double end) {
    if (rx < 0 || ry < 0) return;
    // The sweep ends up between zero and a full turn, and the arc runs from start towards
    // increasing angles. A start of pi/2 with an end of 0 gives -pi/2, which becomes 3pi/2.
    double sweep = end - start;
    if (sweep >= kTwoPi) {
        sweep = kTwoPi;
    } else if (sweep < 0) {
        sweep = std::fmod(sweep, kTwoPi);
        if (sweep < 0) sweep += kTwoPi;
    }
    double R = UniformScale(transform) * std::max(rx, ry);
    if (arcSteps.empty()) arcSteps.resize(kArcSteps);
    const uint64_t radiusBits = std::bit_cast<uint64_t>(R), toleranceBits = std::bit_cast<uint64_t>(tolerance);
    // The shift by 54 keeps the top ten bits of the product, an index from 0 to 1023, so kArcSteps
    // has to cover that range. A collision merely overwrites the slot, because the full bit
    // patterns are compared before use.
    ArcStep& cached = arcSteps[((radiusBits ^ (radiusBits >> 31) ^ toleranceBits) * 0x9E3779B97F4A7C15ull) >> 54];
    if (cached.radius != radiusBits || cached.tolerance != toleranceBits) {
        // A chord spanning this angle strays from the circle by the tolerance. For R = 100 and a
        // tolerance of 0.25 the step is 2 * acos(0.9975), about 0.1414, so a full circle takes 45
        // segments.
        cached.step = R > tolerance ? 2 * std::acos(std::max(1 - tolerance / R, -1.0)) : 1.0;
        cached.radius = radiusBits;
        cached.tolerance = toleranceBits;
    }
    const double step = cached.step;
    int n = SegmentCount(std::fabs(sweep) / std::max(0.001, step), 1, 2048);
    // The cosine and sine of +0 are 1 and +0 exactly.
    const bool upright = std::bit_cast<uint64_t>(rotation) == 0;
    double cr = upright ? 1.0 : std::cos(rotation), sr = upright ? 0.0 : std::sin(rotation);
    // Point i's angle is start, then start + i * sweep / n: the same numbers for the same arc.
    auto angle = [&](int i) { return i == 0 ? start : start + i * sweep / n; };
    const double* table = nullptr;
    if (n <= kArcTableSegments) {
        const uint64_t a = std::bit_cast<uint64_t>(start), b = std::bit_cast<uint64_t>(sweep);
        ArcTable& t = arcTables[((a ^ (b * 31) ^ (static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull)) >> 40) % kArcTables];
        // Start, sweep and count are compared bit for bit, so a table is reused only for identical
        // angles. Centre, radii and rotation are applied afterwards in at, which lets arcs of
        // different sizes share one table.
        if (t.n != n || t.start != a || t.sweep != b) {
            t.start = a, t.sweep = b, t.n = n;
            t.cosSin.resize(2 * static_cast<size_t>(n + 1));
            for (int i = 0; i <= n; ++i) {
                t.cosSin[2 * static_cast<size_t>(i)] = std::cos(angle(i));
                t.cosSin[2 * static_cast<size_t>(i) + 1] = std::sin(angle(i));
            }
        }
        table = t.cosSin.data();
    }
    auto at = [&](int i, double& px, double& py) {
        double ct, st;
        if (table) {
            ct = table[2 * i], st = table[2 * i + 1];
        } else {
            const double theta = angle(i);
            ct = std::cos(theta), st = std::sin(theta);
        }
        px = x + rx * ct * cr - ry * st * sr;
        py = y + rx * ct * sr + ry * st * cr;
    };
    double px, py;
    at(0, px, py);
    // On a path already begun, the first arc point is joined to the pen by a straight line.
    if (subpaths.empty())
        MoveTo(px, py);
    else
        AddPoint(px, py);
    for (int i = 1; i <= n; ++i) {
        at(i, px, py);
        AddPoint(px, py);
    }
}

// Radii run clockwise on screen from the top-left corner: r0 top left, r1 top right, r2 bottom
// right, r3 bottom left. The caller's array is changed by the swaps, clamping and scaling below.
void Context::RoundRectPoints(double x, double y, double w, double h, double* radii) {
    double& r0 = radii[0];
    double& r1 = radii[1];
    double& r2 = radii[2];
    double& r3 = radii[3];
    // A negative width is turned into a positive one from the other edge. The left and right radii
    // swap so that each radius stays with its own corner.
    if (w < 0) {
        x += w;
        w = -w;
        std::swap(r0, r1);
        std::swap(r2, r3);
    }
    if (h < 0) {
        y += h;
        h = -h;
        std::swap(r0, r3);
        std::swap(r1, r2);
    }
    for (int i = 0; i < 4; ++i)
        if (radii[i] < 0) radii[i] = 0;
    // One common factor shrinks the radii until no side is shorter than its two corners together.
    // For a 100 by 40 box with radii of 30, the height gives 40 / 60, so each radius becomes 20.
    double f = 1;
    auto lower = [&f](double sum, double side) {
        if (sum > side && sum > 0) f = std::min(f, side / sum);
    };
    lower(r0 + r1, w);
    lower(r3 + r2, w);
    lower(r0 + r3, h);
    lower(r1 + r2, h);
    for (int i = 0; i < 4; ++i) radii[i] *= f;

    constexpr double pi = std::numbers::pi;
    MoveTo(x + r0, y);
    LineTo(x + w - r1, y);
    if (r1 > 0) Ellipse(x + w - r1, y + r1, r1, r1, 0, -pi / 2, 0);
    LineTo(x + w, y + h - r2);
    if (r2 > 0) Ellipse(x + w - r2, y + h - r2, r2, r2, 0, 0, pi / 2);
    LineTo(x + r3, y + h);
    if (r3 > 0) Ellipse(x + r3, y + h - r3, r3, r3, 0, pi / 2, pi);
    LineTo(x, y + r0);
    if (r0 > 0) Ellipse(x + r0, y + r0, r0, r0, 0, pi, 3 * pi / 2);
    ClosePath();
}

void Context::RoundRectRadius(double x, double y, double width, double height, double radius) {
    double radii[4] = {radius, radius, radius, radius};
    RoundRect(x, y, width, height, radii);
}

// Intersects the current clip with the first subpath; later subpaths are not read. The result is
// in device pixels, so later transform changes leave it where it is.
void Context::Clip() {
    if (subpaths.empty()) return;
    const std::vector<Point>& points = subpaths.front().points;
    if (clipPolygon.empty()) {
        clipPolygon = points;
    } else {
        clipPolygon = ClipPolygon(points, clipPolygon);
    }
    // An empty clipPolygon means no clip at all, so an empty intersection is stored as one
    // far-away point instead. Another Clip against it finds fewer than three corners, gets an
    // empty result and ends here again.
    if (clipPolygon.empty()) clipPolygon = {Point{-1e9f, -1e9f}};
}

}  // namespace Vorn::Canvas2D
