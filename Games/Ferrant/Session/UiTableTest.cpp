// The ui table beyond the plain shapes: state, pictures, lines, polygons and text, read back
// from a real frame.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstring>

#include "Games/Ferrant/Session/FerrantTestSupport.h"

using Ferrant::Testing::FerrantTest;

namespace {

// Writes a small main.lua into the test's folder, starts a session on it, renders over a grey
// target and reads the pixels back, so that a test compares colours at known places.
class FerrantUi : public FerrantTest {
protected:
    // A session whose ui hook runs the given Lua body (fonts are loaded only when asked).
    void StartUi(const std::string& body, bool fonts = true) {
        // The fonts load at the top of the script, outside the ui hook, so DejaVuSans is font 0
        // and the bold one font 1. The newline before the closing end keeps a Lua comment on the
        // body's last line from swallowing it.
        Script("main.lua", std::string(fonts ? "ui.font('DejaVuSans.ttf'); ui.font('DejaVuSans-Bold.ttf')\n" : "") +
                               "return { frame = function() end, draw = function() end, ui = function()\n" + body +
                               "\nend }");
        Start({{"ferrant.glyph_budget", "0"}});
    }
    Ferrant::Testing::Target& Frame(int w, int h) {
        // Assigning straight away would build the new target first, and the old one's unbinding
        // would then undo the new binding.
        screen.reset();  // the old one unbinds as it goes
        screen = std::make_unique<Ferrant::Testing::Target>(w, h);
        // Grey 0.5 reads back as about 128, which is how the tests recognise a pixel nothing was
        // drawn on.
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        session->RenderWorld(w, h);
        // Without this check a Lua error in the hook would look like an empty picture.
        EXPECT_TRUE(session->scriptError.empty()) << session->scriptError;
        screen->Read();
        return *screen;
    }
    // Writes an opaque red picture: bytes 0 and 3 of each pixel are 255, and green and blue stay
    // 0.
    void Png(const std::string& name, int w, int h) {
        std::filesystem::create_directories(dir / "Art");
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 3] = 255;
        ASSERT_NE(stbi_write_png((dir / "Art" / (name + ".png")).c_str(), w, h, 4, px.data(), w * 4), 0);
    }
    std::unique_ptr<Ferrant::Testing::Target> screen;
};

}  // namespace

TEST_F(FerrantUi, APictureFillsItsRectangleExactlyOnBothAxes) {
    Png("wide", 64, 32);
    StartUi("ui.image('wide', 10, 10, 128, 64); ui.image('missing', 0, 0, 10, 10)");
    const Ferrant::Testing::Target& t = Frame(160, 100);
    // The rectangle covers 10 to 10 + 128 - 1 = 137 across and 10 to 10 + 64 - 1 = 73 down. These
    // are its corners and a middle pixel; the next four lie one pixel outside each edge.
    for (auto [x, y] : {std::pair{10, 10}, {137, 10}, {10, 73}, {137, 73}, {70, 40}})
        EXPECT_TRUE(t.Near(x, y, 255, 0, 0, 2)) << x << "," << y;
    for (auto [x, y] : {std::pair{9, 40}, {138, 40}, {70, 9}, {70, 74}})
        EXPECT_TRUE(t.Near(x, y, 128, 128, 128, 2)) << x << "," << y;
    EXPECT_EQ(Eval("return table.concat({ui.image_size('wide')}, ',')"), "64,32");
    EXPECT_EQ(Eval("return table.concat({ui.image_size('missing')}, ',')"), "0,0");
    // The file exists from here on, but the lookups above have already failed under this name.
    Png("missing", 4, 4);
    EXPECT_EQ(Eval("return table.concat({ui.image_size('missing')}, ',')"), "0,0") << "the failure is remembered";
}

