// A failing hook: what the session keeps, what it stops calling, and the card it draws.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>

#include "Games/Ferrant/Session/FerrantTestSupport.h"

using namespace Ferrant;
using Ferrant::Testing::FerrantTest;
using Ferrant::Testing::Target;

namespace {

// Recording hooks, and one that fails when the global `fail` names it.
const char* kFailingMain = R"(
calls = {}
fail = nil
local function hook(name)
  return function(...)
    calls[#calls + 1] = name
    if fail == name then error("boom in " .. name) end
    if fail == "loop " .. name then while true do end end
    if fail == "pattern " .. name then string.find(("a"):rep(5000), ("a*"):rep(30) .. "b") end
  end
end
ui.font("DejaVuSans.ttf")
ui.font("DejaVuSans-Bold.ttf")
return { frame = hook("frame"), draw = hook("draw"), ui = hook("ui"), key = hook("key"), pointer = hook("pointer"),
         stats = function() return "still here" end }
)";

class FerrantCrash : public FerrantTest {
protected:
    void SetUp() override {
        FerrantTest::SetUp();
        // A skip in the base SetUp returns only from the base, so without this check the lines
        // below would run in a skipped test.
        if (IsSkipped()) return;
        Script("main.lua", kFailingMain);
        Start({{"ferrant.glyph_budget", "0"}});
    }
    // The shell's frame: keys, update, render into the target.
    void Frame(Target& target) {
        // Runs the frame hook in Update and the draw and ui hooks in RenderWorld, so a failing
        // frame hook already shows its card in the same call. Keys and cursor come from
        // Vorn::Input::State(), which the tests set; `input` stays at its defaults.
        session->HandleKeys(nullptr);
        session->Update(0.016f, input, false);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        session->RenderWorld(target.width, target.height);
    }
    Vorn::Input::PlayerInput input;
};

}  // namespace

TEST_F(FerrantCrash, FailingHookStopsTheHooksAndKeepsAReport) {
    // Set before the failure, because the report is made at that moment and must carry this state.
    Vorn::Crash::SetState(std::string("newsstand"), std::string("harbour"), std::string("ride"));
    Target target(200, 120);
    Frame(target);
    EXPECT_EQ(Calls(), "frame,draw,ui");
    // Emptying `calls` in the same step means the list below holds only what ran from the failing
    // frame on.
    Eval("calls = {} fail = 'frame'");
    testing::internal::CaptureStderr();
    Frame(target);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("] (lua) main.lua:7: boom in frame"), std::string::npos) << reported;
    EXPECT_EQ(session->scriptError, "main.lua:7: boom in frame") << "Lua's own text, without the traceback";
    ASSERT_TRUE(session->crashReport.has_value());
    EXPECT_NE(session->crashReport->text.find("State: screen=newsstand level=harbour action=ride"), std::string::npos);
    EXPECT_NE(session->crashReport->text.find("stack traceback:"), std::string::npos) << "the trace keeps it";
    // The frame that fails is not counted; the count starts with the next one.
    EXPECT_EQ(session->crashFrames, 0);

    // No hook runs again: not draw or ui in this frame's render, nor keys or pointer later.
    Vorn::Input::State().keyPressed[GLFW_KEY_X] = true;
    // With a key down and the cursor moved, the key and pointer hooks would both be called if
    // hooks still ran.
    Vorn::Input::State().cursorX = 5;
    Vorn::Input::State().cursorY = 5;
    Frame(target);
    EXPECT_EQ(Calls(), "frame") << "only the failing call";
    EXPECT_EQ(session->crashFrames, 1);
    testing::internal::CaptureStdout();
    session->ReportRun();
    // The script's stats function would return "still here"; only the heading is printed because
    // it is not called either.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FERRANT stats:\n");

    // The screen was cleared under the card's cover: (0.07, 0.15, 0.25) behind (10, 16, 28) at 224/255.
    target.Read();
    // The share of the cover. The blend works out to about (11, 19, 32): for red, 17.85 * 0.122 +
    // 10 * 0.878 = 10.95. Pixel (1, 1) lies in the margin, outside the card and its shadow.
    const double k = 224.0 / 255.0;
    EXPECT_TRUE(target.Near(1, 1, int(std::lround(0.07 * 255 * (1 - k) + 10 * k)),
                            int(std::lround(0.15 * 255 * (1 - k) + 16 * k)), int(std::lround(0.25 * 255 * (1 - k) + 28 * k)),
                            3))
        << int(target.At(1, 1)[0]) << "," << int(target.At(1, 1)[1]) << "," << int(target.At(1, 1)[2]);

    // Enter recovers: the scripts load again and the hooks run, without the key pressed at the card.
    Vorn::Input::State().keyPressed[GLFW_KEY_ENTER] = true;
    Frame(target);
    EXPECT_TRUE(session->scriptError.empty());
    // The first load was the one in SetUp. Loading again also runs the script's top lines, which
    // empties `calls` and resets `fail`.
    EXPECT_EQ(session->loadCount, 2);
    // The pointer hook runs now because the cursor was moved while the card was up. No "key"
    // appears, neither for Enter nor for the X pressed earlier.
    EXPECT_EQ(Calls(), "pointer,frame,draw,ui");
    Frame(target);
    EXPECT_EQ(Calls(), "pointer,frame,draw,ui,pointer,frame,draw,ui") << "no stale X";

    // Escape at the card quits; the next frame's keys close the window.
    Eval("fail = 'frame'");
    Frame(target);
    Vorn::Input::State().keyPressed[GLFW_KEY_ESCAPE] = true;
    Frame(target);
    EXPECT_TRUE(session->quitRequested);
    // The frames before passed no window, so the request could only be noted; this call has one to
    // close.
    session->HandleKeys(gl->Window());
    EXPECT_TRUE(glfwWindowShouldClose(gl->Window()));
}

