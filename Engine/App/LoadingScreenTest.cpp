/*
 * Checks the loading screen from its pure helpers up to what it really draws. The first two tests
 * need no window: they cover the canvas size and the timing file. The rest use a fixture that
 * opens a window with an OpenGL context and drive the process-wide screen through Start, Pulse or
 * Step, Finish and CheckWallCleared, in that order. They then look at its public state, its log
 * lines, the files it writes and pixels read back from the window. Expected counts are worked out
 * from the 320 x 180 window the fixture opens.
 */
#include "Engine/App/LoadingScreen.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "Engine/Platform/Window.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;
using Loading::LoadingScreen;
using Vorn::Testing::TempDir;

namespace {

// The scale is a whole number, so the height only comes near 180: 768 / 180 gives 4, hence 192
// rows, and 1366 / 4 = 341.5 becomes 342 columns. A window lower than 180 keeps scale 1, and an
// empty framebuffer still gives a 1 x 1 canvas.
TEST(LoadingScreenTest, CanvasIsAboutOneHundredEightyPixelsHigh) {
    struct Case {
        int w, h, cw, ch, scale;
    } cases[] = {{1280, 720, 320, 180, 4}, {1920, 1080, 320, 180, 6}, {100, 50, 100, 50, 1},
                 {1366, 768, 342, 192, 4}, {0, 0, 1, 1, 1}};
    for (const Case& c : cases) {
        const Loading::Canvas canvas = Loading::CanvasFor(c.w, c.h);
        EXPECT_EQ(canvas.width, c.cw) << c.w << "x" << c.h;
        EXPECT_EQ(canvas.height, c.ch) << c.w << "x" << c.h;
        EXPECT_EQ(canvas.scale, c.scale) << c.w << "x" << c.h;
    }
}

// Zero stands for "no usable count", so a negative value, an indented line and a number too big
// for int32_t give the same result as a missing file.
TEST(LoadingScreenTest, TimingFileKeepsTheLastTickLine) {
    TempDir dir;
    struct Case {
        const char* text;
        int32_t ticks;
    } cases[] = {{"ticks=120\n", 120},          {"# c\nticks=5\nticks=9\nms=3\n", 9}, {"ticks=0\n", 0},
                 {"ticks=-4\n", 0},             {"ms=100\n", 0},                      {"  ticks=7\n", 0},
                 {"ticks=99999999999\n", 0}};
    for (const Case& c : cases) {
        Testing::WriteBytes(dir / "loading.ini", c.text);
        EXPECT_EQ(Loading::ReadExpectedTicks(dir / "loading.ini"), c.ticks) << c.text;
    }
    EXPECT_EQ(Loading::ReadExpectedTicks(dir / "missing.ini"), 0);
    ASSERT_TRUE(Loading::WriteTimingFile(dir / "loading.ini", 42, 1234));
    EXPECT_EQ(Testing::ReadBytes(dir / "loading.ini"),
              "# Vorn loading screen: work units in the last full load\nticks=42\nms=1234\n");
    Testing::WriteBytes(dir / "plain", "x");  // a file where its folder should be
    EXPECT_FALSE(Loading::WriteTimingFile(dir / "plain" / "loading.ini", 1, 1));
}

// The screen is a singleton that outlives each test, so the fixture has to stop it on both sides
// of a window's life or state would leak into the next test.
class LoadingGl : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown still runs, with window null.
    void SetUp() override {
        if (!Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        Open(320, 180);
    }
    // Stop comes first because it can free the OpenGL objects only while a context is current;
    // once the window is reset that chance is gone.
    void TearDown() override {
        Screen().Stop();
        window.reset();
    }
    // Also called by tests that want another size, so the screen is stopped while the old window
    // still exists. The assignment then destroys the old Window before Create runs on the new one.
    void Open(int w, int h) {
        Screen().Stop();
        window = std::make_unique<Window::Window>();
        window->Create(false, false, w, h);
    }
    LoadingScreen& Screen() { return LoadingScreen::Instance(); }
    Loading::LoadingConfig Config(uint32_t seed = 7) {
        Loading::LoadingConfig c;
        c.window = window->handle;
        c.style = Loading::DefaultStyle();
        c.timingFile = dir / "loading.ini";
        c.redrawInterval = 1000;  // pulses only count unless a test asks for redraws
        c.seed = seed;
        return c;
    }
    // Runs the falling wall to its end; returns the frames it took.
    int ClearWall() {
        // The limit turns a wall that never ends into a wrong frame count instead of a hang.
        int frames = 0;
        while (Screen().clearing && frames < 10000) {
            Loading::CheckWallCleared(320, 180);
            ++frames;
        }
        return frames;
    }
    // Gives 0xRRGGBB, the same layout as the style's colours. OpenGL counts y from the bottom, so
    // (0, 0) is the lower left corner.
    uint32_t Pixel(int x, int y) {
        uint8_t rgb[3] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Window::ScreenFramebuffer());
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    TempDir dir;
    std::unique_ptr<Window::Window> window;
};

TEST_F(LoadingGl, FirstLoadPutsTheWallUpWithBadgeAndLabelOnly) {
    testing::internal::CaptureStdout();
    Screen().Start(Config());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[loading] wall up at "), std::string::npos);
    EXPECT_NE(log.find(": 14 stickers, first load\n"), std::string::npos) << log;
    ASSERT_TRUE(Screen().active);
    EXPECT_EQ(Screen().placed, 0);
    EXPECT_EQ(Screen().loadingFrames, 1);
    // 336 grid points plus 67 random ones make 403 placements, the total behind the counts in the
    // tests below.
    EXPECT_EQ(Screen().canvas.width, 320);
    // 24 x 14 grid points (x < W + 14, y < H + 14) and a fifth as many random ones.
    EXPECT_EQ(Screen().placements.size(), size_t(24 * 14 + 24 * 14 / 5));

    // With no sticker placed yet the corner shows bare wall, so each channel is compared on its
    // own; red, 0x27 = 39, may be 36 to 42.
    const uint32_t corner = Pixel(0, 0);
    for (int shift : {16, 8, 0}) {
        const int wall = (0x273936 >> shift) & 255, got = int(corner >> shift) & 255;
        EXPECT_NEAR(got, wall, 3) << "the wall, jittered by at most 3";
    }
    EXPECT_NE(Pixel(160, 94), corner) << "the badge sits in the middle";
}

TEST_F(LoadingGl, TimedProgressFollowsTheExpectedTicksUpToTheCap) {
    Testing::WriteBytes(dir / "loading.ini", "ticks=120\n");
    Screen().Start(Config());
    EXPECT_EQ(Screen().expectedTicks, 120);
    const double n = double(Screen().placements.size());
    for (int i = 0; i < 60; ++i) Loading::Pulse();
    EXPECT_EQ(Screen().ticks, 60u);
    // 60 of 120 ticks is half: 403 * 0.5 = 201.5, cut to 201. After 200 ticks the ratio is above 1
    // and the cap holds the target at 390.
    EXPECT_EQ(Screen().TargetPlaced(glfwGetTime()), int(n * 0.5));
    for (int i = 0; i < 140; ++i) Loading::Pulse();
    EXPECT_EQ(Screen().TargetPlaced(glfwGetTime()), int(n * 0.97));
}

TEST_F(LoadingGl, TimeBasedProgressWithoutATimingFile) {
    Screen().Start(Config());
    const double n = double(Screen().placements.size());
    // Without an expected count the share is 1 - exp(-t / 4), with t in seconds: after 4 s that is
    // 0.632, or 254 of 403. The time is passed in, so nothing has to wait.
    EXPECT_EQ(Screen().TargetPlaced(Screen().start + 4.0), int(n * (1 - std::exp(-1.0))));
    EXPECT_EQ(Screen().TargetPlaced(Screen().start + 100.0), int(n * 0.97));
}

TEST_F(LoadingGl, PulsesFromOtherThreadsAreIgnored) {
    Screen().Start(Config());
    std::thread worker([] {
        for (int i = 0; i < 10; ++i) Loading::Pulse();
        Loading::Step("worker");
    });
    // Joining before the check means ticks is read only after the worker has made all its calls.
    worker.join();
    EXPECT_EQ(Screen().ticks, 0u);
}

TEST_F(LoadingGl, EveryPulseRedrawsWithAZeroInterval) {
    Loading::LoadingConfig c = Config();
    c.redrawInterval = 0;
    Screen().Start(c);
    for (int i = 0; i < 5; ++i) Loading::Pulse();
    // One frame drawn by Start and one for each of the five pulses.
    EXPECT_EQ(Screen().loadingFrames, 6);
}

TEST_F(LoadingGl, StepsAreLoggedByNameAndCount) {
    Screen().Start(Config());
    testing::internal::CaptureStdout();
    Loading::Step("text renderer");
    Loading::Step("game");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[loading] text renderer: "), std::string::npos) << log;
    EXPECT_LT(log.find("text renderer"), log.find("[loading] game: "));
    EXPECT_NE(log.find(" ms (at "), std::string::npos);
    // A step counts as a work unit just as a pulse does.
    EXPECT_EQ(Screen().ticks, 2u);
}

TEST_F(LoadingGl, FinishWritesTimingFileAndTheFinalPicture) {
    Testing::WriteBytes(dir / "loading.ini", "ticks=10\n");
    Loading::LoadingConfig c = Config();
    c.screenshotPath = (dir / "w.ppm").string();
    c.redrawInterval = 0;
    Screen().Start(c);
    for (int i = 0; i < 9; ++i) Loading::Pulse();
    // Nine of ten ticks is 0.9, still under the cap: 403 * 0.9 = 362.7, so 362 are up.
    EXPECT_EQ(Screen().placed, int(Screen().placements.size() * 0.9));
    Loading::Finish(0);
    EXPECT_FALSE(Screen().active);
    EXPECT_TRUE(Screen().clearing);
    const std::string timing = Testing::ReadBytes(dir / "loading.ini");
    // Nine pulses give ticks=10 because Finish counts one unit itself. Only the start of the text
    // is compared, since the milliseconds differ from run to run.
    EXPECT_EQ(timing.rfind("# Vorn loading screen: work units in the last full load\nticks=10\nms=", 0), 0u) << timing;
    const std::string ppm = Testing::ReadBytes(dir / "w.ppm");
    const std::string header = "P6\n320 180\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    // 15 header bytes and 172800 pixel bytes, with no padding between rows.
    EXPECT_EQ(ppm.size(), header.size() + 320 * 180 * 3);

    Loading::LoadingConfig again = Config(99);
    Screen().Start(again);
    EXPECT_EQ(Screen().seed, 7u) << "a second start while the wall falls is ignored";
}

// The clock moves by 1/60 s per call whatever the real time: 0.58 + 0.84 = 1.42 s is 85.2 steps,
// so the 86th call is the first past the end.
TEST_F(LoadingGl, FixedClearStepClearsInTheSameFramesEveryRunAndFreesEverything) {
    for (uint32_t seed : {11u, 12u}) {
        Loading::LoadingConfig c = Config(seed);
        c.fixedClearStep = 1.0 / 60.0;
        Screen().Start(c);
        Loading::Finish(0);
        // Only the badge and the label are up: the label falls last (0.58 s), then 0.84 s more.
        EXPECT_EQ(ClearWall(), 86) << seed;
        EXPECT_FALSE(Screen().clearing);
        EXPECT_EQ(Screen().program, 0u);
        EXPECT_EQ(Screen().canvasTarget.Framebuffer(), 0u);
        EXPECT_EQ(Screen().badgeImage, -1);
    }
}

// However slow the frames, the first frame after Finish is the game's own: the wall draws nothing
// over it and is gone, with everything it held.
TEST_F(LoadingGl, WallEndsAtTheGamesFirstFrame) {
    Testing::WriteBytes(dir / "loading.ini", "ticks=4\n");
    Loading::LoadingConfig c = Config();
    c.redrawInterval = 0;
    Screen().Start(c);
    for (int i = 0; i < 4; ++i) Loading::Pulse();
    ASSERT_GT(Screen().placed, 0);
    // Before Finish this call must leave the wall alone, as the game may reach it while still
    // loading.
    Loading::CheckWallCleared(320, 180);
    EXPECT_NE(Pixel(160, 90), 0xFF0000u) << "the wall is up while loading";
    Loading::Finish(0);

    // Plain red stands in for the game's picture; it has to be drawn after Finish and before
    // CheckWallCleared, so that anything the wall still drew would show on top.
    glBindFramebuffer(GL_FRAMEBUFFER, Window::ScreenFramebuffer());
    glViewport(0, 0, 320, 180);
    glClearColor(1, 0, 0, 1);  // the game's first frame
    glClear(GL_COLOR_BUFFER_BIT);
    testing::internal::CaptureStdout();
    Loading::CheckWallCleared(320, 180);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Screen().clearing);
    EXPECT_EQ(log.rfind("[loading] wall cleared after 0 frames (", 0), 0u) << log;
    for (const auto& [x, y] : {std::pair{160, 90}, {160, 20}, {5, 5}, {315, 175}}) EXPECT_EQ(Pixel(x, y), 0xFF0000u) << x << "," << y;
    EXPECT_EQ(Screen().program, 0u);
    EXPECT_EQ(Screen().badgeImage, -1);
    EXPECT_TRUE(Screen().placements.empty());
}

