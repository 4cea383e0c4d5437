// Text layout with the game's real faces: measuring, wrapping, cutting, fitting, the line box
// and drawing one line, read back from the framebuffer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Games/Nivo/UI/UiFixture.h"

using Nivo::CssText;
using namespace Nivo::Ui;
using Nivo::Testing::UiFixture;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Rgba;

namespace {

// Measuring needs no GL: a bare canvas with the faces.
class Layout : public ::testing::Test {
protected:
    // The face indices and CutTexts live outside the canvas, so each test points the faces at its
    // own new canvas and empties a list that an earlier test may have filled.
    void SetUp() override {
        canvas = std::make_unique<Context>();
        Nivo::Testing::LoadUiFonts(*canvas);
        CutTexts.clear();
    }
    std::unique_ptr<Context> canvas;
};

// Walks from lead byte to lead byte and checks the structure only: a known lead pattern, enough
// bytes left, and continuation bytes after it. An empty string passes.
bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14,
        // so 3. A continuation byte such as 0x84 matches no pattern and gives 0, which fails.
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // The length check must come before the inner loop, which would otherwise read past the
        // end of a sequence cut short.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST_F(Layout, MeasuringPicksTheFaceByWeightAndLeavesNoSpacing) {
    const std::string text = "Warm the camp";
    // 799 and 800 sit on either side of a face change, so the strict comparisons below also pin
    // where the heaviest face begins.
    CssText regular{400, 16}, semibold{650, 16}, bold{799, 16}, heavy{800, 16};
    EXPECT_LT(MeasureText(*canvas, text, regular), MeasureText(*canvas, text, semibold));
    EXPECT_LT(MeasureText(*canvas, text, semibold), MeasureText(*canvas, text, bold));
    EXPECT_LT(MeasureText(*canvas, text, bold), MeasureText(*canvas, text, heavy));
    // The order in which the two arguments above are evaluated is not fixed, so heavy is measured
    // once more to be certainly the last face set on the canvas.
    MeasureText(*canvas, text, heavy);
    EXPECT_EQ(canvas->font, FaceExtraBold);
    CssText spaced = regular;
    spaced.spacing = 2;
    // Spacing counts once for each character, the last one included: 13 characters at 2 px add 26
    // px.
    EXPECT_NEAR(MeasureText(*canvas, text, spaced), MeasureText(*canvas, text, regular) + 2 * text.size(), 1e-9);
    EXPECT_EQ(canvas->letterSpacing, 0);
    EXPECT_EQ(MeasureText(*canvas, "", regular), 0);
}

TEST_F(Layout, LineHeightsSnapOrComeFromTheRegularFace) {
    // An explicit line height snaps down to a 64th of a pixel: 17.3 * 64 = 1107.2, and 1107 / 64 =
    // 17.296875.
    EXPECT_DOUBLE_EQ(LineHeight(*canvas, CssText{400, 16, 0, 17.3}), 17.296875);
    const auto& f = *canvas->fonts[static_cast<size_t>(FaceRegular)];
    for (double size : {10.5, 14.0, 19.0}) {
        // Ascent and descent are rounded to whole pixels separately and only then added; rounding
        // their sum could differ by a pixel. The font stores the descender as a negative number,
        // hence the sign change below.
        const double a = std::round(f.typoAscender * size / f.unitsPerEm);
        const double d = std::round(-f.typoDescender * size / f.unitsPerEm);
        EXPECT_EQ(TextAscent(*canvas, size), a);
        EXPECT_EQ(TextDescent(*canvas, size), d);
        EXPECT_GT(d, 0);
        // Every weight shares the regular face's line.
        EXPECT_EQ(LineHeight(*canvas, CssText{800, size}), a + d);
    }
}

