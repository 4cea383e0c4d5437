// The play HUD under Xvfb: the UI scale, and gauge, HP pips, relay diamonds and the boss bar read
// back from a rendered frame.
#include "Games/Corvane/Session/Hud.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "Engine/Testing/GLTestContext.h"
#include <gmock/gmock.h>
#include <glm/gtc/matrix_transform.hpp>

#include "Engine/App/ImGuiFonts.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Corvane/Session/SessionFixture.h"

using namespace Corvane;
using namespace CorvaneTest;

// Inputs sit on the limits of each rule. A height of 2160 gives 3.0 and is held to 1.6, while 480
// gives 0.667 and is raised to 0.7. A third hit alone turns S into A, and a slow clear alone gives
// B. Half a pip of HP still lights one pip. In the packed colour, 0.5 * 255 = 127.5 truncates to
// 7F, blue -1 clamps to 00, and alpha 2 clamps to FF in the top byte.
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

// One GL context and ImGui context for a test suite: ImGui's own font, or the one the game runs with.
std::unique_ptr<Vorn::Testing::GLTestContext> StartHudContext(bool gameFont) {
    // A null result is the signal for "no display": SetUp skips each test on it and StopHudContext
    // returns early, so neither ImGui nor GL is touched without a context.
    if (!Vorn::Testing::HaveDisplay()) return nullptr;
    auto gl = std::make_unique<Vorn::Testing::GLTestContext>(1280, 720);
    ImGui::CreateContext();
    // With no ini file ImGui neither loads nor saves window positions, so one run's layout cannot
    // shift the pixels another run samples.
    ImGui::GetIO().IniFilename = nullptr;
    if (gameFont) {
        ImGui::StyleColorsDark();
        Vorn::Fonts::LoadImGuiFonts();
    }
    // Needs the GL context made above and the ImGui context; the backend builds its shaders with
    // this GLSL version line.
    ImGui_ImplOpenGL3_Init("#version 330 core");
    return gl;
}
void StopHudContext(std::unique_ptr<Vorn::Testing::GLTestContext>& gl) {
    if (!gl) return;
    // The reverse of the start order. The backend frees its GL objects, so it needs both contexts
    // alive; the ImGui context goes next and the GL context last. The reset also leaves the shared
    // pointer null for the next suite.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    gl.reset();
}

// Fixture that draws a HUD frame off screen and reads its pixels back. The contexts are made once
// per suite and shared by its tests, while each test makes its own Session, so state that must not
// leak belongs in the Session and not in ImGui's IO. Pixel positions in the tests are for 1280 x
// 720, where HudScale is 1 and one HUD unit is one pixel.
class HudReadBack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gl_ = StartHudContext(false); }
    static void TearDownTestSuite() { StopHudContext(gl_); }
    void SetUp() override {
        if (!gl_) GTEST_SKIP() << "no display";
    }
    // One HUD frame at w x h; the number of vertices drawn.
    int Frame(Session& s, float w = 1280, float h = 720, bool menus = false) {
        // Bound and cleared to black for every frame, so a pixel that is not black was drawn by
        // this frame, not by an earlier one.
        gl_->BindOffscreen();
        glViewport(0, 0, 1280, 720);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGuiIO& io = ImGui::GetIO();
        // The HUD lays itself out for this size, but the target stays 1280 x 720. At other sizes
        // the tests therefore use the vertex count or the recorded boxes, not pixels.
        io.DisplaySize = ImVec2(w, h);
        io.DeltaTime = 1.0f / 60.0f;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        // Draw calls are only collected between NewFrame and Render; pixels exist once
        // RenderDrawData has run, so nothing may be sampled before Frame returns.
        s.DrawUi();
        if (menus) s.DrawMenus(nullptr, "");
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        // Stays valid until the next NewFrame. Zero means the HUD drew nothing at all.
        return ImGui::GetDrawData()->TotalVtxCount;
    }
    // RGB bytes at x, y from the top left.
    static uint32_t At(int x, int y) { return gl_->Pixel(x, 719 - y) >> 8; }
    // The expected value for At: red in the highest byte, unlike PackColour, which puts red
    // lowest. The clamp and truncation are the same, so 0.5 becomes 127 and exact comparison with
    // a rendered opaque colour works.
    static uint32_t Bytes(Vec3 c) {
        auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        return b(c.x) << 16 | b(c.y) << 8 | b(c.z);
    }
    // Anything but pure black counts, so a black shape on the black background would not be seen.
    static bool Lit(int x, int y) { return At(x, y) != 0u; }
    // Lit pixels in a rectangle of the frame.
    static int LitIn(int x0, int y0, int x1, int y1) {
        // The right and bottom limits are exclusive: 1100..1280 covers columns 1100 to 1279.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Lit(x, y);
        return n;
    }
    // A camera at eye looking at target, for the markers that project world points.
    static glm::mat4 Look(glm::vec3 eye, glm::vec3 target) {
        // World space has z up. The target lands on the screen's centre, (640, 360), which the
        // marker tests rely on. The view must not run parallel to z, or lookAt has no sideways
        // axis.
        return WorldProjection(60.0f, 1280, 720) * glm::lookAt(eye, target, glm::vec3(0.0f, 0.0f, 1.0f));
    }
    // One pointer for this fixture and for HudLayout, which derives from it. That works because
    // suites run one after another, each tearing its context down before the next starts one.
    static inline std::unique_ptr<Vorn::Testing::GLTestContext> gl_;
};

}  // namespace

