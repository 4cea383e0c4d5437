// The engine's interface window (--show-ui) is drawn above every game screen, in the real vorn:
// each row shows the window over a screen of a game (or the hub), the X server's picture is read
// back with ffmpeg, and the window's own plain parts (its title bar beside the title, its left
// padding, its bottom padding) must show the window's dark interface colours, not a game's
// header, logo or HUD drawn over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Launcher/Library/LibraryTestSupport.h"

using namespace Vorn::Testing;

namespace {

struct Row {
    std::string what, game;
    std::vector<std::string> args;
    std::string open;   // the steps that bring the screen up (clicks kept off the window)
    std::string shows;  // the probe once it is up
};

// The window's Resume game button.
const std::string kResume = "click 256 105;wait 30";

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        // A first start of the kitchen opens its planner; its Arrange kitchen opens the layout
        // editor, whose header runs across the top; its Back leads to the title with its logo.
        {"the kitchen's planner", "tamsek", {}, "wait 90", "screen=lobby focus= chef=0"},
        {"the kitchen's layout editor", "tamsek", {}, "wait 90;click 1040 568;wait 60", "screen=arrange focus= chef=0"},
        {"the kitchen's title", "tamsek", {}, "wait 90;click 100 693;wait 60", "screen=title focus=campaign chef=0"},
        // The window opens with the game paused beneath it; its Resume game (a click on the
        // window) plays on with the window still shown, and the game's HUD beneath it.
        {"the winter game's title", "nivo", {}, "wait 90", "screen=title mode=0 focus=play"},
        {"the winter game's run", "nivo", {"--game-arg", "nivo.screen=chapter"}, "wait 300;" + kResume,
         "screen=world mode=1 focus="},
        {"the rooftops in play", "corvane", {}, "wait 120;" + kResume, "screen=play focus="},
        {"the tape game in play", "veyl", {"--game-arg", "skip_boot=1"}, "wait 90;" + kResume, "screen=play focus="},
        {"the delivery game's Newsstand", "ferrant", {}, "wait 90", ""},
        {"the small 3D game in play", "ossel", {}, "wait 90;" + kResume, "screen=play focus="},
        {"the hub's library", "launcher", {"--game-arg", "launcher.browser=0"}, "wait 120", ""},
    };
    return rows;
}

// The interface window's first place and size (the engine's own, with no layout file yet).
const int kLeft = 60, kTop = 60, kRight = 640, kBottom = 590;

struct Strip {
    const char* name;
    int x0, y0, x1, y1;
};
// Parts of the window that hold no text or control in any game: the title bar either side of
// its centred title, the padding down its left side and along its foot.
const Strip kStrips[] = {
    {"title bar, left", kLeft + 30, kTop + 4, kLeft + 230, kTop + 16},
    {"title bar, right", kLeft + 360, kTop + 4, kRight - 20, kTop + 16},
    {"left padding", kLeft + 2, kTop + 26, kLeft + 6, kBottom - 6},
    {"bottom padding", kLeft + 6, kBottom - 8, kRight - 30, kBottom - 3},
};

// How a strip shows: the share of its pixels near its middle colour, and that colour.
struct Look {
    double uniform = 0;
    uint32_t colour = 0;
};
Look LookOf(const Screenshot& shot, const Strip& s) {
    std::vector<uint32_t> px;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) px.push_back(shot.At(x, y));
    Look look;
    if (px.empty()) return look;
    std::vector<uint32_t> sorted = px;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    look.colour = sorted[sorted.size() / 2];
    const long near = std::count_if(px.begin(), px.end(), [&](uint32_t c) { return NearRgb(c, look.colour, 14); });
    look.uniform = double(near) / double(px.size());
    return look;
}
bool Dark(uint32_t c) { return ((c >> 16) & 255) < 72 && ((c >> 8) & 255) < 72 && (c & 255) < 80; }

struct Shown {
    std::string probe, out;
    Screenshot shot;
};

Shown Drive(const Row& row) {
    Shown shown;
    const OwnDisplay display("1600x900x24");
    if (display.Name().empty()) {
        shown.out = "Xvfb did not start";
        return shown;
    }
    TempDir dir("interface-window");
    ProcessOptions options = ScriptedRunOptions(display, dir);
    std::unique_ptr<LauncherTest::Server> server;
    std::vector<std::string> args{VORN_EXE, "--dev", "--game", row.game, "--asset-root", SourceDir().string(),
                                  "--no-crash-upload", "--show-ui", "--window-size", "1280x720", "--frames", "20000",
                                  "--settings-file", (dir / "s.ini").string(), "--save-file",
                                  (dir / "save.ini").string(), "--game-arg",
                                  "test.input=" + row.open + ";probe;wait 600"};
    if (row.game == "launcher") {
        // The hub lists what a local web service offers, and keeps its files in a home of its own.
        server = std::make_unique<LauncherTest::Server>();
        const std::vector<std::string> hub = LauncherTest::ServeOneGameToHub(*server, dir / "home");
        args.insert(args.end(), hub.begin(), hub.end());
    }
    args.insert(args.end(), row.args.begin(), row.args.end());
    ChildProcess vorn(args, options);
    if (!WaitForLine(vorn, " ready: ", shown.out)) return shown;
    FocusWindowOf(display.Name(), vorn.Pid(), true);
    if (!WaitForLine(vorn, "[probe] ", shown.out)) return shown;
    shown.probe = LastProbe(shown.out);
    const std::string file = (dir / "screen.ppm").string();
    GrabDisplay(display.Name(), "1280x720", file);
    shown.shot = ReadScreenshot(file);
    vorn.Stop(9);
    return shown;
}

class InterfaceWindowE2E : public ::testing::TestWithParam<size_t> {};

TEST_P(InterfaceWindowE2E, TheWindowIsDrawnAboveTheGame) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool") || !HaveProgram("ffmpeg"))
        GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    const Row& row = Rows()[GetParam()];
    const Shown shown = Drive(row);
    ASSERT_EQ(shown.shot.width, 1280) << row.what << ": the screen was not read back\n" << shown.out;
    if (!row.shows.empty()) EXPECT_EQ(shown.probe, row.shows) << row.what;
    for (const Strip& s : kStrips) {
        const Look look = LookOf(shown.shot, s);
        EXPECT_GE(look.uniform, 0.97) << row.what << ", " << s.name << ": something is drawn over the window";
        EXPECT_TRUE(Dark(look.colour)) << row.what << ", " << s.name << ": shows " << std::hex << look.colour
                                       << ", not the window";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, InterfaceWindowE2E, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = Rows()[info.param].what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
