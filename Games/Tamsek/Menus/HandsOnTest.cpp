// The hands-on pictures without a session: panel places, the art loader's failures, the seat
// targets, the pot's sway, the stroke animation and the panel's judging texts.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Menus/HandsOn.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace {

namespace fs = std::filesystem;
using namespace Tamsek;

class HandsOnArt : public ::testing::Test {
protected:
    // The GL context must exist before the ImGui backend starts, and both before anything of Art
    // is loaded. Without a display the test is skipped here and imgui_ stays null.
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl_ = std::make_unique<Vorn::Testing::GLTestContext>(64, 64);
        imgui_ = ImGui::CreateContext();
        // A null name keeps ImGui from writing its settings file into the working folder.
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DisplaySize = ImVec2(1600, 900);
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
        const fs::path source = Vorn::Testing::SourceDir() / "Games/Tamsek/Art/HandsOn";
        // The tests overwrite and delete these files, so they work on a copy in the temporary
        // folder.
        fs::create_directories(dir_ / "Art/HandsOn");
        for (const char* f : {"salad.png", "ful.png", "sauce.png", "sprites.png", "sprites.txt", "scenes.txt"})
            fs::copy_file(source / f, dir_ / "Art/HandsOn" / f);
        // Scenes() is one table for the whole process and loading fills it, so TearDown puts this
        // copy back.
        saved_ = HandsOn::Scenes();
    }
    // GoogleTest calls this after a skipped SetUp too, hence the check of imgui_. The textures and
    // targets are released while the GL context is still current, and gl_ goes last.
    void TearDown() override {
        if (imgui_) {
            HandsOn::Release(art_);
            ImGui_ImplOpenGL3_Shutdown();
            ImGui::DestroyContext(imgui_);
            HandsOn::Scenes() = saved_;
        }
        gl_.reset();
    }
    void Write(const char* name, const std::string& text) { std::ofstream(dir_ / "Art/HandsOn" / name) << text; }
    // Uses an Art of its own, so each call reads the files again instead of stopping at the loaded
    // check. An empty string means the load succeeded. After a throw nothing was loaded, so there
    // is nothing to release.
    std::string LoadError() {
        HandsOn::Art art;
        try {
            HandsOn::Sprites(art, dir_.Path());
        } catch (const std::exception& e) {
            return e.what();
        }
        HandsOn::Release(art);
        return "";
    }
    std::string Incomplete(const char* name) const {
        // The path is normalised because the loader's message is compared as a whole string.
        return "Pim & Posy: cannot read " + (dir_ / "Art/HandsOn" / name).lexically_normal().string() +
               ". The game's files are incomplete.";
    }

    Vorn::Testing::TempDir dir_{"tamsek-hands-on"};
    std::unique_ptr<Vorn::Testing::GLTestContext> gl_;
    ImGuiContext* imgui_ = nullptr;
    HandsOn::Art art_;
    std::array<HandsOn::SceneRect, 3> saved_{};
};

// A batch of n cues starting at tick 0, a beat of 120 ticks.
Station Batch(uint8_t kind, uint8_t steps) {
    Station s;
    s.batchKind = kind;
    s.batchNumber = 1;
    s.steps = steps;
    // Bit i is the direction of cue i: cues 0 and 2 go right or clockwise, cue 1 goes the other
    // way.
    s.directions = 0b101;
    s.cueStart = 0;
    s.beat = 120;
    s.window = 60;
    s.grace = 0;
    // Three steps end at tick 360, with cue 1 covering ticks 120 to 239.
    s.cueEnd = s.cueStart + s.beat * steps;
    s.cueChef = 0;
    s.cueActive = 1;
    return s;
}

