// The winter game checking itself, in process: the bot tour of Pine Hollow stepped without
// drawing, the lifecycle verdict when nothing arrives, the controller tour's one-pin rule and
// the capture ops that must leave a run as it was.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <sstream>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/Util.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Automation/Drivers.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// The lifecycle queue and the pad sources belong to the whole process, not to a session, so both
// ends of a test put them back to nothing. The save goes into a temporary folder that each test
// gets anew.
class ChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        // Empties the queue, so a suspend or resume left over from an earlier test can't reach
        // this one.
        Vorn::Lifecycle::Take();
    }
    void TearDown() override {
        Vorn::Lifecycle::Take();
        // A test may end with the controller tour still part way through, so the sources are
        // cleared here and not left to the tour.
        Vorn::Pads::SetSources(nullptr, nullptr);
    }
    std::unique_ptr<Session> Make(std::map<std::string, std::string> args = {}) {
        Vorn::Games::GameSpec spec;
        spec.id = "nivo";
        spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
        spec.gameArgs = std::move(args);
        // Set after the caller's arguments are moved in, so it replaces a value given there and
        // the test doesn't depend on the date it runs.
        spec.gameArgs["nivo.today"] = "20000";
        return std::make_unique<Session>(false, spec, (dir / "save.ini").string());
    }
    // One shell frame without drawing: the update, then the menus' layout the presser reads.
    static void Frame(Session& s) {
        // The step is fixed, so frame counts in these tests are game time: 60 frames are one
        // second, 3600 a minute.
        s.Update(1.0f / 60, Vorn::Input::PlayerInput{}, true);
        s.LayoutMenus();
    }
    // VerifyTour reports a failure by throwing; this turns the message into a string the tests can
    // compare. An exception that is not a runtime_error passes through and fails the test.
    static std::string Verdict(Session& s, int tour) {
        try {
            s.VerifyTour(tour, 0, 0, 0);
            return "passed";
        } catch (const std::runtime_error& e) {
            return e.what();
        }
    }
    Vorn::Testing::TempDir dir{"nivo-checks"};
};

