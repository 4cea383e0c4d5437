// End-to-end runs of the play mode: start-up, loading screen, frames, screenshots, profile,
// settings and the end of the run, under Xvfb.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;

namespace {

// The pixels are three bytes each, row after row from the top with no padding. A default Picture
// is 0 by 0 with no bytes, and At checks no bounds, so check the size before reading a pixel.
struct Picture {
    int width = 0, height = 0;
    std::string pixels;
    uint32_t At(int x, int y) const {  // from the top left
        // In a 320 wide picture At(160, 120) starts at byte (120 * 320 + 160) * 3 = 115680. The
        // cast makes the whole product size_t.
        const size_t i = (size_t(y) * width + x) * 3;
        // The uint8_t casts matter where char is signed: a byte such as 0xEB would otherwise widen
        // to a negative number and set the bits of the other channels. The result reads as
        // 0xRRGGBB, like the colour constants below.
        return uint32_t(uint8_t(pixels[i])) << 16 | uint32_t(uint8_t(pixels[i + 1])) << 8 | uint8_t(pixels[i + 2]);
    }
};

Picture ReadPpm(const std::filesystem::path& path) {
    const std::string bytes = ReadBytes(path);
    Picture p;
    int used = 0;
    // %n is not counted in sscanf's result, so 2 means both sizes were read. A header that breaks
    // off after them leaves used at 0, hence the second check. Either failure gives an empty
    // Picture.
    if (std::sscanf(bytes.c_str(), "P6\n%d %d\n255\n%n", &p.width, &p.height, &used) != 2 || used == 0) return {};
    p.pixels = bytes.substr(size_t(used));
    // A gtest ASSERT needs a function that returns void, so a wrong byte count is recorded here
    // and the picture is still handed back.
    EXPECT_EQ(p.pixels.size(), size_t(p.width) * p.height * 3) << path;
    return p;
}

// Compares channel by channel, because in the packed number one step of red already counts 65536.
// With tolerance 1, 0x283936 is near 0x273936 and 0x293936 is not. The int casts keep the
// differences signed; unsigned ones would wrap.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
    return true;
}

// Relative names such as s.ppm on a command line land in dir, where the tests then look for them.
// Runs that share a TempDir also share these files and the app data folder.
ProcessOptions In(const TempDir& dir) {
    ProcessOptions o;
    o.workingDir = dir.Path();  // a visible run's imgui.ini lands here, not in the checkout
    // Keeps the run away from the real user's settings; the hidden-run tests check what does or
    // does not appear below this folder.
    o.env["LOCALAPPDATA"] = (dir / "appdata").string();
    return o;
}

// Must match the full-screen rectangle in the fixture's script below. It is also the placeholder
// session's clear colour: 0.153, 0.224 and 0.212 of 255 round to 39, 57 and 54, which is 0x27,
// 0x39 and 0x36.
constexpr uint32_t kWall = 0x273936;

// The runs below test the frame loop, not the hub: their asset root is the checkout's engine
// files with a Launcher of two rectangles (the background and a bar in the lower left corner).
std::vector<std::string> WithRoot(const TempDir& dir, std::vector<std::string> args) {
    const std::filesystem::path root = dir / "root";
    // Tests that start two runs come here twice with the same dir. The second call must skip this
    // block, since making a symlink that already exists throws.
    if (!std::filesystem::exists(root)) {
        std::filesystem::create_directories(root);
        for (const char* folder : {"Shaders", "Brand"})
            std::filesystem::create_directory_symlink(Vorn::Testing::SourceDir() / folder, root / folder);
        // The bar covers x 16 to 199 and, in a 240 high window, rows 200 to 207 and on down to
        // 231. The pixel loops in the tests repeat these numbers, so change them together.
        Vorn::Testing::WriteBytes(root / "Games/Launcher/Scripts/main.lua",
                                  "return { frame = function() end, ui = function()\n"
                                  "  local w, h = host.screen()\n"
                                  "  ui.rect(0, 0, w, h, 0x273936)\n"
                                  "  ui.rect(16, h - 40, 184, 32, 0xEBE6D6)\n"
                                  "end }\n");
    }
    // args is the function's own copy, so a caller can pass the same list again and still get the
    // pair added just once.
    args.insert(args.end(), {"--asset-root", root.string()});
    return args;
}

