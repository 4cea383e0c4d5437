// Small camp props and world-UI shapes: the wood pile or coal tray, log pictures, building
// symbols, outlines waiting to be built, panels, speech bubbles and sparkles.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo::Draw {

using namespace Art;

namespace {

// Logs per row from the bottom up. They add up to kPyramidPlaces, so the two constants and the row
// limit in LogPile have to change together.
constexpr int kPyramid[6] = {6, 5, 4, 3, 2, 1};
constexpr int kPyramidPlaces = 21;
// Log ends of radius 5.6 spaced so that a row of six fits between the posts and touches.
constexpr double kLogStep = 9.0;

// Draws the rim, the pale face and one ring, in that order because each lies on top of the last.
// It leaves its stroke style and width set; LogPile's Restore undoes them.
void LogEnd(Context& c, double x, double y) {
    Circle(c, x, y, 5.6, Hex(0x8B5A3A));
    Circle(c, x, y, 4.2, Hex(0xE2BF8F));
    SetStroke(c, Hex(0xB48A5C));
    c.SetLineWidth(0.8);
    c.BeginPath();
    c.Ellipse(x, y, 2.2, 2.2, 0, 0, 2 * kPi);
    c.ClosePath();
    c.Stroke();
}

// A handle loop or axe handle drawn in the fill paint the caller chose.
void StrokeInFill(Context& c, double width) {
    // Taking the fill style as the stroke style keeps a symbol in one colour. The change stays in
    // the context until the caller's Restore.
    c.SetStrokeStyle(c.fillStyle);
    c.SetLineWidth(width);
    c.Stroke();
}

}  // namespace

// The origin is the bottom centre of the pile. A count of zero or less still draws the empty tray
// or rack.
void LogPile(Context& ctx, double x, double y, int32_t count) {
    ctx.Save();
    Translate(ctx, x, y);
    if (Palette.coal) {
        Ellipse(ctx, 2, 3, 36, 10, ShadowColour(0.25));
        RRect(ctx, -32, -18, 64, 20, 3, Hex(0x5E3A28));
        Rect(ctx, -32, -10, 64, 2, Hex(0x4E2F21));
        if (count > 0) {
            // Half the count, up to 10. The curve rises halfway from its ends at -16 to the
            // control point at -18 - 2 * o, so a full mound tops out at y = -27 and counts above
            // 20 look the same.
            const double o = 0.5 * std::min(count, 20);
            SetFill(ctx, Hex(0x1C1D21));
            ctx.BeginPath();
            ctx.MoveTo(-28, -16);
            ctx.QuadraticCurveTo(0, -18 - 2 * o, 28, -16);
            ctx.ClosePath();
            ctx.Fill();
            const int glints = std::min(count, 9);
            SetFill(ctx, Rgba(255, 255, 255, 0.6));
            // Glints stand 5 apart and centred: three sit at -5, 0 and 5, nine run from -20 to 20.
            // The sine only varies their height.
            for (int i = 0; i < glints; ++i)
                FillCircle(ctx, 5 * (i - (glints - 1) / 2.0), -18 - 0.6 * o * std::sin(1.3 * i + 1), 0.9);
        }
        // This branch returns early, so it has to balance the Save at the top itself.
        ctx.Restore();
        return;
    }
    Ellipse(ctx, 2, 3, 34, 10, ShadowColour(0.18));
    RRect(ctx, -30, -6, 60, 8, 3, Hex(0x6E4430));
    RRect(ctx, -34, -34, 6, 34, 2, Hex(0x5E3A28));
    RRect(ctx, 28, -34, 6, 34, 2, Hex(0x5E3A28));
    Ellipse(ctx, -31, -34, 4, 1.8, Hex(0xFFFFFF));
    Ellipse(ctx, 31, -34, 4, 1.8, Hex(0xFFFFFF));
    // Negative counts become 0 and anything above 21 draws the full pyramid.
    int left = std::min(std::max(count, 0), kPyramidPlaces);
    for (int row = 0; row < 6 && left > 0; ++row) {
        const int n = kPyramid[row];
        // Puts the lowest logs at -11.6, so that with radius 5.6 they rest on the sill's top at
        // -6. Each further row is 7.794 higher, less than a log's width, so it nests in the gaps
        // below.
        const double cy = -6 - 5.6 - row * kLogStep * 0.866;
        // Rows are centred for their full length and filled from the left. With 8 logs the first
        // row takes 6 and the second, meant for 5, gets two, at x = -18 and -9.
        for (int i = 0; i < n && left > 0; ++i, --left) LogEnd(ctx, (i - (n - 1) / 2.0) * kLogStep, cy);
    }
    ctx.Restore();
}

