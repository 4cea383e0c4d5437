// The pieces every rescue screen draws with: the easing curve, the font by weight, the sky,
// word wrapping, texts, circles, lines and boxes, the snow, the wide backdrop and the counters.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Rescue::Colour;

using Vorn::Canvas2D::Paint;

// The cubic Bezier ease through (0.25, 0.1) and (0.25, 1). The curve gives x and y by a parameter
// s, so Newton steps first find the s whose x is the input, then y is read there: x = 0.5 leads to
// s near 0.70 and returns about 0.80. Input outside 0 to 1 is clamped.
double EaseBezier(double x) {
    const double a = std::clamp(x, 0.0, 1.0);
    double s = a;
    for (int i = 0; i < 12; ++i) {
        const double slope = 3 * (1 - s) * (1 - s) * 0.25 + 3 * s * s * 0.75;
        if (std::fabs(slope) < 1e-9) break;
        const double X = 3 * (1 - s) * (1 - s) * s * 0.25 + 3 * (1 - s) * s * s * 0.25 + s * s * s;
        s = std::clamp(s - (X - a) / slope, 0.0, 1.0);
    }
    return 3 * (1 - s) * (1 - s) * s * 0.1 + 3 * (1 - s) * s * s + s * s * s;
}

// Weight 650 takes semibold and 500 regular. If the face isn't loaded c.font stays as it was,
// while the size changes either way.
void SetFontWeight(Vorn::Canvas2D::Context& c, int32_t weight, double size) {
    const int face = weight >= 800 ? Ui::FaceExtraBold : weight >= 700 ? Ui::FaceBold : weight >= 600 ? Ui::FaceSemibold : Ui::FaceRegular;
    if (face >= 0 && face < static_cast<int>(c.fonts.size())) c.font = face;
    c.fontSize = size;
}