TEST_F(Layout, WrappingKeepsWordsWholeAndSpacesSingle) {
    const CssText style{600, 14};
    EXPECT_EQ(WrapWords(*canvas, "two     words", style, 500), (std::vector<std::string>{"two words"}));
    EXPECT_TRUE(WrapWords(*canvas, "    ", style, 100).empty());
    // A word wider than the limit gets a line of its own and is neither cut nor dropped.
    EXPECT_EQ(WrapWords(*canvas, "Unbreakablewordhere", style, 10), (std::vector<std::string>{"Unbreakablewordhere"}));
    // A tab is part of its word.
    EXPECT_EQ(WrapWords(*canvas, "a\tb c", style, 1), (std::vector<std::string>{"a\tb", "c"}));
    const std::string text = "Gather logs before the long night falls on the valley";
    // A line without a space is a single word and may exceed the width, so only lines holding
    // several words are held to it. The extra 0.001 absorbs floating-point error.
    for (const std::string& line : WrapWords(*canvas, text, style, 120))
        if (line.find(' ') != std::string::npos) EXPECT_LE(MeasureText(*canvas, line, style), 120.001);
}

TEST_F(Layout, BalancedWrappingEvensTwoLinesWithoutAThird) {
    const CssText style{700, 15};
    const std::string text = "Keep the fire burning through the storm tonight";
    const double all = MeasureText(*canvas, text, style);
    const double width = all - 10;  // one long line and one short word
    const auto plain = WrapWords(*canvas, text, style, width);
    ASSERT_EQ(plain.size(), 2u);
    // Balancing may move the break but not add a line, so the count must equal that of the plain
    // wrap.
    const auto even = WrapBalanced(*canvas, text, style, width, true);
    ASSERT_EQ(even.size(), 2u);
    const double a = MeasureText(*canvas, even[0], style), b = MeasureText(*canvas, even[1], style);
    EXPECT_LT(std::fabs(a - b), 0.25 * all) << even[0] << " | " << even[1];
    // Shows that the plain wrap really is lopsided here; without this the evenness check above
    // could pass with no balancing at all.
    EXPECT_LT(MeasureText(*canvas, plain[1], style), 0.25 * all);
    EXPECT_EQ(WrapBalanced(*canvas, text, style, width, false), plain);
}

TEST_F(Layout, EllipsizeCutsWholeCharactersAndTrailingSpaces) {
    const CssText style{600, 14};
    // Mixes one-, two- and three-byte characters, 21 bytes for 11 characters, so a cut made by
    // bytes would soon split one and fail ValidUtf8.
    const std::string text = "Sn\xC3\xB6 \xE2\x9D\x84\xE2\x9D\x84\xE2\x9D\x84 \xC3\xA9\xC3\xA9\xC3\xA9";
    const double full = MeasureText(*canvas, text + Ellipsis, style);
    // Stays below the width of the text with its ellipsis, so the sweep runs from room for nothing
    // up to nearly everything.
    for (double w = 0; w < full; w += 1.5) {
        const std::string cut = Ellipsize(*canvas, text, style, w);
        ASSERT_TRUE(ValidUtf8(cut)) << w;
        ASSERT_GE(cut.size(), Ellipsis.size());
        EXPECT_EQ(cut.substr(cut.size() - Ellipsis.size()), Ellipsis);
        const std::string body = cut.substr(0, cut.size() - Ellipsis.size());
        EXPECT_TRUE(body.empty() || body.back() != ' ') << w;
        EXPECT_EQ(text.compare(0, body.size(), body), 0);
        // Cutting allows half a pixel of slack. A bare ellipsis is exempt, because it is returned
        // even when it is wider than the room.
        if (!body.empty()) EXPECT_LE(MeasureText(*canvas, cut, style), w + 0.5);
    }
    EXPECT_EQ(Ellipsize(*canvas, text, style, 0), Ellipsis);
}

