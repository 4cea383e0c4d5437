#pragma once
// Text conversions and bidirectional helpers of the text engine.
//   Utf8ToUtf16 / Utf16ToUtf8   strict or lenient conversion
//   IsRightToLeft               paragraph direction from the first strong character
//   IsolateNumbers              keeps number runs left to right inside right-to-left text
#include <string>
#include <string_view>

namespace Vorn::Text {

// Strict: invalid UTF-8 throws std::runtime_error("Invalid UTF-8 text"). Lenient: each maximal
// invalid subsequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text, bool strict);
// The same into out, whose memory is reused.
void Utf8ToUtf16(std::string_view text, bool strict, std::u16string& out);
// Always strict: an unpaired surrogate throws std::runtime_error("Invalid UTF-16 text").
std::string Utf16ToUtf8(std::u16string_view text);

// The first strong character decides; the inline glyph characters U+E100..U+E132, digits,
// separators and neutrals decide nothing. No strong character gives left to right.
bool IsRightToLeft(std::u16string_view text);

// Wraps every run of two or more digits (with the separators " /%-.:x" inside it) in
// U+202A LEFT-TO-RIGHT EMBEDDING ... U+202C POP DIRECTIONAL FORMATTING.
std::string IsolateNumbers(std::string_view text);

// The private-use characters that stand for inline control glyphs (U+E100 + glyph code).
constexpr char16_t FirstGlyphChar = 0xE100;
constexpr char16_t LastGlyphChar = 0xE132;
constexpr bool IsGlyphChar(char32_t c) { return c >= FirstGlyphChar && c <= LastGlyphChar; }

}  // namespace Vorn::Text