// Panels of crews up to four end at y 876, for example 146 + 730 and 528 + 348. With six, slots 4
// and 5 form an upper row that ends at 439.5, 8 units above the lower row at 447.5. Slot 9 of 3
// lands on the place of slot 2, so a slot past the crew is clamped.
TEST(HandsOnPanels, PanelPlacesByCrewSize) {
    struct Case {
        int32_t slot, count;
        float x, y, w, h;
    } cases[] = {{0, 1, 280, 146, 1040, 730},     {0, 3, 24, 487.5f, 448, 388.5f}, {1, 3, 576, 487.5f, 448, 388.5f},
                 {2, 3, 1128, 487.5f, 448, 388.5f}, {9, 3, 1128, 487.5f, 448, 388.5f}, {1, 2, 1104, 474, 472, 402},
                 {3, 4, 1200, 528, 376, 348},        {4, 6, 24, 123, 320, 316.5f},    {5, 6, 352, 123, 320, 316.5f},
                 {0, 6, 24, 447.5f, 320, 316.5f}};
    for (const Case& c : cases) {
        const UI::Rect r = HandsOn::PanelRect(c.slot, c.count);
        EXPECT_FLOAT_EQ(r.x, c.x) << c.slot << " of " << c.count;
        EXPECT_FLOAT_EQ(r.y, c.y) << c.slot << " of " << c.count;
        EXPECT_FLOAT_EQ(r.width, c.w);
        EXPECT_FLOAT_EQ(r.height, c.h);
    }
}

TEST_F(HandsOnArt, MissingOrShortFilesStopTheLoadWithTheirPath) {
    EXPECT_EQ(LoadError(), "");
    Write("scenes.txt", "salad 0.5 0.56 0.3 0.22\nful 0.5 0.55 0.265 0.26\n");
    EXPECT_EQ(LoadError(), Incomplete("scenes.txt")) << "no sauce";
    // The sauce record has three numbers, so reading its fourth meets "zz" and fails. The
    // complete-looking record after it is not reached.
    Write("scenes.txt", "salad 0.5 0.56 0.3 0.22\nful 0.5 0.55 0.265 0.26\nsauce 0.5 0.55 0.265\nzz 1 1 1 1\n");
    EXPECT_EQ(LoadError(), Incomplete("scenes.txt")) << "a short record ends the reading";
    // An unknown name is passed over, the order of names is free, and sauce appears twice to show
    // which record counts.
    Write("scenes.txt", "pots 1 1 1 1\nsauce 0.4 0.5 0.2 0.2\nsalad 0.5 0.56 0.3 0.22\nful 0.5 0.55 0.265 0.26\n"
                        "sauce 0.5 0.57 0.25 0.24\n");
    EXPECT_EQ(LoadError(), "");
    EXPECT_FLOAT_EQ(HandsOn::Scenes()[2].y, 0.57f) << "the later record wins";
    // These are 23 numbers, one short of the six records of four.
    Write("sprites.txt", "0 0 48 48 50 0 48 48 100 0 40 20 142 0 40 20 184 0 32 28 218 0 32");
    EXPECT_EQ(LoadError(), Incomplete("sprites.txt"));
    fs::remove(dir_ / "Art/HandsOn/scenes.txt");
    // The sprites are whole again, with two extra numbers that are ignored, so the error moves on
    // to the missing scenes.txt.
    Write("sprites.txt", "0 0 48 48 50 0 48 48 100 0 40 20 142 0 40 20 184 0 32 28 218 0 32 28 7 7");
    EXPECT_EQ(LoadError(), Incomplete("scenes.txt"));
}

TEST_F(HandsOnArt, LoadsOnceAndSeatTargetsAreClamped) {
    HandsOn::Sprites(art_, dir_.Path());
    ASSERT_TRUE(art_.sheet);
    const auto sheet = art_.sheet;
    EXPECT_EQ(art_.sprites[5][0], 218);
    // A second read would throw now, so the next call passes only if it returns early.
    fs::remove(dir_ / "Art/HandsOn/scenes.txt");
    HandsOn::Sprites(art_, dir_.Path());  // loaded: nothing is read again
    EXPECT_EQ(art_.sheet, sheet);

    ImDrawList list(ImGui::GetDrawListSharedData());
    // A draw list made by hand has no draw command until this call sets it up.
    list._ResetForNewFrame();
    // Seat 9 falls back to target 7 and seat -1 to target 0, which leaves targets 1 to 6 without a
    // texture.
    const uint32_t nine = HandsOn::RenderToTarget(art_, &list, 9);
    EXPECT_EQ(nine, art_.targets[7].ColourTexture());
    EXPECT_NE(nine, 0u);
    const uint32_t first = HandsOn::RenderToTarget(art_, &list, -1);
    EXPECT_EQ(first, art_.targets[0].ColourTexture());
    for (int i = 1; i < 7; ++i) EXPECT_EQ(art_.targets[size_t(i)].ColourTexture(), 0u) << "targets are made on first use";
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, nine);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 270);
}

