#include "Engine/Canvas2D/Paint.h"

#include "Engine/Platform/Cpu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
    // Room for the usual few stops at once, not one growth a stop.
    if (stops.capacity() == 0) stops.reserve(4);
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

RampRow MakeRampRowPlain(const Gradient& gradient) {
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

namespace {

// Each texel's place along the ramp, j / 255 in floats, as the plain loop computes it.
struct TexelLevels {
    alignas(16) float at[kRampTexels];
    constexpr TexelLevels() : at{} {
        for (int j = 0; j < kRampTexels; ++j) at[j] = j / 255.0f;
    }
};
constexpr TexelLevels kLevels;

constexpr size_t kFastStops = 16;

// The four channels of each texel before premultiplying, one array a channel.
struct TexelColours {
    alignas(16) float r[kRampTexels], g[kRampTexels], b[kRampTexels], a[kRampTexels];
    void Set(int j0, int j1, const Rgba& c) {
        for (int j = j0; j < j1; ++j) r[j] = c.r, g[j] = c.g, b[j] = c.b, a[j] = c.a;
    }
};

// Texels j0..j1 between stops p and q: the same float operations as the plain loop, four
// texels at a time where SSE2 is there (always on x86-64) and the rest one by one.
void Blend(TexelColours& out, int j0, int j1, const ColorStop& p, const ColorStop& q) {
    const float o0 = p.offset, o1 = q.offset;
    const bool apart = o0 < o1;
    const float span = o1 - o0;
    const Rgba &a = p.color, &b = q.color;
    const float dr = b.r - a.r, dg = b.g - a.g, db = b.b - a.b, da = b.a - a.a;
    int j = j0;
#if defined(__SSE2__)
    const __m128 vo0 = _mm_set1_ps(o0), vspan = _mm_set1_ps(span), one = _mm_set1_ps(1.0f);
    const __m128 ar = _mm_set1_ps(a.r), ag = _mm_set1_ps(a.g), ab = _mm_set1_ps(a.b), aa = _mm_set1_ps(a.a);
    const __m128 vdr = _mm_set1_ps(dr), vdg = _mm_set1_ps(dg), vdb = _mm_set1_ps(db), vda = _mm_set1_ps(da);
    for (; j + 4 <= j1; j += 4) {
        const __m128 f = apart ? _mm_div_ps(_mm_sub_ps(_mm_loadu_ps(kLevels.at + j), vo0), vspan) : one;
        _mm_storeu_ps(out.r + j, _mm_add_ps(ar, _mm_mul_ps(vdr, f)));
        _mm_storeu_ps(out.g + j, _mm_add_ps(ag, _mm_mul_ps(vdg, f)));
        _mm_storeu_ps(out.b + j, _mm_add_ps(ab, _mm_mul_ps(vdb, f)));
        _mm_storeu_ps(out.a + j, _mm_add_ps(aa, _mm_mul_ps(vda, f)));
    }
#endif
    for (; j < j1; ++j) {
        const float f = apart ? (kLevels.at[j] - o0) / span : 1.0f;
        out.r[j] = a.r + dr * f, out.g[j] = a.g + dg * f, out.b[j] = a.b + db * f, out.a[j] = a.a + da * f;
    }
}

// TexelByte of each premultiplied channel, packed into the row.
void Premultiply(const TexelColours& c, uint8_t* row) {
    int j = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(255.0), half = _mm_set1_pd(0.5), unit = _mm_set1_pd(1.0);
    // Two texels of one channel: the clamp as TexelByte writes it (max and min return their
    // second operand for NaN, as the conditionals do), then the halves rounded up.
    auto bytes = [&](__m128d v) {
        __m128d x = _mm_mul_pd(v, top);
        x = _mm_min_pd(_mm_max_pd(x, zero), top);
        const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(x));
        return _mm_cvttpd_epi32(_mm_add_pd(whole, _mm_and_pd(_mm_cmpge_pd(_mm_sub_pd(x, whole), half), unit)));
    };
    auto two = [](const float* p) { return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))); };
    for (; j + 2 <= kRampTexels; j += 2) {
        const __m128d alpha = two(c.a + j);
        __m128i packed = bytes(_mm_mul_pd(two(c.r + j), alpha));
        packed = _mm_or_si128(packed, _mm_slli_epi32(bytes(_mm_mul_pd(two(c.g + j), alpha)), 8));
        packed = _mm_or_si128(packed, _mm_slli_epi32(bytes(_mm_mul_pd(two(c.b + j), alpha)), 16));
        packed = _mm_or_si128(packed, _mm_slli_epi32(bytes(alpha), 24));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + 4 * j), packed);
    }
