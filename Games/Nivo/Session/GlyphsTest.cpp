// The session's glyph queue: painters queue glyphs in UI units, the interface frame draws them
// in framebuffer pixels over the frame with the engine's glyph drawer and empties the queue.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <filesystem>

#include "Engine/Platform/KeyNames.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

constexpr int kSize = 160;

class GlyphQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(kSize, kSize);
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        Vorn::Games::GameSpec spec = TestSpec(dir);
        s = std::make_unique<Session>(false, spec, (dir / "save.ini").string());
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kSize, kSize);
        io.DeltaTime = 1.0f / 60.0f;
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
    }
    void TearDown() override {
        if (!gl) return;
        s.reset();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
    // One interface frame: the session's DrawUi, rendered over black into the offscreen target.
    void Frame() {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        s->DrawUi();
        ImGui::Render();
        gl->BindOffscreen();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        pixels = gl->ReadPixels();
    }
    // Red pixels (the glyph's colour) inside and outside a box, y downward.
    std::pair<int, int> RedInside(double x0, double y0, double x1, double y1) const {
        int in = 0, out = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint8_t* p = &pixels[(size_t(kSize - 1 - y) * kSize + size_t(x)) * 4];
                if (p[0] < 128 || p[1] > 60) continue;
                const bool inside = x >= x0 - 1.5 && x <= x1 + 1.5 && y >= y0 - 1.5 && y <= y1 + 1.5;
                ++(inside ? in : out);
            }
        return {in, out};
    }
    Vorn::Testing::TempDir dir{"nivo-glyphs"};
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::unique_ptr<Session> s;
    std::vector<uint8_t> pixels;
};

TEST_F(GlyphQueueTest, DrawnAtTheUiScaleThenCleared) {
    Probe(*s).ratio = 2;  // two framebuffer pixels per UI unit
    s->QueueGlyph(15, 10, 20, 18, 0xFF0000FFu);  // pad family 1's confirm button, opaque red
    ASSERT_EQ(Probe(*s).glyphs.size(), 1u);
    EXPECT_DOUBLE_EQ(Probe(*s).glyphs[0].x, 20);
    EXPECT_DOUBLE_EQ(Probe(*s).glyphs[0].y, 40);
    EXPECT_DOUBLE_EQ(Probe(*s).glyphs[0].size, 36);
    s->QueueGlyph(15, 10, 20, 0, 0xFF0000FFu);  // no size: nothing to draw
    EXPECT_EQ(Probe(*s).glyphs.size(), 1u);

    Frame();
    const double w = Vorn::Input::KeyCapWidth(15, 36), h = Vorn::Input::GlyphHeight(36);
    auto [in, out] = RedInside(20, 40, 20 + w, 40 + h);
    EXPECT_GT(in, 100) << "the glyph's ring and label";
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(Probe(*s).glyphs.empty());

    // The queue was emptied: the next frame has no glyph.
    Frame();
    std::tie(in, out) = RedInside(0, 0, kSize, kSize);
    EXPECT_EQ(in, 0);
}

TEST_F(GlyphQueueTest, TheFocusedCardButtonQueuesThePadsConfirmGlyph) {
    ASSERT_TRUE(Probe(*s).graphicsReady);
    Probe(*s).user.reducedEffects = true;  // no entrance shift
    s->ShowCard("pause");
    Probe(*s).padInUse = Probe(*s).keysInUse = true;
    Probe(*s).padFamily = 2;
    Probe(*s).focusIndex = 0;
    gl->BindOffscreen();
    s->RenderWorld(kSize, kSize);
    ASSERT_EQ(Probe(*s).glyphs.size(), 1u);
    const Menus::Button& b = Probe(*s).menus.buttons.at(0);
    const double scale = Probe(*s).menus.scale, cap = Vorn::Input::KeyCapWidth(24, 18);
    EXPECT_EQ(Probe(*s).glyphs[0].glyph, 24);
    EXPECT_NEAR(Probe(*s).glyphs[0].x, (b.x + b.w - 12 - cap) * scale, 1e-3);
    EXPECT_NEAR(Probe(*s).glyphs[0].y, (b.y + (b.h - Vorn::Input::GlyphHeight(18)) / 2) * scale, 1e-3);
    EXPECT_NEAR(Probe(*s).glyphs[0].size, 18 * scale, 1e-9);
    // The next frame starts its own list: without a pad nothing is queued.
    Probe(*s).padInUse = false;
    s->RenderWorld(kSize, kSize);
    EXPECT_TRUE(Probe(*s).glyphs.empty());
}

}  // namespace
}  // namespace Nivo
