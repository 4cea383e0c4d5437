// Tessellation, paths, state and batching, checked on the vertex and index arrays (no GL).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Canvas2D/Fill.h"

using namespace Vorn::Canvas2D;

namespace {

constexpr double kPi = std::numbers::pi;

Point Pos(const Vertex& v) { return {v.pos[0], v.pos[1]}; }

// Signed: positive when a, b, c turn from +x towards +y, which is clockwise with y pointing down.
// The differences are taken in double so that float rounding doesn't disturb small areas.
double TriangleArea(const Point& a, const Point& b, const Point& c) {
    return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
}

// The shoelace sum, with the last point joined to the first. The square (0,0), (10,0), (10,10),
// (0,10) sums to 200 and gives 100; listed backwards it gives -100. An empty list gives 0.
double PolygonArea(const std::vector<Point>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point &u = p[i], &v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(u.y) * v.x;
    }
    return a / 2;
}

// Area covered by the interior (full coverage) triangles, signed sum taken absolute per triangle.
double CoveredArea(const std::vector<Point>& p, const std::vector<uint32_t>& tris) {
    // Overlapping triangles count twice, so a triangulation that covers some part twice and misses
    // nothing shows as a total above the polygon's area.
    double sum = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) sum += std::fabs(TriangleArea(p[tris[i]], p[tris[i + 1]], p[tris[i + 2]]));
    return sum;
}

// Checks what a bad coordinate would spoil: position, red, alpha and uv of each vertex, and that
// indices point at existing vertices. The paint parameters p0 and p1 are not looked at.
bool AllFinite(const Context& c) {
    for (const Vertex& v : c.vertices)
        for (float f : {v.pos[0], v.pos[1], v.col[0], v.col[3], v.uv[0], v.uv[1]})
            if (!std::isfinite(f)) return false;
    for (uint32_t i : c.indices)
        if (i >= c.vertices.size()) return false;
    return true;
}

size_t TriangleCount(const Context& c) { return c.indices.size() / 3; }

// Starts a new path, so a helper call replaces whatever path the context had.
void Line(Context& c, double x0, double y0, double x1, double y1) {
    c.BeginPath();
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
}

// Ear clipping written the plain way (a vector ring, erased from, rescanned whole after each
// cut): the triangles the fast clipper must reproduce index for index.
std::vector<uint32_t> PlainEarClipping(const std::vector<Point>& points, int orientation, bool* fanned = nullptr) {
    // Twice the signed area of a, b, c; multiplied by the orientation it is positive for a corner
    // that turns the ring's way.
    auto corner = [](const Point& a, const Point& b, const Point& c) {
        return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    };
    std::vector<uint32_t> out;
    const size_t n = points.size();
    if (n < 3) return out;
    const double e = orientation;
    std::vector<uint32_t> ring(n);
    // The ring holds indices into points, so that cuts leave the numbering of the output
    // untouched.
    for (size_t i = 0; i < n; ++i) ring[i] = static_cast<uint32_t>(i);
    size_t cuts = 0;
    while (ring.size() > 3 && cuts < n * n) {
        bool found = false;
        const size_t m = ring.size();
        // The scan starts from the front of the ring after each cut. This fixes which ear is taken
        // first, and so the order of the output.
        for (size_t i = 0; i < m && !found; ++i) {
            uint32_t prev = ring[(i + m - 1) % m], cur = ring[i], next = ring[(i + 1) % m];
            const Point &P = points[prev], &C = points[cur], &N = points[next];
            // Written as a negation so that a NaN corner is skipped along with reflex and
            // collinear ones.
            if (!(corner(P, C, N) * e > 0)) continue;
            bool blocked = false;
            for (uint32_t h : ring) {
                if (h == prev || h == cur || h == next) continue;
                const Point& H = points[h];
                // The comparisons include zero, so a point lying on the candidate's edge, or a
                // repeat of one of its corners under another index, blocks the ear as well.
                if (corner(P, C, H) * e >= 0 && corner(C, N, H) * e >= 0 && corner(N, P, H) * e >= 0) blocked = true;
            }
            if (blocked) continue;
            out.insert(out.end(), {prev, cur, next});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            ++cuts;
            found = true;
        }
        // A simple ring has an ear to cut, but one that crosses itself or is given the wrong
        // orientation may have none; the rest is then fanned below.
        if (!found) break;
    }
    // Left unwritten for fewer than three points, so the caller must initialise the flag.
    if (fanned) *fanned = ring.size() > 3;
    // Either way the total is n - 2 triangles: each cut removes one point and adds one triangle,
    // and the m points left over add m - 2.
    if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    else
        for (size_t k = 1; k + 1 < ring.size(); ++k) out.insert(out.end(), {ring[0], ring[k], ring[k + 1]});
    return out;
}

}  // namespace


TEST(State, SettersValidate) {
    Context c;
    // A refused value leaves the old one in place, and 1 is the default, so each bad input must
    // still read 1.
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        c.SetLineWidth(bad);
        EXPECT_EQ(c.lineWidth, 1) << bad;
    }
    c.SetLineWidth(0.25);
    EXPECT_EQ(c.lineWidth, 0.25);

    // Alpha is refused when out of range, not clamped: 1.5 would otherwise also read 1, but -0.1
    // would read 0.
    for (double bad : {1.5, -0.1, double(NAN)}) {
        c.SetGlobalAlpha(bad);
        EXPECT_EQ(c.globalAlpha, 1) << bad;
    }
    c.SetGlobalAlpha(0);
    EXPECT_EQ(c.globalAlpha, 0);
    c.SetGlobalAlpha(1);
    EXPECT_EQ(c.globalAlpha, 1);

    // A dash list of odd length is repeated once, so that dashes and gaps pair up: {5, 3, 2}
    // becomes six entries. Lists of even length, the empty one included, are kept as given.
    struct DashCase {
        std::vector<double> in, out;
    } dashes[] = {{{4}, {4, 4}}, {{}, {}}, {{5, 3, 2}, {5, 3, 2, 5, 3, 2}}, {{1, 2}, {1, 2}}};
    for (const DashCase& d : dashes) {
        c.SetLineDash(d.in);
        EXPECT_EQ(c.lineDash, d.out);
    }
}

TEST(State, TransformsComposeLikeTheCanvas) {
    Context c;
    // The call made last acts on the point first: (1, 0) is turned to (0, 1) and then moved to
    // (10, 1).
    c.Translate(10, 0);
    c.Rotate(kPi / 2);
    Point p = Apply(c.transform, 1, 0);
    EXPECT_NEAR(p.x, 10, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);

    c.ResetTransform();
    // The other order: the origin is moved to (10, 0) and then turned to (0, 10).
    c.Rotate(kPi / 2);
    c.Translate(10, 0);
    p = Apply(c.transform, 0, 0);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 10, 1e-6);

    c.SetTransform(2, 0, 0, 3, 5, 7);
    // The new matrix is applied inside the current one. The x offset becomes 2 * 1 + 5 = 7, the y
    // offset 3 * 1 + 7 = 10, and b becomes 3 * 1 = 3. The determinant is 2 * 3 = 6, whose root is
    // the uniform scale.
    c.Transform(1, 1, 0, 1, 1, 1);
    EXPECT_EQ(c.transform, (Transform2D{2, 3, 0, 3, 7, 10}));
    EXPECT_DOUBLE_EQ(UniformScale(c.transform), std::sqrt(6.0));
}

