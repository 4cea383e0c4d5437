/*
 * Checks the bitmap font on a real OpenGL context: the glyph table, the atlas read back from the
 * texture, a drawn quad, and the release of objects after a failure or a shutdown. The fixture
 * calls Init before each test but Shutdown only after the last, so tests share one set of objects.
 * Those that shut the renderer down build it again before they end.
 */
#include "Engine/Graphics/BitmapText.h"

#include <string>
#include <vector>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/GlTestFixture.h"

using namespace Vorn;
namespace BT = Vorn::Text::BitmapText;

namespace {

// The designer's reference block of 'A' (9 x 12, two empty rows above it in its cell).
const char* kGlyphA[] = {"001111000", "011221100", "112222110", "122112211", "122112211", "122112211",
                         "122222211", "122112211", "122112211", "122112211", "111111111", "011111111"};

// Makes every program link fail, to drive the renderer's failure path.
PFNGLGETPROGRAMIVPROC g_realGetProgramiv = nullptr;
// The program really links; only the reported status is changed, and other queries pass through
// untouched.
void FailingGetProgramiv(GLuint program, GLenum what, GLint* out) {
    g_realGetProgramiv(program, what, out);
    if (what == GL_LINK_STATUS) *out = GL_FALSE;
}

class BitmapTextTest : public Testing::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it is tested here before
        // Init makes OpenGL calls.
        if (IsSkipped()) return;
        ASSERT_TRUE(BT::Init());
    }
    static void TearDownTestSuite() {
        // Comes before the base teardown because deleting the objects needs their context.
        if (context_) BT::Shutdown();
        GlFixture::TearDownTestSuite();
    }
    std::vector<uint8_t> Atlas() {
        std::vector<uint8_t> px(static_cast<size_t>(BT::AtlasWidth()) * BT::AtlasHeight() * 4);
        EXPECT_TRUE(Gl::ReadTextureRgba(BT::FontTexture(), BT::AtlasWidth(), BT::AtlasHeight(), px.data()));
        return px;
    }
    // Turns a texel back into the font's pixel value, the reverse of the colour table in
    // BuildAtlas: no alpha is 0, red at 255 is white (2), anything else is black (1).
    static int Value(const std::vector<uint8_t>& atlas, int x, int row) {
        const uint8_t* p = &atlas[(static_cast<size_t>(row) * BT::AtlasWidth() + x) * 4];
        if (p[3] == 0) return 0;
        return p[0] == 255 ? 2 : 1;
    }
};

TEST_F(BitmapTextTest, SecondInitKeepsTheObjects) {
    const unsigned program = BT::Program(), texture = BT::FontTexture();
    EXPECT_TRUE(BT::Initialised());
    EXPECT_TRUE(BT::Init());
    EXPECT_EQ(BT::Program(), program);
    EXPECT_EQ(BT::FontTexture(), texture);
    // A location of -1 would mean the linked program has no active "color" uniform.
    EXPECT_GE(BT::ColorLocation(), 0);
}

TEST_F(BitmapTextTest, GlyphTable) {
    const Text::BitmapGlyph& a = BT::Glyph('A');
    EXPECT_EQ(&a, &BT::Glyph(65));
    EXPECT_EQ(a.ch, 'A');
    EXPECT_EQ(a.width, 9);
    EXPECT_EQ(a.height, 17);
    EXPECT_TRUE(a.drawable);
    EXPECT_FLOAT_EQ(a.vMin, 1.0f / 19.0f);
    EXPECT_FLOAT_EQ(a.vMax, 18.0f / 19.0f);
    EXPECT_NEAR(a.uMax - a.uMin, 9.0f / 806.0f, 1e-6);

    // These eight codes lie inside the table's range but have no glyph, so they test its zero
    // fill: 91 codes less 8 gives the 83 glyphs. '{' (123) and 31 further down lie just outside
    // and test the range check.
    for (char c : std::string("@$<>\\^_'")) {
        const Text::BitmapGlyph& g = BT::Glyph(c);
        EXPECT_TRUE(g.ch == 0 && g.width == 0 && g.height == 0 && !g.drawable && g.uMax == 0.0f) << c;
    }
    const Text::BitmapGlyph& space = BT::Glyph(' ');
    // The space has an advance but no pixels, so it takes no atlas column and its texture
    // coordinates stay 0.
    EXPECT_EQ(space.width, 4);
    EXPECT_FALSE(space.drawable);
    EXPECT_EQ(space.uMin + space.uMax + space.vMin + space.vMax, 0.0f);
    EXPECT_EQ(BT::Glyph('{').width, 0);
    EXPECT_EQ(BT::Glyph(31).width, 0);
    // Widths from the metrics table, a sample of each group.
    const std::vector<std::pair<char, int>> widths = {{'a', 9}, {'j', 8}, {'m', 10}, {'y', 10}, {'I', 7}, {'W', 10},
                                                      {'.', 6}, {'%', 11}, {'`', 7}, {'[', 7}, {'"', 9}, {'4', 10}};
    for (auto [c, w] : widths) EXPECT_EQ(BT::Glyph(c).width, w) << c;
}