TEST(PlayRunE2ETest, VisibleRunPrintsItsLinesWritesPictureAndProfile) {
    TempDir dir;
    const ProcessResult r = RunVorn(WithRoot(dir, {"--game", "Launcher", "--frames", "120", "--window-size", "320x240", "--screenshot",
                                     "s.ppm", "--profile", "p.csv", "--settings-file", "s.ini"}),
                                    In(dir));
    // An ASSERT, as the rest of the test reads output that a failed run may not have written.
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const char* order[] = {"[present] ",
                           "OpenGL: ",
                           "[loading] text renderer: ",
                           "[loading] interface setup: ",
                           "[loading] game: ",
                           "Launcher / Vorn Launcher ready: Vorn Launcher on Vorn 0.5.0, 1 scripts\n",
                           "[loading] post-process: ",
                           "Settings: s.ini | volume 25%\n",
                           "[loading] interface textures: ",
                           "[loading] finished in ",
                           "Display: windowed | 320x240 output | 320x240 internal | decorated=1 | msaa=0 | exclusive=0\n",
                           "[loading] wall cleared after ",
                           "Frame profile: p.csv (",
                           "Completed 120 frames without OpenGL errors.\n"};
    // Each search starts where the previous line was found, so the lines must come in this order
    // but others may stand between them. The entries have to differ from one another, or one line
    // of output could satisfy two.
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
        at = found;
    }

    const Picture shot = ReadPpm(dir / "s.ppm");
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 240);
    // The wall has fallen by the last frame: the session's own background everywhere.
    EXPECT_TRUE(Near(shot.At(160, 120), kWall, 1)) << std::hex << shot.At(160, 120);
    EXPECT_TRUE(Near(shot.At(0, 0), kWall, 1));
    // The fixture's scripts draw a bar in the lower left corner.
    int inked = 0;
    // The bar has 32 * 184 = 5888 pixels, so more than 50 is a loose bound. The background cannot
    // be counted by mistake: its red is 196 away from the bar's, far beyond the tolerance of 40.
    for (int y = shot.height - 40; y < shot.height - 8; ++y)
        for (int x = 16; x < 200; ++x) inked += Near(shot.At(x, y), 0xEBE6D6, 40) ? 1 : 0;
    EXPECT_GT(inked, 50) << "no bar in the corner";

    std::istringstream csv(ReadBytes(dir / "p.csv"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "frame,phase,airborne,shots,frame_ms,update_ms,render_ms,swap_ms");
    // The header is already taken off the stream, so this counts one row for each of the 120
    // frames.
    int rows = 0;
    while (std::getline(csv, line)) ++rows;
    EXPECT_EQ(rows, 120);
    EXPECT_TRUE(std::filesystem::exists(dir / "s.ini")) << "saved on the way in and out";
}

// The loading wall is gone by the game's first frame: a one-frame run's picture is the game's.
TEST(PlayRunE2ETest, FirstFrameShowsTheGameNotTheWall) {
    TempDir dir;
    const ProcessResult r = RunVorn(
        WithRoot(dir, {"--game", "Launcher", "--frames", "1", "--window-size", "320x240", "--screenshot", "s.ppm"}), In(dir));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The 0 is part of the check: a wall still up for even one frame would print another count.
    const size_t cleared = r.out.find("[loading] wall cleared after 0 frames (");
    ASSERT_NE(cleared, std::string::npos) << r.out;
    EXPECT_LT(cleared, r.out.find("Completed 1 frames")) << r.out;
    const Picture shot = ReadPpm(dir / "s.ppm");
    ASSERT_EQ(shot.width, 320);
    // Outside the fixture's bar, every pixel is the session's background: no badge, label or sticker.
    int covered = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const bool bar = x >= 16 && x < 200 && y >= shot.height - 40 && y < shot.height - 8;
            // Wrong pixels are summed and checked once, so a bad picture gives one failure instead
            // of up to 70912, the 76800 pixels less the bar's 5888.
            covered += !bar && !Near(shot.At(x, y), kWall, 1) ? 1 : 0;
        }
    EXPECT_EQ(covered, 0);
}

