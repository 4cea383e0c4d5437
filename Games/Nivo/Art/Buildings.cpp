// The camp's furnace, the banner and the ordinary buildings: hut, watch tower, shed, torch post,
// cook house and the plank road. Each stands on its foot point and pops in with its age.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo::Draw {

using namespace Art;
using Vorn::Canvas2D::Gradient;

namespace {

// Paints the furnace, the banner and the buildings from simple shapes laid back to front, in local
// units where the foot point is the origin and up is negative y. The building painters open with
// Stand, which places the drawing and applies its age, and must reach a matching Restore on every
// way out. Nothing is remembered between calls: flicker, smoke and sway come from the time passed
// in, and the banner and hut take colours from the shared Palette. The overloads at the end only
// unpack the run's records and hand them to these painters.
const Rgba kSnow = Hex(0xF7FBFA);

}  // namespace

// Levels outside the table take its nearest end: a negative level reads the first entry and one
// past the end reads the last. The table needs at least one entry.
double FurnaceCapacity(int32_t level) {
    const auto& caps = LiveTuning().furnace_cap;
    const int i = std::clamp<int>(level, 0, static_cast<int>(caps.size()) - 1);
    return caps[static_cast<size_t>(i)];
}

// The level counts from 0 here, and a negative one is drawn as 0. The furnace stands 10 units
// below the origin, so anything that samples or aligns with it must add that offset.
void CampFire(Context& ctx, const FurnaceLook& furnace, double time) {
    const int e = std::max(0, furnace.level);
    const double t = time;
    const double capacity = FurnaceCapacity(e);
    // Share of the store that is filled, from 0 to 1. Without a capacity there is nothing to
    // divide by, so any fuel counts as full.
    const double f = capacity > 0 ? std::clamp(furnace.fuel / capacity, 0.0, 1.0) : (furnace.fuel > 0 ? 1 : 0);
    Stand(ctx, 0, 10, furnace.age);

    // Half width, body height, half width of the mouth, mouth height and chimney length. Level 0
    // gives 34, 64, 17, 22 and 36; level 3 gives 52, 94, 26, 28 and 54.
    const double o = 6 * e + 34, H = 10 * e + 64, L = 3 * e + 17, M = 2 * e + 22, chimney = 6 * e + 36;
    Ellipse(ctx, 4, 4, o + 24, 2 * e + 16, ShadowColour(0.22));
    Ellipse(ctx, 0, 0, o + 16, 2 * e + 14, Hex(0x9A9384));
    // An even number of stones lets the two shades alternate right round the ring, with no equal
    // pair where it closes.
    for (int i = 0; i < 14; ++i) {
        const double a = 2 * kPi * i / 14;
        Ellipse(ctx, std::cos(a) * (o + 12), std::sin(a) * (2 * e + 11), 9, 5.5, Hex(i % 2 == 1 ? 0x857E70 : 0xA9A293));
    }
    RRect(ctx, -o, -H, 2 * o, H, 16, Hex(0x34403E));
    // Shade on the right side, from 0.3 to 1 of the half width. Its outer corners use the body's
    // radius of 16 so that it doesn't stick out.
    RRect4(ctx, 0.3 * o, -H, 0.7 * o, H, 0, 16, 16, 0, Rgba(0, 0, 0, 0.2));
    SetFill(ctx, Hex(e >= 3 ? 0xDEA74B : 0x57635F));
    ctx.FillRect(-o, -0.74 * H, 2 * o, 5);
    ctx.FillRect(-o, -0.26 * H, 2 * o, 5);
    Ellipse(ctx, 0, -H, o, 9, Hex(0x45524F));
    // The chimney's foot lands at 2 - H for every level, 2 units inside the body, so no gap opens
    // as both grow.
    RRect(ctx, -8, -H - 34 - 6 * e, 16, chimney, 3, Hex(0x2B3634));
    RRect(ctx, -11, -H - 39 - 6 * e, 22, 7, 2, Hex(0x3E4A48));
    Ellipse(ctx, -0.4 * o, -H - 3, 0.35 * o, 4, kSnow);

    // The mouth is centred on the body's half height: at level 0 it runs from -43 down to -21.
    const double Y = -H / 2 - M / 2, foot = Y + M;
    RRect4(ctx, -L, Y, 2 * L, M, M / 2, M / 2, 4, 4, Hex(0x21160F));
    if (furnace.fuel > 0) {
        // Flame height is the mouth height times a flicker of 0.7 to 1 and a fuel share of 0.55 to
        // 1. The square root keeps a low fire visible: a quarter of the fuel still gives 0.775.
        const double S = (0.85 + 0.08 * std::sin(17 * t) + 0.07 * std::sin(9.3 * t)) * (0.55 + 0.45 * std::sqrt(f)) * M;
        Gradient g = Gradient::Linear(0, foot, 0, foot - S);
        g.AddColorStop(0, Palette.fireCore).AddColorStop(0.5, Palette.fireMid).AddColorStop(1, Palette.fireTip);
        ctx.SetFillStyle(Paint::FromGradient(g));
        ctx.BeginPath();
        ctx.MoveTo(4 - L, foot);
        // Seven points make the ragged upper edge, 4 units clear of the mouth's sides. Each stands
        // between 0.55 and 1 of the flame height, and the step of 1.7 in phase keeps them from
        // moving together.
        for (int j = 0; j <= 6; ++j)
            ctx.LineTo(4 - L + (2 * L - 8) * j / 6, foot - (0.55 + 0.45 * std::fabs(std::sin(1.7 * j + 6 * t))) * S);
        ctx.LineTo(L - 4, foot);
        ctx.ClosePath();
        ctx.Fill();
    } else {
        // With no fuel left a strip of embers pulses between 0.1 and 0.7 alpha.
        RRect(ctx, 5 - L, foot - 7, 2 * L - 10, 5, 2, WithAlpha(Palette.fireTip, 0.4 + 0.3 * std::sin(5 * t)));
    }
    ctx.Restore();
}