TEST(State, SaveAndRestoreAreExact) {
    Context c;
    Gradient g = Gradient::Linear(0, 0, 1, 1);
    g.AddColorStop(0, Rgba(1, 2, 3, 1));
    State before;
    // The fields are filled with values that differ from the defaults and are assigned directly,
    // so the test depends on Save and Restore and not on the setters' checks. A field added to
    // State needs a value here and an expectation below.
    before.transform = {1, 2, 3, 4, 5, 6};
    before.globalAlpha = 0.5;
    before.compositeMode = 2;
    before.fillStyle = Paint::FromGradient(g);
    before.strokeStyle = Paint::Pattern(4);
    before.lineWidth = 3;
    before.miterLimit = 4;
    before.lineCap = 2;
    before.lineDash = {1, 2};
    before.lineDashOffset = 7;
    before.font = 3;
    before.fontSize = 20;
    before.textAlign = 1;
    before.textBaseline = 3;
    before.letterSpacing = 0.6;
    before.textPixelScale = 2;
    before.clipPolygon = {{0, 0}, {5, 0}, {5, 5}};
    static_cast<State&>(c) = before;
    // Kept to show that Restore brings back the same gradient object and not an equal copy.
    const Gradient* shared = c.fillStyle.gradient.get();

    c.Save();
    // Overwrites the state after the save, so a field that Restore forgot would show its default.
    static_cast<State&>(c) = State{};
    c.SetFillStyle(Paint::Solid(Rgba(9, 9, 9, 1)));
    c.MoveTo(1, 1);
    c.Restore();

    EXPECT_EQ(c.transform, before.transform);
    EXPECT_EQ(c.globalAlpha, 0.5);
    EXPECT_EQ(c.compositeMode, 2);
    EXPECT_EQ(c.fillStyle.gradient.get(), shared);
    ASSERT_TRUE(c.fillStyle.gradient);
    EXPECT_EQ(c.fillStyle.gradient->stops.size(), 1u);
    EXPECT_EQ(c.strokeStyle.kind, Paint::kPattern);
    EXPECT_EQ(c.strokeStyle.image, 4);
    EXPECT_EQ(c.lineWidth, 3);
    EXPECT_EQ(c.miterLimit, 4);
    EXPECT_EQ(c.lineCap, 2);
    EXPECT_EQ(c.lineDash, before.lineDash);
    EXPECT_EQ(c.lineDashOffset, 7);
    EXPECT_EQ(c.font, 3);
    EXPECT_EQ(c.fontSize, 20);
    EXPECT_EQ(c.textAlign, 1);
    EXPECT_EQ(c.textBaseline, 3);
    EXPECT_EQ(c.letterSpacing, 0.6);
    EXPECT_EQ(c.textPixelScale, 2);
    EXPECT_EQ(c.clipPolygon, before.clipPolygon);
    EXPECT_TRUE(c.stateStack.empty());
    // The path is not part of the state.
    EXPECT_EQ(c.subpaths.size(), 1u);

    // A restore without a save changes nothing and does not flush.
    c.fillStyle = Paint::Solid(Rgba(255, 0, 0, 1));
    c.clipPolygon.clear();
    c.FillRect(0, 0, 10, 10);
    // A flush empties the vertex array, so an unchanged count shows that none took place.
    size_t pending = c.vertices.size();
    c.Restore();
    EXPECT_EQ(c.vertices.size(), pending);
    EXPECT_FLOAT_EQ(c.fillStyle.color.r, 1);
}

TEST(State, SavedGradientOutlivesTheCallersChange) {
    Context c;
    Gradient g = Gradient::Linear(0, 0, 1, 0);
    g.AddColorStop(0.5, Rgba(0, 255, 0, 1));
    c.SetFillStyle(Paint::FromGradient(g));
    // A weak pointer watches without owning. Once the fill style is replaced, the saved state is
    // what must keep the gradient alive.
    std::weak_ptr<const Gradient> watch = c.fillStyle.gradient;
    c.Save();
    c.SetFillStyle(Paint::Solid(Rgba(0, 0, 0, 1)));
    EXPECT_FALSE(watch.expired());
    c.Restore();
    EXPECT_EQ(c.fillStyle.gradient, watch.lock());
}

TEST(Path, BuildingRules) {
    Context c;
    // With no current point, LineTo acts as MoveTo: one point and no segment.
    c.LineTo(5, 6);
    ASSERT_EQ(c.subpaths.size(), 1u);
    EXPECT_EQ(c.subpaths[0].points, (std::vector<Point>{{5, 6}}));
    c.LineTo(7, 8);
    EXPECT_EQ(c.subpaths[0].points.size(), 2u);

    c.BeginPath();
    c.ClosePath();
    EXPECT_TRUE(c.subpaths.empty());

    c.MoveTo(1, 1);
    c.LineTo(10, 1);
    c.ClosePath();
    // After ClosePath, drawing goes on from the closed subpath's start, so the new subpath begins
    // with (1, 1) and not with (10, 1).
    c.LineTo(1, 20);
    ASSERT_EQ(c.subpaths.size(), 2u);
    EXPECT_TRUE(c.subpaths[0].closed);
    EXPECT_EQ(c.subpaths[1].points, (std::vector<Point>{{1, 1}, {1, 20}}));

    // Points take the transform current when they are added.
    c.BeginPath();
    c.MoveTo(1, 1);
    c.Translate(100, 0);
    c.LineTo(1, 1);
    EXPECT_EQ(c.subpaths[0].points, (std::vector<Point>{{1, 1}, {101, 1}}));
    // The stored point is in device space (101), while the current position stays in user space
    // (1).
    EXPECT_EQ(c.subpaths[0].currentX, 1);
}

TEST(Path, FlatteningSegmentCounts) {
    // The counts pin down the flattening. Segments are one fewer than points, so the huge cases
    // show its ceilings: 128 segments for a quadratic, 256 for a cubic and 2048 for an arc.
    // Between the two plain circles the radius grows tenfold in device space and the segments from
    // 50 to 158, about the square root of ten. A change to the tolerance or the ceilings has to
    // change these numbers.
    struct Case {
        const char* name;
        double scale;
        std::function<void(Context&)> build;
        size_t points;  // including the subpath's first point
    } cases[] = {
        {"straight quadratic", 1, [](Context& c) { c.MoveTo(0, 0); c.QuadraticCurveTo(50, 0, 100, 0); }, 2},
        {"quadratic", 1, [](Context& c) { c.MoveTo(0, 0); c.QuadraticCurveTo(50, 100, 100, 0); }, 13},
        {"huge quadratic", 1, [](Context& c) { c.MoveTo(0, 0); c.QuadraticCurveTo(5e7, 1e9, 1e8, 0); }, 129},
        {"cubic", 1, [](Context& c) { c.MoveTo(0, 0); c.BezierCurveTo(0, 100, 100, 100, 100, 0); }, 25},
        {"huge cubic", 1, [](Context& c) { c.MoveTo(0, 0); c.BezierCurveTo(0, 1e9, 1e9, 1e9, 1e9, 0); }, 257},
        {"circle r100", 1, [](Context& c) { c.Arc(0, 0, 100, 0, 2 * kPi); }, 51},
        {"circle r100 scaled 10", 10, [](Context& c) { c.Arc(0, 0, 100, 0, 2 * kPi); }, 159},
        {"circle r0", 1, [](Context& c) { c.Arc(5, 5, 0, 0, 2 * kPi); }, 8},
        {"sweep beyond 2pi", 1, [](Context& c) { c.Arc(0, 0, 100, 0, 20 * kPi); }, 51},
        {"negative sweep of whole turns", 1, [](Context& c) { c.Arc(0, 0, 100, 0, -2 * kPi); }, 2},
        {"negative radius", 1, [](Context& c) { c.Ellipse(0, 0, -1, 5, 0, 0, kPi); }, 0},
        {"huge circle", 1, [](Context& c) { c.Arc(0, 0, 1e12, 0, 2 * kPi); }, 2049},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Context c;
        c.SetTransform(k.scale, 0, 0, k.scale, 0, 0);
        k.build(c);
        // A refused shape, such as the one with a negative radius, leaves no subpath at all, which
        // counts as 0 points.
        size_t n = c.subpaths.empty() ? 0 : c.subpaths.back().points.size();
        EXPECT_EQ(n, k.points);
    }
    Context zero;
    zero.Arc(5, 5, 0, 0, 2 * kPi);
    // The eight points of a circle with radius 0 coincide, so cleaning leaves one.
    EXPECT_EQ(CleanPolyline(zero.subpaths[0].points, false).size(), 1u);
}

TEST(Path, ArcsRunTowardsGrowingAngles) {
    Context c;
    // The end angle lies below the start, so the arc goes the long way: three quarters of a turn
    // through (-10, 0) to (0, -10), and not the short quarter.
    c.Arc(0, 0, 10, 0, -kPi / 2);
    const auto& pts = c.subpaths[0].points;
    EXPECT_NEAR(pts.front().x, 10, 1e-4);
    EXPECT_NEAR(pts.back().x, 0, 1e-4);
    EXPECT_NEAR(pts.back().y, -10, 1e-4);
    bool passedLeft = false;
    // Only the long way round comes near x = -10, so this tells the two directions apart.
    for (const Point& p : pts) passedLeft = passedLeft || (p.x < -9.9f);
    EXPECT_TRUE(passedLeft);

    // A second arc joins the current subpath with a straight segment.
    c.Arc(100, 0, 10, 0, kPi);
    EXPECT_EQ(c.subpaths.size(), 1u);
}

