// The courier riding by itself through the built vorn: the whole chapter at the rider's own
// speed, the same ride at any window size, and the ride online with its message counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestRelay.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ProcessResult;

namespace {

std::vector<std::string> Args(std::vector<std::string> args, const std::string& start = "route") {
    std::vector<std::string> all{"--game", "ferrant", "--hidden", "--no-crash-upload", "--game-arg",
                                 "ferrant.start=" + start, "--game-arg", "ferrant.autoplay=1"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// The game's own lines ("FERRANT: ..." and "FERRANT stats: ..."), in order.
std::string GameLines(const std::string& out) {
    std::string lines;
    for (size_t at = out.find("FERRANT"); at != std::string::npos; at = out.find("FERRANT", at + 1))
        if (at == 0 || out[at - 1] == '\n') lines += out.substr(at, out.find('\n', at) - at) + "\n";
    return lines;
}

// What bounds a failing online run: the wait for it, never the run's own game clock.
constexpr int kFailAfterMs = 120000;

// The first line of a running vorn that starts with the prefix ("" when none comes before the run
// ends or the time-out).
std::string AwaitLine(Vorn::Testing::ChildProcess& process, const std::string& prefix) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFailAfterMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        const std::string line = process.ReadLine(static_cast<int>(left.count()));
        if (line.rfind(prefix, 0) == 0) return line;
        if (process.Finished()) return "";
    }
}

// The number after " <key>=" in the line, -1 when it is not there.
int Count(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 2);
}

}  // namespace

// 1,800 frames are 30 s of ride: both routes of the chapter end with every door reached and the
// courier rides on from the first results to the second route instead of the Newsstand. The
// frames are the clock of a hidden run, so any window and any load give the same lines. Each
// screen leaves its picture in the shots folder.
TEST(FerrantRideE2E, AutoplayRidesTheWholeChapterTheSameAtAnyWindowSizeAndLoad) {
    std::string first;
    for (const std::string size : {"320x180", "640x360"}) {
        Vorn::Testing::TempDir shots("ferrant-ride");
        // The second ride runs beside busy threads, so its frames come slower and less evenly.
        std::atomic<bool> busy{size != "320x180"};
        std::vector<std::thread> hogs;
        for (int i = 0; i < 2 && busy; ++i)
            hogs.emplace_back([&busy] {
                for (volatile unsigned spin = 0; busy.load(std::memory_order_relaxed);) spin = spin + 1;
            });
        const ProcessResult r = Vorn::Testing::RunVorn(
            Args({"--frames", "1800", "--window-size", size, "--game-arg", "ferrant.shots=" + shots.Path().string()}));
        busy = false;
        for (std::thread& hog : hogs) hog.join();
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string header = "P6\n" + size.substr(0, size.find('x')) + " " + size.substr(size.find('x') + 1);
        for (const char* screen : {"route.ppm", "results.ppm"})
            EXPECT_EQ(Vorn::Testing::ReadBytes(shots / screen).rfind(header + "\n255\n", 0), 0u) << screen;
        const std::string lines = GameLines(r.out);
        EXPECT_EQ(lines,
                  "FERRANT: route harbour done: 3 of 3 drops in 7.10 s\n"
                  "FERRANT: route market done: 5 of 5 drops in 18.50 s\n"
                  "FERRANT stats: deliveries=8 routes=2 screen=results loads=1\n")
            << size;
        if (first.empty()) first = lines;
        EXPECT_EQ(lines, first) << size;
    }
}