TEST_F(ChecksTest, TheBotTourWinsPineHollowAndProvesIt) {
    Vorn::Testing::GLTestContext gl(320, 180);
    auto s = Make();
    s->TourInput(2, 0);
    ASSERT_TRUE(Probe(*s).autoplay);
    int frames = 0;
    // The cap is ten minutes of game time (36000 / 60 = 600 s), so a bot that gets stuck ends in a
    // failed verdict and not in a hang.
    while (frames < 36000 && !(Probe(*s).mode == 6 && Probe(*s).screen == "end")) {
        Frame(*s);
        ++frames;
    }
    EXPECT_FALSE(glfwWindowShouldClose(gl.Window()));
    // Asked for its last frame or a profile, the run goes on past the settled verdict.
    s->spec.wholeRun = true;
    for (int i = 0; i < 31; ++i) Frame(*s);
    EXPECT_FALSE(glfwWindowShouldClose(gl.Window())) << "a run asked for its whole length";
    s->spec.wholeRun = false;
    // With the flag cleared, the window must be asked to close within another half second of
    // frames.
    for (int i = 0; i < 30; ++i) Frame(*s);  // the end card is laid out
    EXPECT_TRUE(glfwWindowShouldClose(gl.Window())) << "the settled run ends";
    testing::internal::CaptureStdout();
    const std::string verdict = Verdict(*s, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(verdict, "passed") << "after " << frames << " frames";
    EXPECT_NE(out.find("NIVO tour passed."), std::string::npos);
    EXPECT_GE(Probe(*s).rescues.insta, 1);
    EXPECT_EQ(s->adService.ads.rewarded, 1);
}

// An autoplayed run prints its progress line once a minute (3600 frames), and not before.
TEST_F(ChecksTest, TheBotReportsItsProgressOnceAMinute) {
    Vorn::Testing::GLTestContext gl(320, 180);
    auto s = Make({{"nivo.autoplay", "1"}});
    ASSERT_TRUE(Probe(*s).autoplay);
    testing::internal::CaptureStdout();
    // One frame past the mark: the line for frame 3600 is out and the next one is still almost a
    // minute away.
    for (int i = 0; i < 3601; ++i) Frame(*s);
    const std::string out = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    // The match position is assigned inside the condition, and ++at moves one past it, so a match
    // at 40 makes the next search start at 41 and no line is counted twice.
    for (size_t at = 0; (at = out.find("NIVO progress: ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << out;
    EXPECT_NE(out.find("NIVO progress: frame=3600 mode="), std::string::npos) << out;
}

TEST_F(ChecksTest, ATourStoppedEarlyListsWhatItMissed) {
    auto s = Make();
    s->TourInput(2, 0);
    // Two seconds of play, far too short for a win, so the complaints below have to appear.
    for (int i = 0; i < 120; ++i) Frame(*s);
    const std::string verdict = Verdict(*s, 2);
    // rfind with position 0 can match at the very start alone, which makes this a starts-with
    // test; what follows the first complaint is looked for separately, in no fixed order.
    EXPECT_EQ(verdict.rfind("NIVO tour failed: the bot did not complete Pine Hollow (spring never came);", 0), 0u) << verdict;
    EXPECT_NE(verdict.find(" no win event reached the presentation;"), std::string::npos);
    EXPECT_NE(verdict.find(" the end card is not showing;"), std::string::npos);
    // Not a tour and no autoplay: nothing is checked.
    auto plain = Make();
    EXPECT_EQ(Verdict(*plain, 0), "passed");
}

TEST_F(ChecksTest, LifecycleWithoutTheSystemsEventsFailsWithItsStageAndCounts) {
    auto s = Make({{"nivo.lifecycle-check", "1"}});
    for (int i = 0; i < 200; ++i) {
        // Taking the codes and dropping them plays a shell that delivers nothing, so the session's
        // suspend and resume counts stay at 0.
        Vorn::Lifecycle::Take();  // nobody delivers them
        Frame(*s);
    }
    EXPECT_EQ(Verdict(*s, 2),
              "NIVO lifecycle failed: the lifecycle can't be injected (an SDL3 build is needed); suspended 0 and resumed 0 "
              "times (wanted 2 and 2);");
    auto early = Make({{"nivo.lifecycle-check", "1"}});
    // A single frame starts the check and leaves it in stage 1, which the verdict must report as
    // unfinished.
    Frame(*early);
    EXPECT_EQ(Verdict(*early, 2),
              "NIVO lifecycle failed: the check did not finish (stage 1); suspended 0 and resumed 0 times (wanted 2 and 2);");
    // The check queues its suspension for the frame loop at once.
    EXPECT_EQ(Vorn::Lifecycle::Take(), std::vector<int>{Vorn::Lifecycle::kSuspend});
}

TEST_F(ChecksTest, LifecycleDeliveredAsTheShellDoesPasses) {
    auto s = Make({{"nivo.lifecycle-check", "1"}});
    for (int i = 0; i < 900 && !DriversOf(*s).checks.life.finished; ++i) {
        // Codes queued during one frame are delivered before the next. A suspend pauses the game
        // first, unless it is paused already, and then tells the session; a resume doesn't lift
        // the pause here.
        for (int code : Vorn::Lifecycle::Take()) {
            if (code == Vorn::Lifecycle::kSuspend) {
                if (!s->IsPaused()) s->SetPaused(nullptr, true);
                s->OnSuspend();
            } else {
                s->OnResume();
            }
        }
        Frame(*s);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(Verdict(*s, 2), "passed");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "NIVO lifecycle passed.\n");
}

TEST_F(ChecksTest, TheVolcanoCheckPassesInItsOwnFolderAndLeavesThePlayersSaveAlone) {
    const fs::path own = dir / "appdata" / "NIVO";
    fs::create_directories(own);
    // Stands for the player's real save in the default folder. It is compared byte for byte at the
    // end, so even a rewrite with the same values in another order would show.
    const std::string kept = "embers=41\nvalley0_wins=2\nstars0=3\n";
    Vorn::Testing::WriteBytes(own / "save.ini", kept);
    // The environment is shared by the whole process, so the old value is kept to be put back. An
    // empty optional means the variable wasn't set, and then it is removed again and not set to an
    // empty text.
    const std::optional<std::string> before = Vorn::Util::GetEnv("LOCALAPPDATA");
    ::setenv("LOCALAPPDATA", (dir / "appdata").c_str(), 1);
    std::string verdict, out;
    {
        // The session lives in a block of its own, so its destructor has run before the variable
        // is restored and the files are counted; a write on the way out would be noticed too.
        Vorn::Games::GameSpec spec;
        spec.id = "nivo";
        spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
        spec.gameArgs["nivo.volcano-check"] = "1";
        Session s(false, spec, "");
        EXPECT_NE(fs::path(Probe(s).savePath).parent_path(), own);
        for (int i = 0; i < 7200 && !DriversOf(s).checks.volcano.finished; ++i) Frame(s);
        testing::internal::CaptureStdout();
        verdict = Verdict(s, 2);
        out = testing::internal::GetCapturedStdout();
    }
    if (before) ::setenv("LOCALAPPDATA", before->c_str(), 1);
    else ::unsetenv("LOCALAPPDATA");
    EXPECT_EQ(verdict, "passed");
    EXPECT_NE(out.find("  ok: a watched ad opens it\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  ok: a warm vent warms you\n"), std::string::npos) << out;
    // The 30 adds up as 8 checks on records, 4 on the chapter select, 3 on ads, 4 at the run's
    // start, 3 on stones, 4 on fires, 1 on lava, 2 on walls and 1 on the vent. Adding or dropping
    // a check there means changing it here.
    EXPECT_NE(out.find("NIVO volcano passed (30 checks).\n"), std::string::npos) << out;
    EXPECT_EQ(Vorn::Testing::ReadBytes(own / "save.ini"), kept);
    size_t files = 0;
    // The walk goes into subfolders and counts regular files alone, so the one file expected is
    // the save planted above.
    for (const auto& entry : fs::recursive_directory_iterator(dir / "appdata")) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "nothing else is written there";
}

TEST_F(ChecksTest, AVolcanoStageThatTimesOutFailsOnce) {
    auto s = Make({{"nivo.volcano-check", "1"}});
    Frame(*s);
    ASSERT_EQ(DriversOf(*s).checks.volcano.stage, 1);
    s->adService.OnAdOutcome(false, false);  // the ad break goes away unwatched: stage 1 waits in vain
    // 400 frames are about 6.7 s. Stage 1 gives up after 3 s, and the frames after that run with
    // the check already finished.
    for (int i = 0; i < 400; ++i) Frame(*s);
    const std::string verdict = Verdict(*s, 2);
    EXPECT_EQ(verdict.rfind("NIVO volcano failed: the locked card's button showed no ad break (screen ", 0), 0u) << verdict;
    EXPECT_EQ(verdict.find("no ad break", 30), verdict.find("no ad break")) << "recorded once";
}

TEST_F(ChecksTest, TheControllerTourPlaysThreeRescuesWithItsOwnPad) {
    Vorn::Testing::GLTestContext gl(320, 180);
    auto s = Make({{"nivo.controller-check", "1"}, {"nivo.start", "play"}, {"nivo.controller-shots", dir.Path().string()}});
    std::vector<std::string> shots;
    // Being done is not enough to stop: the loop goes on until the pad is taken out as well, or
    // for two minutes of game time.
    for (int i = 0; i < 7200 && !(DriversOf(*s).checks.controller.done && !DriversOf(*s).checks.controller.installed); ++i) {
        s->HandleKeys(nullptr);
        Frame(*s);
        // Taking the path also clears it, so it is collected each frame; the names and their order
        // are what the test compares.
        const std::string shot = s->TakeScreenshotPath();
        if (!shot.empty()) shots.push_back(fs::path(shot).filename().string());
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(Verdict(*s, 0), "passed");
    // Tour kind 0 also passes when there is nothing to check, so this printed line is what shows
    // that the rescues were judged.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "NIVO controller rescues passed.\n");
    EXPECT_EQ(shots, (std::vector<std::string>{"pins.ppm", "bath.ppm", "gate.ppm"}));
    EXPECT_EQ(Probe(*s).rescues.retries, 1);
    EXPECT_FALSE(DriversOf(*s).checks.controller.installed) << "the tour's pad is gone when it ends";
}

TEST_F(ChecksTest, TwoPinsPulledWithinTheHoldFailTheControllerTourAtOnce) {
    auto s = Make({{"nivo.controller-check", "1"}, {"nivo.start", "play"}});
    ASSERT_EQ(Probe(*s).mode, 1);
    Probe(*s).save.coached = true;
    DriversOf(*s).checks.ControllerTourCheck();  // starts the first rescue: pins
    ASSERT_EQ(Probe(*s).mode, 4);
    ASSERT_EQ(s->rescue.round.kind, BonusRounds::kPins);
    ASSERT_FALSE(s->rescue.round.pin_states.empty());
    // Gives the round three pins copied from its first, so pins 0 and 1 both exist whatever the
    // round was dealt.
    s->rescue.round.pin_states.resize(3, s->rescue.round.pin_states[0]);
    s->rescue.round.pin_states[0].pulled = 1;
    DriversOf(*s).checks.ControllerTourCheck();
    EXPECT_GT(DriversOf(*s).checks.controller.hold, 0) << "the hold runs";
    // The hold from the first pin is still running, so a second pulled pin has to throw in the
    // very next call.
    s->rescue.round.pin_states[1].pulled = 1;
    try {
        DriversOf(*s).checks.ControllerTourCheck();
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Holding confirm pulled more than one pin");
    }
}

TEST_F(ChecksTest, AFailedSeekLeavesTheRunAsItWas) {
    Vorn::Testing::WriteBytes(dir / "c.txt", "[a]\nnew seed=7 valley=0\n");
    auto s = Make({{"nivo.capture", (dir / "c.txt").string() + "#a"}});
    DriversOf(*s).capture.StepCapture();
    ASSERT_TRUE(Probe(*s).simLive);
    // Plays 1.5 s first, so the run has moved away from its start; a seek that merely began the
    // run again would not match the state kept below.
    for (int i = 0; i < 90; ++i) Probe(*s).sim.Step(1.0 / 60, Probe(*s).sim.AutoInput(Probe(*s).bot));
    const std::string before = Probe(*s).sim.StateJson();
    // Kept apart from the state text because this random state belongs to the game and not to the
    // simulation.
    const uint32_t randomBefore = Probe(*s).randomState;
    CaptureStep seek;
    seek.op = "seek";
    seek.event = "win";
    seek.max = 4;
    try {
        DriversOf(*s).capture.StepClipOp(seek, 1.0 / 60);
        FAIL() << "found a win";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "NIVO ad: no win moment before 4.000000 s");
    }
    EXPECT_EQ(Probe(*s).sim.StateJson(), before);
    EXPECT_EQ(Probe(*s).randomState, randomBefore);
    // A moment that comes: the run is fast-forwarded to it, less the lead.
    seek.event = "chop";
    // The chop is found with a max of 0, so 0 doesn't mean a limit of zero seconds.
    seek.max = 0;
    seek.lead = 0.5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(DriversOf(*s).capture.StepClipOp(seek, 1.0 / 60), 1);
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line.rfind("NIVO ad: chop at t=", 0), 0u) << line;
    EXPECT_NE(line.find("), recording from "), std::string::npos);
}

TEST_F(ChecksTest, TheCaptionBoxAndTheFingerAreDrawn) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(400, 300);
    Vorn::Testing::WriteBytes(dir / "c.txt", "[a]\nnew seed=7 valley=0\n");
    auto s = Make({{"nivo.capture", (dir / "c.txt").string() + "#a"}});
    DriversOf(*s).capture.StepCapture();
    gl.BindOffscreen();
    s->RenderWorld(400, 300);  // sets the view
    CaptureStep caption;
    caption.op = "caption";
    caption.text = "Keep_the_fire";
    caption.sec = 2;
    DriversOf(*s).capture.StepClipOp(caption, 0);
    CaptureStep touch;
    touch.op = "touch";
    touch.n = 1;
    DriversOf(*s).capture.StepClipOp(touch, 0);
    DriversOf(*s).capture.clip.captionElapsed = 1;  // fully faded in
    auto draw = [&] {
        gl.BindOffscreen();
        Probe(*s).canvas.Begin(400, 300, -1, 1.0);
        // An opaque white ground, so a pixel that isn't white afterwards was drawn by the marker
        // or the caption.
        Probe(*s).canvas.SetFillStyle(Vorn::Canvas2D::Paint::Solid(Vorn::Canvas2D::Rgba(255, 255, 255, 1)));
        Probe(*s).canvas.FillRect(0, 0, 400, 300);
        DriversOf(*s).capture.DrawTouchMarker();
        DriversOf(*s).capture.DrawCaption();
        Probe(*s).canvas.End();
        return gl.ReadPixels();
    };
    const std::vector<uint8_t> px = draw();
    auto at = [&](int x, int y) {  // rows from the top
        // The pixels come with the bottom row first and four bytes each, so y is flipped: (10, 0)
        // is row 299, at (299 * 400 + 10) * 4 = 478440.
        const uint8_t* p = &px[(static_cast<size_t>(299 - y) * 400 + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    int ink = 0, paper = 0;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 90; ++y) {
            const auto c = at(x, y);
            ink += c[0] < 120 && c[1] < 120;
            // The box colour is 255, 252, 240. The ceilings of 253 on green and 244 on blue keep
            // the white ground from being counted as box.
            paper += c[0] >= 252 && c[1] >= 248 && c[1] <= 253 && c[2] >= 234 && c[2] <= 244;  // FFFCF0 over white
        }
    EXPECT_GT(ink, 50) << "the caption's text";
    EXPECT_GT(paper, 2000) << "the caption's box";
    // The finger stands for the stick on the caption line: its dark rim, 16 px out.
    double cx = 0, cy = 0;
    DriversOf(*s).capture.CaptionSpot(cx, cy);
    const auto rim = at(static_cast<int>(cx) + 16, static_cast<int>(cy));
    EXPECT_LT(rim[0], 200) << "rim at " << cx + 16 << "," << cy;
    // A caption past its time is gone.
    DriversOf(*s).capture.clip.captionElapsed = 3;
    // The finger has no time limit in this test, so it is switched off by hand; otherwise its rim
    // would spoil the blank picture.
    DriversOf(*s).capture.clip.touch = false;
    const std::vector<uint8_t> blank = draw();
    EXPECT_TRUE(std::all_of(blank.begin(), blank.end(), [](uint8_t v) { return v == 255; }));
}

TEST_F(ChecksTest, ClipOpsCountTheirFrames) {
    Vorn::Testing::WriteBytes(dir / "c.txt", "[a]\nnew seed=7 valley=0\n");
    auto s = Make({{"nivo.capture", (dir / "c.txt").string() + "#a"}});
    DriversOf(*s).capture.StepCapture();
    CaptureStep frames;
    frames.op = "frames";
    // Results as this test shows them: 1 is an op that ends without drawing a frame, 2 one that
    // drew a frame and goes on, 3 one that drew its last.
    EXPECT_EQ(DriversOf(*s).capture.StepClipOp(frames, 1.0 / 60), 1) << "n=0 finishes at once";
    EXPECT_TRUE(Probe(*s).pendingShot.empty());
    frames.n = 2;
    EXPECT_EQ(DriversOf(*s).capture.StepClipOp(frames, 1.0 / 60), 2);
    EXPECT_EQ(DriversOf(*s).capture.StepClipOp(frames, 1.0 / 60), 3);
    CaptureStep play;
    play.op = "play";
    play.sec = 0;
    EXPECT_EQ(DriversOf(*s).capture.StepClipOp(play, 0), 3) << "sec=0 draws one frame";
    // The two frames drawn by the frames op before it don't show in this count.
    EXPECT_EQ(DriversOf(*s).capture.clipFrames, 1);
    EXPECT_EQ(fs::path(s->TakeScreenshotPath()).filename(), "frames.ppm");
    CaptureStep quiet;
    quiet.op = "play";
    quiet.rec = false;
    EXPECT_EQ(DriversOf(*s).capture.StepClipOp(quiet, 0), 3);
    EXPECT_EQ(DriversOf(*s).capture.clipFrames, 1) << "a frame drawn with rec=0 is not recorded";
    EXPECT_TRUE(s->TakeScreenshotPath().empty());
    EXPECT_FALSE(Probe(*s).sound->capturing);
    // advance stops at the run's end.
    Probe(*s).sim.result = 1;
    const double t = Probe(*s).sim.t;
    CaptureStep advance;
    advance.op = "advance";
    advance.sec = 5;
    // Advance goes through StepCapture and not StepClipOp, so the script is replaced by this one
    // step and the index set back to its start.
    DriversOf(*s).capture.captureSteps = {advance};
    DriversOf(*s).capture.captureIndex = 0;
    DriversOf(*s).capture.StepCapture();
    EXPECT_EQ(Probe(*s).sim.t, t);
}

}  // namespace
}  // namespace Nivo
