// The bath rescue screen: the pit with its cached soil picture, ice, tub, survivor, water and
// effects, and the texts beside or below it.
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

namespace {

// Paints one frame of the bath round. RenderCarve draws backdrop and header, fits the board,
// stacks the layers from pits up to the cursor in board units, and ends with the texts. Grid cells
// are 6 units wide and start at 30, 30; cell value 1 is drawn as snow and 3 as ice. The soil is
// kept as pixels and as a canvas image, and DrawSoilPicture repaints just the parts listed in
// round.bath.dug_cells, then empties that list. Motion is computed from the time t or an effect's
// age, so the layers keep no animation state.
void Ember(Vorn::Canvas2D::Context& c, double x, double y, double size, bool lit, double glow) {
    if (lit) {
        // The header passes a glow of 0 and so skips the halo. On the board 0.7 gives the halo's
        // centre an alpha of 0.35.
        if (glow > 0) {
            c.SetCompositeMode(1);
            c.BeginPath();
            Circle(c, x, y, 2.6 * size);
            c.SetFillStyle(Paint::FromGradient(Gradient::Radial(x, y, 0, x, y, 2.6 * size)
                                                   .AddColorStop(0, Colour(240, 150, 60, std::clamp(glow / 2, 0.0, 1.0)))
                                                   .AddColorStop(1, Colour(240, 150, 60, 0))));
            c.Fill();
            // Back to the normal mode before the core is drawn, and for whatever is painted after
            // this ember.
            c.SetCompositeMode(0);
        }
        c.BeginPath();
        Circle(c, x, y, size);
        c.SetFillStyle(Paint::FromGradient(Gradient::Radial(x - 0.3 * size, y - 0.3 * size, 0, x, y, size)
                                               .AddColorStop(0, Hex("FFE3A0"))
                                               .AddColorStop(0.6, Hex("F0A040"))
                                               .AddColorStop(1, Hex("C8552E"))));
        c.Fill();
    } else {
        // An unlit ember is just a ring, at least 1 thick: size 5.5 gives 1.54, while size 3 would
        // give 0.84 and is raised to 1.
        StrokeCircle(c, x, y, 0.8 * size, Hex("6F786B", 140.0 / 255), std::max(0.28 * size, 1.0));
    }
}

// The dark plate is one unit larger on each side and shows as an outline around the wood, whose
// gradient runs from left to right.
void Beam(Vorn::Canvas2D::Context& c, double x, double y, double w, double h) {
    Draw::FillRoundRect(c, x - 1, y - 1, w + 2, h + 2, 3, Hex("3A2416"));
    Draw::RoundRectPath(c, x, y, w, h, 2.5);
    c.SetFillStyle(Paint::FromGradient(Gradient::Linear(x, 0, x + w, 0).AddColorStop(0, Hex("B98256")).AddColorStop(1, Hex("8E5E3A"))));
    c.Fill();
}

// The pits, dark below a jagged rim of snow.
void DrawPits(Vorn::Canvas2D::Context& canvas, const BonusRounds::Round& round) {
    const BonusRounds::CarveLevel& level = *round.bath_level;
    // In a pit the four numbers are left, top, right and bottom, so width and height are
    // differences. The tub's Rect is read differently, as position and size.
    for (const BonusRounds::Rect& p : level.pits) {
        canvas.SetFillStyle(Paint::FromGradient(
            Gradient::Linear(0, p.b, 0, p.d).AddColorStop(0, Colour(8, 16, 18, 89.0 / 255)).AddColorStop(1, Colour(4, 8, 10, 242.0 / 255))));
        canvas.FillRect(p.a, p.b, p.c - p.a, p.d - p.b + 1);
        canvas.BeginPath();
        canvas.MoveTo(p.a, p.b);
        // Teeth 10 wide and 5 deep run along the top edge, and closing the path back along the rim
        // turns them into filled triangles. The min keeps the last point on the rim when the width
        // is not a multiple of 10.
        for (double x = p.a; x < p.c; x += 10) {
            canvas.LineTo(x + 5, p.b + 5);
            canvas.LineTo(std::min(x + 10, p.c), p.b);
        }
        canvas.ClosePath();
        canvas.SetFillStyle(Paint::Solid(Colour(200, 234, 243, 204.0 / 255)));
        canvas.Fill();
    }
}

// Sparkles on the snow, one path.
void DrawSnowSparkles(Vorn::Canvas2D::Context& canvas, const BonusRounds::Round& round, double t) {
    const BonusRounds::BathState& bath = round.bath;
    canvas.BeginPath();
    // Leaves out the outermost ring of the grid, which has 50 columns and 91 rows.
    for (int32_t row = 1; row <= 89; ++row)
        for (int32_t col = 1; col <= 48; ++col) {
            // A fixed hash of the cell picks the places, so sparkles stay put between frames.
            // Results 0 and 1 out of 37 qualify: row 1, column 2 gives 297 % 37 = 1 and lands at x
            // = 46.2, y = 39. The hash also shifts the sparkle sideways within its cell.
            const int32_t h = (224 + 151 * (row - 1) + 73 * (col - 1)) % 37;
            if (h > 1 || bath.cells[static_cast<size_t>(col + row * BonusRounds::kBathCols)] != 1) continue;
            Circle(canvas, (0.4 * h + col + 0.3) * 6 + 30, (row + 0.5) * 6 + 30, std::sin(col + 2 * t + row) * 0.4 + 0.7);
        }
    canvas.SetFillStyle(Paint::Solid(Colour(255, 255, 255, 242.0 / 255)));
    canvas.Fill();
}

// Ice, whiter as it warms; px is one screen pixel on the board.
void DrawIce(Vorn::Canvas2D::Context& canvas, const BonusRounds::Round& round, double px) {
    const BonusRounds::BathState& bath = round.bath;
    for (int32_t i = 0; i < BonusRounds::kBathCells; ++i) {
        if (bath.cells[static_cast<size_t>(i)] != 3) continue;
        const int32_t col = i % BonusRounds::kBathCols, row = i / BonusRounds::kBathCols;
        const double x = 30 + 6 * col, y = 30 + 6 * row;
        // Warmth stored per ice cell counts fully at 0.45. At 0.225 k is 0.5, giving colour 200,
        // 232, 240 and an alpha of 0.745.
        const double k = std::min(static_cast<double>(bath.ice[static_cast<size_t>(i)]) / 0.45, 1.0);
        // One screen pixel wider and taller than the cell, so neighbouring cells overlap and no
        // seam shows between them.
        FillRect(canvas, x, y, 6 + px, 6 + px,
                 Colour(static_cast<int>(170 + 60 * k), static_cast<int>(222 + 20 * k), 240, std::clamp(0.92 - 0.35 * k, 0.0, 1.0)));
        // The bright edge marks ice with no ice above it. Row 0 is tested first because its index
        // less one row would be negative.
        if (row == 0 || bath.cells[static_cast<size_t>(i - BonusRounds::kBathCols)] != 3)
            FillRect(canvas, x, y, 6 + px, 1.4, Colour(240, 252, 255, 230.0 / 255));
        // A glint on one cell in five; the factor 3 on the row staggers them so they do not line
        // up in columns.
        if ((col + 3 * row) % 5 == 0) Line(canvas, x + 1, y + 4.5, x + 4.5, y + 1.5, Colour(255, 255, 255, 153.0 / 255), 0.8);
    }
}

// Tub, survivor, water, beams, steam.
void DrawTub(Vorn::Canvas2D::Context& canvas, const BonusRounds::Round& round, double t) {
    const BonusRounds::CarveLevel& level = *round.bath_level;
    const int32_t need = round.need;
    const BonusRounds::Rect& tub = level.tub;
    // Here the third and fourth numbers are width and height, so the bottom edge tb has to be
    // added up.
    const double tx = tub.a, ty = tub.b, tw = tub.c, th = tub.d, tb = ty + th;
    // The max avoids a division by zero when need is 0, and the min keeps the tub from overfilling
    // when more arrives than is needed.
    const double f = std::min(static_cast<double>(round.delivered) / std::max(1, need), 1.0);
    Draw::FillRoundRect(canvas, tx, ty, tw, th, 3, Hex("4E3322"));
    for (double x = tx + 13; x < tx + tw - 6; x += 13) Line(canvas, x, ty + 2, x, tb - 2, Colour(30, 18, 10, 89.0 / 255), 1.5);
    {
        canvas.Save();
        // Moves the origin to the middle of the tub's floor, so the figure is drawn standing at 0,
        // 0.
        canvas.Translate(tx + tw / 2, tb - 4);
        canvas.Transform(0.95, 0, 0, 0.95, 0, 0);
        Draw::PersonStyle style;
        // A plan without a survivor has a negative index and gets style 8.
        Draw::SurvivorStyle(style, round.plan.survivor >= 0 ? round.plan.survivor : 8);
        style.time = t;
        if (round.ended && round.has_result && round.won) {
            const double e = round.ended_for;
            // A rescued figure hops, and the hops shrink to nothing when ended_for reaches 1.5. At
            // 0.3 the lift is about 3 * 0.997 * 0.8 = 2.4.
            Draw::Person(canvas, 0, -3 * std::fabs(std::sin(5 * e)) * std::max(0.0, 1 - e / 1.5), style);
        } else {
            style.frozen = true;
            Draw::Person(canvas, 0, 0, style);
            Draw::FrostShell(canvas, 0, 0, 0.8 * f, t);
        }
        canvas.Restore();
    }
    if (round.delivered > 0) {
        // The water level rises with f: an empty tub has it at tb - 6 and a full one at ty + 2,
        // just under the brim.
        const double L = (tb - 6) - (th - 8) * f;
        // Builds the same wave twice: closed along the floor for the fill, then open for the
        // surface line, so the stroke does not run round the sides. The open form has no floor
        // point and must begin with a MoveTo.
        const auto wave = [&](bool closed) {
            canvas.BeginPath();
            if (closed) canvas.MoveTo(tx + 6, tb - 6);
            bool first = !closed;
            // The extra 0.1 keeps the last point from being lost to rounding when the width
            // divides evenly by 3.
            for (double X = tx + 6; X <= tx + tw - 6 + 0.1; X += 3) {
                const double Y = std::sin(0.25 * X + 4 * t) * 1.2 + L;
                if (first) canvas.MoveTo(X, Y), first = false;
                else canvas.LineTo(X, Y);
            }
            if (closed) {
                canvas.LineTo(tx + tw - 6, tb - 6);
                canvas.ClosePath();
            }
        };
        wave(true);
        canvas.SetFillStyle(Paint::Solid(Hex("3FB6C6", 204.0 / 255)));
        canvas.Fill();
        wave(false);
        canvas.SetStrokeStyle(Paint::Solid(Colour(190, 240, 246, 230.0 / 255)));
        canvas.SetLineWidth(1.5);
        canvas.Stroke();
    }
    // Drawn after the water so the posts and the floor beam cover its edges.
    Beam(canvas, tx - 2, ty - 5, 9, th + 5);
    Beam(canvas, tx + tw - 7, ty - 5, 9, th + 5);
    Beam(canvas, tx - 2, tb - 6, tw + 4, 10);
    for (double Y : {ty + 8, tb - 16}) {
        FillRect(canvas, tx - 3, Y, 11, 3, Hex("5E594F"));
        FillRect(canvas, tx + tw - 8, Y, 11, 3, Hex("5E594F"));
    }
    if (round.delivered >= 1)
        for (int k = 0; k < 7; ++k) {
            // Seven puffs share one cycle at different phases. The sine makes alpha zero at both
            // ends, so the jump back to the start is not seen; peak strength grows from 0.1 to 0.4
            // with the filling.
            const double p = std::fmod(0.37 * k + 0.55 * t, 1.0);
            const double alpha = std::sin(3.14159265358979 * p) * (0.3 * f + 0.1);
            // The max keeps the fmod divisor positive for a tub narrower than 28 units.
            if (alpha > 0.01)
                FillCircle(canvas, std::fmod(23.0 * k, std::max(1.0, tw - 28)) + tx + 14 + 4 * std::sin(k + t), tb - 6 - (th - 6) * f - 46 * p,
                           9 * p + 5, Colour(240, 248, 250, alpha));
        }
}

// The embers not yet lit, glowing.
void DrawEmbers(Vorn::Canvas2D::Context& canvas, const BonusRounds::Round& round, double t) {
    const BonusRounds::CarveLevel& level = *round.bath_level;
    const BonusRounds::BathState& bath = round.bath;
    // bath.lit runs parallel to level.embers, index for index.
    for (size_t i = 0; i < level.embers.size(); ++i)
        if (!bath.lit[i])
            Ember(canvas, level.embers[i].x, level.embers[i].y, 6.5, true, std::sin(2.1 * static_cast<double>(i) + 3 * t) * 0.3 + 0.7);
}

// Water, batched per colour, and its steam.
void DrawWater(Vorn::Canvas2D::Context& canvas, const BonusRounds::Round& round, double t) {
    const BonusRounds::BathState& bath = round.bath;
    // Dark rims of all drops go down before the bodies, so close drops run together into one mass
    // with a rim around it. Every third drop gets a highlight and every ninth a steam puff, which
    // keeps the number of shapes low.
    canvas.BeginPath();
    for (const BonusRounds::Drop& d : bath.drops) Circle(canvas, d.x, d.y + 0.6, 5.4);
    canvas.SetFillStyle(Paint::Solid(Hex("1E8796")));
    canvas.Fill();
    canvas.BeginPath();
    for (const BonusRounds::Drop& d : bath.drops) Circle(canvas, d.x, d.y, 4.5);
    canvas.SetFillStyle(Paint::Solid(Hex("43BCCB")));
    canvas.Fill();
    canvas.BeginPath();
    for (size_t n = 0; n < bath.drops.size(); n += 3) Circle(canvas, bath.drops[n].x - 1, bath.drops[n].y - 1.6, 1.5);
    canvas.SetFillStyle(Paint::Solid(Colour(196, 242, 246, 204.0 / 255)));
    canvas.Fill();
    for (size_t n = 0; n < bath.drops.size(); n += 9) {
        const double p = std::fmod(0.13 * static_cast<double>(n) + 0.7 * t, 1.0);
        FillCircle(canvas, bath.drops[n].x + 3 * std::sin(static_cast<double>(n) + 2 * t), bath.drops[n].y - 5 - 18 * p, 5 * p + 2.5,
                   Colour(240, 248, 250, std::sin(3.14159265358979 * p) * 0.22));
    }
}

// The effects: digging, steam of a melt, a kindled ember, a splash.
void DrawEffects(Vorn::Canvas2D::Context& canvas, const BonusRounds::Round& round) {
    for (const BonusRounds::Effect& e : round.fx) {
        // Strength falls from 1 to 0 at age 0.7 and is held at 0 after that, so an older entry
        // paints nothing visible.
        const double al = std::clamp(1 - e.age / 0.7, 0.0, 1.0);
        if (e.kind == 'd') {
            for (int j = 0; j < 5; ++j) {
                // The effect's x position turns the fan of crumbs, so digs at different places
                // look different without a stored random value.
                const double A = 1.3 * j + e.x;
                FillCircle(canvas, e.x + 34 * e.age * std::cos(A), e.y + 22 * e.age * std::sin(A) - 14 * e.age, 2.4 * al + 0.5,
                           Colour(247, 251, 251, al));
            }
        } else if (e.kind == 's') {
            FillCircle(canvas, e.x, e.y - 40 * e.age, 20 * e.age + 6, Colour(230, 240, 242, 0.6 * al));
        } else if (e.kind == 'e') {
            // The ring grows from radius 6 to 34 by the time it has faded out at 0.7.
            StrokeCircle(canvas, e.x, e.y, 40 * e.age + 6, Colour(250, 190, 90, al), 2);
            for (int j = 0; j < 7; ++j)
                FillCircle(canvas, e.x + 42 * e.age * std::cos(0.9 * j), e.y + 42 * e.age * std::sin(0.9 * j) - 12 * e.age, 2,
                           Colour(255, 214, 130, al));
        } else if (e.kind == 'p') {
            // Six drops spaced 6 apart hop to heights of 10, 15 and 20 in turn and are back down
            // at age 0.5, before they have faded.
            for (int j = 0; j < 6; ++j)
                FillCircle(canvas, e.x - 12 + 6 * j, e.y - std::sin(3.14159265358979 * std::min(2 * e.age, 1.0)) * ((j % 3) * 5 + 10), 1.8,
                           Colour(120, 214, 226, al));
        }
    }
}

// The first level's hint before any digging: a dashed stroke along the first cut.
void DrawFirstCutHint(Vorn::Canvas2D::Context& canvas, const BonusRounds::Round& round, double t) {
    // Needs a first solution stroke with at least two points; RenderCarve tests this before
    // calling.
    const BonusRounds::CarveLevel& level = *round.bath_level;
    const BonusRounds::Point p0 = level.solution[0][0], p1 = level.solution[0][1];
    // The cycle moves for its first 0.8, rests at the end point, and fades from 0.85 on. k eases
    // the movement in and out: e = 0.25 gives 0.125 and e = 0.75 gives 0.875.
    const double q = std::fmod(0.45 * t, 1.0), e = std::min(q / 0.8, 1.0);
    const double k = e < 0.5 ? 2 * e * e : 1 - (2 - 2 * e) * (2 - 2 * e) / 2;
    const double Px = p0.x + (p1.x - p0.x) * k, Py = p0.y + (p1.y - p0.y) * k;
    canvas.SetLineDash({4, 7});
    Line(canvas, p0.x, p0.y, Px, Py, Hex("2874AE", 128.0 / 255), 3);
    // Dash and alpha are canvas state, so both are reset here or later strokes would come out
    // dashed or faded.
    canvas.SetLineDash({});
    canvas.SetGlobalAlpha(q < 0.85 ? 1 : (1 - q) / 0.15);
    FillCircle(canvas, Px, Py, 10, Hex("FFFCF0", 217.0 / 255));
    StrokeCircle(canvas, Px, Py, 10, Hex("2874AE"), 2.5);
    canvas.SetGlobalAlpha(1);
}

}  // namespace