TEST(Path, ArcsDrawnAgainKeepTheirPoints) {
    // Arcs repeat their kept cosines and sines; each must still be the arc a fresh context draws,
    // with other arcs (more than the tables hold, some too long for them) drawn in between.
    auto draw = [](Context& c, int k) {
        c.BeginPath();
        c.tolerance = k % 9 == 8 ? 0.05 : 0.2;  // segment angles are kept by radius and tolerance
        // The start angle takes both 0.0 and -0.0, which compare equal yet have different bits.
        // Every fifth arc is a whole turn, the others are short.
        const double start = k % 3 == 2 ? -0.0 : 0.25 * (k % 7), sweep = k % 5 == 4 ? 2 * kPi : 0.5 + 0.125 * (k % 4);
        // Radii repeat often, so kept tables get used, while each eleventh arc can be far larger:
        // k = 11 has the x radius 5 + 5 * 40 = 205.
        c.Ellipse(3, 4, 5 + k % 6 * (k % 11 == 0 ? 40 : 1), 2 + k % 3, k % 4 == 3 ? 0.3 : 0, start, start + sweep);
        return c.subpaths[0].points;
    };
    Context kept;
    // The first round meets the arcs for the first time and the later ones meet them again. The
    // points are compared exactly, because a repeated arc must not differ even in rounding.
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < 60; ++k) {
            Context fresh;
            ASSERT_EQ(draw(kept, k), draw(fresh, k)) << "arc " << k << " in round " << round;
        }
}

TEST(Path, PathsBuiltAgainAreThoseOfAFreshContext) {
    // Subpaths take their point arrays from the earlier paths' (kept, emptied); each path must
    // still be the one a fresh context builds, longer and shorter paths taking turns.
    auto build = [](Context& c, int k) {
        c.BeginPath();
        // The number of subpaths (1 to 5) and of lines in them (0 to 39) jumps from path to path,
        // so an array taken over from a long subpath soon serves a short one.
        for (int s = 0; s < 1 + k % 5; ++s) {
            c.MoveTo(k + s, 2 * s);
            for (int i = 0; i < (k * 7 + s) % 40; ++i) c.LineTo(i, k - i);
            if ((k + s) % 3 == 0) c.QuadraticCurveTo(5, 9, 20 + s, 3);
            if ((k + s) % 4 == 1) c.ClosePath();
            if (k % 6 == 5) c.Arc(10, 10, 3 + s, 0, 4);
        }
        if (k % 8 == 7) c.LineTo(1, 2);
    };
    auto same = [](const Context& a, const Context& b) {
        if (a.subpaths.size() != b.subpaths.size()) return false;
        for (size_t i = 0; i < a.subpaths.size(); ++i) {
            const Subpath &p = a.subpaths[i], &q = b.subpaths[i];
            // The flags and positions are compared along with the points: a subpath that kept a
            // closed flag or start from its earlier use would have the right points and still
            // behave differently.
            if (p.points != q.points || p.closed != q.closed || p.startX != q.startX || p.startY != q.startY ||
                p.currentX != q.currentX || p.currentY != q.currentY)
                return false;
        }
        return true;
    };
    Context kept;
    for (int k = 0; k < 120; ++k) {
        Context fresh;
        build(kept, k);
        build(fresh, k);
        ASSERT_TRUE(same(kept, fresh)) << "path " << k;
    }
}

