// The play HUD under Xvfb: the UI scale, and gauge, HP pips, relay diamonds and the boss bar read
// back from a rendered frame.
#include "Games/Corvane/Session/Hud.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "Engine/Testing/GLTestContext.h"
#include "Games/Corvane/Session/SessionFixture.h"

using namespace Corvane;
using namespace CorvaneTest;

TEST(CorvaneHudRules, ScaleRankAndPips) {
    EXPECT_FLOAT_EQ(HudScale(1280, 720), 1.0f);
    EXPECT_FLOAT_EQ(HudScale(1920, 1080), 1.5f);
    EXPECT_FLOAT_EQ(HudScale(3840, 2160), 1.6f);
    EXPECT_FLOAT_EQ(HudScale(640, 480), 0.7f);
    EXPECT_EQ(StyleRank(75.0f, 6, 2), 'S');
    EXPECT_EQ(StyleRank(75.0f, 6, 3), 'A');
    EXPECT_EQ(StyleRank(130.5f, 9, 0), 'B');
    EXPECT_EQ(LitPips(0.5f, 10.0f), 1);
    EXPECT_EQ(LitPips(0.0f, 10.0f), 0);
    EXPECT_EQ(LitPips(10.0f, 10.0f), 10);
    EXPECT_FLOAT_EQ(RepShare(5, 0), 1.0f);
    EXPECT_FLOAT_EQ(RepShare(35, 140), 0.25f);
    EXPECT_TRUE(TurfHintShown(false, false, false, 13.9f));
    EXPECT_FALSE(TurfHintShown(false, false, false, 14.0f));
    EXPECT_FALSE(TurfHintShown(true, false, false, 1.0f));
    EXPECT_FALSE(TurfHintShown(false, true, false, 1.0f));
    EXPECT_FALSE(TurfHintShown(false, false, true, 1.0f));
    EXPECT_EQ(PackColour(Vec3(1.0f, 0.5f, -1.0f), 2.0f), 0xFF007FFFu);
}

namespace {

class HudReadBack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Vorn::Testing::HaveDisplay()) return;
        gl_ = std::make_unique<Vorn::Testing::GLTestContext>(1280, 720);
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplOpenGL3_Init("#version 330 core");
    }
    static void TearDownTestSuite() {
        if (!gl_) return;
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
        gl_.reset();
    }
    void SetUp() override {
        if (!gl_) GTEST_SKIP() << "no display";
    }
    // One HUD frame at w x h; the number of vertices drawn.
    int Frame(Session& s, float w = 1280, float h = 720) {
        gl_->BindOffscreen();
        glViewport(0, 0, 1280, 720);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(w, h);
        io.DeltaTime = 1.0f / 60.0f;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        s.DrawUi();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        return ImGui::GetDrawData()->TotalVtxCount;
    }
    // RGB bytes at x, y from the top left.
    static uint32_t At(int x, int y) { return gl_->Pixel(x, 719 - y) >> 8; }
    static uint32_t Bytes(Vec3 c) {
        auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        return b(c.x) << 16 | b(c.y) << 8 | b(c.z);
    }
    static inline std::unique_ptr<Vorn::Testing::GLTestContext> gl_;
};

}  // namespace

TEST_F(HudReadBack, GaugeFillColourAndNothingWhenTooSmall) {
    GameCopy game;
    auto s = game.Make();
    s->messageTimer = 0.0f;
    s->world.player.gauge = 0.22f;
    Frame(*s);
    EXPECT_EQ(At(1240, 682), Bytes(s->world.style.hud_gauge));
    s->world.player.gauge = 0.2199f;
    Frame(*s);
    EXPECT_EQ(At(1240, 682), Bytes(s->world.style.hud_gauge_lo));
    EXPECT_EQ(Frame(*s, 1280, 9), 0);
    s->paused = true;
    EXPECT_EQ(Frame(*s), 0);
}

TEST_F(HudReadBack, PipsRelaysAndBossBar) {
    GameCopy game;
    auto s = game.Make();
    s->messageTimer = 0.0f;
    World& w = s->world;
    ASSERT_TRUE(w.HasObjectives());
    w.player.hp = 0.05f * w.player.maxHp;
    const uint32_t amber = Bytes(w.style.hud_amber);
    ASSERT_EQ(w.relays.size(), 3u);
    w.relays[0].alive = false;
    Frame(*s);
    EXPECT_EQ(At(136, 37), At(190, 50)) << "a shattered relay is hollow: the panel shows through";
    EXPECT_NE(At(154, 37), At(190, 50)) << "a live relay is filled";
    EXPECT_EQ(At(34, 720 - 36), amber);              // pip 0
    EXPECT_NE(At(34, int(720 - 36 - 11.2f)), amber);  // pip 1

    w.missionState = 1;
    w.boss.active = w.boss.alive = true;
    w.boss.hp = w.boss.fullHp;
    w.boss.staggerTimer = 0.5f;
    Frame(*s);
    auto green = [](uint32_t rgb) { return int(rgb >> 8 & 0xFF); };
    EXPECT_GT(green(At(640, 33)), 190) << "yellow while staggered";
    w.boss.staggerTimer = 0.0f;
    Frame(*s);
    EXPECT_LT(green(At(640, 33)), 90) << "red otherwise";
    EXPECT_GT(int(At(640, 33) >> 16), 200);
}

TEST_F(HudReadBack, RouteBeforeTheStartShowsOnlyItsMessage) {
    GameCopy game;
    auto s = game.Make("harbor_run.lua");
    s->ShowMessage("Hello", 2.0f);
    Frame(*s);
    EXPECT_EQ(At(1240, 682), 0u);  // no gauge yet
    s->world.started = true;
    Frame(*s);
    EXPECT_NE(At(1240, 682), 0u);
}

TEST_F(HudReadBack, HeatThreeFillsThreeDiamondsTheThirdRed) {
    GameCopy game;
    auto s = game.Make("veder_funk.lua");
    s->messageTimer = 0.0f;
    ASSERT_TRUE(s->world.IsTurf());
    s->world.heat = 3;
    Frame(*s);
    EXPECT_EQ(At(242, 92), 0xFFC424u);
    EXPECT_EQ(At(260, 92), 0xFFC424u);
    EXPECT_EQ(At(278, 92), 0xF64A30u);
    s->world.heat = 1;
    Frame(*s);
    EXPECT_EQ(At(242, 92), 0xFFC424u);
    EXPECT_NE(At(278, 92), 0xF64A30u);
}
