#pragma once
// Fonts loaded for canvas text, and the UTF-8 decoding of the text drawn with them.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Canvas2D/StbTrueType.h"

namespace Vorn::Canvas2D {

// Read-only after loading except for the glyph index cache (main thread only), so the
// glyph worker can read data and info at any time.
struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int unitsPerEm = 2048;
    int typoAscender = 0;
    int typoDescender = 0;
    std::unordered_map<uint32_t, int> glyphIndexCache;

    // 0 when the font has no glyph for the code point.
    int GlyphIndex(uint32_t codePoint);
    // hmtx advance and kerning, in font units.
    int Advance(int glyph) const;
    int Kern(int previous, int glyph) const;
};

// Parses a whole font file; false when it is no font stb_truetype can read.
bool ParseFont(Font& font);

// No validation: short sequences fall to shorter forms, stray bytes are their own values.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace Vorn::Canvas2D
