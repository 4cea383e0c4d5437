// Pixel-art baking, rendered for real and read back from the baked texture.
#include "Games/Tamsek/Data/Art/ArtAtlas.h"

#include <set>

#include "Games/Tamsek/Data/Art/ArtTestSupport.h"

namespace Tamsek {
namespace {

using Testing::TexturePixels;

// Packed with red in the lowest byte, the same order BakeCells uses, from the outline colour
// Reduce writes.
constexpr uint32_t kOutline = 60 | (42 << 8) | (32 << 16) | (255u << 24);

class ArtAtlasTest : public Testing::ArtFixture {
protected:
    // Bakes and reads the n x n result back, one packed RGBA value a cell, top row first.
    std::vector<uint32_t> BakeCells(int n, const ArtAtlas::DrawFunction& draw, bool art) {
        // Bake takes the font texture from ImGui's IO, and opening a frame makes sure it has been
        // built.
        StartFrame();
        const uint32_t texture = ArtAtlas::Bake(n, draw, art);
        EndFrame();
        const std::vector<uint8_t> px = TexturePixels(texture, n, n);
        // Bake does not enter its texture in the cache, so it is deleted here once its pixels are
        // copied.
        glDeleteTextures(1, &texture);
        std::vector<uint32_t> cells(static_cast<size_t>(n) * n);
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = px[i * 4] | (px[i * 4 + 1] << 8) | (px[i * 4 + 2] << 16) | (uint32_t(px[i * 4 + 3]) << 24);
        return cells;
    }
};

// Repeats the arithmetic of Reduce, truncation included: green 150 moves towards 248 to 169.6 and
// is stored as 169.
uint32_t Lighten(uint32_t r, uint32_t g, uint32_t b) {
    auto l = [](float c, float t) { return uint32_t(c + (t - c) * 0.2f); };
    return l(r, 255) | (l(g, 248) << 8) | (l(b, 230) << 16) | (255u << 24);
}
uint32_t Darken(uint32_t r, uint32_t g, uint32_t b) {
    return uint32_t(r * 0.78f) | (uint32_t(g * 0.76f) << 8) | (uint32_t(b * 0.74f) << 16) | (255u << 24);
}

// With no filled cell the palette has no entries, and the whole image keeps its zero bytes.
TEST_F(ArtAtlasTest, NothingDrawnIsTransparent) {
    for (uint32_t cell : BakeCells(8, [](ImDrawList*, float) {}, false)) EXPECT_EQ(cell, 0u);
}

TEST_F(ArtAtlasTest, FullSquareIsLitTopLeftAndShadedBottomRightWithoutOutline) {
    const int n = 6;
    const auto cells = BakeCells(
        n, [](ImDrawList* list, float size) { list->AddRectFilled(ImVec2(0, 0), ImVec2(size, size), IM_COL32(100, 150, 200, 255)); },
        false);
    const uint32_t plain = 100 | (150 << 8) | (200 << 16) | (255u << 24);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // The order of the tests matters at the corners: (0, 5) and (5, 0) lie on a lit and a
            // shaded edge at once, and light wins. There is no outline because no cell is empty.
            const uint32_t want = (r == 0 || c == 0)           ? Lighten(100, 150, 200)
                                  : (r == n - 1 || c == n - 1) ? Darken(100, 150, 200)
                                                               : plain;
            EXPECT_EQ(cells[size_t(r) * n + c], want) << r << "," << c;
        }
}

TEST_F(ArtAtlasTest, OneCellIsLitAndOutlinedOnFourSides) {
    const int n = 5;
    // Cell (2, 2) is pixels 8 to 12 at four pixels a cell.
    const auto cells = BakeCells(
        n, [](ImDrawList* list, float) { list->AddRectFilled(ImVec2(8, 8), ImVec2(12, 12), IM_COL32(200, 40, 40, 255)); },
        false);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // Distance 1 is the four side neighbours. Diagonal cells are at distance 2 and stay
            // transparent, and the centre is lit although it is open below as well.
            const int manhattan = std::abs(r - 2) + std::abs(c - 2);
            const uint32_t want = manhattan == 0 ? Lighten(200, 40, 40) : manhattan == 1 ? kOutline : 0u;
            EXPECT_EQ(cells[size_t(r) * n + c], want) << r << "," << c;
        }
    // With the art flag: the colour alone, no outline.
    const auto plain = BakeCells(
        n, [](ImDrawList* list, float) { list->AddRectFilled(ImVec2(8, 8), ImVec2(12, 12), IM_COL32(200, 40, 40, 255)); },
        true);
    // Index 12 is cell (2, 2) in a row length of 5.
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i], i == 12 ? (200u | (40 << 8) | (40 << 16) | (255u << 24)) : 0u);
}