// The position is read from the tuning at each call, so a changed value moves the pile at the next
// draw.
void CampPile(Context& ctx, int32_t count) {
    const Tuning& tuning = LiveTuning();
    LogPile(ctx, tuning.camp_pile_x, tuning.camp_pile_y, count);
}

void LogIcon(Context& ctx, double x, double y, double scale) {
    ctx.Save();
    Translate(ctx, x, y);
    Scale(ctx, scale, scale);
    if (Palette.coal) {
        Poly(ctx, {{-7, 3}, {-5, -3}, {1, -5}, {7, -2}, {6, 4}, {-2, 5}}, Hex(0x1C1D21));
        Circle(ctx, 2, -1.5, 1, Rgba(255, 255, 255, 0.8));
    } else {
        RRect(ctx, -8, -3.5, 16, 7, 3.5, Hex(0x8B5A3A));
        Ellipse(ctx, 6, 0, 2.6, 3.4, Hex(0xE2BF8F));
    }
    ctx.Restore();
}

// Draws in the fill style the caller has set and chooses no colour of its own, so set the fill
// first. Coordinates are centred on x, y and multiplied by scale. Kinds without a picture draw
// nothing.
void ItemIcon(Context& ctx, int32_t kind, double x, double y, double scale) {
    ctx.Save();
    Translate(ctx, x, y);
    Scale(ctx, scale, scale);
    switch (kind) {
        case 0:  // hut
            PolyPath(ctx, {{-14, -2}, {0, -14}, {14, -2}});
            ctx.Fill();
            ctx.FillRect(-10, -2, 20, 14);
            break;
        case 1:  // furnace: a flame
            ctx.BeginPath();
            ctx.MoveTo(0, -15);
            ctx.QuadraticCurveTo(10, -5, 9, 6);
            ctx.QuadraticCurveTo(7, 13, 0, 13);
            ctx.QuadraticCurveTo(-7, 13, -9, 6);
            ctx.QuadraticCurveTo(-10, -2, -4, -7);
            ctx.QuadraticCurveTo(-2, -3, 0, 0);
            ctx.QuadraticCurveTo(2, -8, 0, -15);
            ctx.ClosePath();
            ctx.Fill();
            break;
        case 2:  // pack
            FillRoundRect(ctx, -10, -8, 20, 20, 6);
            // The handle is only outlined: RoundRectPath leaves the path current and StrokeInFill
            // strokes it in the symbol's colour.
            RoundRectPath(ctx, -6, -14, 12, 8, 4);
            StrokeInFill(ctx, 2.5);
            break;
        case 3:  // tower
            PolyPath(ctx, {{-12, -6}, {0, -16}, {12, -6}});
            ctx.Fill();
            ctx.FillRect(-10, -6, 20, 5);
            ctx.FillRect(-9, -1, 3, 14);
            ctx.FillRect(6, -1, 3, 14);
            ctx.FillRect(-7, 5, 14, 2.5);
            break;
        case 4:  // shed: two crossed axes
            for (double side : {-1.0, 1.0}) {
                // Without a Save for each axe, the second would start from the first one's turned
                // axes.
                ctx.Save();
                ctx.Rotate(0.6 * side);
                // Together with the turn the other way, this flip makes the left axe an exact
                // mirror image of the right one, blade included.
                Scale(ctx, side, 1);
                ctx.FillRect(-2, -14, 4, 26);
                FillRoundRect(ctx, -2, -15, 12, 8, 2);
                ctx.Restore();
            }
            break;
        case 5:  // torch
            ctx.FillRect(-2.5, -4, 5, 18);
            ctx.BeginPath();
            ctx.MoveTo(-6, -4);
            ctx.QuadraticCurveTo(-7, -12, 0, -18);
            ctx.QuadraticCurveTo(7, -12, 6, -4);
            ctx.ClosePath();
            ctx.Fill();
            break;
        case 6:  // cook pot
            FillRoundRect(ctx, -12, -4, 24, 14, 5);
            ctx.FillRect(-15, -6, 30, 3);
            FillRoundRect(ctx, -3, -14, 6, 6, 2);
            break;
        // Runs inside the transform set above, which is why ItemIconMore takes no position or
        // scale.
        default: ItemIconMore(ctx, kind); break;
    }
    ctx.Restore();
}