TEST_F(LoadingGl, SameSeedSameLayout) {
    // A nonzero seed is needed, since 0 would take the timer value. The layout then repeats
    // exactly, so floats are compared with ==.
    Screen().Start(Config(5));
    const std::vector<Loading::StickerPlacement> first = Screen().placements;
    Screen().Stop();
    Screen().Start(Config(5));
    ASSERT_EQ(Screen().placements.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(Screen().placements[i].image, first[i].image);
        EXPECT_EQ(Screen().placements[i].x, first[i].x);
        EXPECT_EQ(Screen().placements[i].angle, first[i].angle);
    }
    for (const Loading::StickerPlacement& p : first) {
        EXPECT_LE(std::fabs(p.angle), 0.65f);
        EXPECT_TRUE(p.scale == 1 || p.scale == 2);
        // Grid points run past the canvas edge, yet the stored fraction has to stay within 0 to 1.
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 1);
    }
}

TEST_F(LoadingGl, CallersStateIsLeftAsFound) {
    // These values differ from OpenGL's defaults, so a screen that merely reset the state, instead
    // of restoring it, would fail. Both Start and the redraw from Pulse are covered.
    glViewport(1, 2, 30, 40);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE3);
    Loading::LoadingConfig c = Config();
    c.redrawInterval = 0;
    Screen().Start(c);
    Loading::Pulse();
    GLint viewport[4] = {}, src = 0, unit = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 40);
    EXPECT_EQ(src, GL_DST_COLOR);
    EXPECT_EQ(unit, GL_TEXTURE3);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LoadingGl, NarrowCanvasShowsTheStackedLabelScaledToFit) {
    // At 120 rows the scale is 1, so the canvas is as wide as the window. The stacked label keeps
    // full size at 100 and shrinks to 56 / 70 = 0.8 at 60.
    struct Case {
        int width;
        bool stacked;
        float scale;
    } cases[] = {{320, false, 1.0f}, {100, true, 1.0f}, {60, true, 56.0f / 70.0f}};
    for (const Case& c : cases) {
        Open(c.width, 120);
        Screen().Start(Config());
        EXPECT_EQ(Screen().label.image, c.stacked ? Screen().stackedLabelImage : Screen().lineLabelImage) << c.width;
        EXPECT_FLOAT_EQ(Screen().label.scale, c.scale) << c.width;
    }
}

TEST_F(LoadingGl, RefusesAStyleWithoutStickers) {
    Loading::LoadingConfig c = Config();
    c.style.count = 0;
    Screen().Start(c);
    EXPECT_FALSE(Screen().active);
    // A fresh config restores the sticker count, so the null window is the only reason left to
    // refuse.
    c = Config();
    c.window = nullptr;
    Screen().Start(c);
    EXPECT_FALSE(Screen().active);
    // After a refused start the later calls must do nothing; Finish in particular must not begin a
    // falling wall.
    Loading::Pulse();
    Loading::Finish(0);
    EXPECT_FALSE(Screen().clearing);
}

}  // namespace
