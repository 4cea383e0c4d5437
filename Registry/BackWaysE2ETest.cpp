// Every way back, in the real vorn: Escape, a pad's B and the screen's own Back button end on the
// same screen, with the same state applied and the focus on the control that opened the screen.
// Each row opens a screen from where the one before left off and goes back; the keys, the pad
// and the clicks are played by the engine's scripted input ("test.input") and the probe lines
// say what the interface showed. Each run of the table runs once per way, on an X server of its
// own (the hub's with a local web service of its own too).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "Engine/Testing/TestSupport.h"
#include "Games/Launcher/Library/LibraryTestSupport.h"

using namespace Vorn::Testing;

namespace {

enum Way { Escape, PadB, Button, WayCount };
const char* const kWayNames[] = {"Escape", "pad B", "Back button"};

struct Row {
    std::string product;  // the run (kProducts)
    std::string what;     // how the screen is opened, for the messages
    std::string open;     // the steps that open it
    std::string button;   // the steps that press its Back button: a click, or the keys that do
    std::string shows;    // the probe once it is open (empty: as the row before left it)
    std::string back;     // the probe after the way back
    std::string clicked;  // the probe after the Back button, when the pointer's click differs
};

// Each run: its game, window, how many window units a unit of its rows' clicks is, and the options
// it starts with.
struct Product {
    std::string id, game, window;
    double scale;
    std::vector<std::string> args;
};
const Product kProducts[] = {
    {"tamsek", "tamsek", "960x540", 0.6, {}},
    {"tamsek-menus", "tamsek", "960x540", 0.6, {}},
    {"tamsek-planner", "tamsek", "960x540", 0.6, {}},
    {"tamsek-pause", "tamsek", "960x540", 0.6, {"--ui-screen", "pause"}},
    {"nivo", "nivo", "1280x720", 1.0, {}},
    {"nivo-chapters", "nivo", "1280x720", 1.0, {"--game-arg", "nivo.screen=chapters"}},
    {"corvane", "corvane", "960x540", 1.0, {}},
    {"veyl", "veyl", "640x360", 1.0, {}},
    {"ferrant", "ferrant", "640x360", 1.0, {}},
    {"veyl-keypad", "veyl", "640x360", 1.0, {"--game-arg", "mode=keypad"}},
    {"ossel", "ossel", "960x540", 1.0, {}},
    {"hub", "launcher", "1280x720", 1.0, {"--game-arg", "launcher.browser=0"}},
};

const Product& ProductOf(const std::string& id) {
    for (const Product& p : kProducts)
        if (p.id == id) return p;
    throw std::invalid_argument(id);
}

// A click at (x, y) in the product's own units (the kitchen's 1600 x 900 design).
std::string Click(const std::string& product, double x, double y) {
    const double k = ProductOf(product).scale;
    std::ostringstream s;
    s << "click " << x * k << " " << y * k;
    return s.str();
}
std::string Kitchen(double x, double y) { return Click("tamsek", x, y); }
std::string Winter(double x, double y) { return Click("nivo", x, y); }
std::string Centre(double x, double y, double w, double h) { return Winter(x + w / 2, y + h / 2); }

// The kitchen's title cards: 156 x 116 at x 302 + 168 k, y 742.
std::string Card(int k) { return Kitchen(380 + 168 * k, 800); }

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        // The kitchen. A first start opens the creator on its way to play.
        {"tamsek", "the first start's creator", Kitchen(800, 686) + ";wait 12", Kitchen(165, 858),
         "screen=chef focus= chef=0", "screen=title focus=campaign chef=1"},
        {"tamsek", "the title's Trophies", Card(1) + ";wait 12", Kitchen(188, 850),
         "screen=trophies focus=trophyfirst_cup chef=1", "screen=title focus=trophies chef=1"},
        {"tamsek", "the title's How to play", Card(3) + ";wait 12", Kitchen(187, 835),
         "screen=help focus=tutorial chef=1", "screen=title focus=help chef=1"},
        {"tamsek", "the title's Credits", Card(5) + ";wait 12", Kitchen(150, 834), "screen=credits focus= chef=1",
         "screen=title focus=credits chef=1"},
        // The developer's Test kitchen at the top right is no title card: the title gives its
        // default focus to the campaign button when it comes back. The title's own creator makes
        // the chef too.
        {"tamsek-menus", "the title's Test kitchen", Kitchen(1438, 196) + ";wait 12", Kitchen(182, 853),
         "screen=testKitchen focus= chef=0", "screen=title focus=campaign chef=0"},
        {"tamsek-menus", "the title's Your chef", Card(2) + ";wait 12", Kitchen(165, 858), "screen=chef focus= chef=0",
         "screen=title focus=chef chef=1"},
        {"tamsek-menus", "the title's Multiplayer", Card(0) + ";wait 12", Kitchen(179, 851),
         "screen=network focus= chef=1", "screen=title focus=multiplayer chef=1"},
        {"tamsek-menus", "the title's Settings", Card(4) + ";wait 12", Kitchen(479, 779),
         "screen=title+settings focus=settingsTab0 chef=1", "screen=title focus=settings chef=1"},
        // The planner gives the selected day its focus whenever it shows.
        {"tamsek-planner", "the first start's creator", Kitchen(800, 686) + ";wait 12", Kitchen(165, 858),
         "screen=chef focus= chef=0", "screen=title focus=campaign chef=1"},
        {"tamsek-planner", "the planner", Kitchen(800, 686) + ";wait 12", Kitchen(126, 870),
         "screen=lobby focus=dayb01 chef=1", "screen=title focus=campaign chef=1"},
        {"tamsek-planner", "the planner's Your chef", Kitchen(800, 686) + ";wait 12;" + Kitchen(362, 870) + ";wait 12",
         Kitchen(165, 858), "screen=chef focus= chef=1", "screen=lobby focus=dayb01 chef=1"},
        {"tamsek-planner", "the planner's upgrades", Kitchen(1302, 636) + ";wait 12", Kitchen(176, 855),
         "screen=shop focus=selectUpgradefirst_bite chef=1", "screen=lobby focus=dayb01 chef=1"},
        {"tamsek-planner", "the planner's Back to the title", "wait 1", Kitchen(126, 870), "",
         "screen=title focus=campaign chef=1"},
        // A shift's pause menu: its first button resumes; back from the settings it opened lands
        // on its Settings. A resume by keys or pad rings the play screen's pause button.
        {"tamsek-pause", "the pause menu", "wait 1", Kitchen(800, 392), "screen=play+paused focus=resume chef=0",
         "screen=play focus=pause chef=0", "screen=play focus= chef=0"},
        {"tamsek-pause", "the pause menu's Settings", "key Escape;wait 12;" + Kitchen(800, 477) + ";wait 12",
         Kitchen(479, 779), "screen=play+paused+settings focus=settingsTab0 chef=0",
         "screen=play+paused focus=pauseSettings chef=0"},