TEST_F(FerrantCrash, FailingDrawSkipsUiAndClears) {
    Target target(64, 64);
    Eval("fail = 'draw'");
    Frame(target);
    // The hook records its name before it raises the error, so the failing draw is listed and ui,
    // which would follow it, is not.
    EXPECT_EQ(Calls(), "frame,draw");
    EXPECT_EQ(session->scriptError, "main.lua:7: boom in draw");
}

// A hook that never ends meets its budget instead of freezing the game: a Lua loop, or a
// backtracking pattern that keeps the C matcher busy where no count hook fires.
TEST_F(FerrantCrash, RunawayHookIsAnOrdinaryFailure) {
    for (const char* runaway : {"loop", "pattern"}) {
        SCOPED_TRACE(runaway);
        Target target(320, 240);
        // Builds "loop frame" or "pattern frame", the texts the hook compares with. The pattern
        // asks for a "b" that the 5000 letters do not contain, so the matcher tries the many ways
        // of sharing them among its 30 "a*" before it could give up.
        Eval(std::string("calls = {} fail = '") + runaway + " frame'");
        const auto t0 = std::chrono::steady_clock::now();
        Frame(target);
        // The time covers the whole frame, with the drawing of the card as well as the hook.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_NE(session->scriptError.find("Lua instruction budget exceeded"), std::string::npos) << session->scriptError;
        EXPECT_LT(seconds, 10.0);
        EXPECT_EQ(Calls(), "frame");
        EXPECT_FALSE(session->crashButtons.empty()) << "the card is up with the error";
        // Recover: the scripts reload and the hooks run again.
        session->ReloadScripts();
        // The reload sets `fail` back to nil, so the second round starts with hooks that work.
        ASSERT_TRUE(session->scriptError.empty()) << session->scriptError;
    }
}