TEST(PlayRunE2ETest, HiddenRunWritesTheLoadingScreensFinalFrame) {
    TempDir dir;
    const ProcessResult r =
        RunVorn(WithRoot(dir, {"--hidden", "--game", "Launcher", "--frames", "2", "--window-size", "320x240", "--loading-screen", "w.ppm"}),
                In(dir));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // With a timing file the same part of the output gives the expected ticks instead, as the
    // timing file test shows.
    EXPECT_NE(r.out.find("first load"), std::string::npos) << "a hidden run keeps no timing file";
    const Picture wall = ReadPpm(dir / "w.ppm");
    ASSERT_EQ(wall.width, 320);
    ASSERT_EQ(wall.height, 240);
    EXPECT_TRUE(Near(wall.At(2, 2), kWall, 3) || Near(wall.At(2, 2), 0x3A4B47, 3)) << std::hex << wall.At(2, 2);
    // Row 115 is just above the middle of 240. The colour must differ from the wall by more than 3
    // in at least one channel, so a bare wall fails.
    EXPECT_FALSE(Near(wall.At(160, 115), kWall, 3)) << "the badge in the middle";
    EXPECT_FALSE(std::filesystem::exists(dir / "appdata/LAUNCHER")) << "no settings, no timing file";
}

TEST(PlayRunE2ETest, HiddenRunScreenshotShowsTheSessionsFrame) {
    TempDir dir;
    const ProcessResult r =
        RunVorn(WithRoot(dir, {"--hidden", "--game", "Launcher", "--frames", "1", "--window-size", "200x150", "--screenshot", "h.ppm"}),
                In(dir));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Completed 1 frames without OpenGL errors.\n"), std::string::npos);
    const Picture shot = ReadPpm(dir / "h.ppm");
    ASSERT_EQ(shot.width, 200);
    ASSERT_EQ(shot.height, 150);
    EXPECT_TRUE(Near(shot.At(100, 75), 0x273936, 1)) << "the scripts' background, no wall: " << std::hex
                                                       << shot.At(100, 75);
}