        // The winter game. The focus ring shows once a key or the pad is used; a pointer's click
        // hides it.
        {"nivo", "the title's Hearth", Winter(632, 630) + ";wait 12", Winter(61, 38), "screen=hearth mode=0 focus=",
         "screen=title mode=0 focus=hearth", "screen=title mode=0 focus="},
        {"nivo", "the title's Trophies after the Hearth", Winter(749, 630) + ";wait 12", Winter(61, 38),
         "screen=trophies mode=0 focus=", "screen=title mode=0 focus=trophies", "screen=title mode=0 focus="},
        {"nivo", "the title's Board after the Trophies", Centre(929.25, 588, 106.75, 84) + ";wait 12", Winter(61, 38),
         "screen=board mode=0 focus=", "screen=title mode=0 focus=board", "screen=title mode=0 focus="},
        // The chapters card, as a run with progress opens it: its own menus come back to it, and
        // its Back goes to the title with Play focused.
        {"nivo-chapters", "the chapters' Hearth", Centre(460, 662, 175, 46) + ";wait 12", Winter(61, 38),
         "screen=hearth mode=0 focus=", "screen=chapters mode=0 focus=chHearth", "screen=chapters mode=0 focus="},
        {"nivo-chapters", "the chapters after its Hearth", "wait 1", Winter(61, 38), "",
         "screen=title mode=0 focus=play", "screen=title mode=0 focus="},