TEST_F(FerrantUi, StateEntriesActOnlyInTheUiPassAndPopNeedsAPush) {
    StartUi("");
    Eval("ui.translate(5, 5); ui.alpha(0.5)");  // outside the pass: nothing
    EXPECT_EQ(session->canvas.transform.e, 0);
    // The pass is opened by hand, without a rendered frame, so the canvas state can be read
    // between calls.
    session->canvas.Begin(64, 64, -1, 1.0);
    session->inUiPass = true;
    Eval("ui.scale(2, 8, true)");
    EXPECT_DOUBLE_EQ(session->canvas.textPixelScale, 4);
    Eval("ui.scale(0, 5, true)");
    EXPECT_DOUBLE_EQ(session->canvas.textPixelScale, 4) << "a zero scale leaves the text raster scale";
    EXPECT_DOUBLE_EQ(session->canvas.transform.a, 0) << "but still scales";
    Eval("ui.pop()");  // nothing pushed this frame
    EXPECT_DOUBLE_EQ(session->canvas.transform.a, 0);
    // The translate makes e 7 + 1 = 8 and the pop brings back the 7 saved by the push; alpha 2 is
    // cut to 1.
    Eval("ui.set(1, 0, 0, 1, 7, 9); ui.push(); ui.translate(1, 1); ui.pop(); ui.alpha(2)");
    EXPECT_DOUBLE_EQ(session->canvas.transform.e, 7);
    EXPECT_DOUBLE_EQ(session->canvas.globalAlpha, 1);
    Eval("ui.alpha(-1)");
    EXPECT_DOUBLE_EQ(session->canvas.globalAlpha, 0);
    session->inUiPass = false;
    session->canvas.End();
}

TEST_F(FerrantUi, LinesAndPolygons) {
    StartUi(R"(
      ui.line(4, 4, 60, 4, 0, 0xff0000)          -- width 0 keeps the width before it (1)
      ui.line(4, 20, 60, 20, 6, 0x00ff00)
      ui.poly(0x0000ff, 1, 0, 40, 20, 40, 10)    -- seven arguments: nothing
      ui.poly(0xffffff, 1, 30, 40, 60, 40, 60, 60, 30)  -- the ninth is ignored
    )",
            false);
    const Ferrant::Testing::Target& t = Frame(64, 64);
    EXPECT_TRUE(t.Near(30, 20, 0, 255, 0, 2));
    // A width of 6 centred on y = 20 reaches from 17 to 23, so row 22 is inside and row 25
    // outside.
    EXPECT_TRUE(t.Near(30, 22, 0, 255, 0, 2));
    EXPECT_TRUE(t.Near(30, 25, 128, 128, 128, 2)) << "6 wide, not more";
    // Were the width of 6 used here, the line at y = 4 would reach down to 7 and turn this pixel
    // red.
    EXPECT_FALSE(t.Near(30, 6, 255, 0, 0, 40)) << "a width of 0 keeps the thin line";
    EXPECT_TRUE(t.Near(5, 41, 128, 128, 128, 2)) << "no polygon from seven arguments";
    // The triangle is (30,40), (60,40), (60,60). At x = 55 its slanted edge is at y = 56.7, so row
    // 50 is inside; at x = 35 it is at 43.3, so row 55 is outside, though a fourth corner at
    // (30,60) would take it in.
    EXPECT_TRUE(t.Near(55, 50, 255, 255, 255, 2));
    EXPECT_TRUE(t.Near(35, 55, 128, 128, 128, 2)) << "the triangle, not a quad";
}

