/*
 * Turns the context's subpaths into triangles for solid or dashed lines with soft edges, joins and
 * caps. Stroke sends a subpath to StrokeKept or, when a dash list is set, to DashPath, which cuts
 * it up and hands the drawn pieces to StrokeGeometry. StrokeGeometry works out a normal per
 * segment and a join vector per point, opens the batch, then has StrokeRoundJoins and StrokeCap
 * append to it, so neither may run before BeginBatch. The working arrays in strokeScratch and the
 * cap angles in capTable outlive a call and are shared by the strokes of the context.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "Engine/Canvas2D/Context.h"

namespace Vorn::Canvas2D {

namespace {

// Dash pieces of one polyline beyond which the pattern is too fine to matter: the line is
// drawn solid instead of producing millions of vertices.
constexpr size_t kMaxDashPieces = 100000;

using Vec = Vec2;

// Unit vector at right angles to the step from a to b: a step along (1, 0) gives (0, 1). Equal
// points give a zero vector rather than a division by zero.
Vec Normal(const Point& a, const Point& b) {
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) return {-dy / len, dx / len};
    return {-dy, dx};
}

Point Offset(const Point& p, const Vec& v, double k) {
    return {static_cast<float>(p.x + v.x * k), static_cast<float>(p.y + v.y * k)};
}

}  // namespace

void Context::Stroke() {
    // The points are used as they stand, so the width is brought to their scale: lineWidth 1.5
    // under a uniform scale of 0.5 strokes 0.75 wide.
    double w = UniformScale(transform) * lineWidth;
    for (size_t i = 0; i < subpaths.size(); ++i) {
        const Subpath& s = subpaths[i];
        if (s.points.size() < 2) continue;
        if (lineDash.empty())
            StrokeKept(s.points, s.closed, w);
        else
            DashPath(s.points, s.closed, w);
    }
}

void Context::StrokeGeometry(const std::vector<Point>& points, bool closed, double width, const Paint& paint,
                             int cap) {
    // The working arrays are the context's (a piece cut at the guard square comes back here with
    // its own points, after this call is done with them).
    std::vector<Point>& P = strokeScratch.points;
    CleanPolylineInto(points, closed, P);
    // A line that comes down to one point still shows round or square caps: a second point a
    // thousandth of a pixel away gives them a direction. With butt caps it draws nothing.
    if (P.size() == 1 && cap != kButtCap) P.push_back({P[0].x + 0.001f, P[0].y});
    if (P.size() < 2) return;
    // NaN or infinite widths have no sensible band.
    if (!std::isfinite(width)) return;
    // The pieces are stroked as open lines, so a closed path first gets its closing segment as a
    // real one. Only pieces already inside the guard recurse, which keeps the inner call from
    // cutting again.
    if (!InsideGuard(P)) {
        if (closed) P.push_back(P.front());
        for (const std::vector<Point>& piece : ClipPolylineToGuard(P))
            if (InsideGuard(piece)) StrokeGeometry(piece, false, width, paint, cap);
        return;
    }

    // A band wider than the guard square looks the same on any target.
    const double h = std::min(std::max(width, 1.0) / 2, double(kGuardExtent));
    // A closed path has as many segments as points, the last one running from P[m - 1] back to
    // P[0]; an open one has one fewer.
    const size_t m = P.size();
    const size_t segments = closed ? m : m - 1;
    std::vector<Vec>& normals = strokeScratch.normals;
    normals.resize(segments);
    for (size_t k = 0; k < segments; ++k) normals[k] = Normal(P[k], P[(k + 1) % m]);

    const double limit = miterLimit * miterLimit;
    std::vector<Vec>& joins = strokeScratch.joins;
    joins.resize(m);
    for (size_t k = 0; k < m; ++k) {
        // na belongs to the segment leaving the point and nb to the one arriving. An open end has
        // one segment, which then serves as both.
        Vec na, nb;
        if (closed) {
            na = normals[k];
            nb = normals[(k + segments - 1) % segments];
        } else if (k == 0) {
            na = nb = normals[0];
        } else if (k == m - 1) {
            na = nb = normals[segments - 1];
        } else {
            na = normals[k];
            nb = normals[k - 1];
        }
        // The mean of two unit normals has the length of the cosine of half the turn; dividing by
        // its square gives the mitre vector. For a right angle, (0, 1) and (1, 0) average to (0.5,
        // 0.5), v2 is 0.5, f is 2 and the join is (1, 1). The cap on f keeps sharp turns from
        // shooting out a long spike.
        Vec v{(na.x + nb.x) / 2, (na.y + nb.y) / 2};
        double v2 = v.x * v.x + v.y * v.y;
        if (v2 > 1e-6) {
            double f = std::min(limit, 1 / v2);
            v = {v.x * f, v.y * f};
        } else {
            // The line doubles back on itself: the normals cancel and there is no mitre to divide
            // out, so the leaving segment's normal is used.
            v = na;
        }
        joins[k] = v;
    }

    // Below one pixel the band keeps h at 0.5 and the width goes into the paint instead: a width
    // of 0.25 resolves the paint with 0.25.
    ResolvedPaint R = ResolvePaint(paint, std::min(width, 1.0));
    uint32_t base = BeginBatch(compositeMode, R.image, false);
    // The four vertices across the line, with coverage falling to 0 over the outermost pixel on
    // both sides. A width of 4 gives h = 2 and rows at 2.5, 1.5, -1.5 and -2.5.
    const double offsets[4] = {h + 0.5, h - 0.5, -(h - 0.5), -(h + 0.5)};
    const float coverage[4] = {0, 1, 1, 0};
    if (lineJoin == kRoundJoin) {
        StrokeRoundJoins(P, closed, normals, joins, h, R);
        if (closed) return;
        // The caps join rows of their own at the two ends.
        base = static_cast<uint32_t>(vertices.size());
        // StrokeRoundJoins lays five vertices across a segment, but StrokeCap expects a row of
        // four. The start's row is at base and the end's at base + 4.
        for (size_t k : {size_t(0), m - 1})
            for (int r = 0; r < 4; ++r) {
                Point q = Offset(P[k], joins[k], offsets[r]);
                PushVertex(R, q.x, q.y, coverage[r]);
            }
        auto dir = [](const Point& from, const Point& to) {
            double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
            double len = std::sqrt(dx * dx + dy * dy);
            return len > 0 ? Point{static_cast<float>(dx / len), static_cast<float>(dy / len)} : Point{0, 0};
        };
        auto pt = [](const Vec& v) { return Point{static_cast<float>(v.x), static_cast<float>(v.y)}; };
        StrokeCap(P[0], dir(P[1], P[0]), pt(normals[0]), pt(joins[0]), base, h, cap, R);
        StrokeCap(P[m - 1], dir(P[m - 2], P[m - 1]), pt({-normals[segments - 1].x, -normals[segments - 1].y}),
                  pt(joins[m - 1]), base + 4, h, cap, R);
        return;
    }
    for (size_t k = 0; k < m; ++k)
        for (int r = 0; r < 4; ++r) {
            Point q = Offset(P[k], joins[k], offsets[r]);
            PushVertex(R, q.x, q.y, coverage[r]);
        }
    // Three strips per segment: soft edge, full middle, soft edge. The modulo leads a closed
    // path's last segment back to the first row.
    for (size_t k = 0; k < segments; ++k) {
        uint32_t a = base + 4 * static_cast<uint32_t>(k);
        uint32_t b = base + 4 * static_cast<uint32_t>((k + 1) % m);
        for (uint32_t r = 0; r < 3; ++r) PushQuad(a + r, b + r, b + r + 1, a + r + 1);
    }
    if (closed) return;

    auto direction = [](const Point& from, const Point& to) {
        double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
        double len = std::sqrt(dx * dx + dy * dy);
        return len > 0 ? Point{static_cast<float>(dx / len), static_cast<float>(dy / len)} : Point{0, 0};
    };
    auto toPoint = [](const Vec& v) { return Point{static_cast<float>(v.x), static_cast<float>(v.y)}; };
    Point startDir = direction(P[1], P[0]);
    Point endDir = direction(P[m - 2], P[m - 1]);
    StrokeCap(P[0], startDir, toPoint(normals[0]), toPoint(joins[0]), base, h, cap, R);
    StrokeCap(P[m - 1], endDir, toPoint({-normals[segments - 1].x, -normals[segments - 1].y}),
              toPoint(joins[m - 1]), base + 4 * static_cast<uint32_t>(m - 1), h, cap, R);
}

// Cosines and sines of the q + 1 angles of a half turn starting at normal, kept in an
// open-addressed table. The pointer leads into cosSin, which a later call may reallocate or clear,
// so it must be used up before the next call. q must not be 0, since that marks an empty slot.
const double* Context::CapCosSin(const Point& normal, int q) {
    CapTable& t = capTable;
    if (t.slots.empty()) t.slots.resize(CapTable::kSlots);
    const uint64_t bits = uint64_t(std::bit_cast<uint32_t>(normal.x)) | uint64_t(std::bit_cast<uint32_t>(normal.y)) << 32;
    // The shift leaves the top 13 bits of the product, so slot starts out below 8192 and kSlots
    // must not be smaller than that.
    size_t slot = ((bits ^ (bits >> 29) ^ static_cast<uint64_t>(q)) * 0x9E3779B97F4A7C15ull) >> 51;
    while (t.slots[slot].q != 0) {
        if (t.slots[slot].normal == bits && t.slots[slot].q == q) return t.cosSin.data() + t.slots[slot].at;
        slot = (slot + 1) % CapTable::kSlots;
    }
    // At half full the table is emptied and the call starts over, which then finds room. The free
    // slots are also what ends the probing loop above.
    if (t.used >= CapTable::kSlots / 2) {
        std::fill(t.slots.begin(), t.slots.end(), CapTable::Slot{});
        t.cosSin.clear();
        t.used = 0;
        return CapCosSin(normal, q);
    }
    const double start = std::atan2(normal.y, normal.x);
    const size_t at = t.cosSin.size();
    t.cosSin.resize(at + 2 * static_cast<size_t>(q + 1));
    double* out = t.cosSin.data() + at;
    for (int i = 0; i <= q; ++i) {
        const double theta = start + i * std::numbers::pi / q;
        out[2 * i] = std::cos(theta);
        out[2 * i + 1] = std::sin(theta);
    }
    // An offset is stored, not a pointer, because cosSin moves as it grows.
    t.slots[slot] = {bits, q, static_cast<uint32_t>(at)};
    ++t.used;
    return out;
}

// normal is the normal the round cap starts from (the end cap passes it negated, so both
// half discs run from one side of the line round its end to the other).
void Context::StrokeCap(const Point& end, const Point& dir, const Point& normal, const Point& join, uint32_t bodyRow,
                        double h, int cap, const ResolvedPaint& R) {
    if (cap == kRoundCap) {
        // Slices of the half disc grow with its size: h = 10 gives 20 slices, 43 vertices and 180
        // indices. This branch needs neither dir nor bodyRow, as the half disc starts at the
        // line's own edge.
        int q = std::clamp(static_cast<int>(std::ceil(2 * h)), 6, 48);
        // Written straight into the batch: what PushVertex, PushTriangle and PushQuad append.
        const size_t first = vertices.size(), count = 1 + 2 * static_cast<size_t>(q + 1);
        // The array is sized before the pointer is taken; an append while out is in use could
        // leave it dangling.
        vertices.resize(first + count);
        Vertex* out = vertices.data() + first;
        uint32_t centre = static_cast<uint32_t>(first);
        SetVertex(*out++, R, end.x, end.y, 1);
        const double* cosSin = CapCosSin(normal, q);
        for (int i = 0; i <= q; ++i) {
            Vec u{cosSin[2 * i], cosSin[2 * i + 1]};
            Point inner = Offset(end, u, h - 0.5), outer = Offset(end, u, h + 0.5);
            SetVertex(*out++, R, inner.x, inner.y, 1);
            SetVertex(*out++, R, outer.x, outer.y, 0);
        }
        // Writing past PushVertex means keeping the batch's own record of kinds and vertex count
        // up to date by hand.
        batchKinds |= 1u << R.kind;
        batchKindVertices += count;
        const size_t at = indices.size();
        indices.resize(at + 9 * static_cast<size_t>(q));
        uint32_t* index = indices.data() + at;
        // Per slice, a is the inner vertex and a + 1 the outer one at the same angle: one triangle
        // from the centre to the inner ring, then two for the soft rim.
        for (int i = 0; i < q; ++i, index += 9) {
            uint32_t a = centre + 1 + 2 * i, b = a + 2;
            index[0] = centre, index[1] = a, index[2] = b;
            index[3] = a, index[4] = b, index[5] = b + 1;
            index[6] = a, index[7] = b + 1, index[8] = a + 1;
        }
        // The indices belong to the command the caller's BeginBatch left open, so no other batch
        // may begin in between.
        commands.back().count += 9 * static_cast<uint32_t>(q);
        return;
    }
    // A square cap reaches h past the end, a butt cap not at all; both then fade out over half a
    // pixel more.
    const double x = cap == kSquareCap ? h : 0;
    const double offsets[4] = {h + 0.5, h - 0.5, -(h - 0.5), -(h + 0.5)};
    const float coverage[4] = {0, 1, 1, 0};
    const Vec v{join.x, join.y}, d{dir.x, dir.y};
    uint32_t row = static_cast<uint32_t>(vertices.size());
    for (int r = 0; r < 4; ++r) {
        Point o = Offset(end, v, offsets[r]);
        Point moved = Offset(o, d, x), beyond = Offset(o, d, x + 0.5);
        PushVertex(R, moved.x, moved.y, coverage[r]);
        PushVertex(R, beyond.x, beyond.y, 0);
    }
    // Moved vertex r is row + 2r, the one half a pixel beyond it row + 2r + 1.
    for (uint32_t r = 0; r < 3; ++r) {
        // With a butt cap the moved row lies on the body's last row, so there is no gap to fill.
        if (cap == kSquareCap) PushQuad(bodyRow + r, row + 2 * r, row + 2 * (r + 1), bodyRow + r + 1);
        PushQuad(row + 2 * r, row + 2 * r + 1, row + 2 * (r + 1) + 1, row + 2 * (r + 1));
    }
}

// Each segment is its own band; on the outer side of a turn it ends square along its own
// normal and a pie of the stroke's half width fills the corner, on the inner side both bands
// meet on the mitre line, so no pixel is covered twice.
void Context::StrokeRoundJoins(const std::vector<Point>& P, bool closed, const std::vector<Vec2>& normalsIn,
                               const std::vector<Vec2>& joinsIn, double h, const ResolvedPaint& R) {
    const size_t m = P.size();
    const size_t segments = closed ? m : m - 1;
    auto normal = [&](size_t k) { return Vec{normalsIn[k].x, normalsIn[k].y}; };
    auto join = [&](size_t k) { return Vec{joinsIn[k].x, joinsIn[k].y}; };
    // The outer side of the turn at point k: +1 along the normals, -1 against them, 0 none.
    auto outer = [&](size_t k) -> int {
        // The ends of an open line do not turn; their bands end square and the caps take over.
        if (!closed && (k == 0 || k == m - 1)) return 0;
        const Vec nIn = normal((k + segments - 1) % segments), nOut = normal(k % segments);
        // Cross product of the two normals. Going along +x and then +y, they are (0, 1) and (-1,
        // 0), turn is 1 and the outer side is -1, against the normals.
        const double turn = nIn.x * nOut.y - nIn.y * nOut.x;
        if (std::fabs(turn) < 1e-9) return 0;
        // A turn towards the normals' side puts the outer side against them.
        return turn > 0 ? -1 : 1;
    };
    // The middle row at offset 0 lies on the line itself, so the two halves of a band can end
    // differently: one square, the other on the mitre.
    const double offsets[5] = {h + 0.5, h - 0.5, 0, -(h - 0.5), -(h + 0.5)};
    const float coverage[5] = {0, 1, 1, 1, 0};
    for (size_t k = 0; k < segments; ++k) {
        const size_t a = k, b = (k + 1) % m;
        const Vec n = normal(k);
        // Segments share no vertices here: each has five for its start and five for its end,
        // because neighbours end differently at a turn.
        const uint32_t row = static_cast<uint32_t>(vertices.size());
        for (size_t end : {a, b}) {
            const int side = outer(end);
            const Vec j = side == 0 ? n : join(end);
            for (int r = 0; r < 5; ++r) {
                const bool out = side != 0 && (offsets[r] > 0 ? 1 : -1) == side;
                const Vec v = side == 0 || out || offsets[r] == 0 ? n : j;
                Point q = Offset(P[end], v, offsets[r]);
                PushVertex(R, q.x, q.y, coverage[r]);
            }
        }
        for (uint32_t r = 0; r < 4; ++r) PushQuad(row + r, row + 5 + r, row + 5 + r + 1, row + r + 1);
    }
    for (size_t k = 0; k < m; ++k) {
        const int side = outer(k);
        if (side == 0) continue;
        const Vec nIn = normal((k + segments - 1) % segments), nOut = normal(k % segments);
        // The pie runs from the arriving normal to the leaving one, both flipped to the outer
        // side. The angle is brought within half a turn so that it takes the short way: from 170
        // to -170 degrees is 20, not -340.
        const double a0 = std::atan2(side * nIn.y, side * nIn.x);
        double sweep = std::atan2(side * nOut.y, side * nOut.x) - a0;
        while (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
        while (sweep < -std::numbers::pi) sweep += 2 * std::numbers::pi;
        // A right-angle turn with h = 10 has an arc of about 15.7 pixels and gets 16 slices.
        const int q = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) * h)), 2, 48);
        const uint32_t centre = static_cast<uint32_t>(vertices.size());
        PushVertex(R, P[k].x, P[k].y, 1);
        for (int i = 0; i <= q; ++i) {
            const double theta = a0 + sweep * i / q;
            const Vec u{std::cos(theta), std::sin(theta)};
            Point inner = Offset(P[k], u, h - 0.5), outerPoint = Offset(P[k], u, h + 0.5);
            PushVertex(R, inner.x, inner.y, 1);
            PushVertex(R, outerPoint.x, outerPoint.y, 0);
        }
        for (int i = 0; i < q; ++i) {
            const uint32_t a = centre + 1 + 2 * i, b = a + 2;
            PushTriangle(centre, a, b);
            PushQuad(a, b, b + 1, a + 1);
        }
    }
}

void Context::DashPath(const std::vector<Point>& points, bool closed, double width) {
    // An array of its own rather than strokeScratch, which the StrokeGeometry calls below
    // overwrite while P is still being walked.
    std::vector<Point> P = CleanPolyline(points, closed);
    if (P.size() < 2) return;
    if (closed) P.push_back(P.front());

    const double s = UniformScale(transform);
    std::vector<double> D(lineDash.size());
    double S = 0;
    for (size_t i = 0; i < D.size(); ++i) {
        double v = lineDash[i] * s;
        D[i] = v > 0 ? v : 0;  // also turns NaN into 0
        S += D[i];
    }
    double total = 0;
    for (size_t i = 0; i + 1 < P.size(); ++i) total += std::hypot(double(P[i + 1].x) - P[i].x, double(P[i + 1].y) - P[i].y);
    // Total length over pattern length times entries estimates the pieces: 1000 pixels of {4, 3}
    // make about 286. A pattern with no length would never advance and is drawn solid too. P
    // already holds the closing point, so it goes on as an open line.
    if (!(S > 0) || !std::isfinite(S) || total / S * double(D.size()) > double(kMaxDashPieces)) {
        StrokeGeometry(P, false, width, strokeStyle, lineCap);
        return;
    }

    // Finds where in the pattern the line starts. With {4, 3} and an offset of -2 at scale 1, p
    // becomes 5, the first entry takes 4, and the line starts in the gap with 2 left of it.
    double p = std::fmod(s * lineDashOffset, S);
    if (std::isnan(p)) p = 0;
    if (p < 0) p += S;
    size_t k = 0;
    // Rounding can leave p at S itself, and zero entries are stepped over without lowering p; the
    // guard bounds the walk.
    for (size_t guard = 0; p >= D[k] && guard < 2 * D.size(); ++guard) {
        p -= D[k];
        k = (k + 1) % D.size();
    }
    double remaining = D[k] - p;
    // Even entries are drawn and odd ones are gaps; this agrees with the toggling below past the
    // pattern's end as long as the list has an even length.
    bool on = k % 2 == 0;

    std::vector<Point> dash;
    if (on) dash.push_back(P[0]);
    for (size_t i = 0; i + 1 < P.size(); ++i) {
        Point A = P[i];
        const Point E = P[i + 1];
        double L = std::hypot(double(E.x) - A.x, double(E.y) - A.y);
        if (!(L > 0)) continue;
        // L is what is left from A to E. On a 10 pixel segment with {4, 3}, a dash covers 0 to 4
        // and a gap 4 to 7; the next dash starts at 7, takes in E and goes into the following
        // segment with 1 left, so a corner inside a dash is joined.
        while (true) {
            if (L <= remaining) {
                remaining -= L;
                if (on) dash.push_back(E);
                break;
            }
            double t = remaining / L;
            Point B{static_cast<float>(A.x + (double(E.x) - A.x) * t), static_cast<float>(A.y + (double(E.y) - A.y) * t)};
            if (on) {
                dash.push_back(B);
                StrokeGeometry(dash, false, width, strokeStyle, lineCap);
                dash.clear();
            } else {
                dash = {B};
            }
            L -= remaining;
            k = (k + 1) % D.size();
            remaining = D[k];
            on = !on;
            A = B;
            if (L <= 0) break;
        }
    }
    // The line ended inside a dash. A single point means the dash began just at the end and has no
    // length to stroke.
    if (on && dash.size() >= 2) StrokeGeometry(dash, false, width, strokeStyle, lineCap);
}

}  // namespace Vorn::Canvas2D
