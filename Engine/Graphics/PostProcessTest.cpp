/*
 * Runs the real passes in a GL context and checks what they leave behind: window pixels, uniform
 * values, bindings and target sizes. The tests share one context, while each gets a new
 * PostProcess with default inputs. A frame's scene is simply a clear between Begin and End, at
 * times with a scissored second clear to mark single pixels. Setup drains old GL errors and
 * teardown expects none, so every test also checks that its calls were valid.
 */
#include "Engine/Graphics/PostProcess.h"

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;
using Vorn::Post::CrtOverlay;
using Vorn::Post::PostEffects;
using Vorn::Post::PostProcess;

namespace {

// The size divides evenly: a cap of 180 rows makes each scene pixel 2 x 2 window pixels, and 45
// pixel rows make cells of 8.
constexpr int kW = 640, kH = 360;

// One window of 640 x 360 for the whole program; the passes draw into its own framebuffer.
class PostTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // Without a display the pointer stays null, and SetUp skips each test on that.
        if (Testing::HaveDisplay() && !context_) context_ = std::make_unique<Testing::GLTestContext>(kW, kH);
    }
    static void TearDownTestSuite() { context_.reset(); }

protected:
    void SetUp() override {
        if (!context_) GTEST_SKIP() << "no display";
        // Set again for every test because one of them points the asset root at an empty folder.
        Package::AssetRoot = Testing::SourceDir();
        // glGetError hands out one recorded error per call, so it is called until none is left;
        // otherwise teardown could blame this test for an earlier one.
        while (glGetError() != GL_NO_ERROR) {
        }
        post_ = std::make_unique<PostProcess>();
    }
    void TearDown() override {
        // The pass is destroyed before the error check, so errors from its deletes count too.
        // Teardown also runs for skipped tests, hence the null check below.
        post_.reset();
        if (context_) EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The scene of a frame: the whole target cleared to one colour.
    void Frame(int w, int h, float r, float g, float b) {
        // Begin clears to its own background colour, so the test's clear has to come after it.
        post_->Begin(w, h);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        post_->End(w, h);
    }
    // Reads framebuffer 0, the window in this context. The pixel is packed with red in the top
    // byte and alpha in the lowest: opaque red is 0xFF0000FF.
    static uint32_t WindowPixel(int x, int y) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return context_->Pixel(x, y);
    }
    static int Red(uint32_t px) { return static_cast<int>(px >> 24); }
    static int Green(uint32_t px) { return static_cast<int>((px >> 16) & 0xFF); }
    static int Blue(uint32_t px) { return static_cast<int>((px >> 8) & 0xFF); }
    float UniformFloat(const ShaderProgram& p, const char* name) {
        // GL writes every component of the uniform, so the array has room for a vec3 even though
        // only the first value is returned.
        float v[3] = {};
        glGetUniformfv(p.program, glGetUniformLocation(p.program, name), v);
        return v[0];
    }
    int UniformInt(const ShaderProgram& p, const char* name) {
        // Stays -1 when the name is not an active uniform; the query then also raises a GL error
        // that teardown reports.
        int v = -1;
        glGetUniformiv(p.program, glGetUniformLocation(p.program, name), &v);
        return v;
    }
    static GLint Bound(GLenum what) {
        GLint v = -1;
        glGetIntegerv(what, &v);
        return v;
    }

    static inline std::unique_ptr<Testing::GLTestContext> context_;
    std::unique_ptr<PostProcess> post_;
};

