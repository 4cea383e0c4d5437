#pragma once
// Fonts loaded for canvas text, and the UTF-8 decoding of the text drawn with them.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Canvas2D/StbTrueType.h"

namespace Vorn::Canvas2D {

// Read-only after loading except for the look-up caches (main thread only), so the glyph
// worker can read data and info at any time.
struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int unitsPerEm = 2048;
    int typoAscender = 0;
    int typoDescender = 0;
    std::unordered_map<uint32_t, int> glyphIndexCache;
    // Text measures each label several times while fitting it: the ASCII glyphs, every glyph's
    // advance and the kerning of pairs of low glyph numbers are kept as they are first read.
    static constexpr int kUnknown = INT32_MIN;
    static constexpr int kKernedGlyphs = 256;
    int asciiGlyphs[128];
    mutable std::vector<int> advances;
    mutable std::vector<int> kerns;
    // Widths measured before, by the size's and the letter spacing's bits and the text (fitting
    // a label measures the same texts frame after frame); emptied when full.
    static constexpr size_t kMaxMeasured = 4096, kMaxMeasuredBytes = 256;
    std::unordered_map<std::string, double> measured;
    std::string measureKey;

    Font() { std::fill(std::begin(asciiGlyphs), std::end(asciiGlyphs), kUnknown); }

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
// One code point of DecodeUtf8 at byte i, which moves past it.
inline uint32_t NextUtf8(const std::string& text, size_t& i) {
    const size_t n = text.size();
    auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(text[k])); };
    const uint32_t lead = at(i);
    if (lead >= 0xF0 && i + 3 < n) {
        const uint32_t code = (lead & 0x07) << 18 | (at(i + 1) & 0x3F) << 12 | (at(i + 2) & 0x3F) << 6 | (at(i + 3) & 0x3F);
        i += 4;
        return code;
    }
    if (lead >= 0xE0 && i + 2 < n) {
        const uint32_t code = (lead & 0x0F) << 12 | (at(i + 1) & 0x3F) << 6 | (at(i + 2) & 0x3F);
        i += 3;
        return code;
    }
    if (lead >= 0xC0 && i + 1 < n) {
        const uint32_t code = (lead & 0x1F) << 6 | (at(i + 1) & 0x3F);
        i += 2;
        return code;
    }
    i += 1;
    return lead;
}

}  // namespace Vorn::Canvas2D
