/*
 * Exercises the engine's window layer, partly through plain decision functions fed from tables and
 * partly through real GLFW windows with a GL context. The window tests share a fixture that skips
 * them when there is no display. Their usual path is to fill a settings record, hand it to
 * ApplyDisplay, which corrects the record as well as the window, and then ask GLFW what the window
 * has become. Swap interval, frame clock, input record and cursor slots live outside the window
 * object, so several tests seed them first to make a change, or the lack of one, visible.
 */
#include "Engine/Platform/Window.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "Engine/Platform/Input.h"
#include "Engine/Platform/Present.h"
#include "Engine/Testing/GLTestContext.h"

using Vorn::Settings::DisplaySettings;
using Vorn::Window::Window;

namespace {

// What GLFW itself reports about a window, kept apart from the Window object's own fields so that
// a test can compare the two.
struct Actual {
    int x, y, w, h;
    bool decorated, resizable;
    bool onMonitor;  // exclusive fullscreen
};

Actual Read(const Window& win) {
    // Moves, resizes and attribute changes arrive as events, so they are pumped before anything is
    // read. This also runs the installed callbacks, which may update the Window object.
    glfwPollEvents();
    Actual a{};
    glfwGetWindowPos(win.handle, &a.x, &a.y);
    glfwGetWindowSize(win.handle, &a.w, &a.h);
    a.decorated = glfwGetWindowAttrib(win.handle, GLFW_DECORATED);
    a.resizable = glfwGetWindowAttrib(win.handle, GLFW_RESIZABLE);
    // GLFW gives a monitor only for an exclusive fullscreen window. A borderless window that
    // covers the screen still yields null here.
    a.onMonitor = glfwGetWindowMonitor(win.handle) != nullptr;
    return a;
}

// Sets just the mode and size and leaves the other settings at their defaults. In these tests mode
// 1 is borderless, 0 is windowed and -1 expresses no wish.
DisplaySettings Record(int mode, int w, int h) {
    DisplaySettings d;
    d.mode = mode;
    d.width = w;
    d.height = h;
    return d;
}

// Base of the tests that open a real window. The tests declared with plain TEST call functions
// that need neither a display nor a context.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so no window is created on a
        // machine without a display.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    }
    // The screen tests run on (xvfb-run -s "-screen 0 WxHx24"): the work area is the whole screen.
    void Screen(int& w, int& h) {
        // The tests ask for the screen size before they create a window, and monitor queries need
        // GLFW initialised. Calling this again after a successful start returns at once.
        glfwInit();
        const GLFWvidmode* m = glfwGetVideoMode(glfwGetPrimaryMonitor());
        w = m->width;
        h = m->height;
    }
};

}  // namespace

// The work area loses 32 in width and 64 in height, which turns 1920x1040 into 1888x976. That
// limit does not sink below 960x540: an 800x600 area would leave 768x536, so 1280x720 comes out as
// 960x540. A request already under the limit passes unchanged, as the clamp does not enlarge.
TEST(WindowFit, WorkAreaClampOnlyLowers) {
    struct Case {
        int w, h, workW, workH, outW, outH;
    };
    const Case cases[] = {
        {1920, 1080, 1920, 1040, 1888, 976},
        {1280, 720, 800, 600, 960, 540},
        {852, 393, 800, 600, 852, 393},  // below the floor: kept as asked
        {1280, 720, 2560, 1440, 1280, 720},
        {4000, 3000, 2560, 1440, 2528, 1376},
    };
    for (const Case& c : cases) {
        const auto s = Vorn::Window::FitToWorkArea(c.w, c.h, c.workW, c.workH);
        EXPECT_EQ(s.width, c.outW) << c.w << "x" << c.h << " in " << c.workW << "x" << c.workH;
        EXPECT_EQ(s.height, c.outH) << c.w << "x" << c.h << " in " << c.workW << "x" << c.workH;
    }
}

