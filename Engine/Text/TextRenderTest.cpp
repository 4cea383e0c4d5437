/*
 * Renders laid-out strings into GL textures, reads the pixels back and judges them by where and
 * how much alpha they hold. Each test asks the TextEngine singleton for a layout, and the
 * fixture's Rendered helper draws it and returns a CPU copy to measure. Ink thresholds are loose
 * bounds, so the checks do not depend on exact glyph shapes. A GL context must be current from the
 * first render until the engine has been destroyed, and the fixture keeps that order.
 */
#include "Engine/Text/TextEngine.h"

#include "Engine/Testing/GLTestContext.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Vorn::Text;

namespace {

// Three letters, a space and five letters, so the space has character index 3, which the caret
// query in the first test relies on.
const std::string kBeemWeBouzy = "\xd8\xa8\xd9\x8a\xd9\x85 \xd9\x88\xd8\xa8\xd9\x88\xd8\xb2\xd9\x8a";  // "بيم وبوزي"

class TextRender : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is. gl is
    // then null, which reset() accepts.
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(64, 64);
    }
    // The engine goes first because it deletes its textures, and GL calls need the context that gl
    // owns.
    void TearDown() override {
        TextEngine::Destroy();
        gl.reset();
    }

    struct Image {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        // Four bytes per pixel with alpha last: at width 10, pixel (2, 1) is byte (10 + 2) * 4 + 3
        // = 51. Coordinates are not range-checked.
        uint8_t Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
        int Ink() const {
            int n = 0;
            for (size_t i = 3; i < rgba.size(); i += 4) n += rgba[i] != 0;
            return n;
        }
        // Columns holding ink, as [first, last]; -1 when none.
        std::pair<int, int> InkColumns() const {
            // The first inked pixel settles a column, hence the break. first is set once, while
            // last follows each later inked column.
            int first = -1, last = -1;
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y)
                    if (Alpha(x, y)) {
                        if (first < 0) first = x;
                        last = x;
                        break;
                    }
            return {first, last};
        }
    };

    Image Rendered(TextLayout* layout) {
        TextEngine::Instance().Render(*layout);
        // The texture size is read after Render, so that it describes the texture just drawn.
        Image image{layout->textureWidth, layout->textureHeight, {}};
        image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
        glBindTexture(GL_TEXTURE_2D, layout->texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // EXPECT rather than ASSERT, because gtest's fatal assertions compile only in functions
        // returning void.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return image;
    }

    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
};

TEST_F(TextRender, ArabicTextIsWhiteInkOnTransparencyWithAMargin) {
    TextLayout* layout = TextEngine::Instance().Layout(kBeemWeBouzy, 28, 0, false);
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    // Render is called directly here because Rendered binds texture 0 at its end and would hide
    // whether the engine restored the binding.
    TextEngine::Instance().Render(*layout);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);  // the caller's binding survives the upload
    glDeleteTextures(1, &other);

    const Image image = Rendered(layout);
    // The 8 is a margin of 4 pixels on both sides: a layout 101.2 wide gives 102 + 8 = 110
    // columns. Layout x therefore becomes texture x by adding 4, as done below.
    EXPECT_EQ(image.width, static_cast<int>(std::ceil(layout->width)) + 8);
    EXPECT_EQ(image.height, static_cast<int>(std::ceil(layout->height)) + 8);
    // Colour must be white even where alpha is 0, so that filtering at glyph edges blends in no
    // dark fringe. ASSERT stops at the first bad pixel instead of reporting thousands.
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        ASSERT_EQ(image.rgba[i], 255);
        ASSERT_EQ(image.rgba[i + 1], 255);
        ASSERT_EQ(image.rgba[i + 2], 255);
    }
    const int ink = image.Ink();
    EXPECT_GT(ink, 100);
    // The upper bound catches a texture that is filled rather than drawn with letters.
    EXPECT_LT(ink, image.width * image.height / 2);
    for (int x = 0; x < image.width; ++x) EXPECT_EQ(image.Alpha(x, 0), 0);
    for (int y = 0; y < image.height; ++y) EXPECT_EQ(image.Alpha(0, y), 0);
    const auto [first, last] = image.InkColumns();
    // Two clear columns are required on either side, so a glyph may overhang its layout box by up
    // to 2 of the 4 margin pixels.
    EXPECT_GE(first, 2);
    EXPECT_LE(last, image.width - 3);

    // The second word ("وبوزي") lies left of the first: ink at the right is the first word's.
    const float gap = layout->CaretPosition(3).x;  // leading edge of the space
    // In right-to-left text the leading edge of the space is its right side, which is where the
    // first word ends on the left.
    const float firstWordLeft = 4 + gap;
    int rightInk = 0;
    // The extra column skips the pixel that the edge cuts through: an edge at 37.6 starts the
    // count at 38.
    for (int x = static_cast<int>(firstWordLeft) + 1; x < image.width; ++x)
        for (int y = 0; y < image.height; ++y) rightInk += image.Alpha(x, y) != 0;
    EXPECT_GT(rightInk, 30);
    EXPECT_LT(rightInk, ink);

    const GLuint texture = layout->texture;
    TextEngine::Instance().Render(*layout);  // a second render keeps the texture
    EXPECT_EQ(layout->texture, texture);
}

TEST_F(TextRender, InlineGlyphsPaintNothingAndTextAroundThemDoes) {
    const Image alone = Rendered(TextEngine::Instance().Layout("\xee\x84\x80", 24, 0, false));  // U+E100
    EXPECT_EQ(alone.Ink(), 0);

    // "A" + U+E108 ("Space") + "B": the box between the letters stays clear.
    TextLayout* line = TextEngine::Instance().Layout("A\xee\x84\x88" "B", 24, 0, false);
    // Fatal, because glyphs[0] is read below.
    ASSERT_EQ(line->glyphs.size(), 1u);
    const Image image = Rendered(line);
    // The box is 0.43 * 5 * 24 + 0.48 * 24 = 63.12 pixels wide. One pixel is dropped at both ends
    // so that soft edges of the letters do not count: with glyph x 17.3 the tested columns are 23
    // to 83.
    const int boxLeft = 4 + static_cast<int>(std::ceil(line->glyphs[0].x)) + 1;
    const int boxRight = 4 + static_cast<int>(line->glyphs[0].x + 0.43f * 5 * 24 + 0.48f * 24) - 1;
    int inBox = 0, outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) (x >= boxLeft && x <= boxRight ? inBox : outside) += image.Alpha(x, y) != 0;
    EXPECT_EQ(inBox, 0);
    EXPECT_GT(outside, 40);
}

TEST_F(TextRender, BoldRendersMoreInkAndDestroyFreesTextures) {
    TextLayout* regular = TextEngine::Instance().Layout("Kitchen", 32, 0, false);
    TextLayout* bold = TextEngine::Instance().Layout("Kitchen", 32, 0, true);
    const int regularInk = Rendered(regular).Ink();
    const int boldInk = Rendered(bold).Ink();
    // Multiplying before dividing keeps the ten percent in integer arithmetic: 1000 regular pixels
    // require more than 1100 bold ones.
    EXPECT_GT(boldInk, regularInk * 11 / 10);
    // The name is copied so that nothing is read through the layout after Destroy. TearDown calls
    // Destroy a second time.
    const GLuint texture = bold->texture;
    EXPECT_TRUE(glIsTexture(texture));
    TextEngine::Destroy();
    EXPECT_FALSE(glIsTexture(texture));
}

}  // namespace