// Benchmarks ask for the main thread's processor time a frame; timing the OpenGL calls must not
// change the picture or the profile's columns.
TEST(PlayRunE2ETest, BenchmarkFrameCpuFileLeavesPictureAndProfileAlone) {
    TempDir dir;
    // The tag keeps the two runs' pictures and profiles apart in one folder. A failed ASSERT in
    // here leaves only the lambda, not the test.
    const auto run = [&](const std::string& tag, bool clocked) {
        ProcessOptions options = In(dir);
        // The variable's value is the path of the file to write.
        if (clocked) options.env["VORN_BENCH_FRAME_CPU"] = (dir / "cpu.csv").string();
        const ProcessResult r = RunVorn(WithRoot(dir, {"--hidden", "--game", "Launcher", "--frames", "30", "--window-size",
                                                       "200x150", "--screenshot", tag + ".ppm", "--profile", tag + ".csv"}),
                                        options);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    };
    run("plain", false);
    // Has to come before the clocked run, which writes cpu.csv into the same folder.
    ASSERT_FALSE(std::filesystem::exists(dir / "cpu.csv")) << "only when asked";
    run("clocked", true);
    // Compares whole files, so a single channel that is off by one fails.
    EXPECT_EQ(ReadBytes(dir / "plain.ppm"), ReadBytes(dir / "clocked.ppm"));
    const std::string profile = ReadBytes(dir / "clocked.csv");
    EXPECT_EQ(profile.substr(0, profile.find('\n')), "frame,phase,airborne,shots,frame_ms,update_ms,render_ms,swap_ms");

    std::istringstream csv(ReadBytes(dir / "cpu.csv"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "frame,cpu_ms,gl_ms,gl_calls,ui_submit_ms,own_ms,minor_faults,process_ms,shown_s,peak_kib");
    // Frames count from 0, so 30 frames give rows 1 to 29 and expected ends at 30. A skipped or
    // repeated row fails at the comparison in the loop.
    int expected = 1;  // the first frame resolves the entry points; the clock starts after it
    while (std::getline(csv, line)) {
        int frame = 0;
        long calls = 0, faults = -1;
        double cpu = 0, gl = 0, submit = 0, own = 0;
        // Reads the first seven of the ten columns; sscanf stops after its last conversion, so the
        // rest of the row is not checked.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%ld,%lf,%lf,%ld", &frame, &cpu, &gl, &calls, &submit, &own, &faults),
                  7)
            << line;
        EXPECT_GE(faults, 0) << line;
        EXPECT_EQ(frame, expected++);
        EXPECT_GT(calls, 0) << "the frame's draws are timed: " << line;
        EXPECT_GE(gl, 0.0) << line;
        // The three parts are shares of the frame's processor time, so they may not add up to more
        // than it. With own 1.00, gl 0.50 and submit 0.25, cpu must be at least 1.74.
        EXPECT_LE(own + gl + submit, cpu + 0.01) << line;
    }
    EXPECT_EQ(expected, 30);
}

TEST(PlayRunE2ETest, TimingFileBesideTheSettingsIsWrittenThenRead) {
    TempDir dir;
    // Both runs use this list and the same dir, so the second finds the file the first left in
    // cfg.
    const std::vector<std::string> args = {"--game", "Launcher", "--frames", "1", "--window-size", "320x240",
                                           "--settings-file", (dir / "cfg/s.ini").string()};
    const ProcessResult first = RunVorn(WithRoot(dir, args), In(dir));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find(" stickers, first load\n"), std::string::npos);
    const std::string timing = ReadBytes(dir / "cfg/loading.ini");
    // rfind with position 0 can match only at the start, which makes this a check of the file's
    // first bytes.
    ASSERT_EQ(timing.rfind("# Vorn loading screen: work units in the last full load\nticks=", 0), 0u) << timing;
    // Skips the 6 characters of "ticks="; the check above ensures they are there. Without digits
    // atoi gives 0, which fails the next line.
    const int ticks = std::atoi(timing.c_str() + timing.find("ticks=") + 6);
    EXPECT_GE(ticks, 6) << "five named steps and the finish";

    const ProcessResult second = RunVorn(WithRoot(dir, args), In(dir));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // The comma and the word around the number make it match whole, so 12 does not pass for 112.
    EXPECT_NE(second.out.find(", expecting " + std::to_string(ticks) + " ticks\n"), std::string::npos) << second.out;
}

TEST(PlayRunE2ETest, OpenGlErrorInTheLoopEndsTheRunWithExitCodeOne) {
    TempDir dir;
    const ProcessResult r = RunVorn(WithRoot(dir, {"--hidden", "--dev", "--game", "Launcher", "--frames", "5", "--window-size",
                                     "320x240", "--game-arg", "test.gl-error-frame=0"}),
                                    In(dir));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Vorn: OpenGL error during frame: 1280\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Completed"), std::string::npos);

    // The same hook without --dev must have no effect, so the run ends normally.
    const ProcessResult plain = RunVorn(WithRoot(dir, {"--hidden", "--game", "Launcher", "--frames", "2", "--window-size", "320x240",
                                         "--game-arg", "test.gl-error-frame=0"}),
                                        In(dir));
    EXPECT_EQ(plain.exitCode, 0) << "only development runs take the hook: " << plain.err;
}

