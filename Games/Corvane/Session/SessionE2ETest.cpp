// `vorn --game corvane` runs the rooftop game hidden and its screenshot shows the town: sky
// above, a lit and fogged town below.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Testing/FrameCpuFile.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(CorvaneRun, HiddenRunReadiesTheCourseAndShowsTheTown) {
    TempDir dir("corvane-run");
    const std::string shot = (dir / "s.ppm").string();
    const auto run = RunVorn({"--game", "corvane", "--hidden", "--frames", "20", "--screenshot", shot,
                              "--save-file", (dir / "records.txt").string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("Corvane / Harbour Courtyard ready: ZOFTR: Corvane on Vorn 0.5.0 \xE2\x80\x94 "));
    EXPECT_THAT(run.out, HasSubstr(" blocks, Plenx System Wall + Extended Parkour\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("not built yet")));
    // The stations and the boss theme open from the game folder.
    EXPECT_THAT(run.out, Not(HasSubstr("Corvane radio open warning (")));
    EXPECT_THAT(run.out, Not(HasSubstr("Corvane boss music open warning: ")));
    EXPECT_THAT(run.out, HasSubstr("Completed 20 frames without OpenGL errors."));

    const std::string ppm = ReadBytes(shot);
    std::istringstream header(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    header >> magic >> w >> h >> max;
    ASSERT_EQ(magic, "P6");
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    ASSERT_EQ(ppm.size(), start + static_cast<size_t>(w) * h * 3);
    std::set<int> colours;
    double top[3] = {0, 0, 0}, bottom[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(ppm.data()) + start + (size_t(y) * w + x) * 3;
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            double* half = y < h / 2 ? top : bottom;  // rows run from the top
            for (int c = 0; c < 3; ++c) half[c] += p[c];
        }
    EXPECT_GT(colours.size(), 60u);
    const double n = double(w) * (h / 2);
    double difference = 0;
    for (int c = 0; c < 3; ++c) difference += std::abs(top[c] - bottom[c]) / n;
    EXPECT_GT(difference, 12.0);
}

// A player's first start (an empty shader cache): the driver builds the draw code of what the
// first frame draws, and the frames after it meet the same state, so none of them costs the main
// thread much more than the run's median frame (one built its code anew for 15 times that).
TEST(CorvaneRun, FirstStartsFramesAfterTheFirstBuildNoDrawCode) {
    TempDir dir("corvane-first-frames");
    Vorn::Testing::ProcessOptions options;
    options.env["MESA_SHADER_CACHE_DIR"] = (dir / "shader-cache").string();
    options.env["VORN_BENCH_FRAME_CPU"] = (dir / "cpu.csv").string();
    const auto run = RunVorn({"--game", "corvane", "--hidden", "--frames", "31", "--save-file",
                              (dir / "records.txt").string()}, options);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const Vorn::Testing::FrameCpu rows = Vorn::Testing::ReadFrameCpu(dir / "cpu.csv");
    ASSERT_EQ(rows.cpuMs.size(), 30u) << "a row a frame after the first";
    // Headroom for a loaded machine: the fault read 15x.
    EXPECT_LT(Vorn::Testing::LongestOverMedian(rows.cpuMs), 5.0) << "second frame " << rows.cpuMs[0] << " ms";
}

// Later starts (the shader cache kept): the driver takes some 10 MiB of heap for each frame's scene
// and frees it within the frame. When the freed top of the heap went back to the kernel, the next
// frame had it mapped and zeroed anew (five huge pages where malloc asks for them, some 1,700
// pages of 4 KiB where it does not), and at random one of those frames cost up to 3.8 times the
// median. That came once the cache held all the start needs (a start that still builds some draw
// code has its heap's bounds raised by the compiler's large blocks), so four later starts are run
// after the first; the median frame of each now takes no fresh pages.
TEST(CorvaneRun, LaterStartsFramesMapNoFreshMemory) {
    TempDir dir("corvane-later-frames");
    Vorn::Testing::ProcessOptions options;
    options.env["MESA_SHADER_CACHE_DIR"] = (dir / "shader-cache").string();
    const std::vector<std::string> args = {"--game", "corvane", "--hidden", "--frames", "61", "--save-file",
                                           (dir / "records.txt").string()};
    const auto first = RunVorn(args, options);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    options.env["VORN_BENCH_FRAME_CPU"] = (dir / "cpu.csv").string();
    for (int start = 2; start <= 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const auto run = RunVorn(args, options);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const Vorn::Testing::FrameCpu rows = Vorn::Testing::ReadFrameCpu(dir / "cpu.csv");
        ASSERT_EQ(rows.minorFaults.size(), 60u) << "a row a frame after the first";
        std::vector<long> faults = rows.minorFaults;
        std::nth_element(faults.begin(), faults.begin() + 30, faults.end());
        EXPECT_LE(faults[30], 1) << "pages the median frame faulted in";
        // Headroom for a loaded machine.
        EXPECT_LT(Vorn::Testing::LongestOverMedian(rows.cpuMs), 5.0);
    }
}

// A course that is missing or fails to load is a message and exit 1: no crash report.
TEST(CorvaneRun, RefusedCoursesStopStartUpWithoutACrashReport) {
    namespace fs = std::filesystem;
    TempDir dir("corvane-refused");
    // An asset root of the checkout's files with a copy of the game's scripts and one broken course.
    const fs::path source = Vorn::Testing::SourceDir(), game = dir / "root/Games/Corvane";
    fs::create_directories(game);
    fs::create_directory_symlink(source / "Shaders", dir / "root/Shaders");
    for (const fs::directory_entry& e : fs::directory_iterator(source / "Games/Corvane")) {
        if (e.path().filename() == "Scripts") fs::copy(e.path(), game / "Scripts", fs::copy_options::recursive);
        else if (e.is_directory()) fs::create_directory_symlink(e.path(), game / e.path().filename());
        else fs::copy_file(e.path(), game / e.path().filename());
    }
    Vorn::Testing::WriteBytes(game / "Scripts/levels/broken.lua", "level = {\n");
    for (const char* course : {"nope.lua", "broken.lua"}) {
        SCOPED_TRACE(course);
        Vorn::Testing::ProcessOptions options;
        options.env["LOCALAPPDATA"] = (dir / "data").string();
        const auto run = RunVorn({"--game", "corvane", "--hidden", "--frames", "2", "--level", course, "--asset-root",
                                  (dir / "root").string()},
                                 options);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_THAT(run.err, HasSubstr("Vorn: "));
        EXPECT_THAT(run.err, HasSubstr(course));
        EXPECT_THAT(run.err, Not(HasSubstr("[CRASH ")));
        size_t reports = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir / "data", ec); !ec && it != fs::recursive_directory_iterator();
             ++it)
            reports += it->path().filename().string().rfind("crash_", 0) == 0;
        EXPECT_EQ(reports, 0u);
    }
}