TEST(Path, RoundRectNormalisesItsRadii) {
    Context c;
    // The order is top left, top right, bottom right, bottom left. The negative width mirrors the
    // box to x from -100 to 0, so left and right radii change places and the 10 moves to the first
    // slot. The caller's array is rewritten in place.
    double radii[4] = {0, 10, 0, 0};
    c.RoundRect(0, 0, -100, 50, radii);
    EXPECT_EQ(radii[0], 10);
    EXPECT_EQ(radii[1], 0);
    float minX = 1e9f, maxX = -1e9f;
    for (const Point& p : c.subpaths[0].points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_FLOAT_EQ(minX, -100);
    EXPECT_FLOAT_EQ(maxX, 0);
    EXPECT_TRUE(c.subpaths[0].closed);
    EXPECT_FLOAT_EQ(c.subpaths[0].points[0].x, -90);  // starts after the top-left corner

    // Two radii of 50 need 100 on a side that is 20 long, so all four are scaled by 20 / 100 to
    // 10.
    double pill[4] = {50, 50, 50, 50};
    c.RoundRect(0, 0, 100, 20, pill);
    for (double r : pill) EXPECT_DOUBLE_EQ(r, 10);

    // A negative height swaps top with bottom: 1 changes places with 4, and 2 with 3.
    double flipped[4] = {1, 2, 3, 4};
    c.RoundRect(0, 0, 100, -100, flipped);
    EXPECT_EQ((std::vector<double>(flipped, flipped + 4)), (std::vector<double>{4, 3, 2, 1}));
    // A negative radius becomes 0 and the others stay usable.
    double negative[4] = {-5, 5, 5, 5};
    c.RoundRect(0, 0, 100, 100, negative);
    EXPECT_EQ(negative[0], 0);
}

TEST(Path, PolylineCleanUp) {
    // The second point is a near repeat of the first and the last a near repeat of the one before
    // it, which leaves four. In a closed line the fourth also repeats the start, so three remain.
    std::vector<Point> in = {{0, 0}, {0.00005f, 0}, {10, 0}, {10, 10}, {0, 0.00001f}, {0, 0}};
    EXPECT_EQ(CleanPolyline(in, false).size(), 4u);
    EXPECT_EQ(CleanPolyline(in, true), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(CleanPolyline({{1, 1}, {1, 1}, {1, 1}}, true).size(), 1u);
    // Non-finite points are dropped wherever they stand, the first place included, and the rest
    // join up.
    EXPECT_EQ(CleanPolyline({{NAN, 0}, {1, 1}, {INFINITY, 3}, {2, 2}}, false), (std::vector<Point>{{1, 1}, {2, 2}}));
}

TEST(Clip, PolygonClipping) {
    std::vector<Point> a = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<Point> b = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    std::vector<Point> reversed(b.rbegin(), b.rend());
    // The clip is tried in both windings, since the result must not depend on its direction. The
    // squares overlap in 5 by 5, an area of 25.
    for (const auto& clip : {b, reversed}) {
        std::vector<Point> r = ClipPolygon(a, clip);
        EXPECT_NEAR(std::fabs(PolygonArea(r)), 25, 1e-4);
    }
    EXPECT_TRUE(ClipPolygon(a, {{20, 20}, {30, 20}, {30, 30}, {20, 30}}).empty());
    // A clip of two points encloses nothing, so nothing is left.
    EXPECT_TRUE(ClipPolygon(a, {{0, 0}, {5, 5}}).empty());

    Context c;
    c.RoundRectRadius(0, 0, 10, 10, 0);
    // Clip takes the current path and leaves it in place, hence the BeginPath before each new
    // shape. Successive clips intersect: the second leaves the same 25 as above.
    c.Clip();
    c.BeginPath();
    c.RoundRectRadius(5, 5, 10, 10, 0);
    c.Clip();
    EXPECT_NEAR(std::fabs(PolygonArea(c.clipPolygon)), 25, 1e-4);
    c.BeginPath();
    c.RoundRectRadius(50, 50, 10, 10, 0);
    c.Clip();
    // An empty clipPolygon means no clipping, so an empty intersection is stored as one far point
    // instead. Were it stored as an empty list, the next fill would cover everything.
    EXPECT_EQ(c.clipPolygon, (std::vector<Point>{{-1e9f, -1e9f}}));
    // Clipping again must keep that marker and not fall back to an unclipped state.
    c.Clip();
    EXPECT_EQ(c.clipPolygon.size(), 1u);
    c.FillRect(0, 0, 100, 100);
    EXPECT_TRUE(c.vertices.empty());
    // Strokes are not clipped.
    Line(c, 0, 0, 10, 0);
    c.Stroke();
    EXPECT_FALSE(c.vertices.empty());
}

TEST(Fill, UnitSquare) {
    Context c;
    c.FillRect(10, 10, 1, 1);
    ASSERT_EQ(c.vertices.size(), 8u);
    // A fill of n points makes n inner vertices with full coverage and n outer ones with none. The
    // triangles are n - 2 inside and 2n in the fringe: 2 + 8 = 10, or 30 indices.
    EXPECT_EQ(TriangleCount(c), 10u);
    ASSERT_EQ(c.commands.size(), 1u);
    EXPECT_EQ(c.commands[0].count, 30u);
    const float h = 0.5f;
    // Both rings lie half a pixel from the edge, so in a square one pixel wide the four inner
    // vertices meet at its centre (10.5, 10.5).
    Point expected[8] = {{10 + h, 10 + h}, {11 - h, 10 + h}, {11 - h, 11 - h}, {10 + h, 11 - h},
                         {10 - h, 10 - h}, {11 + h, 10 - h}, {11 + h, 11 + h}, {10 - h, 11 + h}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(c.vertices[i].pos[0], expected[i].x, 1e-5) << i;
        EXPECT_NEAR(c.vertices[i].pos[1], expected[i].y, 1e-5) << i;
        EXPECT_FLOAT_EQ(c.vertices[i].col[3], i < 4 ? 1 : 0);
    }
    // Each ring point is √2/2 from its corner along the diagonal.
    EXPECT_NEAR(std::hypot(c.vertices[4].pos[0] - 10, c.vertices[4].pos[1] - 10), std::sqrt(0.5), 1e-5);
}

TEST(Fill, SharpCornerOffsetIsLimited) {
    // The offset is the mean of the two unit normals, halved and divided by its squared length.
    // That mean is sin(tip / 2) long, so 60 degrees gives 0.5 / 2 * 4 = 1. At 2 degrees the factor
    // would be about 3283; the cap of 100 keeps the offset near 0.87 pixels instead of 28.6.
    struct Case {
        double tipDegrees;
        double offset;  // length of the tip's offset in pixels
    } cases[] = {
        {90, std::sqrt(0.5)},
        {60, 1.0},
        {2, 50 * std::sin(1 * kPi / 180)},  // factor capped at 100
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tipDegrees);
        Context c;
        double half = k.tipDegrees / 2 * kPi / 180;
        std::vector<Point> wedge = {{0, 0},
                                    {float(1000 * std::cos(half)), float(1000 * std::sin(half))},
                                    {float(1000 * std::cos(half)), float(-1000 * std::sin(half))}};
        c.FillPolygon(wedge, c.fillStyle, 1);
        // Three inner vertices come first, so vertex 3 is the outer one of the tip.
        ASSERT_EQ(c.vertices.size(), 6u);
        EXPECT_NEAR(std::hypot(c.vertices[3].pos[0], c.vertices[3].pos[1]), k.offset, 1e-3);
        EXPECT_NEAR(c.vertices[3].pos[1], 0, 1e-4);  // along the bisector
    }
}

TEST(Fill, ConcaveAndSelfIntersecting) {
    std::vector<Point> L = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    std::vector<Point> Lrev(L.rbegin(), L.rend());
    for (const auto& poly : {L, Lrev}) {
        Context c;
        c.FillPolygon(poly, c.fillStyle, 1);
        ASSERT_EQ(c.vertices.size(), 12u);
        // 4 interior triangles + 12 fringe triangles.
        EXPECT_EQ(TriangleCount(c), 16u);
        // Triangulate doesn't work out the winding itself; the caller passes the sign of the area.
        std::vector<uint32_t> tris = Triangulate(poly, PolygonArea(poly) > 0 ? 1 : -1);
        EXPECT_EQ(tris.size(), 12u);
        EXPECT_NEAR(CoveredArea(poly, tris), 300, 1e-3);
    }

    // The two halves of the bow wind in opposite directions, so the signed area is -100 + 100 = 0
    // and the fill is dropped as empty.
    Context bow;
    bow.FillPolygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, bow.fillStyle, 1);
    EXPECT_TRUE(bow.vertices.empty());

    // Simple polygons of every kind triangulate into n − 2 triangles covering their area.
    std::vector<std::vector<Point>> polys = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}},
        {{50, 0}, {61, 35}, {98, 35}, {68, 57}, {79, 91}, {50, 70}, {21, 91}, {32, 57}, {2, 35}, {39, 35}},
        {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
    };
    for (const auto& p : polys) {
        double area = PolygonArea(p);
        std::vector<uint32_t> tris = Triangulate(p, area > 0 ? 1 : -1);
        // This holds with a collinear point too: the last polygon has five points, one of them in
        // the middle of an edge, and yields nine indices.
        EXPECT_EQ(tris.size(), 3 * (p.size() - 2));
        EXPECT_NEAR(CoveredArea(p, tris), std::fabs(area), 1e-3);
    }
    // A self-intersecting star still yields triangles from the fan fallback.
    std::vector<Point> star = {{50, 0}, {79, 91}, {2, 35}, {98, 35}, {21, 91}};
    EXPECT_FALSE(Triangulate(star, PolygonArea(star) > 0 ? 1 : -1).empty());
}

TEST(Fill, EarClippingKeepsEveryTriangleIndexForIndex) {
    // A comb: the order of its ears is fixed, so its triangles are too.
    const std::vector<Point> comb = {{0, 0},   {50, 0},  {50, 40}, {42, 40}, {42, 10}, {34, 10}, {34, 40}, {26, 40},
                                     {26, 10}, {18, 10}, {18, 40}, {10, 40}, {10, 10}, {5, 25},  {0, 40}};
    // Worked out by the scan from index 0. Corners 0 and 1 are blocked because teeth of the comb
    // reach into their triangles, so 1, 2, 3 is the first cut. Fifteen points make 13 triangles.
    const std::vector<uint32_t> combTriangles = {1, 2,  3,  1, 3,  4,  0, 1,  4,  0, 4,  5,  5, 6,  7, 5, 7,  8, 0, 5,
                                                 8, 0,  8,  9, 9,  10, 11, 9, 11, 12, 0, 9,  12, 0, 12, 13, 0, 13, 14};
    EXPECT_EQ(Triangulate(comb, 1), combTriangles);
    std::vector<Point> combReversed(comb.rbegin(), comb.rend());
    EXPECT_EQ(Triangulate(combReversed, -1), PlainEarClipping(combReversed, -1));

    // Random rings, most of them crossing themselves (so the fan fallback runs too), and
    // random walks round a circle (concave but simple), in both orientations.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    int fans = 0;
    for (int round = 0; round < 400; ++round) {
        const size_t n = 4 + rng() % 60;
        std::vector<Point> ring(n);
        for (size_t i = 0; i < n; ++i) {
            if (round % 2 == 0) {
                ring[i] = {100 * unit(rng), 100 * unit(rng)};
            } else {
                // The jitter stays below one step, so the angles keep growing and the ring can't
                // cross itself. Neighbours are at most 1.8 steps apart, which even for n = 4 is
                // 162 degrees, short of a half turn.
                const double angle = 2 * std::numbers::pi * (i + 0.8 * unit(rng)) / n;
                const double radius = 20 + 80 * unit(rng);
                ring[i] = {float(radius * std::cos(angle)), float(radius * std::sin(angle))};
            }
        }
        // One of the two signs runs against the ring's own winding, which drives the clipper into
        // corners it can't cut.
        for (int orientation : {1, -1}) {
            bool fanned = false;
            const std::vector<uint32_t> expected = PlainEarClipping(ring, orientation, &fanned);
            ASSERT_EQ(Triangulate(ring, orientation), expected) << "round " << round << ", " << n << " points";
            fans += fanned;
        }
    }
    // Guards the test itself: without a single fan the fallback would have gone uncompared.
    EXPECT_GT(fans, 0);
}

