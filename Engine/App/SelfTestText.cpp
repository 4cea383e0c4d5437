// Regression groups 1 and 2: the Unicode text engine and inline input glyphs.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/App/SelfTest.h"
#include "Engine/App/SelfTestGroups.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Platform/KeyNames.h"
#include "Engine/Text/TextEngine.h"

namespace Vorn::Tests {

namespace {

using Text::TextEngine;
using Text::TextLayout;

// The layout belongs to the text engine, not to the caller. The first group keeps one such
// reference across many later calls, so a new layout must not invalidate the earlier ones.
TextLayout& Lay(const std::string& text, float size, float maxWidth = 0.0f) {
    return *TextEngine::Instance().Layout(text, size, maxWidth, false);
}

// The index counts UTF-16 units, not bytes. One past the end is cut to the text length, which
// gives the caret after the last character; a negative index is passed on as it is.
float CaretX(const TextLayout& layout, int index) {
    const int length = static_cast<int>(layout.text.size());
    return layout.CaretPosition(index < length ? index : length).x;
}

// The layout's texture as RGBA bytes; empty when it cannot be read.
std::vector<uint8_t> Pixels(TextLayout& layout) {
    // Rendering comes first, since the texture and its size are read right after it. The byte
    // count is widened to size_t before the multiplication, so large textures do not overflow an
    // int.
    TextEngine::Instance().Render(layout);
    std::vector<uint8_t> pixels(static_cast<size_t>(layout.textureWidth) * layout.textureHeight * 4);
    if (!Gl::ReadTextureRgba(layout.texture, layout.textureWidth, layout.textureHeight, pixels.data())) pixels.clear();
    return pixels;
}

// U+E100 + code as UTF-8.
std::string GlyphChar(int code) {
    // This is the three-byte form, which fits U+0800 to U+FFFF. Code 0 is U+E100: the top four
    // bits give EE, the middle six 84 and the low six 80.
    const char32_t c = 0xE100 + code;
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

}  // namespace

void UnicodeTextGroup() {
    const std::string mixed = "\xD8\xB4\xD8\xA7\xD9\x8A / Chef 12 - 47000";  // "شاي / Chef 12 - 47000"
    Check(Text::Utf16ToUtf8(Text::Utf8ToUtf16(mixed, true)) == mixed,
          "Mixed Arabic/Latin text must round-trip in logical UTF-8 order");
    // C3 opens a two-byte sequence, but 28 is a plain "(" and no continuation byte.
    ExpectThrows([] { Text::Utf8ToUtf16("\xC3\x28", true); }, "Invalid UTF-8 must not reach the text shaper");

    TextLayout& name = Lay("بيم وبوزي", 28);
    // Index 0 is the logical start. In a right-to-left line it sits at the right edge, so its x is
    // larger than that of the end.
    Check(CaretX(name, 0) > CaretX(name, static_cast<int>(name.text.size())), "Arabic caret positions must run right to left");

    TextLayout& latin = Lay("Chef 12 / \xD8\xB4\xD8\xA7\xD9\x8A", 28);
    // Indices 0 to 4 cover "Chef" and 5 to 7 cover "12". Both must grow from left to right
    // although Arabic follows them.
    Check(CaretX(latin, 0) < CaretX(latin, 4) && CaretX(latin, 5) < CaretX(latin, 7),
          "Latin and number runs must retain their reading order");

    // The string holds two code points, a letter and a vowel mark, and they have to form one
    // cluster so that the caret cannot stop between them.
    Check(Lay("شَ", 28).ClusterCount() == 1, "An Arabic combining mark must stay with its base character");

    TextLayout& wrapped = Lay("افتح المطبخ وجهّز الشاي للزبون وخد وقتك في أول يوم", 28, 180);
    Check(wrapped.width <= 181.0f && wrapped.height > 2.0f * name.height, "Arabic wrapping must respect the available width");

    Check(Text::IsRightToLeft(u"123 شاي") && !Text::IsRightToLeft(u"123 Chef"), "Digits must not determine paragraph direction");

    // Caret 1 is by the 0 and caret 5 by the 6. In a right-to-left paragraph the two numbers would
    // swap places if they were not isolated as one left-to-right run.
    TextLayout& ratio = Lay(Text::IsolateNumbers("0 / 6 زباين"), 28);
    Check(CaretX(ratio, 1) < CaretX(ratio, 5), "Progress ratios must read 0 / 6, not 6 / 0, inside Arabic UI");

    Check(Lay("\xD9\xFF", 28).text.find(u'\uFFFD') != std::u16string::npos,
          "Malformed remote names must render replacement characters instead of crashing");

    const std::vector<uint8_t> pixels = Pixels(name);
    Check(!pixels.empty(), "Glyph texture must be readable");
    // Only alpha is looked at, every fourth byte from 3. More than 100 painted pixels rules out an
    // empty texture, and less than half of all pixels rules out a filled background.
    size_t ink = 0;
    for (size_t i = 3; i < pixels.size(); i += 4) ink += pixels[i] != 0;
    Check(ink > 100 && ink < pixels.size() / 4 / 2, "Arabic glyph texture must contain ink on a transparent background");
}

void InlineGlyphGroup() {
    TextLayout& single = Lay(GlyphChar(0), 24);
    Check(single.glyphs.size() == 1 && std::abs(single.width - Input::KeyCapWidth(0, 24)) <= 0.1f,
          "Inline object must reserve its real keycap width");
    const std::vector<uint8_t> pixels = Pixels(single);
    Check(!pixels.empty(), "Glyph texture must be readable");
    // The marker reserves space only, so every alpha value must be zero. A font's box for a
    // missing character would show up here.
    bool blank = true;
    for (size_t i = 3; i < pixels.size(); i += 4) blank = blank && pixels[i] == 0;
    Check(blank, "Private glyph markers must not paint fallback font boxes behind vector icons");

    // Private-use characters count as left-to-right letters by default in Unicode, and one leads
    // this text. The direction has to come from the Arabic behind it.
    TextLayout& hint = Lay(GlyphChar(0x18) + " اضغط مطوّلًا عشان تقدّم الشاي " + GlyphChar(0), 24, 150);
    Check(Text::IsRightToLeft(hint.text) && hint.glyphs.size() == 2 && hint.width <= 151.0f && hint.height > 40.0f,
          "Inline symbols must preserve Arabic direction and wrapping");
    // At size 24 this is 27.84, so the height of over 40 required above cannot be a single row of
    // glyphs.
    const float glyphHeight = 1.16f * 24.0f;
    for (const Text::InlineGlyph& g : hint.glyphs) {
        Check(g.x >= -0.1f && g.y >= -0.1f && g.x + Input::KeyCapWidth(g.code, 24) <= hint.width + 0.1f &&
                  g.y + glyphHeight <= hint.height + 0.1f,
              "Every inline glyph must stay inside measured paragraph bounds");
    }
    // Index 0 is the glyph and 1 the space, so 2 and 3 are the first two Arabic letters, the later
    // one further left.
    Check(CaretX(hint, 2) > CaretX(hint, 3), "Arabic shaping next to a glyph must retain visual caret direction");

    std::string all;
    // Codes 0 to 0x32 are 51 glyphs. The space after each one gives the layout a place to break
    // the line.
    for (int code = 0; code <= 0x32; ++code) all += GlyphChar(code) + " ";
    TextLayout& many = Lay(all, 24, 180);
    Check(many.glyphs.size() == 51, "All device symbols must survive multi-line layout");
    for (const Text::InlineGlyph& g : many.glyphs)
        Check(g.x + Input::KeyCapWidth(g.code, 24) <= 181.0f, "Wrapped glyph must not cross the right edge");
}

}  // namespace Vorn::Tests