void Banner(Context& ctx, double x, double y, double time) {
    const int index = Palette.bannerIndex;
    // Index 0 means no banner. Leaving before Save keeps the state stack balanced.
    if (index == 0) return;
    const double w = 2.2 * std::sin(2.4 * time);
    ctx.Save();
    Translate(ctx, x, y);
    Ellipse(ctx, 2, 2, 10, 4, ShadowColour(0.2));
    RRect(ctx, -2.5, -128, 5, 128, 2, Hex(0x5B3626));
    Circle(ctx, 0, -130, 4, Hex(0xDEA74B));

    // One outline serves both the fill and the clip, so the trim follows the cloth as it sways.
    // The edge at the pole stays fixed and only points further out take a share of the sway. From
    // index 3 the cloth has a notched end; below that it narrows to a single tip at x 46.
    auto clothPath = [&] {
        ctx.BeginPath();
        ctx.MoveTo(2.5, -124);
        if (index >= 3) {
            ctx.LineTo(46, w - 124);
            ctx.LineTo(38, 0.75 * w - 109);
            ctx.LineTo(46, 0.5 * w - 94);
        } else {
            ctx.QuadraticCurveTo(23, w - 124, 46, w - 109);
            ctx.QuadraticCurveTo(23, 0.5 * w - 94, 2.5, -94);
        }
        ctx.LineTo(2.5, -94);
        ctx.ClosePath();
    };
    SetFill(ctx, Palette.bannerCloth);
    clothPath();
    ctx.Fill();

    // The trim stays on the cloth.
    ctx.Save();
    clothPath();
    ctx.Clip();
    SetFill(ctx, Palette.bannerTrim);
    if (index == 3) {
        FillStar(ctx, 20, 0.5 * w - 109, 8, 0);
    } else if (index == 4) {
        // The fourth stripe reaches x 47, past the cloth's edge at 46, and is cut by the clip.
        // Stripes further from the pole take more of the sway.
        for (int k = 0; k < 4; ++k) ctx.FillRect(6 + 12 * k, -123 + (0.2 * k + 0.3) * w, 5, 28);
    } else {
        ctx.FillRect(2.5, 0.4 * w - 110.5, 25.3, 3);
    }
    // The first Restore drops the clip, the second the banner's own position.
    ctx.Restore();
    ctx.Restore();
}