TEST_F(FerrantCrash, CardAtEverySizeListsTheButtonsItDraws) {
    struct Case {
        int w, h;
        double scale;
    };
    // The expected scales are written out by hand and cover the three outcomes: unclamped at 1080
    // lines, raised to 0.85 at 240, and lowered to 2.8 at 2160.
    const Case cases[] = {{1920, 1080, 1080.0 / 420.0}, {320, 240, 0.85}, {3840, 2160, 2.8}};
    Eval("fail = 'frame'");
    // The hook is called once, directly, and the failure stays in place. The loops below only
    // render it, so each size and editor setting draws the same error.
    session->CallFrame(0.016);
    ASSERT_FALSE(session->scriptError.empty());
    for (const Case& c : cases) {
        for (bool editor : {false, true}) {
            SCOPED_TRACE(std::to_string(c.w) + (editor ? " editor" : ""));
            session->editor = editor;
            Target target(c.w, c.h);
            glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
            session->RenderWorld(c.w, c.h);
            target.Read();
            // Looked at after RenderWorld, which empties the list and fills it again for this
            // size.
            const auto& buttons = session->crashButtons;
            ASSERT_EQ(buttons.size(), editor ? 4u : 3u);
            EXPECT_EQ(buttons.front().action, "recover");
            EXPECT_EQ(buttons.back().action, "quit");
            if (editor) EXPECT_EQ(buttons[2].action, "reload");
            const double s = c.scale;
            for (size_t i = 0; i < buttons.size(); ++i) {
                const CrashButton& b = buttons[i];
                ASSERT_GE(b.x, 0);
                ASSERT_LE(b.x + b.width, c.w);
                ASSERT_LE(b.y + b.height, c.h);
                // Inside each button, beside its centred label, is the button's fill; just outside is the card.
                const int inX = int(b.x + 2 * s + 2), midY = int(b.y + b.height / 2);
                if (i == 0) EXPECT_TRUE(target.Near(inX, midY, 42, 206, 224)) << "primary";
                else EXPECT_TRUE(target.Near(inX, midY, 32, 46, 72)) << b.action;
                // The card's fill is 0.98 opaque, so a trace of what lies beneath shows through;
                // the tolerance of 8 leaves room for that. The sample point falls in the card's
                // padding or in the gap between two buttons.
                EXPECT_TRUE(target.Near(int(b.x - 2 * s) - 1, midY, 20, 30, 50, 8)) << "left of " << b.action;
                EXPECT_TRUE(target.Near(int(b.x + b.width / 2), int(b.y - 2 * s) - 1, 20, 30, 50, 8)) << "above " << b.action;
                if (i > 0) EXPECT_GE(b.x, buttons[i - 1].x + buttons[i - 1].width) << "no overlap";
            }
        }
    }
}