namespace {

// A fill written as pushes one by one (the vertices through PushVertex, the triangles and the
// fringe through PushTriangle and PushQuad, fresh arrays every time): the batch a fill must
// leave, byte for byte.
void PlainFill(Context& c, const std::vector<Point>& points, const Paint& paint, double alpha) {
    // Cleaned after each clipping step too, because cutting can leave repeated points, and those
    // give edges without a direction.
    std::vector<Point> P = CleanPolyline(points, true);
    if (!c.clipPolygon.empty()) P = CleanPolyline(ClipPolygon(P, c.clipPolygon), true);
    if (!InsideGuard(P)) P = CleanPolyline(ClipPolygonToGuard(P), true);
    const size_t n = P.size();
    if (n < 3) return;
    double area = 0;
    for (size_t i = 0; i < n; ++i) area += double(P[i].x) * P[(i + 1) % n].y - double(P[i].y) * P[(i + 1) % n].x;
    area *= 0.5;
    // The negated comparison drops a NaN area together with areas that are too small.
    if (!(std::fabs(area) >= 1e-6) || !std::isfinite(area)) return;
    const double e = area > 0 ? 1.0 : -1.0;
    std::vector<double> nx(n), ny(n), ox(n), oy(n);
    for (size_t i = 0; i < n; ++i) {
        double dx = double(P[(i + 1) % n].x) - P[i].x, dy = double(P[(i + 1) % n].y) - P[i].y;
        double len = std::sqrt(dx * dx + dy * dy);
        // The edge turned by a quarter, pointing outwards for either winding thanks to e. The top
        // edge of a square with positive area runs along +x and gets (0, -1), away from the
        // inside.
        nx[i] = len > 0 ? dy / len * e : dy * e;
        ny[i] = len > 0 ? -dx / len * e : -dx * e;
    }
    // Must come before BeginBatch: resolving a gradient can flush when the ramp rows are used up,
    // and that empties the vertex array and would make base stale.
    ResolvedPaint R = c.ResolvePaint(paint, alpha);
    uint32_t base = c.BeginBatch(c.compositeMode, R.image, false);
    for (size_t i = 0; i < n; ++i) {
        size_t before = (i + n - 1) % n;
        double mx = (nx[before] + nx[i]) / 2, my = (ny[before] + ny[i]) / 2, m2 = mx * mx + my * my;
        // At a square's first corner the mean normal is (-0.5, -0.5) with squared length 0.5.
        // Doubled it is (-1, -1), and half of that puts each ring half a pixel from both edges. A
        // vanishing mean, as at a spike that folds back on itself, is left unscaled.
        if (m2 > 1e-6) mx *= std::min(100.0, 1 / m2), my *= std::min(100.0, 1 / m2);
        ox[i] = mx / 2, oy[i] = my / 2;
    }
    for (size_t i = 0; i < n; ++i) c.PushVertex(R, float(P[i].x - ox[i]), float(P[i].y - oy[i]), 1);
    // The outer ring follows the inner one whole, so the partner of vertex base + i is base + n +
    // i.
    for (size_t i = 0; i < n; ++i) c.PushVertex(R, float(P[i].x + ox[i]), float(P[i].y + oy[i]), 0);
    bool concave = false;
    for (size_t k = 0; k < n; ++k) {
        const Point &pb = P[(k + n - 1) % n], &pc = P[k], &pn = P[(k + 1) % n];
        // The small negative threshold lets nearly straight corners pass as convex, so rounding
        // doesn't send a convex shape to the ear clipper.
        if (((double(pc.x) - pb.x) * (double(pn.y) - pc.y) - (double(pc.y) - pb.y) * (double(pn.x) - pc.x)) * e < -1e-7) concave = true;
    }
    if (!concave) {
        for (uint32_t k = 1; k + 1 < n; ++k) c.PushTriangle(base, base + k, base + k + 1);
    } else {
        // These indices bypass PushTriangle, so the command's count has to be raised by hand;
        // otherwise the draw would leave them out.
        for (uint32_t k : Triangulate(P, static_cast<int>(e))) c.indices.push_back(base + k);
        c.commands.back().count += static_cast<uint32_t>(3 * (n - 2));
    }
    // One quad per edge, from full coverage inside to none outside; the modulo closes the ring.
    for (uint32_t i = 0; i < n; ++i) c.PushQuad(base + i, base + (i + 1) % n, base + n + (i + 1) % n, base + n + i);
}

// Turns all a fill leaves behind into bytes, so that one comparison covers it. The raw vertex
// memory tells 0.0 from -0.0, which a comparison of floats would not.
std::vector<uint8_t> Bytes(const Context& c) {
    std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(c.vertices.data()),
                             reinterpret_cast<const uint8_t*>(c.vertices.data() + c.vertices.size()));
    for (uint32_t i : c.indices) out.insert(out.end(), {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)});
    // Two low bytes per field are kept: an image of -1 shows as 0xFFFF, and counts are compared
    // modulo 65536.
    for (const DrawCommand& d : c.commands)
        for (uint32_t v : {uint32_t(d.mode), uint32_t(d.image), uint32_t(d.separate), d.first, d.count}) out.push_back(uint8_t(v & 0xFF)), out.push_back(uint8_t(v >> 8));
    // The ramp is included so that gradients must have claimed the same rows with the same texels.
    out.insert(out.end(), c.ramp.begin(), c.ramp.end());
    out.push_back(uint8_t(c.batchKinds));
    out.push_back(uint8_t(c.batchKindVertices));
    return out;
}

}  // namespace

TEST(Fill, BatchIsThatOfPushesOneByOne) {
    // Circles, stars (concave), rings crossing themselves, slivers, repeated and non-finite
    // points, points past the guard, two-point and empty lists; under solid, gradient and pattern
    // paints, a rotated transform, a clip and the three blend modes. Every fill goes to both
    // contexts and their batches are compared after each one.
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> unit(0, 1);
    Context fast, plain;
    // One listed image, so pattern 0 exists and pattern 5, used below, is an index out of range.
    // Its size is set because no GL texture stands behind it.
    for (Context* c : {&fast, &plain}) c->images = {Image{0, 8, 4}};
    for (int round = 0; round < 1500; ++round) {
        // Every fiftieth ring has 0 to 2 points and must draw nothing; the others have 3 to 42.
        const size_t n = round % 50 == 0 ? rng() % 3 : 3 + rng() % 40;
        std::vector<Point> ring(n);
        const float cx = 600 * unit(rng), cy = 400 * unit(rng), r = 0.3f + 60 * unit(rng);
        for (size_t i = 0; i < n; ++i) {
            const double a = 2 * kPi * i / n;
            // Round by round the shape changes between a star with alternating radii, a ring of
            // random radii and a regular polygon.
            const float k = round % 3 == 1 ? (i % 2 ? 0.4f : 1.0f) : round % 3 == 2 ? unit(rng) : 1.0f;
            ring[i] = {float(cx + r * k * std::cos(a)), float(cy + r * k * std::sin(a))};
            if (round % 7 == 0 && i % 5 == 1) ring[i] = ring[i - 1];
            // Odd rounds get a NaN and even ones a coordinate of three million, which lies outside
            // the guard.
            if (round % 89 == 0 && i == 2) ring[i].x = round % 2 ? NAN : 3e6f;
        }
        if (round % 11 == 0) std::reverse(ring.begin(), ring.end());
        Paint paint = Paint::Solid(Rgba(unit(rng) * 255, 40, 200, unit(rng)));
        if (round % 4 == 1) {
            Gradient g = round % 8 == 1 ? Gradient::Linear(cx, cy, cx + r, cy) : Gradient::Radial(cx, cy, 0, cx, cy, r);
            g.AddColorStop(0, Rgba(255, 0, 0, unit(rng))).AddColorStop(unit(rng), Rgba(0, 255, 0, 1)).AddColorStop(1, Rgba(0, 0, 255, 0));
            paint = Paint::FromGradient(g);
        } else if (round % 4 == 3) {
            paint = Paint::Pattern(round % 8 == 3 ? 0 : 5);
        }
        for (Context* c : {&fast, &plain}) {
            // 0.8 and 0.6 make an exact rotation, as their squares add up to 1, so the scale stays
            // 1.
            c->SetTransform(round % 5 == 0 ? 0.8 : 1, round % 5 == 0 ? 0.6 : 0, round % 5 == 0 ? -0.6 : 0, round % 5 == 0 ? 0.8 : 1, 3, 4);
            c->clipPolygon = round % 13 == 0 ? std::vector<Point>{{100, 50}, {500, 80}, {450, 350}, {90, 300}} : std::vector<Point>{};
            c->SetCompositeMode(round % 3);
        }
        const double alpha = round % 6 == 0 ? 0.5 : 1;
        fast.FillPolygon(ring, paint, alpha);
        PlainFill(plain, ring, paint, alpha);
        // Batches pile up between the flushes, so merging with earlier fills and index offsets
        // above zero are compared too.
        ASSERT_EQ(Bytes(fast), Bytes(plain)) << "round " << round << ", " << n << " points";
        if (round % 200 == 199)
            for (Context* c : {&fast, &plain}) c->Flush();
    }
    // The last round left no clip and a move by (3, 4), so the rectangle at (5, 6) has its corners
    // at (8, 10) and (78, 90), the points given to the plain fill.
    fast.FillRect(5, 6, 70, 80);
    plain.SetTransform(1, 0, 0, 1, 3, 4);
    PlainFill(plain, {{8, 10}, {78, 10}, {78, 90}, {8, 90}}, plain.fillStyle, 1);
    EXPECT_EQ(Bytes(fast), Bytes(plain));
}

