// The camp's fire and light buildings and its fences: beacon, hearth, lantern post, fence, stone
// wall, lighthouse and pyre. Each pops in with its age; the glows of the lighthouse and the pyre
// are added to what lies below them.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo::Draw {

using namespace Art;
using Vorn::Canvas2D::Gradient;

namespace {

// A capacity of zero or less gives 0, so such a building counts as cold whatever fuel it holds,
// and nothing divides by zero.
double FuelFraction(double fuel, double capacity) { return capacity > 0 ? fuel / capacity : 0; }

// A flame from its left foot through two quadratic curves to its right foot.
void Flame(Context& c, const Rgba& colour, double footX, double footY, double cx, double cy, double tipY) {
    // The outline is mirrored about x = 0, so callers pass the left side: footX and cx are
    // negative and their signs flip on the way down. Both curves meet at (0, tipY), which makes
    // tipY the exact height of the flame.
    SetFill(c, colour);
    c.BeginPath();
    c.MoveTo(footX, footY);
    c.QuadraticCurveTo(cx, cy, 0, tipY);
    c.QuadraticCurveTo(-cx, cy, -footX, footY);
    c.ClosePath();
    c.Fill();
}

// Stones sit at equal angles on an ellipse flattened for the camera, each lifted by 2. The colours
// alternate by index, so an odd count such as 9 puts two even stones side by side where the ring
// closes.
void StoneRing(Context& c, int count, double rx, double ry, double sx, double sy, uint32_t odd, uint32_t even) {
    for (int i = 0; i < count; ++i) {
        const double v = 2 * kPi * i / count;
        Ellipse(c, rx * std::cos(v), ry * std::sin(v) - 2, sx, sy, Hex(i % 2 == 1 ? odd : even));
    }
}

// The turn is about the building's foot, not the log's own middle, so x should be about -w / 2 for
// logs that cross at the centre. Save and Restore keep one log's angle from adding to the next.
// The fill colour is the caller's.
void Log(Context& c, double angle, double x, double y, double w, double h, double r) {
    c.Save();
    c.Rotate(angle);
    FillRoundRect(c, x, y, w, h, r);
    c.Restore();
}

// A glow added to what lies below: a radial gradient from the colour at alpha to alpha 0.
void AddedGlow(Context& c, double x, double y, double r, uint32_t rgb, double alpha) {
    // The glow is added only if the caller has set composite mode 1 first. Both stops share one
    // colour, so only the alpha falls off towards the rim, and the fill style is left set to the
    // gradient.
    Gradient g = Gradient::Radial(x, y, 0, x, y, r);
    g.AddColorStop(0, Hex(rgb, alpha)).AddColorStop(1, Hex(rgb, 0));
    c.SetFillStyle(Paint::FromGradient(g));
    FillCircle(c, x, y, r);
}

}  // namespace