TEST_F(PostTest, RetroRendersSmallAndQuantises) {
    post_->retro = true;
    post_->renderHeight = 180;
    post_->colorLevels = 4;
    post_->Begin(kW, kH);
    EXPECT_FALSE(post_->direct);
    // 180 rows at the window's shape: 180 * 640 / 360 = 320 columns.
    EXPECT_EQ(post_->internalWidth, 320);
    EXPECT_EQ(post_->internalHeight, 180);
    EXPECT_EQ(static_cast<GLuint>(Bound(GL_FRAMEBUFFER_BINDING)), post_->scene.Framebuffer());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 180);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glClearColor(0.45f, 0.45f, 0.45f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // One scene pixel of white: it must cover a hard-edged 2 x 2 block of the window.
    glEnable(GL_SCISSOR_TEST);
    // Scene pixel 10,10 lands on window pixels 20 and 21 in both directions, as the scale is
    // exactly 2.
    glScissor(10, 10, 1, 1);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    post_->End(kW, kH);
    EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // With four levels the steps are thirds: 0.45 * 3 = 1.35 goes to 1, and a third of 255 is 85.
    for (auto [x, y] : {std::pair{0, 0}, {100, 50}, {639, 359}, {320, 200}}) {
        const uint32_t px = WindowPixel(x, y);
        EXPECT_NEAR(Red(px), 85, 1) << x << "," << y;  // four levels put 0.45 on one third
        EXPECT_NEAR(Blue(px), 85, 1);
    }
    // The four pixels of the block must be pure white, and the next line checks one pixel beyond
    // each of its sides. Linear filtering would blur both.
    for (auto [x, y] : {std::pair{20, 20}, {21, 20}, {20, 21}, {21, 21}}) EXPECT_EQ(WindowPixel(x, y), 0xFFFFFFFFu);
    for (auto [x, y] : {std::pair{19, 20}, {22, 21}, {20, 19}, {21, 22}}) EXPECT_NEAR(Red(WindowPixel(x, y)), 85, 1);
}

TEST_F(PostTest, NeutralFramesGoStraightToTheWindow) {
    post_->retro = false;
    // Larger than the window on purpose: a direct frame makes no targets and just reports the size
    // it was given.
    post_->Begin(800, 600);
    EXPECT_TRUE(post_->direct);
    EXPECT_EQ(post_->internalWidth, 800);
    EXPECT_EQ(post_->internalHeight, 600);
    EXPECT_EQ(post_->samples, 0);
    EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING), 0);
    glClearColor(0.45f, 0.45f, 0.45f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    post_->End(800, 600);
    // 0.45 * 255 = 114.75, stored as 115.
    EXPECT_NEAR(Red(WindowPixel(30, 30)), 115, 1);

    // Effects that are all neutral still take the target path and change no pixel.
    PostEffects neutral;
    // The pass keeps only the pointer, so the effects must live as long as frames are drawn with
    // them.
    post_->effects = &neutral;
    Frame(kW, kH, 0.45f, 0.3f, 0.7f);
    EXPECT_FALSE(post_->direct);
    const uint32_t px = WindowPixel(30, 30);
    EXPECT_NEAR(Red(px), 115, 1);
    EXPECT_NEAR(Green(px), 77, 1);
    EXPECT_NEAR(Blue(px), 179, 1);
}

TEST_F(PostTest, InternalSize) {
    struct Case {
        bool retro;
        int renderHeight, w, h, iw, ih;
    };
    // In order: retro off ignores the cap; 640 x 360 is halved; 1000 x 333 gives 540.5 columns,
    // cut to 540; a cap above the height never enlarges; a cap of 0 means none; 1 x 1000 gives
    // 0.18 columns, raised to 1; and an empty window gets a 1 x 1 target.
    const Case cases[] = {
        {false, 180, 2560, 1440, 2560, 1440}, {false, 180, 1920, 1080, 1920, 1080}, {true, 180, 640, 360, 320, 180},
        {true, 180, 1000, 333, 540, 180},     {true, 720, 640, 360, 640, 360},      {true, 0, 1280, 720, 1280, 720},
        {true, 180, 1, 1000, 1, 180},         {true, 180, 0, 0, 1, 1},
    };
    post_->brightness = 0.5f;  // keeps every frame on the target path
    for (const Case& c : cases) {
        post_->retro = c.retro;
        post_->renderHeight = c.renderHeight;
        post_->Begin(c.w, c.h);
        EXPECT_FALSE(post_->direct);
        EXPECT_EQ(post_->internalWidth, c.iw) << c.w << "x" << c.h;
        EXPECT_EQ(post_->internalHeight, c.ih) << c.w << "x" << c.h;
        // The texture itself is measured too, since the fields could be right while the target
        // kept its earlier size.
        glBindTexture(GL_TEXTURE_2D, post_->scene.ColourTexture());
        GLint tw = 0, th = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(tw, c.iw);
        EXPECT_EQ(th, c.ih);
        post_->End(std::max(c.w, 1), std::max(c.h, 1));
    }
}