// An empty marked list asks for the whole picture. PaintSoil reports the painted cells in box,
// both ends included, at 12 pixels a cell: cells 3 to 5 across and 4 to 6 down give x = 36, y = 48
// and a 36 by 36 upload. The source pointer starts at that corner, with 4 bytes a pixel and 600
// pixels a row.
void RescueGame::PaintBathSoil(const std::vector<uint8_t>& marked) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    int32_t box[4];
    if (!Rescue::PaintSoil(round.bath.cells, marked, soil.pixels, box)) return;
    if (soil.image < 0) return;
    const int32_t x = box[0] * 12, y = box[1] * 12, w = (box[2] - box[0] + 1) * 12, h = (box[3] - box[1] + 1) * 12;
    canvas.UpdateImage(soil.image, x, y, w, h, &soil.pixels[(static_cast<size_t>(y) * 600 + static_cast<size_t>(x)) * 4], 600);
}

// The soil picture: made once, repainted whole at a round's start, else round changed cells.
void RescueGame::DrawSoilPicture() {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    if (soil.image < 0) soil.image = canvas.UploadImage(600, 1092, nullptr);
    auto& changed = round.bath.dug_cells;
    if (soil.repaintAll) {
        // A whole repaint takes in the changed cells as well, so their list is dropped without
        // being looked at.
        PaintBathSoil({});
        soil.repaintAll = false;
        changed.clear();
    } else if (!changed.empty()) {
        std::vector<uint8_t> marked(BonusRounds::kBathCells, 0);
        for (int32_t cell : changed) {
            const int32_t c = cell % BonusRounds::kBathCols, r = cell / BonusRounds::kBathCols;
            // Repaints two cells around each change as well, 25 cells for one in the open. The
            // bounds are clipped to the grid, so a corner cell marks 9.
            for (int32_t rr = std::max(0, r - 2); rr <= std::min(BonusRounds::kBathRows - 1, r + 2); ++rr)
                for (int32_t cc = std::max(0, c - 2); cc <= std::min(BonusRounds::kBathCols - 1, c + 2); ++cc)
                    marked[static_cast<size_t>(cc + rr * BonusRounds::kBathCols)] = 1;
        }
        PaintBathSoil(marked);
        changed.clear();
    }
    canvas.Save();
    canvas.Translate(30, 30);
    // The picture holds 12 pixels for a cell that is 6 board units wide, hence the half scale.
    canvas.Transform(0.5, 0, 0, 0.5, 0, 0);
    canvas.SetFillStyle(Paint::Pattern(soil.image));
    canvas.FillRect(0, 0, 600, 1092);
    canvas.Restore();
}