TEST(Fill, SubpathsAreFilledOneByOne) {
    Context c;
    c.RoundRectRadius(0, 0, 100, 100, 0);
    // The inner square is no hole: each subpath is filled on its own, and no winding rule combines
    // them.
    c.RoundRectRadius(25, 25, 50, 50, 0);
    c.Fill();
    // Two squares of 8 vertices; the single points ClosePath leaves behind draw nothing.
    EXPECT_EQ(c.vertices.size(), 16u);
    EXPECT_EQ(c.subpaths.size(), 4u);  // the path stays

    Context none;
    // A rectangle without width or height has no area and must leave the batch untouched.
    none.FillRect(0, 0, 0, 50);
    none.FillRect(0, 0, 50, 0);
    EXPECT_TRUE(none.vertices.empty());
    none.FillRect(10, 10, -5, -5);  // other orientation, still drawn
    EXPECT_EQ(none.vertices.size(), 8u);
}

TEST(Stroke, LineAndCaps) {
    Context c;
    c.SetLineWidth(4);
    Line(c, 0, 10, 100, 10);
    c.Stroke();
    // Two points with four vertices each, then two caps of eight.
    ASSERT_EQ(c.vertices.size(), 8u + 16u);
    for (int i = 0; i < 8; ++i) {
        float y = c.vertices[i].pos[1], cov = c.vertices[i].col[3];
        // Across the line lie outer edge, core, core, outer edge. With half the width h = 2 these
        // are at h + 0.5 = 2.5 and h - 0.5 = 1.5 on either side of y = 10.
        const float ys[4] = {12.5f, 11.5f, 8.5f, 7.5f};
        EXPECT_FLOAT_EQ(y, ys[i % 4]);
        EXPECT_FLOAT_EQ(cov, (i % 4 == 0 || i % 4 == 3) ? 0 : 1);
    }
    float minCore = 1e9f, maxCore = -1e9f;
    for (const Vertex& v : c.vertices)
        if (v.col[3] > 0) minCore = std::min(minCore, v.pos[0]), maxCore = std::max(maxCore, v.pos[0]);
    EXPECT_FLOAT_EQ(minCore, 0);
    EXPECT_FLOAT_EQ(maxCore, 100);

    struct CapCase {
        int cap;
        float coreMin, coreMax, allMin, allMax;
    } caps[] = {{kButtCap, 0, 100, -0.5f, 100.5f}, {kSquareCap, -2, 102, -2.5f, 102.5f}, {kRoundCap, -1.5f, 101.5f, -2.5f, 102.5f}};
    // A butt cap adds a fringe of half a pixel and a square one first extends the core by h = 2.
    // The round cap's core ends at h - 0.5 = 1.5, and its fringe reaches 2.5 like the square
    // one's.
    for (const CapCase& k : caps) {
        SCOPED_TRACE(k.cap);
        Context s;
        s.SetLineWidth(4);
        s.SetLineCap(k.cap);
        Line(s, 0, 10, 100, 10);
        s.Stroke();
        float cmin = 1e9f, cmax = -1e9f, amin = 1e9f, amax = -1e9f;
        for (const Vertex& v : s.vertices) {
            amin = std::min(amin, v.pos[0]);
            amax = std::max(amax, v.pos[0]);
            if (v.col[3] > 0) cmin = std::min(cmin, v.pos[0]), cmax = std::max(cmax, v.pos[0]);
        }
        EXPECT_NEAR(cmin, k.coreMin, 1e-4);
        EXPECT_NEAR(cmax, k.coreMax, 1e-4);
        EXPECT_NEAR(amin, k.allMin, 1e-4);
        EXPECT_NEAR(amax, k.allMax, 1e-4);
        EXPECT_TRUE(AllFinite(s));
    }
}

TEST(Stroke, RoundCapsDrawnAgainKeepTheirVertices) {
    // Round caps repeat their kept cosines and sines by the cap's exact normal and segment count;
    // each stroke must still be the one a fresh context draws, over more caps than the table
    // keeps at once (so it is emptied on the way), axis directions (normals with zeros of either
    // sign) and widths from the fewest segments to the most.
    Gradient g = Gradient::Linear(0, 0, 50, 0);  // not a solid paint, so no stroke is replayed whole
    g.AddColorStop(0, Rgba(255, 0, 0, 1)).AddColorStop(1, Rgba(0, 0, 255, 1));
    auto draw = [&](Context& c, int k) {
        // Clearing by hand makes each stroke start at vertex 0, so its indices can be compared
        // with those of a fresh context.
        c.vertices.clear(), c.indices.clear(), c.commands.clear();
        c.SetStrokeStyle(Paint::FromGradient(g));
        c.SetLineCap(kRoundCap);
        c.SetLineJoin(k % 7 == 6 ? kRoundJoin : kMiterJoin);
        // Widths run from 0.5 to 44.9, with 120 once in forty strokes, to vary the number of cap
        // segments.
        c.SetLineWidth(k % 40 == 39 ? 120 : 0.5 + (k % 13) * 3.7);
        // Every fifth stroke follows an axis, the others turn by 0.37 radians per step so that
        // their normals keep changing.
        const double a = k % 5 == 0 ? (k / 5 % 4) * kPi / 2 : k * 0.37;
        c.BeginPath();
        c.MoveTo(10, 20);
        c.LineTo(10 + 30 * std::cos(a), 20 + 30 * std::sin(a));
        if (k % 3 == 0) c.LineTo(40, 25 + k % 17);
        c.Stroke();
        // Compared as bits, 16 words to a vertex, so a zero of the wrong sign counts as a
        // difference.
        std::vector<uint32_t> bits(c.vertices.size() * 16);
        std::memcpy(bits.data(), c.vertices.data(), bits.size() * 4);
        return std::pair{bits, std::vector<uint32_t>(c.indices.begin(), c.indices.end())};
    };
    Context kept;
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 2200; ++k) {
            Context fresh;
            ASSERT_EQ(draw(kept, k), draw(fresh, k)) << "stroke " << k << " in round " << round;
        }
}

