/*
 * Works out positions, looks and allowed places from a kitchen's measurements. QueuePath and
 * TablePoint supply where a guest is heading, and GuestPathPoint turns progress into a point on
 * the way there. Looks are derived from the guest's id and kind, so they need not be stored and
 * stay the same from call to call. CanPlaceStation tests a station's own square and the spot in
 * front of it.
 */
#include "Games/Tamsek/Data/KitchenGeometry.h"

#include <algorithm>
#include <cmath>

namespace Tamsek {

std::vector<WallRect> Obstacles(const Kitchen& kitchen) {
    std::vector<WallRect> out;
    ForEachObstacle(kitchen, [&](const WallRect& r) { out.push_back(r); });
    return out;
}

// Slots alternate between two queues: even ones line up outside the y0 side, odd ones outside the
// x0 side. Slots 4 and 5 are both place 2 of their queue. A negative slot counts as 0.
QueueRoute QueuePath(const Kitchen& k, int32_t slot) {
    if (slot < 0) slot = 0;
    const int32_t idx = slot / 2;
    const bool even = slot % 2 == 0;
    float anchor, base;
    if (even) {
        anchor = k.queue.empty() ? k.service.x : k.queue.back().x;
        if (anchor > k.x1 - 1) anchor = k.x1 - 1;
        else if (anchor < k.x0 + 1.3f) anchor = k.x0 + 1.3f;
        base = k.x0;
    } else {
        anchor = k.y1 - 1.5f;
        base = k.y0;
    }
    // Number of places in one row, 1.45 apart. With anchor 10 and base 0, 8.8 / 1.45 is cut to 6,
    // so n = 7, and place 8 is row 1, column 1. The minimum of 1 keeps the division below valid in
    // a very small kitchen.
    const int32_t n = std::max(1, 1 + static_cast<int32_t>((anchor - base - 1.2f) / 1.45f));
    const int32_t r = idx / n, c = idx % n;
    const float a = anchor - 1.45f * static_cast<float>(c);
    QueueRoute q;
    if (even) {
        // Each further row lies 1.05 farther out: with y0 = 0, row 0 is at -1.85 and row 1 at
        // -2.9. Guests come along a lane 0.85 beyond their row and step in at their own column.
        const float yr = k.y0 - (1.05f * static_cast<float>(r) + 1.85f);
        q.p0 = {k.x1 + 1.5f, yr - 0.85f};
        q.p1 = {a, yr - 0.85f};
        q.p2 = {a, yr};
    } else {
        const float xr = k.x0 - (1.05f * static_cast<float>(r) + 1.15f);
        q.p0 = {xr - 0.85f, k.y1 + 1.5f};
        q.p1 = {xr - 0.85f, a};
        q.p2 = {xr, a};
    }
    return q;
}

Point TablePoint(const Kitchen& k, int32_t t) {
    if (t >= 0 && static_cast<size_t>(t) < k.tables.size()) return k.tables[t];
    // A negative index also ends up here. With y0 = 0, table 3 gets y = 2 + 7.8 = 9.8.
    return {k.x1 + 3.15f, k.y0 + 2 + 2.6f * static_cast<float>(t)};
}

namespace {
float Dist(Point a, Point b) { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)); }
Point Along(Point a, Point b, float s, float len) {
    // The lower bound avoids a division by zero when both points coincide; the result is then a.
    const float f = s / std::max(len, 0.001f);
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}
}  // namespace

Point GuestPathPoint(const Kitchen& k, const GuestFields& g) {
    // Progress is a share of the route's length, not of its legs, so a long leg takes longer. With
    // legs of 6 and 2, progress 0.9 is 7.2 along, or 1.2 into the second leg.
    const float progress = std::clamp(g.progress, 0.0f, 1.0f);
    if (g.table < 0) {
        const QueueRoute q = QueuePath(k, g.slot);
        const float l1 = Dist(q.p0, q.p1), l2 = Dist(q.p1, q.p2);
        const float s = (l1 + l2) * progress;
        if (s < l1) return Along(q.p0, q.p1, s, l1);
        return Along(q.p1, q.p2, s - l1, l2);
    }
    const Point b = TablePoint(k, g.table);
    const float fx = k.x1 + k.fenceOffset, gy = k.y0 + k.gateOffset;
    // Crosses the fence line at the gate's height, follows the fence to the table's row, then
    // turns to the table. The last point is beside the table, not on it.
    const Point p[4] = {{fx + 0.55f, gy}, {fx - 0.65f, gy}, {fx - 0.65f, b.y + 0.78f}, {b.x + 0.12f, b.y + 0.78f}};
    float total = 0;
    for (int i = 0; i < 3; ++i) total += Dist(p[i], p[i + 1]);
    float remaining = total * progress;
    for (int i = 0; i < 3; ++i) {
        const float len = Dist(p[i], p[i + 1]);
        if (len >= remaining) return Along(p[i], p[i + 1], remaining, len);
        remaining -= len;
    }
    // Reached when rounding leaves a little distance over after the last leg.
    return p[3];
}