void CabinAt(Context& ctx, double x, double y, double age, int32_t lodged, bool lit) {
    Stand(ctx, x, y, age);
    const Rgba shadow = ShadowColour(51.0 / 255);
    RRect(ctx, -56, -10, 120, 18, 9, shadow);
    RRect(ctx, -50, -58, 100, 58, 5, Palette.cabinWall);
    SetFill(ctx, Palette.cabinPlank);
    for (double py : {-50.0, -40.0, -30.0, -20.0, -10.0}) ctx.FillRect(-50, py, 100, 2);
    RRect(ctx, -55, -60, 10, 62, 4, Palette.cabinPost);
    RRect(ctx, 45, -60, 10, 62, 4, Palette.cabinPost);
    RRect4(ctx, -12, -36, 24, 36, 12, 12, 0, 0, Palette.cabinDoor);
    Circle(ctx, 6, -18, 1.8, Hex(0xDEA74B));
    // Windows turn warm only when the lights are on and somebody lodges here.
    const bool glow = lit && lodged > 0;
    for (double wx : {-40.0, 23.0}) {
        RRect(ctx, wx, -44, 17, 15, 3, Hex(glow ? 0xF4C25E : 0xD8CDB4));
        Rect(ctx, wx + 7.5, -44, 2, 15, Palette.cabinDoor);
        // FillRect uses the current fill, so this crossbar has to follow directly after the
        // upright one.
        ctx.FillRect(wx, -37.5, 17, 2);
    }
    Rect(ctx, -63, -56, 126, 6, Hex(0xC9D9D7));
    Poly(ctx, {{-64, -54}, {64, -54}, {48, -98}, {-48, -98}}, kSnow);
    Poly(ctx, {{0, -98}, {48, -98}, {64, -54}, {0, -54}}, Hex(0xA0BEBE, 64.0 / 255));
    SetFill(ctx, Hex(0xE3F1F4));
    for (int x0 = -52; x0 <= 52; x0 += 13) {
        // fmod keeps the sign of its first argument, so the remainder runs from -2 to 2 and
        // icicles vary from 6 to 10 units. At x -26 the tip is at -40, at x 26 it is at -44.
        const double r = std::fmod(static_cast<double>(x0), 3.0);
        PolyPath(ctx, {{double(x0), -50}, {x0 + 5.0, -50}, {x0 + 2.5, -42 - r}});
        ctx.Fill();
    }
    RRect(ctx, 22, -116, 13, 24, 2, Hex(0x8E877A));
    RRect(ctx, 20, -119, 17, 5, 2.5, Hex(0xFFFFFF));
    ctx.Restore();
}

void TowerAt(Context& ctx, double x, double y, double age, bool lit, double time) {
    Stand(ctx, x, y, age);
    Ellipse(ctx, 6, 2, 42, 11, ShadowColour(51.0 / 255));
    RRect(ctx, -22, -126, 7, 120, 3, Hex(0x6E3E2B));
    RRect(ctx, 15, -126, 7, 120, 3, Hex(0x6E3E2B));
    SetStroke(ctx, Hex(0x7A4330));
    ctx.SetLineWidth(4);
    // All four braces go into one path and one stroke. They come after the rear legs and before
    // the front ones, which places them between the two.
    ctx.BeginPath();
    ctx.MoveTo(-28, -10), ctx.LineTo(26, -60);
    ctx.MoveTo(26, -10), ctx.LineTo(-28, -60);
    ctx.MoveTo(-28, -64), ctx.LineTo(26, -112);
    ctx.MoveTo(26, -64), ctx.LineTo(-28, -112);
    ctx.Stroke();
    RRect(ctx, -32, -128, 8, 130, 3, Hex(0x84492F));
    RRect(ctx, 24, -128, 8, 130, 3, Hex(0x84492F));
    SetFill(ctx, Hex(0x9C5D3D));
    ctx.FillRect(-5, -120, 3, 120);
    ctx.FillRect(5, -120, 3, 120);
    // Ten rungs, 12 units apart; the last falls exactly on -2 and is still drawn.
    for (double ry = -110; ry <= -2; ry += 12) ctx.FillRect(-5, ry, 13, 2.5);
    RRect(ctx, -42, -136, 84, 13, 4, Hex(0x9C5D3D));
    SetFill(ctx, Hex(0x7A4330));
    for (double px : {-40.0, -14.0, 12.0, 36.0}) ctx.FillRect(px, -156, 4, 22);
    ctx.FillRect(-42, -158, 84, 4);
    // The halo, with a radius of 12.5 to 15.5, comes before the lantern so that it lies behind it.
    if (lit) Circle(ctx, 0, -146, 14 + 1.5 * std::sin(6 * time), Hex(0xF4C25E, 89.0 / 255));
    RRect(ctx, -5, -152, 10, 12, 3, Hex(lit ? 0xF4C25E : 0xC9A35C));
    Rect(ctx, -50, -160, 100, 5, Hex(0xC9D9D7));
    Poly(ctx, {{-52, -158}, {52, -158}, {0, -196}}, kSnow);
    Poly(ctx, {{0, -196}, {52, -158}, {0, -158}}, Hex(0xA0BEBE, 64.0 / 255));
    ctx.Restore();
}

