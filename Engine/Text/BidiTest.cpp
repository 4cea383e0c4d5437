// Tabs keep their bidi class (segment separator) while they shape as spaces.
#include <gtest/gtest.h>

#include "Engine/Text/TextEngine.h"

using namespace Vorn::Text;

namespace {

float CaretX(const std::string& text, int index) {
    return TextEngine::Instance().Layout(text, 28, 0, false)->CaretPosition(index).x;
}

}  // namespace

TEST(Bidi, TabsSeparateSegments) {
    // U+200F and U+200E set the paragraph direction without drawing anything.
    const std::string rlm = "\xe2\x80\x8f", lrm = "\xe2\x80\x8e", alef = "\xd8\xa7";
    // Right to left: "abc" and "def" sit at either side of the tab, so "def" comes first
    // from the left (a space in its place would join them into one left-to-right run).
    const std::string rtl = rlm + "abc\tdef";
    EXPECT_LT(CaretX(rtl, 5) + 0.5f, CaretX(rtl, 1));  // d left of a
    EXPECT_LT(CaretX(rtl, 1) + 0.5f, CaretX(rtl, 2));  // each run still reads left to right
    // Left to right: the tab goes back to the paragraph's level, so the alef, the tab and
    // the number 12 stay in logical order (a space would carry the number before the alef).
    const std::string ltr = lrm + alef + "\t12";
    EXPECT_LT(CaretX(ltr, 1) + 0.5f, CaretX(ltr, 3));  // alef left of 1
    EXPECT_LT(CaretX(ltr, 3) + 0.5f, CaretX(ltr, 4));  // 1 left of 2
    // The tab itself still takes the width of a space.
    EXPECT_NEAR(TextEngine::Instance().Layout("a\tb", 20, 0, false)->width,
                TextEngine::Instance().Layout("a b", 20, 0, false)->width, 0.01);
}

#include <fribidi.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Engine/Text/LineLayout.h"
#include "Engine/Text/Unicode.h"