TEST_F(FerrantCrash, ReportStatePillFollowsTheUpload) {
    Eval("fail = 'frame'");
    session->CallFrame(0.016);
    ASSERT_TRUE(session->crashReport.has_value());
    struct Case {
        int upload;
        const char* text;
        int r, g, b;
    };
    // The value 2 stands for any value without a label of its own, which falls back to the local
    // state.
    const Case cases[] = {{2, "SAVED LOCALLY", 152, 182, 218},
                          {0, "SENDING REPORT...", 255, 210, 86},
                          {1, "REPORT SENT", 74, 222, 152},
                          {-1, "OFFLINE - QUEUED", 255, 168, 84}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Changes only the upload's value, so a new label proves that the card reads it again on
        // each render.
        session->crashReport->upload->store(c.upload);
        EXPECT_EQ(ReportStateOf(session->crashReport).text, c.text);
        Target target(1280, 720);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        session->RenderWorld(1280, 720);
        target.Read();
        const CrashButton& pill = session->crashStatePill;
        ASSERT_GT(pill.width, 0);
        // The state's text is drawn in its colour somewhere in the pill.
        bool found = false;
        // Searches the whole pill because where the glyphs fall depends on the font. One pixel
        // close to the state's colour is enough, and the colours differ by more than the
        // tolerance.
        for (int y = int(pill.y); y < int(pill.y + pill.height) && !found; ++y)
            for (int x = int(pill.x); x < int(pill.x + pill.width) && !found; ++x) found = target.Near(x, y, c.r, c.g, c.b, 10);
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(ReportStateOf(std::nullopt).text, "SAVED LOCALLY");
}

TEST_F(FerrantCrash, ClickingAButtonRunsItsAction) {
    Eval("fail = 'frame'");
    Target target(640, 360);
    Frame(target);
    // Four buttons mean that this session runs with the editor on, since reload is listed only
    // then.
    ASSERT_EQ(session->crashButtons.size(), 4u);
    // Copied, not referenced: the next frame empties and refills the list.
    const CrashButton quit = session->crashButtons.back();
    Vorn::Input::State().cursorScaleX = Vorn::Input::State().cursorScaleY = 2.0;  // a window at half the pixels
    // The rectangle is in target pixels and the session multiplies the cursor by the scale, so the
    // centre is halved here. A centre at 400 needs a cursor at 200.
    Vorn::Input::State().cursorX = (quit.x + quit.width / 2) / 2;
    Vorn::Input::State().cursorY = (quit.y + quit.height / 2) / 2;
    Vorn::Input::State().mouseDown[0] = true;
    Frame(target);
    EXPECT_TRUE(session->quitRequested);
}

TEST_F(FerrantCrash, CrashCardShotAndAutomaticRecovery) {
    Vorn::Testing::TempDir shots("ferrant-shots");
    // The session from SetUp goes first; the new one is started with the options this test needs.
    session.reset();
    Start({{"ferrant.shots", (shots / "missing/folder").string()}, {"ferrant.test_recover", "7"}});
    Eval("fail = 'frame'");
    Target target(64, 64);
    std::string shot;
    testing::internal::CaptureStdout();
    // The first frame fails and the other seven show the card, so crashFrames reaches 5 on the
    // sixth pass and the recovery falls on the eighth, the last.
    for (int i = 0; i < 8; ++i) {
        Frame(target);
        const std::string asked = session->TakeScreenshotPath();
        if (!asked.empty()) {
            // The path is asked for after every frame, so a second request would be caught here.
            EXPECT_TRUE(shot.empty()) << "one card shot";
            shot = asked;
            EXPECT_EQ(session->crashFrames, 5);
        }
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shot, (shots / "missing/folder").string() + "/crash_card.ppm");
    EXPECT_TRUE(std::filesystem::is_directory(shots / "missing/folder")) << "made before the shell writes the shot";
    EXPECT_TRUE(session->scriptError.empty()) << "recovered after 7 card frames";
    EXPECT_NE(out.find("FERRANT scripts reloaded (1 files)"), std::string::npos) << out;
    // The option reads empty after the recovery, so its count is spent by the first use.
    EXPECT_EQ(session->Option("ferrant.test_recover"), "");
}

// Uses the base fixture because the script of FerrantCrash loads two fonts. This script makes no
// ui.font call.
TEST_F(FerrantTest, WithoutFontsTheCardIsOnlyItsCover) {
    Script("main.lua", "return { frame = function() error('no fonts') end, draw = function() end, ui = function() end }");
    Start();
    Target target(160, 120);
    session->Update(0.016f, Vorn::Input::PlayerInput(), false);
    ASSERT_EQ(session->scriptError, "main.lua:1: no fonts");
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    session->RenderWorld(160, 120);
    target.Read();
    EXPECT_TRUE(session->crashButtons.empty()) << "only the keys act";
    const double k = 224.0 / 255.0;
    // Samples the middle column near the top, at the centre and near the bottom. The card would
    // cover the centre, so finding the plain cover colour at all three shows that no card was
    // drawn.
    for (int y : {2, 60, 117})
        EXPECT_TRUE(target.Near(80, y, int(std::lround(0.07 * 255 * (1 - k) + 10 * k)),
                                int(std::lround(0.15 * 255 * (1 - k) + 16 * k)),
                                int(std::lround(0.25 * 255 * (1 - k) + 28 * k)), 3))
            << y;
}
