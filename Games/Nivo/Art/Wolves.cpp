// Wolves in profile from a pose of 22 numbers: outlined body, legs placed by a two-bone solver,
// head with ears, jaw, eye and nose, tail, and a log carried in the mouth.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"

namespace Nivo::Draw {

using namespace Art;

namespace {

// Hips are in the coordinates of BodyShape, and rest feet are measured from the ground point with
// y growing downwards. The sign of bend picks the side of the knee, and the three radii taper the
// limb from hip to paw.
struct LegSpec {
    double hipX, hipY, thigh, shin, bend, hipR, kneeR, pawR, restX, restY;
};
// The order matters to Wolf and WolfLyingPose: 0 and 1 are the hind legs, 2 and 3 the front ones,
// and the odd entries are the far legs, which rest 1.6 higher.
constexpr LegSpec kLegs[4] = {
    {-14, -20, 12, 11.5, -1, 5.4, 2.7, 2.0, -13, 0},
    {-11, -21, 12, 11.5, -1, 4.6, 2.4, 1.9, -10, -1.6},
    {13, -20, 11.2, 11, 1, 4.1, 2.4, 2.0, 14, 0},
    {16, -21, 11.2, 11, 1, 3.7, 2.2, 1.9, 17, -1.6},
};

const Rgba kOutline = Rgba(28, 34, 36, 1);

WolfPoint Turn(WolfPoint p, double a) {
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}
WolfPoint TurnAbout(WolfPoint p, WolfPoint centre, double a) {
    const WolfPoint q = Turn({p.x - centre.x, p.y - centre.y}, a);
    return {q.x + centre.x, q.y + centre.y};
}
// Expects v in 0 to 1, so the caller clamps first; 0.25 gives 0.0625 * 2.5 = 0.156.
double Smoothstep(double v) { return v * v * (3 - 2 * v); }

std::vector<WolfPoint> BodyShape() {
    std::vector<WolfPoint> p{{-18, -31}};
    AddQuadPoints(p, -4, -34.5, 10, -33, 5);
    AddQuadPoints(p, 17, -32.5, 20, -29, 5);
    AddQuadPoints(p, 23.5, -24, 21, -18.5, 5);
    AddQuadPoints(p, 18, -14.5, 12, -15, 5);
    AddQuadPoints(p, 3, -16, -4, -18.5, 5);
    AddQuadPoints(p, -11, -19.5, -16, -16.5, 5);
    AddQuadPoints(p, -23.5, -18, -23, -25, 5);
    AddQuadPoints(p, -22.5, -30.5, -18, -31, 4);
    // Left in, the repeat would make a zero-length edge, and OffsetPolygon would push that corner
    // out by 2d instead of d.
    p.pop_back();  // the same as the first
    return p;
}

std::vector<WolfPoint> HeadShape() {
    std::vector<WolfPoint> p{{-4, -4.5}};
    AddQuadPoints(p, 1, -9.5, 8.5, -8, 5);
    AddQuadPoints(p, 12.5, -7.2, 14.5, -4.6, 5);
    p.push_back({20.5, -2.8});
    AddQuadPoints(p, 22.6, -1.6, 21, 0.3, 4);
    p.push_back({12.5, 1.6});
    AddQuadPoints(p, 5, 5, -3, 4.5, 5);
    return p;
}

// Wolf repeats this pivot and the 0.55 radians for the corner of the open mouth, so the two must
// change together.
std::vector<WolfPoint> JawShape(double jaw) {
    std::vector<WolfPoint> p{{-1, -0.6}, {10.6, -1.4}, {10.8, 0.5}, {8, 1.1}, {-1, 2.2}};
    for (WolfPoint& q : p) q = TurnAbout(q, {9, 1.8}, 0.55 * jaw);
    return p;
}

struct Leg {
    WolfPoint hip, knee, foot;
    double lift = 0;
};

// Values derived once from a pose and shared by the painter and WolfHead. It holds a reference, so
// the pose must outlive it. Everything here is worked out for a wolf facing right; s carries the
// mirroring, which the users apply.
struct Frames {
    const WolfPoseData& pose;
    double s, a, stretch, b;

