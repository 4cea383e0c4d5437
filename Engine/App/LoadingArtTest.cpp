/*
 * Checks parsing, the outline, the palette, Scale2x and the built-in pictures. Pixel and Error
 * turn results into values that are easy to compare, while ShapeOf measures a grid directly from
 * its text, so the picture table is checked without relying on ParseSticker. The tests share no
 * changing state and can run in any order.
 */
#include "Engine/App/LoadingArt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

using namespace Vorn::Loading;

namespace {

// Packs a pixel as 0xRRGGBBAA by shifting, so expected values read the same on any byte order.
// There is no range check: x and y must lie inside the image.
uint32_t Pixel(const StickerImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Hands back the message of a refused grid for comparison. Only std::runtime_error is caught;
// another exception type reaches the test framework.
std::string Error(const char* rows, const char* name = "test") {
    try {
        ParseSticker({name, rows});
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// Grid size and letters of a picture, as its rows give them.
struct Shape {
    int width = 0, height = 0;
    std::string letters;
};
// Walks the text once, with row counting the characters since the last line feed. The set sorts
// the letters by character code, so capitals come first and the wanted strings must be written
// that way, as in "Ggky". Dots add to the width but not to the letters.
Shape ShapeOf(const StickerArt& art) {
    Shape s;
    std::set<char> used;
    int row = 0;
    for (const char* p = art.rows; *p; ++p) {
        if (*p == '\n') {
            ++s.height;
            row = 0;
            continue;
        }
        s.width = std::max(s.width, ++row);
        if (*p != '.') used.insert(*p);
    }
    // Counts a last row that does not end in a line feed, the same rule as the parser's.
    if (row) ++s.height;
    s.letters.assign(used.begin(), used.end());
    return s;
}

TEST(StickerArt, SparkleGetsAnOutlineRingAndScalesToFourTimesItsSize) {
    const StickerArt* sparkle = nullptr;
    // Looks the sticker up by name, so this test does not depend on its place in the style.
    for (int i = 0; i < DefaultStyle().count; ++i)
        if (std::strcmp(DefaultStyle().stickers[i].name, "sparkle") == 0) sparkle = &DefaultStyle().stickers[i];
    ASSERT_NE(sparkle, nullptr);
    EXPECT_STREQ(sparkle->rows,
                 "....k....\n...kyk...\n..kyyyk..\nkkyyyyykk\nkyyywyyyk\nkkyyyyykk\n..kyyyk..\n...kyk...\n....k....");
    const StickerImage image = ParseSticker(*sparkle);
    ASSERT_EQ(image.width, 11);
    ASSERT_EQ(image.height, 11);
    EXPECT_EQ(image.pixels.size(), 11u * 11u * 4u);
    EXPECT_EQ(Pixel(image, 5, 5), 0xFFFFFFFFu);  // the 'w' at grid (4, 4)
    EXPECT_EQ(Pixel(image, 4, 5), 0xF4D98EFFu);  // a 'y' beside it
    EXPECT_EQ(Pixel(image, 5, 1), 0x273936FFu);  // the top 'k'
    EXPECT_EQ(Pixel(image, 5, 0), 0xFFFFFFFFu);  // the outline above it
    EXPECT_EQ(Pixel(image, 4, 0), 0xFFFFFFFFu);  // diagonal neighbours count
    EXPECT_EQ(Pixel(image, 3, 0), 0x00000000u);  // two away stays clear
    EXPECT_EQ(Pixel(image, 0, 0), 0x00000000u);
    // The leftmost 'k' of grid row 4 sits at x = 1, so its outline falls in the margin column.
    EXPECT_EQ(Pixel(image, 0, 5), 0xFFFFFFFFu);
    // Grid (1, 1) is a dot, but its diagonal neighbour at grid (2, 2) is 'k'.
    EXPECT_EQ(Pixel(image, 2, 2), 0xFFFFFFFFu);  // in the notch between arms
    // Two doublings take 11 to 22 and then 44.
    const StickerImage big = Scale2x(Scale2x(image));
    EXPECT_EQ(big.width, 44);
    EXPECT_EQ(big.height, 44);
}

TEST(StickerArt, GridRowsAndRefusals) {
    const StickerImage lastRow = ParseSticker({"x", "k.\nkk"});
    EXPECT_EQ(lastRow.width, 4);
    EXPECT_EQ(lastRow.height, 4);
    // This is grid (1, 1), the end of the row without a line feed, so it proves that the row was
    // kept.
    EXPECT_EQ(Pixel(lastRow, 2, 2), 0x273936FFu);
    EXPECT_EQ(ParseSticker({"x", "k.\nkk\n"}).height, 4);  // a final line feed adds no row

    // An empty row inside a grid is a transparent row; short rows pad on the right.
    const StickerImage gap = ParseSticker({"x", "kkk\n\nk"});
    EXPECT_EQ(gap.height, 5);
    EXPECT_EQ(gap.width, 5);
    EXPECT_EQ(Pixel(gap, 2, 2), 0xFFFFFFFFu);  // outline of the rows around it
    EXPECT_EQ(Pixel(gap, 2, 3), 0xFFFFFFFFu);
    // Grid (2, 2) lies past the end of the short third row, and the nearest opaque cells are two
    // steps away, so it gets no outline.
    EXPECT_EQ(Pixel(gap, 3, 3), 0x00000000u);

    EXPECT_EQ(Error("", "blank"), "Empty sticker: blank");
    EXPECT_EQ(Error("\n\n\n", "feeds"), "Empty sticker: feeds");
    // A space is not a second way to write a transparent pixel; only '.' is.
    EXPECT_EQ(Error("kk\nk k", "spaced"), "Sticker 'spaced' uses unknown colour ' '");
    EXPECT_EQ(Error("kZ", "odd"), "Sticker 'odd' uses unknown colour 'Z'");
    EXPECT_EQ(Error("kK", "case"), "Sticker 'case' uses unknown colour 'K'");
}

TEST(StickerArt, PaletteLetters) {
    // Holds the colours separately from the parser's own table, so a changed or missing entry
    // there fails here.
    const std::map<char, uint32_t> palette = {
        {'k', 0x273936}, {'c', 0xFAF5E6}, {'p', 0xFFFCF0}, {'w', 0xFFFFFF}, {'l', 0xE0DAC7}, {'m', 0x6F786B},
        {'t', 0x25685E}, {'T', 0x317D6D}, {'u', 0x8CC7A1}, {'e', 0x4F9A5C}, {'r', 0xBB5336}, {'R', 0x8A3624},
        {'o', 0xE58A62}, {'g', 0xDEA74B}, {'G', 0xB07A2A}, {'y', 0xF4D98E}, {'b', 0x7E3F22}, {'B', 0x54301C},
        {'n', 0xC9965F}};
    // Both loops walk the map in key order, so the letters in the row and the later checks stay in
    // step.
    std::string row;
    for (auto [letter, rgb] : palette) row += letter;
    row += '.';
    const StickerImage image = ParseSticker({"palette", row.c_str()});
    // Starts at 1 to skip the margin column; the grid's only row is likewise at y = 1.
    int x = 1;
    for (auto [letter, rgb] : palette) EXPECT_EQ(Pixel(image, x++, 1), (rgb << 8) | 0xFF) << letter;
    EXPECT_EQ(Pixel(image, x, 1), 0xFFFFFFFFu);  // '.' beside opaque pixels becomes outline
}

TEST(StickerArt, Scale2xSmoothsDiagonalsOnly) {
    // Two pixels on a diagonal: A at top left and bottom right, transparent elsewhere (the
    // neighbours outside repeat the edge pixels).
    StickerImage diagonal{2, 2, std::vector<uint8_t>(16, 0)};
    // Pixels 0 and 3 are (0, 0) and (1, 1) of the 2 x 2 image, and 200 is 0xC8 in each byte.
    for (int i : {0, 3}) std::memset(&diagonal.pixels[i * 4], 200, 4);
    const StickerImage out = Scale2x(diagonal);
    ASSERT_EQ(out.width, 4);
    // For the top right source pixel, left and below are both A while above and right are both
    // clear. Only its bottom left corner therefore turns to A, which gives the A at (2, 1).
    const char* expected[] = {"AA..", "A.A.", ".A.A", "..AA"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(out, x, y), expected[y][x] == 'A' ? 0xC8C8C8C8u : 0u) << x << "," << y;

    // A flat or straight-edged image is only enlarged.
    StickerImage bar{3, 1, std::vector<uint8_t>(12, 0)};
    // Eight bytes fill the first two of three pixels. With a single row, above and below repeat
    // the same pixel, so no corner is changed.
    std::memset(bar.pixels.data(), 9, 8);
    const StickerImage wide = Scale2x(bar);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(Pixel(wide, x, y), x < 4 ? 0x09090909u : 0u);
}

TEST(StickerArt, StylesAndTheirPictures) {
    struct Want {
        int w, h;
        const char* letters;
    };
    // Grid width, height and sorted letters for each picture. The star and heart appear in both
    // styles but need one entry each, as the key is the name.
    const std::map<std::string, Want> want = {
        {"flame", {12, 14, "gkopry"}},     {"bolt", {10, 14, "gky"}},          {"gamepad", {16, 9, "Tgkry"}},
        {"cube", {13, 12, "Tktu"}},        {"gem", {12, 9, "Tktuw"}},          {"smiley", {12, 11, "Gky"}},
        {"sparkle", {9, 9, "kwy"}},        {"cloud", {14, 8, "klmp"}},         {"key", {15, 6, "Ggky"}},
        {"dice", {11, 10, "klmpr"}},       {"cursor", {9, 13, "kp"}},          {"potion", {10, 12, "GTkluw"}},
        {"heart", {11, 10, "Rkorw"}},      {"star", {13, 12, "Ggky"}},         {"tea glass", {12, 14, "Gbcklrw"}},
        {"chili", {14, 15, "Rekor"}},      {"koshary", {16, 12, "Rbcknorty"}}, {"falafel", {12, 12, "Bbeknu"}},
        {"mint", {12, 13, "ektuw"}},       {"bread", {16, 13, "Gkny"}},        {"lemon", {13, 11, "gkpy"}},
        {"tomato", {13, 11, "Rekorw"}},    {"teapot", {17, 12, "Tgktw"}},      {"lantern", {10, 14, "Ggkory"}},
        {"ful pot", {14, 13, "GRgkor"}},   {"football", {13, 13, "klp"}},      {"cat", {13, 10, "Ggkow"}},
        {"chef hat", {13, 10, "klmp"}},    {"coin", {11, 11, "Ggky"}},         {"sugar", {10, 9, "cklmp"}},
        {"vorn badge", {34, 15, "klpt"}},  {"pim and posy", {29, 17, "GRbceklortw"}},
    };
    // The final size follows from the one-pixel margin and two doublings: a 12 x 14 grid gives 56
    // x 64.
    auto check = [&](const StickerArt& art, int w, int h, const std::string& letters) {
        const Shape s = ShapeOf(art);
        EXPECT_EQ(s.width, w) << art.name;
        EXPECT_EQ(s.height, h) << art.name;
        EXPECT_EQ(s.letters, letters) << art.name;
        const StickerImage image = Scale2x(Scale2x(ParseSticker(art)));
        EXPECT_EQ(image.width, (w + 2) * 4) << art.name;
        EXPECT_EQ(image.height, (h + 2) * 4) << art.name;
    };
    const char* defaultOrder[] = {"flame", "bolt", "gamepad", "cube", "gem", "smiley", "sparkle",
                                  "cloud", "key", "dice", "cursor", "potion", "heart", "star"};
    const char* kitchenOrder[] = {"tea glass", "chili", "koshary", "falafel", "mint", "bread", "star", "heart", "lemon",
                                  "tomato", "teapot", "lantern", "ful pot", "football", "cat", "chef hat", "coin", "sugar"};
    const LoadingStyle& d = DefaultStyle();
    const LoadingStyle& k = KitchenStyle();
    // These must be fatal: the loops below index the order arrays by count, and a larger count
    // would read past their ends.
    ASSERT_EQ(d.count, 14);
    ASSERT_EQ(k.count, 18);
    for (int i = 0; i < d.count; ++i) EXPECT_STREQ(d.stickers[i].name, defaultOrder[i]);
    for (int i = 0; i < k.count; ++i) EXPECT_STREQ(k.stickers[i].name, kitchenOrder[i]);
    for (const LoadingStyle* style : {&d, &k}) {
        for (int i = 0; i < style->count; ++i) {
            // at() throws for a name that is not in the table, so a new sticker fails the test
            // until it is described there.
            const Want& w = want.at(style->stickers[i].name);
            check(style->stickers[i], w.w, w.h, w.letters);
        }
        // Fatal because the badge is dereferenced next.
        ASSERT_NE(style->badge, nullptr);
        const Want& b = want.at(style->badge->name);
        check(*style->badge, b.w, b.h, b.letters);
    }
    EXPECT_STREQ(d.badge->name, "vorn badge");
    EXPECT_STREQ(k.badge->name, "pim and posy");
    EXPECT_EQ(d.wallColour, 0x273936u);
    EXPECT_EQ(d.patternColour, 0x3A4B47u);
    EXPECT_FALSE(d.tiled);
    EXPECT_EQ(k.wallColour, 0x25685Eu);
    EXPECT_EQ(k.patternColour, 0x1F5B52u);
    EXPECT_TRUE(k.tiled);
    // Compares the text, not the pointers, so the two styles may hold separate copies.
    EXPECT_STREQ(k.stickers[6].rows, d.stickers[13].rows);  // the same star
    EXPECT_STREQ(k.stickers[7].rows, d.stickers[12].rows);  // the same heart

    for (const StickerArt* label : {&OneLineLabel(), &StackedLabel()}) {
        EXPECT_STREQ(label->name, "made with Vorn");
        const Shape s = ShapeOf(*label);
        EXPECT_EQ(s.letters, "ckt");
        // Rounded corners: the first and last three pixels of the top and bottom rows are clear.
        const std::string rows = label->rows;
        const std::string top = rows.substr(0, rows.find('\n'));
        // Takes the text after the last line feed, so a label must not end with one for this to be
        // its bottom row.
        const std::string bottom = rows.substr(rows.rfind('\n') + 1);
        for (const std::string& r : {top, bottom}) {
            EXPECT_EQ(r.substr(0, 3), "...");
            EXPECT_EQ(r.substr(r.size() - 3), "...");
            // A filled fourth pixel shows that the left corner is cut by exactly three.
            EXPECT_EQ(r[3], 'k');
        }
    }
    EXPECT_EQ(ShapeOf(OneLineLabel()).width, 114);
    EXPECT_EQ(ShapeOf(OneLineLabel()).height, 27);
    EXPECT_EQ(ShapeOf(StackedLabel()).width, 68);
    EXPECT_EQ(ShapeOf(StackedLabel()).height, 48);
}

}  // namespace