void RescueGame::RenderCarve(double t) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    const Sim& sim = host.RescueSim();
    const double u = UiScale();
    const BonusRounds::CarveLevel& level = *round.bath_level;
    const BonusRounds::BathState& bath = round.bath;
    const SkyLook sky = DrawRescueBackdrop(t, sim.phase == 1);
    const int32_t need = round.need;
    const double top = DrawRescueHeader(RescueEyebrow(""), level.title, [&](double x, double y) {
        // Capped at need, so 45 drops out of 40 still read 40/40.
        const std::string count = std::to_string(std::min(round.delivered, need)) + "/" + std::to_string(need);
        Say(canvas, count, x, y - 7 * u, Hex("2A8C9A"), 800, 18 * u, 2, 1);
        // The font is set again because the measured width must match the count just drawn. It
        // places the drop icon to the left of the number; with no usable font the width counts as
        // 0.
        SetFontWeight(canvas, 800, 18 * u);
        const bool hasFont = canvas.font >= 0 && canvas.font < static_cast<int>(canvas.fonts.size());
        const double l = x - (hasFont ? canvas.MeasureText(count) : 0) - 9 * u, m = y - 8 * u;
        canvas.BeginPath();
        canvas.MoveTo(l, m - 7 * u);
        canvas.QuadraticCurveTo(l + 5 * u, m - u, l + 4.6 * u, m + 2 * u);
        canvas.Ellipse(l, m + 2 * u, 4.6 * u, 4.6 * u, 0, 0, 3.14159265358979);
        canvas.QuadraticCurveTo(l - 5 * u, m - u, l, m - 7 * u);
        canvas.SetFillStyle(Paint::Solid(Hex("3FB6C6")));
        canvas.Fill();
        const size_t n = level.embers.size();
        // Laid out from the right: the last ember sits at x - 5.5 * u and each earlier one 15 * u
        // further left.
        for (size_t i = 0; i < n; ++i)
            Ember(canvas, x - 5.5 * u - static_cast<double>(n - 1 - i) * 15 * u, y + 13 * u, 5.5 * u, bath.lit[i] != 0, 0);
    });

    // Height kept for the banner. It shrinks with bannerFraction and is handed to both the board
    // fitting and the texts so that they agree.
    const double a = noBanner ? 0 : 70 * u * bannerFraction;
    double P = 0;
    bathView = FitTallBoard(top, a, noBanner, P);
    const double s = bathView.scale;
    boardView = bathView;
    // With a scale of 2 and a frame ratio of 2 this is 0.25 board units.
    const double px = 1 / (s * frame.ratio);

    OpenTallBoard(bathView, sky, 10.0 / 255);
    DrawPits(canvas, round);
    DrawSoilPicture();
    DrawSnowSparkles(canvas, round, t);
    DrawIce(canvas, round, px);
    // Ends the state used for the soil layers but stays in board units; the later Restore, after
    // the cursor and hint, leaves the board.
    canvas.Restore();
    // The frame lies one unit outside the soil picture, which covers 30 to 330 across and 30 to
    // 576 down.
    Draw::RoundRectPath(canvas, 29, 29, 302, 548, 11);
    canvas.SetStrokeStyle(Paint::Solid(Colour(255, 255, 255, 36.0 / 255)));
    canvas.SetLineWidth(2);
    canvas.Stroke();

    DrawTub(canvas, round, t);
    DrawEmbers(canvas, round, t);
    DrawWater(canvas, round, t);
    DrawEffects(canvas, round);
    // A light ring inside a dark one, so the cursor shows on snow as well as over the pits.
    if (bath.cursor_shown && !round.ended) {
        StrokeCircle(canvas, bath.cursor_x, bath.cursor_y, 13, Hex("FFFCF0", 230.0 / 255), 2);
        StrokeCircle(canvas, bath.cursor_x, bath.cursor_y, 15, Hex("2874AE", 230.0 / 255), 1.2);
        FillCircle(canvas, bath.cursor_x, bath.cursor_y, 2, Hex("FFFCF0"));
    }
    if (round.level == 0 && !bath.dug && !round.ended && !level.solution.empty() && level.solution[0].size() >= 2)
        DrawFirstCutHint(canvas, round, t);
    canvas.Restore();

    // Texts.
    const bool controller = frame.padInUse || frame.keysInUse;
    // Counts as stuck when water has been released but nothing has moved for more than 1.5; it
    // changes the hint's wording and colour and hides the controller prompt.
    const bool stuck = roundActive && !round.ended && bath.flowing && round.still_time > 1.5;
    std::string message;
    if (round.ended) {
        // The script's result line can be null, and a std::string must not be built from null, so
        // empty text takes its place.
        const char* won = NewestScripts().rescues.results[0];
        message = round.has_result && round.won ? (won ? won : "") : round.result_text;
    } else {
        // The flags are passed by position, so their order has to match what the hint text
        // expects.
        message = RescueText("rescue.bath_hint", {Flag(stuck), Flag(bath.dug), Flag(controller), Flag(bath.cursor_shown)});
    }
    const Colour ink = stuck && !round.ended ? Hex("F2C27A") : Hex("FFFCF0");
    const bool prompt = controller && !round.ended && !stuck;
    // The level's text gives way as soon as digging starts.
    const bool titleShown = !round.ended && !bath.dug && !noBanner;
    DrawRescueTexts(titleShown, level.text, message, ink, prompt, P, a);
}

}  // namespace Nivo
