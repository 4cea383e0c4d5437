// Damaged fonts: every damaged copy is refused as an invalid font, and whatever passes the
// check can be measured and rasterised without reading outside the file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Canvas2D/FontCheck.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Canvas2D;

namespace {

// Runs intact, deliberately broken and randomly edited fonts through loading, measuring and
// drawing. The helpers read and patch big-endian fields of a font held as a string, finding a
// table through its directory record. One test pins the values of the intact fonts, so that a
// check refusing everything would not go unnoticed; the others write damage into copies and expect
// either a refusal or a font that can be used.
const std::filesystem::path kData = std::filesystem::path(VORN_SOURCE_DIR) / "Engine/Canvas2D/testdata";
// DamagedFontsAreInvalid depends on this system file and stops at once when it reads as empty.
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The uint8_t casts matter where char is signed: a byte of 0xFF would otherwise become -1 and fill
// the upper bits.
uint32_t Get32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint8_t(d[at + 3]);
}
uint16_t Get16(const std::string& d, size_t at) { return static_cast<uint16_t>(uint8_t(d[at]) << 8 | uint8_t(d[at + 1])); }
void Put32(std::string& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = char(v >> (24 - 8 * i));
}
void Put16(std::string& d, size_t at, uint16_t v) {
    d[at] = char(v >> 8);
    d[at + 1] = char(v);
}

// Offset of the table record with the tag in a plain (not collection) font.
size_t Record(const std::string& d, const char* tag) {
    for (size_t i = 0, n = Get16(d, 4); i < n; ++i) {
        if (d.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    }
    ADD_FAILURE() << "no table " << tag;
    return 0;
}
// Follows the offset field at +8 of the record, while Record gives the record itself, for tests
// that damage the directory.
size_t TableAt(const std::string& d, const char* tag) { return Get32(d, Record(d, tag) + 8); }

struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
};

// Loads every glyph the font has and draws them the way the canvas does.
void Exercise(Font& font) {
    // The code points mix characters the small fonts may lack with the end of the 16-bit range and
    // the last Unicode code point.
    for (uint32_t cp : {0x20u, 0x41u, 0x42u, 0x43u, 0xE9u, 0x627u, 0x4E2Du, 0x1F600u, 0xFFFFu, 0x10FFFFu}) {
        int g = font.GlyphIndex(cp);
        EXPECT_GE(g, 0);
        EXPECT_LT(g, font.info.numGlyphs);
        font.Advance(g);
        font.Kern(g, font.GlyphIndex(0x41));
    }
    // An edited font may claim up to 65535 glyphs; drawing at most 64 keeps thousands of rounds
    // affordable.
    int glyphs = std::min(font.info.numGlyphs, 64);
    for (int g = 0; g < glyphs; ++g) RasterizeGlyph(font, MakeGlyphKey(0, g, 24, 1, 0), g, 24, 1, 0);
}

}  // namespace

TEST(FontCheck, OwnFontsLoadWithOutlinesAndKerning) {
    for (const char* name : {"tiny.ttf", "tiny.otf"}) {
        SCOPED_TRACE(name);
        Context c;
        int index = c.LoadFont((kData / name).string());
        Font& f = *c.fonts[static_cast<size_t>(index)];
        EXPECT_EQ(f.unitsPerEm, 1000);
        EXPECT_EQ(f.typoAscender, 760);
        EXPECT_EQ(f.GlyphIndex('A'), 1);
        EXPECT_EQ(f.GlyphIndex('B'), 2);
        EXPECT_EQ(f.GlyphIndex('Z'), 0);
        // At a size equal to unitsPerEm, widths come out in font units. A is 600 wide and B 700,
        // so AA is 1200 - 50 = 1150 in the TrueType font, and AB is 1300 - 40 = 1260 in the CFF
        // font.
        c.fontSize = 1000;
        // The TrueType font kerns A before A by -50 (kern table), the CFF font A before B by
        // -40 (GPOS pairs).
        bool truetype = std::string(name) == "tiny.ttf";
        EXPECT_DOUBLE_EQ(c.MeasureText("AA"), truetype ? 1150 : 1200);
        EXPECT_DOUBLE_EQ(c.MeasureText("AB"), truetype ? 1300 : 1260);
        // B is a compound of A (TrueType) or calls a subroutine (CFF): both have ink.
        for (int g : {1, 2}) {
            GlyphBitmap b = RasterizeGlyph(f, MakeGlyphKey(index, g, 40, 0, 0), g, 40, 0, 0);
            ASSERT_GT(b.width, 10) << g;
            int ink = 0;
            for (uint8_t p : b.pixels) ink += p > 128;
            EXPECT_GT(ink, 50) << g;
        }
        EXPECT_EQ(RasterizeGlyph(f, MakeGlyphKey(index, 3, 40, 0, 0), 3, 40, 0, 0).width, 0);
    }
}