void BeaconAt(Context& ctx, double x, double y, double age, double fuel, double capacity, double time) {
    const double t = time, c = FuelFraction(fuel, capacity);
    // Stand pairs with the Restore that ends each painter; everything between is drawn relative to
    // the foot point, with negative y upwards.
    Stand(ctx, x, y, age);
    Ellipse(ctx, 2, 2, 30, 9, ShadowColour(51.0 / 255));
    StoneRing(ctx, 9, 22, 8, 8, 5, 0x8B8577, 0xA39C8C);
    SetFill(ctx, Hex(0x5E3A28));
    Log(ctx, 0.4, -16, -6, 32, 6, 3);
    Log(ctx, -0.4, -16, -6, 32, 6, 3);
    if (c > 0) {
        // Two sines of unrelated speeds make the flicker, from 0.86 to 1.14, and x shifts the
        // first so that neighbouring beacons differ. The fuel factor runs from 1 when full down
        // towards 0.55, so a nearly empty beacon still shows a clear flame until the fuel reaches
        // 0.
        const double g = (1 + 0.08 * std::sin(13 * t + x) + 0.06 * std::sin(7.1 * t)) * (0.55 + 0.45 * std::sqrt(c));
        // The three flames go from largest to smallest, since each covers the middle of the one
        // before.
        Flame(ctx, Palette.fireMid, -14, -4, -14, -30 * g, -54 * g);
        Flame(ctx, Palette.fireTip, -7, -4, -7, -18 * g, -32 * g);
        Flame(ctx, Palette.fireCore, -4, -4, -3, -10 * g, -16 * g);
    } else {
        Ellipse(ctx, 0, -5, 12, 4, Hex(0x787874, 204.0 / 255));
        for (int j = 0; j < 2; ++j) {
            // Each puff lives 2 seconds and the two are half a life apart. Over that life it
            // climbs from 14 to 44 units, widens from 4 to 10 and fades from alpha 0.5 to 0, so
            // its restart at the bottom is not seen as a jump from above.
            const double h = Frac(0.5 * j + 0.5 * t);
            Circle(ctx, 4 * std::sin(5 * h + j), -14 - 30 * h, 4 + 6 * h, Hex(0xC8CECE, Clamp01(0.5 * (1 - h))));
        }
    }
    Ellipse(ctx, -14, -8, 6, 2, Hex(0xFFFFFF));
    Ellipse(ctx, 16, -6, 5, 1.8, Hex(0xFFFFFF));
    ctx.Restore();
}

void HearthAt(Context& ctx, double x, double y, double age, double fuel, double capacity, double time) {
    const double t = time, c = FuelFraction(fuel, capacity);
    Stand(ctx, x, y, age);
    Ellipse(ctx, 2, 3, 46, 13, ShadowColour(51.0 / 255));
    RRect(ctx, -62, -2, 22, 9, 4, Hex(0x6E4430));
    // No colour is passed here, so the second bench takes the fill style of the first; keep the
    // pair together.
    FillRoundRect(ctx, 40, -2, 22, 9, 4);
    Ellipse(ctx, -51, -2, 9, 2.2, Hex(0xFFFFFF));
    FillEllipse(ctx, 51, -2, 9, 2.2);
    StoneRing(ctx, 13, 32, 11, 9, 6, 0x8B8577, 0xA39C8C);
    SetFill(ctx, Hex(0x5E3A28));
    for (double angle : {0.5, -0.5, 0.0}) Log(ctx, angle, -22, -7, 44, 7, 3.5);
    if (c > 0) {
        // As for the beacon, with a lower floor: at a quarter of the fuel the factor is 0.5 + 0.5
        // * 0.5 = 0.75, which brings the 74 unit tip to 55.5 before flicker.
        const double g = (1 + 0.07 * std::sin(12 * t + x) + 0.05 * std::sin(6.7 * t)) * (0.5 + 0.5 * std::sqrt(c));
        Flame(ctx, Palette.fireMid, -21, -5, -21, -42 * g, -74 * g);
        Flame(ctx, Palette.fireTip, -11, -5, -11, -26 * g, -46 * g);
        Flame(ctx, Palette.fireCore, -5, -5, -4, -13 * g, -22 * g);
        for (int j = 0; j < 3; ++j) {
            // A spark lasts 1.25 seconds, and the three start about a third of a cycle apart. The
            // climb is scaled by g, so a low fire throws its sparks less high.
            const double s = Frac(0.33 * j + 0.8 * t);
            Circle(ctx, 10 * std::sin(2 * j + 7 * s), -30 - 70 * s * g, 0.6 + 2.2 * (1 - s), WithAlpha(Palette.fireTip, 0.8 * (1 - s)));
        }
    } else {
        Ellipse(ctx, 0, -6, 18, 5, Hex(0x787874, 204.0 / 255));
        for (int j = 0; j < 3; ++j) {
            const double h = Frac(0.33 * j + 0.5 * t);
            Circle(ctx, 5 * std::sin(5 * h + j), -16 - 36 * h, 5 + 7 * h, Hex(0xC8CECE, Clamp01(0.5 * (1 - h))));
        }
    }
    Ellipse(ctx, -22, -10, 7, 2.2, Hex(0xFFFFFF));
    FillEllipse(ctx, 24, -8, 6, 2);
    ctx.Restore();
}

