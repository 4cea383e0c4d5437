// The overlay canvas, its font read back from real pixels, its flush and its displays.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Render/Overlay.h"

namespace {

using namespace Veyl;

TEST(VeylOverlay, CanvasOffsetsAndTextWidths) {
    Overlay o;
    o.Begin(640, 480);
    EXPECT_FLOAT_EQ(o.ox, 0);
    EXPECT_FLOAT_EQ(o.oy, 0);
    o.Begin(854, 480);
    EXPECT_FLOAT_EQ(o.ox, 107);
    EXPECT_FLOAT_EQ(o.oy, 0);
    for (int n : {1, 4, 9}) EXPECT_FLOAT_EQ(Overlay::TextWidth(std::string(size_t(n), 'A'), 2.5f), (6 * n - 1) * 2.5f);
    EXPECT_FLOAT_EQ(Overlay::TextWidth("", 3), 0);
    EXPECT_EQ(Overlay::GlyphRows('a'), Overlay::GlyphRows('A')) << "lower case draws as upper case";
    EXPECT_EQ(Overlay::GlyphRows(' '), (std::array<uint8_t, 7>{}));

    // '!' is not in the font: it draws nothing but moves the pen one cell on.
    o.Begin(640, 480);
    o.Text(10, 20, 2, "A", {1, 1, 1, 1});
    const std::vector<OverlayVertex> a = o.Vertices();
    o.Begin(640, 480);
    o.Text(10, 20, 2, "!A", {1, 1, 1, 1});
    ASSERT_EQ(o.Vertices().size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_FLOAT_EQ(o.Vertices()[i].x, a[i].x + 12);
}

TEST(VeylOverlay, LetterReadsBackCellByCell) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(640, 480);
    gl.BindOffscreen();
    glViewport(0, 0, 640, 480);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Overlay o;
    o.CreateBatch();
    o.Begin(640, 480);
    o.Text(100, 60, 4, "A", {1, 1, 1, 1});
    o.Flush();
    const uint8_t rows[7] = {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11};
    for (int j = 0; j < 7; ++j)
        for (int k = 0; k < 6; ++k) {
            const bool lit = k < 5 && (rows[j] & (0x10 >> k));
            const uint32_t p = gl.Pixel(100 + 4 * k + 2, 479 - (60 + 4 * j + 2));
            EXPECT_EQ(p >> 8, lit ? 0xffffffu : 0u) << "row " << j << " column " << k;
        }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(VeylOverlay, FlushOfNothingTouchesNoState) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(32, 32);
    Overlay o;
    o.CreateBatch();
    o.Begin(640, 480);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(0);
    o.Flush();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint program = -1, src = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(src, GL_ONE);
}

TEST(VeylOverlay, RecDotBlinksAndPlayShowsNoDot) {
    Overlay o;
    OsdInfo info;
    auto count = [&](double clock, bool playing) {
        info.clock = clock;
        info.playing = playing;
        o.Begin(640, 480);
        o.DrawCamcorderOsd(info);
        return o.Vertices().size();
    };
    const size_t shown = count(3.2, false), hidden = count(3.7, false);
    EXPECT_EQ(shown - hidden, size_t(2 * 16 * 3)) << "two discs of 16 segments";
    EXPECT_EQ(count(0.64, false), shown);
    EXPECT_EQ(count(0.66, false), hidden);
    EXPECT_NE(count(3.2, true), shown);
}

TEST(VeylOverlay, WatchFaceBehindTheCameraGoesWhole) {
    Overlay o;
    o.Begin(640, 480);
    o.Rect(0, 0, 1, 1, {1, 1, 1, 1});
    WatchFaceStyle style;
    style.diameter = 20;
    EXPECT_TRUE(o.DrawWatchFace(3600, glm::mat4(1.0f), style, false));
    const size_t kept = o.Vertices().size();
    EXPECT_GT(kept, size_t(6));
    // w = 0.2 x + 0.5 is negative on the left part of the dial: the whole face is dropped.
    glm::mat4 crossing(1.0f);
    crossing[0][3] = 1.0f;
    crossing[3][3] = 0.5f;
    EXPECT_FALSE(o.DrawWatchFace(3600, crossing, style, false));
    EXPECT_EQ(o.Vertices().size(), kept);
    // The preview has fewer ticks and no numerals.
    o.Begin(640, 480);
    o.DrawWatchFace(0, glm::mat4(1.0f), style, true);
    EXPECT_LT(o.Vertices().size(), kept - 6);
}

TEST(VeylOverlay, EndingTitlesWaitForTheGlass) {
    Overlay o;
    EndingView v{"THE END", "again", "press", 4.0f, 6.0f};
    o.Begin(640, 480);
    o.DrawEndingTitles(v, 3.9f);
    EXPECT_TRUE(o.Vertices().empty());
    o.DrawEndingTitles(v, 4.5f);
    const size_t titles = o.Vertices().size();
    EXPECT_GT(titles, size_t(0));
    o.Begin(640, 480);
    o.DrawEndingTitles(v, 6.5f);
    EXPECT_GT(o.Vertices().size(), titles) << "the prompt joins after prompt_sec";
}

}  // namespace

namespace {

// The horizontal extent of what was drawn below the page's title.
std::pair<float, float> ExtentBelow(const Overlay& o, float top) {
    float lo = 1e9f, hi = -1e9f;
    for (const OverlayVertex& v : o.Vertices())
        if (v.y >= top) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    return {lo, hi};
}

}  // namespace

// Labels, values and hints stay inside the menu's panel however long the text: a row's label
// shrinks before it would reach its value or the panel's edge, and so does the hint.
TEST(VeylOverlay, MenuTextStaysInsideItsPanel) {
    const std::string longText = "QUIT TO DESKTOP  ENTER TO QUIT  ESC TO STAY IN THE LOOP";
    for (const bool graphics : {false, true}) {
        SCOPED_TRACE(graphics ? "graphics page" : "main page");
        MenuPage page;
        page.graphics = graphics;
        page.title = "PAUSED";
        page.hint = "UP/DOWN TO CHOOSE  ENTER TO PICK  ESC TO RESUME THE GAME NOW";
        page.rows = {{"RESUME", ""}, {"GRAPHICS", ">"}, {longText, ""}, {longText, "1440X1080"}, {"AUDIO", "70%"}};
        page.selected = 3;
        Overlay o;
        o.Begin(640, 480);
        o.DrawMenu(page);
        // The panel: x 136..504 below its top on the main page, 112..528 from y 82 on the graphics page.
        const float m = 34 * float(page.rows.size()) + 74;
        const float top = graphics ? 82 : std::round((480 - m) / 2) - 4;
        const auto [lo, hi] = ExtentBelow(o, top);
        EXPECT_GE(lo, graphics ? 112 : 136);
        EXPECT_LE(hi, graphics ? 528 : 504);
    }
}
