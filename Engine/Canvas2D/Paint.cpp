#include "Engine/Canvas2D/Paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// std::clamp(std::round(v * 255), 0, 255) as a byte, with the clamp first: the same byte for
// every v (NaN gives 0 either way), without the library call or a branch.
inline uint8_t TexelByte(double v) {
    double x = v * 255.0;
    x = x > 0 ? x : 0;
    x = x < 255 ? x : 255;
    const int whole = static_cast<int>(x);
    return static_cast<uint8_t>(whole + static_cast<int>(x - whole >= 0.5));  // halves up, as round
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

void RampKeyBytes(const Gradient& gradient, std::string& key) {
    key.clear();
    for (const ColorStop& s : gradient.stops) {
        // "%.4f" prints the offset's exact value rounded to four places, ties to even. A float
        // times 10000 is exact in a double, so the digits are those of the nearest whole number
        // to it (ties to even) and the sign; infinities and NaNs print their sign and a word.
        const double scaled = double(s.offset) * 10000.0;
        const uint8_t kind = std::isnan(s.offset) ? 2 : std::isinf(s.offset) ? 1 : 0;
        const uint8_t negative = std::signbit(s.offset) ? 1 : 0;
        const double digits = kind == 0 ? std::nearbyint(std::fabs(scaled)) : 0.0;
        const int32_t channels[4] = {KeyChannel(s.color.r), KeyChannel(s.color.g), KeyChannel(s.color.b),
                                     KeyChannel(s.color.a)};
        char part[2 + sizeof digits + sizeof channels];
        part[0] = static_cast<char>(kind);
        part[1] = static_cast<char>(negative);
        std::memcpy(part + 2, &digits, sizeof digits);
        std::memcpy(part + 2 + sizeof digits, channels, sizeof channels);
        key.append(part, sizeof part);
    }
}

RampRow MakeRampRow(const Gradient& gradient) {
    std::vector<ColorStop> stops = gradient.stops;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const ColorStop& x, const ColorStop& y) { return x.offset < y.offset; });
    RampRow row{};
    // The first stop at or past a texel only moves on from texel to texel, so the search goes on
    // from where the last texel's ended.
    size_t k = 1;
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