TEST(PlayRunE2ETest, HiddenRunLeavesTheUsersSettingsAlone) {
    TempDir dir;
    const auto user = dir / "appdata/LAUNCHER/settings.ini";
    Vorn::Testing::WriteBytes(user, "volume=0.9\n");
    // The time is compared as well as the bytes, to catch a run that writes the same content back.
    const auto before = std::filesystem::last_write_time(user);
    const ProcessResult r =
        RunVorn(WithRoot(dir, {"--hidden", "--game", "Launcher", "--frames", "3", "--window-size", "320x240"}), In(dir));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadBytes(user), "volume=0.9\n");
    EXPECT_EQ(std::filesystem::last_write_time(user), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "appdata/LAUNCHER/loading.ini"));
    EXPECT_EQ(r.out.find("Settings: "), std::string::npos);
}

TEST(PlayRunE2ETest, ScriptedAndPausedModesRunToTheirEnd) {
    const std::vector<std::vector<std::string>> modes = {
        {"--benchmark", "--frames", "4", "--profile", "p.csv"},
        {"--hidden", "--show-ui", "--frames", "3"},
        {"--hidden", "--paused", "--frames", "3"},
        {"--hidden", "--demo-tour", "--frames", "3"},
    };
    for (const auto& mode : modes) {
        // A fresh folder for each mode, so no profile or settings carry over to the next.
        TempDir dir;
        std::vector<std::string> args = {"--game", "Launcher", "--window-size", "320x240"};
        args.insert(args.end(), mode.begin(), mode.end());
        const ProcessResult r = RunVorn(WithRoot(dir, args), In(dir));
        EXPECT_EQ(r.exitCode, 0) << mode[0] << r.err;
        EXPECT_NE(r.out.find("Completed "), std::string::npos) << mode[0];
        if (mode[0] == "--benchmark") {
            const std::string csv = ReadBytes(dir / "p.csv");
            // Frame 3 is the last of four. The leading newline ties the match to the start of a
            // row, so a row for frame 13 would not do.
            EXPECT_NE(csv.find("\n3,0,0,0,"), std::string::npos) << "phase 0 in the first 600 frames: " << csv;
        }
    }
}

TEST(PlayRunE2ETest, VisibleRunIsPacedToTheDisplaysFrameLimit) {
    TempDir dir;
    // With vsync off, the frame limit has to hold the frames back by itself.
    Vorn::Testing::WriteBytes(dir / "s.ini", "frame_limit=60\nvsync=0\n");
    const ProcessResult r = RunVorn(WithRoot(dir, {"--game", "Launcher", "--frames", "30", "--window-size", "320x240", "--settings-file",
                                     "s.ini", "--profile", "p.csv"}),
                                    In(dir));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream csv(ReadBytes(dir / "p.csv"));
    std::string line;
    std::getline(csv, line);
    int paced = 0, rows = 0;
    while (std::getline(csv, line)) {
        double frameMs = 0;
        // The starred fields are read but not counted, so 1 means that frame_ms, the fifth column,
        // was found.
        ASSERT_EQ(std::sscanf(line.c_str(), "%*d,%*d,%*d,%*d,%lf", &frameMs), 1) << line;
        ++rows;
        // A 60th of a second is 16.667 ms, so the bound leaves about 0.07 ms of slack.
        paced += frameMs >= 16.6;  // a busy machine may make frames longer, never shorter
    }
    EXPECT_EQ(rows, 30);
    EXPECT_EQ(paced, 30) << "no frame ends before its 60th of a second";
}

