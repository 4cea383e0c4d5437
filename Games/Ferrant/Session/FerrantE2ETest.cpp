// The built vorn running the game's own scripts, hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;

namespace {

ProcessResult Ferrant(std::vector<std::string> args) {
    std::vector<std::string> all{"--game", "ferrant", "--hidden", "--no-crash-upload"};
    all.insert(all.end(), args.begin(), args.end());
    return RunVorn(all);
}

// The last line that starts with the text, without its line feed.
std::string LineStarting(const std::string& out, const std::string& start) {
    std::string found;
    for (size_t at = out.find(start); at != std::string::npos; at = out.find(start, at + 1))
        if (at == 0 || out[at - 1] == '\n') found = out.substr(at, out.find('\n', at) - at);
    return found;
}

}  // namespace

TEST(FerrantE2E, PlainRunReportsItsScriptsAndStats) {
    const ProcessResult r = Ferrant({"--frames", "300"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Ferrant ready: Ferrant on Vorn 0.5.0, 18 scripts"), std::string::npos) << r.out;
    EXPECT_EQ(LineStarting(r.out, "FERRANT stats: "), "FERRANT stats: deliveries=0 routes=0 screen=newsstand loads=1");
}

// The Newsstand is pixel art at four times its 320 x 180 in a 1280 x 720 window: away from the
// interface every 4 x 4 block of the shot is one colour.
TEST(FerrantE2E, NewsstandIsPixelArtAtAWholeScale) {
    Vorn::Testing::TempDir shots("ferrant-e2e");
    const std::string shot = (shots / "s.ppm").string();
    const ProcessResult r = Ferrant({"--frames", "120", "--window-size", "1280x720", "--screenshot", shot,
                                     "--game-arg", "ferrant.hitch=0.001"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("FERRANT hitch frame "), std::string::npos);
    const std::string hitch = LineStarting(r.out, "FERRANT hitch frame 1: ");
    EXPECT_NE(hitch.find("; pictures "), std::string::npos) << hitch;
    EXPECT_NE(hitch.find("newsstand*"), std::string::npos) << "drawn before any warm-up: decoded on the spot";

    const std::string ppm = Vorn::Testing::ReadBytes(shot);
    const std::string header = "P6\n1280 720\n255\n";
    ASSERT_EQ(ppm.rfind(header, 0), 0u);
    const unsigned char* px = reinterpret_cast<const unsigned char*>(ppm.data() + header.size());
    ASSERT_EQ(ppm.size(), header.size() + size_t(1280) * 720 * 3);
    auto at = [&](int x, int y) { return px + (size_t(y) * 1280 + x) * 3; };
    int odd = 0, colours = 0;
    std::vector<int> seen;
    for (int by = 0; by < 720; by += 4)
        for (int bx = 0; bx < 736; bx += 4) {  // the menu starts right of this
            const unsigned char* first = at(bx, by);
            for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x) odd += std::memcmp(at(x, y), first, 3) != 0;
            const int rgb = first[0] << 16 | first[1] << 8 | first[2];
            if (std::find(seen.begin(), seen.end(), rgb) == seen.end()) seen.push_back(rgb);
        }
    colours = int(seen.size());
    EXPECT_EQ(odd, 0);
    EXPECT_GT(colours, 12) << "the picture, not a plain fill";
}

// The Newsstand's menu is laid out in the picture's frame: in a window the picture does not fill
// (shown at the largest whole factor that fits), the black letterbox around it stays black, and
// the menu, its selected row in the route's orange, is drawn inside.
TEST(FerrantE2E, NewsstandMenuStaysInsideThePicture) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1248, 656}, Size{700, 400}, Size{500, 300}, Size{1280, 720}, Size{640, 360}}) {
        const std::string name = std::to_string(size.w) + "x" + std::to_string(size.h);
        SCOPED_TRACE(name);
        Vorn::Testing::TempDir shots("ferrant-e2e");
        const std::string shot = (shots / "s.ppm").string();
        const ProcessResult r = Ferrant({"--frames", "30", "--window-size", name, "--screenshot", shot});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string ppm = Vorn::Testing::ReadBytes(shot);
        const std::string header = "P6\n" + std::to_string(size.w) + " " + std::to_string(size.h) + "\n255\n";
        ASSERT_EQ(ppm.rfind(header, 0), 0u);
        ASSERT_EQ(ppm.size(), header.size() + size_t(size.w) * size_t(size.h) * 3);
        const unsigned char* px = reinterpret_cast<const unsigned char*>(ppm.data() + header.size());
        const int f = std::max(1, std::min(size.w / 320, size.h / 180));
        const int x0 = (size.w - 320 * f) / 2, y0 = (size.h - 180 * f) / 2;
        int outside = 0, orange = 0;
        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
                const unsigned char* p = px + (size_t(y) * size_t(size.w) + size_t(x)) * 3;
                const bool in = x >= x0 && x < x0 + 320 * f && y >= y0 && y < y0 + 180 * f;
                if (!in && (p[0] | p[1] | p[2]) != 0) ++outside;
                if (in && p[0] == 0xe8 && p[1] == 0xa3 && p[2] == 0x3c) ++orange;
            }
        EXPECT_EQ(outside, 0) << "pixels drawn in the letterbox";
        EXPECT_GT(orange, 20 * f * f) << "the selected row";
    }
}