TEST(FontCheck, DamagedFontsAreInvalid) {
    const std::string ttf = Vorn::Testing::ReadBytes(kData / "tiny.ttf");
    const std::string otf = Vorn::Testing::ReadBytes(kData / "tiny.otf");
    const std::string sans = Vorn::Testing::ReadBytes(kSans);
    ASSERT_FALSE(ttf.empty());
    ASSERT_FALSE(otf.empty());
    ASSERT_FALSE(sans.empty());

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    // The explicit lengths keep the zero bytes in the strings. These 12 bytes pass the minimum
    // size but not the 16 a collection header needs; the next case has all 16 and points to offset
    // 256.
    cases.push_back({"ttcf header of 12 bytes", std::string("ttcf\0\1\0\0\0\0\0\1", 12)});
    cases.push_back({"ttcf pointing past the end", std::string("ttcf\0\1\0\0\0\0\0\1\0\0\1\0", 16)});
    for (const auto& [label, font] : {std::pair{"ttf", ttf}, std::pair{"otf", otf}, std::pair{"sans", sans}}) {
        for (int percent : {10, 50, 90}) {
            cases.push_back({std::string(label) + " cut at " + std::to_string(percent) + "%",
                             font.substr(0, font.size() * percent / 100)});
        }
        for (size_t i = 0, n = Get16(font, 4); i < n; ++i) {
            std::string d = font;
            // Only two bytes remain from this offset, so a longer table runs past the end of the
            // file.
            Put32(d, 12 + 16 * i + 8, static_cast<uint32_t>(d.size() - 2));
            cases.push_back({std::string(label) + " record " + font.substr(12 + 16 * i, 4) + " past the end", d});
        }
    }
    // Each edit breaks one field, located from its table's start. In the compound case, loca + 4
    // holds half the offset of glyph 2, +10 in the glyph is the component's flags and +12 its
    // index; writing 2 there makes the glyph contain itself. The cmap edits use +12 because a
    // 4-byte header and one 8-byte record put the first subtable there.
    const std::vector<std::pair<const std::string*, Damage>> damages = {
        {&ttf, {"hmtx too short for the long metrics", [](std::string& d) { Put16(d, TableAt(d, "hhea") + 34, 0xFFFF); }}},
        {&ttf, {"no long metrics at all", [](std::string& d) { Put16(d, TableAt(d, "hhea") + 34, 0); }}},
        {&ttf, {"more glyphs than hmtx and loca hold", [](std::string& d) { Put16(d, TableAt(d, "maxp") + 4, 0x7FFF); }}},
        {&sans, {"DejaVu with more glyphs than it holds", [](std::string& d) { Put16(d, TableAt(d, "maxp") + 4, 0xFFFF); }}},
        {&ttf, {"loca entry past glyf", [](std::string& d) { Put16(d, TableAt(d, "loca") + 4, 0xFFFF); }}},
        {&ttf, {"loca going backwards", [](std::string& d) { Put16(d, TableAt(d, "loca") + 2, 0x7FFF); }}},
        {&ttf, {"glyph claiming more points than its bytes",
                [](std::string& d) { Put16(d, TableAt(d, "glyf") + Get16(d, TableAt(d, "loca") + 2) * 2 + 10, 0x4000); }}},
        {&ttf, {"compound glyph made of itself",
                [](std::string& d) { Put16(d, TableAt(d, "glyf") + Get16(d, TableAt(d, "loca") + 4) * 2 + 12, 2); }}},
        {&ttf, {"cmap subtable past the end", [](std::string& d) { Put32(d, TableAt(d, "cmap") + 8, 0x00FFFFFF); }}},
        {&ttf, {"cmap format 4 search past its arrays", [](std::string& d) { Put16(d, TableAt(d, "cmap") + 12 + 12, 0xFFF0); }}},
        {&ttf, {"cmap format 2", [](std::string& d) { Put16(d, TableAt(d, "cmap") + 12, 2); }}},
        {&ttf, {"kern pairs past the table", [](std::string& d) { Put16(d, TableAt(d, "kern") + 10, 0x0FFF); }}},
        {&otf, {"CFF cut inside the charstrings index",
                [](std::string& d) { Put32(d, Record(d, "CFF ") + 12, Get32(d, Record(d, "CFF ") + 12) - 30); }}},
        {&otf, {"CFF name index cut short", [](std::string& d) { Put32(d, TableAt(d, "CFF ") + 4 + 3 + 4, 0xFFFF); }}},
        {&otf, {"CFF index with offset size 7", [](std::string& d) { d[TableAt(d, "CFF ") + 4 + 2] = 7; }}},
        {&otf, {"CFF fewer charstrings than glyphs", [](std::string& d) { Put16(d, TableAt(d, "maxp") + 4, 9); }}},
        {&otf, {"GPOS pair set past the table", [](std::string& d) { Put16(d, TableAt(d, "GPOS") + 18 + 8 + 10, 0xFF00); }}},
        {&otf, {"cmap format 12 with too many groups", [](std::string& d) { Put32(d, TableAt(d, "cmap") + 12 + 12, 0x10000); }}},
    };
    for (const auto& [font, damage] : damages) {
        std::string d = *font;
        damage.apply(d);
        // Guards the table above: an edit that writes the value already present would test
        // nothing.
        ASSERT_NE(d, *font) << damage.name;
        cases.push_back({damage.name, d});
    }

    Vorn::Testing::TempDir dir("canvas-damaged-fonts");
    int n = 0;
    for (const Case& k : cases) {
        std::string path = (dir / ("damaged" + std::to_string(n++) + ".ttf")).string();
        Vorn::Testing::WriteBytes(path, k.bytes);
        Context c;
        try {
            // Has to throw, so the next statement runs only when a damaged font was accepted. The
            // message is compared whole, path included, so another runtime_error does not count as
            // a refusal.
            c.LoadFont(path);
            ADD_FAILURE() << k.name << " loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid font: " + path) << k.name;
        }
    }
}