void LanternAt(Context& ctx, double x, double y, double age, double fuel, double time) {
    const double t = time;
    // Any fuel above 0 gives the full light; no capacity is taken, so the lantern does not dim as
    // it burns down.
    const bool lit = fuel > 0;
    Stand(ctx, x, y, age);
    Ellipse(ctx, 2, 1, 14, 5, Hex(0x14161A, 64.0 / 255));
    RRect(ctx, -3.5, -78, 7, 78, 3, Hex(0x4E3426));
    FillRoundRect(ctx, -3, -80, 26, 5, 2.5);
    SetStroke(ctx, Hex(0x2E2C2A));
    ctx.SetLineWidth(1.6);
    Line(ctx, 19, -76, 19, -66);
    // The origin moves to the lower end of the hanger, so the sway of at most 0.08 radians turns
    // the lamp about its hook while the post stays still. This inner Save needs its own Restore
    // besides the one for Stand.
    ctx.Save();
    Translate(ctx, 19, -66);
    ctx.Rotate(0.08 * std::sin(1.7 * t + x));
    // Painted before the frame and glass so that it stays behind them.
    if (lit) Circle(ctx, 0, 14, 22 + 1.5 * std::sin(9 * t), Hex(0xFFC86E, 64.0 / 255));
    SetFill(ctx, Hex(0x3A3634));
    FillRoundRect(ctx, -8, 0, 16, 4, 2);
    FillRoundRect(ctx, -9, 24, 18, 4, 2);
    RRect(ctx, -7, 4, 14, 20, 3, Hex(lit ? 0xF6D27A : 0x6D6A64));
    if (lit) RRect(ctx, -3, 9, 6, 10, 3, Hex(0xFFF2C8));
    Rect(ctx, -1, 4, 2, 20, Hex(0x3A3634));
    ctx.Restore();
    ctx.Restore();
}

void FenceAt(Context& ctx, double x, double y, double age) {
    Stand(ctx, x, y, age);
    RRect(ctx, -76, -4, 152, 10, 5, ShadowColour(51.0 / 255));
    SetFill(ctx, Hex(0xF7FBFA));
    ctx.BeginPath();
    ctx.MoveTo(-80, 2);
    ctx.QuadraticCurveTo(-40, -18, 0, -10);
    ctx.QuadraticCurveTo(40, -20, 80, 2);
    ctx.ClosePath();
    ctx.Fill();
    // Sixteen boards from -68 to 67. The index is worked back from px, which is exact because the
    // steps are whole numbers: px = -59 gives 1, the darker colour.
    for (double px = -68; px <= 68; px += 9)
        RRect(ctx, px - 3, -44, 6, 42, 2, Hex(static_cast<int>((px + 68) / 9) % 2 == 1 ? 0xB5473A : 0xC9573F));
    SetFill(ctx, Hex(0x6E3E2B));
    ctx.FillRect(-72, -38, 144, 4);
    ctx.FillRect(-72, -18, 144, 4);
    // The posts come after the boards and rails to cover the rail ends and the middle.
    for (double px : {-72.0, 0.0, 72.0}) {
        RRect(ctx, px - 4, -52, 8, 54, 3, Hex(0x6E3E2B));
        Ellipse(ctx, px, -52, 5, 2, Hex(0xFFFFFF));
    }
    SetFill(ctx, Hex(0xFFFFFF));
    for (double px = -66; px <= 66; px += 18) FillEllipse(ctx, px, -44, 5, 1.8);
    ctx.Restore();
}

