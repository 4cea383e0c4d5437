// One focus ring, in the real vorn: each row opens a screen by keys (the engine's scripted input,
// "test.input") with the pointer resting over another control of it, as a person's mouse rests
// where it was left, and the screen as the X server shows it is read back with ffmpeg. The rings
// are counted in the picture itself, as rings of the game's focus colour, so no count the game
// keeps of its own drawing can be wrong in its favour.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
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
    std::vector<std::string> args;  // the run's options beyond the common ones
    int pointerX, pointerY;         // where the pointer rests, in window pixels
    std::string open;               // the steps that open the screen
    std::string shows;              // the probe once it is open
    uint32_t ring = 0xDEA74B;       // the focus ring's colour: the winter game's and kitchen's gold
    double stroke = 1.5;            // the least thickness of its edge, in pixels of that colour
};

const uint32_t kWinterRing = 0xDEA74B;
const char* const kWindow = "1280x720";

// A run of the winter game is in play: its start banner (a gold-edged notice) has gone after
// 300 frames. Escape pauses on Resume; Down and Enter open the settings from its Sound.
const std::string kPause = "wait 300;key Escape;wait 30";
const std::string kSettings = kPause + ";key Down;wait 10;key Enter;wait 30";

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        // The title opens with Play ringed for the keys, before any is used.
        {"the title as it opens, the pointer on Trophies", "nivo", {}, 749, 630, "wait 80",
         "screen=title mode=0 focus=play"},
        {"the title, the pointer on Trophies", "nivo", {}, 749, 630, "wait 60;key Tab;wait 20", "screen=title mode=0 focus=hearth"},
        {"the pause menu, the pointer on Quit", "nivo", {"--game-arg", "nivo.screen=chapter"}, 750, 453, kPause,
         "screen=pause mode=2 focus=resume"},
        {"the pause menu's settings, Sound tab, the pointer on Effects", "nivo", {"--game-arg", "nivo.screen=chapter"}, 640,
         243, kSettings, "screen=settings mode=2 focus="},
        // The tab's first row (Reminders) holds the focus; the pointer rests on Reset settings.
        {"the pause menu's settings, Game tab, the pointer on Reset settings", "nivo",
         {"--game-arg", "nivo.screen=chapter"},
         640, 338, kSettings + ";key E;wait 10;key E;wait 10;key E;wait 30", "screen=settings mode=2 focus="},
        // The title's Hearth by keys: Down from its tabs rings the tab's settings row.
        {"the Hearth, the pointer on Warm Coat", "nivo", {}, 440, 250,
         "wait 60;key Tab;wait 10;key Enter;wait 40;key Down;wait 20", "screen=hearth mode=0 focus=hcard:7:0"},
        {"the Trophies, the pointer on a trophy", "nivo", {}, 900, 300,
         "wait 60;key Tab;wait 10;key Tab;wait 10;key Enter;wait 40;key Down;wait 20",
         "screen=trophies mode=0 focus=claim:2"},
        // The title's Settings by keys open on the Sound tab; the pointer rests on a volume's
        // step arrow, which lights alone when the pointer drives.
        {"the title's settings, the pointer on a step arrow", "nivo", {}, 900, 300,
         "wait 60;key Tab;wait 10;key Tab;wait 10;key Tab;wait 10;key Enter;wait 40;key Down;wait 20",
         "screen=settings mode=0 focus="},
        {"the chapters, the pointer on Hearth", "nivo", {"--game-arg", "nivo.screen=chapters"}, 547, 685,
         "wait 60;key Tab;wait 20", ""},

        // The kitchen, in 1280 x 720 (its 1600 x 900 design at 0.8): its title cards stand at
        // x 304 + 134 k, y 640; Down from Open the kitchen rings Trophies. Its menus move by the
        // interface's keys, which repeat a key held past a quarter second: each key is held one
        // frame, so a slow frame on a loaded machine is still one step.
        {"the kitchen's title, the pointer on How to play", "tamsek", {"--ui-screen", "title"}, 706, 640,
         "wait 90;hold Down 1;wait 20", "screen=title focus=trophies chef=0"},
        {"the kitchen's pause menu, the pointer on Restart this day", "tamsek", {"--ui-screen", "pause"}, 640, 420,
         "wait 90;hold Down 1;wait 20", "screen=play+paused focus=pauseSettings chef=0"},
        {"the kitchen's pause menu's settings, the pointer on a tab", "tamsek", {"--ui-screen", "pause"}, 500, 200,
         "wait 90;hold Down 1;wait 20;hold Enter 1;wait 30;hold Down 1;wait 20", "screen=play+paused+settings focus= chef=0"},

        // The rooftops' pause menu is the interface's own window: its keys' focus is the
        // interface's nav ring (the style's NavHighlight, a hairline); the pointer rests on its
        // second button.
        {"the rooftops' pause menu, the pointer on Restart", "corvane", {}, 640, 392, "wait 120;key Escape;wait 20",
         "screen=pause focus=Back on the roofs", 0x4C9EA8, 0.9},

        // The hub rings its focus in white; two Tabs walk from the first game's Install to the invite code.
        {"the hub's library, the pointer on Sign in", "launcher", {"--game-arg", "launcher.browser=0"}, 1180, 40,
         "wait 60;key Tab;wait 10;key Tab;wait 20", "screen=library focus=code-edit", 0xFFFFFF},
    };
    return rows;
}

