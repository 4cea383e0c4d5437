// The run rescue screen: the road scrolling toward the crowd, the gates, the snowballs, the
// ice wall and the crowd, under the shared frame.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Rescue/Game.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using namespace Rescue;

namespace {

// The remainder with the sign of the dividend.
int32_t Rem16(int32_t v) { return v % 16; }

}  // namespace

// Draws one frame of the run round from its current state. The board's origin sits at the middle
// of the view, 72% of the way down, and the crowd stays near it while the road moves past:
// something at distance d along the road is drawn at crowd_y - d. Ground and trees come first,
// then gates, wall, snowballs, effects and crowd, so the crowd covers what it reaches. After the
// Restore, the header with its progress bar, the status and the steering hint are drawn in view
// units.
void RescueGame::RenderRun(double t) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    const Sim& sim = host.RescueSim();
    const double s = UiScale(), W = frame.viewW, H = frame.viewH;
    const BonusRounds::RunLevel& level = *round.run_level;
    const double k = std::max(0.01, std::min(H / 640, W / 360));
    // A 720 x 1280 view gives min(2, 2) = 2 view units to one board unit. The floor keeps k above
    // zero, since the visible bounds below divide by it.
    boardView.lane = k;
    boardView.scale = k;
    boardView.x = W / 2;
    boardView.y = 0.72 * H;
    boardView.valid = true;
    // The visible range in board units, with a margin of 40. For H = 1280 and k = 2 it runs from
    // -500.8 to 219.2. The loops below use it to skip what is off the screen.
    const double top = -0.72 * H / k - 40, bottom = (H - 0.72 * H) / k + 40;
    const double cy = round.crowd_y;
    const bool daily = round.plan.survivor == -2;
    // The double remainder keeps a negative day within 0 to 7: day -3 gives 5.
    const Draw::Sky palette = Draw::SkyPalette(daily ? ((host.RescueDay() % 8) + 8) % 8 : sim.config.chapter, false);
    FillRect(canvas, 0, 0, W, H, palette.light);

    canvas.Save();
    canvas.Translate(W / 2, 0.72 * H);
    canvas.Transform(k, 0, 0, k, 0, 0);
    // Snow texture of faint dots, shifted with the road.
    const double shift = std::fmod(cy, 256.0);
    canvas.BeginPath();
    for (double y = std::floor((top + shift) / 64) * 64 - shift; y < bottom; y += 64)
        for (double x = -W / k / 2 - 64; x < W / k / 2 + 64; x += 64) Circle(canvas, x + 17, y + 29, 2);
    canvas.SetFillStyle(Paint::Solid(Colour(255, 255, 255, 0.35)));
    canvas.Fill();
    if (palette.wash.a > 0) FillRect(canvas, -W / k, top, 2 * W / k, bottom - top, palette.wash);
    FillRect(canvas, -152, top, 304, bottom - top, Hex("E8EEF0"));
    canvas.SetLineDash({18, 16});
    // The offset follows crowd_y, so the dashes move down with the road. The pattern repeats every
    // 34 units.
    canvas.SetLineDashOffset(-cy);
    Line(canvas, 0, top, 0, bottom, Hex("6F786B", 89.0 / 255), 3);
    // The dash pattern is cleared here, or the gate and wall outlines would come out dashed.
    canvas.SetLineDash({});
    canvas.SetLineDashOffset(0);
    // Ahead lies up the screen: a point at distance d is drawn at y = crowd_y - d.
    for (int32_t m = static_cast<int32_t>(std::floor((cy - bottom) / 110)) - 1; cy - m * 110.0 > top - 110; ++m) {
        // Trees on the right stand half a step, 55 units, farther along than those on the left.
        const double yr = cy - (110.0 * m + 55), yl = cy - 110.0 * m;
        // The sideways offset depends on m alone, so a tree keeps its place while it scrolls. For
        // m = 1 the remainders are -1 and -6, which puts the trees at 171 and -166, outside the
        // road's edge at 152.
        if (yr > top - 60 && yr < bottom + 60) Draw::Tree(canvas, 172 + Rem16(-37 * m - 12), yr, 0.6, false, 1, 0, t);
        if (yl > top - 60 && yl < bottom + 60) Draw::Tree(canvas, -(172 + Rem16(-37 * m - 1)), yl, 0.6, false, 1, 0, t);
    }
    // Gates.
    for (size_t r = 0; r < level.rows.size(); ++r) {
        const BonusRounds::RunRow& row = level.rows[r];
        const double y = cy - row.at;
        if (y < top - 40 || y > bottom + 40) continue;
        // rows_taken runs parallel to level.rows and needs an entry for each row. Zero means not
        // passed yet, otherwise it holds 'L' or 'R'.
        const uint8_t taken = round.rows_taken[r];
        for (int side = 0; side < 2; ++side) {
            const std::string gate = side == 0 ? row.left : row.right;
            // The two gates cover -150 to -4 and 4 to 150, which leaves a gap of 8 in the middle
            // of the road.
            const double gx = side == 0 ? -150 : 4;
            // A leading '+' or 'x' makes a gate blue; any other label, an empty one included,
            // makes it red.
            const bool good = !gate.empty() && (gate[0] == '+' || gate[0] == 'x');
            const bool mine = taken == (side == 0 ? 'L' : 'R');
            // Once a side is taken, the other gate of the row dims to a quarter. Before that both
            // are drawn in full.
            canvas.SetGlobalAlpha(taken && !mine ? 0.25 : 1);
            Draw::FillRoundRect(canvas, gx, y - 20, 146, 40, 10, Hex(good ? "2874AE" : "BB5336", 199.0 / 255));
            Draw::RoundRectPath(canvas, gx, y - 20, 146, 40, 10);
            canvas.SetStrokeStyle(Paint::Solid(mine ? Hex("DEA74B") : Hex("FFFCF0", 204.0 / 255)));
            canvas.SetLineWidth(mine ? 4 : 2);
            canvas.Stroke();
            Say(canvas, BonusRounds::GateLabel(gate), gx + 73, y, Hex("FFFCF0"), 800, 26, 1, 1);
            canvas.SetGlobalAlpha(1);
        }
    }
    // The wall.
    const double wallY = cy - level.length;
    // Until the crowd arrives the label shows the wall's full strength, then what is left of it.
    // At zero the wall is no longer drawn.
    const int32_t count = round.at_wall || round.ended ? round.wall_left : round.wall;
    if (wallY > top - 80 && wallY < bottom + 80 && count >= 1) {
        // Runs from 0 for a whole wall toward 1: with 10 left of 40 it is 0.75. The bricks then
        // shake by up to 1.5 units and keep 62.5% of their usual opacity.
        const double damage = round.wall > 0 ? 1 - static_cast<double>(round.wall_left) / round.wall : 0;
        for (int course = 0; course < 2; ++course)
            for (int b = 0; b < (course == 0 ? 6 : 5); ++b) {
                // Six bricks start at -150 and five at -124, so the joints of the two courses are
                // staggered.
                const double bx = (course == 0 ? -150 : -124) + 50 * b, by = wallY - 36 + 22 * course;
                const double shake = round.at_wall ? std::sin(t * 40 + b) * 2 * damage : 0;
                Draw::FillRoundRect(canvas, bx + shake, by, 48, 20, 4, Hex("C8EAF3", 242.0 / 255 * (1 - 0.5 * damage)));
                Draw::RoundRectPath(canvas, bx + shake, by, 48, 20, 4);
                canvas.SetStrokeStyle(Paint::Solid(Hex("9CCDDA")));
                canvas.SetLineWidth(2);
                canvas.Stroke();
            }
        Say(canvas, std::to_string(count), 0, wallY - 59, Hex("2874AE"), 800, 24, 1, 1);
    }
    // Snowballs rolling across.
    for (const BonusRounds::RunBall& b : level.balls) {
        const double y = cy - b.at;
        if (y < top - 30 || y > bottom + 30) continue;
        // The position follows from the round's time, with no stored state. The ball swings 118 to
        // either side, and its radius of 21 keeps it within the road. The distance also sets the
        // phase, so balls at different distances need not swing in step.
        const double x = 118 * std::sin(b.at + b.speed * round.t);
        canvas.BeginPath();
        canvas.MoveTo(x + 4 + 21, y + 17);
        canvas.Ellipse(x + 4, y + 17, 21, 7, 0, 0, 2 * 3.14159265358979);
        canvas.SetFillStyle(Paint::Solid(Hex("1E3234", 46.0 / 255)));
        canvas.Fill();
        canvas.BeginPath();
        Circle(canvas, x, y, 21);
        canvas.SetFillStyle(
            Paint::FromGradient(Gradient::Radial(x - 6, y - 6, 3, x, y, 22).AddColorStop(0, Hex("FFFFFF")).AddColorStop(1, Hex("C9DADB"))));
        canvas.Fill();
        canvas.BeginPath();
        // The mark's angle follows x, so the ball appears to roll and turns back when it changes
        // direction.
        const double a = 0.06 * x;
        canvas.MoveTo(x + 14 * std::cos(a), y + 14 * std::sin(a));
        canvas.Ellipse(x, y, 14, 14, 0, a, a + 2.2);
        canvas.SetStrokeStyle(Paint::Solid(Hex("96AFB4", 153.0 / 255)));
        canvas.SetLineWidth(2);
        canvas.Stroke();
    }
    // Losses and throws.
    for (const BonusRounds::RunEffect& e : round.run_fx) {
        // Clamped, so an effect older than 0.6 is fully transparent and never gets a negative
        // opacity.
        const double f = std::clamp(1 - e.age / 0.6, 0.0, 1.0);
        FillCircle(canvas, e.x, cy - e.y - 30 * e.age, 5 + 6 * e.age, e.kind == 0 ? Hex("BB5336", f) : Hex("C8EAF3", f));
    }
    // The crowd, in a stable order of their indices.
    const auto& layout = BonusRounds::CrowdLayout();
    // At most 120 figures are drawn, while the tag above them shows the full count. The layout
    // must hold a place for each index up to 119.
    const int32_t shown = std::clamp(round.crowd, 0, 120);
    std::vector<int32_t> order(static_cast<size_t>(shown));
    std::iota(order.begin(), order.end(), 0);
    // Figures lower on the screen are painted later and stand in front. Ties keep their index
    // order, so overlapping figures do not swap between frames.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return layout[static_cast<size_t>(a)].y < layout[static_cast<size_t>(b)].y; });
    for (int32_t i : order) {
        Draw::PersonStyle style;
        Draw::SurvivorStyle(style, i % 8);
        style.walking = !round.at_wall && !round.ended;
        // Adding the index puts neighbours at different points of their stride. The walk stops at
        // the wall and at the end of the round.
        style.walkPhase = round.t * 6 + i;
        style.time = t;
        canvas.Save();
        canvas.Translate(round.crowd_x + layout[static_cast<size_t>(i)].x, layout[static_cast<size_t>(i)].y);
        canvas.Transform(0.55, 0, 0, 0.55, 0, 0);
        Draw::Person(canvas, 0, 0, style);
        canvas.Restore();
    }
    {
        const std::string n = std::to_string(std::max(0, round.crowd));
        SetFontWeight(canvas, 800, 18);
        // Text is measured only when the selected font index is valid; otherwise the tag shrinks
        // to its padding of 18.
        const bool hasFont = canvas.font >= 0 && canvas.font < static_cast<int>(canvas.fonts.size());
        const double w = (hasFont ? canvas.MeasureText(n) : 0) + 18;
        Draw::FillRoundRect(canvas, round.crowd_x - w / 2, -78, w, 24, 12, Hex("2874AE"));
        Say(canvas, n, round.crowd_x, -66, Hex("FFFCF0"), 800, 18, 1, 1);
    }
    // The last gates taken, as floating labels.
    for (const BonusRounds::GateLog& g : round.gate_log) {
        // A label lasts until age 1.2, rising and fading: at 0.6 it is 24 units higher and half
        // transparent.
        if (g.age > 1.2) continue;
        const double f = 1 - g.age / 1.2;
        Say(canvas, BonusRounds::GateLabel(g.label), round.crowd_x, -100 - 40 * g.age,
            g.label.empty() || g.label[0] == '-' ? Hex("BB5336", f) : Hex("2874AE", f), 800, 20, 1, 1);
    }
    canvas.Restore();

    const double header = DrawRescueHeader(RescueEyebrow(level.eyebrow), level.title, [&](double x, double y) {
        const double w = 96 * s, left = x - w;
        Draw::FillRoundRect(canvas, left, y - 4 * s, w, 8 * s, 4 * s, Hex("E0DAC7"));
        // A level without length counts as complete, which avoids dividing by zero.
        const double f = level.length > 0 ? std::min(round.crowd_y / level.length, 1.0) : 1.0;
        // The fill is never narrower than the bar is high, so its round ends keep their shape:
        // with s = 1, 5% would be 4.8 wide and is drawn as 8.
        Draw::FillRoundRect(canvas, left, y - 4 * s, std::max(w * f, 8 * s), 8 * s, 4 * s, Hex("2874AE"));
    });
    DrawRescueStatus(header);
    // The hint stays until the player first steers.
    if (!round.steered) {
        const std::string hint = RescueText("rescue.run_hint", {Flag(frame.padInUse)});
        SetFontWeight(canvas, 700, 14 * s);
        const bool hasFont = canvas.font >= 0 && canvas.font < static_cast<int>(canvas.fonts.size());
        // Above the foot card that a survivor's rescue shows.
        const double card = round.plan.survivor >= 0 ? 70 * lowerCard : 0;
        // The pill is as wide as the text plus 14 * s on each side, so the font set above must
        // match the one passed to Say.
        const double w = (hasFont ? canvas.MeasureText(hint) : 0) + 28 * s, y = H - frame.insets[2] - card - 40 * s;
        Draw::FillRoundRect(canvas, W / 2 - w / 2, y - 15 * s, w, 30 * s, 15 * s, Hex("FFFCF0", 230.0 / 255));
        Say(canvas, hint, W / 2, y, Ui::Ink, 700, 14 * s, 1, 1);
    }
}

}  // namespace Nivo