void StoneWallAt(Context& ctx, double x, double y, double age) {
    static constexpr uint32_t kStones[3] = {0x6E6A6E, 0x7E7A7C, 0x625E62};
    Stand(ctx, x, y, age);
    RRect(ctx, -78, -4, 156, 12, 6, Hex(0x1E1E22, 56.0 / 255));
    for (int row = 0; row < 3; ++row) {
        // Rows are laid from the ground up at -14, -28 and -42, and odd rows start 10 units
        // further right, half a stone, to break the joints.
        const double sy = -14 - 14 * row;
        for (int col = 0; col < 7; ++col) {
            const double sx = (row % 2 == 0 ? -70 : -60) + 20 * col;
            if (sx > 66) continue;
            // A stone is 19 by 13 on a grid of 20 by 14, which leaves a joint one unit wide.
            RRect(ctx, sx - 9, sy - 6, 19, 13, 4, Hex(kStones[(row + col) % 3]));
            Rect(ctx, sx - 7, sy - 5, 14, 2, Hex(0xFFFFFF, 64.0 / 255));
        }
    }
    SetFill(ctx, Hex(0xF7FBFA));
    for (double px = -62; px <= 62; px += 22) FillEllipse(ctx, px, -48, 9, 3);
    ctx.Restore();
}

void LighthouseAt(Context& ctx, double x, double y, double age, double fuel, double time, bool night) {
    const bool lit = fuel > 0;
    // Half the tower's width at height yy: 24 at -10 and 15 at -128, the same slope as the body
    // below. A band from -30 to -46 runs from about 22.5 to 21.3, so its ends follow the walls.
    // Change the body and this must change too.
    auto w = [](double yy) { return 24 - 9 * (-10 - yy) / 118; };
    Stand(ctx, x, y, age);
    Ellipse(ctx, 6, 2, 40, 11, ShadowColour(56.0 / 255));
    RRect(ctx, -34, -12, 68, 14, 6, Hex(0x8B8577));
    Poly(ctx, {{-24, -10}, {-15, -128}, {15, -128}, {24, -10}}, Hex(0xF4F1E8));
    SetFill(ctx, Hex(0xB5473A));
    for (double b : {-30.0, -72.0, -112.0}) {
        PolyPath(ctx, {{-w(b), b}, {-w(b - 16), b - 16}, {w(b - 16), b - 16}, {w(b), b}});
        ctx.Fill();
    }
    // The shade on the right side is see-through and comes after the bands, so it darkens them as
    // well.
    Poly(ctx, {{6, -10}, {5, -128}, {15, -128}, {24, -10}}, Rgba(0, 0, 0, 31.0 / 255));
    RRect(ctx, -22, -134, 44, 7, 2, Hex(0x3E4A48));
    RRect(ctx, -12, -156, 24, 22, 4, Hex(lit ? 0xF6D27A : 0x9AA3A6));
    if (lit) RRect(ctx, -6, -152, 12, 14, 3, Hex(0xFFF4CF));
    Rect(ctx, -12, -146, 24, 2, Hex(0x3E4A48));
    Poly(ctx, {{-16, -156}, {0, -172}, {16, -156}}, Hex(0x3E4A48));
    Poly(ctx, {{-14, -158}, {0, -171}, {6, -165}, {-4, -158}}, Hex(0xFFFFFF));
    if (lit) {
        ctx.SetCompositeMode(1);
        AddedGlow(ctx, 0, -145, 40, 0xFFDC8C, 140.0 / 255);
        if (night) {
            // The beam swings 1.1 radians to either side of straight up (-pi / 2, as y grows
            // downwards), one full swing in about 9 seconds.
            const double A = 1.1 * std::sin(0.7 * time) - kPi / 2;
            Gradient beam = Gradient::Linear(0, -145, 520 * std::cos(A), 520 * std::sin(A) - 145);
            beam.AddColorStop(0, Hex(0xFFE6A0, 82.0 / 255)).AddColorStop(1, Hex(0xFFE6A0, 0));
            ctx.SetFillStyle(Paint::FromGradient(beam));
            // A wedge 0.12 radians to each side of A. Its far edge lies where the gradient has all
            // but faded out, so no hard end shows.
            PolyPath(ctx, {{0, -145},
                           {520 * std::cos(A - 0.12), 520 * std::sin(A - 0.12) - 145},
                           {520 * std::cos(A + 0.12), 520 * std::sin(A + 0.12) - 145}});
            ctx.Fill();
        }
        // Reached by day and by night, so the added mode never outlives the lamp's light.
        ctx.SetCompositeMode(0);
    }
    ctx.Restore();
}