TEST_F(PostTest, MultisamplingAndBrightness) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    post_->retro = false;
    post_->msaa = 4;
    post_->brightness = 0.8f;
    post_->Begin(kW, kH);
    EXPECT_FALSE(post_->direct);
    // A driver may offer fewer than 4 samples, so the expected count follows its limit.
    EXPECT_EQ(post_->samples, std::min(4, maxSamples));
    EXPECT_EQ(post_->internalWidth, kW);
    EXPECT_EQ(post_->internalHeight, kH);
    if (post_->samples > 1) {
        EXPECT_EQ(static_cast<GLuint>(Bound(GL_FRAMEBUFFER_BINDING)), post_->msaaScene.Framebuffer());
        GLint rbSamples = 0;
        glBindRenderbuffer(GL_RENDERBUFFER, post_->msaaScene.ColourRenderbuffer());
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &rbSamples);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // GL may allocate more samples than were asked for, never fewer.
        EXPECT_GE(rbSamples, post_->samples);
    }
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    post_->End(kW, kH);
    // The resolved grey is scaled by the brightness: 0.5 * 0.8 * 255 = 102.
    EXPECT_NEAR(Red(WindowPixel(300, 100)), 102, 2);

    post_->msaa = 1000;
    post_->Begin(kW, kH);
    EXPECT_EQ(post_->samples, maxSamples);
    post_->End(kW, kH);
    post_->msaa = -3;
    // Brightness is still 0.8, so the frame stays on the target path and the negative count shows
    // up as 0 samples.
    post_->Begin(kW, kH);
    EXPECT_EQ(post_->samples, 0);
    EXPECT_EQ(static_cast<GLuint>(Bound(GL_FRAMEBUFFER_BINDING)), post_->scene.Framebuffer());
    post_->End(kW, kH);

    post_->msaa = 0;
    post_->brightness = 1.0f;
    // With both inputs neutral again the same object must return to the direct route, after having
    // used its targets.
    post_->Begin(kW, kH);
    EXPECT_TRUE(post_->direct);
    EXPECT_EQ(post_->samples, 0);
    post_->End(kW, kH);
}