TEST(FerrantE2E, CrashCardShotThenRecovery) {
    Vorn::Testing::TempDir shots("ferrant-e2e");
    const std::string folder = (shots / "not/yet").string();
    const ProcessResult r = Ferrant({"--frames", "40", "--game-arg", "ferrant.test_crash=frame", "--game-arg",
                                     "ferrant.shots=" + folder, "--game-arg", "ferrant.test_recover=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string ppm = Vorn::Testing::ReadBytes(folder + "/crash_card.ppm");
    EXPECT_EQ(ppm.rfind("P6\n1280 720\n255\n", 0), 0u);
    EXPECT_NE(r.err.find("test crash in frame"), std::string::npos);
    EXPECT_NE(r.out.find("FERRANT scripts reloaded ("), std::string::npos) << r.out;
    EXPECT_EQ(LineStarting(r.out, "FERRANT stats: "), "FERRANT stats: deliveries=0 routes=0 screen=newsstand loads=2");
}

// A runaway frame, in Lua or inside the pattern matcher, meets the hook's budget.
TEST(FerrantE2E, RunawayFrameReachesTheCardAndTheRunEnds) {
    for (const char* runaway : {"loop", "pattern"}) {
        SCOPED_TRACE(runaway);
        const auto t0 = std::chrono::steady_clock::now();
        const ProcessResult r = Ferrant({"--frames", "20", "--game-arg", std::string("ferrant.test_crash=") + runaway});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_LT(seconds, 60.0);  // a hang would run into the child's time limit
        EXPECT_NE(r.err.find("Lua instruction budget exceeded"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("\nFERRANT stats:\n"), std::string::npos) << "no stats from crashed scripts";
    }
}

TEST(FerrantE2E, FailingLoadFailsTheStart) {
    const ProcessResult r = Ferrant({"--frames", "5", "--game-arg", "ferrant.test_crash=load"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Ferrant's scripts ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("main.lua:5: test crash in load"), std::string::npos) << r.err;
}

// The street in 3D: its first frame loads the kiosk model, the courier figure and the street
// mesh; the shot shows the fogged sky at the top and the courier in front of the street.
TEST(FerrantE2E, StreetViewLoadsItsModelsFiguresAndMeshes) {
    Vorn::Testing::TempDir shots("ferrant-e2e");
    const std::string shot = (shots / "s.ppm").string();
    const ProcessResult r = Ferrant({"--frames", "180", "--window-size", "1280x720", "--screenshot", shot,
                                     "--game-arg", "ferrant.start=street", "--game-arg", "ferrant.hitch=0.001"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string loads;
    for (size_t at = r.out.find("FERRANT hitch frame "); at != std::string::npos;
         at = r.out.find("FERRANT hitch frame ", at + 1))
        loads += r.out.substr(at, r.out.find('\n', at) - at) + "\n";
    EXPECT_NE(loads.find("; models 1 ("), std::string::npos) << loads;
    EXPECT_NE(loads.find("kiosk)"), std::string::npos) << loads;
    EXPECT_NE(loads.find("; figures 1 ("), std::string::npos) << loads;
    EXPECT_NE(loads.find("courier_rig)"), std::string::npos) << loads;
    EXPECT_NE(loads.find("; meshes "), std::string::npos) << loads;
    EXPECT_NE(r.out.find("Completed 180 frames without OpenGL errors"), std::string::npos) << r.out;

    const std::string ppm = Vorn::Testing::ReadBytes(shot);
    const std::string header = "P6\n1280 720\n255\n";
    ASSERT_EQ(ppm.rfind(header, 0), 0u);
    ASSERT_EQ(ppm.size(), header.size() + size_t(1280) * 720 * 3);
    const unsigned char* px = reinterpret_cast<const unsigned char*>(ppm.data() + header.size());
    auto rgb = [&](int x, int y) {
        const unsigned char* p = px + (size_t(y) * 1280 + x) * 3;
        return p[0] << 16 | p[1] << 8 | p[2];
    };
    EXPECT_EQ(rgb(640, 100), 0x9AD0E8) << "the sky";
    // The courier's blue jacket somewhere in the middle third of the view.
    int jacket = 0;
    for (int y = 240; y < 480; y += 2)
        for (int x = 400; x < 880; x += 2) {
            const int c = rgb(x, y), r8 = c >> 16, g8 = (c >> 8) & 0xFF, b8 = c & 0xFF;
            jacket += b8 > 120 && b8 > r8 + 60 && b8 > g8 + 40;
        }
    EXPECT_GT(jacket, 50);
}

// A route left to run out of time ends on the results screen, which says so in words: the
// headline above the ring in the ring's red, the time inside it and the parcel count and the way
// back under the squares, all inside the window. Before, the screen had only the shapes, so these
// bands were bare background.
TEST(FerrantE2E, ResultsOutOfTimeSayItInWords) {
    Vorn::Testing::TempDir dir("ferrant-e2e");
    // No glyph budget: under load the words would otherwise go to the worker thread and miss the shot.
    const ProcessResult r = Ferrant({"--frames", "3660", "--window-size", "640x360", "--game-arg", "ferrant.start=route",
                                     "--game-arg", "ferrant.glyph_budget=0",
                                     "--save-file", (dir / "save.txt").string(), "--screenshot",
                                     (dir / "s.ppm").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("FERRANT: route harbour out of time: 0 of 3 drops in 60.00 s"), std::string::npos) << r.out;
    EXPECT_EQ(LineStarting(r.out, "FERRANT stats: "), "FERRANT stats: deliveries=0 routes=0 screen=results loads=1");
    const Vorn::Testing::Screenshot shot = Vorn::Testing::ReadScreenshot(dir / "s.ppm");
    ASSERT_EQ(shot.width, 640);
    const int s = 360;
    const double ringY = 360 * 0.4, ringOuter = s * 0.16, ringInner = s * 0.1, squaresEnd = 360 * 0.7 + s * 0.07;
    int headline = 0, inRing = 0, below = 0, atEdge = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint32_t c = shot.At(x, y);
            const bool red = Vorn::Testing::NearRgb(c, 0xE05A4A, 40), light = Vorn::Testing::NearRgb(c, 0xF0F0E8, 40);
            const double d = std::hypot(x - 320.0, y - ringY);
            if (y < ringY - ringOuter - 2 && red) ++headline;
            if (d < ringInner - 2 && light) ++inRing;
            if (y > squaresEnd + 2 && light) ++below;
            if ((red || light) && (x < 4 || x >= shot.width - 4)) ++atEdge;
        }
    EXPECT_GT(headline, 150) << "\"Out of time\" above the ring";
    EXPECT_GT(inRing, 40) << "the time inside the ring";
    EXPECT_GT(below, 300) << "the parcels and the way back under the squares";
    EXPECT_EQ(atEdge, 0) << "the words stay inside the window";
}
