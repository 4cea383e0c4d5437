// The frozen lake ring with its worn and broken cells, and the harbour shore with its pier, the
// logs waiting there and the arriving supply boat.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"
#include "Games/Nivo/Data/Loader.h"

namespace Nivo::Draw {

using namespace Art;
using Vorn::Canvas2D::Gradient;

namespace {

// Paints the lake and harbour scenery straight onto the canvas, keeping no state between calls.
// Motion comes from the time or arrival passed in, and scatter comes from loop or cell indices, so
// the same arguments and tuning repeat the same picture. LakeCell's marks belong on top of
// LakeSurface, whose ice disc would otherwise cover them. Harbour, Pier and Boat take their places
// from the live tuning, and the latter two restore the canvas origin when done.
void RotatedEllipse(Context& c, double x, double y, double rx, double ry, double rotation) {
    c.BeginPath();
    c.Ellipse(x, y, rx, ry, rotation, 0, 2 * kPi);
    c.Fill();
}

}  // namespace

void LakeSurface(Context& ctx) {
    const Tuning& tuning = LiveTuning();
    const double Ri = tuning.lake_island_r, Ro = tuning.lake_shore_r;
    // The rim disc goes down first and is 16 units wider than the ice, so only a ring of it stays
    // visible.
    Circle(ctx, 0, 0, Ro + 16, Hex(0xD6EAF0));
    Gradient ice = Gradient::Radial(0, 0, Ri, 0, 0, Ro);
    ice.AddColorStop(0, Hex(0xA0CADA)).AddColorStop(0.6, Hex(0xB0D4E1)).AddColorStop(1, Hex(0xC2DEE8));
    ctx.SetFillStyle(Paint::FromGradient(ice));
    FillCircle(ctx, 0, 0, Ro);
    SetStroke(ctx, Hex(0xF0FAFC, 140.0 / 255));
    ctx.SetLineWidth(2);
    // Cracks start between Ri + 40 and Ro - 60, which takes 100 units off the ring's width.
    const double span = Ro - Ri - 100;
    for (int i = 0; i < 14; ++i) {
        const double a = 0.449 * i + 0.2;
        // With a span of 200, i = 4 gives 212 mod 200 = 12, so the crack starts at Ri + 52. The
        // test on span keeps a zero span out of fmod, which would return NaN.
        const double r = (span > 0 ? std::fmod(53.0 * i, span) : 0) + Ri + 40;
        ctx.BeginPath();
        ctx.MoveTo(std::cos(a) * r, std::sin(a) * r);
        ctx.LineTo(std::cos(a + 0.05) * (r + 50), std::sin(a + 0.05) * (r + 50));
        ctx.LineTo(std::cos(a + 0.02) * (r + 95), std::sin(a + 0.02) * (r + 95));
        ctx.Stroke();
    }
    SetFill(ctx, Hex(0xFFFFFF, 71.0 / 255));
    for (int j = 0; j < 6; ++j) {
        // Steps of 1.05 radians put six streaks almost evenly round the ring, and the added
        // quarter turn lays each one along it.
        const double b = 1.05 * j + 0.5, r = (Ri + Ro) / 2;
        RotatedEllipse(ctx, std::cos(b) * r, std::sin(b) * r, 70, 12, b + kPi / 2);
    }
}

void LakeCell(Context& ctx, double x, double y, double wear, double limit, int32_t index) {
    // A limit of zero or less counts as fully worn, which draws the hole and avoids a division by
    // zero.
    const double f = limit > 0 ? std::clamp(wear / limit, 0.0, 1.0) : 1.0;
    if (f < 0.15) return;
    // The hole replaces the cracks. At exactly 0.97 the cracks are still drawn.
    if (f > 0.97) {
        SetFill(ctx, Hex(0x28546E, 140.0 / 255));
        RotatedEllipse(ctx, x, y, 34, 22, 0.7 * index);
        SetFill(ctx, Hex(0xE6F4FA, 128.0 / 255));
        RotatedEllipse(ctx, x - 8, y - 6, 14, 4, 0.7 * index);
        return;
    }
    SetStroke(ctx, Hex(0x466E82, Clamp01(0.55 * f + 0.25)));
    ctx.SetLineWidth(1.6 * f + 1.4);
    // Half wear gives 2 + 2 = 4 cracks. Since f is at most 0.97 here, the count stops at 2 + 4 =
    // 6.
    const int n = 2 + static_cast<int>(5 * f);
    const double m = 30 * f + 18, o = 2.39 * index;
    for (int k = 0; k < n; ++k) {
        // Three steps of 2.1 radians overshoot a full turn by about 0.017, so crack 3 runs almost
        // on top of crack 0.
        const double t = 2.1 * k + o;
        ctx.BeginPath();
        ctx.MoveTo(x, y);
        ctx.LineTo(x + std::cos(t) * m / 2 + 6 * std::sin(3.1 * k), y + std::sin(t) * m / 2);
        ctx.LineTo(x + std::cos(t + 0.3) * m, y + std::sin(t + 0.3) * m);
        ctx.Stroke();
    }
}

void Harbour(Context& ctx, double left, double right, double top, double time) {
    const double S = LiveTuning().harbour_sea_y;
    // The sea lies above S on screen, so a view whose top is below that line shows none of it.
    if (top > S) return;
    // The gradient is tied to S rather than to top, so the colours stay in place when the view
    // scrolls.
    Gradient sea = Gradient::Linear(0, S - 500, 0, S);
    sea.AddColorStop(0, Hex(0x608CA8)).AddColorStop(1, Hex(0x96BED2));
    ctx.SetFillStyle(Paint::FromGradient(sea));
    ctx.FillRect(left, top, right - left, S - top);

    SetFill(ctx, Hex(0xEEF6F8));
    ctx.BeginPath();
    ctx.MoveTo(left, S + 6);
    // Starting from a multiple of 60 keeps the wave joints at fixed world positions: left = -130
    // starts at -180, and the first curve ends at -120.
    for (double x = std::floor(left / 60) * 60; x <= right + 60; x += 60)
        ctx.QuadraticCurveTo(x + 30, S - 10 - 6 * std::sin(0.05 * x), x + 60, S + 2 * std::sin(0.07 * x));
    ctx.LineTo(right, S + 30);
    ctx.LineTo(left, S + 30);
    ctx.ClosePath();
    ctx.Fill();

    for (int i = 0; i < 26; ++i) {
        const int k = i % 3;
        // Floes drift at 4, 5 or 6 units per unit of time and wrap every 2600. At time 10, floe 1
        // is at 50 + 263.7 - 1300 = -986.3.
        const double x = std::fmod((k + 4) * time + 263.7 * i, 2600.0) - 1300;
        const double y = S - 60 - std::fmod(97.3 * i, 420.0);
        // The side margin of 80 exceeds the largest rx, 26 + 48 = 74, so floes don't pop in or out
        // at the left and right edges.
        if (x < left - 80 || x > right + 80 || y < top - 40) continue;
        const double rx = 26 + 12 * (i % 5), ry = 5 * (k + 2), rot = 0.2 * (i % 4);
        SetFill(ctx, Hex(0xD6E8F0, 242.0 / 255));
        RotatedEllipse(ctx, x, y, rx, ry, rot);
        SetFill(ctx, Hex(0xFFFFFF, 204.0 / 255));
        RotatedEllipse(ctx, x - 0.2 * rx, y - 0.25 * ry, 0.5 * rx, 0.4 * ry, rot);
    }
}

void Pier(Context& ctx, int32_t logs) {
    const Tuning& tuning = LiveTuning();
    ctx.Save();
    Translate(ctx, tuning.harbour_pier_x, tuning.harbour_pier_y);
    RRect(ctx, -36, -150, 76, 168, 8, ShadowColour(51.0 / 255));
    SetFill(ctx, Hex(0x6E4430));
    for (double x : {-30.0, 26.0})
        for (double y = -150; y <= 0; y += 50) FillRoundRect(ctx, x - 3, y - 4, 7, 18, 3);
    for (double y = -150; y < 10; y += 12) {
        RRect(ctx, -32, y, 64, 10, 2.5, Hex(static_cast<int>(-y / 12) % 2 == 0 ? 0x8E5A3E : 0xA06A45));
        Rect(ctx, -30, y + 1, 60, 1.8, Hex(0xFFFFFF, 128.0 / 255));
    }
    // Division rounding up: 4 logs fill one crate, 5 need two, and 21 or more show the full six.
    // Negative counts show none.
    const int crates = std::min(6, std::max(0, (logs + 3) / 4));
    for (int j = 0; j < crates; ++j) {
        // Three crates to a row: j = 4 stands in the middle column at base -40, one row up.
        const double x = 18 * (j % 3) - 18, base = -24 - 16 * (j / 3);
        RRect(ctx, x - 8, base - 14, 16, 14, 2, Hex(0xB07A4A));
        SetStroke(ctx, Hex(0x7A4B33));
        ctx.SetLineWidth(1.6);
        ctx.BeginPath();
        ctx.MoveTo(x - 8, base - 14), ctx.LineTo(x + 8, base);
        ctx.MoveTo(x + 8, base - 14), ctx.LineTo(x - 8, base);
        ctx.Stroke();
    }
    ctx.Restore();
}

void Boat(Context& ctx, double arrival, double time) {
    const Tuning& tuning = LiveTuning();
    const double q = std::clamp(arrival, 0.0, 1.0);
    // The cubed remainder makes the boat slow down as it nears its berth: at arrival 0.5 it has
    // 600 * 0.125 = 75 units left.
    const double x = tuning.harbour_pier_x + 90 + 600 * std::pow(1 - q, 3);
    // The bobbing follows time, not arrival, so a moored boat still moves by up to 2 units.
    const double y = tuning.harbour_pier_y - 130 + 2 * std::sin(1.4 * time);
    ctx.Save();
    Translate(ctx, x, y);
    Ellipse(ctx, 0, 6, 70, 12, ShadowColour(51.0 / 255));
    Poly(ctx, {{-66, -14}, {66, -14}, {50, 6}, {-54, 6}}, Hex(0x2E4A5C));
    Rect(ctx, -60, -14, 120, 5, Hex(0xB5473A));
    RRect(ctx, -30, -42, 44, 28, 4, Hex(0xF4F1E8));
    SetFill(ctx, Hex(0x3E4A48));
    FillRoundRect(ctx, -24, -36, 10, 9, 2);
    FillRoundRect(ctx, -8, -36, 10, 9, 2);
    FillRoundRect(ctx, 18, -56, 9, 42, 2);
    for (int k = 0; k < 3; ++k) {
        // Three puffs share one loop a third apart. Each fades towards zero alpha as s nears 1,
        // which hides its jump back to the funnel.
        const double s = Frac(0.33 * k + 0.5 * time);
        Circle(ctx, 22 + 16 * s, -62 - 40 * s, 5 + 9 * s, Hex(0xD6DEDC, Clamp01(0.6 * (1 - s))));
    }
    SetFill(ctx, Hex(0xB07A4A));
    FillRoundRect(ctx, 32, -28, 16, 14, 2);
    FillRoundRect(ctx, -52, -28, 16, 14, 2);
    ctx.Restore();
}

}  // namespace Nivo::Draw