// The cut as it was first written: drop one character, measure again.
std::string EllipsizeOneByOne(Context& c, const std::string& text, const CssText& style, double maxWidth) {
    std::string copy = text;
    for (;;) {
        // An empty copy ends the loop whatever the width, so the loop terminates and the result
        // still carries the ellipsis.
        if (copy.empty() || MeasureText(c, copy + Ellipsis, style) <= maxWidth + 0.5) return copy + Ellipsis;
        size_t end = copy.size();
        while (end > 0 && (static_cast<unsigned char>(copy[end - 1]) & 0xC0) == 0x80) --end;
        // The byte before end is the character's lead byte, so it goes too: for C3 A9, end moves
        // from 2 to 1 and the copy shrinks to 0. If only continuation bytes are left, end reaches
        // 0 and the copy is emptied.
        copy.resize(end > 0 ? end - 1 : 0);
        while (!copy.empty() && copy.back() == ' ') copy.pop_back();
    }
}

// Holds Ellipsize to the slow loop above as its reference, byte for byte. A change to the slack or
// to the trimming of spaces must be made in both.
TEST_F(Layout, EllipsizeFindsWhatCuttingOneByOneFound) {
    // The labels cover runs of spaces, spaces at both ends, a single character, very wide and very
    // narrow letters, and bytes that are not valid UTF-8.
    const std::string labels[] = {
        "Carry wood to the fire before the first night.",
        "Sn\xC3\xB6  \xE2\x9D\x84 storm   \xC3\xA9t\xC3\xA9 ",
        "Night 12",
        "a",
        "   leading and trailing   ",
        "\x80\x80 stray continuation bytes \xC3",
        "WWWWWWWWWWWWWWWWWWWW iiiiiiiiiiiiiiiiiiii",
    };
    const CssText styles[] = {{600, 14}, {400, 10.5, 0.6}, {700, 18, -0.4}, {600, 11.9, 0.2}};
    for (const std::string& label : labels)
        for (const CssText& style : styles) {
            const double full = MeasureText(*canvas, label + Ellipsis, style);
            // Starts at a negative width and ends past the full one, where nothing is removed but
            // the ellipsis is still added; deciding whether a text needs cutting is left to the
            // caller.
            for (double w = -1; w < full + 4; w += 0.75)
                ASSERT_EQ(Ellipsize(*canvas, label, style, w), EllipsizeOneByOne(*canvas, label, style, w))
                    << label << " at " << w << " weight " << style.weight;
        }
    // Past the length measured whole, and at the edges of its leading parts.
    std::string longer;
    while (longer.size() < 9000) longer += "Keep the fire burning, \xE2\x9D\x84 ";
    // The text is 27 bytes repeated 334 times, 9018 bytes in all, against widths that keep a few
    // words, several lines' worth and far more.
    for (double w : {40.0, 300.0, 5000.0, 70000.0})
        EXPECT_EQ(Ellipsize(*canvas, longer, CssText{600, 14}, w), EllipsizeOneByOne(*canvas, longer, CssText{600, 14}, w)) << w;
}

TEST_F(Layout, FittingShrinksInHalfPixelsThenCutsAtTheFloor) {
    const CssText style{700, 14, 1.4};
    const std::string text = "Hearth upgrades";
    const double w14 = MeasureText(*canvas, text, style);
    struct Case {
        double over;  // how much too wide at 14 px
        double size;
        bool cut;
    };
    // Widths scale with the size (spacing scales too), so the size reached is exact.
    for (const Case k : {Case{1.0, 14, false}, Case{1.03, 13.5, false}, Case{1.1, 12.5, false}, Case{1.4, 11.9, true}}) {
        // The room asks for a size of 14 / over, and the next half-pixel step down is taken: 14 /
        // 1.1 = 12.73 gives 12.5. For 1.4 it would take 10, so the size stops at the 11.9 floor
        // and the text is cut.
        const FittedText fit = FitText(*canvas, {text}, style, w14 / k.over, 11.9);
        EXPECT_DOUBLE_EQ(fit.style.size, k.size) << k.over;
        EXPECT_EQ(fit.cut, k.cut) << k.over;
        // Spacing shrinks in proportion to the size: at 12.5 px, 1.4 * 12.5 / 14 = 1.25.
        EXPECT_NEAR(fit.style.spacing, 1.4 * k.size / 14, 1e-12);
        EXPECT_EQ(fit.style.line, style.line);
    }
    // Sayings: empty ones are skipped, the first that fits wins, the last is cut when none fits.
    const std::string wide = "A very long saying that never fits", narrow = "Short";
    const double room = MeasureText(*canvas, narrow, style) + 1;
    FittedText fit = FitText(*canvas, {"", wide, narrow}, style, room, 12);
    EXPECT_EQ(fit.text, narrow);
    EXPECT_FALSE(fit.cut);
    fit = FitText(*canvas, {"", wide, wide + "!"}, style, room, 12);
    EXPECT_TRUE(fit.cut);
    EXPECT_EQ(fit.style.size, 12);
    EXPECT_EQ(fit.text.substr(fit.text.size() - Ellipsis.size()), Ellipsis);
    // With nothing but empty sayings the result is empty, not a lone ellipsis.
    EXPECT_EQ(FitText(*canvas, {"", ""}, style, room, 12).text, "");
}