// Random damage to the small fonts: each copy is either refused or safe to use (the
// sanitizer and fuzz builds see any stray read).
TEST(FontCheck, MutatedCopiesAreRefusedOrSafe) {
    // The fixed seed makes each run produce the same edits, so a failure can be repeated.
    std::mt19937 rng(1234);
    int loaded = 0;
    for (const char* name : {"tiny.ttf", "tiny.otf"}) {
        const std::string original = Vorn::Testing::ReadBytes(kData / name);
        for (int round = 0; round < 1500; ++round) {
            std::string d = original;
            int edits = 1 + int(rng() % 4);
            for (int e = 0; e < edits; ++e) {
                size_t at = rng() % d.size();
                // A random byte, the largest byte, or a step of one, which turns counts and
                // offsets into near misses.
                switch (rng() % 3) {
                    case 0: d[at] = char(rng()); break;
                    case 1: d[at] = char(0xFF); break;
                    default: d[at] = char(d[at] + 1); break;
                }
            }
            // Parses from memory without going through LoadFont, so the 3000 rounds write no
            // files.
            Font font;
            font.data.assign(d.begin(), d.end());
            if (!ParseFont(font)) continue;
            ++loaded;
            Exercise(font);
        }
    }
    // If nearly all copies were refused, Exercise would hardly run and the test would prove
    // little.
    EXPECT_GT(loaded, 100);  // many edits leave a usable font
}