        // The rooftops: Escape pauses; the menu opens on Resume ("Back on the roofs"), which Enter
        // presses.
        {"corvane", "the pause menu", "key Escape;wait 10", "key Enter", "screen=pause focus=Back on the roofs",
         "screen=play focus="},

        // The 3D world, past its boot intro (a first press shows the skip hint, a second skips):
        // Escape pauses on RESUME; GRAPHICS opens a page whose own back is its BACK row, one up
        // from the first.
        {"veyl", "the pause menu", "key Space;wait 5;key Space;wait 30;key Escape;wait 5", "key Enter",
         "screen=pause focus=resume", "screen=play focus="},
        {"veyl", "the pause menu's graphics", "key Escape;wait 5;key Down;wait 3;key Enter;wait 5",
         "key Up;wait 3;key Enter", "screen=graphics focus=resolution", "screen=pause focus=graphics"},
        {"veyl", "the pause menu after its graphics", "wait 1", "key Up;wait 3;key Enter", "",
         "screen=play focus="},

        // The delivery game's scripts: the Newsstand's rows are Start route, Rooms, Street view,
        // Settings, Quit; the street view goes back at a click; a ride's pause panel opens on Ride on.
        {"ferrant", "the Newsstand's Street view", "key Down;wait 2;key Down;wait 2;key Enter;wait 5", "click 3 3",
         "screen=street focus=", "screen=newsstand focus=3"},
        // Settings opens on its first row and goes back to the Newsstand's Settings; a pointer
        // left resting over a row (here the Back row, where the Newsstand's Settings was
        // clicked) takes no selection from the keys, on either screen.
        {"ferrant", "the Newsstand's Settings, clicked", "click 430 200;wait 5;key Down;wait 2",
         "click 300 206", "screen=settings focus=2", "screen=newsstand focus=4"},
        {"ferrant", "the Newsstand's Settings, by keys",
         "key Up;wait 2;key Down;wait 2;key Enter;wait 5;key Down;wait 2", "click 300 206",
         "screen=settings focus=2", "screen=newsstand focus=4"},
        // Rooms has no button: its one way out is Escape ("Esc: leave"), and the pad's B.
        {"ferrant", "the Newsstand's Rooms", "key Up;wait 2;key Up;wait 2;key Enter;wait 5", "key Escape",
         "screen=rooms focus=", "screen=newsstand focus=2"},
        {"ferrant", "a ride's pause panel", "key Up;wait 2;key Enter;wait 10;key Escape;wait 5",
         "key Enter", "", "screen=route focus="},
        // The door's keypad, as the showcase opens it: no button closes it, only Escape and the
        // pad's B.
        {"veyl-keypad", "the door's keypad", "wait 1", "key Escape", "screen=keypad focus=", "screen=play focus="},

        // The small 3D game: Escape or the pad's Start pauses; in the pause menu Enter (its
        // "resume"), Escape and the pad's B all resume.
        {"ossel", "the pause menu, by Escape", "key Escape;wait 5", "key Enter", "screen=pause focus=",
         "screen=play focus="},
        {"ossel", "the pause menu, by the pad's Start", "pad start;wait 5", "key Enter", "screen=pause focus=",
         "screen=play focus="},

        // The hub: Tab walks from the first game's Install to Sign in; while the browser's sign-in
        // is awaited, Cancel (focused in its place, at the top right), Escape and the pad's B
        // call it off.
        {"hub", "the sign-in's wait",
         "key Tab;wait 3;key Tab;wait 3;key Tab;wait 3;key Tab;wait 3;key Tab;wait 3;key Enter;wait 10",
         "click 1236 40", "screen=signin focus=signin-cancel", "screen=library focus=signin"},
    };
    return rows;
}

