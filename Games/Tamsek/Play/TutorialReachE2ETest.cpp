// The first morning in a real window under an X server of the test's own: the chef walks by keys
// to the tea tin or the cup rack on the west row, steps a little along the row and E takes from
// the station it stopped in front of. SIGTERM ends the run; its report gives the chef's place, the
// item in its hand and the station it reaches, and the layout file the stations' order.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::Screenshot;
using Vorn::Testing::TempDir;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Placed {
    std::string id;
    float x = 0, y = 0;
};

// The stations of the layout file in order (their order is their reach id).
std::vector<Placed> ReadStations(const std::string& json) {
    std::vector<Placed> out;
    const size_t begin = json.find("\"stations\":["), end = json.find("\"windows\":");
    if (begin == std::string::npos || end == std::string::npos) return out;
    for (size_t at = json.find("{\"id\":\"", begin); at < end; at = json.find("{\"id\":\"", at + 1)) {
        char id[64] = {};
        Placed p;
        if (std::sscanf(json.c_str() + at, "{\"id\":\"%63[^\"]\",\"kind\":%*d,\"pos\":[%f,%f]", id, &p.x, &p.y) != 3) break;
        p.id = id;
        out.push_back(p);
    }
    return out;
}

struct ChefLine {
    bool found = false;
    float x = 0, y = 0;
    int carried = -1, target = -1;
};

ChefLine ReadChef(const std::string& out) {
    ChefLine c;
    const size_t at = out.find("  chef0 (");
    if (at != std::string::npos)
        c.found = std::sscanf(out.c_str() + at, "  chef0 (%f,%f) carried=%d target=%d", &c.x, &c.y, &c.carried, &c.target) == 4;
    return c;
}

// Pixels that differ by more than 40 on some channel inside the box.
int Changed(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            for (int k = 0; k < 24; k += 8)
                if (std::abs(int((p >> k) & 255) - int((q >> k) & 255)) > 40) {
                    ++n;
                    break;
                }
        }
    return n;
}

struct Walk {
    const char* name;
    std::vector<std::pair<std::string, std::string>> approach;  // keys held together until the chef is stopped
    float stopY;                                                 // where the approach leaves the chef, x 1.3
    std::pair<std::string, std::string> step;                    // the short step along the row
    const char* station;                                         // what the chef stands in front of
};

void PrintTo(const Walk& walk, std::ostream* os) { *os << walk.name; }

class TutorialReachE2E : public ::testing::TestWithParam<Walk> {};