#endif
    for (; j < kRampTexels; ++j) {
        uint8_t* t = &row[j * 4];
        t[0] = TexelByte(double(c.r[j]) * c.a[j]);
        t[1] = TexelByte(double(c.g[j]) * c.a[j]);
        t[2] = TexelByte(double(c.b[j]) * c.a[j]);
        t[3] = TexelByte(c.a[j]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VORN_WIDE_RAMP 1

bool wideRamp = true;

// Blend eight texels at a time (the same operations), the rest as Blend does them.
__attribute__((target("avx2"))) void BlendWide(TexelColours& out, int j0, int j1, const ColorStop& p, const ColorStop& q) {
    const float o0 = p.offset, o1 = q.offset;
    const bool apart = o0 < o1;
    const Rgba &a = p.color, &b = q.color;
    const __m256 vo0 = _mm256_set1_ps(o0), vspan = _mm256_set1_ps(o1 - o0), one = _mm256_set1_ps(1.0f);
    const __m256 ar = _mm256_set1_ps(a.r), ag = _mm256_set1_ps(a.g), ab = _mm256_set1_ps(a.b), aa = _mm256_set1_ps(a.a);
    const __m256 dr = _mm256_set1_ps(b.r - a.r), dg = _mm256_set1_ps(b.g - a.g), db = _mm256_set1_ps(b.b - a.b),
                 da = _mm256_set1_ps(b.a - a.a);
    int j = j0;
    for (; j + 8 <= j1; j += 8) {
        const __m256 f = apart ? _mm256_div_ps(_mm256_sub_ps(_mm256_loadu_ps(kLevels.at + j), vo0), vspan) : one;
        _mm256_storeu_ps(out.r + j, _mm256_add_ps(ar, _mm256_mul_ps(dr, f)));
        _mm256_storeu_ps(out.g + j, _mm256_add_ps(ag, _mm256_mul_ps(dg, f)));
        _mm256_storeu_ps(out.b + j, _mm256_add_ps(ab, _mm256_mul_ps(db, f)));
        _mm256_storeu_ps(out.a + j, _mm256_add_ps(aa, _mm256_mul_ps(da, f)));
    }
    _mm256_zeroupper();
    Blend(out, j, j1, p, q);
}

// Premultiply four texels at a time.
__attribute__((target("avx2"))) void PremultiplyWide(const TexelColours& c, uint8_t* row) {
    const __m256d zero = _mm256_setzero_pd(), top = _mm256_set1_pd(255.0), half = _mm256_set1_pd(0.5);
    // After the clamp, x's whole part plus one where its fraction is at least a half is the
    // truncation of x + 0.5 where x >= 0.5 (x and 0.5 are multiples of x's unit in the last
    // place, so the sum is exact unless it reaches the next power of two, which is a whole number
    // at most half away), and 0 below.
    auto bytes = [&](__m256d v) __attribute__((target("avx2"))) {
        __m256d x = _mm256_mul_pd(v, top);
        x = _mm256_min_pd(_mm256_max_pd(x, zero), top);
        return _mm256_cvttpd_epi32(_mm256_and_pd(_mm256_cmp_pd(x, half, _CMP_GE_OQ), _mm256_add_pd(x, half)));
    };
    for (int j = 0; j < kRampTexels; j += 4) {
        const __m256d alpha = _mm256_cvtps_pd(_mm_load_ps(c.a + j));
        __m128i packed = bytes(_mm256_mul_pd(_mm256_cvtps_pd(_mm_load_ps(c.r + j)), alpha));
        packed = _mm_or_si128(packed, _mm_slli_epi32(bytes(_mm256_mul_pd(_mm256_cvtps_pd(_mm_load_ps(c.g + j)), alpha)), 8));
        packed = _mm_or_si128(packed, _mm_slli_epi32(bytes(_mm256_mul_pd(_mm256_cvtps_pd(_mm_load_ps(c.b + j)), alpha)), 16));
        packed = _mm_or_si128(packed, _mm_slli_epi32(bytes(alpha), 24));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * j), packed);
    }
    _mm256_zeroupper();
}
#endif

}  // namespace

void MakeRampRowInto(const Gradient& gradient, uint8_t* texels) {
    const std::vector<ColorStop>& stops = gradient.stops;
    const size_t n = stops.size();
    // Stops already in order and free of NaN are what the stable sort leaves them; anything else
    // (and long lists) takes the plain loop.
    bool plain = n == 0 || n > kFastStops;
    for (size_t i = 0; i < n && !plain; ++i)
        plain = std::isnan(stops[i].offset) || (i > 0 && stops[i].offset < stops[i - 1].offset);
    if (plain) {
        const RampRow row = MakeRampRowPlain(gradient);
        std::memcpy(texels, row.data(), row.size());
        return;
    }

    // In order, the plain loop's texels fall into runs: the first stop's colour while the level
    // is at most the first offset, then for each pair of stops the levels up to the second
    // offset, and the last stop's colour from the last offset on.
    TexelColours c;
    const float first = stops.front().offset, last = stops.back().offset;
    int j = 0;
    while (j < kRampTexels && kLevels.at[j] <= first) ++j;
    c.Set(0, j, stops.front().color);
    int end = kRampTexels;
    while (end > j && kLevels.at[end - 1] >= last) --end;
    c.Set(end, kRampTexels, stops.back().color);
    for (size_t k = 1; k < n && j < end; ++k) {
        int stop = j;
        while (stop < end && kLevels.at[stop] <= stops[k].offset) ++stop;
#ifdef VORN_WIDE_RAMP
        if (wideRamp && Vorn::Cpu::HasAvx2()) {
            BlendWide(c, j, stop, stops[k - 1], stops[k]);
            j = stop;
            continue;
        }
#endif
        Blend(c, j, stop, stops[k - 1], stops[k]);
        j = stop;
    }
#ifdef VORN_WIDE_RAMP
    if (wideRamp && Vorn::Cpu::HasAvx2()) {
        PremultiplyWide(c, texels);
        return;
    }
#endif
    Premultiply(c, texels);
}

RampRow MakeRampRow(const Gradient& gradient) {
    RampRow row;
    MakeRampRowInto(gradient, row.data());
    return row;
}

void UseWideRampRows(bool on) {
#ifdef VORN_WIDE_RAMP
    wideRamp = on;
#else
    (void)on;
#endif
}

}  // namespace Vorn::Canvas2D
