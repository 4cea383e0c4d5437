// A tape's hints name keys that do what they say, in the real vorn: the run starts inside tape 1's
// playback, the key or pad button each hint of the shipped tuning.lua names is pressed through the
// engine's scripted input ("test.input"), and the probe lines say whether the tape still plays.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Testing;

namespace {

// The text of `key = "..."` in the shipped tuning script.
std::string TuningText(const std::string& key) {
    const std::string lua = ReadBytes(SourceDir() / "Games/Veyl/Scripts/tuning.lua");
    std::smatch m;
    if (!std::regex_search(lua, m, std::regex("\\b" + key + " = \"([^\"]*)\""))) return "";
    return m[1];
}

// The scripted step that presses what a hint names before its " - " ("X", "BACKSPACE",
// "DPAD DOWN", "A"); empty when the script has no such key or button.
std::string StepFor(const std::string& hint, bool pad) {
    const std::string name = hint.substr(0, hint.find(" - "));
    if (pad) {
        static const std::pair<const char*, const char*> kPad[] = {
            {"A", "a"},       {"B", "b"},         {"X", "x"},           {"Y", "y"},
            {"LB", "lb"},     {"RB", "rb"},       {"DPAD UP", "up"},    {"DPAD DOWN", "down"},
            {"DPAD LEFT", "left"}, {"DPAD RIGHT", "right"}, {"START", "start"}, {"BACK", "back"},
        };
        for (const auto& [shown, step] : kPad)
            if (name == shown) return std::string("pad ") + step;
        return "";
    }
    if (name == "ESC") return "key Escape";
    if (name == "ENTER") return "key Enter";
    if (name == "BACKSPACE") return "key Backspace";
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return "key " + name;
    return "";
}

struct Probes {
    std::vector<std::string> lines;
    std::string out;
};

Probes Drive(const std::string& script) {
    Probes run;
    const OwnDisplay display("1280x720x24");
    if (display.Name().empty()) {
        run.out = "Xvfb did not start";
        return run;
    }
    Xdotool(display.Name(), {"mousemove", "1279", "719"});
    TempDir dir("veyl-tape-hint");
    WriteBytes(dir / "s.ini", "crt=0\nreduced_effects=1\n");
    ProcessOptions options;
    options.env["DISPLAY"] = display.Name();
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.workingDir = dir.Path();
    // scene=6 starts inside the playback of tape 1 (and passes over the boot intro).
    ChildProcess vorn({VORN_EXE, "--dev", "--game", "veyl", "--asset-root", SourceDir().string(), "--no-crash-upload",
                       "--window-size", "640x360", "--frames", "20000", "--settings-file", (dir / "s.ini").string(),
                       "--game-arg", "scene=6", "--game-arg", "test.input=" + script},
                      options);
    if (!WaitForLine(vorn, " ready: ", run.out)) return run;
    FocusWindowOf(display.Name(), vorn.Pid(), true);
    run.out += vorn.ReadToEnd(240000);
    vorn.Stop(9);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[probe] ", 0) == 0) run.lines.push_back(line.substr(8));
    return run;
}

struct Hint {
    const char* key;  // in tuning.lua's tape_view
    bool pad;
    const char* does;  // the hint's own words after " - "
};
const Hint kHints[] = {
    {"playback_hint", false, "STOP PLAYBACK"},
    {"pad_playback_hint", true, "STOP PLAYBACK"},
    {"eject_hint", false, "EJECT"},
    {"pad_eject_hint", true, "EJECT"},
};

class TapeHintE2E : public ::testing::TestWithParam<size_t> {};

// Each hint's key, pressed once during the playback, ends it: the player is back where the tape
// was started, and no menu opened on the way.
TEST_P(TapeHintE2E, TheKeyTheHintNamesEndsThePlayback) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Hint& h = kHints[GetParam()];
    const std::string hint = TuningText(h.key);
    ASSERT_NE(hint.find(std::string(" - ") + h.does), std::string::npos) << h.key << " reads \"" << hint << "\"";
    const std::string step = StepFor(hint, h.pad);
    ASSERT_FALSE(step.empty()) << h.key << " names no key the script can press: \"" << hint << "\"";
    const Probes run = Drive("wait 30;probe;" + step + ";wait 30;probe");
    ASSERT_EQ(run.lines.size(), 2u) << run.out;
    EXPECT_EQ(run.lines[0], "screen=play focus= tape=1") << "not in the tape's playback";
    EXPECT_EQ(run.lines[1], "screen=play focus=") << h.key << " \"" << hint << "\": " << step;
}

INSTANTIATE_TEST_SUITE_P(Hints, TapeHintE2E, ::testing::Range<size_t>(0, std::size(kHints)),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(kHints[info.param].key); });

// Esc and the pad's Start pause the tape as they pause the game; Esc again resumes it, still playing.
TEST(TapeHintE2E, EscapePausesThePlaybackAndResumesIt) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Probes run = Drive("wait 30;key Escape;wait 10;probe;key Escape;wait 10;probe;pad start;wait 10;probe");
    ASSERT_EQ(run.lines.size(), 3u) << run.out;
    EXPECT_EQ(run.lines[0], "screen=pause focus=resume tape=1");
    EXPECT_EQ(run.lines[1], "screen=play focus= tape=1");
    EXPECT_EQ(run.lines[2], "screen=pause focus=resume tape=1");
}

}  // namespace