TEST_P(TutorialReachE2E, ETakesFromTheStationTheChefStopsInFrontOf) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool") || !Vorn::Testing::HaveProgram("ffmpeg"))
        GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    const Walk& walk = GetParam();
    const Vorn::Testing::OwnDisplay display("1280x720x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    TempDir dir("tamsek-tutorial-reach");
    Vorn::Testing::WriteBytes(dir / "s.ini", "crt=0\nmsaa_samples=0\nframe_limit=30\n");
    const std::string layout = (dir / "layout.json").string();
    ProcessOptions options;
    options.env["DISPLAY"] = display.Name();
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.workingDir = Vorn::Testing::SourceDir();
    ChildProcess vorn({VORN_EXE, "--game", "tamsek", "--window-size", "1280x720", "--frames", "1000000", "--level",
                       "shifts/tutorial.lua", "--ui-screen", "play", "--settings-file", (dir / "s.ini").string(),
                       "--save-file", (dir / "c.ini").string(), "--game-arg", "tamsek.layout-json=" + layout},
                      options);
    std::string out;
    ASSERT_TRUE(Vorn::Testing::WaitForLine(vorn, "[loading] wall cleared", out)) << out;
    ASSERT_FALSE(Vorn::Testing::FocusWindowOf(display.Name(), vorn.Pid(), true).empty());
    int shots = 0;
    const auto grab = [&] {
        const std::string file = (dir / ("s" + std::to_string(shots++) + ".ppm")).string();
        Vorn::Testing::GrabDisplay(display.Name(), "1280x720", file);
        return Vorn::Testing::ReadScreenshot(file);
    };
    const auto key = [&](const std::string& how, const std::pair<std::string, std::string>& keys) {
        std::vector<std::string> args{how, keys.first};
        if (!keys.second.empty()) args.push_back(keys.second);
        Vorn::Testing::Xdotool(display.Name(), args);
    };
    // The day opens with its story scene; Escape skips it to the first lesson, whose panel spans
    // the top. A second Escape would open the pause menu, so it is sent again only while no panel
    // has come after a long wait.
    const auto lesson = [](const Screenshot& s) {
        if (s.width < 1280) return false;
        int n = 0;
        for (int y = 30; y < 90; y += 2)
            for (int x = 340; x < 940; x += 4) n += Vorn::Testing::NearRgb(s.At(x, y), 0x87AC95, 12);
        return n > 2500;
    };
    Sleep(2000);
    bool skipped = false;
    for (int attempt = 0; attempt < 3 && !skipped; ++attempt) {
        Vorn::Testing::Xdotool(display.Name(), {"keydown", "Escape"});
        Sleep(200);
        Vorn::Testing::Xdotool(display.Name(), {"keyup", "Escape"});
        for (int look = 0; look < 30 && !skipped; ++look) {
            Sleep(500);
            skipped = lesson(grab());
        }
    }
    ASSERT_TRUE(skipped) << "Escape did not skip the opening scene to the first lesson";
    Sleep(1000);

    // Walks that end against a station are held long enough for a slow frame rate (the run steps
    // 1/60 s a frame, so a starved window walks less in the same time; ctest runs this one alone).
    for (const auto& keys : walk.approach) {
        key("keydown", keys);
        Sleep(15000);
        key("keyup", keys);
        Sleep(800);
    }
    // The step: short taps (a run with --frames walks on the fixed step, 1/60 s a frame, and the
    // settings cap the frame rate at 30) until the chef's figure is seen to turn or 40 taps are
    // sent, so the chef moves by a few centimetres whatever the machine's speed. The second key is let go first, so a
    // frame between the two releases still faces the chef into the row.
    const int fx = int(std::lround(692 + (walk.stopY - 1.3f) * 40.3f)), fy = int(std::lround(235 + (walk.stopY - 1.3f) * 28.5f));
    const int box[4] = {fx - 18, fy - 70, fx + 18, fy - 15};
    Screenshot before = grab();
    int idle = 0;
    for (int i = 0; i < 3; ++i) {
        Sleep(300);
        const Screenshot again = grab();
        idle = std::max(idle, Changed(before, again, box[0], box[1], box[2], box[3]));
        before = again;
    }
    int seen = 0;
    for (int tap = 0; tap < 40 && seen <= idle + 40; ++tap) {
        key("keydown", walk.step);
        Sleep(25);
        Vorn::Testing::Xdotool(display.Name(), {"keyup", walk.step.second, walk.step.first});
        Sleep(150);
        if (tap % 4 == 3) seen = Changed(before, grab(), box[0], box[1], box[2], box[3]);
    }
    Sleep(1000);
    Vorn::Testing::Xdotool(display.Name(), {"keydown", "e"});
    Sleep(150);
    Vorn::Testing::Xdotool(display.Name(), {"keyup", "e"});
    Sleep(2500);
    ASSERT_EQ(::kill(vorn.Pid(), SIGTERM), 0);
    out += vorn.ReadToEnd();
    vorn.Stop(0);

    const std::vector<Placed> stations = ReadStations(Vorn::Testing::ReadBytes(layout));
    const ChefLine chef = ReadChef(out);
    ASSERT_TRUE(chef.found) << out;
    ASSERT_GE(stations.size(), 3u) << out;
    // The west row: tin, kettle and cups 1 m apart, facing east, the chef against their fronts.
    ASSERT_EQ(stations[0].id, "pantry_tea");
    ASSERT_EQ(stations[1].id, "kettle");
    ASSERT_EQ(stations[2].id, "rack_cups");
    EXPECT_NEAR(chef.x, 1.3f, 0.03f) << out;
    // Passing the counter's rounded corner, or a slow frame between the approach's two key
    // releases, may leave the chef a centimetre or two past where the approach stops.
    EXPECT_LE(chef.y, walk.stopY + 0.04f) << "the step took the chef the wrong way along the row";
    // Which station's front holds the chef; within 0.1 m of an edge either neighbour will do.
    std::vector<int> fronts;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(chef.y - stations[size_t(i)].y) <= 0.6f) fronts.push_back(i);
    ASSERT_FALSE(fronts.empty()) << "the step left the row: y " << chef.y;
    bool inFront = false;
    for (const int i : fronts) inFront = inFront || chef.target == i;
    EXPECT_TRUE(inFront) << walk.name << ": the chef at y " << chef.y << " reaches " << chef.target << "\n" << out;
    bool named = false;
    for (const int i : fronts) named = named || stations[size_t(i)].id == walk.station;
    EXPECT_TRUE(named) << "the step took the chef away from " << walk.station << ": y " << chef.y;
    // E at the tin takes leaves and at the cup rack a cup; empty hands take nothing from the
    // kettle or the counter.
    if (chef.target == 0 || chef.target == 2) EXPECT_GE(chef.carried, 0) << out;
    else EXPECT_EQ(chef.carried, -1) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Row, TutorialReachE2E,
    ::testing::Values(
        // Up-left to the counter's front, then up-right to the tin's front, 0.3 m from its corner
        // end; the step goes on up-left, toward the corner.
        Walk{"tin", {{"w", "a"}, {"w", "d"}}, 1.3f, {"w", "a"}, "pantry_tea"},
        // Up-right from the start to the cup rack's front, 0.3 m from the kettle; the step goes on
        // up-left, toward the kettle.
        Walk{"cups", {{"w", "d"}}, 3.2f, {"w", "a"}, "rack_cups"}),
    [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

}  // namespace