TEST_F(HandsOnArt, ThePotSwaysInsideItsLiquidOnly) {
    HandsOn::Sprites(art_, dir_.Path());
    // With the work point at the exact middle, it falls on a vertex of the grid, so its shift can
    // be read without interpolation.
    HandsOn::Scenes()[1] = {0.5f, 0.5f, 0.25f, 0.25f};
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    UI::Canvas canvas(false);
    canvas.list = &list;
    canvas.scale = 1;
    canvas.offsetX = canvas.offsetY = 0;
    const int first = list.VtxBuffer.Size;
    HandsOn::DrawBackdrop(art_, canvas, 1, 0, 0, 480, 270, 0, 0);
    // 48 x 32 cells give 49 x 33 vertices, stored row by row, so vertex (i, j) is at j * 49 + i.
    ASSERT_EQ(list.VtxBuffer.Size - first, 49 * 33);
    auto vertex = [&](int i, int j) { return list.VtxBuffer[first + j * 49 + i].pos; };
    // (24, 16) is the work point; (0, 0) lies outside the ellipse.
    EXPECT_NEAR(vertex(24, 16).x, 0.5f * 480, 1e-3);
    // At time 0 and angle 0 the middle is shifted down by 0.012 of the height, to 0.512 x 270 =
    // 138.24, and not sideways.
    EXPECT_NEAR(vertex(24, 16).y, (0.5f + 0.012f) * 270, 1e-3);
    EXPECT_FLOAT_EQ(vertex(0, 0).x, 0);
    EXPECT_FLOAT_EQ(vertex(0, 0).y, 0);
}

TEST(HandsOnMotion, StrokesAndTheClock) {
    Station s = Batch(2, 3);
    HandsOn::Motion m;
    HandsOn::Cue(m, s, 10, 1.0f / 60);
    EXPECT_FLOAT_EQ(m.speed, 1.65f) << "a new batch starts at the current cue's speed";
    // The clock counts seconds at 120 ticks a second, so tick 10 is 0.083 s.
    EXPECT_FLOAT_EQ(m.time, 10.0f / 120);
    // Long frames move the clock by at most 0.05 s while the Sim's clock stays put.
    HandsOn::Cue(m, s, 10, 0.2f);
    EXPECT_NEAR(m.time, 10.0f / 120 + 0.05f, 1e-5);
    // This step reaches the limit of 0.1 s ahead of tick 10, so the third call leaves the time
    // unchanged.
    HandsOn::Cue(m, s, 10, 0.2f);
    EXPECT_NEAR(m.time, 10.0f / 120 + 0.1f, 1e-5) << "never more than 0.1 s ahead of the Sim";
    HandsOn::Cue(m, s, 10, 0.2f);
    EXPECT_NEAR(m.time, 10.0f / 120 + 0.1f, 1e-5);

    // A perfect stroke on cue 0 (clockwise) kicks the spoon by 3 rad/s, fading with e^-4t.
    HandsOn::Motion plain = m;
    s.triedBits = s.hitBits = 1;
    // Both copies are taken before bit 0 of triedBits is set, so each sees the stroke as new in
    // its next Cue call.
    HandsOn::Motion kicked = m;
    HandsOn::Cue(kicked, s, 20, 0.05f);
    EXPECT_TRUE(kicked.strokePerfect);
    EXPECT_EQ(kicked.strokeCue, 0);
    Station missed = s;
    missed.hitBits = 0;
    HandsOn::Cue(plain, missed, 20, 0.05f);
    EXPECT_FALSE(plain.strokePerfect);
    // The speed closes 1 - e^-8dt of the gap to its goal in a step. Both copies share the same
    // base speed, so their difference is the kick alone. For a step of 0.05 s that is 0.33 x 3,
    // about 0.99 rad/s.
    const float ease = 1 - std::exp(-8 * (kicked.time - m.time));
    EXPECT_NEAR(kicked.speed - plain.speed, ease * 3, 1e-4);
    // A tick that goes back restarts the state.
    HandsOn::Cue(kicked, s, 5, 0.05f);
    EXPECT_EQ(kicked.lastTick, 5);
    EXPECT_FLOAT_EQ(kicked.angle, 0);
}