namespace Rescue {

SkyLook SkyOf(int32_t kind, bool night) {
    const Draw::Sky sky = Draw::SkyPalette(kind, night);
    SkyLook look;
    look.top = sky.tone1;
    look.bottom = sky.tone2;
    look.backdrop = sky.tone3;
    // Snow falls at night and in the pale valleys.
    look.snowing = night || kind % 2 == 1;
    return look;
}

// Fills each line greedily, measuring with the context's current font, so weight and size must be
// set first. A word wider than the width gets a line of its own and isn't split; empty text gives
// no lines.
std::vector<std::string> WrapLines(Vorn::Canvas2D::Context& c, const std::string& text, double width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && c.MeasureText(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Draws the text and notes its box in screen coordinates in Said, which takes no more entries once
// it holds 512. Align 1 centres on x and 2 ends there; baseline 1 centres on y, 2 hangs below it,
// 3 sits above it.
void Say(Vorn::Canvas2D::Context& c, const std::string& text, double x, double y, const Colour& colour, int weight,
         double size, int align, int baseline) {
    SetFontWeight(c, weight, size);
    c.SetTextAlign(align);
    c.SetTextBaseline(baseline);
    c.SetFillStyle(Paint::Solid(colour));
    // SetFontWeight can leave an index with no font behind it; then nothing is drawn or noted.
    if (c.font < 0 || c.font >= static_cast<int>(c.fonts.size())) return;
    c.FillText(text, x, y);
    const double w = c.MeasureText(text);
    const double left = align == 1 ? x - w / 2 : align == 2 ? x - w : x;
    // Any other baseline counts as the letters' foot, with 0.8 of the size above it: size 20 at y
    // = 100 spans 84 to 104.
    const double top = baseline == 1 ? y - size / 2 : baseline == 2 ? y : baseline == 3 ? y - size : y - 0.8 * size;
    const Vorn::Canvas2D::Point a = Vorn::Canvas2D::Apply(c.transform, left, top);
    const Vorn::Canvas2D::Point b = Vorn::Canvas2D::Apply(c.transform, left + w, top + size);
    if (Said.size() < 512) Said.push_back({text, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
}

// Only adds to the path; the caller begins it and fills or strokes. The MoveTo keeps a line from
// being drawn from the path's last point to the circle.
void Circle(Vorn::Canvas2D::Context& c, double x, double y, double r) {
    c.MoveTo(x + r, y);
    c.Ellipse(x, y, r, r, 0, 0, 2 * 3.14159265358979);
    c.ClosePath();
}

void FillCircle(Vorn::Canvas2D::Context& c, double x, double y, double r, const Colour& colour) {
    c.BeginPath();
    Circle(c, x, y, r);
    c.SetFillStyle(Paint::Solid(colour));
    c.Fill();
}

void StrokeCircle(Vorn::Canvas2D::Context& c, double x, double y, double r, const Colour& colour, double width) {
    c.BeginPath();
    Circle(c, x, y, r);
    c.SetStrokeStyle(Paint::Solid(colour));
    c.SetLineWidth(width);
    c.Stroke();
}

void Line(Vorn::Canvas2D::Context& c, double x0, double y0, double x1, double y1, const Colour& colour, double width) {
    c.BeginPath();
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
    c.SetStrokeStyle(Paint::Solid(colour));
    c.SetLineWidth(width);
    c.Stroke();
}

void FillRect(Vorn::Canvas2D::Context& c, double x, double y, double w, double h, const Colour& colour) {
    c.SetFillStyle(Paint::Solid(colour));
    c.FillRect(x, y, w, h);
}


// Where a flake stands depends only on its index and the screen size; t changes just its opacity,
// between 0.2 and 0.5, so flakes twinkle in place. W and H must not be zero, being fmod divisors.
void SnowFall(Vorn::Canvas2D::Context& c, double W, double H, double t) {
    for (int i = 0; i < 60; ++i) {
        const double a = std::clamp((std::fabs(std::sin(i + 1.3 * t)) * 0.6 + 0.4) * 0.5, 0.0, 1.0);
        FillCircle(c, std::fmod(97.3 * i, W), std::fmod(53.1 * i, H), i % 4 == 0 ? 1.6 : 1, Hex("FFFCF0", a));
    }
}

Colour Hex(const char* rgb, double alpha) { return Colour::FromHex(rgb, alpha); }

namespace {

// t = 0 gives a and 1 gives b; the result is opaque whatever the alpha of either.
Colour Mix(const Colour& a, const Colour& b, float t) {
    return Colour::Floats(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1);
}

// A ridge line across the width: a few slow waves over a base height, all in screen fractions.
double Ridge(double u, double base, double rise, double phase) {
    // The waves sum to 0..1, so with base 0.7 and rise 0.24 the line stays between 0.46 and 0.70
    // of the height.
    return base - rise * (0.5 + 0.3 * std::sin(u * 6.3 + phase) + 0.2 * std::sin(u * 15.1 + 2.1 * phase));
}

void FillRidge(Vorn::Canvas2D::Context& c, double W, double H, double base, double rise, double phase, const Colour& colour) {
    c.BeginPath();
    c.MoveTo(0, H);
    for (int i = 0; i <= 96; ++i) c.LineTo(W * i / 96.0, H * Ridge(i / 96.0, base, rise, phase));
    c.LineTo(W, H);
    c.ClosePath();
    c.SetFillStyle(Paint::Solid(colour));
    c.Fill();
}

// A pine of three stacked tiers on a short trunk, standing at (x, y), h tall.
void Pine(Vorn::Canvas2D::Context& c, double x, double y, double h, const Colour& body, const Colour& snow) {
    FillRect(c, x - h * 0.04, y - h * 0.14, h * 0.08, h * 0.14, body);
    for (int tier = 0; tier < 3; ++tier) {
        // Tiers start 0.26 h apart but are 0.42 h tall, so each one covers the tip of the tier
        // below.
        const double base = y - h * (0.1 + 0.26 * tier), top = base - h * 0.42, half = h * (0.3 - 0.07 * tier);
        c.BeginPath();
        c.MoveTo(x - half, base);
        c.LineTo(x, top);
        c.LineTo(x + half, base);
        c.ClosePath();
        c.SetFillStyle(Paint::Solid(body));
        c.Fill();
        c.BeginPath();
        // At 0.35 of the way down the tier has 0.35 of its full width, so the cap's sides lie
        // along the tier's edges.
        c.MoveTo(x - half * 0.35, top + (base - top) * 0.35);
        c.LineTo(x, top);
        c.LineTo(x + half * 0.35, top + (base - top) * 0.35);
        c.ClosePath();
        c.SetFillStyle(Paint::Solid(snow));
        c.Fill();
    }
}

}  // namespace

// Paints back to front, so the order matters: sky, stars, moon, far ridge, near ridge, snow field,
// pines.
void WideBackdrop(Vorn::Canvas2D::Context& c, double W, double H, const SkyLook& sky) {
    FillRect(c, 0, 0, W, H, sky.backdrop);
    if (W <= H * 1.2) return;  // portrait and square screens keep the plain field
    const Colour back = sky.backdrop, light = sky.top, white = Hex("FFFCF0");
    c.SetFillStyle(Paint::FromGradient(Vorn::Canvas2D::Gradient::Linear(0, 0, 0, H * 0.7)
                                           .AddColorStop(0, back)
                                           .AddColorStop(1, Mix(back, light, 0.16f))));
    c.FillRect(0, 0, W, H);
    // Faint stars and a low moon in the sky's outer thirds.
    for (int i = 0; i < 70; ++i) {
        const double u = std::fmod(i * 0.754877, 1.0), v = std::fmod(i * 0.569840, 1.0) * 0.55;
        if (std::fabs(u - 0.5) < 0.2) continue;
        FillCircle(c, W * u, H * v, H * (i % 5 == 0 ? 0.0022 : 0.0013), Mix(back, white, i % 3 ? 0.35f : 0.6f));
    }
    // The faint discs overlap, so the glow grows stronger toward the moon.
    for (int ring = 4; ring >= 1; --ring) FillCircle(c, W * 0.16, H * 0.2, H * (0.05 + 0.018 * ring), Hex("FFFCF0", 0.025));
    FillCircle(c, W * 0.16, H * 0.2, H * 0.05, Mix(back, white, 0.55f));
    FillRidge(c, W, H, 0.7, 0.24, 0.4, Mix(back, light, 0.16f));
    FillRidge(c, W, H, 0.8, 0.14, 2.3, Mix(back, light, 0.28f));
    // The snow field the pines stand in.
    c.SetFillStyle(Paint::FromGradient(Vorn::Canvas2D::Gradient::Linear(0, H * 0.84, 0, H)
                                           .AddColorStop(0, Mix(back, white, 0.22f))
                                           .AddColorStop(1, Mix(back, white, 0.12f))));
    c.BeginPath();
    c.MoveTo(0, H);
    for (int i = 0; i <= 48; ++i) c.LineTo(W * i / 48.0, H * (0.86 - 0.02 * std::sin(i * 0.7)));
    c.LineTo(W, H);
    c.ClosePath();
    c.Fill();
    const Colour body = Mix(back, Hex("000000"), 0.35f), snow = Mix(back, white, 0.3f);
    const double unit = H / 100;
    for (int i = 0; i < 28; ++i) {
        // Two groves, thick at the screen's sides and thinning toward the middle.
        const double u = std::fmod(i * 0.618034, 1.0), side = i % 2 ? 1 - 0.42 * u * u : 0.42 * u * u;
        const double h = unit * (9 + 7 * std::fmod(i * 0.37, 1.0)) * (1.1 - 0.5 * u);
        Pine(c, W * side, H * (0.86 + 0.1 * std::fmod(i * 0.53, 1.0)), h, body, snow);
    }
}

// 400 on the shorter side is scale 1; 320 is held at 0.9 and 720 at 1.45.
double UiScaleOf(double w, double h) { return std::clamp(std::min(w, h) / 400, 0.9, 1.45); }

std::string ClockText(double remaining) {
    // Rounds up, so 59.2 shows 1:00 and 0:00 appears only at the end; the 1e-9 keeps a rounding
    // trace above 60 from showing 1:01.
    const int32_t seconds = static_cast<int32_t>(std::ceil(std::max(0.0, remaining) - 1e-9));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", std::max(0, seconds) / 60, std::max(0, seconds) % 60);
    return buf;
}

// Rounds down: 2 of 3 is 66. More than needed stays at 100, and a need under 1 counts as done.
int32_t NailsPercent(int32_t removed, int32_t need) { return need < 1 ? 100 : std::min(100, removed * 100 / need); }

}  // namespace Rescue

}  // namespace Nivo