TEST_F(FerrantUi, TextAndItsWidthUseTheChosenFont) {
    StartUi("ui.text('Hello', 4, 30, 20, 0, 0, 0xffffff, 1, 0xff0000, 0)");
    const std::string widths = Eval(
        "return string.format('%.3f %.3f %.3f %.3f', ui.text_w('Hello', 20, 7), ui.text_w('Hello', 20, 1), "
        "ui.text_w('Hello', 20, 0), ui.text_w('Hello', 20, 0, 2))");
    double w7, w1, w0, spaced;
    ASSERT_EQ(std::sscanf(widths.c_str(), "%lf %lf %lf %lf", &w7, &w1, &w0, &spaced), 4) << widths;
    EXPECT_EQ(w7, w1) << "font 7 of two is the second";
    EXPECT_NE(w1, w0);
    // Five letters with a spacing of 2 make 10, so the last letter counts too.
    EXPECT_NEAR(spaced - w0, 10, 1e-6) << "spacing once per code point";
    EXPECT_EQ(session->canvas.letterSpacing, 0);

    // An outline colour with width 0 draws only the fill: the same pixels as no outline at all.
    const std::vector<uint8_t> zero = Frame(96, 40).pixels;
    // Font 0 is the same face in each script of this test, so the frames can differ only by the
    // outline arguments.
    Script("main.lua", "ui.font('DejaVuSans.ttf')\nreturn { frame = function() end, draw = function() end, "
                       "ui = function() ui.text('Hello', 4, 30, 20, 0, 0, 0xffffff, 1) end }");
    session->ReloadScripts();
    const std::vector<uint8_t> plain = Frame(96, 40).pixels;
    EXPECT_EQ(plain, zero);
    int lit = 0;
    // The grey background has 128 in both channels, so this counts only pixels that the white text
    // made bright.
    for (size_t i = 0; i < zero.size(); i += 4) lit += zero[i] > 200 && zero[i + 1] > 200;
    EXPECT_GT(lit, 20) << "the text was drawn";
    Script("main.lua", "ui.font('DejaVuSans.ttf')\nreturn { frame = function() end, draw = function() end, "
                       "ui = function() ui.text('Hello', 4, 30, 20, 0, 0, 0xffffff, 1, 0xff0000, 3) end }");
    session->ReloadScripts();
    const std::vector<uint8_t> outlined = Frame(96, 40).pixels;
    int differences = 0;
    for (size_t i = 0; i < plain.size(); ++i) differences += plain[i] != outlined[i];
    EXPECT_GT(differences, 20);
}

TEST_F(FerrantUi, NoFontsMeansNoTextAndNoWidth) {
    StartUi("ui.text('Hello', 4, 30, 20)", false);
    EXPECT_EQ(Eval("return tostring(ui.text_w('Hello', 20))"), "0");
    const Ferrant::Testing::Target& t = Frame(64, 40);
    // Checks the red byte of each pixel; white text would raise it far above 128.
    for (size_t i = 0; i < t.pixels.size(); i += 4) ASSERT_NEAR(t.pixels[i], 128, 2);
}

// Bands 30 rows apart hold the same text drawn two ways; each pair must match pixel for pixel.
TEST_F(FerrantUi, TextDefaultsSizeAlignmentAndFontPosition) {
    StartUi(R"(
      ui.text('Hi', 4, 20, 0)               -- size 0 draws at 12
      ui.text('Hi', 4, 50, 12)
      ui.text('Hi', 4, 80, 12, 0, 5)         -- alignment 5 is the start
      ui.text('Hi', 4, 110, 16, 99)          -- font 99 is the last
      ui.text('Hi', 4, 140, 16, 1)
    )");
    const Ferrant::Testing::Target& t = Frame(64, 150);
    // Compares two bands of 30 rows by colour, leaving alpha out. The count of bright pixels keeps
    // two blank bands from passing as equal.
    auto same = [&](int top, int other) {
        int lit = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 64; ++x) {
                if (std::memcmp(t.At(x, top + y), t.At(x, other + y), 3) != 0) return false;
                lit += t.At(x, top + y)[0] > 200;
            }
        return lit > 5;
    };
    // The baselines 20, 50, 80, 110 and 140 put the bands at 0, 30, 60, 90 and 120, so the pairs
    // test the size, the alignment and the font in turn.
    EXPECT_TRUE(same(0, 30));
    EXPECT_TRUE(same(30, 60));
    EXPECT_TRUE(same(90, 120));
}