// The script of one product's rows for one way: each row opens, probes, goes back, probes.
std::string Script(const std::string& product, Way way) {
    std::string s = "wait 40";
    for (const Row& r : Rows()) {
        if (r.product != product) continue;
        const std::string back = way == Escape ? "key Escape" : way == PadB ? "pad b" : r.button;
        s += ";" + r.open + ";probe;" + back + ";wait 12;probe";
    }
    return s;
}

struct WayRun {
    std::vector<std::string> probes;
    std::string out;
};

WayRun Drive(const std::string& product, Way way) {
    WayRun run;
    const OwnDisplay display("1600x900x24");
    if (display.Name().empty()) {
        run.out = "Xvfb did not start";
        return run;
    }
    // The pointer waits in the screen's far corner, outside the window: a pointer left over the
    // window would hover a control and move a selection the keys make.
    TempDir dir("back-ways");
    ProcessOptions options = ScriptedRunOptions(display, dir);
    const Product& p = ProductOf(product);
    // The hub lists what the local web service offers, and keeps its files in a home of its own.
    std::unique_ptr<LauncherTest::Server> server;
    std::vector<std::string> hub;
    if (p.game == "launcher") {
        server = std::make_unique<LauncherTest::Server>();
        hub = LauncherTest::ServeOneGameToHub(*server, dir / "home");
    }
    std::vector<std::string> args{VORN_EXE, "--dev", "--game", p.game, "--asset-root", SourceDir().string(),
                                  "--no-crash-upload", "--window-size", p.window, "--frames", "20000",
                                  "--settings-file", (dir / "s.ini").string(), "--save-file",
                                  (dir / "save.ini").string(), "--game-arg", "test.input=" + Script(product, way)};
    args.insert(args.end(), p.args.begin(), p.args.end());
    args.insert(args.end(), hub.begin(), hub.end());
    ChildProcess vorn(args, options);
    if (!WaitForLine(vorn, " ready: ", run.out)) return run;
    // The script plays once the window has the focus.
    FocusWindowOf(display.Name(), vorn.Pid(), true);
    run.out += vorn.ReadToEnd(240000);
    vorn.Stop(9);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[probe] ", 0) == 0) run.probes.push_back(line.substr(8));
    return run;
}

class BackWaysE2E : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(BackWaysE2E, EndsWhereTheBackButtonDoes) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const auto& [product, way] = GetParam();
    const WayRun run = Drive(product, Way(way));
    size_t at = 0;
    for (const Row& r : Rows()) {
        if (r.product != product) continue;
        const std::string label = r.what + ", " + kWayNames[way];
        ASSERT_LT(at + 1, run.probes.size()) << label << ": the run ended early\n" << run.out;
        if (!r.shows.empty()) EXPECT_EQ(run.probes[at], r.shows) << label << ": not opened";
        EXPECT_EQ(run.probes[at + 1], way == Button && !r.clicked.empty() ? r.clicked : r.back) << label;
        at += 2;
    }
}

using WayParam = ::testing::TestParamInfo<std::tuple<std::string, int>>;
std::string WayName(const WayParam& info) {
    static const char* const kIds[] = {"Escape", "PadB", "BackButton"};
    std::string run = std::get<0>(info.param);
    for (char& c : run)
        if (c == '-') c = '_';
    return run + "_" + kIds[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, BackWaysE2E,
                         ::testing::Combine(::testing::Values("tamsek", "tamsek-menus", "tamsek-planner",
                                                              "tamsek-pause", "nivo", "nivo-chapters", "corvane",
                                                              "veyl", "veyl-keypad", "ferrant", "ossel", "hub"),
                                            ::testing::Values(Escape, PadB, Button)),
                         WayName);

}  // namespace
