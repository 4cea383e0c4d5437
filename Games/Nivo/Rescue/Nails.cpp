// The nails rescue screen: the plate grid round the frozen survivor, its edges, fault lines,
// falling plates, nails and hammer, with the counter, the nail row and the texts.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Rescue/Game.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using namespace Rescue;
using BonusRounds::Point;

namespace {

// What the plate painters read in one frame.
struct DrawCall {
    // Borrowed from the round for one frame. RenderNails sets all three before any painter runs,
    // and the methods below use them without a null test.
    const BonusRounds::NailState* n = nullptr;
    const BonusRounds::NailLevel* level = nullptr;
    const BonusRounds::Round* round = nullptr;
    double now = 0;
    // Set once the round has ended with a won result; it frees the survivor and takes away edges,
    // fault lines and nails.
    bool wonEnd = false;

    // Columns up to n->cols and rows up to n->rows are valid, since a grid has one more line of
    // corners than of plates. Nothing is checked here.
    Point Corner(int32_t col, int32_t row) const { return n->corners[static_cast<size_t>(col + row * (n->cols + 1))]; }
    // The body is a rectangle given as first column, first row, last column, last row, ends
    // included: 1, 2, 2, 4 covers 2 by 3 plates.
    bool Body(int32_t col, int32_t row) const {
        return col >= level->body[0] && col <= level->body[2] && row >= level->body[1] && row <= level->body[3];
    }
    // A plate stands while its state is not 0, or while its fall has not begun yet.
    bool Standing(int32_t col, int32_t row) const {
        // Callers ask about neighbours beyond the border, such as row -1, and rely on getting
        // false.
        if (col < 0 || row < 0 || col >= n->cols || row >= n->rows) return false;
        const int32_t p = col + row * n->cols;
        if (n->plates[static_cast<size_t>(p)] != 0) return true;
        for (const BonusRounds::NailFall& f : n->falls)
            if (f.plate == p && f.time > now) return true;
        return false;
    }
    // Used for edges and fault lines, which all vanish at once when the round is won.
    bool Counts(int32_t col, int32_t row) const { return !wonEnd && Standing(col, row); }
};

// The shade depends on level, plate and side alone, so the ice keeps its pattern from frame to
// frame without storing it. The unsigned products are meant to wrap. A noise of 0 shifts the
// colour by -7, one of 1023 by +7.
Colour PlateTint(const DrawCall& d, int32_t plate, int32_t side, double alpha) {
    const uint32_t seed = static_cast<uint32_t>(d.level->index);
    const double k = (Noise(static_cast<uint32_t>(side) * 668265263u + static_cast<uint32_t>(plate) * 374761393u - seed * 2048144777u + 932021353u) / 511.5 - 1) * 7;
    const bool blue = d.n->plates[static_cast<size_t>(plate)] == 2;
    // The result stays slightly see-through even at full alpha: 0.93 for blue plates, 0.84 for
    // pale ones.
    const double a = std::clamp(alpha, 0.0, 1.0);
    if (blue)
        return side == 0 ? Colour(static_cast<int>(96 + k), static_cast<int>(160 + k), static_cast<int>(207 + k), 0.93 * a)
                         : Colour(static_cast<int>(70 + k), static_cast<int>(132 + k), static_cast<int>(186 + k), 0.93 * a);
    return side == 0 ? Colour(static_cast<int>(214 + k), static_cast<int>(240 + 0.6 * k), 248, 0.84 * a)
                     : Colour(static_cast<int>(182 + k), static_cast<int>(221 + k), static_cast<int>(238 + 0.5 * k), 0.84 * a);
}

// The context's global alpha still multiplies the colour's own, which is how the bursting and
// falling plates fade.
void FillTriangle(Vorn::Canvas2D::Context& c, Point a, Point b, Point p, const Colour& colour) {
    c.BeginPath();
    c.MoveTo(a.x, a.y);
    c.LineTo(b.x, b.y);
    c.LineTo(p.x, p.y);
    c.ClosePath();
    c.SetFillStyle(Paint::Solid(colour));
    c.Fill();
}

// Corners go round the plate from the top left: top right, bottom right, bottom left. The triangle
// splits and the cursor's outline depend on this order.
void PlateQuad(const DrawCall& d, int32_t col, int32_t row, Point q[4]) {
    q[0] = d.Corner(col, row);
    q[1] = d.Corner(col + 1, row);
    q[2] = d.Corner(col + 1, row + 1);
    q[3] = d.Corner(col, row + 1);
}

// Paints either the body's plates or all the others, so that the survivor can be drawn between the
// two groups.
void DrawPlates(Vorn::Canvas2D::Context& c, const DrawCall& d, bool body, double alpha) {
    for (int32_t row = 0; row < d.n->rows; ++row)
        for (int32_t col = 0; col < d.n->cols; ++col) {
            const int32_t plate = col + row * d.n->cols;
            if (!d.Standing(col, row) || d.Body(col, row) != body) continue;
            if (d.n->plates[static_cast<size_t>(plate)] == 0) continue;
            Point q[4];
            PlateQuad(d, col, row, q);
            // Neighbouring plates are split along opposite diagonals, like a chequerboard: plate
            // (0, 0) from top left to bottom right, plate (1, 0) from top right to bottom left.
            if ((col + row) % 2 == 0) {
                FillTriangle(c, q[0], q[1], q[2], PlateTint(d, plate, 0, alpha));
                FillTriangle(c, q[0], q[2], q[3], PlateTint(d, plate, 1, alpha));
            } else {
                FillTriangle(c, q[0], q[1], q[3], PlateTint(d, plate, 0, alpha));
                FillTriangle(c, q[1], q[2], q[3], PlateTint(d, plate, 1, alpha));
            }
        }
}

void RoundedBox(Vorn::Canvas2D::Context& c, double x, double y, double w, double h, double r, const char* colour) {
    Draw::FillRoundRect(c, x, y, w, h, r, Hex(colour));
}

// The survivor in the ice: frozen until the round is won, then walking out.
void DrawSurvivor(Vorn::Canvas2D::Context& canvas, const DrawCall& d, double t) {
    const BonusRounds::NailState& n = *d.n;
    const BonusRounds::NailLevel& level = *d.level;
    const BonusRounds::Round& round = *d.round;
    // The figure is scaled to fit the body's rectangle by the tighter of width and height. On a 4
    // by 4 grid a column is 71 and a row 107 units; a body of 2 by 3 plates gives 142 / 31 = 4.58
    // and 321 / 86 = 3.73, so the scale is 3.73.
    const double cw = 284.0 / n.cols, rh = 428.0 / n.rows;
    const int32_t c0 = level.body[0], r0 = level.body[1], c1 = level.body[2], r1 = level.body[3];
    const double m = std::min((c1 - c0 + 1) * cw / 31, (r1 - r0 + 1) * rh / 86);
    canvas.Save();
    // On the drift at the grid's foot, or at the body's own foot when it ends higher.
    canvas.Translate((c0 + c1 + 1) * cw / 2 + 38, std::min(553.0, 132 + (r1 + 1) * rh - 7));
    // One factor for both axes, so the figure isn't stretched. It comes after the move, which
    // keeps the standing point in place at any scale.
    canvas.Transform(m, 0, 0, m, 0, 0);
    Draw::PersonStyle style;
    // A round without a survivor, marked by a negative index, shows style 8.
    Draw::SurvivorStyle(style, round.plan.survivor >= 0 ? round.plan.survivor : 8);
    style.time = t;
    style.frozen = !d.wonEnd;
    // The walk lasts 1.5 s after a win; then the figure stands still. Its phase follows ended_for,
    // so it begins at 0 with the end of the round.
    style.walking = d.wonEnd && round.ended_for < 1.5;
    style.walkPhase = round.ended_for * 10;
    Draw::Person(canvas, 0, 0, style);
    canvas.Restore();
}

// The plates in front of the body, or the body's plates bursting outward once the round is won.
void DrawFrontPlates(Vorn::Canvas2D::Context& canvas, const DrawCall& d) {
    const BonusRounds::NailState& n = *d.n;
    const BonusRounds::NailLevel& level = *d.level;
    const BonusRounds::Round& round = *d.round;
    // RenderNails has already drawn the body's plates at full strength behind the survivor. This
    // thin second layer at 0.3 lies over the figure, so it looks enclosed in the ice and stays
    // visible.
    if (!d.wonEnd) {
        DrawPlates(canvas, d, true, 0.3);
        DrawPlates(canvas, d, false, 1);
    } else if (round.ended_for < 0.8) {
        // The body's plates burst outward from its centre.
        const double e = round.ended_for;
        const Point a0 = d.Corner(level.body[0], level.body[1]), b0 = d.Corner(level.body[2] + 1, level.body[3] + 1);
        const Point centre{(a0.x + b0.x) / 2, (a0.y + b0.y) / 2};
        // Full strength until 0.35 s, then fading to nothing at 0.7 s, so the cut at 0.8 s doesn't
        // show.
        canvas.SetGlobalAlpha(std::clamp(2 * (1 - e / 0.7), 0.0, 1.0));
        for (int32_t row = level.body[1]; row <= level.body[3]; ++row)
            for (int32_t col = level.body[0]; col <= level.body[2]; ++col) {
                const int32_t plate = col + row * n.cols;
                // Plates that came down during play have nothing left to burst.
                if (n.plates[static_cast<size_t>(plate)] == 0) continue;
                Point q[4];
                PlateQuad(d, col, row, q);
                const Point pc{(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
                // The lower bound on the length guards a plate lying exactly on the body's centre:
                // it gets no outward direction and just drops, instead of dividing by zero.
                const double ox = pc.x - centre.x, oy = pc.y - centre.y, len = std::max(1e-6, std::hypot(ox, oy));
                // Outward at a steady speed, downward ever faster, and shrinking. At 0.5 s a plate
                // is 95 units out and 105 down, at 70 % of its size.
                const double mx = ox / len * 190 * e, my = oy / len * 190 * e + 420 * e * e, k = 1 - 0.6 * e;
                Point r[4];
                // Shrinks the plate about its own centre first, then shifts it.
                for (int i = 0; i < 4; ++i) r[i] = {pc.x + (q[i].x - pc.x) * k + mx, pc.y + (q[i].y - pc.y) * k + my};
                FillTriangle(canvas, r[0], r[1], r[2], PlateTint(d, plate, 0, 1));
                FillTriangle(canvas, r[0], r[2], r[3], PlateTint(d, plate, 1, 1));
            }
        // Put back, or the drift and the nail row drawn later would fade along with the burst.
        canvas.SetGlobalAlpha(1);
    }
}

// Plate edges, three passes, each one path with round joins.
void DrawPlateEdges(Vorn::Canvas2D::Context& canvas, const DrawCall& d) {
    const BonusRounds::NailState& n = *d.n;
    canvas.SetLineJoin(Vorn::Canvas2D::kRoundJoin);
    canvas.SetLineCap(Vorn::Canvas2D::kRoundCap);
    // The passes by index: 0 for faint edges between two standing plates, 1 for free sides and
    // undersides, 2 for free top edges, the broadest at 4 units. Because a pass is stroked as one
    // path, translucent lines don't add up to bright dots where they meet.
    const double passAlpha[3] = {0.3, 0.85, 0.95}, passWidth[3] = {1, 1.8, 4};
    for (int pass = 0; pass < 3; ++pass) {
        canvas.BeginPath();
        for (int32_t row = 0; row <= n.rows; ++row)
            for (int32_t col = 0; col < n.cols; ++col) {
                // Horizontal edge between (col, row - 1) above and (col, row) below.
                const bool up = d.Counts(col, row - 1), down = d.Counts(col, row);
                int e = -1;
                // An edge between two body plates gets -1 and matches no pass, so no line crosses
                // the survivor.
                if (up && down) e = d.Body(col, row - 1) && d.Body(col, row) ? -1 : 0;
                else if (up) e = 1;
                else if (down) e = 2;
                if (e != pass) continue;
                const Point p = d.Corner(col, row), q = d.Corner(col + 1, row);
                canvas.MoveTo(p.x, p.y);
                canvas.LineTo(q.x, q.y);
            }
        for (int32_t row = 0; row < n.rows; ++row)
            for (int32_t col = 0; col <= n.cols; ++col) {
                const bool left = d.Counts(col - 1, row), right = d.Counts(col, row);
                // Left and right free sides look alike, so there is no third case here as there is
                // for tops and undersides.
                int e = -1;
                if (left && right) e = d.Body(col - 1, row) && d.Body(col, row) ? -1 : 0;
                else if (left || right) e = 1;
                if (e != pass) continue;
                const Point p = d.Corner(col, row), q = d.Corner(col, row + 1);
                canvas.MoveTo(p.x, p.y);
                canvas.LineTo(q.x, q.y);
            }
        canvas.SetStrokeStyle(Paint::Solid(Colour(255, 255, 255, passAlpha[pass])));
        canvas.SetLineWidth(passWidth[pass]);
        canvas.Stroke();
    }
    canvas.SetLineJoin(Vorn::Canvas2D::kMiterJoin);
}

// Fault lines: cracks once reached, glowing lines before (steadily once a nail is in or
// without a banner).
void DrawFaultLines(Vorn::Canvas2D::Context& canvas, const DrawCall& d, double t, bool noBanner) {
    const BonusRounds::NailState& n = *d.n;
    const BonusRounds::NailLevel& level = *d.level;
    const BonusRounds::Round& round = *d.round;
    const int32_t w = n.cols + 1;
    // Splits corner numbers into column and row and counts the standing plates along the edge. A
    // level edge has plates above and below, an upright one left and right. With 4 columns,
    // corners 6 and 7 are (1, 1) and (2, 1), so plates (1, 0) and (1, 1) are asked. The corners
    // must be neighbours.
    const auto sideStanding = [&](int32_t ca, int32_t cb, int32_t& count) {
        // The plates on either side of the edge from corner ca to corner cb.
        const int32_t xa = ca % w, ya = ca / w, xb = cb % w, yb = cb / w;
        count = 0;
        if (ya == yb) count = d.Counts(std::min(xa, xb), ya - 1) + d.Counts(std::min(xa, xb), ya);
        else count = d.Counts(xa - 1, std::min(ya, yb)) + d.Counts(xa, std::min(ya, yb));
        return count > 0;
    };
    const bool anyNail = !n.strikes.empty();
    for (size_t f = 0; f < level.faults.size(); ++f) {
        const auto& corners = level.faults[f];
        const bool cracked = n.fault_cracked[f] != 0;
        const int32_t o = n.fault_start[f];
        for (size_t i = 0; i + 1 < corners.size(); ++i) {
            int32_t standing = 0;
            if (!sideStanding(corners[i], corners[i + 1], standing)) continue;
            const Point p = n.corners[static_cast<size_t>(corners[i])], q = n.corners[static_cast<size_t>(corners[i + 1])];
            // fault_start holds a corner number, so its position within this fault has to be
            // looked up; -1 means it isn't on the line.
            int32_t at = -1;
            for (size_t k = 0; k < corners.size(); ++k)
                if (corners[k] == o) at = static_cast<int32_t>(k);
            const int32_t ii = static_cast<int32_t>(i);
            // Counts edges away from the starting corner, beginning at 0 on both sides. With the
            // start at position 2, edges 2 and 1 get 0, edges 3 and 0 get 1. Without a known start
            // the whole line cracks at once.
            const int32_t dist = at < 0 ? 0 : ii >= at ? ii - at : at - ii - 1;
            // The crack runs outward at 14 edges a second: an edge 7 away opens half a second
            // after fault_time.
            const bool reached = cracked && round.t >= n.fault_time[f] + dist / 14.0;
            if (reached) {
                // A crack is drawn just where both plates remain. Once one is gone, DrawPlateEdges
                // already draws that side as a free edge.
                if (standing == 2) {
                    Line(canvas, p.x, p.y, q.x, q.y, Colour(255, 255, 255, 179.0 / 255), 5);
                    Line(canvas, p.x, p.y, q.x, q.y, Colour(20, 58, 84, 230.0 / 255), 2.6);
                }
                continue;
            }
            // Until the first nail the glow swings between 0.20 and 0.64 to draw the eye to the
            // line.
            const double glow = anyNail || noBanner ? 0.36 : 0.42 + 0.22 * std::sin(4 * t);
            // The widest stroke goes first, so that the narrower ones lie on top as core and rim.
            Line(canvas, p.x, p.y, q.x, q.y, Colour(110, 200, 255, glow), 9);
            Line(canvas, p.x, p.y, q.x, q.y, Colour(28, 84, 128, 0.72), 4.4);
            Line(canvas, p.x, p.y, q.x, q.y, Colour(255, 255, 255, 1), 1.9);
        }
        if (!cracked)
            for (int32_t end : {corners.front(), corners.back()}) {
                // An uncracked fault gets a diamond at an end that lies inside the grid. Ends on
                // the outer border are passed over, and so is an end with no standing plate around
                // it.
                const int32_t cx = end % w, cy = end / w;
                if (cx <= 0 || cy <= 0 || cx >= n.cols || cy >= n.rows) continue;
                if (!(d.Counts(cx - 1, cy - 1) || d.Counts(cx, cy - 1) || d.Counts(cx - 1, cy) || d.Counts(cx, cy))) continue;
                const Point p = n.corners[static_cast<size_t>(end)];
                // The larger dark diamond comes first and shows as a rim around the white one.
                for (const auto& [r, colour] : {std::pair{6.4, Colour(28, 84, 128, 217.0 / 255)}, std::pair{4.2, Colour(255, 255, 255, 1)}}) {
                    canvas.BeginPath();
                    canvas.MoveTo(p.x, p.y - r);
                    canvas.LineTo(p.x + r, p.y);
                    canvas.LineTo(p.x, p.y + r);
                    canvas.LineTo(p.x - r, p.y);
                    canvas.ClosePath();
                    canvas.SetFillStyle(Paint::Solid(colour));
                    canvas.Fill();
                }
            }
    }
}

// Falling plates.
void DrawFallingPlates(Vorn::Canvas2D::Context& canvas, const DrawCall& d) {
    const BonusRounds::NailState& n = *d.n;
    const BonusRounds::Round& round = *d.round;
    for (const BonusRounds::NailFall& f : n.falls) {
        const double age = round.t - f.time;
        // A negative age is a fall still to come, as falls can be listed ahead of their time. The
        // plate number is checked because the corners and tints are looked up with it.
        if (age < 0 || age > 0.95 || f.plate < 0 || f.plate >= n.cols * n.rows) continue;
        const int32_t col = f.plate % n.cols, row = f.plate / n.cols;
        Point q[4];
        PlateQuad(d, col, row, q);
        const Point c{(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
        // A plate that fell drops in one piece; otherwise it shatters into four.
        if (f.fell) {
            // The plate's number decides the way and speed it turns, so its motion stays smooth
            // from frame to frame.
            const double hh = Noise(static_cast<uint32_t>(f.plate) * 374761393u + 2004795789u) / 511.5 - 1;
            const double turn = hh * 1.3 * age, co = std::cos(turn), si = std::sin(turn);
            // Drifts away from the middle line at x = 180 while dropping ever faster: a plate
            // centred at 230 is 12.5 units further right and 140 lower after 0.5 s.
            const double mx = (c.x - 180) * 0.5 * age, my = 560 * age * age;
            // Full until 0.4 s and gone at 0.9 s, just before the plate is skipped at 0.95 s.
            canvas.SetGlobalAlpha(std::clamp(1 - (age - 0.4) * 2, 0.0, 1.0));
            Point r[4];
            for (int k = 0; k < 4; ++k) {
                const double dx = q[k].x - c.x, dy = q[k].y - c.y;
                // Turns the corner about the plate's centre, then adds the shift.
                r[k] = {c.x + dx * co - dy * si + mx, c.y + dx * si + dy * co + my};
            }
            FillTriangle(canvas, r[0], r[1], r[2], PlateTint(d, f.plate, 0, 1));
            FillTriangle(canvas, r[0], r[2], r[3], PlateTint(d, f.plate, 1, 1));
            canvas.SetGlobalAlpha(1);
        } else {
            for (int k = 0; k < 4; ++k) {
                // Each shard is the triangle between the plate's centre and one of its sides.
                const Point a0 = q[k], b0 = q[(k + 1) % 4];
                const Point mid{(a0.x + b0.x + c.x) / 3, (a0.y + b0.y + c.y) / 3};
                const double dx = mid.x - c.x, dy = mid.y - c.y, len = std::max(1e-6, std::hypot(dx, dy));
                // A shard flies off from the centre at 150 units a second, drops, and shrinks
                // towards its own middle; at 0.95 s it has 5 % of its size left.
                const double ox = dx / len * 150 * age, oy = dy / len * 150 * age + 520 * age * age, shrink = std::max(0.0, 1 - age);
                const auto move = [&](Point p) { return Point{mid.x + (p.x - mid.x) * shrink + ox, mid.y + (p.y - mid.y) * shrink + oy}; };
                FillTriangle(canvas, move(c), move(a0), move(b0), PlateTint(d, f.plate, k % 2, 1));
            }
        }
    }
}

// Sparks of strikes.
void DrawSparks(Vorn::Canvas2D::Context& canvas, const DrawCall& d) {
    const BonusRounds::Round& round = *d.round;
    for (const BonusRounds::Effect& e : round.fx) {
        if (e.kind != 'k' || e.age >= 0.4) continue;
        for (int i = 0; i < 6; ++i) {
            // Six directions about 60 degrees apart, which together make a full circle.
            const double ang = 3.5 + 1.05 * i;
            // At 0.2 s a spark is 19 units out, has sunk by 13.6 and is half faded.
            FillCircle(canvas, e.x + 95 * e.age * std::cos(ang), e.y + 95 * e.age * std::sin(ang) + 340 * e.age * e.age, 1.9,
                       Colour(255, 255, 255, 1 - e.age / 0.4));
        }
    }
}

// Nails in the ice.
void DrawNails(Vorn::Canvas2D::Context& canvas, const DrawCall& d) {
    const BonusRounds::NailState& n = *d.n;
    for (const BonusRounds::NailStrike& st : n.strikes) {
        const int32_t col = st.plate % n.cols, row = st.plate / n.cols;
        // A nail goes with its plate, but a bent one stays in the picture.
        if (!d.Standing(col, row) && !st.bent) continue;
        canvas.SetLineCap(Vorn::Canvas2D::kButtCap);
        for (int i = 0; i < 5; ++i) {
            // The small cracks round a nail are seeded by plate and ray, so they keep their shape
            // while the nail is driven. The rays are a fifth of a circle apart, give or take a
            // little.
            const uint32_t Z = 668265263u * static_cast<uint32_t>(i) + 374761393u * static_cast<uint32_t>(st.plate);
            const double ang = (Noise(Z - 1849467035u) / 511.5 - 1) * 0.45 + 1.2566 * i;
            // Cracks grow by 6.5 units a hit: after two hits they are about 19 long, shifted by
            // the noise.
            const double len = (Noise(Z - 1253433809u) / 511.5 - 1) * 3 + 6.5 * st.hits + 6;
            Line(canvas, st.x + 3.5 * std::cos(ang), st.y + 3.5 * std::sin(ang), st.x + len * std::cos(ang), st.y + len * std::sin(ang),
                 Colour(255, 255, 255, 230.0 / 255), 1.2);
        }
        if (st.bent) {
            canvas.BeginPath();
            canvas.MoveTo(st.x, st.y);
            canvas.LineTo(st.x - 2, st.y - 8);
            canvas.LineTo(st.x + 8, st.y - 14);
            canvas.SetStrokeStyle(Paint::Solid(Hex("4B4441")));
            canvas.SetLineWidth(5.4);
            // Stroking keeps the path, so the same bend is drawn again thinner and lighter,
            // leaving a dark rim.
            canvas.Stroke();
            canvas.SetStrokeStyle(Paint::Solid(Hex("9A8C86")));
            canvas.SetLineWidth(3);
            canvas.Stroke();
            FillCircle(canvas, st.x + 8, st.y - 15, 4.2, Hex("4B4441"));
        } else {
            RoundedBox(canvas, st.x - 1.6, st.y - 2, 3.2, 6, 1.2, "8C9AA0");
            RoundedBox(canvas, st.x - 7.5, st.y - 4, 15, 6.5, 3, "2F383C");
            RoundedBox(canvas, st.x - 5.5, st.y - 3.2, 11, 2.2, 1.1, "C9D6DA");
        }
    }
}

// The hammer over the nail being driven, or briefly over the last one.
void DrawHammer(Vorn::Canvas2D::Context& canvas, const DrawCall& d, double t) {
    const BonusRounds::NailState& n = *d.n;
    const BonusRounds::Round& round = *d.round;
    if (!round.ended && !n.strikes.empty()) {
        const bool driving = n.selected >= 0;
        // A nail still being driven is the selected one, which needn't be the latest; otherwise
        // the last strike is shown for a moment after its final hit.
        const BonusRounds::NailStrike& st = driving ? n.strikes[static_cast<size_t>(n.selected)] : n.strikes.back();
        if (driving || round.t - st.last < 0.24) {
            // At least 1, as the script's value is divided by below.
            const int32_t hitsPer = std::max(1, NewestScripts().rescues.nail_hits);
            // The hammer comes down as the nail goes in: with 3 hits per nail it sits 25, 19, 13
            // and then 7 units above the point. The 7 for a finished nail continues that row
            // without a jump; a bent nail stands higher at 14.
            const double sink = driving ? 25 - 18.0 * st.hits / hitsPer : st.bent ? 14 : 7;
            const double q = std::clamp((round.t - st.last) / 0.2, 0.0, 1.0);
            // Near the right side, past x = 262, the hammer is mirrored to the left of the nail.
            const double side = st.x > 262 ? -1 : 1;
            // At the moment of a hit the angle is 0 and the head lies on the nail; over 0.2 s it
            // rises smoothly to 0.78 radians. While waiting for the next hit it sways a little.
            const double ang = (3 - 2 * q) * q * q * 0.78 + (driving ? 0.05 * std::sin(5 * t) : 0);
            canvas.Save();
            canvas.Translate(st.x - 3 + 44 * side, st.y - sink - 2);
            // Mirroring before the turn also mirrors the swing, so one drawing serves both sides.
            canvas.Transform(side, 0, 0, 1, 0, 0);
            canvas.Rotate(ang);
            // After the final hit the hammer fades out as it rises, and is invisible by 0.2 s.
            canvas.SetGlobalAlpha(driving ? 1 : 1 - q);
            canvas.SetLineCap(Vorn::Canvas2D::kRoundCap);
            Line(canvas, 8, 3, -44, -14, Hex("5E3F24"), 8);
            Line(canvas, 8, 3, -44, -14, Hex("B07A45"), 5);
            RoundedBox(canvas, -53, -27, 18, 27, 4, "2F383C");
            RoundedBox(canvas, -50.5, -24.5, 13, 22, 3, "7E8C92");
            RoundedBox(canvas, -49, -23, 4, 19, 2, "C9D6DA");
            canvas.Restore();
        }
    }
}

// The key cursor.
void DrawKeyCursor(Vorn::Canvas2D::Context& canvas, const DrawCall& d) {
    const BonusRounds::NailState& n = *d.n;
    Point q[4];
    // The cursor must lie inside the grid, as the corners are read unchecked. The one outline is
    // stroked twice, leaving a blue rim of 1.5 units on either side of the light line.
    PlateQuad(d, n.cursor_col, n.cursor_row, q);
    canvas.BeginPath();
    canvas.MoveTo(q[0].x, q[0].y);
    for (int k = 1; k < 4; ++k) canvas.LineTo(q[k].x, q[k].y);
    canvas.ClosePath();
    canvas.SetStrokeStyle(Paint::Solid(Hex("2874AE")));
    canvas.SetLineWidth(6);
    canvas.Stroke();
    canvas.SetStrokeStyle(Paint::Solid(Hex("FFFCF0")));
    canvas.SetLineWidth(3);
    canvas.Stroke();
}

// Snow drift and its shade.
void DrawDrift(Vorn::Canvas2D::Context& canvas) {
    // Painted after the ice, so the drift covers the foot of the grid and the pieces falling past
    // it.
    canvas.BeginPath();
    canvas.MoveTo(30, 580);
    canvas.LineTo(30, 558);
    canvas.QuadraticCurveTo(70, 548, 112, 556);
    canvas.QuadraticCurveTo(150, 562, 188, 554);
    canvas.QuadraticCurveTo(232, 546, 276, 556);
    canvas.QuadraticCurveTo(306, 562, 330, 553);
    canvas.LineTo(330, 580);
    canvas.ClosePath();
    canvas.SetFillStyle(Paint::Solid(Hex("F7FBFA")));
    canvas.Fill();
    canvas.BeginPath();
    canvas.MoveTo(30, 580);
    canvas.LineTo(30, 570);
    canvas.QuadraticCurveTo(180, 560, 330, 570);
    canvas.LineTo(330, 580);
    canvas.ClosePath();
    canvas.SetFillStyle(Paint::Solid(Colour(160, 190, 195, 89.0 / 255)));
    canvas.Fill();
}

// The nail row.
void DrawNailRow(Vorn::Canvas2D::Context& canvas, const DrawCall& d) {
    const BonusRounds::NailState& n = *d.n;
    // Each strike used one nail, so used and remaining ones together keep the row's length
    // constant as long as no nails are added.
    const int32_t total = static_cast<int32_t>(n.strikes.size()) + n.nails_left;
    for (int32_t i = 0; i < total; ++i) {
        // Centres the row on x = 180 with 21 units between nails: five of them stand from 138 to
        // 222.
        const double X = 180 - 10.5 * (total - 1) + 21.0 * i;
        // Remaining nails come first, used ones are dimmed at the right end. The last alpha set
        // stays behind; RenderNails resets it.
        canvas.SetGlobalAlpha(i < n.nails_left ? 1 : 0.22);
        RoundedBox(canvas, X - 7, 69, 14, 6.5, 3, "2F383C");
        RoundedBox(canvas, X - 2.8, 73, 5.6, 24, 1.5, "2F383C");
        FillTriangle(canvas, {X - 2.8, 96}, {X + 2.8, 96}, {X, 104}, Hex("2F383C"));
        RoundedBox(canvas, X - 5, 70, 10, 2.4, 1.2, "AAB7BC");
        FillRect(canvas, X - 1.2, 76, 2, 19, Hex("AAB7BC"));
    }
}

}  // namespace

// Draws the screen from back to front and leaves behind the view by which presses are read. The
// painters change nothing in the round; they read its state and its clock.
void RescueGame::RenderNails(double t) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    const Sim& sim = host.RescueSim();
    const double u = UiScale();
    const BonusRounds::NailLevel& level = *round.nail_level;
    const BonusRounds::NailState& n = round.nails;
    const SkyLook sky = DrawRescueBackdrop(t, sim.phase == 1);

    const int32_t percent = NailsPercent(n.removed, n.need);
    const double top = DrawRescueHeader(RescueEyebrow(""), level.title, [&](double x, double y) {
        Say(canvas, std::to_string(percent) + "%", x, y - 6 * u, Ui::Ice, 800, 18 * u, 2, 1);
        Say(canvas, RescueText("rescue.ice", {}), x, y + 12 * u, Ui::Muted, 600, 11 * u, 2, 1);
    });

    // The same value goes to the board's fit and to the texts below, so both agree on the layout
    // while the banner slides. It is 0 without a banner or a survivor.
    const double a = noBanner || round.plan.survivor < 0 ? 0 : 70 * u * bannerFraction;
    double P = 0;
    bathView = FitTallBoard(top, a, noBanner, P);
    const double s = bathView.scale, x0 = bathView.x, y0 = bathView.y;
    // BonusPointer, BonusDrag and the autoplayer convert positions with this copy, so presses land
    // on the board as last drawn.
    boardView = bathView;

    DrawCall d;
    d.n = &n;
    d.level = &level;
    d.now = round.t;
    // An ended round without a result yet still shows the survivor frozen.
    d.wonEnd = round.ended && round.has_result && round.won;
    d.round = &round;

    // From here to the Restore calls below, the painters work in board units.
    OpenTallBoard(bathView, sky, 0.05);

    // The order builds the depth: the ice behind, the survivor, the thin ice in front, then lines,
    // falling pieces and tools.
    if (!d.wonEnd) DrawPlates(canvas, d, true, 1);
    DrawSurvivor(canvas, d, t);
    DrawFrontPlates(canvas, d);
    DrawPlateEdges(canvas, d);
    DrawFaultLines(canvas, d, t, noBanner);
    DrawFallingPlates(canvas, d);
    DrawSparks(canvas, d);
    if (!d.wonEnd) DrawNails(canvas, d);
    DrawHammer(canvas, d, t);
    canvas.SetLineCap(Vorn::Canvas2D::kButtCap);
    // A grid without columns has no corners to outline.
    if (n.cursor_shown && !round.ended && n.cols > 0) DrawKeyCursor(canvas, d);
    DrawDrift(canvas);
    DrawNailRow(canvas, d);
    // The nail row may have ended on a dimmed nail.
    canvas.SetGlobalAlpha(1);
    canvas.Restore();
    canvas.Restore();

    // The board's transform is gone by now, so the place is computed by hand from its origin and
    // scale. The text size has a floor of 9 UI units, which keeps it readable on a small board.
    Say(canvas, RescueText("rescue.nails_left", {Num(n.nails_left)}), x0 + 180 * s, y0 + 52 * s, Colour(255, 252, 240, 219.0 / 255), 700,
        std::max(12 * s, 9 * u), 1, 1);

    // Texts.
    const bool warned = !round.ended && round.t - n.body_tap < 1.6;
    std::string message;
    if (round.ended) {
        // The script may hold a null here, and building a string from null is undefined, so it
        // becomes an empty text.
        const char* won = NewestScripts().rescues.results[0];
        message = round.has_result && round.won ? (won ? won : "") : round.result_text;
    } else {
        // The last flag is true while something can still be struck: a nail is left, or one is
        // half driven.
        message = RescueText("rescue.nails_hint", {Num(n.removed), Num(n.need), Num(n.nails_left), Flag(false), Flag(warned),
                                                   Flag(n.nails_left > 0 || n.selected >= 0)});
    }
    // Amber for 1.6 s after body_tap, together with the warning flag in the hint.
    const Colour ink = warned ? Hex("F2C27A") : Hex("FFFCF0");
    // The level's own text shows until the first nail is placed, and not at all without a banner.
    DrawRescueTexts(!round.ended && n.strikes.empty() && !noBanner, level.text, message, ink, false, P, a);
}

}  // namespace Nivo
