// Capture scenario files: sections, the chosen scenario's steps and the start-up errors.
#include <gtest/gtest.h>

#include <sstream>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Automation/Drivers.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Pins down how scenario text becomes steps, how idle windows behave and which errors stop a
// session from starting. The parser tests feed strings to ParseCapture, while the last test writes
// a real file and builds a Session for each option.
TEST(Capture, ScenarioSectionsAndSteps) {
    std::istringstream in("boot\n[tap]\r\n  # a note\n\tclick name=playBtn x=3 stray odd=1\r\nnew seed=9 valley=12 endless=\n[]\nview x=1\n[tap]\nkey code=Escape\n");
    const std::vector<CaptureStep> tap = ParseCapture(in, "tap");
    // Both [tap] sections add to the result, in file order. Line endings, indentation, comment
    // lines, words without "=" and unknown keys leave no trace.
    ASSERT_EQ(tap.size(), 3u);
    EXPECT_EQ(tap[0].op, "click");
    EXPECT_EQ(tap[0].name, "playBtn");
    EXPECT_EQ(tap[0].x, 3);
    EXPECT_EQ(tap[1].seed, 9);
    // A valley of 12 is held to 8, as -3 is held to 0 in the next test.
    EXPECT_EQ(tap[1].valley, 8);
    EXPECT_TRUE(tap[1].endless);  // only "0" is false
    EXPECT_EQ(tap[2].code, "Escape");
    std::istringstream again("boot\n[tap]\nclick name=a\n[]\nview x=1\n");
    // The empty name selects the steps before any header together with those under "[]".
    const std::vector<CaptureStep> unnamed = ParseCapture(again, "");
    ASSERT_EQ(unnamed.size(), 2u);
    EXPECT_EQ(unnamed[1].op, "view");
    std::istringstream bad("[tap]\nadvance sec=soon\n");
    EXPECT_THROW(ParseCapture(bad, "tap"), std::invalid_argument);
}

TEST(Capture, ValuesAliasesAndSections) {
    std::istringstream in("new valley=-3 bot=00 rec=0 endless=\n[c]\nplay id=a name=b n=1 v=2 fps=30 sec=0.5\n"
                          "seek event=chop cond=max4 lead=1.5 far=100 idle=0.25\n[empty]\n");
    const std::vector<CaptureStep> top = ParseCapture(in, "");
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].valley, 0);
    EXPECT_TRUE(top[0].bot) << "only \"0\" is false";
    EXPECT_FALSE(top[0].rec);
    EXPECT_TRUE(top[0].endless);
    // The first parse read to the end, and the fail state has to be cleared before the stream can
    // go back to its start.
    in.clear();
    in.seekg(0);
    const std::vector<CaptureStep> c = ParseCapture(in, "c");
    ASSERT_EQ(c.size(), 2u);
    // id and name set the same field, as do n and v, and the later one wins.
    EXPECT_EQ(c[0].name, "b");
    EXPECT_EQ(c[0].n, 2);
    EXPECT_EQ(c[0].fps, 30);
    EXPECT_EQ(c[0].sec, 0.5);
    EXPECT_EQ(c[0].dt, 1.0 / 60) << "the default frame step";
    EXPECT_EQ(c[1].event, "chop");
    EXPECT_EQ(c[1].cond, "max4");
    EXPECT_EQ(c[1].lead, 1.5);
    EXPECT_EQ(c[1].far, 100);
    EXPECT_EQ(c[1].idle, 0.25);
    EXPECT_EQ(CaptureStep{}.far, 260);
    in.clear();
    in.seekg(0);
    EXPECT_TRUE(ParseCapture(in, "empty").empty()) << "a header alone holds no steps";
}

TEST(Capture, IdleStretchesLastWholeThreeSecondWindows) {
    EXPECT_FALSE(CaptureDriver::IdleAt(10, 0));
    EXPECT_TRUE(CaptureDriver::IdleAt(10, 1.0));
    // Times 1.4 seconds either side of a multiple of three fall in one window, so the answers must
    // agree.
    for (int w = 1; w < 40; ++w) EXPECT_EQ(CaptureDriver::IdleAt(3.0 * w - 1.4, 0.5), CaptureDriver::IdleAt(3.0 * w + 1.4, 0.5)) << w;
    int idle = 0;
    for (int w = 0; w < 400; ++w) idle += CaptureDriver::IdleAt(w * 3.0, 0.5);
    // Half of 400 windows would be 200; the bounds leave 80 either way because the hash spreads
    // them only roughly evenly.
    EXPECT_GT(idle, 120);
    EXPECT_LT(idle, 280);
}

TEST(Capture, MissingFilesAndScenariosStopTheStart) {
    Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Lua::EnsureScripts();
    Vorn::Testing::TempDir dir("nivo-capture");
    Vorn::Testing::WriteBytes(dir / "c.txt", "[tap]\nboot\n");
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    // Each call builds a new session and turns the outcome into text, so success and the exact
    // error message are compared alike.
    auto start = [&](const std::string& option) -> std::string {
        spec.gameArgs["nivo.capture"] = option;
        try {
            Session s(false, spec, (dir / "save.ini").string());
            return Probe(s).captureOn ? "on" : "off";
        } catch (const std::runtime_error& e) {
            return e.what();
        }
    };
    EXPECT_EQ(start((dir / "c.txt").string() + "#tap"), "on");
    EXPECT_EQ(start((dir / "none.txt").string() + "#tap"), "NIVO capture file not found: " + (dir / "none.txt").string());
    EXPECT_EQ(start((dir / "c.txt").string() + "#nope"), "NIVO capture scenario not found: " + (dir / "c.txt").string() + "#nope");
}

}  // namespace
}  // namespace Nivo