TEST(Stroke, ThinLinesFadeInsteadOfShrinking) {
    struct Case {
        double width;
        float alpha;
    } cases[] = {{0.5, 0.5f}, {0.25, 0.25f}, {1, 1}, {3, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        Context c;
        c.SetLineWidth(k.width);
        Line(c, 0, 10, 100, 10);
        c.Stroke();
        // Below one pixel the geometry stays one pixel wide and the coverage takes over: width
        // 0.25 has h = 0.5, with vertices at 11 and 10 and an alpha of 0.25.
        double h = std::max(k.width, 1.0) / 2;
        EXPECT_FLOAT_EQ(c.vertices[0].pos[1], float(10 + h + 0.5));
        EXPECT_FLOAT_EQ(c.vertices[1].pos[1], float(10 + h - 0.5));
        EXPECT_FLOAT_EQ(c.vertices[1].col[3], k.alpha);
    }
}

TEST(Stroke, MiterJoins) {
    Context c;
    c.SetLineWidth(2);
    c.MoveTo(0, 0);
    c.LineTo(100, 0);
    c.LineTo(100, 100);
    c.Stroke();
    // Corner vertices sit at (h ± 0.5) times the join vector, which is √2 long.
    const Vertex& outer = c.vertices[4];
    EXPECT_NEAR(std::hypot(outer.pos[0] - 100, outer.pos[1]) / 1.5, std::sqrt(2.0), 1e-5);

    for (double degrees : {170.0, 179.0, 179.9}) {
        SCOPED_TRACE(degrees);
        Context s;
        double t = degrees * kPi / 180;
        s.MoveTo(0, 0);
        s.LineTo(100, 0);
        s.LineTo(100 - 100 * std::cos(t), 100 * std::sin(t));
        s.Stroke();
        double length = std::hypot(s.vertices[4].pos[0] - 100, s.vertices[4].pos[1]) / 1.0;  // h + 0.5 = 1
        EXPECT_LE(length, 10 + 1e-3);
    }

    Context closed;
    closed.RoundRectRadius(10, 10, 50, 50, 0);
    closed.Stroke();
    // Four corners × four vertices, four segments × 18 indices, no caps.
    EXPECT_EQ(closed.vertices.size(), 16u);
    EXPECT_EQ(closed.indices.size(), 72u);
}

TEST(Stroke, ZeroLengthLinesDrawDotsOnlyWithCaps) {
    // A line back to its own start has no direction, yet with a round or square cap it shows as a
    // dot: the usual eight body vertices plus two caps, of 15 vertices each when round at this
    // width and 8 each when square.
    struct Case {
        int cap;
        size_t vertices;
    } cases[] = {{kButtCap, 0}, {kRoundCap, 8 + 2 * 15}, {kSquareCap, 8 + 16}};
    for (const Case& k : cases) {
        Context c;
        c.SetLineCap(k.cap);
        Line(c, 20, 20, 20, 20);
        c.Stroke();
        EXPECT_EQ(c.vertices.size(), k.vertices) << k.cap;
    }
    Context lone;
    // A MoveTo alone makes no line and leaves nothing to stroke.
    lone.MoveTo(5, 5);
    lone.Stroke();
    EXPECT_TRUE(lone.vertices.empty());
}

TEST(Stroke, DashCounts) {
    // On a line of 100 pixels, dashes of 10 with gaps of 5 start at 0, 15 and so on up to 90,
    // which makes 7. Offset 5 starts halfway into the first dash, which ends at 5. Offset -5
    // starts in the gap, so the first dash runs from 5 to 15. The dots fall at 10 to 90, with none
    // at either end.
    struct Case {
        const char* name;
        std::vector<double> dash;
        double offset;
        int cap;
        double scale;
        size_t pieces;
        float firstEnd;  // device x where the first piece ends
    } cases[] = {
        {"10 5", {10, 5}, 0, kButtCap, 1, 7, 10},
        {"10 5 offset 5", {10, 5}, 5, kButtCap, 1, 7, 5},
        {"10 5 negative offset", {10, 5}, -5, kButtCap, 1, 7, 15},
        {"dots", {0, 10}, 0, kRoundCap, 1, 9, 10},
        {"dots with butt caps", {0, 10}, 0, kButtCap, 1, 0, 0},
        {"all zero draws solid", {0, 0}, 0, kButtCap, 1, 1, 100},
        {"negative draws solid", {-3, -1}, 0, kButtCap, 1, 1, 100},
        {"scaled 2", {4, 4}, 0, kButtCap, 2, 7, 8},
        {"too fine draws solid", {1e-9, 1e-9}, 0, kButtCap, 1, 1, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Context c;
        c.SetTransform(k.scale, 0, 0, k.scale, 0, 0);
        c.SetLineDash(k.dash);
        c.SetLineDashOffset(k.offset);
        c.SetLineCap(k.cap);
        Line(c, 0, 10 / k.scale, 100 / k.scale, 10 / k.scale);
        c.Stroke();
        // Each two-point piece: 8 body vertices plus its caps.
        size_t perPiece = k.cap == kRoundCap ? 8 + 2 * 15 : 8 + 16;
        ASSERT_EQ(c.vertices.size() % perPiece, 0u);
        EXPECT_EQ(c.vertices.size() / perPiece, k.pieces);
        // Vertex 4 is the first one at a piece's second point, so its x is where the first dash
        // ends. A dot begins and ends at the same place, so for round caps vertex 0 will do.
        if (k.pieces > 0 && k.cap != kRoundCap) EXPECT_NEAR(c.vertices[4].pos[0], k.firstEnd, 1e-3);
        if (k.pieces > 0 && k.cap == kRoundCap) EXPECT_NEAR(c.vertices[0].pos[0], k.firstEnd, 1e-3);
        if (k.scale == 2) EXPECT_FLOAT_EQ(c.vertices[0].pos[1], 11.5f);  // a 2-pixel line
    }

    // Dashes run round the closing edge of a closed path, turning corners with joins.
    Context sq;
    // The third dash starts at 80 and runs to 110 along the outline, so it has to bend at the
    // corner at 100.
    sq.SetLineDash({30, 10});
    sq.RoundRectRadius(0, 0, 100, 100, 0);
    sq.Stroke();
    EXPECT_GT(sq.vertices.size(), 0u);
    float maxY = 0;
    for (const Vertex& v : sq.vertices) maxY = std::max(maxY, v.pos[1]);
    // The bottom edge lies at y = 100, so the stroke must reach past it by half its width and the
    // fringe.
    EXPECT_GT(maxY, 100);
}

TEST(Degenerate, NothingWrongAndNoCrash) {
    Context c;
    c.SetLineCap(kRoundCap);
    c.SetLineDash({3, 2});
    // Fills, strokes with dashes and strokes without, then puts the dashes back for the next call.
    // The path stays in place throughout, so each step sees the same bad points.
    auto everything = [&c] {
        c.Fill();
        c.Stroke();
        c.lineDash.clear();
        c.Stroke();
        c.lineDash = {3, 2};
    };
    // NaN and infinite coordinates.
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        c.BeginPath();
        c.MoveTo(bad, 0);
        c.LineTo(10, bad);
        c.QuadraticCurveTo(bad, bad, 5, 5);
        c.BezierCurveTo(1, 2, bad, 4, 5, 6);
        c.Arc(bad, 0, 10, 0, 7);
        c.Ellipse(0, 0, bad, bad, bad, 0, bad);
        c.RoundRectRadius(bad, 0, 10, bad, bad);
        c.ClosePath();
        everything();
        c.Clip();
        c.FillRect(bad, bad, bad, bad);
        // The clip made from bad points is removed, or it could swallow the fills of the later
        // rounds and hide what they do.
        c.clipPolygon.clear();
    }
    // Huge sizes.
    c.BeginPath();
    c.Arc(0, 0, 1e300, 0, 1e300);
    c.RoundRectRadius(-1e30, -1e30, 2e30, 2e30, 1e29);
    c.MoveTo(0, 0);
    c.LineTo(1e30, 1e30);
    everything();
    c.lineWidth = 1e30;
    everything();
    // Assigned directly, because SetLineWidth refuses infinity and the stroke code would never
    // meet it.
    c.lineWidth = INFINITY;
    everything();
    c.SetTransform(NAN, 0, 0, 1, 0, 0);
    c.FillRect(0, 0, 10, 10);
    // A transform of zeros collapses each shape to a single point.
    c.SetTransform(0, 0, 0, 0, 0, 0);
    c.FillRect(0, 0, 10, 10);
    // Nothing was flushed on purpose: the arrays hold the output of all the calls above, so one
    // check covers them. The limit on the count catches sizes or dashes that would turn into
    // endless segments.
    EXPECT_TRUE(AllFinite(c));
    EXPECT_LT(c.vertices.size(), 1000000u);
}

TEST(Batch, CommandsMergeByModeImageAndSeparation) {
    Context c;
    // Listed without textures, as batching goes by the image index.
    c.images = {Image{0, 8, 8}, Image{0, 8, 8}};
    c.FillRect(0, 0, 10, 10);
    c.FillRect(20, 0, 10, 10);
    EXPECT_EQ(c.commands.size(), 1u);

    c.SetFillStyle(Paint::Pattern(0));
    c.FillRect(40, 0, 10, 10);
    c.SetFillStyle(Paint::Solid(Rgba(0, 0, 0, 1)));
    c.FillRect(60, 0, 10, 10);
    ASSERT_EQ(c.commands.size(), 1u);
    // A solid fill needs no image, so the open command takes over the pattern's image, and the
    // solid fill after it stays in that command. A second image forces a new one.
    EXPECT_EQ(c.commands[0].image, 0);
    c.SetFillStyle(Paint::Pattern(1));
    c.FillRect(80, 0, 10, 10);
    EXPECT_EQ(c.commands.size(), 2u);
    c.Flush();
    EXPECT_TRUE(c.vertices.empty() && c.indices.empty() && c.commands.empty());

    c.SetFillStyle(Paint::Solid(Rgba(0, 0, 0, 1)));
    c.FillRect(0, 0, 10, 10);
    // The first and third fill share a mode but can't be joined across the additive one, since the
    // drawing order would change.
    c.SetCompositeMode(kAdditive);
    c.FillRect(0, 0, 10, 10);
    c.SetCompositeMode(kSourceOver);
    c.FillRect(0, 0, 10, 10);
    EXPECT_EQ(c.commands.size(), 3u);
    c.Flush();

    c.FillRect(0, 0, 10, 10);
    c.CompositeLayer(1);
    c.FillRect(0, 0, 10, 10);
    // The layer's quad has its own command of 6 indices, and the fill after it opens another
    // although the mode is the same. Vertex 8 is the quad's first, right after the 8 of the first
    // fill.
    ASSERT_EQ(c.commands.size(), 3u);
    EXPECT_TRUE(c.commands[1].separate);
    EXPECT_EQ(c.commands[1].count, 6u);
    EXPECT_EQ(c.vertices[8].p0[3], float(kVertexLayer));

    // A command left without indices is reused.
    c.Flush();
    // Returns the index the next vertex will get, which is 0 in an empty batch.
    EXPECT_EQ(c.BeginBatch(kAdditive, -1, false), 0u);
    c.BeginBatch(kErase, -1, false);
    EXPECT_EQ(c.commands.size(), 1u);
    EXPECT_EQ(c.commands[0].mode, kErase);
}

TEST(Batch, GradientRowsAndResolvedPaints) {
    Context c;
    Gradient base = Gradient::Linear(0, 0, 100, 0);
    base.AddColorStop(0, Rgba(255, 0, 0, 1)).AddColorStop(1, Rgba(0, 0, 255, 1));
    Gradient other = Gradient::Radial(5, 5, 0, 5, 5, 50);
    // Same stops but another shape: a row holds colours along the gradient, not its geometry, so
    // both share row 0.
    other.stops = base.stops;
    EXPECT_EQ(c.GradientRow(base), 0);
    EXPECT_EQ(c.GradientRow(other), 0);
    EXPECT_EQ(c.ramp[0], 255);
    EXPECT_EQ(c.ramp[255 * 4 + 2], 255);
    EXPECT_TRUE(c.rampDirty);

    // Fills rows 1 to 255, after which all 256 are taken.
    for (int i = 1; i < 256; ++i) {
        Gradient g = Gradient::Linear(0, 0, 1, 0);
        g.AddColorStop(0, Rgba(i, 0, 0, 1));
        ASSERT_EQ(c.GradientRow(g), i);
    }
    // Leaves something in the batch, so that the flush forced by the next gradient can be seen.
    // That flush is needed because queued vertices still refer to the rows about to be
    // overwritten.
    c.FillRect(0, 0, 10, 10);
    Gradient extra = Gradient::Linear(0, 0, 1, 0);
    extra.AddColorStop(0, Rgba(1, 2, 3, 1));
    EXPECT_EQ(c.GradientRow(extra), 0);  // flushed and started over
    EXPECT_TRUE(c.vertices.empty());
    EXPECT_EQ(c.rampRowsUsed, 1);
    EXPECT_EQ(c.ramp[0], 1);

    // The inverse transform maps device points back to user space for the paint.
    c.SetTransform(2, 0, 0, 2, 10, 20);
    c.globalAlpha = 0.5;
    // The global alpha and the argument multiply: 0.5 * 0.5 = 0.25.
    ResolvedPaint r = c.ResolvePaint(Paint::FromGradient(base), 0.5);
    EXPECT_EQ(r.kind, kVertexLinear);
    EXPECT_FLOAT_EQ(r.color[0], 0.25f);
    // The device point (30, 40) goes back through the transform: (30 - 10) / 2 = 10 and (40 - 20)
    // / 2 = 10.
    c.PushVertex(r, 30, 40, 1);
    EXPECT_FLOAT_EQ(c.vertices.back().uv[0], 10);
    EXPECT_FLOAT_EQ(c.vertices.back().uv[1], 10);
    EXPECT_FLOAT_EQ(c.vertices.back().p1[0], 100);

    // A matrix without an inverse falls back to identity, so no division by zero reaches the
    // vertices.
    c.SetTransform(1, 2, 2, 4, 5, 5);  // determinant 0
    r = c.ResolvePaint(Paint::FromGradient(base), 1);
    EXPECT_EQ(std::vector<double>(r.inverse, r.inverse + 6), (std::vector<double>{1, 0, 0, 1, 0, 0}));

    ResolvedPaint solid = c.ResolvePaint(Paint::Solid(Rgba(255, 0, 0, 0.5)), 1);
    // Alpha is rounded to eight bits first, so 0.5 becomes 128 / 255. The global alpha of 0.5 then
    // halves it, and red equals alpha because the colour is premultiplied.
    EXPECT_FLOAT_EQ(solid.color[0], 0.5f * (128 / 255.0f));
    EXPECT_FLOAT_EQ(solid.color[3], 0.5f * (128 / 255.0f));
}

TEST(Batch, GradientRowsAreSharedByKeyWithinAFrameOnly) {
    // Rows share a ramp key within a frame (the first gradient's texels serve both); the other
    // gradient, first in the next frame, gets its own. Then more gradients than rows, several
    // frames over: each takes the next row and its own texels.
    Context c;
    // A row is 256 texels of four bytes, which makes 1024.
    auto texels = [&](int row) { return std::vector<uint8_t>(c.ramp.begin() + row * 1024, c.ramp.begin() + (row + 1) * 1024); };
    auto own = [](const Gradient& g) {
        const RampRow r = MakeRampRow(g);
        return std::vector<uint8_t>(r.begin(), r.end());
    };
    Gradient first = Gradient::Linear(0, 0, 1, 0), second = first;
    // Both 100.4 and 99.6 round to 100, which gives the two gradients one key, while their texels
    // are computed from the unrounded values and differ.
    first.AddColorStop(0, Rgba::Floats(100.4f / 255, 0, 0, 1)).AddColorStop(1, Rgba(0, 0, 0, 1));
    second.AddColorStop(0, Rgba::Floats(99.6f / 255, 0, 0, 1)).AddColorStop(1, Rgba(0, 0, 0, 1));
    ASSERT_EQ(RampKey(first), RampKey(second));
    ASSERT_NE(own(first), own(second));
    EXPECT_EQ(c.GradientRow(first), 0);
    EXPECT_EQ(c.GradientRow(second), 0);
    EXPECT_EQ(texels(0), own(first));
    c.ClearRampRows();
    EXPECT_EQ(c.GradientRow(second), 0);
    EXPECT_EQ(texels(0), own(second));
    EXPECT_EQ(c.GradientRow(first), 0);
    // The row still has the texels of the gradient that came first after the clearing, so the
    // order of use decides.
    EXPECT_EQ(texels(0), own(second));

    for (int frame = 0; frame < 3; ++frame) {
        c.ClearRampRows();
        for (int i = 0; i < 700; ++i) {
            Gradient g = Gradient::Radial(0, 0, 0, 0, 0, 5);
            // The red and green parts number the gradients, so no two in a frame share a key. The
            // last frame also changes blue, so a row left over from an earlier frame would show up
            // as wrong texels.
            g.AddColorStop(0, Rgba(i % 256, i / 256, frame == 2 ? 9 : 3, 1)).AddColorStop(0.3 + i % 7 * 0.1, Rgba(0, 0, 0, 0));
            const int row = c.GradientRow(g);
            // 700 gradients go through the 256 rows almost three times: gradient 256 starts over
            // at row 0, and gradient 699 gets row 187.
            ASSERT_EQ(row, i % 256) << "frame " << frame << ", gradient " << i;
            ASSERT_EQ(texels(row), own(g)) << "frame " << frame << ", gradient " << i;
        }
    }
}
