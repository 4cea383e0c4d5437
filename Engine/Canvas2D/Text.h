#pragma once
// Fonts loaded for canvas text, and the UTF-8 decoding of the text drawn with them.
#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Canvas2D/StbTrueType.h"

namespace Vorn::Canvas2D {

// Widths measured before, by the size's and the letter spacing's bits and the text. Fitting a
// label measures the same texts in the same order frame after frame, so they are kept in the
// order measured and the one after the last found is tried first. Emptied when full.
class MeasuredWidths {
public:
    static constexpr size_t kMax = 4096, kMaxTextBytes = 256;
    // The key being looked up: size, spacing and text.
    void Start(double size, double spacing, const std::string& text);
    // The width kept under the key started, or null.
    const double* Find();
    void Keep(double width);
    size_t Size() const { return items_.size(); }

private:
    struct Item {
        uint64_t hash = 0;
        uint32_t at = 0, size = 0;
        double width = 0;
    };
    bool Matches(const Item& item) const {
        return item.size == key_.size() && std::memcmp(keys_.data() + item.at, key_.data(), key_.size()) == 0;
    }
    size_t SlotOf(uint64_t hash) const;

    std::string key_;
    uint64_t hash_ = 0;
    std::vector<char> keys_;
    std::vector<Item> items_;
    std::vector<int32_t> slots_;
    size_t next_ = 0;
};

// Read-only after loading except for the look-up caches (main thread only), so the glyph
// worker can read data and info at any time.
struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int unitsPerEm = 2048;
    int typoAscender = 0;
    int typoDescender = 0;
    // Code points outside ASCII as they are first met; emptied when full (a text of every
    // script in turn costs look-ups again, not memory).
    static constexpr size_t kGlyphIndexCacheLimit = 4096;
    std::unordered_map<uint32_t, int> glyphIndexCache;
    // Text measures each label several times while fitting it: the ASCII glyphs, every glyph's
    // advance and the kerning of pairs of low glyph numbers are kept as they are first read.
    static constexpr int kUnknown = INT32_MIN;
    static constexpr int kKernedGlyphs = 256;
    int asciiGlyphs[128];
    mutable std::vector<int> advances;
    mutable std::vector<int> kerns;
    MeasuredWidths measured;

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