TEST_F(PostTest, EffectsReachTheShader) {
    post_->retro = false;
    PostEffects fx;
    post_->effects = &fx;
    Frame(kW, kH, 0.2f, 0.2f, 0.2f);
    // The program keeps its uniform values after the draw, so they can be read back once the frame
    // is over.
    const ShaderProgram& p = *post_->program;
    EXPECT_EQ(UniformFloat(p, "pixelSize"), 1.0f);
    EXPECT_EQ(UniformInt(p, "paletteSize"), 0);
    EXPECT_EQ(UniformInt(p, "colorLevels"), 0);
    EXPECT_FLOAT_EQ(UniformFloat(p, "depthEdge"), 0.003f);
    EXPECT_EQ(UniformInt(p, "scene"), 0);
    EXPECT_EQ(UniformInt(p, "sceneDepth"), 1);

    // Eight entries more than the pass takes. Red rises and blue falls by 1/40 per entry, so entry
    // 31 is recognisable by its red of 0.775.
    for (int i = 0; i < 40; ++i) fx.palette.push_back({i / 40.0f, 0.5f, 1.0f - i / 40.0f});
    fx.pixelRows = 45;
    fx.warmth = 0.25f;
    fx.outlineColor = {0.1f, 0.2f, 0.3f};
    Frame(kW, kH, 0.2f, 0.2f, 0.2f);
    EXPECT_EQ(UniformFloat(p, "pixelSize"), 8.0f);  // 360 / 45
    EXPECT_EQ(UniformInt(p, "paletteSize"), 32);
    EXPECT_EQ(UniformFloat(p, "warmth"), 0.25f);
    float colour[3] = {};
    glGetUniformfv(p.program, glGetUniformLocation(p.program, "palette[31]"), colour);
    EXPECT_FLOAT_EQ(colour[0], 31 / 40.0f);
    EXPECT_FLOAT_EQ(colour[2], 1.0f - 31 / 40.0f);
    glGetUniformfv(p.program, glGetUniformLocation(p.program, "outlineColor"), colour);
    EXPECT_FLOAT_EQ(colour[1], 0.2f);

    fx.pixelRows = 1000;  // under one scene pixel a row: never below 1
    Frame(kW, kH, 0.2f, 0.2f, 0.2f);
    EXPECT_EQ(UniformFloat(p, "pixelSize"), 1.0f);

    post_->effects = nullptr;
    // Without effects, only this keeps the frame off the direct route; a direct End returns before
    // it sets any uniform, and the old values would still be there.
    post_->brightness = 0.9f;
    Frame(kW, kH, 0.2f, 0.2f, 0.2f);
    EXPECT_EQ(UniformFloat(p, "depthEdge"), 1.0f);
    EXPECT_EQ(UniformFloat(p, "warmth"), 0.0f);
    EXPECT_EQ(UniformFloat(p, "paletteMix"), 0.0f);
}