TEST(ColorByNameTest, NamesAndHexTexts) {
    Rgba c;
    ASSERT_TRUE(ColorByName("gold", c));
    // Channels are floats from 0 to 1, so they are scaled and rounded back to bytes before
    // comparing.
    EXPECT_EQ(std::lround(c.r * 255), 0xDE);
    EXPECT_EQ(std::lround(c.g * 255), 0xA7);
    EXPECT_EQ(std::lround(c.b * 255), 0x4B);
    EXPECT_EQ(c.a, 1);
    ASSERT_TRUE(ColorByName("#aBcDeF", c));
    EXPECT_EQ(std::lround(c.r * 255), 0xAB);
    EXPECT_EQ(std::lround(c.b * 255), 0xEF);
    const Rgba before = Rgba::Floats(0.1f, 0.2f, 0.3f, 0.4f);
    // Names are case-sensitive while hex digits are not, a hex text needs its # and exactly six
    // digits, and spaces are not trimmed. IceLight and Sand are kit colours but have no name here.
    for (const char* bad : {"Gold", "#12345", "#12345G", "1234567", "iceLight", "sand", " ink", "#1234567"}) {
        // A failed lookup must leave the output as it was, so a caller can set a default
        // beforehand.
        Rgba out = before;
        EXPECT_FALSE(ColorByName(bad, out)) << bad;
        EXPECT_EQ(out.r, before.r) << bad;
    }
    for (const char* name : {"ink", "muted", "cream", "paper", "ice", "terra", "gold", "line"})
        EXPECT_TRUE(ColorByName(name, c)) << name;
}

// ---- Drawing, read back ----

class DrawLine : public UiFixture {
protected:
    // Painted columns of the last frame: first and one past the last.
    std::pair<int, int> Columns() const {
        const auto b = Bounds();
        return {b[0], b[2]};
    }
};

TEST_F(DrawLine, TooWideTextsShrinkToTheirFloorThenCut) {
    const std::string text = "Collect the embers";
    const CssText s14{700, 14, 0, 0, Ink};
    // Fitting this width would take 14 / 1.4 = 10 px, below the 11.9 px floor checked at the end,
    // so the text is both shrunk and cut.
    const double w = MeasureText(*canvas, text, s14) / 1.4;
    Render([&](Context& c) { Nivo::Ui::DrawText(c, text, s14, 20, 100, w, 0, 1); }, 0, 0);
    ASSERT_EQ(CutTexts.size(), 1u);
    EXPECT_EQ(CutTexts[0], text);  // the uncut text
    const auto [x0, x1] = Columns();
    EXPECT_GE(x0, 19);
    EXPECT_LE(x1, 20 + w + 2);
    EXPECT_EQ(canvas->letterSpacing, 0);
    // DrawText leaves the size it drew with on the canvas, which is how these tests learn how far
    // a text shrank.
    EXPECT_DOUBLE_EQ(canvas->fontSize, 11.9);

    // 10 px never shrinks.
    CutTexts.clear();
    const CssText s10{600, 10, 0, 0, Ink};
    Render([&](Context& c) { Nivo::Ui::DrawText(c, text, s10, 20, 100, MeasureText(c, text, s10) / 1.2, 0, 1); }, 0, 0);
    EXPECT_EQ(CutTexts.size(), 1u);
    EXPECT_DOUBLE_EQ(canvas->fontSize, 10);

    // A text that fits after shrinking is not listed.
    CutTexts.clear();
    Render([&](Context& c) { Nivo::Ui::DrawText(c, text, s14, 20, 100, MeasureText(c, text, s14) / 1.1, 0, 1); }, 0, 0);
    EXPECT_TRUE(CutTexts.empty());
    EXPECT_DOUBLE_EQ(canvas->fontSize, 12.5);
}