TEST(WindowMonitor, MostOverlapWinsTiesKeepTheFirst) {
    using Vorn::Window::MonitorArea;
    using Vorn::Window::Rect;
    // The second member tells whether the monitor has a video mode. noMode covers the same area as
    // left but sets it to false, so overlap alone cannot get it picked.
    const MonitorArea left{{0, 0, 1920, 1080}}, right{{1920, 0, 1920, 1080}}, noMode{{0, 0, 1920, 1080}, false};
    struct Case {
        Rect window;
        std::vector<MonitorArea> monitors;
        int pick;
    };
    // A window at x 1800 with width 800 has 120 columns on the left screen and 680 on the right,
    // so index 1 wins. At x 1520 it has 400 on each, and the earlier index stays. The result is -1
    // when the list is empty or holds no monitor with a mode.
    const Case cases[] = {
        {{100, 100, 800, 600}, {left, right}, 0},
        {{1800, 100, 800, 600}, {left, right}, 1},   // mostly on the right
        {{1520, 100, 800, 600}, {left, right}, 0},   // an exact tie keeps the first
        {{5000, 5000, 800, 600}, {left, right}, 0},  // no overlap: the first with a mode
        {{100, 100, 800, 600}, {noMode, right}, 1},
        {{100, 100, 800, 600}, {noMode}, -1},
        {{100, 100, 800, 600}, {}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Vorn::Window::PickMonitor(c.window, c.monitors), c.pick) << c.window.x;
}

TEST(WindowStart, BorderlessDecision) {
    using Vorn::Window::StartMode;
    // The members of m are, in order: forced size, studio, hidden run, command line wish, settings
    // mode, and the game's own choice. The two integers use -1 for no wish.
    struct Case {
        StartMode m;
        bool borderless;
        const char* why;
    };
    // The cases fix the precedence. A forced size beats everything, then a command line wish of 0
    // or 1 decides, then the settings, and the game is asked last. Studio and hidden runs stop
    // after the command line, so settings of 1 and a game that wants borderless still give a
    // windowed start there.
    const Case cases[] = {
        {{true, false, false, 1, 1, true}, false, "a forced size is always windowed"},
        {{false, true, false, 1, 0, false}, true, "studio: --borderless"},
        {{false, true, false, -1, 1, true}, false, "studio ignores the settings and the game"},
        {{false, false, false, -1, 1, false}, true, "settings ask for borderless"},
        {{false, false, false, -1, 0, true}, false, "settings ask for windowed"},
        {{false, false, false, 0, 1, true}, false, "--windowed beats settings"},
        {{false, false, true, 1, 0, false}, true, "--borderless in a hidden run"},
        {{false, false, true, -1, 1, true}, false, "hidden: no wish, and never the game's borderless"},
        {{false, false, false, -1, -1, true}, true, "no wish: the game decides"},
        {{false, false, false, -1, -1, false}, false, "no wish, the game wants windowed"},
    };
    for (const Case& c : cases) EXPECT_EQ(Vorn::Window::StartBorderless(c.m), c.borderless) << c.why;
}

// Each block lets its window go out of scope before the next one is created, so the three starts
// do not share a window.
TEST_F(WindowTest, CreateWindowedAndBorderless) {
    int sw, sh;
    Screen(sw, sh);
    {
        Window win;
        // The width is 500 more than the screen and has to shrink, while 700 has to survive. That
        // needs a screen at least 764 high, because 64 is taken off the height.
        win.Create(true, false, sw + 500, 700);
        const Actual a = Read(win);
        EXPECT_EQ(a.w, sw - 32) << "fitted to the work area";
        EXPECT_EQ(a.h, 700);
        EXPECT_TRUE(a.decorated);
        EXPECT_TRUE(a.resizable);
        EXPECT_FALSE(win.borderless);
        EXPECT_EQ(win.windowedX, 80);
        // Create alone leaves the stored mode at -1, since no settings record has been applied
        // yet.
        EXPECT_EQ(win.display.mode, -1);
        EXPECT_EQ(glfwGetInputMode(win.handle, GLFW_CURSOR), GLFW_CURSOR_DISABLED);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(Vorn::Present::LastSwapInterval(), 1);
        EXPECT_TRUE(glfwGetWindowAttrib(win.handle, GLFW_VISIBLE));
        EXPECT_EQ(win.CurrentMonitor(), glfwGetPrimaryMonitor());
    }
    {
        Window win;
        win.Create(true, true, 1280, 720);
        const Actual a = Read(win);
        EXPECT_EQ(a.w, sw);
        EXPECT_EQ(a.h, sh);
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(a.y, 0);
        EXPECT_FALSE(a.decorated);
        EXPECT_FALSE(a.onMonitor) << "never exclusive fullscreen";
        EXPECT_TRUE(win.borderless);
    }
    {
        Window win;
        // With the first argument false the window stays hidden and the swap interval is 0, where
        // the visible window above got 1. The size of 640x480 is kept although it lies below
        // 960x540.
        win.Create(false, false, 640, 480);
        const Actual a = Read(win);
        EXPECT_EQ(a.w, 640);
        EXPECT_EQ(a.h, 480);
        EXPECT_FALSE(glfwGetWindowAttrib(win.handle, GLFW_VISIBLE));
        EXPECT_EQ(Vorn::Present::LastSwapInterval(), 0);
    }
}

// The steps build on each other: the position saved on entering borderless is the one expected on
// return, and later steps start from the mode and size left by earlier ones.
TEST_F(WindowTest, WindowedBorderlessWindowedRoundTrip) {
    int sw, sh;
    Screen(sw, sh);
    Window win;
    win.Create(true, false, 1280, 720);
    // Other windows on the same display may take the focus, which also restarts the frame clock.
    glfwSetWindowFocusCallback(win.handle, nullptr);
    // A fresh window has no earlier place to return to, so it is expected at the default 80, 80.
    DisplaySettings d = Record(0, 1000, 600);
    win.ApplyDisplay(d);
    Actual a = Read(win);
    EXPECT_EQ(a.w, 1000);
    EXPECT_EQ(a.h, 600);
    EXPECT_EQ(a.x, 80);
    EXPECT_EQ(a.y, 80);
    // Moves the window away from the default place, so that the saved position checked below can
    // only come from reading the real window.
    glfwSetWindowPos(win.handle, 300, 200);
    glfwPollEvents();

    // A non-zero step is planted so that the zero expected below proves the mode change reset it.
    Vorn::App::FrameStep = 0.03f;
    d = Record(1, 1000, 600);
    win.ApplyDisplay(d);
    a = Read(win);
    EXPECT_EQ(a.w, sw);
    EXPECT_EQ(a.h, sh);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_FALSE(a.decorated);
    EXPECT_FALSE(a.resizable);
    EXPECT_TRUE(win.borderless);
    EXPECT_EQ(win.windowedX, 300);
    EXPECT_EQ(win.windowedY, 200);
    EXPECT_EQ(Vorn::App::FrameStep, 0.0f) << "a mode change restarts the frame clock";

    // Mode -1 keeps the current mode.
    d = Record(-1, 1000, 600);
    win.ApplyDisplay(d);
    // ApplyDisplay writes the resolved mode back into the caller's record, so the -1 passed in
    // comes out as the current mode, 1.
    EXPECT_EQ(d.mode, 1);
    EXPECT_TRUE(win.borderless);

    d = Record(0, 1100, 650);
    win.ApplyDisplay(d);
    a = Read(win);
    EXPECT_EQ(a.w, 1100);
    EXPECT_EQ(a.h, 650);
    EXPECT_EQ(a.x, 300) << "the decorated window returns to its old place";
    EXPECT_EQ(a.y, 200);
    EXPECT_TRUE(a.decorated);
    EXPECT_TRUE(a.resizable);
    EXPECT_FALSE(a.onMonitor);
    EXPECT_EQ(win.display.width, 1100);

    // The same windowed record again touches nothing.
    Vorn::App::LastFrameTime = -100.0;
    // The window moves by 10 without a mode or size change. If the repeated record were applied in
    // full, the window would jump back to 300 and the planted frame time would be replaced.
    glfwSetWindowPos(win.handle, 310, 210);
    d = Record(0, 1100, 650);
    win.ApplyDisplay(d);
    a = Read(win);
    EXPECT_EQ(Vorn::App::LastFrameTime, -100.0);
    EXPECT_EQ(a.x, 310);

    // A size that no longer fits is clamped, a position past the edge is pulled back in.
    win.windowedX = sw;  // far right
    win.windowedY = 0;   // above the top margin
    // With the width cut to sw - 32, an x of 32 puts the right edge exactly on the screen's edge,
    // so a start at sw must come back to 32. The y of 0 is pushed down to 32, which leaves another
    // 32 free below a height of sh - 64.
    d = Record(0, 7000, 4000);
    win.ApplyDisplay(d);
    a = Read(win);
    EXPECT_EQ(d.width, sw - 32);
    EXPECT_EQ(d.height, sh - 64);
    EXPECT_EQ(a.w, sw - 32);
    EXPECT_EQ(a.h, sh - 64);
    EXPECT_EQ(a.x, 32);
    EXPECT_EQ(a.y, 32);

    // StoreWindowedSize reads back what the window really is.
    glfwSetWindowSize(win.handle, 990, 555);
    glfwSetWindowPos(win.handle, 120, 130);
    glfwPollEvents();
    // The copy still holds the clamped size from the last step, so 990x555 can only come from the
    // window. The call updates the passed record, the window's own record and the remembered
    // position together.
    DisplaySettings stored = win.display;
    win.StoreWindowedSize(stored);
    EXPECT_EQ(stored.width, 990);
    EXPECT_EQ(stored.height, 555);
    EXPECT_EQ(win.display.width, 990);
    EXPECT_EQ(win.windowedX, 120);
    EXPECT_EQ(win.windowedY, 130);
}

TEST_F(WindowTest, ForcedSizeIsAlwaysWindowedAtThatSize) {
    Window win;
    win.Create(true, false, 852, 393);
    // The forced size is set on the object after Create, and ApplyDisplay consults it on each
    // call. It overrides the record's size and mode, and the 960x540 floor does not raise 852x393.
    win.forcedWidth = 852;
    win.forcedHeight = 393;
    // Borderless, no wish and windowed must all end as mode 0, and the corrected values must show
    // in the record as well as in the real window.
    for (int mode : {1, -1, 0}) {
        DisplaySettings d = Record(mode, 1920, 1080);
        win.ApplyDisplay(d);
        const Actual a = Read(win);
        EXPECT_EQ(d.mode, 0) << mode;
        EXPECT_EQ(d.width, 852) << mode;
        EXPECT_EQ(a.w, 852) << mode;
        EXPECT_EQ(a.h, 393) << mode;
        EXPECT_TRUE(a.decorated) << mode;
        EXPECT_FALSE(win.borderless);
    }
}

TEST_F(WindowTest, HiddenWindowNeverSyncsAndMsaaIsCapped) {
    Window win;
    win.Create(false, false, 320, 240);
    // The sample limit belongs to the driver and can be queried only once Create has made a
    // context current.
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Switching vsync back and forth shows that neither a change nor a repeat of the setting gives
    // a hidden window a swap interval other than 0. The 8 samples asked for may come back lower,
    // and the window's record must hold the same reduced number.
    for (bool vsync : {false, true, false, true}) {
        DisplaySettings d = Record(0, 1280, 720);
        d.vsync = vsync;
        d.msaa = 8;
        win.ApplyDisplay(d);
        EXPECT_EQ(Vorn::Present::LastSwapInterval(), 0);
        EXPECT_LE(d.msaa, maxSamples);
        EXPECT_EQ(win.display.msaa, d.msaa);
    }
    // Out-of-range values are clamped before they shape the window.
    DisplaySettings d = Record(5, 100, 100);
    win.ApplyDisplay(d);
    EXPECT_EQ(d.mode, 1);
    EXPECT_EQ(d.width, 960);
    EXPECT_EQ(d.height, 540);
}

TEST_F(WindowTest, FocusAndInputCallbacksAreInstalled) {
    Window win;
    win.Create(false, false, 320, 240);
    // The key callback is ours: a key event delivered through GLFW's slot reaches the record.
    GLFWkeyfun previous = glfwSetKeyCallback(win.handle, nullptr);
    EXPECT_EQ(previous, &Vorn::Input::OnKey);
    // The focus callback keeps the window's focus for the frame loop and still resets the input
    // record, as a window that lost its keys must not go on holding them.
    GLFWwindowfocusfun focus = glfwSetWindowFocusCallback(win.handle, nullptr);
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(win.focused);
    for (const int gained : {GLFW_TRUE, GLFW_FALSE}) {
        // The key is pressed again on each turn, so that gaining and losing focus must each clear
        // it on their own.
        Vorn::Input::State().keyDown[GLFW_KEY_A] = true;
        focus(win.handle, gained);
        EXPECT_EQ(win.focused, gained == GLFW_TRUE);
        EXPECT_FALSE(Vorn::Input::State().keyDown[GLFW_KEY_A]) << gained;
    }
    EXPECT_EQ(glfwSetCursorPosCallback(win.handle, nullptr), &Vorn::Input::OnCursorPos);
    EXPECT_EQ(glfwSetMouseButtonCallback(win.handle, nullptr), &Vorn::Input::OnMouseButton);
    EXPECT_EQ(glfwSetScrollCallback(win.handle, nullptr), &Vorn::Input::OnScroll);

    // GLFW's own errors reach standard error as one "Error: " line each.
    testing::internal::CaptureStderr();
    // GLFW reports an unknown hint through its error callback, which makes this an error that can
    // be raised on purpose without harming the window.
    glfwWindowHint(0x7FFFFFFF, 0);  // no such hint
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The newline check below then demands that the first newline is also the last character,
    // which rules out a second line.
    EXPECT_EQ(err.rfind("Error: ", 0), 0u) << err;
    EXPECT_GT(err.size(), std::string("Error: \n").size()) << "carries GLFW's description";
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST(WindowCursor, SizesForContentScale) {
    // The size is 32 times the scale, held between 24 and 96: 0.5 would give 16 and becomes 24,
    // 4.0 would give 128 and becomes 96, and a scale of 0 still yields 24.
    const std::pair<float, int> cases[] = {{1.0f, 32}, {1.5f, 48}, {0.5f, 24}, {4.0f, 96}, {2.0f, 64}, {0.0f, 24}};
    for (auto [scale, size] : cases) EXPECT_EQ(Vorn::Window::CursorSizeForScale(scale), size) << scale;
    // The arguments are source width, source height and target width, and the height follows in
    // proportion: 32 * 32 / 64 = 16. A 100x1 image at width 24 would round to 0 and is held at 1.
    EXPECT_EQ(Vorn::Window::CursorHeightFor(64, 32, 32), 16);
    EXPECT_EQ(Vorn::Window::CursorHeightFor(32, 32, 48), 48);
    EXPECT_EQ(Vorn::Window::CursorHeightFor(100, 1, 24), 1);
}

TEST(WindowCursor, BoxFilterWeighsByAlpha) {
    using Vorn::Window::CursorSlot;
    // 2x2 source: opaque red, transparent green, opaque blue, half-transparent white.
    CursorSlot s;
    s.width = 2;
    s.height = 2;
    s.pixels = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 128};
    // Scaled to one pixel: the transparent green adds nothing to the colour.
    auto one = Vorn::Window::ScaleCursorImage(s, 1, 1);
    ASSERT_EQ(one.size(), 4u);
    // The weights sum to about 2.502. Red and blue come to 383 / 2.502, stored as 153, and green
    // to 128 / 2.502, stored as 51. Alpha is a plain average over all four pixels, 638 / 4 =
    // 159.5, stored as 160.
    const double w = 1 + 1 + 128 / 255.0;  // weights of red, blue, white (quarter area each, times 4)
    EXPECT_EQ(one[0], uint8_t((255 + 255 * 128 / 255.0) / w + 0.5));
    EXPECT_EQ(one[1], uint8_t((255 * 128 / 255.0) / w + 0.5));
    EXPECT_EQ(one[2], uint8_t((255 + 255 * 128 / 255.0) / w + 0.5));
    EXPECT_EQ(one[3], uint8_t((255 + 0 + 255 + 128) / 4.0 + 0.5));
    // Same size: a copy, except that a transparent pixel becomes transparent black.
    auto same = Vorn::Window::ScaleCursorImage(s, 2, 2);
    EXPECT_EQ(same, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 128}));
    // Upscaling a 64x32 arrow-sized image keeps opaque areas opaque.
    CursorSlot big;
    big.width = 64;
    big.height = 32;
    // Colour and alpha bytes are all 200, and each target pixel covers a 2x2 block of equal
    // pixels. Weighting by alpha and dividing it out again must therefore return exactly 200, with
    // no rounding drift.
    big.pixels.assign(64 * 32 * 4, 200);
    auto scaled = Vorn::Window::ScaleCursorImage(big, 32, 16);
    ASSERT_EQ(scaled.size(), 32u * 16 * 4);
    for (size_t i = 0; i < scaled.size(); ++i) ASSERT_EQ(scaled[i], 200) << i;
}