// Rings of `colour` in the picture: 8-connected groups of pixels near the colour whose box is at
// least 24 pixels each way, at most two fifths filled and whose edge is `stroke` pixels thick or
// more (1.5 for a stroke of 2 or 3, anti-aliased), not a filled shape, a dash of a dashed line, a letter or a
// panel's hairline frame in the same gold.
int CountRings(const Screenshot& shot, uint32_t colour, double stroke = 1.5) {
    const int w = shot.width, h = shot.height;
    std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
    const auto near = [&](int x, int y) { return NearRgb(shot.At(x, y), colour, 28); };
    int rings = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[size_t(y0) * size_t(w) + size_t(x0)] || !near(x0, y0)) continue;
            int minX = x0, maxX = x0, minY = y0, maxY = y0;
            long count = 0;
            stack.assign(1, {x0, y0});
            seen[size_t(y0) * size_t(w) + size_t(x0)] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                ++count;
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        uint8_t& s = seen[size_t(ny) * size_t(w) + size_t(nx)];
                        if (s || !near(nx, ny)) continue;
                        s = 1;
                        stack.push_back({nx, ny});
                    }
            }
            const long bw = maxX - minX + 1, bh = maxY - minY + 1;
            const double thickness = double(count) / double(2 * (bw + bh));
            if (bw >= 24 && bh >= 24 && count * 5 <= bw * bh * 2 && thickness >= stroke) ++rings;
        }
    return rings;
}

struct Shown {
    std::string probe, out;
    int rings = -1;
};