TEST_F(DrawLine, WidthZeroCentresOnXOrEndsAtX) {
    const std::string text = "Hollowmere";
    const CssText style{800, 20, 0, 0, Ink};
    const double w = MeasureText(*canvas, text, style);
    // The argument after the width is the alignment: 1 centres on x and 2 ends at x. Width 0 sets
    // no limit, so nothing is shrunk or cut.
    Render([&](Context& c) { Nivo::Ui::DrawText(c, text, style, 128, 100, 0, 1, 1); }, 0, 0);
    auto [a0, a1] = Columns();
    EXPECT_NEAR((a0 + a1) / 2.0, 128, 3);
    EXPECT_NEAR(a1 - a0, w, 4);
    Render([&](Context& c) { Nivo::Ui::DrawText(c, text, style, 200, 100, 0, 2, 1); }, 0, 0);
    auto [b0, b1] = Columns();
    EXPECT_NEAR(b1, 200, 3);
    EXPECT_NEAR(b0, 200 - w, 4);
    EXPECT_TRUE(CutTexts.empty());
}

TEST_F(DrawLine, TheBaselineCentresTheFontBandInTheLineBox) {
    const CssText style{400, 20, 0, 40, Ink};
    Render([&](Context& c) { Nivo::Ui::DrawText(c, "HHHH", style, 10, 50, 0, 0, 1); }, 0, 0);
    const auto b = Bounds();
    const double A = TextAscent(*canvas, 20), D = TextDescent(*canvas, 20);
    // The space left in the line box is split evenly above and below the font's band. With an
    // ascent of 20 and a descent of 6, say, the baseline would be 50 + 20 + (40 - 26) / 2 = 77.
    const double baseline = 50 + A + (LineHeight(*canvas, style) - (A + D)) / 2;
    EXPECT_NEAR(b[3], baseline, 1.5);  // capitals sit on the baseline
    // The alpha argument scales the colour's alpha.
    Render([&](Context& c) { Nivo::Ui::DrawText(c, "HHHH", style, 10, 50, 0, 0, 0.5); }, 0, 0);
    int strongest = 0;
    // Every fourth byte is an alpha. The maximum is taken because glyph edges are only partly
    // covered; a fully covered pixel should hold 0.5 * 255, about 128.
    for (size_t i = 3; i < pixels.size(); i += 4) strongest = std::max<int>(strongest, pixels[i]);
    EXPECT_NEAR(strongest, 128, 3);
}

TEST_F(DrawLine, DrawFittedListsItsCutTextAndKeepsTheBaseLineBox) {
    const CssText base{700, 16, 0, 0, Ink};
    const FittedText fit = FitText(*canvas, {"An ember counter that is far too long"}, base, 60, 12);
    ASSERT_TRUE(fit.cut);
    Render([&](Context& c) { DrawFitted(c, fit, base, 10, 40, 60, 0, 1); }, 0, 0);
    ASSERT_EQ(CutTexts.size(), 1u);
    // DrawFitted lists the text already cut, whereas DrawText lists the uncut one. The single
    // entry also shows that FitText adds nothing to the list itself.
    EXPECT_EQ(CutTexts[0], fit.text);
    const auto b = Bounds();
    EXPECT_LE(b[2], 10 + 60 + 2);
    EXPECT_DOUBLE_EQ(canvas->fontSize, 12);
}

}  // namespace