    explicit Frames(const WolfPoseData& p) : pose(p) {
        s = p.facing < 0 ? -1 : 1;
        // The floor of 0.06 keeps the body from collapsing to zero width while facing passes
        // through 0 in a turn.
        a = std::max(std::fabs(p.facing), 0.06);
        stretch = 1 + 0.05 * p.lean;
        // The height of the body's pivot, negative being up: -24 when standing, -11 when fully
        // lying with no rise or squat.
        b = -24 - p.rise + 3 * p.squat + 13 * p.lie;
    }
    // Leaves one Save open, which the caller must Restore. The last Translate puts shape point (0,
    // -24) at the origin, so pitch and stretch act about the middle of the body and not about the
    // ground.
    void EnterBody(Context& c) const {
        c.Save();
        Scale(c, a, 1);
        Translate(c, 2.5 * pose.lean, b);
        c.Rotate(pose.pitch);
        Scale(c, stretch, 1);
        Translate(c, 0, 24);
    }
    // Must be called inside EnterBody and needs its own Restore. Subtracting 0.6 of the pitch
    // keeps the head steadier than the body: a pitch of 0.2 tilts it by only 0.08.
    void EnterHead(Context& c) const {
        c.Save();
        Translate(c, 17 + pose.headReach, -28);
        c.Rotate(pose.headAngle - 0.6 * pose.pitch);
    }
    // Legs are drawn outside the body frame, so the hip goes through the transforms of EnterBody
    // by hand; change both together or the legs come off the body. The foot target is used as
    // given, without pitch or narrowing, so planted feet stay put while the body moves.
    Leg SolveFor(int i) const {
        const LegSpec& L = kLegs[i];
        const double p = pose.pitch;
        Leg leg;
        leg.hip = {a * (std::cos(p) * stretch * L.hipX + 2.5 * pose.lean - std::sin(p) * (L.hipY + 24)),
                   std::sin(p) * stretch * L.hipX + b + std::cos(p) * (L.hipY + 24)};
        const WolfPoint target{pose.feet[2 * i], pose.feet[2 * i + 1]};
        LegSolution r = SolveLeg(leg.hip, target, L.thigh, L.shin, L.bend);
        // Front knees change sides as the wolf lies down. The knee slides between the two
        // solutions, from lie 0.1 (k = 0) to 0.65 (k = 1), with k = 0.5 at 0.375. The test at 0.05
        // lies below that start, so nothing jumps when the blend begins.
        if (L.bend > 0 && pose.lie > 0.05) {
            const LegSolution folded = SolveLeg(leg.hip, target, L.thigh, L.shin, -1);
            const double k = Smoothstep(std::clamp((pose.lie - 0.1) / 0.55, 0.0, 1.0));
            r.knee = {r.knee.x + (folded.knee.x - r.knee.x) * k, r.knee.y + (folded.knee.y - r.knee.y) * k};
        }
        leg.knee = r.knee;
        leg.foot = r.foot;
        // Uses the solved foot, which may stop short of the target. A paw 2.5 above its rest
        // height gives 0.5; 5 or more gives 1, and one below its rest gives 0.
        leg.lift = std::clamp((L.restY - r.foot.y) / 5, 0.0, 1.0);
        return leg;
    }
};

// The outline pass calls this with g = 1.6 and the colour pass with g = 0, so the outline is the
// same leg grown evenly. The thigh goes on last and covers the top of the shin.
void LegStep(Context& c, const Leg& leg, const LegSpec& L, double g, const Rgba& upper, const Rgba& lower) {
    SetFill(c, lower);
    Limb(c, leg.knee.x, leg.knee.y, 0.9 * L.kneeR + g, leg.foot.x, leg.foot.y, L.pawR + g);
    // The paw tilts with the shin in proportion to lift, so a planted paw (lift 0) stays flat
    // whatever the angle of the shin.
    const double h = -std::atan2(leg.foot.x - leg.knee.x, leg.foot.y - leg.knee.y) * leg.lift * 0.8;
    c.BeginPath();
    c.Ellipse(leg.foot.x + 1.1 * std::cos(h), leg.foot.y - 0.45 + 1.1 * std::sin(h), g + 2.6, g + 1.55, h, 0, 2 * kPi);
    c.Fill();
    SetFill(c, upper);
    Limb(c, leg.hip.x, leg.hip.y, L.hipR + g, leg.knee.x, leg.knee.y, L.kneeR + g);
}

}  // namespace

double WolfStandTail() { return LiveWolfAnim().tailStand; }

// Two-bone solver using the law of cosines: it fixes the foot distance r along the line from hip
// to target, then turns the thigh off that line by the angle at the hip. For bones 12 and 11.5 and
// a target 20 straight down, that angle is about 31 degrees, and bend -1 puts the knee at about
// (-6.2, 10.3).
LegSolution SolveLeg(WolfPoint hip, WolfPoint target, double thigh, double shin, double bend) {
    double dx = target.x - hip.x, dy = target.y - hip.y;
    double L = std::hypot(dx, dy);
    if (L < 1e-6) {
        L = 1, dx = 0, dy = 1;
    } else {
        dx /= L, dy /= L;
    }
    // Too far a target lengthens both bones by up to 10 %. The extra 0.001 outweighs the 0.02
    // margin below for these leg lengths: at distance 25 a reach of 23.5 becomes 25.0235, so the
    // foot still arrives at 25.
    if (thigh + shin < L) {
        const double k = std::min(L / (thigh + shin) + 0.001, 1.1);
        thigh *= k, shin *= k;
    }
    // The shortest reach is the difference of the bones plus 0.05, which keeps r above zero for
    // the division below even with equal bones. A nearer target gets its foot pushed out to this
    // distance.
    double r = std::fabs(thigh - shin) + 0.05;
    if (L >= r) r = std::min(thigh + shin - 0.02, L);
    LegSolution out;
    out.foot = {hip.x + dx * r, hip.y + dy * r};
    const double angle =
        std::atan2(dy, dx) - bend * std::acos(std::clamp((r * r + thigh * thigh - shin * shin) / (2 * thigh * r), -1.0, 1.0));
    out.knee = {hip.x + thigh * std::cos(angle), hip.y + thigh * std::sin(angle)};
    return out;
}

// A tapered capsule in the current fill, made of a quad and two discs. They are filled separately
// and overlap, so a translucent fill would show the joins. With coinciding ends just the discs
// remain.
void Limb(Context& ctx, double x0, double y0, double r0, double x1, double y1, double r1) {
    const double dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy);
    if (l > 1e-6) {
        const double nx = -dy / l, ny = dx / l;
        PolyPath(ctx, {{x0 + nx * r0, y0 + ny * r0}, {x1 + nx * r1, y1 + ny * r1}, {x1 - nx * r1, y1 - ny * r1}, {x0 - nx * r0, y0 - ny * r0}});
        ctx.Fill();
    }
    FillCircle(ctx, x0, y0, r0);
    FillCircle(ctx, x1, y1, r1);
}

