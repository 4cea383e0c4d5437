// The line layout of a fixed set of hard texts against a digest of every glyph, cluster, line
// and hit test, so that work on the layout's speed cannot change what it lays out. The faces are
// Debian's own files (tools/install-deps.sh); other files would give other glyphs, so the test
// says so and skips.
#include "Engine/Text/LineLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Engine/Text/Unicode.h"

using namespace Vorn::Text;

namespace {

// The test lays out each hard text at three widths, in both reading directions and in two
// variants, and feeds the results of the layout and its hit tests into one running hash. That hash
// is compared with a stored constant at the end, so a mismatch shows that something changed but
// not which text. Hashing depends on order: reordering the texts, widths or loops alters the
// result even when the layout doesn't. The font files are hashed first, because the constant holds
// for one set of faces; a different set skips the test instead of failing it.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        // Each byte is mixed in before the multiplication, so equal bytes in another order give
        // another hash.
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    // Widening to 64 bits makes ints, bools and glyph ids all contribute eight bytes.
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    // The raw bits are hashed, with no tolerance: a change in the last bit counts, and so does -0
    // in place of 0.
    void Float(float v) { Bytes(&v, sizeof v); }
};

// A file that can't be opened reads as empty and returns the initial hash, so a missing font shows
// up as a digest mismatch.
uint64_t FileDigest(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Digest d;
    d.Bytes(bytes.data(), bytes.size());
    return d.h;
}

// The order matters twice: it is the fallback order of the chain, and each glyph's index into it
// is hashed.
const char* const kFonts[] = {"/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};

// Texts that exercise every pass: mixed directions and numbers, isolates and embeddings, marks,
// joiners and emoji sequences (surrogates), controls and tabs, ideographs and hyphens for
// breaking, empty lines, lone surrogates and inline boxes.
const char* const kTexts[] = {
    "Chef \xd8\xa7\xd9\x84\xd8\xb4\xd8\xa7\xd9\x8a 12 / 30 tea",
    "\xd8\xa7\xd9\x84\xd8\xb4\xd8\xa7\xd9\x8a (Chef [x] 3.5%) \xd9\x88\xd9\x82\xd8\xaa\xd9\x83",
    "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x81\xa8" "abc\xe2\x81\xa9 \xe2\x80\xab" "def\xe2\x80\xac g",
    "e\xcc\x81 a\xcc\x8a\xcc\xa3 \xef\xac\x81 office \xd8\xa8\xd9\x90\xd8\xb3\xd9\x92\xd9\x85",
    "family \xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 and \xf0\x9f\x87\xab\xf0\x9f\x87\xb7 flags",
    "tab\there\x01" "bell\x7f end\r\nnext line\n\nafter empty\xe2\x80\xa8sep\xe2\x80\xa9",
    "\xe6\x96\x87\xe5\xad\x97\xe5\x88\x97\xe3\x81\xae\xe6\x94\xb9\xe8\xa1\x8c\xe3\x80\x82\xe3\x81\x93\xe3\x82\x8c\xe3\x81\xaf\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\xe3\x81\xa7\xe3\x81\x99\xef\xbc\x81",
    "a well-known, long-winded sentence that has to wrap at the line's edge somewhere",
    "\xd8\xa7\xd9\x84\xd9\x85\xd8\xb7\xd8\xa8\xd8\xae \xd8\xb2\xd8\xa8\xd8\xa7\xd9\x8a\xd9\x86 \xd9\x84\xd9\x84\xd8\xb2\xd8\xa8\xd9\x88\xd9\x86 \xd9\x88\xd9\x82\xd8\xaa\xd9\x83 \xd8\xa7\xd9\x84\xd8\xb4\xd8\xa7\xd9\x8a 2025",
    "box \xee\x84\x85 here \xee\x84\x90\xee\x84\x91 twice",
    "",
    "   ",
    "x\xe2\x80\x8by\xe2\x80\x8bz supercalifragilisticexpialidocious",
};

}  // namespace

