// Canvas fonts: the structural check, then what text drawing does with a font that passed
// it (glyph lookup, advances, kerning, rasterising and dilating glyphs).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Canvas2D/StbTrueType.h"

using namespace Vorn::Canvas2D;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Font font;
    font.data.assign(data, data + size);
    if (!ParseFont(font)) return 0;
    static const uint32_t kCodes[] = {0x20, 0x41, 0x42, 0x61, 0xE9, 0x627, 0x4E2D, 0xFFFD, 0x1F600};
    int previous = -1;
    for (uint32_t code : kCodes) {
        int glyph = font.GlyphIndex(code);
        font.Advance(glyph);
        if (previous >= 0) font.Kern(previous, glyph);
        previous = glyph;
    }
    // A damaged font can give every glyph a box as large as the atlas takes and an outline of
    // thousands of edges, each crossing the whole box; rasterising is linear in pixels plus the
    // edges' lengths, but sixteen such glyphs under the sanitizers take longer than an input
    // may. Each input draws about one atlas-sized bitmap's worth, the dilated glyph first.
    int64_t work = 0;
    const auto draw = [&](int g, double size, int subpixel, double dilation) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const float scale = static_cast<float>(size / font.unitsPerEm);
        Stbtt::GetGlyphBitmapBoxSubpixel(&font.info, g, scale, scale, subpixel * 0.25f, 0, &x0, &y0, &x1, &y1);
        const int64_t w = std::max(x1 - x0, 0), h = std::max(y1 - y0, 0);
        work += w * h + Stbtt::GlyphVertexCount(&font.info, g) * (w + h);
        if (work > int64_t(kAtlasLimit) * kAtlasLimit) return;
        RasterizeGlyph(font, MakeGlyphKey(0, g, size, subpixel, dilation), g, size, subpixel, dilation);
    };
    const int glyphs = font.info.numGlyphs < 16 ? font.info.numGlyphs : 16;
    if (glyphs > 1) draw(1, 12, 0, 1.5);
    for (int g = 0; g < glyphs; ++g) draw(g, 20, g & 3, 0);
    return 0;
}
