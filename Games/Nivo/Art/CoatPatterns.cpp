// Coat patterns over a person's torso: still shapes (stripes to camo) and animated ones (aurora
// to storm). Positions come from frac hashes of the item index, so nothing lasts between frames.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"

namespace Nivo::Draw {

using namespace Art;
using Vorn::Canvas2D::Gradient;

namespace {

// Paints one coat pattern per call: PaintCoatPattern clips to a rounded torso, picks a painter by
// kind and undoes the clip afterwards. The painters work in the person's own units and let their
// shapes run past the torso, relying on that clip to trim them. Moving patterns are worked out
// from the time alone, so the same time gives the same picture. What the painters share is the
// canvas: each leaves its last fill style behind, so a flat colour has to be set again after a
// gradient or another colour.
const Rgba kWhite = Rgba::Floats(1, 1, 1, 1);

void FillGradient(Context& c, const Gradient& g) { c.SetFillStyle(Paint::FromGradient(g)); }

// A horizontal band of light that fades at both sides, on a slanted quadrilateral.
void Sweep(Context& c, double centre, double halfWidth, const Rgba& colour, double alpha, std::initializer_list<Pt> quad) {
    // The gradient runs along x only, while the quadrilateral slants. Past centre ± halfWidth the
    // end stops hold at alpha 0, so parts of the quadrilateral out there stay clear. With Prism's
    // numbers the top edge spans g - 2 to g + 14 but shows light only up to g + 8.
    Gradient g = Gradient::Linear(centre - halfWidth, 0, centre + halfWidth, 0);
    g.AddColorStop(0, WithAlpha(colour, 0)).AddColorStop(0.5, WithAlpha(colour, alpha)).AddColorStop(1, WithAlpha(colour, 0));
    FillGradient(c, g);
    PolyPath(c, quad);
    c.Fill();
}

void RadialRect(Context& c, double cx, double cy, double r0, double r1, const Rgba& inner, const Rgba& outer) {
    Gradient g = Gradient::Radial(cx, cy, r0, cx, cy, r1);
    g.AddColorStop(0, inner).AddColorStop(1, outer);
    FillGradient(c, g);
    // This rectangle reaches past the torso (-14 to 14, -44 to -13) on all four sides, so the clip
    // decides the edge. Beyond r1 the outer colour simply continues: an outer alpha of 0 gives a
    // free-standing glow, a visible one tints everything out to the edge.
    c.FillRect(-16, -46, 32, 36);
}

void RadialCircle(Context& c, double x, double y, double r, const Rgba& inner, const Rgba& outer) {
    Gradient g = Gradient::Radial(x, y, 0, x, y, r);
    g.AddColorStop(0, inner).AddColorStop(1, outer);
    FillGradient(c, g);
    // The circle has the gradient's own radius, so an outer colour of alpha 0 fades out exactly at
    // the rim and leaves no hard edge.
    FillCircle(c, x, y, r);
}

// Lines are filled bands so that the torso clip holds them too.
void Polyline(Context& c, const Pt* points, int count, double width) {
    // A run of count points gives count - 1 bands, and with fewer than two points nothing is
    // drawn. The colour is whatever fill the caller set before.
    for (int i = 1; i < count; ++i) FillLine(c, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, width);
}

void Stripes(Context& c, const Rgba& pat) {
    SetFill(c, pat);
    // Bands 3.6 high repeat every 8 units; the last covers -17 to -13.4 and so ends just inside
    // the torso's bottom at -13.
    for (double y : {-41.0, -33.0, -25.0, -17.0}) c.FillRect(-16, y, 32, 3.6);
}

void Plaid(Context& c, const Rgba& pat) {
    SetFill(c, Times(pat, 0.5));
    // Columns and rows are filled one by one, so their crossings are painted twice and stand out
    // from the single bands.
    for (double x : {-15.0, -6.0, 3.0, 12.0}) c.FillRect(x, -46, 4.5, 36);
    for (double y : {-44.0, -35.0, -26.0, -17.0}) c.FillRect(-16, y, 32, 4.5);
    SetFill(c, Rgba::Floats(1.0f, 0.99f, 0.94f, 0.22f));
    // The thin light lines sit on the right edges of the first three columns: the column from -15
    // ends at -10.5, and its line covers -11 to -10.2.
    for (double x : {-11.0, -2.0, 7.0}) c.FillRect(x, -46, 0.8, 36);
}

void Dots(Context& c, const Rgba& pat) {
    SetFill(c, pat);
    for (int r = 0; r < 6; ++r) {
        // Odd rows start 3 units further right, half the spacing of 6, which staggers the dots.
        const double x0 = r % 2 == 0 ? -13 : -10;
        for (int k = 0; k < 6; ++k) FillCircle(c, x0 + 6 * k, 5.6 * r - 41, 1.5);
    }
}

void Nordic(Context& c, const Rgba& coat, const Rgba& pat, bool fromBehind) {
    // The band, its diamonds and both rows of dots hang from h and move together; the crosses
    // further down have fixed heights and stay put in both views.
    const double h = fromBehind ? -37 : -36;
    Rect(c, -16, h, 32, 7.5, pat);
    SetFill(c, coat);
    // The steps are whole numbers, which doubles hold exactly, so the loop does reach 12 and draws
    // five diamonds. They are filled with the coat colour to look cut out of the band, and so must
    // follow it.
    for (double f = -12; f <= 12; f += 6) {
        PolyPath(c, {{f, h + 1.2}, {f + 2.4, h + 3.75}, {f, h + 6.3}, {f - 2.4, h + 3.75}});
        c.Fill();
    }
    // The diamonds left the coat colour as the fill; without this the dots and crosses would
    // vanish into the coat.
    SetFill(c, pat);
    for (double x = -13; x <= 11; x += 3) {
        FillCircle(c, x, h - 2, 0.8);
        FillCircle(c, x + 1.5, h + 9.5, 0.8);
    }
    for (double x : {-9.0, 0.0, 9.0}) {
        c.FillRect(x - 0.5, -26, 1, 6);
        c.FillRect(x - 3, -23.5, 6, 1);
    }
}

void Camo(Context& c, const Rgba& pat) {
    static constexpr double kBlots[8][4] = {{-9, -38, 6, 4},   {6, -40, 5, 3.5},   {-2, -30, 7, 3.6}, {9, -27, 5, 4.2},
                                            {-10, -22, 5.5, 3.4}, {3, -18, 6, 3}, {-5, -14, 4, 2.6}, {11, -16, 3.5, 3}};
    const Rgba dark = Shade(pat, -0.16);
    // Blots overlap, so the table's order decides which lies on top, and a blot's place in it
    // decides its shade: even ones take pat, odd ones the shaded colour.
    for (int i = 0; i < 8; ++i) Ellipse(c, kBlots[i][0], kBlots[i][1], kBlots[i][2], kBlots[i][3], i % 2 == 0 ? pat : dark);
}

void Aurora(Context& c, double t) {
    static constexpr uint32_t kCurtains[3] = {0x5FE0A8, 0x4FC3E8, 0xB184F0};
    for (int i = 0; i < 3; ++i) {
        const double cx = 5 * std::sin(2.1 * i + 0.7 * t) - 10 + 9 * i;
        const double s = 6 * std::sin(i + 0.5 * t);
        // The top edge moves by s and the bottom by -s, so a curtain leans about its middle, by up
        // to 6 units each way. The gradient stays centred on cx, which thins the light towards the
        // ends of a strong lean.
        Sweep(c, cx, 6, Hex(kCurtains[i]), 0.7, {{cx - 6 + s, -46}, {cx + 6 + s, -46}, {cx + 6 - s, -10}, {cx - 6 - s, -10}});
    }
    SetFill(c, WithAlpha(kWhite, 0.8));
    // The radius swings between 0.1 and 0.9, so it stays positive at the low point of the sine.
    for (int i = 0; i < 5; ++i) FillCircle(c, 22 * Frac(0.618 * i) - 11, 26 * Frac(0.377 * i) - 42, 0.5 + 0.4 * std::sin(i + 3 * t));
}

void Prism(Context& c, double t) {
    // g runs from -30 to 30 and jumps back. At both ends the lit band, at most 8 units either side
    // of g, is clear of the torso (-22 at the nearest), so the jump can't be seen.
    const double g = 60 * Frac(0.35 * t) - 30;
    Sweep(c, g, 8, kWhite, 0.45, {{g - 2, -46}, {g + 14, -46}, {g + 2, -10}, {g - 14, -10}});
}

void Galaxy(Context& c, double t) {
    RadialRect(c, 6 * std::sin(0.3 * t) - 3, 4 * std::cos(0.23 * t) - 34, 0, 15, Rgba::Floats(0.78f, 0.30f, 0.85f, 0.55f),
               Rgba::Floats(0.78f, 0.30f, 0.85f, 0));
    RadialRect(c, 6 * std::cos(0.27 * t) + 4, 4 * std::sin(0.31 * t) - 22, 0, 13, Rgba::Floats(0.30f, 0.75f, 0.92f, 0.45f),
               Rgba::Floats(0.30f, 0.75f, 0.92f, 0));
    for (int i = 0; i < 16; ++i) {
        // The remainder gives twinkle speeds of 2, 3 and 4, and the phase 1.7 * i keeps stars of
        // equal speed out of step. tw stays within 0 to 1, so the alpha runs from 0.35 to 1.
        const double tw = 0.5 + 0.5 * std::sin((i % 3 + 2) * t + 1.7 * i);
        SetFill(c, WithAlpha(kWhite, 0.35 + 0.65 * tw));
        // The wrap-around lies one unit outside the torso on each side (x at ±15, y at -45 and
        // -12), while the largest star has a radius of 0.95. A star therefore leaves completely
        // before it reappears opposite; larger stars would need wider ranges.
        FillCircle(c, 30 * Frac(0.618 * i + 0.02 * t) - 15, 33 * Frac(0.377 * i + 0.035 * t) - 45,
                   (0.7 + 0.3 * tw) * (i % 5 == 0 ? 0.95 : 0.55));
    }
    // The shooting star takes the first 0.12 of a cycle of 1 / 0.23, about 4.35 s. u rescales that
    // window to 0 to 1: at s = 0.06, u is 0.5, the streak is centred on (-1, -36) and its alpha
    // has dropped from 0.8 to 0.4.
    const double s = Frac(0.23 * t);
    if (s < 0.12) {
        const double u = s / 0.12;
        SetFill(c, WithAlpha(kWhite, 0.8 * (1 - u)));
        FillLine(c, 26 * u - 16, 14 * u - 44, 26 * u - 12, 14 * u - 42, 0.8);
    }
}

void Ember(Context& c, const Rgba& pat, double t) {
    RadialRect(c, 0, -10, 0, 22, Rgba::Floats(0.96f, 0.55f, 0.20f, static_cast<float>(0.5 + 0.1 * std::sin(4 * t))),
               Rgba::Floats(0.96f, 0.55f, 0.20f, 0));
    const Rgba tip = Hex(0xBB5336);
    for (int j = 0; j < 10; ++j) {
        const double p = Frac(0.137 * j + 0.4 * t);
        SetFill(c, MixColor(pat, tip, p));
        // The fade goes through the global alpha, so the fill only has to carry the mix from pat
        // to tip. Sparks start at y -13 with full strength and reach -45 at nearly none, where the
        // jump back to the start goes unnoticed.
        c.SetGlobalAlpha(1 - p);
        FillCircle(c, 24 * Frac(0.618 * j) - 12 + 2 * std::sin(2.1 * j + 1.6 * t), -13 - 32 * p, 1.3 * (1 - 0.5 * p));
    }
    // The last spark leaves its fade on the canvas (about 0.77 at t = 0), which would thin
    // whatever is filled next.
    c.SetGlobalAlpha(1);
}

void Frost(Context& c, double t) {
    for (int l = 0; l < 9; ++l) {
        // A sparkle is lit for the first 0.4 of its cycle of about 2.2 s. s rises from 0 to 1 at q
        // = 0.2 and falls back to 0, so arms and alpha grow and shrink together: at q = 0.1, s is
        // 0.71 and an arm is 2.3 long.
        const double q = Frac(0.29 * l + 0.45 * t);
        if (q > 0.4) continue;
        const double s = std::sin(kPi * q / 0.4);
        const double x = 22 * Frac(0.618 * l) - 11, y = 26 * Frac(0.411 * l) - 41;
        SetFill(c, WithAlpha(kWhite, 0.9 * s));
        c.FillRect(x - 0.45, y - 3.2 * s, 0.9, 6.4 * s);
        c.FillRect(x - 3.2 * s, y - 0.45, 6.4 * s, 0.9);
        FillCircle(c, x, y, 0.9);
    }
    SetFill(c, WithAlpha(kWhite, 0.35));
    for (int k = 0; k < 7; ++k) FillCircle(c, 24 * Frac(0.7 * k) - 12, 26 * Frac(0.53 * k) - 40, 0.7);
}

void Snowfall(Context& c, const Rgba& pat, double t) {
    for (int i = 0; i < 14; ++i) {
        const double z = i % 4 == 0 ? 1.5 : 0.8;
        const double x = 28 * Frac(0.618 * i) - 14 + 1.4 * std::sin(1.3 * i + 0.8 * t);
        // Flakes wrap between y -47 and -9. The longest arm is 1.6 * 1.5 = 2.4 units, so even a
        // large flake is wholly above the torso's top at -44 when it enters.
        const double y = 38 * Frac(0.377 * i + 0.11 * t) - 47;
        SetFill(c, Times(pat, 0.55 + 0.35 * Frac(0.29 * i)));
        FillCircle(c, x, y, 0.7 * z);
        if (i % 4 != 0) continue;
        SetFill(c, Times(pat, 0.8));
        // Every fourth flake gets three lines through its centre, 60 degrees apart, which make six
        // arms. Half a turn covers them all, since each line reaches both ways.
        for (int n = 0; n < 3; ++n) {
            const double a = n * kPi / 3 + 0.4 * t, dx = std::cos(a) * 1.6 * z, dy = std::sin(a) * 1.6 * z;
            FillLine(c, x - dx, y - dy, x + dx, y + dy, 0.4);
        }
    }
}

void Lanterns(Context& c, const Rgba& pat, double t) {
    const Rgba orange = Hex(0xE2722A);
    for (int k = 0; k < 6; ++k) {
        // e is 0 at both ends of the rise and 1 halfway. Glow, body and flame all scale with it,
        // so a lantern is invisible when p wraps and y jumps from -46 back to -10.
        const double p = Frac(0.19 * k + 0.09 * t), e = std::sin(kPi * p);
        const double x = 20 * Frac(0.618 * k) - 10 + 1.6 * std::sin(2 * k + 0.9 * t), y = -10 - 36 * p;
        RadialCircle(c, x, y, 6, Times(pat, 0.55 * e), WithAlpha(pat, 0));
        RRect(c, x - 1.5, y - 2, 3, 4, 1.2, Times(MixColor(pat, orange, 0.35), 0.95 * e));
        Circle(c, x, y + 0.4, 0.6, Hex(0xFFF2D6, 0.9 * e));
    }
}

void Hearth(Context& c, const Rgba& pat, double t) {
    SetFill(c, Times(pat, 0.6));
    for (int k = 0; k < 5; ++k) {
        const double base = -12 + 6 * k;
        Pt points[20];
        int n = 0;
        // From -9 down to -47 in steps of 2 there are exactly 20 points, the size of the array; a
        // finer step or a longer range needs a larger one. The last factor grows from 0.5 at the
        // bottom to 1 at the top, so the wisps sway twice as far up there.
        for (double y = -9; y >= -47; y -= 2)
            points[n++] = {base + 2.2 * std::sin(0.28 * y + 2.2 * t + 1.7 * k) * (1 - (y + 47) / 76), y};
        Polyline(c, points, n, 1.1);
    }
    const double q = 60 * Frac(0.25 * t) - 30;
    // The pattern's own alpha is multiplied into the peak, so a pat of alpha 0.5 sweeps at 0.2 and
    // not 0.4.
    Sweep(c, q, 7, pat, 0.4 * pat.a, {{q - 1, -46}, {q + 13, -46}, {q + 1, -10}, {q - 13, -10}});
}

void Starlit(Context& c, const Rgba& pat, double t) {
    for (int i = 0; i < 7; ++i) {
        const double tw = 0.5 + 0.5 * std::sin((0.5 * (i % 3) + 1.6) * t + 1.9 * i);
        SetFill(c, Times(pat, 0.55 + 0.45 * tw));
        // Stars 0, 3 and 6 are the large ones. The last argument rises with time for odd stars and
        // falls for even ones, so neighbours turn opposite ways.
        FillStar(c, 22 * Frac(0.618 * i) - 11, 25 * Frac(0.377 * i + 0.1) - 41, (0.75 + 0.25 * tw) * (i % 3 == 0 ? 2.8 : 1.9),
                 i % 2 == 1 ? i + 0.4 * t : i - 0.4 * t);
    }
    SetFill(c, Times(pat, 0.5));
    for (int i = 0; i < 6; ++i) FillCircle(c, 24 * Frac(0.41 * i + 0.2) - 12, 28 * Frac(0.73 * i) - 42, 0.45 + 0.25 * std::sin(i + 3 * t));
}

void Polar(Context& c, const Rgba& coat, const Rgba& pat, double t) {
    for (int i = 0; i < 6; ++i) {
        SetFill(c, WithAlpha(kWhite, 0.35 + 0.35 * std::sin(1.4 * i + 2.3 * t)));
        FillCircle(c, 24 * Frac(0.618 * i) - 12, 14 * Frac(0.29 * i) - 42, 0.5);
    }
    const double f = Frac(0.07 * t);
    // The moon crosses from x -18 to 18, its disc of radius 3 starting and ending outside the
    // torso, and climbs from y -26 to -40 halfway.
    const double mx = 36 * f - 18, my = -26 - 14 * std::sin(kPi * f);
    RadialCircle(c, mx, my, 9, Times(pat, 0.4), WithAlpha(pat, 0));
    Circle(c, mx, my, 3, pat);
    // A disc in the coat's colour, shifted up and right, bites into the moon and leaves a crescent
    // at the lower left. It has to come right after the moon and before the hills, which then
    // cover both.
    Circle(c, mx + 1.4, my - 0.8, 2.5, Times(coat, 0.9));
    Poly(c, {{-16, -12}, {-10, -22}, {-5, -16}, {1, -25}, {8, -17}, {12, -21}, {17, -14}, {17, -10}, {-16, -10}}, Shade(coat, 0.18));
    SetFill(c, pat);
    // These three points repeat the peaks in the hill outline above; if a peak moves, its cap must
    // move with it.
    for (Pt p : {Pt{-10, -22}, Pt{1, -25}, Pt{12, -21}}) {
        PolyPath(c, {{p.x - 2.4, p.y + 3}, {p.x, p.y}, {p.x + 2.4, p.y + 3}});
        c.Fill();
    }
}

void Comet(Context& c, const Rgba& pat, double t) {
    SetFill(c, Times(pat, 0.4));
    for (int i = 0; i < 12; ++i) FillCircle(c, 28 * Frac(0.618 * i + 0.01 * t) - 14, 34 * Frac(0.377 * i) - 45, 0.4 + 0.3 * Frac(0.21 * i));
    const double cc = Frac(0.28 * t);
    // The stars are already painted, so they stay through the pause. The comet takes 0.55 of a
    // cycle of about 3.6 s, its head going from (-20, -46) to (22, -16), both far enough out that
    // its radius of 5 stays off the torso.
    if (cc >= 0.55) return;
    const double u = cc / 0.55, hx = 42 * u - 20, hy = 30 * u - 46;
    Gradient tail = Gradient::Linear(hx - 16, hy - 11, hx, hy);
    tail.AddColorStop(0, WithAlpha(pat, 0)).AddColorStop(1, Times(pat, 0.75));
    FillGradient(c, tail);
    // The tail is a triangle from its clear tip to a base 4 units wide across the head. The head's
    // glow of radius 5 is painted later so that it lies over that blunt base.
    PolyPath(c, {{hx - 16, hy - 11}, {hx + 1.2, hy - 1.6}, {hx - 1.2, hy + 1.6}});
    c.Fill();
    Gradient head = Gradient::Radial(hx, hy, 0, hx, hy, 5);
    head.AddColorStop(0, WithAlpha(kWhite, 0.95)).AddColorStop(0.4, Times(pat, 0.6)).AddColorStop(1, WithAlpha(pat, 0));
    FillGradient(c, head);
    FillCircle(c, hx, hy, 5);
}

void Deepfrost(Context& c, const Rgba& pat, double t) {
    RadialRect(c, 0, -28, 6, 22, WithAlpha(pat, 0), Times(pat, 0.45));
    static constexpr Pt kCracks[3][5] = {{{-13, -40}, {-7, -34}, {-9, -27}, {-3, -22}, {2, -15}},
                                         {{12, -42}, {7, -36}, {9, -30}, {4, -26}, {6, -18}},
                                         {{-12, -18}, {-6, -21}, {-1, -30}, {3, -34}, {9, -38}}};
    for (int k = 0; k < 3; ++k) {
        // Set anew for each crack, because the glint of the previous one leaves its gradient as
        // the fill.
        SetFill(c, Times(pat, 0.55));
        Polyline(c, kCracks[k], 5, 0.7);
        const double s = 4 * Frac(0.37 * k + 0.35 * t);
        // s counts along a crack's four segments, its whole part choosing one and the rest the
        // place on it. The limit of 3 keeps n + 1 within the five points. For k = 1 at t = 0, s is
        // 1.48: the glint is 0.48 of the way from (7, -36) to (9, -30), near (7.96, -33.1).
        const int n = std::min(static_cast<int>(s), 3);
        const double f = s - n;
        const Pt& a = kCracks[k][n];
        const Pt& b = kCracks[k][n + 1];
        RadialCircle(c, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, 3.5, WithAlpha(kWhite, 0.95), WithAlpha(kWhite, 0));
    }
}

void Storm(Context& c, const Rgba& pat, double t) {
    for (int i = 0; i < 12; ++i) {
        SetFill(c, WithAlpha(kWhite, 0.4 + 0.3 * Frac(0.3 * i)));
        // Streaks wrap at x ±22 and y -46 and -10, where their whole length lies outside the
        // torso, so the jumps stay hidden.
        const double x = 44 * Frac(0.618 * i + 0.9 * t) - 22, y = 36 * Frac(0.377 * i + 0.35 * t) - 46;
        FillLine(c, x, y, x - 4, y - 1.6, 0.6);
    }
    const double f = Frac(0.31 * t);
    if (f >= 0.09) return;
    // The strike flickers: full to 0.03, a quarter to 0.05, full again to 0.07, then a quarter
    // until 0.09. At t = 0.1, f is 0.031 and the flash is at 0.25.
    const double flash = (f < 0.03 || (f > 0.05 && f < 0.07)) ? 1 : 0.25;
    // The floor is the number of the cycle, so the bolt holds still during one strike and moves
    // for the next: -6 in cycle 0, about 1.4 in cycle 1.
    const double bx = 12 * Frac(0.618 * std::floor(0.31 * t)) - 6;
    Rect(c, -16, -46, 32, 36, WithAlpha(kWhite, 0.22 * flash));
    SetFill(c, Times(pat, flash));
    const Pt bolt[6] = {{bx, -46}, {bx - 3, -36}, {bx + 1.5, -33}, {bx - 2, -22}, {bx + 2, -19}, {bx - 1, -12}};
    Polyline(c, bolt, 6, 1.1);
}

}  // namespace

void PaintCoatPattern(Context& ctx, int32_t kind, const Rgba& coat, const Rgba& pat, double time, bool fromBehind) {
    // Leaves before the canvas is touched, so a path the caller has begun survives. Every other
    // kind, even an unused one, replaces that path with the torso's.
    if (kind == CoatPattern::plain) return;
    ctx.Save();
    RoundRectPath(ctx, -14, -44, 28, 31, 10);
    ctx.Clip();
    const double t = time;
    switch (kind) {
        case CoatPattern::stripes: Stripes(ctx, pat); break;
        case CoatPattern::plaid: Plaid(ctx, pat); break;
        case CoatPattern::dots: Dots(ctx, pat); break;
        case CoatPattern::nordic: Nordic(ctx, coat, pat, fromBehind); break;
        case CoatPattern::camo: Camo(ctx, pat); break;
        case CoatPattern::aurora: Aurora(ctx, t); break;
        case CoatPattern::prism: Prism(ctx, t); break;
        case CoatPattern::galaxy: Galaxy(ctx, t); break;
        case CoatPattern::ember: Ember(ctx, pat, t); break;
        case CoatPattern::frost: Frost(ctx, t); break;
        case CoatPattern::snowfall: Snowfall(ctx, pat, t); break;
        case CoatPattern::lanterns: Lanterns(ctx, pat, t); break;
        case CoatPattern::hearth: Hearth(ctx, pat, t); break;
        case CoatPattern::starlit: Starlit(ctx, pat, t); break;
        case CoatPattern::polar: Polar(ctx, coat, pat, t); break;
        case CoatPattern::comet: Comet(ctx, pat, t); break;
        case CoatPattern::deepfrost: Deepfrost(ctx, pat, t); break;
        case CoatPattern::storm: Storm(ctx, pat, t); break;
        default: break;  // unused values draw nothing but the clip
    }
    // Undoes the clip and the painters' changes to the state. Comet and Storm may return early,
    // but they come back here, so the Save is matched on every route.
    ctx.Restore();
}

}  // namespace Nivo::Draw