// Samples a quadratic curve that starts at the last point in the list. That start is not added
// again and the end is hit exactly, so calls chain without duplicates.
void AddQuadPoints(std::vector<WolfPoint>& points, double cx, double cy, double x, double y, int n) {
    if (points.empty() || n <= 0) return;
    // Copied by value, since push_back may move the storage that back() refers to.
    const WolfPoint p0 = points.back();
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        points.push_back({u * u * p0.x + 2 * u * t * cx + t * t * x, u * u * p0.y + 2 * u * t * cy + t * t * y});
    }
}

std::vector<WolfPoint> OffsetPolygon(const std::vector<WolfPoint>& points, double d) {
    const size_t n = points.size();
    if (n < 3 || d == 0) return points;
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const WolfPoint &p = points[i], &q = points[(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    // The sign of the area gives the winding, so a positive d grows the shape whichever way its
    // points run.
    const double sigma = area < 0 ? -1 : 1;
    auto unit = [](WolfPoint from, WolfPoint to) {
        const double dx = to.x - from.x, dy = to.y - from.y, l = std::hypot(dx, dy);
        return l > 0 ? WolfPoint{dx / l, dy / l} : WolfPoint{0, 0};
    };
    std::vector<WolfPoint> out(n);
    for (size_t i = 0; i < n; ++i) {
        const WolfPoint ein = unit(points[(i + n - 1) % n], points[i]);
        const WolfPoint eout = unit(points[i], points[(i + 1) % n]);
        const double nx = sigma * (ein.y + eout.y), ny = -sigma * (ein.x + eout.x);
        const double m = std::hypot(nx, ny);
        // The two edges double back on each other and their normals cancel, so the normal of the
        // outgoing edge is used alone.
        if (m < 1e-6) {
            out[i] = {points[i].x + d * sigma * eout.y, points[i].y - d * sigma * eout.x};
        } else {
            // Mitre length: a right angle has m = 1.414, so the corner moves 1.414 d and both
            // edges move d. The cap of 2.2 stops sharp tips such as the ears from growing long
            // spikes.
            const double k = d * std::min(2.2, 2 / m) / m;
            out[i] = {points[i].x + nx * k, points[i].y + ny * k};
        }
    }
    return out;
}

void FillOutline(Context& ctx, const std::vector<WolfPoint>& points) {
    if (points.size() < 3) return;
    ctx.BeginPath();
    ctx.MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) ctx.LineTo(points[i].x, points[i].y);
    ctx.ClosePath();
    ctx.Fill();
}

std::vector<WolfPoint> WolfEarShape(const WolfPoseData& pose, bool far) {
    const WolfPoint base = far ? WolfPoint{3.5, -8} : WolfPoint{6.5, -7.7};
    const double tip = far ? -8 : -7.2;
    std::vector<WolfPoint> p{{-2.2, 0.4}, {1.8, 0.2}, {-0.8, tip}};
    for (WolfPoint& q : p) {
        // The ear turns about its own base before it is moved onto the head, so the root stays
        // attached. At ear = 1 it lies back by about 60 degrees.
        q = Turn(q, -1.05 * pose.ear);
        q.x += base.x, q.y += base.y;
    }
    return p;
}

// Lays nine spine points 3 apart, then walks down one side, round the tip and back up the other.
// The wag is scaled by f, so the root holds still while the tip swings. A first of 6 yields just
// the end of the tail, which Wolf paints darker over the whole one.
std::vector<WolfPoint> WolfTailShape(const WolfPoseData& pose, int first, double grow) {
    WolfPoint P[9];
    double g[9], w[9];
    P[0] = {-20.5, -28};
    for (int k = 0; k <= 8; ++k) {
        const double f = k / 8.0;
        g[k] = 0.38 * f + pose.tailLift + 1.6 * f * pose.tailWag;
        w[k] = 3.5 * std::sin(kPi * std::min(1.08 * f, 1.0)) + 2 * (1 - f) + 0.8 + grow;
        if (k < 8) P[k + 1] = {P[k].x - 3 * std::cos(g[k]), P[k].y + 3 * std::sin(g[k])};
    }
    // Keeps the spine index in range; even first = 8 leaves three points, enough for FillOutline.
    first = std::clamp(first, 0, 8);
    std::vector<WolfPoint> out;
    for (int k = first; k <= 8; ++k) out.push_back({P[k].x - w[k] * std::sin(g[k]), P[k].y - w[k] * std::cos(g[k])});
    out.push_back({P[8].x - w[8] * std::cos(g[8]), P[8].y + w[8] * std::sin(g[8])});
    for (int k = 8; k >= first; --k) out.push_back({P[k].x + w[k] * std::sin(g[k]), P[k].y + w[k] * std::cos(g[k])});
    return out;
}

void Wolf(Context& ctx, double x, double y, const WolfPoseData& pose) {
    const Frames F(pose);
    // The shadow is painted before the mirrored frame is entered, so it applies s and 1.25 itself.
    // It narrows less than the body: at the smallest F.a of 0.06 it keeps about 58 % of its width.
    Ellipse(ctx, x + 2.5 * pose.lean * F.s * 1.25, y + 1, (6 * pose.lie + 32) * (0.45 * F.a + 0.55), pose.lie + 7.5,
            Rgba(30, 50, 52, 0.24));
    ctx.Save();
    Translate(ctx, x, y);
    Scale(ctx, 1.25 * F.s, 1.25);
    Leg legs[4];
    for (int i = 0; i < 4; ++i) legs[i] = F.SolveFor(i);

    // Painting runs from back to front: far legs, body outline, near leg outlines, body colour,
    // near leg colour, head. Outlines go down before the fills that cover their inner parts, so a
    // line remains just around the silhouette.
    for (int i : {1, 3}) LegStep(ctx, legs[i], kLegs[i], 1.6, kOutline, kOutline);
    for (int i : {1, 3}) LegStep(ctx, legs[i], kLegs[i], 0, Hex(0x262D30), Hex(0x262D30));

    const std::vector<WolfPoint> body = BodyShape(), head = HeadShape(), jaw = JawShape(pose.jaw);
    const std::vector<WolfPoint> nearEar = WolfEarShape(pose, false), farEar = WolfEarShape(pose, true);
    // Matches the offset in EnterHead, so the neck follows the head when it reaches out.
    const double reach = 17 + pose.headReach;

    F.EnterBody(ctx);
    SetFill(ctx, kOutline);
    FillOutline(ctx, WolfTailShape(pose, 0, 1.6));
    FillOutline(ctx, OffsetPolygon(body, 1.6));
    Limb(ctx, 11, -26.5, 9.2, reach, -27.5, 7.6);
    F.EnterHead(ctx);
    for (const auto* shape : {&nearEar, &head, &jaw, &farEar}) FillOutline(ctx, OffsetPolygon(*shape, 1.6));
    ctx.Restore();
    ctx.Restore();

    // Drawn before the body's fill, which hides the outline at the hip; the thigh is later filled
    // in the body's own colour, so the two merge.
    for (int i : {0, 2}) LegStep(ctx, legs[i], kLegs[i], 1.6, kOutline, kOutline);

    F.EnterBody(ctx);
    SetFill(ctx, Hex(0x3E474A));
    FillOutline(ctx, WolfTailShape(pose, 0, 0));
    SetFill(ctx, Hex(0x2F3639));
    FillOutline(ctx, WolfTailShape(pose, 6, 0));
    SetFill(ctx, Hex(0x4A5457));
    FillOutline(ctx, body);
    SetFill(ctx, Hex(0x353D40));
    ctx.BeginPath();
    ctx.MoveTo(-19.5, -30);
    ctx.QuadraticCurveTo(-4, -34.2, 10, -32.6);
    ctx.QuadraticCurveTo(16, -32, 19.5, -29.2);
    ctx.LineTo(16, -27.6);
    ctx.QuadraticCurveTo(2, -29.6, -19, -26.8);
    ctx.ClosePath();
    ctx.Fill();
    SetFill(ctx, Rgba(255, 255, 255, 0.08));
    ctx.BeginPath();
    ctx.MoveTo(-18, -26.6);
    ctx.QuadraticCurveTo(0, -29.2, 15, -27.4);
    ctx.QuadraticCurveTo(0, -27.6, -18, -25);
    ctx.ClosePath();
    ctx.Fill();
    Ellipse(ctx, 17.5, -20.5, 4.4, 4, Hex(0x7D878A));
    SetFill(ctx, Hex(0x4A5457));
    Limb(ctx, 11, -26.5, 7.6, reach, -27.5, 6);
    ctx.Restore();

    for (int i : {0, 2}) LegStep(ctx, legs[i], kLegs[i], 0, Hex(0x4A5457), Hex(0x383F42));

    F.EnterBody(ctx);
    F.EnterHead(ctx);
    // This ear goes under the head, which covers its root; the one built with far = true is
    // painted after the head.
    SetFill(ctx, Hex(0x2F3639));
    FillOutline(ctx, nearEar);
    if (pose.jaw > 0.02) {
        const WolfPoint j = TurnAbout({10.6, -1.2}, {9, 1.8}, 0.55 * pose.jaw);
        Poly(ctx, {{8.5, 1.6}, {20.6, 0.2}, {j.x, j.y}}, Hex(0x3B2326));
        if (pose.jaw > 0.3) Circle(ctx, 18.6, 1.1, 0.7, Hex(0xF4F1E6));
    }
    SetFill(ctx, Hex(0x4A5457));
    FillOutline(ctx, jaw);
    FillOutline(ctx, head);
    SetFill(ctx, Hex(0x9AA3A6));
    ctx.BeginPath();
    ctx.MoveTo(13, -0.6);
    ctx.LineTo(20.2, -1.2);
    ctx.QuadraticCurveTo(20.8, 0.2, 20, 0.5);
    ctx.LineTo(12.6, 1.6);
    ctx.ClosePath();
    ctx.Fill();
    SetFill(ctx, Hex(0x7D878A));
    ctx.BeginPath();
    ctx.MoveTo(-2.5, 2.4);
    ctx.QuadraticCurveTo(4, 4.8, 9.5, 2.6);
    ctx.QuadraticCurveTo(4, 3.4, -2.5, 4.2);
    ctx.ClosePath();
    ctx.Fill();
    SetFill(ctx, Hex(0x2F3639));
    FillOutline(ctx, farEar);
    Circle(ctx, 21, -1.6, 1.5, Hex(0x1C2426));
    // The open eye starts as a narrow ellipse, about 0.28 high in radius just above 0.35, and
    // reaches the full 1.5 at alert 1.
    if (pose.alert > 0.35) {
        Ellipse(ctx, 11, -4.2, 1.5, 1.5 * std::min((pose.alert - 0.2) * 1.25, 1.0), Hex(0xF2C760));
    } else {
        SetFill(ctx, Hex(0x1C2426));
        ctx.BeginPath();
        ctx.Ellipse(11, -3.9, 1.6, 0.45, 0.08, 0, 2 * kPi);
        ctx.Fill();
    }
    if (pose.carry > 0.01) {
        // Set before the inner Save, so the inner Restore does not undo it and the reset to 1
        // below is needed.
        ctx.SetGlobalAlpha(std::min(pose.carry, 1.0));
        ctx.Save();
        Translate(ctx, 14.5, 1.6);
        ctx.Rotate(-0.28);
        RRect(ctx, -9.5 - 1.6, -2.8 - 1.6, 19 + 3.2, 5.6 + 3.2, 2.8 + 1.6, kOutline);
        RRect(ctx, -9.5, -2.8, 19, 5.6, 2.8, Hex(0x8B5A3A));
        RRect(ctx, -8.5, 0.6, 17, 1.8, 0.9, Hex(0x6E452C));
        Ellipse(ctx, 8, 0, 2, 2.8, Hex(0xE2BF8F));
        ctx.Restore();
        ctx.SetGlobalAlpha(1);
    }
    ctx.Restore();
    ctx.Restore();
    ctx.Restore();
}

// Takes the eye centre (11, -4.2) through the same transforms as the painter, so moving the eye in
// Wolf means changing these numbers too. A level standing wolf at the origin, facing 1, gives (35,
// -40.25).
WolfPoint WolfHead(const WolfPoseData& pose, double x, double y) {
    const Frames F(pose);
    const double h = pose.headAngle - 0.6 * pose.pitch, p = pose.pitch;
    const double u = (17 + pose.headReach + 11 * std::cos(h) + 4.2 * std::sin(h)) * F.stretch;
    const double v = 11 * std::sin(h) - 4.2 * std::cos(h) - 4;
    return {F.a * (u * std::cos(p) + 2.5 * pose.lean - v * std::sin(p)) * F.s * 1.25 + x,
            (u * std::sin(p) + F.b + v * std::cos(p)) * 1.25 + y};
}

// The t terms are small swings at different rates, and offset shifts their phase so that wolves
// need not move in step. The feet stay at their rest places whatever the value of facing.
WolfPoseData WolfPose(double facing, double t, double offset) {
    WolfPoseData pose;
    pose.facing = facing;
    for (int i = 0; i < 4; ++i) pose.feet[2 * i] = kLegs[i].restX, pose.feet[2 * i + 1] = kLegs[i].restY;
    pose.rise = 0.3 * std::sin(2.1 * t + offset);
    pose.headAngle = 0.08 * std::sin(0.55 * t + offset) - 0.05;
    pose.tailLift = WolfStandTail();
    pose.tailWag = 0.07 * std::sin(1.6 * t + offset);
    pose.alert = 1;
    return pose;
}

WolfPoseData WolfLyingPose(double t, double offset) {
    WolfPoseData pose;
    pose.facing = -1;
    for (int i = 0; i < 4; ++i) {
        const LegSpec& L = kLegs[i];
        const double d = i % 2 == 0 ? 7 : 6.4;
        // The thigh runs back and down by d, then the shin comes forward by 0.96 of its length.
        // For leg 0 that is -14 - 9.747 + 11.04 = -12.707.
        pose.feet[2 * i] = L.hipX - std::sqrt(L.thigh * L.thigh - d * d) + 0.96 * L.shin;
        pose.feet[2 * i + 1] = L.restY;
    }
    pose.rise = 0.25 * std::sin(2.1 * t + offset);
    pose.lie = 1;
    pose.alert = 1;
    pose.headAngle = 0.07 * std::sin(0.5 * t + offset) - 0.06;
    pose.tailLift = 0.55;
    pose.tailWag = 0.05 * std::sin(1.2 * t + offset);
    return pose;
}

}  // namespace Nivo::Draw