// Holds only kinds 7 to 12 and draws around the current origin. Called directly with 0 to 6 it
// paints nothing, because ItemIcon handles those itself.
void ItemIconMore(Context& ctx, int32_t kind) {
    // Goes from the left foot at x0 up to the tip on the axis and back down mirrored, so x0 and cx
    // are passed as negative numbers. Closing the path makes the flat base.
    auto flame = [&ctx](double x0, double y0, double cx, double cy, double tipY) {
        ctx.BeginPath();
        ctx.MoveTo(x0, y0);
        ctx.QuadraticCurveTo(cx, cy, 0, tipY);
        ctx.QuadraticCurveTo(-cx, cy, -x0, y0);
        ctx.ClosePath();
        ctx.Fill();
    };
    switch (kind) {
        case 7:  // road
            // The planks start at -14, -6.5, 1 and 8.5 and are 5.5 wide, which leaves gaps of 2
            // and ends at 14.
            for (int i = 0; i < 4; ++i) FillRoundRect(ctx, 7.5 * i - 14, -9, 5.5, 18, 1.5);
            break;
        case 8:  // beacon
            FillEllipse(ctx, 0, 9, 13, 4);
            flame(-7, 7, -8, -4, -14);
            break;
        case 9:  // fence
            for (int i = 0; i < 5; ++i) FillRoundRect(ctx, 6.5 * i - 14, -10, 4, 20, 1.5);
            ctx.FillRect(-15, -5, 30, 3);
            ctx.FillRect(-15, 3, 30, 3);
            break;
        case 10:  // lighthouse
            PolyPath(ctx, {{-7, 13}, {-4, -6}, {4, -6}, {7, 13}});
            ctx.Fill();
            FillRoundRect(ctx, -5, -13, 10, 6, 2);
            PolyPath(ctx, {{-6, -13}, {0, -18}, {6, -13}});
            ctx.Fill();
            break;
        case 11:  // pyre
            FillRoundRect(ctx, -13, 8, 26, 4.5, 2);
            FillRoundRect(ctx, -9, 2, 18, 4.5, 2);
            FillRoundRect(ctx, -5, -4, 10, 4.5, 2);
            flame(-5, -6, -6, -12, -18);
            break;
        case 12:  // hearth
            FillEllipse(ctx, 0, 10, 16, 4.5);
            flame(-10, 8, -11, -5, -15);
            FillRoundRect(ctx, -17, 9, 6, 4, 2);
            FillRoundRect(ctx, 11, 9, 6, 4, 2);
            break;
        default: break;
    }
}

// The outline's x and y are its centre. Later layers cover earlier ones: pad, progress, pulsing
// border, symbol, then the pile of what was given.
void OutlinePadAt(Context& ctx, const OutlineLook& outline, double time, int32_t state) {
    const double x0 = outline.x - outline.w / 2, y0 = outline.y - outline.h / 2;
    ctx.Save();
    RRect(ctx, x0, y0, outline.w, outline.h, 14, Hex(state != 0 ? 0xEAF3F6 : 0xF7FBFA, 0.6));
    // Requiring a positive cost keeps the division below away from zero; such an outline simply
    // shows no progress.
    if (outline.given > 0 && outline.cost > 0) {
        const double f = std::clamp(static_cast<double>(outline.given) / outline.cost, 0.0, 1.0);
        // The clip can only be lifted by Restore, so it gets its own Save. Without that the
        // border, the symbol and the pile would be clipped too.
        ctx.Save();
        RoundRectPath(ctx, x0, y0, outline.w, outline.h, 14);
        ctx.Clip();
        // Progress rises from the bottom: with h = 40 and a quarter given, it covers the lowest
        // 10. The clip rounds off its corners.
        Rect(ctx, x0, y0 + outline.h * (1 - f), outline.w, outline.h * f, Hex(0xDEA74B, 0.55));
        ctx.Restore();
    }
    if (state != 0) {
        // The alpha swings between 0.4 and 1.0, once in about 1.57 units of time.
        SetStroke(ctx, Hex(0x2874AE, 0.7 + 0.3 * std::sin(4 * time)));
        ctx.SetLineWidth(3);
        RoundRectPath(ctx, x0, y0, outline.w, outline.h, 14);
        ctx.Stroke();
    }
    // ItemIcon paints with the current fill, so this must come directly before it.
    SetFill(ctx, Hex(0x5B3626, 0.8));
    ItemIcon(ctx, outline.kind, outline.x, outline.y - 6, 1);
    if (outline.given > 0) {
        ctx.Save();
        Translate(ctx, outline.x, outline.y + outline.h / 2 - 6);
        Scale(ctx, 0.5, 0.5);
        // Drawn at half size near the bottom edge. LogPile caps the picture, so a large given
        // cannot grow out of the pad.
        LogPile(ctx, 0, 0, outline.given);
        ctx.Restore();
    }
    ctx.Restore();
}

