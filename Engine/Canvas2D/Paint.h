#pragma once
// Colours, gradients and paints: the values callers say "what to paint with" in.
// Plain values without OpenGL; the gradient ramp texels are made here too.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorn::Canvas2D {

// Alpha clamped to 0..1 and rounded to a whole multiple of 1/255 (NaN gives 0).
float QuantizeAlpha(double alpha);

// A straight (not premultiplied) colour.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;

    Rgba() = default;
    // Channels 0..255 (not clamped), alpha through QuantizeAlpha.
    Rgba(int r, int g, int b, double alpha);
    // "#RRGGBB" or "RRGGBB", read as one hexadecimal number.
    static Rgba FromHex(const char* text, double alpha);
    // The four channels as they are.
    static Rgba Floats(float r, float g, float b, float a);
};

struct ColorStop {
    float offset = 0;
    Rgba color;
};

// Coordinates are user space, read under the transform current when the paint is drawn.
struct Gradient {
    bool radial = false;
    double x0 = 0, y0 = 0, r0 = 0;
    double x1 = 0, y1 = 0, r1 = 0;
    std::vector<ColorStop> stops;

    static Gradient Linear(double x0, double y0, double x1, double y1);
    static Gradient Radial(double x0, double y0, double r0, double x1, double y1, double r1);
    Gradient& AddColorStop(double offset, const Rgba& color);
};

// The fill or stroke style. Copies share one private copy of the gradient.
struct Paint {
    enum Kind : int32_t { kSolid = 0, kGradient = 1, kPattern = 2 };

    int32_t kind = kSolid;
    Rgba color = Rgba::Floats(0, 0, 0, 1);
    std::shared_ptr<const Gradient> gradient;
    int32_t image = -1;

    static Paint Solid(const Rgba& color);
    static Paint FromGradient(const Gradient& gradient);
    static Paint Pattern(int image);
};

// One row of the gradient ramp: 256 premultiplied RGBA8 texels.
constexpr int kRampTexels = 256;
using RampRow = std::array<uint8_t, kRampTexels * 4>;

// The text under which gradients with equal stops share one ramp row.
std::string RampKey(const Gradient& gradient);
// The same key as bytes, written to `key`: two are equal exactly when the two texts are, but
// they take no number formatting to make and are short to hash.
void RampKeyBytes(const Gradient& gradient, std::string& key);
RampRow MakeRampRow(const Gradient& gradient);
// The same texels written to texels (kRampTexels * 4 bytes).
void MakeRampRowInto(const Gradient& gradient, uint8_t* texels);
// The same texels texel by texel, as the reference the faster runs are checked against.
RampRow MakeRampRowPlain(const Gradient& gradient);
// Tests: false builds ramp rows the SSE2 way even where AVX2 is there (true by default).
void UseWideRampRows(bool on);

}  // namespace Vorn::Canvas2D
