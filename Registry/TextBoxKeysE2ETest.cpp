// The games' text boxes by keys in the real vorn: the hub's invite code, the kitchen's chef name
// and Veyl's world editor. Typed into, then Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z held over frames
// (none of which the invite field names: they leave its letters as they are), and Escape, which
// goes where that screen's way back goes (the invite field lets the keys go and keeps the focus;
// the first start's creator goes back to the title, the chef made; the world editor closes). The
// engine's scripted input plays the keys, the probe lines say what each screen showed; the run
// must end whole.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"
#include "Games/Launcher/Library/LibraryTestSupport.h"

using namespace Vorn::Testing;

namespace {

std::string Chord(const std::string& keys) {
    std::string s = "hold Ctrl 14;wait 1;";
    if (keys == "shift+z") s += "hold Shift 12;";
    return s + "hold " + std::string(keys == "y" ? "Y" : "Z") + " 8;wait 12;probe";
}
const std::string kUndoKeys = Chord("z") + ";" + Chord("y") + ";" + Chord("shift+z") + ";" + Chord("z");

struct Row {
    std::string name, game, window;
    std::vector<std::string> args;
    std::string steps;
    std::vector<std::string> probes;  // in order
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class TextBoxKeysE2E : public testing::TestWithParam<Row> {};

TEST_P(TextBoxKeysE2E, UndoKeysAndEscape) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Row& row = GetParam();
    const OwnDisplay display("1600x900x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    // The pointer waits outside the window, where it hovers nothing.
    TempDir dir("text-box-keys");
    ProcessOptions options = ScriptedRunOptions(display, dir);
    std::unique_ptr<LauncherTest::Server> server;
    std::vector<std::string> args{VORN_EXE, "--dev", "--game", row.game, "--asset-root", SourceDir().string(),
                                  "--no-crash-upload", "--window-size", row.window, "--frames", "20000",
                                  "--settings-file", (dir / "s.ini").string(), "--save-file",
                                  (dir / "save.ini").string(), "--game-arg", "test.input=wait 40;" + row.steps};
    args.insert(args.end(), row.args.begin(), row.args.end());
    if (row.game == "launcher") {
        server = std::make_unique<LauncherTest::Server>();
        const std::vector<std::string> hub = LauncherTest::ServeOneGameToHub(*server, dir / "home");
        args.insert(args.end(), {"--game-arg", "launcher.browser=0"});
        args.insert(args.end(), hub.begin(), hub.end());
    }
    ChildProcess vorn(args, options);
    std::string out;
    ASSERT_TRUE(WaitForLine(vorn, " ready: ", out)) << out;
    FocusWindowOf(display.Name(), vorn.Pid(), true);
    out += vorn.ReadToEnd(120000);
    const int code = vorn.Stop(9);
    std::vector<std::string> probes;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[probe] ", 0) == 0) probes.push_back(line.substr(8));
    ASSERT_EQ(probes.size(), row.probes.size()) << "the run ended early (exit " << code << ")\n"
                                                << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
    for (size_t i = 0; i < probes.size(); ++i) EXPECT_EQ(probes[i], row.probes[i]) << "probe " << i + 1;
}

const std::string kField = "screen=library focus=code-field", kTyping = "screen=code focus=code-field typed=5";
const std::string kCreator = "screen=chef focus= chef=0", kEditor = "screen=editor focus=";

INSTANTIATE_TEST_SUITE_P(
    Games, TextBoxKeysE2E,
    testing::Values(
        // Tab from the first game's Install reaches the invite field; Return starts typing.
        Row{"HubInviteCode", "launcher", "1280x720", {},
            "key Tab;wait 3;probe;key Enter;wait 3;type abc12;wait 2;probe;" + kUndoKeys +
                ";key Backspace;wait 3;probe;hold Escape 1;wait 5;probe",
            {kField, kTyping, kTyping, kTyping, kTyping, kTyping, "screen=code focus=code-field typed=4", kField}},
        // The first start's creator, on its way to the campaign: its name field clicked and
        // typed into.
        Row{"KitchenChefName", "tamsek", "960x540", {},
            "click 480 411.6;wait 12;probe;click 184 163;wait 3;type abc;wait 2;probe;" + kUndoKeys +
                ";hold Escape 1;wait 12;probe",
            {kCreator, kCreator, kCreator, kCreator, kCreator, kCreator, "screen=title focus=campaign chef=1"}},
        // Veyl's world editor as its showcase opens it (a door trigger selected): its filter
        // typed into, then the trigger's first Pos field typed into by Ctrl+click, a prop chosen
        // (whose Pos field is the same box) and its Pos typed into again; Escape closes the editor.
        Row{"VeylWorldEditor", "veyl", "1280x720", {"--game-arg", "mode=editor"},
            "probe;click 140 339;wait 2;type str;wait 2;probe;" + kUndoKeys +
                ";hold Ctrl 6;wait 1;click 57 638;wait 4;type 5;wait 1;hold Enter 1;wait 3;click 160 397;wait 4;"
                "hold Ctrl 6;wait 1;click 57 638;wait 4;probe;" +
                Chord("z") + ";" + Chord("y") + ";hold Escape 1;wait 5;probe",
            {kEditor, kEditor, kEditor, kEditor, kEditor, kEditor, kEditor, kEditor, kEditor, "screen=play focus="}}),
    [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