void OutlinePad(Context& ctx, const Outline& outline, double time, int32_t state) {
    // The values are matched by position, so this order must follow the fields of OutlineLook.
    OutlinePadAt(ctx, OutlineLook{outline.x, outline.y, outline.w, outline.h, outline.cost, outline.given, outline.kind}, time,
                 state);
}

void Panel(Context& ctx, double x, double y, double w, double h, const Rgba& fill, std::optional<Rgba> stroke,
           double lift) {
    // A radius of half the height makes both ends full half circles.
    const double x0 = x - w / 2, y0 = y - h / 2, r = h / 2;
    RRect(ctx, x0, y0 + 3 * lift, w, h, r, Rgba(0, 0, 0, 0.12));
    RRect(ctx, x0, y0, w, h, r, fill);
    if (stroke) {
        SetStroke(ctx, *stroke);
        ctx.SetLineWidth(2);
        // Strokes the path that the second RRect left current. Drawing anything between that call
        // and this one would outline the wrong shape.
        ctx.Stroke();
    }
}

void Bubble(Context& ctx, double x, double y, const std::string& text, const Rgba& colour, double scale) {
    const double s = scale;
    ctx.Save();
    // An index outside this context's list is ignored, and the font already set stays in use.
    if (UiFont >= 0 && UiFont < static_cast<int32_t>(ctx.fonts.size())) ctx.font = UiFont;
    // Set before measuring, because the text's width depends on it.
    ctx.fontSize = 13 * s;
    const bool hasFont = ctx.font >= 0 && ctx.font < static_cast<int32_t>(ctx.fonts.size());
    // At scale 1 a text 60 wide gives a bubble of 80 by 26, with 10 free on each side. Without a
    // usable font the bubble is still drawn, empty and 20 wide.
    const double w = (hasFont ? ctx.MeasureText(text) : 0) + 20 * s, h = 26 * s;
    const double X = x - w / 2, Y = y - h / 2;
    RRect(ctx, X, Y + 3 * s, w, h, 9 * s, Hex(0x182B27, 31.0 / 255));
    const Rgba body = Hex(0xFFFCF0, 242.0 / 255);
    RRect(ctx, X, Y, w, h, 9 * s, body);
    SetStroke(ctx, colour);
    ctx.SetLineWidth(2);
    ctx.Stroke();
    // The tail starts 1 above the bottom edge to cover the inner half of the 2 wide border, so
    // that body and tail look like one piece.
    Poly(ctx, {{x - 6 * s, y + h / 2 - 1}, {x + 6 * s, y + h / 2 - 1}, {x, y + h / 2 + 7 * s}}, body);
    // Left open on purpose: closing this path would draw a line across the mouth of the tail.
    ctx.BeginPath();
    ctx.MoveTo(x - 6 * s, y + h / 2);
    ctx.LineTo(x, y + h / 2 + 7 * s);
    ctx.LineTo(x + 6 * s, y + h / 2);
    ctx.Stroke();
    if (hasFont) ctx.DrawText(text, x, y + 0.5, Paint::Solid(colour), 0);
    ctx.Restore();
}

void Glow(Context& ctx, double x, double y, double arm, const Rgba& colour) {
    ctx.Save();
    Translate(ctx, x, y);
    SetStroke(ctx, colour);
    ctx.SetLineWidth(2);
    ctx.SetLineCap(1);
    for (int i = 0; i < 3; ++i) {
        // The turns add up to 60, 120 and 180 degrees, so three lines through the centre make six
        // arms. Restore drops the rotation.
        ctx.Rotate(kPi / 3);
        Line(ctx, -arm, 0, arm, 0);
    }
    ctx.Restore();
}

}  // namespace Nivo::Draw