TEST_F(BitmapTextTest, AtlasLayout) {
    ASSERT_EQ(BT::AtlasWidth(), 806);
    ASSERT_EQ(BT::AtlasHeight(), 19);
    const std::vector<uint8_t> atlas = Atlas();
    for (int x = 0; x < 806; ++x) {
        EXPECT_EQ(Value(atlas, x, 0), 0) << x;
        EXPECT_EQ(Value(atlas, x, 18), 0) << x;
    }
    for (int row = 0; row < 19; ++row) EXPECT_EQ(Value(atlas, 0, row), 0);

    // Every glyph starts one column after the previous one and is followed by an empty column.
    const std::string order = " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?-+/():;%&`*#=[]\"";
    int pen = 1;
    for (char c : order) {
        const Text::BitmapGlyph& g = BT::Glyph(c);
        if (!g.drawable) continue;
        EXPECT_NEAR(g.uMin * 806.0f, pen, 1e-3) << c;
        for (int row = 0; row < 19; ++row) EXPECT_EQ(Value(atlas, pen + g.width, row), 0) << c;
        pen += g.width + 1;
    }
    // Ending at exactly 806 shows that the last glyph's empty column is also the atlas's last,
    // with no width left over.
    EXPECT_EQ(pen, 806);

    // Adding 0.5 rounds to the nearest column; a product just under a whole number would otherwise
    // be cut to the column before.
    const int ax = static_cast<int>(BT::Glyph('A').uMin * 806.0f + 0.5f);
    for (int r = 0; r < 12; ++r)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(Value(atlas, ax + x, 3 + r), kGlyphA[r][x] - '0') << r << "," << x;
    // The glyph fills atlas rows 3 to 14, so rows 2 and 15 are the empty ones touching it.
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(Value(atlas, ax + x, 2), 0);
        EXPECT_EQ(Value(atlas, ax + x, 15), 0);
    }
}

TEST_F(BitmapTextTest, DrawsAGlyphCellPixelForPixel) {
    // One quad of the 'A' cell at 1:1 in the 64 x 64 target, top of the cell at the top.
    const Text::BitmapGlyph& a = BT::Glyph('A');
    const float w = 9, h = 17;
    // Each vertex is x, y, u, v. Framebuffer y grows upwards while v grows down the glyph, so y =
    // 0 takes vMax and y = 17 takes vMin.
    const float quad[] = {0, 0, a.uMin, a.vMax, w, 0, a.uMax, a.vMax, w, h, a.uMax, a.vMin,
                          0, 0, a.uMin, a.vMax, w, h, a.uMax, a.vMin, 0, h, a.uMin, a.vMin};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));

    const float s = 2.0f / 64.0f;
    // Column by column, so the last four numbers are the translation. Pixel x becomes x / 32 - 1,
    // which takes 0 to -1 and 64 to 1.
    const float mvp[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Without blending, transparent texels write their zeros over the blue, which tells them from
    // pixels the quad never reached.
    glDisable(GL_BLEND);
    glUseProgram(BT::Program());
    glUniformMatrix4fv(glGetUniformLocation(BT::Program(), "mvp"), 1, GL_FALSE, mvp);
    glUniform4f(BT::ColorLocation(), 1, 0.5f, 0, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, BT::FontTexture());
    glDrawArrays(GL_TRIANGLES, 0, 6);
    // The colour stays with the program, so the white set by BuildProgram is put back for later
    // draws.
    glUniform4f(BT::ColorLocation(), 1, 1, 1, 1);
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);

    // Cell row 2 + r of the glyph is framebuffer row 16 - (2 + r); transparent texels draw as 0.
    for (int r = 0; r < 12; ++r)
        for (int x = 0; x < 9; ++x) {
            const uint32_t px = Context().Pixel(x, 14 - r);
            const int v = kGlyphA[r][x] - '0';
            // Red is the top byte. White takes on the tint, with 0.5 stored as 0x80, while black
            // stays black under it.
            const uint32_t expected = v == 2 ? 0xFF8000FFu : v == 1 ? 0x000000FFu : 0x00000000u;
            EXPECT_EQ(px, expected) << r << "," << x;
        }
    // Column 10 is right of the 9-wide quad and keeps the clear colour.
    EXPECT_EQ(Context().Pixel(10, 5), 0x0000FFFFu);
}

TEST_F(BitmapTextTest, FailedLinkLeavesNothingBehind) {
    // Init would return true at once if the renderer were still built.
    BT::Shutdown();
    GLint probe = 0;
    glGetProgramiv(0, GL_LINK_STATUS, &probe);  // lets epoxy resolve the entry point first
    // Asking about program 0 raises an OpenGL error, which is drained here.
    while (glGetError() != GL_NO_ERROR) {
    }
    // epoxy's glGetProgramiv is a macro for this pointer, so swapping it also reaches the calls
    // made inside BuildProgram.
    g_realGetProgramiv = epoxy_glGetProgramiv;
    epoxy_glGetProgramiv = FailingGetProgramiv;
    const GLuint next = glCreateProgram();  // the name the renderer's program would get next
    glDeleteProgram(next);
    EXPECT_FALSE(BT::Init());
    epoxy_glGetProgramiv = g_realGetProgramiv;
    EXPECT_FALSE(BT::Initialised());
    EXPECT_EQ(BT::Program(), 0u);
    EXPECT_EQ(BT::FontTexture(), 0u);
    // Shaders and programs share one set of names, and BuildProgram creates two shaders first, so
    // the program's name can lie a little past next.
    for (GLuint name = next; name < next + 4; ++name) EXPECT_FALSE(glIsProgram(name)) << name;
    EXPECT_TRUE(BT::Init());
}

TEST_F(BitmapTextTest, ShutdownReleasesAndInitRebuilds) {
    const unsigned program = BT::Program(), texture = BT::FontTexture();
    BT::Shutdown();
    EXPECT_FALSE(BT::Initialised());
    EXPECT_EQ(BT::Program(), 0u);
    EXPECT_EQ(BT::FontTexture(), 0u);
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsTexture(texture));
    ASSERT_TRUE(BT::Init());
    // Not compared with the old name, since the driver may hand a deleted one out again.
    EXPECT_NE(BT::Program(), 0u);
    EXPECT_EQ(BT::AtlasWidth(), 806);
    EXPECT_TRUE(BT::Glyph('A').drawable);
}

}  // namespace