namespace {

struct BidiCase {
    int line = 0;
    std::vector<uint32_t> cps;
    int direction = 0;  // 0 left to right, 1 right to left, 2 from the text
    int paragraphLevel = 0;
    std::vector<int> levels;  // -1 where rule X9 removes the character
    std::vector<int> order;
};

std::vector<BidiCase> ReadBidiCharacterTest(const std::string& path) {
    std::vector<BidiCase> cases;
    std::ifstream in(path);
    std::string row;
    for (int line = 1; std::getline(in, row); ++line) {
        if (row.empty() || row[0] == '#') continue;
        std::string fields[5];
        std::stringstream split(row);
        for (std::string& f : fields) std::getline(split, f, ';');
        BidiCase c;
        c.line = line;
        std::stringstream cps(fields[0]), levels(fields[3]), order(fields[4]);
        for (std::string hex; cps >> hex;) c.cps.push_back(uint32_t(std::stoul(hex, nullptr, 16)));
        c.direction = std::stoi(fields[1]);
        c.paragraphLevel = std::stoi(fields[2]);
        for (std::string level; levels >> level;) c.levels.push_back(level == "x" ? -1 : std::stoi(level));
        for (int index; order >> index;) c.order.push_back(index);
        cases.push_back(std::move(c));
    }
    return cases;
}

std::u16string Utf16(const std::vector<uint32_t>& cps) {
    std::u16string out;
    for (uint32_t cp : cps) {
        if (cp >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

}  // namespace

// Unicode's own conformance cases (Debian's unicode-data): the paragraph level the engine picks
// from the text, the resolved level of every character and the visual order of each line.
TEST(Bidi, AgreesWithUnicodesBidiCharacterTest) {
    const std::string path = "/usr/share/unicode/BidiCharacterTest.txt";
    const std::vector<BidiCase> cases = ReadBidiCharacterTest(path);
    ASSERT_GT(cases.size(), 90000u) << path << " (tools/install-deps.sh installs unicode-data)";
    int fromText = 0, failures = 0;
    for (const BidiCase& c : cases) {
        const int n = int(c.cps.size());
        bool rtl = c.paragraphLevel == 1;
        if (c.direction == 2) {
            ++fromText;
            rtl = IsRightToLeft(Utf16(c.cps));
            if (rtl != (c.paragraphLevel == 1) && ++failures <= 20)
                ADD_FAILURE() << "line " << c.line << ": paragraph level " << rtl << ", expected " << c.paragraphLevel;
        }
        std::vector<uint8_t> levels(static_cast<size_t>(n));
        ResolveLevels(c.cps.data(), n, nullptr, rtl, levels.data());
        std::vector<uint8_t> kept;
        std::vector<int> keptIndex;
        bool same = true;
        for (int k = 0; k < n; ++k) {
            if (c.levels[size_t(k)] < 0) continue;
            same = same && levels[size_t(k)] == c.levels[size_t(k)];
            kept.push_back(levels[size_t(k)]);
            keptIndex.push_back(k);
        }
        std::vector<int> order(kept.size());
        VisualOrder(kept.data(), int(kept.size()), order.data());
        for (int& i : order) i = keptIndex[size_t(i)];
        if (!same && ++failures <= 20) ADD_FAILURE() << "line " << c.line << ": resolved levels differ";
        else if (same && order != c.order && ++failures <= 20) ADD_FAILURE() << "line " << c.line << ": visual order differs";
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(fromText, 20);
}

// An isolate at the start does not decide the paragraph: its content is skipped (rule P2).
TEST(Bidi, IsolatesDoNotSetTheParagraphDirection) {
    const std::u16string alef = u"\u05D0", fsi = u"\u2068", rli = u"\u2067", lri = u"\u2066", pdi = u"\u2069";
    struct Case {
        std::u16string text;
        bool rtl;
    };
    const Case cases[] = {
        {fsi + alef + pdi + u"b", false},
        {rli + u"a" + pdi + alef, true},
        {lri + rli + alef + pdi + u"x" + pdi + alef, true},
        {fsi + alef, false},                  // no matching PDI: the isolate runs to the end
        {fsi + alef + u"\u2029b", false},     // or to the paragraph's end
        {pdi + alef, true},                   // a PDI without an initiator changes nothing
    };
    for (const Case& c : cases) EXPECT_EQ(IsRightToLeft(c.text), c.rtl) << Utf16ToUtf8(c.text);
}

namespace {

// One character of each bidirectional class, for Unicode's class-sequence cases.
uint32_t CharOfClass(const std::string& name) {
    static const std::pair<const char*, uint32_t> kClasses[] = {
        {"L", 0x61},     {"R", 0x5D0},    {"AL", 0x627},   {"EN", 0x31},    {"ES", 0x2B},    {"ET", 0x24},
        {"AN", 0x660},   {"CS", 0x2C},    {"NSM", 0x300},  {"BN", 0xAD},    {"B", 0x2029},   {"S", 0x09},
        {"WS", 0x20},    {"ON", 0x21},    {"LRE", 0x202A}, {"LRO", 0x202D}, {"RLE", 0x202B}, {"RLO", 0x202E},
        {"PDF", 0x202C}, {"LRI", 0x2066}, {"RLI", 0x2067}, {"FSI", 0x2068}, {"PDI", 0x2069}};
    for (const auto& [n, cp] : kClasses)
        if (name == n) return cp;
    return 0;
}

}  // namespace

// Unicode's class-sequence cases (BidiTest.txt), which hold many more isolates than the
// character cases: each sequence for every paragraph direction it lists, the automatic one
// decided by the engine's own paragraph rule. Sequences with a paragraph separator inside are
// left out: the layout splits paragraphs there before the bidi pass and gives every paragraph
// the direction the text starts with.
TEST(Bidi, AgreesWithUnicodesBidiTest) {
    std::ifstream in("/usr/share/unicode/BidiTest.txt");
    ASSERT_TRUE(in) << "tools/install-deps.sh installs unicode-data";
    std::vector<int> expectedLevels, expectedOrder;
    int checked = 0, failures = 0, automatic = 0;
    std::string row;
    for (int line = 1; std::getline(in, row); ++line) {
        if (row.empty() || row[0] == '#') continue;
        std::stringstream fields(row);
        if (row.rfind("@Levels:", 0) == 0) {
            expectedLevels.clear();
            std::string word;
            fields >> word;
            while (fields >> word) expectedLevels.push_back(word == "x" ? -1 : std::stoi(word));
            continue;
        }
        if (row.rfind("@Reorder:", 0) == 0) {
            expectedOrder.clear();
            std::string word;
            fields >> word;
            for (int index; fields >> index;) expectedOrder.push_back(index);
            continue;
        }
        if (row[0] == '@') continue;
        const size_t semicolon = row.find(';');
        std::stringstream classes(row.substr(0, semicolon));
        const int directions = std::stoi(row.substr(semicolon + 1));
        std::vector<uint32_t> cps;
        bool separatorInside = false;
        for (std::string name; classes >> name;) {
            cps.push_back(CharOfClass(name));
            ASSERT_NE(cps.back(), 0u) << "line " << line << ": class " << name;
        }
        for (size_t k = 0; k + 1 < cps.size(); ++k) separatorInside = separatorInside || cps[k] == 0x2029;
        if (separatorInside) continue;
        const int n = int(cps.size());
        for (int bit : {1, 2, 4}) {
            if (!(directions & bit)) continue;
            bool rtl = bit == 4;
            if (bit == 1) {
                ++automatic;
                rtl = IsRightToLeft(Utf16(cps));
            }
            std::vector<uint8_t> levels(static_cast<size_t>(n));
            ResolveLevels(cps.data(), n, nullptr, rtl, levels.data());
            std::vector<uint8_t> kept;
            std::vector<int> keptIndex;
            bool same = expectedLevels.size() == cps.size();
            for (int k = 0; same && k < n; ++k) {
                if (expectedLevels[size_t(k)] < 0) continue;
                same = levels[size_t(k)] == expectedLevels[size_t(k)];
                kept.push_back(levels[size_t(k)]);
                keptIndex.push_back(k);
            }
            std::vector<int> order(kept.size());
            if (same) {
                VisualOrder(kept.data(), int(kept.size()), order.data());
                for (int& i : order) i = keptIndex[size_t(i)];
            }
            ++checked;
            if ((!same || order != expectedOrder) && ++failures <= 20)
                ADD_FAILURE() << "line " << line << " (" << row.substr(0, semicolon) << ") direction " << bit
                              << (same ? ": visual order differs" : ": levels differ");
        }
    }
    EXPECT_EQ(failures, 0) << "of " << checked;
    EXPECT_GT(checked, 700000);
    EXPECT_GT(automatic, 200000);
}

// A left-to-right paragraph of characters below U+0590 skips FriBidi: no such character may be
// right to left, an Arabic number or an embedding, override or isolate, and all of them together
// resolve to level 0.
TEST(Bidi, CharactersBelowHebrewResolveToLevelZeroLeftToRight) {
    std::vector<uint32_t> cps;
    for (uint32_t cp = 0; cp < 0x590; ++cp) {
        const FriBidiCharType type = fribidi_get_bidi_type(cp);
        EXPECT_FALSE(type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL || type == FRIBIDI_TYPE_AN ||
                     FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type))
            << std::hex << "U+" << cp << " has class " << fribidi_get_bidi_type_name(type);
        cps.push_back(cp);
    }
    for (bool reversed : {false, true}) {
        if (reversed) std::reverse(cps.begin(), cps.end());
        std::vector<uint8_t> levels(cps.size(), 9);
        ResolveLevels(cps.data(), int(cps.size()), nullptr, false, levels.data());
        EXPECT_EQ(std::count(levels.begin(), levels.end(), 0), std::ptrdiff_t(cps.size()));
    }
}
