// Canvas fonts: the structural check, then what text drawing does with a font that passed
// it (glyph lookup, advances, kerning, rasterising and dilating glyphs).
#include <cstddef>
#include <cstdint>

#include "Engine/Canvas2D/Context.h"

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
    const int glyphs = font.info.numGlyphs < 16 ? font.info.numGlyphs : 16;
    for (int g = 0; g < glyphs; ++g) {
        RasterizeGlyph(font, MakeGlyphKey(0, g, 20, g & 3, 0), g, 20, g & 3, 0);
        if (g == 1) RasterizeGlyph(font, MakeGlyphKey(0, g, 12, 0, 1.5), g, 12, 0, 1.5);
    }
    return 0;
}