// 0.22 is the limit between the two gauge colours: the value itself still has the normal colour,
// and 0.2199 has the low one. A window 9 pixels high and a paused session must each produce no
// vertices.
TEST_F(HudReadBack, GaugeFillColourAndNothingWhenTooSmall) {
    GameCopy game;
    auto s = game.Make();
    // Ends any message on show, so that a banner cannot cover or tint the sampled pixels.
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
    // 5 % of full health is half a pip out of ten, and a part of a pip counts as lit, so pip 0 is
    // amber and pip 1 is not. Pips rise from the bottom in steps of 11.2 pixels.
    w.player.hp = 0.05f * w.player.maxHp;
    const uint32_t amber = Bytes(w.style.hud_amber);
    // An ASSERT, because the lines below index the relays and sample fixed diamond positions: x =
    // 136 for the first and 18 pixels further, 154, for the second.
    ASSERT_EQ(w.relays.size(), 3u);
    w.relays[0].alive = false;
    Frame(*s);
    EXPECT_EQ(At(136, 37), At(190, 50)) << "a shattered relay is hollow: the panel shows through";
    EXPECT_NE(At(154, 37), At(190, 50)) << "a live relay is filled";
    EXPECT_EQ(At(34, 720 - 36), amber);              // pip 0
    EXPECT_NE(At(34, int(720 - 36 - 11.2f)), amber);  // pip 1

    // Mission state 1 with an active, living boss brings up the boss bar. Full HP makes sure the
    // fill reaches the sampled middle of the screen.
    w.missionState = 1;
    w.boss.active = w.boss.alive = true;
    w.boss.hp = w.boss.fullHp;
    w.boss.staggerTimer = 0.5f;
    Frame(*s);
    // Takes the middle byte. Yellow and red both have a high red byte, so green tells them apart;
    // limits are used here instead of exact bytes.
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
    // Keeps something on screen before the start: the black gauge pixel then shows that the gauge
    // itself is held back until started is set, not that the whole HUD is off.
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
    // Diamonds lie 18 pixels apart at x = 242, 260 and 278. At heat 3 the first two are amber and
    // the third red; at heat 1 the first stays amber and the third must lose its red.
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

TEST_F(HudReadBack, SpeedLinesOnlyInTheFastStates) {
    GameCopy game;
    auto s = game.Make();
    s->messageTimer = 0.0f;
    s->world.relays.clear();  // no edge markers in the sampled corner
    Frame(*s);
    EXPECT_EQ(LitIn(1100, 60, 1280, 300), 0);
    // Only the state changes between these frames, so whatever lights up in the empty corner comes
    // from the speed lines. The count limit of 40 avoids tying the test to exact line positions.
    s->world.player.state = PlayerState::GroundDash;
    Frame(*s);
    const int dash = LitIn(1100, 60, 1280, 300);
    EXPECT_GT(dash, 40);
    s->world.player.state = PlayerState::WallSprintVJet;  // brighter lines
    Frame(*s);
    EXPECT_GT(LitIn(1100, 60, 1280, 300), 0);
    // The expected value is computed in floats on purpose. The factor 43758.547 magnifies the
    // sine's rounding: an error of 1e-7 there moves the result by about 0.004, far over the 1e-6
    // allowed, so a double-precision version would fail.
    EXPECT_NEAR(SpeedLineNoise(7), std::sin(7.0f * 12.9898f) * 43758.547f - std::floor(std::sin(7.0f * 12.9898f) * 43758.547f), 1e-6f);
}

TEST_F(HudReadBack, StateBoxWhileTheSettingsAreOpenAlsoOverTheResults) {
    GameCopy game;
    auto s = game.Make();
    s->messageTimer = 0.0f;
    Frame(*s);
    EXPECT_FALSE(Lit(295, 720 - 30));
    // The same pixel is read in three situations: dark with the settings closed, lit with them
    // open, and still lit once mission state 2 puts the results card on screen.
    s->settingsOpen = true;
    Frame(*s);
    EXPECT_TRUE(Lit(295, 720 - 30));
    s->world.missionState = 2;
    s->world.clearTime = 50.0f;
    Frame(*s);
    EXPECT_TRUE(Lit(295, 720 - 30));
    EXPECT_TRUE(Lit(640, 300)) << "the results card";
}

TEST_F(HudReadBack, LockOnBarOverItsRelayAndMarkersAtTheEdges) {
    GameCopy game;
    auto s = game.Make();
    s->messageTimer = 0.0f;
    World& w = s->world;
    Relay& relay = w.relays[0];
    const glm::vec3 point = relay.TargetPoint();
    // The camera stands 8 m from the relay on the -y side and looks straight at it, so the relay
    // is at (640, 360) and +x in the world is right on the screen.
    s->viewProjection = Look(point + glm::vec3(0.0f, -8.0f, 0.0f), point);
    // The lock holds the relay's id, not its index in the list; lockActive must be set as well for
    // the bar to be tested here.
    w.player.lockTarget = relay.id;
    w.player.lockActive = true;
    relay.hp = relay.fullHp;
    Frame(*s);
    // Screen centre is the relay; the HP bar's top lies 22u + 14u above it, 46u wide.
    EXPECT_EQ(At(640, 360 - 36 + 3), Bytes(w.style.hud_gauge));
    // The bar is 46 wide and centred on 640, so it runs from 617 to 663. At half HP the fill ends
    // at 640: x = 628 is still filled and x = 652 is empty.
    relay.hp = relay.fullHp * 0.5f;
    Frame(*s);
    EXPECT_EQ(At(640 - 12, 360 - 33), Bytes(w.style.hud_gauge));
    EXPECT_NE(At(640 + 12, 360 - 33), Bytes(w.style.hud_gauge)) << "the right half is empty";

    glm::vec2 at;
    EXPECT_FALSE(RelayEdgeMarker(s->viewProjection, point, 1280, 720, 1.0f, at)) << "on screen";
    // 60 m to the side at a depth of 8 m is far outside the view. The marker goes to the right
    // edge but keeps the relay's height, the middle of the screen.
    ASSERT_TRUE(RelayEdgeMarker(s->viewProjection, point + glm::vec3(60.0f, 0.0f, 0.0f), 1280, 720, 1.0f, at));
    EXPECT_GT(at.x, 0.9f * 1280);
    EXPECT_NEAR(at.y, 360.0f, 2.0f);
    // 30 m back from the relay is 22 m behind the camera. Projecting such a point divides by a
    // negative w and mirrors it, so it needs its own handling; the marker must still keep 38
    // pixels from the sides and 64 from the top.
    ASSERT_TRUE(RelayEdgeMarker(s->viewProjection, point + glm::vec3(0.0f, -30.0f, 40.0f), 1280, 720, 1.0f, at))
        << "behind the camera";
    EXPECT_GE(at.x, 38.0f);
    EXPECT_LE(at.x, 1280.0f - 38.0f);
    EXPECT_GE(at.y, 64.0f);

    Boss boss;
    // Facing +y puts an eye at y = -6 behind the boss, where the marker shows, and one at y = 6 in
    // front, where it is hidden.
    boss.yaw = 90.0f;  // facing +y
    EXPECT_TRUE(BackCoreMarkerShown(glm::vec3(0.0f, -6.0f, 2.0f), boss));
    EXPECT_FALSE(BackCoreMarkerShown(glm::vec3(0.0f, 6.0f, 2.0f), boss));
}

TEST_F(HudReadBack, TurfChainManualSprayAndPromptPanels) {
    GameCopy game;
    auto s = game.Make("veder_funk.lua");
    s->messageTimer = 0.0f;
    World& w = s->world;
    // With no relays or enemies left, no marker of theirs can land on the pixels sampled below.
    w.relays.clear();
    w.enemies.clear();
    // A hue test by margin: red must beat blue by more than 60, and cyanish asks the opposite. It
    // holds for an outline blended with what lies beneath, where exact bytes would not.
    auto amberish = [](uint32_t rgb) { return int(rgb >> 16) > int(rgb & 0xFF) + 60; };
    auto cyanish = [](uint32_t rgb) { return int(rgb & 0xFF) > int(rgb >> 16) + 60; };
    const int top = 720 - 102;
    w.chainPoints = 100;
    w.chainMultiplier = 2;
    Frame(*s);
    EXPECT_TRUE(amberish(At(640, top + 56))) << "amber outline off the manual";
    w.player.state = PlayerState::Manual;
    // The balance bar is sampled 10 pixels in from x = 545, near its left end, where the fill
    // covers the pixel at both 0.2 and 0.9; only the colour differs between the two reads.
    w.player.manualBalance = 0.2f;
    Frame(*s);
    EXPECT_TRUE(cyanish(At(640, top + 56))) << "cyan outline on the manual";
    EXPECT_EQ(At(640 - 95 + 10, top + 66), 0xF64A30u) << "a low balance is red";
    w.player.manualBalance = 0.9f;
    Frame(*s);
    EXPECT_EQ(At(640 - 95 + 10, top + 66), 0x24EAF5u);

    // Banked bonus once the chain is gone.
    w.player.state = PlayerState::Ground;
    w.chainPoints = w.chainMultiplier = 0;
    w.lastBank = 500;
    w.bankPopupTimer = 2.0f;
    // Past the 14 s limit of TurfHintShown. With the chain gone the controls hint could otherwise
    // appear and light pixels of its own.
    w.runClock = 30.0f;
    Frame(*s);
    EXPECT_TRUE(Lit(580, 720 - 88 - 3));
    w.bankPopupTimer = 0.0f;
    Frame(*s);
    EXPECT_FALSE(Lit(580, 720 - 88 - 3));

    // Spraying the crown: the expected direction's button is large and amber.
    int crownIndex = 0;
    while (crownIndex + 1 < int(w.level.tag_spots.size()) && w.level.tag_spots[crownIndex].size != kTagLarge) ++crownIndex;
    // The search above stops at the first large spot, or at the last spot if none is large, so the
    // index is valid as long as the level has any spot. The ASSERT guards the read of pattern[0].
    const TagSpot& crown = w.level.tag_spots[crownIndex];
    ASSERT_FALSE(crown.pattern.empty());
    w.player.state = PlayerState::Tagging;
    w.activeTag = crownIndex;
    // Stroke 0 makes pattern[0] the expected direction.
    w.tagStroke = 0;
    Frame(*s);
    // Button offsets from the screen centre, indexed by stroke direction: up, right, down, left,
    // with y growing downwards. For example, up is 0.62 * 68 = 42.16 above the centre, so its
    // sample is at y = int(360 - 42.16 + 15) = 332. The order must match the pattern's values; (d
    // + 1) % 4 is the next button clockwise.
    const glm::vec2 offsets[4] = {{0, -0.62f * 68}, {0.68f * 68, 0}, {0, 0.62f * 68}, {-0.68f * 68, 0}};
    const int d = crown.pattern[0];
    // Sampled below each label: inside the large button, outside the small ones.
    EXPECT_EQ(At(int(640 + offsets[d].x), int(360 + offsets[d].y + 15)), 0xFFC424u);
    EXPECT_NE(At(int(640 + offsets[(d + 1) % 4].x), int(360 + offsets[(d + 1) % 4].y + 15)), 0xFFC424u);

    // Next to the XL spot: the prompt's outline is red; a plain spot's is amber.
    w.player.state = PlayerState::Ground;
    w.activeTag = -1;
    // Two metres out from the wall along the spot's normal, near enough for the prompt. Tagging
    // has ended by now: the state is back to Ground and activeTag is -1.
    w.player.pos = crown.pos + crown.normal * 2.0f;
    Frame(*s);
    const int promptTop = 720 - 152;
    int x = 0;
    while (x < 640 && !Lit(x, promptTop + 5)) ++x;  // the panel's left edge
    // The scan gives up at the middle of the screen, so 640 means no panel was found.
    ASSERT_LT(x, 640);
    // One pixel further in than the first lit one, which may be only a faint, smoothed edge.
    const uint32_t edge = At(x + 1, promptTop + 5);
    // Red minus green separates the two outlines: the amber seen above, FFC424, gives 255 - 196 =
    // 59, while the red F64A30 gives 246 - 74 = 172.
    EXPECT_GT(int(edge >> 16) - int(edge >> 8 & 0xFF), 120) << "red, not amber: " << std::hex << edge;
}

TEST_F(HudReadBack, DispatchTicketResultCardAndMedal) {
    GameCopy game;
    auto s = game.Make("harbor_run.lua");
    s->messageTimer = 0.0f;
    const Ticket& t = s->world.ticket;
    Frame(*s);
    // Top of the ready and result cards, y = 505. The ready card runs from x = 24 to 390, so the
    // samples at 380 and 410 lie on either side of its right edge.
    const int y0 = 720 - 215;
    EXPECT_EQ(At(24 + 366 - 10, y0 + 170), Bytes(t.paper)) << "the ready card is 366 wide";
    EXPECT_EQ(At(24 + 200, y0 + 5), Bytes(t.ink)) << "its header band";
    EXPECT_EQ(At(24 + 366 + 20, y0 + 170), 0u);

    // Starting the run swaps the ready card for the ticket at the top left, whose corner is (24,
    // 22).
    s->world.started = true;
    Frame(*s);
    EXPECT_EQ(At(24 + 100, 22 + 3), Bytes(t.ink)) << "ticket head";
    EXPECT_EQ(At(24 + 2, 22 + 30), Bytes(t.accent)) << "its stripe";
    EXPECT_EQ(At(24 + 258, 22 + 42), Bytes(t.paper)) << "ticket foot";

    // Mission state 2 shows the result card, 434 wide. A 70 s run with a chain count of 3 earns
    // both the S medal and the badge, which sits above the card's top edge.
    s->world.missionState = 2;
    s->world.runClock = 70.0f;
    s->world.player.chainCount = 3;
    Frame(*s);
    // The medal's centre, (414, 589). The sample is taken 27.5 to the right of it, on the rim and
    // clear of the letter.
    const ImVec2 medal(24 + 434 - 44, float(y0 + 84));
    EXPECT_EQ(At(int(medal.x + 27.5f), int(medal.y)), 0xECAC18u) << "an S medal is gold";
    EXPECT_EQ(At(24 + 434 - 6, y0 - 17), Bytes(t.accent)) << "the CLEAN RUN badge";
}

TEST_F(HudReadBack, TheDetailStripShowsOnlyWithADetail) {
    GameCopy game;
    auto s = game.Make("harbor_run.lua");
    s->messageTimer = 0.0f;
    s->world.started = true;
    const Ticket& t = s->world.ticket;
    // A first run with no best time: the running card has no detail, and no strip at the bottom.
    Frame(*s);
    // Asks the card itself first, so a dark strip area means "no detail" and not a detail that
    // failed to draw.
    ASSERT_TRUE(s->CallDispatchCard().detail.empty());
    EXPECT_EQ(LitIn(600, 720 - 61, 680, 720 - 26), 0) << "an empty strip at the bottom centre";
    // Grinding a rail gives the card a detail in the same run, so the strip must now appear.
    s->world.player.state = PlayerState::RailGrind;
    Frame(*s);
    ASSERT_FALSE(s->CallDispatchCard().detail.empty());
    EXPECT_EQ(At(640 - 40, 720 - 58), Bytes(t.ink)) << "the strip behind the detail";
}

TEST_F(HudReadBack, AFailingCardIsReportedOnceAndTheHudGoesOn) {
    // A Lua loop, or a backtracking pattern inside the C matcher.
    for (const char* body : {"while true do end", "string.find(('a'):rep(5000), ('a*'):rep(30) .. 'b')"}) {
        SCOPED_TRACE(body);
        GameCopy game;
        auto s = game.Make("harbor_run.lua");
        s->messageTimer = 0.0f;
        s->world.started = true;
        // Replaces the course's card function in its live Lua state with one that does not finish
        // in useful time. In the second body, 30 greedy a* items try to split 5000 letters before
        // a 'b' that never comes, all inside one C call, so a check made only between Lua
        // instructions would not be reached.
        s->world.lua->script(std::string("function dispatch.card() ") + body + " end");
        testing::internal::CaptureStderr();
        // Two frames within one capture: both hit the failing card, yet only the first may write
        // to stderr.
        Frame(*s);
        Frame(*s);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_THAT(err, ::testing::StartsWith("Corvane HUD error: Corvane Lua error (dispatch.card): "));
        EXPECT_THAT(err, ::testing::HasSubstr(Vorn::Scripts::kBudgetMessage));
        // The message is known to start at position 0, so a search from 1 finds only a repeat.
        EXPECT_EQ(err.find("Corvane HUD error", 1), std::string::npos) << "reported once";
        EXPECT_EQ(At(1240, 682), Bytes(s->world.style.hud_gauge)) << "the gauge still draws";
        EXPECT_THAT(s->lastError, ::testing::HasSubstr(Vorn::Scripts::kBudgetMessage));
    }
}

TEST_F(HudReadBack, ChoosingTheCurrentCourseReloadsItAndResumes) {
    GameCopy game;
    auto s = game.Make();
    s->messageTimer = 0.0f;
    s->paused = true;
    const glm::vec3 spawn = s->world.player.pos;
    // Moves the player off the spawn so that the restart can be told from a mere resume.
    s->world.player.pos += glm::vec3(5.0f, 5.0f, 0.0f);
    Frame(*s, 1280, 720, true);
    Frame(*s, 1280, 720, true);  // a new window sizes itself over its first frames
    // The current course is the button whose label starts with "> "; rfind from position 0
    // compares only the start of the label.
    const auto it = std::find_if(s->menuRects.begin(), s->menuRects.end(),
                                 [](const Session::MenuButtonRect& r) { return r.label.rfind("> ", 0) == 0; });
    ASSERT_NE(it, s->menuRects.end());
    // A copy of the position, taken because later frames may rebuild menuRects and leave the
    // iterator dangling. The point is 12 pixels in from the left and half way down the button.
    const ImVec2 c(it->x0 + 12, (it->y0 + it->y1) / 2);
    EXPECT_TRUE(Lit(int(c.x), int(c.y))) << "the menu is drawn";

    // The course file changes on disk; picking it again reads it anew.
    std::string text = Vorn::Testing::ReadBytes(game.Game("Scripts/levels/courtyard.lua"));
    // The added line changes the title, so the new title can only come from reading the file
    // again. The write goes to the test's own copy of the game.
    Vorn::Testing::WriteBytes(game.Game("Scripts/levels/courtyard.lua"), text + "\nlevel.title = 'Edited Yard'\n");
    ImGuiIO& io = ImGui::GetIO();
    // Hover, press and release take one frame each, because an ImGui button answers on release and
    // only if the press began on it.
    io.MousePos = c;
    Frame(*s, 1280, 720, true);
    io.MouseDown[0] = true;
    Frame(*s, 1280, 720, true);
    io.MouseDown[0] = false;
    Frame(*s, 1280, 720, true);
    EXPECT_FALSE(s->paused);
    EXPECT_EQ(s->world.level.title, "Edited Yard");
    EXPECT_EQ(s->world.player.pos, spawn) << "the run starts over";
    // The frame that took the click was already drawing the menu, so its absence can be checked
    // only in the next one. Menus are still requested here; the session itself leaves them out
    // once it is not paused.
    Frame(*s, 1280, 720, true);
    EXPECT_FALSE(Lit(int(c.x), int(c.y))) << "the menu is gone";
}

TEST_F(HudReadBack, DispatchTableAndMarkers) {
    GameCopy game;
    auto s = game.Make("harbor_run.lua");
    World& w = s->world;
    sol::table t = s->BuildDispatchTable();
    // The stage counts from 1 while stopIndex counts from 0. Without a best run, delta is nil and
    // not 0, so a card can tell "no record" from "level with the record".
    EXPECT_EQ(t.get<int>("stage"), 1);
    EXPECT_EQ(t.get<int>("total"), 3);
    EXPECT_FALSE(t.get<bool>("started"));
    EXPECT_EQ(t.get<float>("clock"), 0.0f);
    EXPECT_EQ(t.get<sol::object>("delta").get_type(), sol::type::lua_nil);
    EXPECT_EQ(s->CallDispatchCard().title, "READY TO RUN");

    // One stop done at 12.5 s. Against a best split of 12.0 for that stop, delta is 12.5 - 12.0 =
    // 0.5: positive means slower than the best run.
    w.splits = {12.5f};
    w.stopIndex = 1;
    t = s->BuildDispatchTable();
    EXPECT_EQ(t.get<float>("clock"), 12.5f);
    EXPECT_EQ(t.get<float>("bell"), 0.0f);
    EXPECT_EQ(t.get<sol::object>("delta").get_type(), sol::type::lua_nil) << "no best run yet";
    s->bestSplits = {12.0f, 30.0f, 50.0f};
    EXPECT_FLOAT_EQ(s->BuildDispatchTable().get<float>("delta"), 0.5f);

    // Guide marker: to the next stop unless the card gives a point; on a side edge when behind.
    w.started = true;
    w.stopIndex = 0;
    w.player.pos = glm::vec3(0.0f, 0.0f, 0.2f);
    s->viewProjection = Look(glm::vec3(0.0f, -5.0f, 3.0f), glm::vec3(0.0f, 20.0f, 2.0f));
    DispatchCard card;
    Session::DispatchMarks m = s->DispatchMarkers(card, 1280, 720, 1.0f);
    ASSERT_TRUE(m.guide);
    // The distance is measured from the player, not from the camera.
    EXPECT_NEAR(m.guideDistance, glm::length(w.level.delivery.stops[0].at - w.player.pos), 1e-3f);
    card.hasGuide = true;
    card.guide = glm::vec3(0.0f, 5.0f, 0.0f);  // nearer than 8 m
    EXPECT_FALSE(s->DispatchMarkers(card, 1280, 720, 1.0f).guide);
    card.guide = glm::vec3(0.0f, -40.0f, 0.0f);
    m = s->DispatchMarkers(card, 1280, 720, 1.0f);
    // 40 m behind the player the guide is pinned at a side margin of 44 and at 0.48 of the height,
    // 345.6. The point is straight behind, so either side is accepted.
    ASSERT_TRUE(m.guide);
    EXPECT_FLOAT_EQ(m.guideAt.y, 0.48f * 720);
    EXPECT_TRUE(m.guideAt.x == 44.0f || m.guideAt.x == 1280.0f - 44.0f);
    const glm::vec2 right = GuideScreenPoint(s->viewProjection, glm::vec3(-30.0f, -40.0f, 2.0f), 1280, 720, 1.0f);
    EXPECT_EQ(right, glm::vec2(1280.0f - 44.0f, 0.48f * 720)) << "behind and to the left shows on the right edge";
    // In front of the camera but low in the view: the marker is lifted to 0.32 * 720 = 230.4.
    const glm::vec2 low = GuideScreenPoint(s->viewProjection, glm::vec3(0.0f, 12.0f, -3.0f), 1280, 720, 1.0f);
    EXPECT_FLOAT_EQ(low.y, 0.32f * 720) << "pulled up out of the middle";

    // Ghost tag: only between 1.8 and 95 m.
    s->ghost.label = "PB";
    for (float d : {1.0f, 10.0f, 90.0f, 120.0f}) {
        // Two equal positions, at 0 s and 100 s, keep the ghost still, so at a run clock of 1 s it
        // stands exactly d metres along y from the player.
        s->ghost.samples = {GhostSample{0.0f, 0.0f, d, 0.2f, 90.0f, 0}, GhostSample{100.0f, 0.0f, d, 0.2f, 90.0f, 0}};
        w.runClock = 1.0f;
        m = s->DispatchMarkers(DispatchCard{}, 1280, 720, 1.0f);
        EXPECT_EQ(m.ghost, d > 1.8f && d < 95.0f) << d;
    }
    // 1.8 itself is in range; the loop above uses no distance that lies on a limit.
    EXPECT_TRUE(GhostTagInRange(1.8f));
    EXPECT_FALSE(GhostTagInRange(95.01f));
}

namespace {

// The HUD with the interface font the game runs with, read back as the boxes it drew.
class HudLayout : public HudReadBack {
protected:
    // Hides the base's version to load the game's font; the teardown is inherited. Box sizes
    // depend on the font, so layout checked with ImGui's own would not hold for the game.
    static void SetUpTestSuite() { gl_ = StartHudContext(true); }
    // Every pair of boxes where a text meets another text or a mark, and every box off the screen.
    static std::vector<std::string> Faults(const Session& s, float w, float h) {
        std::vector<std::string> faults;
        const std::vector<HudBox>& b = s.hudBoxes;
        for (size_t i = 0; i < b.size(); ++i) {
            if (b[i].x0 < 0 || b[i].y0 < 0 || b[i].x1 > w || b[i].y1 > h) faults.push_back(b[i].what + " off screen");
            // Starting at i + 1 visits each pair once and skips a box against itself.
            for (size_t j = i + 1; j < b.size(); ++j) {
                // Two marks may overlap by design; a pair counts only if at least one of them is
                // text.
                if (!b[i].text && !b[j].text) continue;
                // The shared width, negative when the boxes are apart. Spans 10..50 and 49.8..80
                // share 0.2, which the half-pixel allowance lets pass; a fault needs more than
                // that in both directions.
                const float dx = std::min(b[i].x1, b[j].x1) - std::max(b[i].x0, b[j].x0);
                const float dy = std::min(b[i].y1, b[j].y1) - std::max(b[i].y0, b[j].y0);
                if (dx > 0.5f && dy > 0.5f) faults.push_back(b[i].what + " over " + b[j].what);
            }
        }
        return faults;
    }
};

}  // namespace

// Text scales with the HUD's unit: at every window size the relay panel's text stops short of its
// diamonds, the boss's name of the flank hint, and popups of one moment stack instead of covering
// each other.
TEST_F(HudLayout, NothingOverlapsAtAnyWindowSize) {
    GameCopy game;
    auto s = game.Make();
    s->messageTimer = 0.0f;
    World& w = s->world;
    ASSERT_EQ(w.relays.size(), 3u);
    const std::string dive = w.Text("pop.dive"), down = w.Text("pop.boss");
    const struct {
        float w, h;
    } sizes[] = {{1280, 720}, {1920, 1080}, {800, 600}, {1248, 656}};
    for (const auto& size : sizes) {
        // The unit the HUD should use at this size: 1, 1.5, 0.833 and 0.911 for the four windows.
        const float u = HudScale(size.w, size.h);
        SCOPED_TRACE(std::to_string(int(size.w)) + "x" + std::to_string(int(size.h)));
        // The raid: relays, the weapon tag beside the state box, a chain, speed and a banner.
        w.missionState = 0;
        // Session and world are shared by all sizes, so the boss, the mission state and the popups
        // left by the previous round's boss fight must be set back here.
        w.boss.active = false;
        w.relays[0].alive = false;
        w.player.weapon = 1;
        w.player.flowCount = 5;
        w.player.vel = Vec3(14.0f, 0.0f, 0.0f);
        w.message = w.Text("raid");
        w.messageTimer = 2.0f;
        s->settingsOpen = true;
        s->popups.clear();
        // A live relay behind and below the camera: its edge marker comes to the top edge.
        const glm::vec3 eye(0.0f, -8.0f, 3.0f);
        s->viewProjection = WorldProjection(60.0f, int(size.w), int(size.h)) *
                            glm::lookAt(eye, glm::vec3(0.0f, 0.0f, 3.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        // Relative to the camera, which looks level along +y: 10 m behind it and 9 m below.
        w.relays[1].pos = eye + Vec3(0.0f, -10.0f, -9.0f);
        Frame(*s, size.w, size.h);
        // Without this count the overlap check could pass simply because no edge marker was drawn.
        EXPECT_EQ(std::count_if(s->hudBoxes.begin(), s->hudBoxes.end(), [](const HudBox& b) { return b.what == "edge"; }),
                  1);
        EXPECT_THAT(Faults(*s, size.w, size.h), ::testing::IsEmpty());
        const auto text = std::find_if(s->hudBoxes.begin(), s->hudBoxes.end(), [](const HudBox& b) { return b.what == "relays"; });
        ASSERT_NE(text, s->hudBoxes.end());
        // Half a line of tolerance leaves room for the box's own height rules, yet at 1920 x 1080
        // text left at its unscaled size would be only just within it.
        EXPECT_NEAR(text->y1 - text->y0, ImGui::GetFontSize() * u, 0.5f * ImGui::GetFontSize() * u) << "text scales";

        // The boss fight: its bar with the flank hint and the two popups of the blow that downs it.
        w.missionState = 1;
        w.boss.active = w.boss.alive = true;
        w.stats.criticals = 0;
        w.message = w.Text("boss");
        const glm::vec3 point(0.0f, 0.0f, 3.0f);
        s->viewProjection = WorldProjection(60.0f, int(size.w), int(size.h)) *
                            glm::lookAt(point + glm::vec3(0.0f, -8.0f, 0.0f), point, glm::vec3(0.0f, 0.0f, 1.0f));
        // The popups are 0.1 m apart in height seen from 8 m, too close for two lines of text, so
        // they collide unless the HUD stacks them.
        s->popups = {Popup{point + glm::vec3(0, 0, 0.5f), dive, glm::vec3(1.0f), 0.0f, 0.75f},
                     Popup{point + glm::vec3(0, 0, 0.4f), down, glm::vec3(1.0f), 0.0f, 0.72f}};
        Frame(*s, size.w, size.h);
        EXPECT_THAT(Faults(*s, size.w, size.h), ::testing::IsEmpty());
        int popupsShown = 0;
        for (const HudBox& b : s->hudBoxes) popupsShown += b.what == "popup";
        // Both must still be drawn: dropping one would also have cleared the overlap.
        EXPECT_EQ(popupsShown, 2);
    }
    w.player.vel = Vec3(0.0f);
    s->settingsOpen = false;
}