// Whether the run gets as far as its "Display: " line, printed in its first frame: the wait ends
// with that line or with the run, however long a busy machine takes to start it.
bool ReachesItsFrameLoop(Vorn::Testing::ChildProcess& child) {
    std::string out;
    return Vorn::Testing::WaitForLine(child, "Display: ", out);
}

TEST(PlayRunE2ETest, HugeFrameLimitStartsWithoutReservingIt) {
    for (bool profile : {false, true}) {
        TempDir dir;
        // ChildProcess gets the whole command line, program first, where RunVorn is given only the
        // arguments. Two billion still fits a 32-bit int.
        std::vector<std::string> argv = {VORN_EXE,   "--hidden",      "--game",  "Launcher", "--frames",
                                         "2000000000", "--window-size", "320x240", "--asset-root", SourceDir().string()};
        if (profile) argv.insert(argv.end(), {"--profile", (dir / "p.csv").string()});
        argv = WithRoot(dir, argv);
        ProcessOptions o = In(dir);
        Vorn::Testing::ChildProcess child(argv, o);
        const bool running = ReachesItsFrameLoop(child);
        // An EXPECT, so the child is stopped below even when this fails; it would not get through
        // its frames in any useful time.
        EXPECT_TRUE(running) << "profile " << profile;
        child.Stop(15);
    }
}


// Where the kernel gives huge pages only when asked, a run restarts itself once with malloc
// asking (in place: the same process); a value the player gave for it stands. (glibc cuts a
// list of several tunables apart in place in the environment /proc shows, so one is given here;
// the unit test has the lists.)
TEST(PlayRunE2ETest, ARunAsksForHugePagesWhereTheKernelWantsAskingAndKeepsThePlayersSay) {
    std::ifstream modeFile("/sys/kernel/mm/transparent_hugepage/enabled");
    // The kernel puts the active choice in brackets, as in "always [madvise] never". Without the
    // file mode stays empty, asks is false and the unset case expects no variable.
    std::string mode;
    std::getline(modeFile, mode);
    const bool asks = mode.find("[madvise]") != std::string::npos;
    // nullopt means the variable is absent, which is not the same as present but empty.
    const struct {
        std::optional<std::string> given;
        std::optional<std::string> seen;
    } cases[] = {
        {std::nullopt, asks ? std::optional<std::string>("glibc.malloc.hugetlb=1") : std::nullopt},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<std::string> argv = {VORN_EXE, "--hidden", "--game",        "Launcher",
                                         "--frames", "2000000000", "--window-size", "320x240"};
        argv = WithRoot(dir, argv);
        ProcessOptions o = In(dir);
        o.env["GLIBC_TUNABLES"] = c.given;
        Vorn::Testing::ChildProcess child(argv, o);
        const bool running = ReachesItsFrameLoop(child);
        ASSERT_TRUE(running) << c.given.value_or("unset");
        std::optional<std::string> seen;
        // This shows the environment the process was last started with, so it may be read only
        // after the frame loop is reached, when the restart is over. The restart keeps the process
        // id, so Pid still fits.
        std::ifstream environ("/proc/" + std::to_string(child.Pid()) + "/environ", std::ios::binary);
        // Entries end in a zero byte, not a newline. "GLIBC_TUNABLES=" is 15 characters long, and
        // seen stays empty if no entry starts with it.
        for (std::string entry; std::getline(environ, entry, '\0');)
            if (entry.rfind("GLIBC_TUNABLES=", 0) == 0) seen = entry.substr(15);
        EXPECT_EQ(seen, c.seen) << c.given.value_or("unset");
        std::ifstream comm("/proc/" + std::to_string(child.Pid()) + "/comm");
        std::string name;
        std::getline(comm, name);
        // The kernel keeps at most 15 characters of a process name, so the expected name is cut to
        // match.
        EXPECT_EQ(name, std::filesystem::path(VORN_EXE).filename().string().substr(0, 15)) << "the process keeps its name";
        child.Stop(15);
    }
}
}  // namespace