void ShedAt(Context& ctx, double x, double y, double age) {
    Stand(ctx, x, y, age);
    RRect(ctx, -50, -8, 112, 16, 8, ShadowColour(51.0 / 255));
    RRect(ctx, -44, -50, 88, 50, 4, Hex(0x8E5A3E));
    SetFill(ctx, Hex(0x74452F));
    for (double gx = -36; gx <= 41; gx += 11) ctx.FillRect(gx, -50, 2, 50);
    RRect4(ctx, -30, -40, 40, 40, 6, 6, 0, 0, Hex(0x4E2F21));
    struct Axe {
        double x, angle, handle, headX;
    };
    // Each axe is turned about the foot of its handle, so changing its angle leaves it standing on
    // the same spot.
    for (const Axe& a : {Axe{-18, -0.25, 30, -7}, Axe{-2, 0.2, 28, -2}}) {
        ctx.Save();
        Translate(ctx, a.x, -6);
        ctx.Rotate(a.angle);
        Rect(ctx, -1.5, -a.handle, 3, a.handle, Hex(0x8B5A3A));
        RRect(ctx, a.headX, -a.handle - 2, 10, 7, 2, Hex(0xA7B1AE));
        ctx.Restore();
    }
    Rect(ctx, -52, -54, 104, 6, Hex(0xC9D9D7));
    Poly(ctx, {{-54, -52}, {54, -52}, {48, -76}, {-48, -66}}, kSnow);
    SetFill(ctx, Hex(0x6E4430));
    ctx.FillRect(52, -18, 4, 18);
    ctx.FillRect(72, -18, 4, 18);
    ctx.FillRect(50, -20, 28, 4);
    RRect(ctx, 46, -28, 36, 9, 4.5, Hex(0x8B5A3A));
    Ellipse(ctx, 80, -23.5, 3.2, 4.3, Hex(0xE2BF8F));
    ctx.Restore();
}

void TorchAt(Context& ctx, double x, double y, double age, double fuel, double capacity, double time, bool night) {
    const double t = time;
    Stand(ctx, x, y, age);
    Ellipse(ctx, 2, 1, 14, 5, ShadowColour(51.0 / 255));
    RRect(ctx, -3.5, -58, 7, 58, 3, Hex(0x6E3E2B));
    RRect(ctx, -7, -64, 14, 9, 3, Hex(0x4E2F21));
    // Burnt out needs both a capacity and no fuel. A torch with capacity 0 keeps no store and
    // burns whatever its fuel says.
    if (capacity > 0 && fuel <= 0) {
        RRect(ctx, -6, -70, 12, 8, 3, Hex(0x2E2C2A));
        // One puff runs from 0 to 1 in about 1.7 s, rising 26 units, growing from 3 to 8 and
        // fading out. The position shifts the phase, so torches 50 units apart smoke half a cycle
        // apart.
        const double u = Frac(0.01 * x + 0.6 * t);
        Circle(ctx, 3 * std::sin(6 * u), -76 - 26 * u, 3 + 5 * u, Hex(0xC8CECE, Clamp01(0.45 * (1 - u))));
        // This early way out must undo Stand's saved state itself.
        ctx.Restore();
        return;
    }
    // Flicker between 0.86 and 1.14, with x and y as phases so that neighbouring torches differ.
    // It scales only the upper points: the tip moves between about -76 and -100 while the base
    // stays at -64.
    const double w = 1 + 0.08 * std::sin(11 * t + x) + 0.06 * std::sin(6.7 * t + y);
    if (night) Circle(ctx, 0, -74, 22 * w, Hex(0xF4B450, 56.0 / 255));
    SetFill(ctx, Hex(0xDEA74B));
    ctx.BeginPath();
    ctx.MoveTo(-7, -64);
    ctx.QuadraticCurveTo(-8, -76 * w, 0, -88 * w);
    ctx.QuadraticCurveTo(8, -76 * w, 7, -64);
    ctx.ClosePath();
    ctx.Fill();
    SetFill(ctx, Hex(0xBB5336));
    ctx.BeginPath();
    ctx.MoveTo(-3.5, -64);
    ctx.QuadraticCurveTo(-4, -71 * w, 0, -77 * w);
    ctx.QuadraticCurveTo(4, -71 * w, 3.5, -64);
    ctx.ClosePath();
    ctx.Fill();
    Ellipse(ctx, 0, -64.5, 7.5, 2, Hex(0xFFFFFF));
    ctx.Restore();
}