void PyreAt(Context& ctx, double x, double y, double age, double time) {
    const double t = time;
    Stand(ctx, x, y, age);
    Ellipse(ctx, 4, 2, 70, 16, ShadowColour(64.0 / 255));
    StoneRing(ctx, 12, 58, 13, 10, 6, 0x857E70, 0xA9A293);
    for (int k = 0; k < 6; ++k) {
        // Six layers narrow from a half-width of 50 to 15 while rising from -6 to -61.
        const double n = 50 - 7 * k, ly = -6 - 11 * k;
        RRect(ctx, -n, ly - 5, 2 * n, 10, 5, Hex(k % 2 == 0 ? 0x7A4B33 : 0x8B5A3A));
        Ellipse(ctx, 3 - n, ly, 3.6, 4.6, Hex(0xE2BF8F));
        FillEllipse(ctx, n - 3, ly, 3.6, 4.6);
    }
    // There is no x in the flicker, so pyres painted at the same time move in step. Only the upper
    // points are scaled by u; the feet stay on the pile.
    const double u = 1 + 0.07 * std::sin(9 * t) + 0.05 * std::sin(5.3 * t);
    SetFill(ctx, Palette.fireMid);
    ctx.BeginPath();
    // Drawn by hand because Flame has a single tip: this one has tongues at -170 and -165 with a
    // lower point between them.
    ctx.MoveTo(-40, -50);
    ctx.QuadraticCurveTo(-46, -120 * u, -8, -170 * u);
    ctx.QuadraticCurveTo(-4, -130 * u, 6, -150 * u);
    ctx.QuadraticCurveTo(10, -120 * u, 22, -165 * u);
    ctx.QuadraticCurveTo(48, -110 * u, 40, -50);
    ctx.ClosePath();
    ctx.Fill();
    Flame(ctx, Palette.fireTip, -26, -52, -28, -100 * u, -132 * u);
    Flame(ctx, Palette.fireCore, -14, -54, -12, -80 * u, -96 * u);
    ctx.SetCompositeMode(1);
    AddedGlow(ctx, 0, -90, 150, 0xFFBE64, 102.0 / 255);
    ctx.SetCompositeMode(0);
    ctx.Restore();
}

// These overloads read the building's record. Only beacon and hearth pass the capacity, as the
// others do not scale with fuel.
void Beacon(Context& ctx, const Building& b, double time) { BeaconAt(ctx, b.x, b.y, BuildingAge(b), b.fuel, b.cap, time); }
void Hearth(Context& ctx, const Building& b, double time) { HearthAt(ctx, b.x, b.y, BuildingAge(b), b.fuel, b.cap, time); }
void Lantern(Context& ctx, const Building& b, double time) { LanternAt(ctx, b.x, b.y, BuildingAge(b), b.fuel, time); }
void Fence(Context& ctx, const Building& b) { FenceAt(ctx, b.x, b.y, BuildingAge(b)); }
void StoneWall(Context& ctx, const Building& b) { StoneWallAt(ctx, b.x, b.y, BuildingAge(b)); }
void Lighthouse(Context& ctx, const Building& b, double time, bool night) {
    LighthouseAt(ctx, b.x, b.y, BuildingAge(b), b.fuel, time, night);
}
// The fuel is not passed on: a pyre burns whatever its record holds.
void Pyre(Context& ctx, const Building& b, double time) { PyreAt(ctx, b.x, b.y, BuildingAge(b), time); }

}  // namespace Nivo::Draw