TEST(HandsOnStatus, TextsOfTheBatch) {
    auto sim = MakeSim();
    Station s = Batch(1, 3);
    s.cueStart = 100;
    s.cueEnd = 100 + 360;
    sim->tick = 50;
    EXPECT_EQ(HandsOn::PanelStatus(*sim, s, true).text, "Get ready...");
    EXPECT_FALSE(HandsOn::CueAt(s, sim->tick).started) << "no marker before the first cue";

    sim->tick = 110;
    EXPECT_EQ(HandsOn::PanelStatus(*sim, s, true).text, "Slice right");
    s.triedBits = s.hitBits = 1;
    // 48 ticks saved are 48 / 120 = 0.4 s, the figure in the text below.
    s.saved = 48;
    const HandsOn::StatusLine perfect = HandsOn::PanelStatus(*sim, s, false);
    EXPECT_EQ(perfect.text, "Perfect!  -0.4s");
    EXPECT_EQ(perfect.colour, UI::Theme.Accent);

    sim->chefs[0].status = "Too early - wait for the gold zone";
    // A chef's own message outranks the batch's text while statusUntil lies ahead of the tick. The
    // narrow panel keeps just the part before the dash.
    sim->chefs[0].statusUntil = sim->tick + 10;
    EXPECT_EQ(HandsOn::PanelStatus(*sim, s, false).text, "Too early");
    EXPECT_EQ(HandsOn::PanelStatus(*sim, s, true).text, "Too early - wait for the gold zone");
    EXPECT_EQ(HandsOn::PanelStatus(*sim, s, true).colour, UI::Theme.Alert);
    sim->chefs[0].statusUntil = sim->tick;  // expired

    // Cue 1 runs from tick 220 to 340, so tick 320 is 100 ticks into it.
    sim->tick = 100 + 120 + 100;  // cue 1, late, neither hit nor answered
    EXPECT_EQ(HandsOn::PanelStatus(*sim, s, false).text, "Missed - next cue");
    // Tried without hit on bit 1 means that the cue was answered the wrong way, where no tried bit
    // meant that it was missed.
    s.triedBits |= 2;
    EXPECT_EQ(HandsOn::PanelStatus(*sim, s, true).text, "Wrong direction - keep going");
    s.triedBits = s.hitBits = 7;
    s.speedup = 16;
    EXPECT_EQ(HandsOn::PanelStatus(*sim, s, false).text.rfind("Full bonus!", 0), 0u) << "saved 48 = 3 x 16";
}

TEST(HandsOnPanels, TheKnifeSweepsThroughTheCue) {
    Station s = Batch(1, 3);
    HandsOn::Scenes()[0] = {0.5f, 0.56f, 0.3f, 0.22f};
    const UI::Rect panel = HandsOn::PanelRect(0, 1);
    const UI::Rect inner = HandsOn::InnerRect(panel);
    // Tick 60 is the middle of the 120 tick beat, where the knife crosses the work point. Scene -1
    // leads to the salad's entry here, as the batch is of kind 1.
    const Point mid = HandsOn::ToolPoint(panel, s, 60, -1);  // cue 0 half way: right-going
    EXPECT_NEAR(mid.x, 0.5f * inner.width + inner.x, 1e-3);
    EXPECT_NEAR(mid.y, 0.56f * inner.height + inner.y, 1e-3);
    const Point late = HandsOn::ToolPoint(panel, s, 119, -1);
    EXPECT_GT(late.x, mid.x);
    const Point cue1 = HandsOn::ToolPoint(panel, s, 120 + 119, -1);  // cue 1 goes left
    EXPECT_LT(cue1.x, mid.x);
}

}  // namespace