Shown Drive(const Row& row) {
    Shown shown;
    const OwnDisplay display("1600x900x24");
    if (display.Name().empty()) {
        shown.out = "Xvfb did not start";
        return shown;
    }
    TempDir dir("focus-rings");
    ProcessOptions options = ScriptedRunOptions(display, dir);
    // The screen stays as it opened long enough to be read back, then the run ends.
    std::vector<std::string> args{VORN_EXE, "--dev", "--game", row.game, "--asset-root", SourceDir().string(),
                                  "--no-crash-upload", "--window-size", kWindow, "--frames", "20000",
                                  "--settings-file", (dir / "s.ini").string(), "--save-file",
                                  (dir / "save.ini").string(), "--game-arg",
                                  "test.input=" + row.open + ";probe;wait 600"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    std::unique_ptr<LauncherTest::Server> server;
    if (row.game == "launcher") {
        // The hub lists what a local web service offers, and keeps its files in a home of its own.
        server = std::make_unique<LauncherTest::Server>();
        const std::vector<std::string> hub = LauncherTest::ServeOneGameToHub(*server, dir / "home");
        args.insert(args.end(), hub.begin(), hub.end());
    }
    ChildProcess vorn(args, options);
    if (!WaitForLine(vorn, " ready: ", shown.out)) return shown;
    // The pointer comes to rest over a control, inside the window at the screen's corner, before the
    // window has the focus: the scripted keys play only from then, so on a slow machine too the
    // pointer has stopped moving before the first key.
    const ProcessResult found = Xdotool(display.Name(), {"search", "--sync", "--pid", std::to_string(vorn.Pid())});
    const std::string window = found.out.substr(0, found.out.find('\n'));
    if (window.empty()) return shown;
    Xdotool(display.Name(), {"windowmove", window, "0", "0"});
    Xdotool(display.Name(), {"mousemove", std::to_string(row.pointerX), std::to_string(row.pointerY)});
    Xdotool(display.Name(), {"windowfocus", window});
    if (!WaitForLine(vorn, "[probe] ", shown.out)) return shown;
    shown.probe = LastProbe(shown.out);
    const std::string file = (dir / "screen.ppm").string();
    GrabDisplay(display.Name(), kWindow, file);
    shown.rings = CountRings(ReadScreenshot(file), row.ring, row.stroke);
    vorn.Stop(9);
    return shown;
}

class FocusRingsE2E : public ::testing::TestWithParam<size_t> {};

TEST_P(FocusRingsE2E, OneRingOnTheControlTheKeysActOn) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool") || !HaveProgram("ffmpeg"))
        GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    const Row& row = Rows()[GetParam()];
    const Shown shown = Drive(row);
    ASSERT_GE(shown.rings, 0) << row.what << ": the screen was not read back\n" << shown.out;
    if (!row.shows.empty()) EXPECT_EQ(shown.probe, row.shows) << row.what;
    EXPECT_EQ(shown.rings, 1) << row.what << " (" << shown.probe << ")";
}

INSTANTIATE_TEST_SUITE_P(Screens, FocusRingsE2E, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             const Row& r = Rows()[info.param];
                             std::string name = r.game + "_" + r.what.substr(0, r.what.find(','));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_" + std::to_string(info.param);
                         });

// The counter itself, on pictures made here: a ring counts; a filled box, a dash, a hairline
// frame and a ring of another colour do not.
TEST(FocusRingCount, CountsRingsOnly) {
    Screenshot shot;
    shot.width = 200;
    shot.height = 100;
    shot.pixels.assign(size_t(shot.width) * size_t(shot.height) * 3, char(40));
    const auto paint = [&](int x, int y, uint32_t c) {
        char* p = shot.pixels.data() + (size_t(y) * size_t(shot.width) + size_t(x)) * 3;
        p[0] = char(c >> 16), p[1] = char(c >> 8), p[2] = char(c);
    };
    const auto ring = [&](int x0, int y0, int w, int h, uint32_t c, int t = 3) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (x < x0 + t || x >= x0 + w - t || y < y0 + t || y >= y0 + h - t) paint(x, y, c);
    };
    ring(5, 5, 60, 30, kWinterRing);
    EXPECT_EQ(CountRings(shot, kWinterRing), 1);
    ring(80, 5, 40, 40, kWinterRing);
    EXPECT_EQ(CountRings(shot, kWinterRing), 2);
    for (int y = 60; y < 90; ++y)
        for (int x = 5; x < 50; ++x) paint(x, y, kWinterRing);  // filled
    for (int x = 60; x < 90; ++x) paint(x, 70, kWinterRing);     // a dash
    ring(130, 50, 50, 40, 0x2070C0);                              // another colour
    ring(2, 2, 196, 96, kWinterRing, 1);                          // a hairline frame round them all
    EXPECT_EQ(CountRings(shot, kWinterRing), 2);
    EXPECT_EQ(CountRings(shot, kWinterRing, 0.9), 3) << "a hairline ring where the style's ring is one";
}

}  // namespace
