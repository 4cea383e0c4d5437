// The hazard chapters' dangers: the lanes with their marker posts, the sliding avalanche, the
// volcano, its vents, the stones it throws (marker, flight, cooling) and the fires they start.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"
#include "Games/Nivo/Data/Tuning.h"

namespace Nivo::Draw {

using namespace Art;

// Draws the hazards straight onto the canvas, in back to front order, with no state kept between
// calls: position, progress and heat come in as arguments and all motion is a function of time.
// Smoke and steam share one scheme, a puff's age running from 0 to 1 as Frac(i / count + rate *
// time), with height, size and alpha following from it. Alphas that are computed go through
// Clamp01, so callers may pass heat beyond the usual range. Volcano alone shifts the origin and
// therefore saves and restores the canvas.
void Lane(Context& ctx, const AvalancheLane& lane, bool closed, double warning, double time) {
    const double left = lane.x0, right = lane.x1, top = lane.top;
    const double b = std::min(lane.bottom, 1250.0);  // nothing is drawn below y 1250
    Rect(ctx, left, top, right - left, b - top, closed ? Hex(0x2874AE, 15.0 / 255) : Hex(0x96AABE, 31.0 / 255));
    // The amount isn't used beyond its sign: 0.001 and 40 give the same wash, pulsing between
    // alpha 0.1 and 0.22.
    if (warning > 0)
        Rect(ctx, left, top, right - left, b - top, Hex(0xBB5336, Clamp01((0.5 * std::sin(14 * time) + 0.5) * 0.12 + 0.1)));
    for (double X : {left, right})
        for (double u = top; u < b; u += 160) {
            Ellipse(ctx, X + 2, u + 2, 5, 2, ShadowColour(46.0 / 255));
            RRect(ctx, X - 2, u - 34, 4, 34, 2, Hex(0x3E4A48));
            Poly(ctx, {{X + 2, u - 34}, {X + 16, u - 29 + 1.5 * std::sin(3 * time + u)}, {X + 2, u - 24}},
                 Hex(closed ? 0x2874AE : 0xDEA74B));
        }
}

void Avalanche(Context& ctx, const AvalancheLane& lane, double frontY, double time) {
    const double left = lane.x0, right = lane.x1, top = lane.top;
    // The front is held 100 past the lane's end, so any later front gives the same picture.
    const double g = std::min(lane.bottom + 100, frontY);
    // The solid snow stops 30 short of the front, where the puffs are centred and hide its
    // straight edge. Just after the start the difference is negative (top -100, front -80 gives
    // -10), so it is held at 0 and only the puffs show.
    const double height = std::max(g - top - 30, 0.0);
    if (height > 0) Rect(ctx, left - 6, top, right - left + 12, height, Hex(0xF0F6F8, 230.0 / 255));
    for (int i = 0; i < 9; ++i) {
        const double cx = left + (i + 0.5) * (right - left) / 9, cy = g - 30 + 8 * std::sin(1.7 * i + 9 * time);
        const double r = 22 + 6 * std::sin(i + 7 * time);
        Circle(ctx, cx, cy, r, Hex(0xFFFFFF, 242.0 / 255));
        Circle(ctx, cx + 5, cy + 6, 0.55 * r, Hex(0xC8D8DE, 128.0 / 255));
    }
}

void Volcano(Context& ctx, double x, double y, double heat, double time) {
    const double t = time;
    ctx.Save();
    // From here on the coordinates are the mountain's own: the rim is at y -170 and the foot at
    // 340.
    Translate(ctx, x, y);
    Ellipse(ctx, 0, 330, 900, 70, Hex(0x281E1E, 46.0 / 255));
    SetFill(ctx, Hex(0x4A3A38));
    ctx.BeginPath();
    ctx.MoveTo(-880, 340);
    ctx.QuadraticCurveTo(-420, 120, -150, -170);
    ctx.LineTo(150, -170);
    ctx.QuadraticCurveTo(420, 120, 880, 340);
    ctx.ClosePath();
    ctx.Fill();
    SetFill(ctx, Hex(0x5E4A46));
    ctx.BeginPath();
    // The lighter face starts with the same left outline as the body; the two curves must be
    // changed together or the body shows at the edge.
    ctx.MoveTo(-880, 340);
    ctx.QuadraticCurveTo(-420, 120, -150, -170);
    ctx.LineTo(-20, -170);
    ctx.QuadraticCurveTo(-200, 120, -300, 340);
    ctx.ClosePath();
    ctx.Fill();
    SetFill(ctx, Hex(0xF2EEEC));
    ctx.BeginPath();
    ctx.MoveTo(-330, 20);
    ctx.QuadraticCurveTo(-240, -80, -150, -170);
    ctx.LineTo(150, -170);
    ctx.QuadraticCurveTo(240, -80, 330, 20);
    ctx.QuadraticCurveTo(200, -20, 120, 0);
    ctx.QuadraticCurveTo(0, -40, -120, 0);
    ctx.QuadraticCurveTo(-200, -20, -330, 20);
    ctx.ClosePath();
    ctx.Fill();

    // The glow pulses by 0.25 either way, from 0.3 to 0.8 when cold. At heat 1 it would run from
    // 0.8 to 1.3, so it is clamped and stays at full for much of the pulse. Both lava streams use
    // this one fill.
    const double h = 0.25 * std::sin(2.3 * t) + 0.55 + 0.5 * heat;
    SetFill(ctx, Hex(0xE65A28, Clamp01(h)));
    ctx.BeginPath();
    ctx.MoveTo(-40, -168);
    ctx.QuadraticCurveTo(-90, 0, -60, 200);
    ctx.LineTo(-44, 200);
    ctx.QuadraticCurveTo(-66, 0, -22, -168);
    ctx.ClosePath();
    ctx.Fill();
    ctx.BeginPath();
    ctx.MoveTo(30, -168);
    ctx.QuadraticCurveTo(110, 40, 170, 260);
    ctx.LineTo(186, 256);
    ctx.QuadraticCurveTo(128, 30, 48, -168);
    ctx.ClosePath();
    ctx.Fill();
    Ellipse(ctx, 0, -170, 150, 18, Hex(0xFF963C, Clamp01(h)));
    Ellipse(ctx, 0, -172, 90, 9, Hex(0xFFDC78, Clamp01(heat + 0.4)));

    const double rise = 0.05 * heat + 0.07;
    for (int i = 0; i < 7; ++i) {
        // A puff climbs from y -200 to -900 while its radius grows from 60 to 260 and its alpha
        // falls, when cold, from 0.55 to 0.05. More heat raises the rate from 0.07 towards 0.12
        // cycles per unit of time and thickens the smoke.
        const double s = Frac(i / 7.0 + rise * t);
        Circle(ctx, 160 * s + 40 * s * std::sin(2.1 * i + 0.3 * t), -200 - 700 * s, 60 + 200 * s,
               Hex(heat > 0.1 ? 0x5A6064 : 0x786064, Clamp01((0.55 - 0.5 * s) * (1 + 0.4 * heat))));
    }
    ctx.Restore();
}

void Scorch(Context& ctx, double x, double y, double r, double time) {
    Ellipse(ctx, x, y, r, 0.45 * r, Hex(0xA06E5A, 36.0 / 255));
    // The crack keeps its size whatever r is. Adding x to the phase makes vents at different
    // places pulse out of step.
    Poly(ctx, {{x - 30, y}, {x - 10, y - 5}, {x + 4, y + 3}, {x + 26, y - 3}, {x + 4, y + 7}, {x - 10, y + 2}},
         Hex(0xFF8C3C, Clamp01(0.2 * std::sin(2 * time + x) + 0.55)));
    for (int i = 0; i < 5; ++i) {
        const double s = Frac(i / 5.0 + 0.35 * time);
        Circle(ctx, x - 14 + 7 * i + 6 * std::sin(time + i), y - 10 - 90 * s, 7 + 12 * s, Hex(0xF6F4F4, Clamp01(0.45 * (1 - s))));
    }
}

void FallingStone(Context& ctx, double x, double y, double heatLeft, double cool, double time) {
    // g is the share of heat left, 5 of 10 giving 0.5. A cooling time of 0 counts as fully cooled,
    // which also avoids the division.
    const double g = cool > 0 ? Clamp01(heatLeft / cool) : 0;
    Ellipse(ctx, x + 2, y + 3, 20, 6, Hex(0x1E1414, 64.0 / 255));
    if (g > 0) Circle(ctx, x, y - 6, 30, Hex(0xFF7828, Clamp01(0.25 * g)));
    Poly(ctx, {{x - 16, y + 2}, {x - 11, y - 12}, {x + 2, y - 16}, {x + 14, y - 9}, {x + 17, y + 2}}, Hex(0x3E3230));
    // A cooled stone keeps glowing cracks, pulsing between 0.35 and 0.75; while it is hot they
    // follow g instead, from 1 down to 0.5.
    SetStroke(ctx, g > 0 ? Hex(0xFF9632, Clamp01(0.5 * g + 0.5)) : Hex(0xE66E32, Clamp01(0.2 * std::sin(3 * time + x) + 0.55)));
    ctx.SetLineWidth(2);
    ctx.BeginPath();
    ctx.MoveTo(x - 8, y - 9), ctx.LineTo(x - 1, y - 4), ctx.LineTo(x + 7, y - 10);
    // The second MoveTo goes back to the middle of the crack, so the branch joins it within the
    // same stroke.
    ctx.MoveTo(x - 1, y - 4), ctx.LineTo(x + 1, y + 1);
    ctx.Stroke();
    if (g <= 0) return;
    for (int i = 0; i < 3; ++i) {
        const double s = Frac(i / 3.0 + 0.8 * time);
        Circle(ctx, x + 6 * std::sin(2 * i + time), y - 18 - 40 * s, 5 + 8 * s, Hex(0xD2C8C8, Clamp01(0.4 * (1 - s) * g)));
    }
}

void Smoulder(Context& ctx, double x, double y, double time) {
    for (int j = 0; j < 3; ++j) {
        const double fx = x - 14 + 14 * j, h = 10 + 5 * std::sin(2 * j + 11 * time);
        SetFill(ctx, Hex(0xF06E28, 217.0 / 255));
        ctx.BeginPath();
        ctx.MoveTo(fx - 7, y);
        // The control points lie at 0.6 h and the tip at 1.6 h, so with h between 5 and 15 a flame
        // is 8 to 24 high. The phase 2 * j keeps the three from leaping together.
        ctx.QuadraticCurveTo(fx - 8, y - 0.6 * h, fx, y - 1.6 * h);
        ctx.QuadraticCurveTo(fx + 8, y - 0.6 * h, fx + 7, y);
        ctx.ClosePath();
        ctx.Fill();
        Circle(ctx, fx, y - 4, 3, Hex(0xFFD26E, 230.0 / 255));
    }
    for (int i = 0; i < 6; ++i) {
        const double s = Frac(i / 6.0 + 0.45 * time);
        Circle(ctx, x + 14 * std::sin(1.7 * i + time) + 30 * s, y - 20 - 110 * s, 9 + 16 * s, Hex(0x504A4C, Clamp01(0.5 * (1 - s))));
    }
}

void DangerMeter(Context& ctx, double x, double y, double r, double f, bool harmless, double time) {
    const double p = 0.5 * std::sin(16 * time) + 0.5;
    // The ring closes in on the fixed disc as f goes from 0 to 1: for r = 40 its radius is 50,
    // then 45 at half time, then 40.
    const double R = (1.25 - 0.25 * f) * r;
    SetFill(ctx, harmless ? Hex(0x786E6E, 31.0 / 255) : Hex(0xEC5C24, Clamp01(0.2 * f + 0.16)));
    ctx.BeginPath();
    ctx.Ellipse(x, y, r, r, 0, 0, 2 * kPi);
    ctx.Fill();
    auto ring = [&](double width, const Rgba& colour) {
        SetStroke(ctx, colour);
        ctx.SetLineWidth(width);
        ctx.BeginPath();
        ctx.Ellipse(x, y, R, R, 0, 0, 2 * kPi);
        ctx.ClosePath();
        ctx.Stroke();
    };
    ring(6, harmless ? Hex(0x968C8C, 115.0 / 255) : Hex(0xEC5C24, Clamp01(0.25 * p + 0.75)));
    // Must come after the wide ring, since it is drawn on the same circle and leaves 1.75 of the
    // red showing on either side.
    if (!harmless) ring(2.5, Hex(0xFFD678, Clamp01(0.4 * p + 0.5)));
    Ellipse(ctx, x, y, 8 + 22 * f, 3 + 8 * f, Hex(0x1E1414, Clamp01(0.3 * f + 0.15)));
}

void Eruption(Context& ctx, double x0, double y0, double x1, double y1, double f, double time, double H, double k) {
    // The tiny addition keeps the division valid when both points coincide; the offsets are then 0
    // and the stone drops straight down.
    const double d = std::hypot(x0 - x1, y0 - y1) + 1e-9;
    // Only the direction towards (x0, y0) counts, not the distance: the stone appears 0.35 H
    // across and 0.15 H along y that way, plus H up.
    const double ux = (x0 - x1) / d * 0.35 * H, uy = (y0 - y1) / d * 0.15 * H;
    auto at = [&](double w) { return Pt{x1 + ux * w, y1 + uy * w - H * w}; };
    for (int i = 1; i <= 5; ++i) {
        // w is 1 at the start and 0 on the target. Puff i trails by 0.04 * i and is held at the
        // start until then: at f = 0.1 the last three still sit there, and at f = 1 the fifth is
        // at w = 0.2.
        const Pt p = at(1 - std::max(f - 0.04 * i, 0.0));
        Circle(ctx, p.x, p.y, (14 - 2 * i) * k, Hex(0x6E5C58, Clamp01(0.4 - 0.07 * i)));
    }
    const Pt stone = at(1 - f);
    Circle(ctx, stone.x, stone.y, 24 * k, Hex(0xFFA03C, 115.0 / 255));
    Circle(ctx, stone.x, stone.y, 14 * k, Hex(0x3A2E2C));
    Circle(ctx, stone.x - 4 * k, stone.y - 3 * k, (5 + std::sin(20 * time)) * k, Hex(0xFF7828, 242.0 / 255));
}

}  // namespace Nivo::Draw
