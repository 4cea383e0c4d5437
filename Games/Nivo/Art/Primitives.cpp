// The palette of the worn looks, the six path primitives, the colour helpers and the tenths text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Games/Nivo/Art/ArtCommon.h"

namespace Nivo {

std::string FormatTenths(double x) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.1f", x);
    std::string text = buffer;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    // This test has to follow the cut above, because -0.04 prints as "-0.0" and only then becomes
    // "-0".
    if (text == "-0") text = "0";
    return text;
}

namespace Draw {

using namespace Art;

namespace {

// Fields that are not assigned here, such as coal and skyKind, keep what ArtPalette's own
// construction gives them.
ArtPalette DefaultPalette() {
    ArtPalette p;
    p.fireCore = Hex(0xF6D27A);
    p.fireMid = Hex(0xDEA74B);
    p.fireTip = Hex(0xBB5336);
    p.cabinWall = Hex(0x9C5D3D);
    p.cabinPlank = Hex(0x84492F);
    p.cabinPost = Hex(0x7A4330);
    p.cabinDoor = Hex(0x5B3626);
    p.bannerIndex = 0;
    p.bannerCloth = Hex(0x2874AE);
    p.bannerTrim = Hex(0xFAF5E6);
    p.coat = Hex(0xE2722A);
    p.hat = Hex(0x2874AE);
    p.coatPat = Hex(0xFAF5E6);
    return p;
}

}  // namespace

// Shared mutable state: LogPile and LogIcon read coal and Tree reads skyKind at the moment they
// draw, so a change shows from the next call on.
ArtPalette Palette = DefaultPalette();
// Index into a context's font list. While it is -1, Bubble keeps the font the context already has.
int32_t UiFont = -1;

// Replaces the whole struct, so fields that DefaultPalette never names are reset as well.
void InitPalette() { Palette = DefaultPalette(); }

// Starts a new path, dropping the caller's, and paints nothing. The path stays current, so the
// caller can fill, stroke or clip with it.
void RoundRectPath(Context& ctx, double x, double y, double w, double h, double r) {
    ctx.BeginPath();
    ctx.RoundRectRadius(x, y, w, h, r);
}

void RoundRectPathRadii(Context& ctx, double x, double y, double w, double h, double tl, double tr, double br,
                        double bl) {
    // Corners run clockwise from the top left, the same order as the parameters.
    double radii[4] = {tl, tr, br, bl};
    ctx.BeginPath();
    ctx.RoundRect(x, y, w, h, radii);
}

void FillEllipse(Context& ctx, double x, double y, double rx, double ry) {
    ctx.BeginPath();
    ctx.Ellipse(x, y, rx, ry, 0, 0, 2 * kPi);
    ctx.Fill();
}

void FillCircle(Context& ctx, double x, double y, double r) { FillEllipse(ctx, x, y, r, r); }

// Ten points 36 degrees apart alternate between R and 0.45 * R, so R = 40 gives tips at 40 and
// notches at 18. With y pointing down, the -kPi / 2 puts the first tip straight up when rotation
// is 0.
void FillStar(Context& ctx, double x, double y, double R, double rotation) {
    // Most stars are upright: adding a zero of either sign leaves each angle as it is, so their
    // cosines and sines are worked out once (at run time, by the same calls).
    struct Upright {
        bool ready = false;
        double cos[10], sin[10];
    };
    // One table per thread, so filling it needs no lock.
    static thread_local Upright upright;
    // Keep the order of these operations: another grouping could change the last bits of an angle,
    // and the points are compared bit for bit with this formula in the tests.
    auto angleOf = [rotation](int k) { return k * kPi / 5 + rotation - kPi / 2; };
    const bool zero = rotation == 0;
    if (zero && !upright.ready) {
        for (int k = 0; k < 10; ++k) {
            upright.cos[k] = std::cos(angleOf(k));
            upright.sin[k] = std::sin(angleOf(k));
        }
        upright.ready = true;
    }
    ctx.BeginPath();
    for (int k = 0; k < 10; ++k) {
        const double angle = angleOf(k);
        const double radius = k % 2 == 0 ? R : 0.45 * R;
        const double ca = zero ? upright.cos[k] : std::cos(angle), sa = zero ? upright.sin[k] : std::sin(angle);
        const double px = x + ca * radius, py = y + sa * radius;
        if (k == 0)
            ctx.MoveTo(px, py);
        else
            ctx.LineTo(px, py);
    }
    ctx.ClosePath();
    ctx.Fill();
}

void FillRoundRect(Context& ctx, double x, double y, double w, double h, double r) {
    RoundRectPath(ctx, x, y, w, h, r);
    ctx.Fill();
}

// The colour stays set as the context's fill style after the call; nothing is saved or restored
// here.
void FillRoundRect(Context& ctx, double x, double y, double w, double h, double r, const Rgba& colour) {
    ctx.SetFillStyle(Vorn::Canvas2D::Paint::Solid(colour));
    FillRoundRect(ctx, x, y, w, h, r);
}

void StrokeRoundRect(Context& ctx, double x, double y, double w, double h, double r, const Rgba& colour, double width) {
    ctx.SetStrokeStyle(Vorn::Canvas2D::Paint::Solid(colour));
    ctx.SetLineWidth(width);
    RoundRectPath(ctx, x, y, w, h, r);
    ctx.Stroke();
}

void FillCircle(Context& ctx, double x, double y, double r, const Rgba& colour) {
    ctx.SetFillStyle(Vorn::Canvas2D::Paint::Solid(colour));
    FillCircle(ctx, x, y, r);
}

// Replaces the alpha instead of multiplying it: a colour at 0.5 faded to 0.4 ends at 0.4, not 0.2.
Rgba Faded(Rgba colour, double alpha) {
    colour.a = static_cast<float>(alpha);
    return colour;
}

// A negative amount scales each channel towards black, a positive one moves it towards white.
// Channel 42 with amount 0.18 gives 42 + 0.18 * 213 = 80.34, so 80. The result is opaque whatever
// alpha came in.
Rgba Shade(const Rgba& colour, double amount) {
    auto channel = [amount](float c) {
        const double v = std::round(static_cast<double>(c) * 255);
        const double shaded = amount < 0 ? v * (1 + amount) : v + amount * (255 - v);
        double out = std::floor(shaded + 0.5);
        // Written as a negated test so that NaN also lands on 0; converting NaN to int would be
        // undefined.
        if (!(out >= 0)) out = 0;
        if (out > 255) out = 255;
        return static_cast<int>(out);
    };
    return Rgba(channel(colour.r), channel(colour.g), channel(colour.b), 1);
}

// t is not clamped: from 0.2 to 0.6 with t = 2 the result is 1.0, and channels may leave the range
// 0 to 1. Alpha is mixed like the rest.
Rgba MixColor(const Rgba& a, const Rgba& b, double t) {
    auto mix = [t](float x, float y) {
        return static_cast<float>(static_cast<double>(x) + (static_cast<double>(y) - x) * t);
    };
    return Rgba::Floats(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
}

Rgba HsvColor(double hue, double saturation, double value) {
    const double chroma = saturation * value;
    // Hue counts in turns and wraps both ways: -1/3 becomes 2/3, so h6 is about 4, which is blue.
    const double h6 = (hue - std::floor(hue)) * 6;
    const double x = chroma * (1 - std::fabs(std::fmod(h6, 2) - 1));
    const double m = value - chroma;
    double r = 0, g = 0, b = 0;
    // A tiny negative hue can round to a full turn and give h6 = 6; the remainder brings that back
    // to sector 0.
    switch (static_cast<int>(h6) % 6) {
        case 0: r = chroma, g = x; break;
        case 1: r = x, g = chroma; break;
        case 2: g = chroma, b = x; break;
        case 3: g = x, b = chroma; break;
        case 4: r = x, b = chroma; break;
        default: r = chroma, b = x; break;
    }
    return Rgba::Floats(static_cast<float>(r + m), static_cast<float>(g + m), static_cast<float>(b + m), 1.0f);
}

// Rises from 0 to 1 and overshoots on the way: age 0.5 gives 1 - 0.338 + 0.425, about 1.088. Ages
// past 1 stay at 1.
double PopIn(double age) {
    const double g = std::clamp(age, 0.0, 1.0) - 1;  // a negative age would mirror
    return 1 + 2.70158 * g * g * g + 1.70158 * g * g;
}

}  // namespace Draw
}  // namespace Nivo