void CookfireAt(Context& ctx, double x, double y, double age, bool night, double time) {
    Stand(ctx, x, y, age);
    RRect(ctx, -58, -10, 124, 18, 9, ShadowColour(51.0 / 255));
    RRect(ctx, -52, -54, 104, 54, 5, Hex(0xA06A45));
    SetFill(ctx, Hex(0x8A5838));
    for (double py : {-46.0, -36.0, -26.0, -16.0, -6.0}) ctx.FillRect(-52, py, 104, 2);
    RRect4(ctx, -40, -34, 22, 34, 11, 11, 0, 0, Hex(0x5B3626));
    RRect(ctx, 4, -42, 30, 18, 3, Hex(night ? 0xF4C25E : 0xD8CDB4));
    Rect(ctx, 18, -42, 2, 18, Hex(0x5B3626));
    Rect(ctx, -60, -58, 120, 6, Hex(0xC9D9D7));
    Poly(ctx, {{-62, -56}, {62, -56}, {40, -92}, {-40, -92}}, kSnow);
    RRect(ctx, -30, -112, 12, 22, 2, Hex(0x57635F));
    for (int i = 0; i < 3; ++i) {
        // Three puffs about a third of a cycle apart, so one is starting while another fades.
        const double p = Frac(0.33 * i + 0.6 * time);
        Circle(ctx, 4 * std::sin(6 * p + i) - 24, -116 - 34 * p, 5 + 8 * p, Hex(0xF0F4F4, Clamp01(0.7 * (1 - p))));
    }
    RRect(ctx, 50, -24, 30, 22, 8, Hex(0x3F4A48));
    Ellipse(ctx, 65, -24, 13, 4, Hex(0xDEA74B));
    ctx.Restore();
}

// Turns the canvas so that the road runs along x from its start, which lets the rest use only its
// length. Shadow, side beams and planks are laid in that order.
void Road(Context& ctx, double x0, double y0, double x1, double y1, double width) {
    const double W = width;
    const double l = std::hypot(x1 - x0, y1 - y0);
    ctx.Save();
    Translate(ctx, x0, y0);
    ctx.Rotate(std::atan2(y1 - y0, x1 - x0));
    RRect(ctx, -4, 4 - W / 2, l + 8, W, 6, ShadowColour(0.18));
    SetFill(ctx, Hex(0x6E4430));
    ctx.FillRect(0, 3 - W / 2, l, 4);
    ctx.FillRect(0, W / 2 - 7, l, 4);
    // Planks are 12 wide and start every 15 units, while the start is less than the length minus
    // 4. A road of length 7 gets none, one of 40 gets them at 4, 19 and 34.
    for (double A = 4; A < l - 4; A += 15) {
        // Dividing the start by the spacing gives the plank's number, 0, 1, 2 for starts of 4, 19
        // and 34, and odd numbers take the lighter wood.
        RRect(ctx, A, -W / 2, 12, W, 2.5, Hex(static_cast<int64_t>(std::floor(A / 15)) % 2 != 0 ? 0xA06A45 : 0x8E5A3E));
        Rect(ctx, A + 1, 1 - W / 2, 10, 2, Rgba(255, 255, 255, 0.55));
    }
    ctx.Restore();
}

// The run's building record keeps no clock of its own yet: a building stands at full size.
double BuildingAge(const Building& building) { return 1; }

// The run counts furnace levels from 1 and keeps no upgrade clock.
FurnaceLook FurnaceOf(const Sim& sim) { return FurnaceLook{std::max(0, sim.furnace_level - 1), 1, sim.fuel}; }

// Passes through FurnaceOf, so the run's level 1 is painted as level 0.
void CampFire(Context& ctx, const Sim& sim, double time) { CampFire(ctx, FurnaceOf(sim), time); }

void Cabin(Context& ctx, const Building& b, bool lit) { CabinAt(ctx, b.x, b.y, BuildingAge(b), b.residents, lit); }

void Tower(Context& ctx, const Building& b, bool lit, double time) { TowerAt(ctx, b.x, b.y, BuildingAge(b), lit, time); }

void Shed(Context& ctx, const Building& b) { ShedAt(ctx, b.x, b.y, BuildingAge(b)); }

// The record's cap decides whether the torch can burn out at all: left at 0, it burns on.
void Torch(Context& ctx, const Building& b, double time, bool night) {
    TorchAt(ctx, b.x, b.y, BuildingAge(b), b.fuel, b.cap, time, night);
}

void Cookfire(Context& ctx, const Building& b, bool night, double time) {
    CookfireAt(ctx, b.x, b.y, BuildingAge(b), night, time);
}

}  // namespace Nivo::Draw
