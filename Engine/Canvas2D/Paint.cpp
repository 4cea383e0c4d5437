#include "Engine/Canvas2D/Paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Vorn::Canvas2D {

float QuantizeAlpha(double alpha) {
    if (std::isnan(alpha)) return 0.0f;
    alpha = std::clamp(alpha, 0.0, 1.0);
    return static_cast<float>(std::round(alpha * 255.0) / 255.0);
}

Rgba::Rgba(int red, int green, int blue, double alpha)
    : r(red / 255.0f), g(green / 255.0f), b(blue / 255.0f), a(QuantizeAlpha(alpha)) {}

Rgba Rgba::Floats(float red, float green, float blue, float alpha) {
    Rgba c;
    c.r = red;
    c.g = green;
    c.b = blue;
    c.a = alpha;
    return c;
}

Rgba Rgba::FromHex(const char* text, double alpha) {
    unsigned long value = 0;
    if (text) {
        if (*text == '#') ++text;
        value = std::strtoul(text, nullptr, 16);
    }
    return Rgba(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>(value & 0xFF), alpha);
}

Gradient Gradient::Linear(double x0, double y0, double x1, double y1) {
    Gradient g;
    g.x0 = x0;
    g.y0 = y0;
    g.x1 = x1;
    g.y1 = y1;
    return g;
}

Gradient Gradient::Radial(double x0, double y0, double r0, double x1, double y1, double r1) {
    Gradient g;
    g.radial = true;
    g.x0 = x0;
    g.y0 = y0;
    g.r0 = r0;
    g.x1 = x1;
    g.y1 = y1;
    g.r1 = r1;
    return g;
}

Gradient& Gradient::AddColorStop(double offset, const Rgba& color) {
    stops.push_back({static_cast<float>(offset), color});
    return *this;
}

Paint Paint::Solid(const Rgba& color) {
    Paint p;
    p.color = color;
    return p;
}

Paint Paint::FromGradient(const Gradient& gradient) {
    Paint p;
    p.kind = kGradient;
    p.gradient = std::make_shared<const Gradient>(gradient);
    return p;
}

Paint Paint::Pattern(int image) {
    Paint p;
    p.kind = kPattern;
    p.image = image;
    return p;
}

namespace {

int KeyChannel(float x) { return static_cast<int>(x * 255 + 0.5); }

uint8_t TexelByte(double v) {
    // Channels are not clamped in Rgba, so keep the byte from wrapping.
    return static_cast<uint8_t>(std::clamp(std::round(v * 255.0), 0.0, 255.0));
}

}  // namespace

std::string RampKey(const Gradient& gradient) {
    std::string key;
    char part[96];
    for (const ColorStop& s : gradient.stops) {
        std::snprintf(part, sizeof part, "%.4f:%d,%d,%d,%d;", s.offset, KeyChannel(s.color.r),
                      KeyChannel(s.color.g), KeyChannel(s.color.b), KeyChannel(s.color.a));
        key += part;
    }
    return key;
}

RampRow MakeRampRow(const Gradient& gradient) {
    std::vector<ColorStop> stops = gradient.stops;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const ColorStop& x, const ColorStop& y) { return x.offset < y.offset; });
    RampRow row{};
    for (int j = 0; j < kRampTexels; ++j) {
        float l = j / 255.0f;
        Rgba c;
        if (stops.empty()) {
            c = Rgba::Floats(0, 0, 0, 0);
        } else if (l <= stops.front().offset) {
            c = stops.front().color;
        } else if (l >= stops.back().offset) {
            c = stops.back().color;
        } else {
            size_t k = 1;
            while (k < stops.size() && !(l <= stops[k].offset)) ++k;
            float o0 = stops[k - 1].offset, o1 = stops[k].offset;
            float f = o0 < o1 ? (l - o0) / (o1 - o0) : 1.0f;
            const Rgba& a = stops[k - 1].color;
            const Rgba& b = stops[k].color;
            c = Rgba::Floats(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
                             a.a + (b.a - a.a) * f);
        }
        uint8_t* t = &row[j * 4];
        t[0] = TexelByte(double(c.r) * c.a);
        t[1] = TexelByte(double(c.g) * c.a);
        t[2] = TexelByte(double(c.b) * c.a);
        t[3] = TexelByte(c.a);
    }
    return row;
}

}  // namespace Vorn::Canvas2D