TEST_F(PostTest, PaletteAndChunkyPixelsShowInTheImage) {
    post_->retro = false;
    PostEffects fx;
    fx.palette = {{1, 0, 0}, {0, 0, 1}};
    post_->effects = &fx;
    Frame(kW, kH, 0.7f, 0.3f, 0.2f);
    // The scene colour is nearer to red (squared distance 0.22) than to blue (1.22), and a full
    // mix replaces it entirely.
    EXPECT_EQ(WindowPixel(5, 5), 0xFF0000FFu);
    fx.paletteMix = 0.5f;
    Frame(kW, kH, 0.6f, 0.2f, 0.2f);
    const uint32_t half = WindowPixel(5, 5);
    // Halfway between the scene's 0.6, 0.2, 0.2 and pure red: 0.8, 0.1, 0.1.
    EXPECT_NEAR(Red(half), 0.8 * 255, 1.5);
    EXPECT_NEAR(Green(half), 0.1 * 255, 1.5);

    // 360 rows / 45 = cells of 8: the cell's centre texel fills the cell.
    fx.palette.clear();
    fx.pixelRows = 45;
    post_->Begin(kW, kH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Cells start at multiples of 8, so the cell from 8 to 15 takes its colour from texel 8 + 4 =
    // 12, the only white one.
    glScissor(12, 12, 1, 1);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    post_->End(kW, kH);
    for (auto [x, y] : {std::pair{8, 8}, {15, 15}, {8, 15}, {12, 12}}) EXPECT_EQ(WindowPixel(x, y), 0xFFFFFFFFu);
    // These lie just left of, right of and above the cell, and one further off; all must stay
    // black with full alpha.
    for (auto [x, y] : {std::pair{7, 8}, {16, 15}, {8, 16}, {24, 24}}) EXPECT_EQ(WindowPixel(x, y), 0x000000FFu);
}

// Every one of the 32 entries the pass reads can be the nearest; the entries past 32 never are.
TEST_F(PostTest, EachOfAFullPalettesEntriesCanBeTheNearest) {
    post_->retro = false;
    PostEffects fx;
    // Neighbours differ by 6 steps of 255 in red and green. The colours are whole byte values, so
    // the result can be compared exactly, and even entry 39 stays in range with 234 and 21.
    const auto entry = [](int i) { return glm::vec3(i * 6 / 255.0f, (255 - i * 6) / 255.0f, 128 / 255.0f); };
    for (int i = 0; i < 40; ++i) fx.palette.push_back(entry(i));
    post_->effects = &fx;
    const auto packed = [](int i) {
        return static_cast<uint32_t>(i * 6) << 24 | static_cast<uint32_t>(255 - i * 6) << 16 | 128u << 8 | 0xFFu;
    };
    const struct {
        int scene;    // the entry whose colour the scene is cleared to
        int nearest;  // the entry the pass must give
    } cases[] = {{0, 0}, {1, 1}, {15, 15}, {16, 16}, {30, 30}, {31, 31}, {32, 31}, {39, 31}};
    for (const auto& c : cases) {
        const glm::vec3 colour = entry(c.scene);
        Frame(kW, kH, colour.r, colour.g, colour.b);
        EXPECT_EQ(WindowPixel(5, 5), packed(c.nearest)) << "scene " << c.scene;
        // A pixel near the opposite corner shows that the triangle covers the whole window.
        EXPECT_EQ(WindowPixel(kW - 3, kH - 3), packed(c.nearest)) << "scene " << c.scene;
    }
}
TEST_F(PostTest, MissingShaderStopsConstruction) {
    Testing::TempDir empty("vorn-post");
    Package::AssetRoot = empty.Path();
    try {
        PostProcess pass;
        FAIL() << "built without shaders";
    } catch (const std::runtime_error& e) {
        // The vertex shader is loaded first, so its path is the one named.
        EXPECT_EQ(std::string(e.what()), "Cannot open shader: " + (empty.Path() / "Shaders/postprocess.vert").string());
    }
    EXPECT_THROW(CrtOverlay overlay, std::runtime_error);
}

TEST_F(PostTest, CrtOverlay) {
    CrtOverlay crt;
    const ShaderProgram& p = *crt.program;
    struct Case {
        int h;
        float strength, lineHeight, fade;
    };
    // Line height is h / 360 rounded and at least 2: 1080 gives 3, 500 gives 1 raised to 2, 2160
    // gives 6. Fade is 1 minus the clamped strength, so 1.5 gives 0 and -0.2 gives 1.
    const Case cases[] = {{1080, 1.0f, 3, 0}, {500, 1.5f, 2, 0}, {360, -0.2f, 2, 1}, {2160, 0.25f, 6, 0.75f}};
    for (const Case& c : cases) {
        crt.Draw(kW, c.h, c.strength);
        EXPECT_EQ(UniformFloat(p, "lineHeight"), c.lineHeight) << c.h;
        EXPECT_FLOAT_EQ(UniformFloat(p, "fade"), c.fade) << c.h;
        EXPECT_EQ(crt.copy.Height(), c.h);
    }
    // The last case left the copy 2160 rows high; the name is kept to show that shrinking it
    // reuses the same texture.
    const GLuint copy = crt.copy.ColourTexture();

    // Full strength darkens every second row of a grey window; strength 0 leaves it alone.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kW, kH);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kW, kH);
    // Blend and scissor on, depth off: a mixed state shows that Draw restores what it found rather
    // than fixed values.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    crt.Draw(kW, kH, 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    for (int y = 0; y < 4; ++y) EXPECT_NEAR(Red(WindowPixel(0, y)), 128, 1) << y;
    crt.Draw(kW, kH, 1.0f);
    EXPECT_EQ(crt.copy.ColourTexture(), copy);
    // At 360 rows the line height is 2, so even rows keep their grey and odd rows go dark.
    EXPECT_NEAR(Red(WindowPixel(0, 0)), 128, 1);
    EXPECT_LT(Red(WindowPixel(0, 1)), 80);
    EXPECT_NEAR(Red(WindowPixel(0, 2)), 128, 1);
    EXPECT_LT(Green(WindowPixel(0, 2)), Red(WindowPixel(0, 2)));  // the mask tints columns

    crt.Draw(0, kH, 1.0f);  // nothing at all
    // The zero width returns before the copy is resized, so it still has the earlier width.
    EXPECT_EQ(crt.copy.Width(), kW);
}

}  // namespace