// The route's name (gold) and its time bar (green) keep clear of each other in small and large
// windows: the bar goes beside the name when it fits and under it when it does not.
TEST(FerrantRideE2E, TheRouteNameAndTimeBarNeverOverlap) {
    for (const std::string size : {"320x180", "640x360", "1280x720"}) {
        Vorn::Testing::TempDir dir("ferrant-ride");
        const ProcessResult r =
            Vorn::Testing::RunVorn(Args({"--frames", "60", "--window-size", size, "--screenshot", (dir / "s.ppm").string()}));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Vorn::Testing::Screenshot shot = Vorn::Testing::ReadScreenshot(dir / "s.ppm");
        ASSERT_FALSE(shot.pixels.empty()) << size;
        struct Box {
            int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
            void Add(int x, int y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
        } name, bar;
        auto near = [](uint32_t c, uint32_t want) {
            for (int shift : {16, 8, 0})
                if (std::abs(int(c >> shift & 0xFF) - int(want >> shift & 0xFF)) > 12) return false;
            return true;
        };
        for (int y = 0; y < shot.height / 4; ++y)
            for (int x = 0; x < shot.width; ++x) {
                if (near(shot.At(x, y), 0xF2C94C)) name.Add(x, y);
                if (shot.At(x, y) == 0x5CC46A) bar.Add(x, y);
            }
        ASSERT_GE(name.x1, 0) << size;
        ASSERT_GE(bar.x1, 0) << size;
        const bool apart = name.x1 < bar.x0 || bar.x1 < name.x0 || name.y1 < bar.y0 || bar.y1 < name.y0;
        EXPECT_TRUE(apart) << size << ": name " << name.x0 << "-" << name.x1 << " x " << name.y0 << "-" << name.y1
                           << ", bar " << bar.x0 << "-" << bar.x1 << " x " << bar.y0 << "-" << bar.y1;
    }
}

// Online, both sides trade pings through a loopback relay (port 0) while they ride, or while
// the Rooms screen shows the messages too; each stats line counts what came in and went out,
// which is what ends the run. A hidden run's game clock is no measure of how long the other side
// takes to come, so neither run ends by the smoke run's own 30 s.
TEST(FerrantRideE2E, OnlineRunsCountTheMessagesInTheirStats) {
    for (const char* start : {"route", "rooms"}) {
        Vorn::Testing::TestRelay relay;
        Vorn::Testing::TempDir dir("ferrant-ride");
        Vorn::Testing::ProcessOptions options;
        options.workingDir = Vorn::Testing::SourceDir();
        options.env["LOCALAPPDATA"] = Vorn::Testing::ScratchDataFolder().string();
        options.timeoutMs = kFailAfterMs;
        const std::string net = "ferrant.relay=" + relay.Address();
        std::vector<std::string> hostArgs = Args({"--save-file", (dir / "h.txt").string(), "--game-arg", "ferrant.net=host",
                                                  "--game-arg", net, "--game-arg", "ferrant.net_until=pings"},
                                                 start);
        hostArgs.insert(hostArgs.begin(), VORN_EXE);
        Vorn::Testing::ChildProcess host(hostArgs, options);
        const std::string code = AwaitLine(host, "FERRANT: room ").substr(std::string("FERRANT: room ").size());
        ASSERT_EQ(code.size(), 6u);
        const ProcessResult guest = Vorn::Testing::RunVorn(
            Args({"--save-file", (dir / "g.txt").string(), "--game-arg", "ferrant.net=join:" + code, "--game-arg", net,
                  "--game-arg", "ferrant.net_until=pings"},
                 start),
            options);
        ASSERT_EQ(guest.exitCode, 0) << guest.err;
        const std::string hostStats = AwaitLine(host, "FERRANT stats: ");
        const size_t at = guest.out.rfind("\nFERRANT stats: ");
        const std::string guestStats =
            at == std::string::npos ? "" : guest.out.substr(at + 1, guest.out.find('\n', at + 1) - at - 1);
        for (const std::string& stats : {hostStats, guestStats}) {
            EXPECT_EQ(Count(stats, "peers"), 1) << start << ": " << stats;
            EXPECT_GE(Count(stats, "received"), 3) << start << ": " << stats;
            EXPECT_GE(Count(stats, "sent"), 6) << start << ": " << stats;
        }
    }
}