TEST_F(WindowTest, CustomCursorsFollowImGuisWantedCursor) {
    Window win;
    win.Create(true, false, 320, 240);
    // Create leaves a visible window's cursor disabled, so it is made normal before the cursor
    // code is tried.
    glfwSetInputMode(win.handle, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    // UpdateCursor works on ImGui's configuration flags, so a context must exist before it is
    // called and until the last flag has been read.
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
    auto* slots = Vorn::Window::CursorSlots();
    slots[0].width = 16;
    slots[0].height = 16;
    slots[0].pixels.assign(16 * 16 * 4, 255);
    slots[0].hotX = 1;
    slots[0].hotY = 1;
    // The slots are plain shared data, so an edit has to be announced before the next UpdateCursor
    // call takes it up. The flag checked below stops ImGui from setting its own cursor over the
    // custom one.
    Vorn::Window::CustomCursorsChanged();
    Vorn::Window::UpdateCursor(win.handle);
    EXPECT_TRUE(Vorn::Window::CustomCursorsEnabled());
    EXPECT_TRUE(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange);

    // No image anywhere: custom cursors switch themselves off and hand the cursor back to ImGui.
    slots[0] = {};
    Vorn::Window::CustomCursorsChanged();
    Vorn::Window::UpdateCursor(win.handle);
    EXPECT_FALSE(Vorn::Window::CustomCursorsEnabled());
    EXPECT_FALSE(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange);
    ImGui::DestroyContext();
}

TEST_F(WindowTest, HiddenWindowReadsBackWhatWasDrawnAfterAResize) {
    // Screenshots and self-tests of hidden runs read "the window" back: the offscreen target.
    Window win;
    win.Create(false, false, 320, 240);
    EXPECT_NE(Vorn::Window::ScreenFramebuffer(), 0u);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), Vorn::Window::ScreenFramebuffer()) << "bound from the start";
    // The target was made at 320x240 and must grow along with the window, or the reads near the
    // far corner would fall outside it.
    DisplaySettings d = Record(0, 1000, 600);
    win.ApplyDisplay(d);
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(win.handle, &fw, &fh);
    ASSERT_EQ(fw, 1000);
    ASSERT_EQ(fh, 600);
    EXPECT_EQ(win.screen.Width(), 1000);
    EXPECT_EQ(win.screen.Height(), 600);
    // Binding 0 first makes sure that the calls below reach the offscreen target through
    // BindScreenFramebuffer and not through a binding left from earlier.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Vorn::Window::BindScreenFramebuffer();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, fw, fh);
    // Clearing obeys the scissor box but not the viewport. The test is switched off for the blue
    // clear, so that it fills the whole target, and on for the red one, so that it stays in the
    // corner.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(fw - 10, fh - 10, 10, 10);  // the far corner, outside the window's first size
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    unsigned char corner[4] = {}, middle[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // At 1000x600 this reads pixel 995, 595, inside the red square that starts at 990, 590. The
    // centre pixel must still be blue, which shows that the second clear did not spread.
    glReadPixels(fw - 5, fh - 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    glReadPixels(fw / 2, fh / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, middle);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[2], 0);
    EXPECT_EQ(middle[0], 0);
    EXPECT_EQ(middle[2], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A resize from outside (the size callback) follows too.
    glfwSetWindowSize(win.handle, 400, 300);
    glfwPollEvents();
    EXPECT_EQ(win.screen.Width(), 400);
    EXPECT_EQ(win.screen.Height(), 300);
}

// Counterpart of the hidden case: a visible window has no offscreen target, and framebuffer 0 is
// the window's own in GL.
TEST_F(WindowTest, VisibleWindowDrawsIntoItsOwnFramebuffer) {
    Window win;
    win.Create(true, false, 320, 240);
    EXPECT_EQ(Vorn::Window::ScreenFramebuffer(), 0u);
    EXPECT_EQ(win.screen.Framebuffer(), 0u);
}
