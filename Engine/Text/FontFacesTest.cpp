#include "Engine/Text/FontFaces.h"

#include "Engine/Testing/TestSupport.h"
#include "Engine/Text/TextEngine.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <cstring>
#include <filesystem>

using namespace Vorn::Text;

namespace {

const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

uint32_t Be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}
void Put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v));
}

// The TrueType file wrapped as a WOFF 1.0 file with every table stored uncompressed: what a web
// font tool writes, and a file FreeType opens but HarfBuzz reads no table of.
std::string WoffOf(const std::string& sfnt) {
    const uint16_t tables = static_cast<uint16_t>(uint8_t(sfnt[4]) << 8 | uint8_t(sfnt[5]));
    struct Table {
        uint32_t tag, checksum, offset, length;
    };
    std::vector<Table> list;
    uint32_t sfntSize = 12 + 16u * tables;
    for (uint16_t t = 0; t < tables; ++t) {
        const size_t at = 12 + 16u * t;
        list.push_back({Be32(sfnt, at), Be32(sfnt, at + 4), Be32(sfnt, at + 8), Be32(sfnt, at + 12)});
        sfntSize += (list.back().length + 3) & ~3u;
    }
    std::string body;
    std::vector<uint32_t> offsets;
    const uint32_t start = 44 + 20u * tables;
    for (const Table& t : list) {
        offsets.push_back(start + static_cast<uint32_t>(body.size()));
        body.append(sfnt, t.offset, t.length);
        while (body.size() % 4) body.push_back('\0');
    }
    std::string out = "wOFF";
    Put32(out, Be32(sfnt, 0));
    Put32(out, start + static_cast<uint32_t>(body.size()));
    Put16(out, tables);
    Put16(out, 0);
    Put32(out, sfntSize);
    Put16(out, 1);
    Put16(out, 0);
    for (int i = 0; i < 5; ++i) Put32(out, 0);  // no metadata, no private block
    for (size_t i = 0; i < list.size(); ++i) {
        Put32(out, list[i].tag);
        Put32(out, offsets[i]);
        Put32(out, list[i].length);
        Put32(out, list[i].length);
        Put32(out, list[i].checksum);
    }
    return out + body;
}

}  // namespace

// FreeType opens each of these, but the shaper would turn every character into glyph 0: the
// library refuses them once, says why, and keeps loading real fonts.
TEST(FontFaces, FilesTheShaperCannotReadAreRefusedWithTheReason) {
    Vorn::Testing::TempDir dir("font-refusal");
    const std::filesystem::path woff = dir / "Sans.woff";
    Vorn::Testing::WriteBytes(woff, WoffOf(Vorn::Testing::ReadBytes(kSans)));

    struct Case {
        std::filesystem::path path;
        const char* reason;
    };
    std::vector<Case> cases = {{woff, "a WOFF web font has no TrueType or OpenType character map to shape with"}};
    // Debian's own web and Type 1 fonts (fonts-font-awesome, fonts-urw-base35).
    const std::vector<Case> installed = {
        {"/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.woff", "a WOFF web font"},
        {"/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.woff2", "a WOFF2 web font"},
        {"/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb", "a Type 1 font"},
        {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", "a Type 1 font"},
    };
    for (const Case& c : installed)
        if (std::filesystem::exists(c.path)) cases.push_back(c);

    FontLibrary library;
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(library.LoadFile(c.path).empty()) << c.path;
        EXPECT_TRUE(library.LoadFile(c.path).empty()) << c.path;  // asked again: refused, not said again
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(library.Refusal(c.path), nullptr) << c.path;
        EXPECT_EQ(library.Refusal(c.path)->rfind(c.reason, 0), 0u) << *library.Refusal(c.path);
        EXPECT_EQ(said, "cannot use font " + c.path.string() + ": " + *library.Refusal(c.path) + "\n");
    }
    // The TrueType file the WOFF was made from loads; a missing file is not a refusal.
    ASSERT_EQ(library.LoadFile(kSans).size(), 1u);
    EXPECT_EQ(library.Refusal(kSans), nullptr);
    EXPECT_TRUE(library.LoadFile(dir / "missing.ttf").empty());
    EXPECT_EQ(library.Refusal(dir / "missing.ttf"), nullptr);

    // A game's font that is refused leaves the system font drawing real glyphs.
    TextEngine& engine = TextEngine::Instance();
    const TextLayout* system = engine.Layout("Chef 42", 24, 0, false);
    PrimaryFontFile = woff;
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.FontCollection(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot use font " + woff.string() + ": "), std::string::npos);
    EXPECT_EQ(engine.Layout("Chef 42", 24, 0, false), system);
    for (const PlacedGlyph& g : system->layout->Glyphs()) EXPECT_NE(g.glyph, 0u);
    PrimaryFontFile.clear();
}

// A face is chosen for a character only when the shaper draws that character with it: every
// character HasChar claims shapes alone to real glyphs (a mark may bring its dotted circle).
TEST(FontFaces, HasCharAgreesWithTheShaper) {
    FontLibrary library;
    std::vector<std::filesystem::path> files = {kSans, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};
    for (const char* extra : {"/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.ttf",
                              "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"})
        if (std::filesystem::exists(extra)) files.push_back(extra);
    hb_buffer_t* buffer = hb_buffer_create();
    for (const auto& file : files) {
        const auto& faces = library.LoadFile(file);
        ASSERT_FALSE(faces.empty()) << file;
        const FontFace& face = *faces.front();
        int claimed = 0, wrong = 0;
        for (char32_t cp = 0x20; cp < 0xF900; ++cp) {
            if (cp == 0x3000) cp = 0xE000;  // then the Private Use Area
            hb_buffer_clear_contents(buffer);
            const uint32_t one = cp;
            hb_buffer_add_utf32(buffer, &one, 1, 0, 1);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(face.hb, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            bool drawn = count > 0;
            for (unsigned g = 0; g < count; ++g) drawn = drawn && info[g].codepoint != 0;
            if (!face.HasChar(cp)) continue;
            ++claimed;
            if (!drawn && ++wrong <= 5) ADD_FAILURE() << file << " U+" << std::hex << uint32_t(cp);
        }
        EXPECT_GT(claimed, 50) << file;
        EXPECT_EQ(wrong, 0) << file;
    }
    hb_buffer_destroy(buffer);
    // The font's own Private Use characters, and U+E000 that it lacks.
    if (files.size() > 2 && files[2].filename() == "fontawesome-webfont.ttf") {
        const FontFace& awesome = *library.LoadFile(files[2]).front();
        EXPECT_TRUE(awesome.HasChar(0xF000));
        EXPECT_FALSE(awesome.HasChar(U'A'));
    }
}