GuestLook GuestAppearance(const GuestFields& g, const CustomerDef& type) {
    static const Color kNeighbourhood[6] = {{0.78f, 0.47f, 0.25f}, {0.28f, 0.48f, 0.52f}, {0.53f, 0.66f, 0.75f},
                                            {0.66f, 0.62f, 0.49f}, {1.0f, 0.36f, 0.055f}, {0.54f, 0.35f, 0.49f}};
    static const Color kHair[4] = {{0.16f, 0.13f, 0.10f}, {0.30f, 0.20f, 0.13f}, {0.11f, 0.13f, 0.13f},
                                   {0.45f, 0.37f, 0.29f}};
    // Unsigned arithmetic wraps around, so large or negative ids are fine. The traits below use
    // different bits of h, so they vary separately.
    const uint32_t h = static_cast<uint32_t>(g.id) * 0x9E3779B1u - static_cast<uint32_t>(g.kind) * 0x7A143589u;
    GuestLook look;
    const std::string& l = type.look;
    // Looks not named here, "neighborhood" among them, go through the six variants by id: ids 1
    // and 7 both get 0, and so do ids below 1.
    if (l == "student") look.variant = 1;
    else if (l == "office") look.variant = 2;
    else if (l == "elder") look.variant = 3;
    else if (l == "rider") look.variant = 4;
    else if (l == "scarf") look.variant = 5;
    else look.variant = (std::max(g.id, 1) - 1) % 6;
    const float bright = 0.88f + 0.04f * static_cast<float>((h >> 8) % 5);
    const Color base = l == "neighborhood" ? kNeighbourhood[look.variant] : type.tint;
    look.body = {base.r * bright, base.g * bright, base.b * bright};
    // Variant 3 has grey hair whether it came from "elder" or from the cycle by id.
    look.hair = look.variant == 3 ? Color{0.7f, 0.69f, 0.63f} : kHair[(h >> 12) % 4];
    look.style = static_cast<int32_t>((h >> 16) % 6);
    look.height = 0.92f + 0.035f * static_cast<float>((h >> 20) % 5);
    look.width = 0.92f + 0.055f * static_cast<float>((h >> 24) % 4);
    look.seed = static_cast<int32_t>(h % 97);
    return look;
}

// self is the index of the station being moved, which must not block itself. An index past the end
// compares against every placement.
bool CanPlaceStation(const Kitchen& k, const std::vector<StationPlacement>& placements, size_t self, float x, float y,
                     float facing) {
    // A spot that is not a number stands nowhere (every comparison below would pass it).
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(facing)) return false;
    // The spot 0.86 in front of the station; at facing 0 it is (x + 0.86, y). It has to stay
    // reachable, so it is tested as well as the square.
    const float mx = x + 0.86f * std::cos(facing), my = y + 0.86f * std::sin(facing);
    if (k.exterior && x > k.x1 - 2 && std::fabs(y - (k.y1 + k.patioDoorOffset)) < 1.35f) return false;
    // The station is a square of side 1. The 0.01 lets one stand flush with the outer wall despite
    // rounding.
    if (x - 0.5f < k.x0 - 0.01f || x + 0.5f > k.x1 + 0.01f || y - 0.5f < k.y0 - 0.01f || y + 0.5f > k.y1 + 0.01f)
        return false;
    for (const WallRect& w : k.walls)
        if (x + 0.5f > w.x0 && x - 0.5f < w.x1 && y + 0.5f > w.y0 && y - 0.5f < w.y1) return false;
    for (size_t i = 0; i < placements.size(); ++i) {
        if (i == self) continue;
        // Slightly under 1, so neighbours exactly one unit apart pass. Both axes must be too close
        // for a clash.
        if (std::fabs(placements[i].x - x) < 0.99f && std::fabs(placements[i].y - y) < 0.99f) return false;
    }
    for (const Point& s : k.spawns)
        if (std::fabs(s.x - x) < 0.8f && std::fabs(s.y - y) < 0.8f) return false;
    if (mx < k.x0 || mx > k.x1 || my < k.y0 || my > k.y1) return false;
    for (const WallRect& w : k.walls)
        if (mx > w.x0 && mx < w.x1 && my > w.y0 && my < w.y1) return false;
    // Checked both ways: this front spot must not lie in another station, nor another's front spot
    // in this one. Two front spots may coincide, so stations can face each other across a shared
    // gap.
    for (size_t i = 0; i < placements.size(); ++i) {
        if (i == self) continue;
        const StationPlacement& o = placements[i];
        if (std::fabs(o.x - mx) < 0.49f && std::fabs(o.y - my) < 0.49f) return false;
        const float ox = o.x + 0.86f * std::cos(o.facing), oy = o.y + 0.86f * std::sin(o.facing);
        if (std::fabs(ox - x) < 0.49f && std::fabs(oy - y) < 0.49f) return false;
    }
    return true;
}

}  // namespace Tamsek
