// Capture scenario files: sections, the chosen scenario's steps and the start-up errors.
#include <gtest/gtest.h>

#include <sstream>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Pins down how ParseCapture turns scenario text into steps and how a Session's start answers a
// capture option it can't follow. The first test feeds string streams straight to the parser. The
// second writes a real file, starts a Session with a "path#scenario" option and compares the exact
// error text.
TEST(Capture, ScenarioSectionsAndSteps) {
    // One text holds the awkward input: a CRLF line end, indents, a note, a word without "=", an
    // unknown key, an empty value and a section that is opened twice.
    std::istringstream in("boot\n[tap]\r\n  # a note\n\tclick name=playBtn x=3 stray odd=1\r\nnew seed=9 valley=12 endless=\n[]\nview x=1\n[tap]\nkey code=Escape\n");
    const std::vector<Session::CaptureStep> tap = ParseCapture(in, "tap");
    // Both [tap] sections count, in file order: click and new from the first, key from the second.
    ASSERT_EQ(tap.size(), 3u);
    EXPECT_EQ(tap[0].op, "click");
    EXPECT_EQ(tap[0].name, "playBtn");
    EXPECT_EQ(tap[0].x, 3);
    EXPECT_EQ(tap[1].seed, 9);
    EXPECT_EQ(tap[1].valley, 8);
    EXPECT_TRUE(tap[1].endless);  // only "0" is false
    EXPECT_EQ(tap[2].code, "Escape");
    std::istringstream again("boot\n[tap]\nclick name=a\n[]\nview x=1\n");
    const std::vector<Session::CaptureStep> unnamed = ParseCapture(again, "");
    // The empty name takes the lines before the first header and those under "[]", so boot and
    // view.
    ASSERT_EQ(unnamed.size(), 2u);
    EXPECT_EQ(unnamed[1].op, "view");
    std::istringstream bad("[tap]\nadvance sec=soon\n");
    EXPECT_THROW(ParseCapture(bad, "tap"), std::invalid_argument);
}

TEST(Capture, MissingFilesAndScenariosStopTheStart) {
    Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Lua::EnsureScripts();
    Vorn::Testing::TempDir dir("nivo-capture");
    Vorn::Testing::WriteBytes(dir / "c.txt", "[tap]\nboot\n");
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    auto start = [&](const std::string& option) -> std::string {
        spec.gameArgs["nivo.capture"] = option;
        try {
            Session s(false, spec, (dir / "save.ini").string());
            return s.captureOn ? "on" : "off";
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