TEST(LineLayout, LaysOutEveryHardTextAsItAlwaysHas) {
    Digest fonts;
    for (const char* path : kFonts) fonts.Int(int64_t(FileDigest(path)));
    std::printf("font files digest %016llx\n", (unsigned long long)fonts.h);
    // Checked before any face is loaded; the skip ends the test here.
    if (fonts.h != 0x42e0111266344200ull) GTEST_SKIP() << "other font files than the digest was made with";
    FontLibrary library;
    std::vector<FontChoice> chain;
    for (const char* path : kFonts) {
        const auto& faces = library.LoadFile(path);
        if (faces.empty()) GTEST_SKIP() << path << " is missing (tools/install-deps.sh installs it)";
        chain.push_back({faces.front(), false});
    }

    Digest d;
    // One object takes every text in turn through Reset, so state left over from an earlier,
    // longer text would show in the digest.
    LineLayout reused(u"", {.fonts = chain});
    for (const char* utf8 : kTexts) {
        const std::u16string text = Utf8ToUtf16(utf8, false);
        // Width 0 stands for no wrapping and is replaced by a wide box below; the other two widths
        // wrap.
        for (float width : {0.0f, 90.0f, 260.0f})
            for (bool rtl : {false, true}) {
                LayoutParams params;
                params.fontSize = 19;
                params.wrap = width > 0;
                params.maxWidth = width > 0 ? width : 16384.0f;
                params.rightToLeft = rtl;
                // Ligatures are off only in the 90 pass, so both settings are covered without
                // another loop.
                params.ligatures = width != 90.0f;
                params.fonts = chain;
                // Walking the text upwards yields the boxes sorted by position, as LayoutParams
                // requires. Widths vary with the index: a box at 4 is 14 + 4 % 3 = 15 wide.
                for (size_t i = 0; i < text.size(); ++i)
                    if (IsGlyphChar(text[i])) params.boxes.push_back({int(i), 14.0f + float(i % 3), 18.0f});
                // The units are appended, so the box positions found in the original text hold for
                // both variants.
                std::u16string broken = text + u'\xDC00' + u"z\xD83D";  // lone halves at the end
                for (const std::u16string& t : {text, broken}) {
                    reused.Reset(t, params);
                    const LineLayout& l = reused;
                    d.Int(l.LineCount());
                    d.Int(l.ClusterCount());
                    d.Float(l.Left());
                    d.Float(l.Width());
                    d.Float(l.Height());
                    for (const PlacedGlyph& g : l.Glyphs()) {
                        d.Int(g.glyph);
                        d.Int(g.font);
                        d.Float(g.x);
                        d.Float(g.y);
                    }
                    // The end position, one past the last unit, is included, so even the empty
                    // text gets a hit test.
                    for (int i = 0; i <= int(t.size()); ++i)
                        for (bool trailing : {false, true}) {
                            const HitTestMetrics m = l.HitTestTextPosition(i, trailing);
                            d.Float(m.pointX);
                            d.Float(m.pointY);
                            d.Int(m.textPosition);
                            d.Int(m.length);
                            d.Float(m.left);
                            d.Float(m.width);
                            d.Int(m.isText);
                        }
                    // The grid starts above and to the left of the box and runs on past its
                    // extents, so points outside the text are hashed too.
                    for (float y = -5; y < l.Height() + 10; y += 11)
                        for (float x = -10; x < l.Width() + 20; x += 7) {
                            const PointHit p = l.HitTestPoint(x, y);
                            d.Int(p.textPosition);
                            d.Int(p.length);
                            d.Int(p.isTrailingHit);
                            d.Int(p.isInside);
                        }
                    // Ranges of 5 at steps of 3 overlap, and the last one runs past the end: with
                    // 10 units it starts at 9 and asks for 9 to 14.
                    for (int start = 0; start < int(t.size()); start += 3)
                        for (const RangeRect& r : l.HitTestTextRange(start, 5)) {
                            d.Float(r.left);
                            d.Float(r.top);
                            d.Float(r.width);
                            d.Float(r.height);
                        }
                }
            }
    }
    // Printed before the check, in the constant's own hexadecimal form, so the new value can be
    // read off after an intended change of layout.
    std::printf("layout digest %016llx\n", (unsigned long long)d.h);
    EXPECT_EQ(d.h, 0x0a302c86db70d0c0ull);
}