TEST_F(ArtAtlasTest, HalfCoveredCellsCountAsFilled) {
    const int n = 4;
    const auto cells = BakeCells(
        n,
        [](ImDrawList* list, float) {
            // Two of the four pixel columns are 8 of 16 pixels, exactly the 0.5 that still counts.
            // The colour stays pure white because the empty half has no weight.
            list->AddRectFilled(ImVec2(4, 0), ImVec2(6, 4), IM_COL32(255, 255, 255, 255));  // half of cell (0, 1)
            // One column is 4 of 16 pixels, 0.25, so the cell stays empty.
            list->AddRectFilled(ImVec2(8, 8), ImVec2(9, 12), IM_COL32(255, 255, 255, 255));  // a quarter of (2, 2)
        },
        true);
    EXPECT_EQ(cells[1], 0xFFFFFFFFu);
    EXPECT_EQ(cells[2 * n + 2], 0u);
}

// Twenty vertical stripes of distinct colours: at most 9 colours stay, 16 with the art flag.
TEST_F(ArtAtlasTest, ColoursAreLimited) {
    const int n = 20;
    auto stripes = [](ImDrawList* list, float size) {
        for (int i = 0; i < 20; ++i)
            list->AddRectFilled(ImVec2(i * 4.0f, 0), ImVec2(i * 4.0f + 4, size),
                                IM_COL32(20 + i * 11, 240 - i * 9, (i * 37) % 256, 255));
    };
    for (bool art : {false, true}) {
        const auto cells = BakeCells(n, stripes, art);
        std::set<uint32_t> colours;
        // Inner cells only: the edges carry the light and shade variants.
        for (int r = 1; r < n - 1; ++r)
            for (int c = 1; c < n - 1; ++c) colours.insert(cells[size_t(r) * n + c]);
        EXPECT_LE(colours.size(), art ? 16u : 9u);
        // The lower bounds leave room for palette entries that end up sharing or losing their
        // cells.
        EXPECT_GE(colours.size(), art ? 12u : 6u) << "the palette should be used";
    }
    // Three colours keep three.
    const auto three = BakeCells(
        6,
        [](ImDrawList* list, float size) {
            // Stripes of 8 pixels are two cells wide and fill the 24-pixel square. The 36 cells
            // allow 16 palette entries, but the seeds are copies of three colours and ties go to
            // the first copy, so three remain. The art flag keeps light and shade from adding
            // more.
            for (int i = 0; i < 3; ++i)
                list->AddRectFilled(ImVec2(i * 8.0f, 0), ImVec2(i * 8.0f + 8, size), IM_COL32(80 * i, 200, 40, 255));
        },
        true);
    EXPECT_EQ(std::set<uint32_t>(three.begin(), three.end()).size(), 3u);
}

TEST_F(ArtAtlasTest, FindCachesByKeySizeAndArtFlag) {
    EXPECT_EQ(ArtAtlas::CacheKey("food:rice", 24, false), "food:rice@24");
    EXPECT_EQ(ArtAtlas::CacheKey("food:rice", 24, true), "food:rice@art@24");
    int calls = 0;
    bool sawBaking = false;
    auto draw = [&](ImDrawList* list, float size) {
        ++calls;
        // Read inside the drawing function, the one time the flag is up; the check after the frame
        // shows that it has dropped again.
        sawBaking = ArtAtlas::Baking();
        list->AddRectFilled(ImVec2(0, 0), ImVec2(size / 2, size / 2), IM_COL32(10, 20, 30, 255));
    };
    StartFrame();
    const uint32_t a = ArtAtlas::Find("food:rice", 24, draw, false);
    EXPECT_EQ(ArtAtlas::Find("food:rice", 24, draw, false), a);
    const uint32_t b = ArtAtlas::Find("food:rice", 16, draw, false);
    const uint32_t c = ArtAtlas::Find("food:rice", 24, draw, true);
    EndFrame();
    // Four calls to Find but three drawings: the repeated key, size and flag come from the cache,
    // while another size or another flag bakes anew.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(sawBaking);
    EXPECT_FALSE(ArtAtlas::Baking());
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    // The cache still holds this texture, so the test does not delete it.
    EXPECT_TRUE(glIsTexture(a));
}

TEST_F(ArtAtlasTest, StateIsRestored) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glViewport(3, 4, 50, 60);
    // 2 differs from GL's default of 4, so a Bake that merely reset the alignment would be
    // noticed; the viewport is offset for the same reason.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    StartFrame();
    const uint32_t baked =
        ArtAtlas::Bake(4, [](ImDrawList* list, float) { list->AddRectFilled(ImVec2(0, 0), ImVec2(4, 4), IM_COL32_WHITE); }, false);
    EndFrame();
    GLint fbo = 0, bound = 0, unpack = 0, viewport[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The fixture bound its offscreen framebuffer in SetUp, so that is what Bake has to return to,
    // not framebuffer 0.
    EXPECT_EQ(GLuint(fbo), gl_->OffscreenFramebuffer());
    EXPECT_EQ(GLuint(bound), texture);
    EXPECT_EQ(unpack, 2);
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[3], 60);
    // The GL context is shared by the tests of the suite, so the alignment goes back to the
    // default for those that follow.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &baked);
}

}  // namespace
}  // namespace Tamsek
