// The Launcher as a player meets it: `vorn` with no game, its start screen, script failures
// at start-up and in the hooks, and the hand-over of a packaged program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "Engine/Online/Crash.h"
#include "Engine/Testing/FrameCpuFile.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Launcher/Library/LibraryTestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn::Testing;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::string pixels;
    uint32_t At(int x, int y) const {
        const size_t i = (size_t(y) * width + x) * 3;
        return uint32_t(uint8_t(pixels[i])) << 16 | uint32_t(uint8_t(pixels[i + 1])) << 8 | uint8_t(pixels[i + 2]);
    }
};

Picture ReadPpm(const fs::path& path) {
    const std::string bytes = ReadBytes(path);
    Picture p;
    int used = 0;
    if (std::sscanf(bytes.c_str(), "P6\n%d %d\n255\n%n", &p.width, &p.height, &used) != 2 || used == 0) return {};
    p.pixels = bytes.substr(size_t(used));
    return p;
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

ProcessOptions In(const TempDir& dir) {
    ProcessOptions o;
    o.workingDir = dir.Path();
    o.env["LOCALAPPDATA"] = (dir / "appdata").string();
    return o;
}

// An asset root of the engine's files and a Launcher whose main.lua the test writes.
fs::path FixtureRoot(const TempDir& dir, const std::string& mainLua) {
    const fs::path root = dir / "root";
    fs::create_directories(root / "Games/Launcher/Scripts");
    for (const char* folder : {"Shaders", "Brand"}) fs::create_directory_symlink(SourceDir() / folder, root / folder);
    fs::create_directory_symlink(SourceDir() / "Games/Launcher/Fonts", root / "Games/Launcher/Fonts");
    WriteBytes(root / "Games/Launcher/Scripts/main.lua", mainLua);
    return root;
}

std::vector<std::string> LuaReports(const TempDir& dir) {
    std::vector<std::string> kinds;
    const fs::path folder = dir / "appdata/Vorn/crashes";
    if (!fs::is_directory(folder)) return kinds;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".json") {
            const std::string json = ReadBytes(e.path());
            if (Vorn::Crash::JsonStringField(json, "kind") == "lua") kinds.push_back(json);
        }
    return kinds;
}

}  // namespace

TEST(LauncherE2E, NoGameShowsTheStartScreen) {
    TempDir dir;
    const fs::path home = dir / "home";
    const ProcessResult r = RunVorn({"--hidden", "--frames", "120", "--asset-root", SourceDir().string(), "--window-size",
                                     "640x400", "--screenshot", "s.ppm", "--game-arg", "launcher.home=" + home.string()},
                                    In(dir));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("LAUNCHER: games in " + home.string() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ready: Vorn Launcher on Vorn 0.5.0, 6 scripts\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nLAUNCHER stats: screen=library games=0 installed= jobs= signed_in=no\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.err.find("LAUNCHER scripts: "), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(home)) << "the home folder is made";

    const Picture shot = ReadPpm(dir / "s.ppm");
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 400);
    std::set<uint32_t> colours;
    for (int y = 0; y < shot.height; y += 3)
        for (int x = 0; x < shot.width; x += 3) colours.insert(shot.At(x, y) & 0xF0F0F0);
    EXPECT_GE(colours.size(), 6u) << "a drawn screen, not a cleared one";
    EXPECT_NE(shot.At(320, 200), shot.At(4, 4)) << "a card in the middle of the wall";
    EXPECT_NE(shot.At(4, 4), 0x273936u) << "the hub's wall, not the bare backdrop";
}

// A player's first start (an empty shader cache): the frame after the first brings the wall's
// dot tile and its first pattern fill, and the driver has built their draw code already, so no
// frame of the first second costs the main thread much more than the run's median frame (the
// second frame built it anew for 75 times that).
TEST(LauncherE2E, FirstStartsFramesBuildNoDrawCode) {
    TempDir dir;
    ProcessOptions options = In(dir);
    options.env["MESA_SHADER_CACHE_DIR"] = (dir / "shader-cache").string();
    options.env["VORN_BENCH_FRAME_CPU"] = (dir / "cpu.csv").string();
    const ProcessResult r = RunVorn({"--game", "launcher", "--hidden", "--frames", "61", "--window-size", "1280x720",
                                     "--game-arg", "launcher.home=" + (dir / "home").string()},
                                    options);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const FrameCpu rows = ReadFrameCpu(dir / "cpu.csv");
    ASSERT_EQ(rows.cpuMs.size(), 60u) << "a row a frame after the first";
    // Headroom for a loaded machine: the fault read 75x.
    EXPECT_LT(LongestOverMedian(rows.cpuMs), 6.0) << "second frame " << rows.cpuMs[0] << " ms";
}

// Start-up failures end the run with exit code 1; hook failures stop the scripts and the run
// goes on to its end.
TEST(LauncherE2E, ScriptFailuresAtStartAndInHooks) {
    struct Case {
        const char* name;
        std::string mainLua;
        int exitCode;
        std::string message;  // in standard error
    };
    const std::string budget = "Lua instruction budget exceeded";
    const std::vector<Case> cases = {
        {"function", "return function() end\n", 1, "main.lua: expected the file to return the launcher's table"},
        {"no ui", "return { frame = function() end }\n", 1, "main.lua: the table it returns needs frame and ui"},
        {"loop at load", "while true do end\n", 1, budget},
        {"failing frame", "return { ui = function() end,\n frame = function() error('boom') end }\n", 0,
         "LAUNCHER scripts: " },
        {"looping ui", "return { frame = function() end, ui = function() while true do end end }\n", 0,
         "LAUNCHER scripts: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path root = FixtureRoot(dir, c.mainLua);
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult r = RunVorn({"--hidden", "--frames", "5", "--no-crash-upload", "--asset-root", root.string(),
                                         "--window-size", "320x240", "--game-arg",
                                         "launcher.home=" + (dir / "home").string()},
                                        In(dir));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "no loop holds the run";
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.exitCode == 1) {
            EXPECT_NE(r.err.find("The launcher's scripts (Games/Launcher/Scripts): "), std::string::npos) << r.err;
            continue;
        }
        EXPECT_EQ(Count(r.err, "LAUNCHER scripts: "), 1) << r.err;
        EXPECT_NE(r.out.find("Completed 5 frames"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("LAUNCHER stats:\n"), std::string::npos) << "stopped scripts give no stats";
        const std::vector<std::string> reports = LuaReports(dir);
        ASSERT_EQ(reports.size(), 1u);
        if (std::string(c.name) == "failing frame") {
            EXPECT_NE(r.err.find("LAUNCHER scripts: main.lua:2: boom\n"), std::string::npos) << r.err;
            EXPECT_EQ(Vorn::Crash::JsonStringField(reports[0], "headline").find("stack traceback"), std::string::npos);
        } else {
            EXPECT_NE(r.err.find(budget), std::string::npos) << r.err;
        }
    }
}

// A packaged program (game.cfg beside it) hands the run to the launcher build it installed,
// with the game arguments in key order, and closes; launcher.stay=1 keeps it.
TEST(LauncherE2E, PackagedProgramHandsOverToItsInstalledBuild) {
    TempDir dir;
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    fs::copy_file(VORN_EXE, bin / "vorn");
    WriteBytes(bin / "game.cfg", "title=Vorn\n");
    const fs::path games = bin / "Library/games/launcher";
    const std::string program = "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$PWD/args.tmp\"\n"
                                "mv \"$PWD/args.tmp\" \"$PWD/args.txt\"\n";
    WriteBytes(games / "7/run.sh", program);
    ::chmod((games / "7/run.sh").c_str(), 0755);
    WriteBytes(games / "installed.txt", "build\tlauncher\t7\tnotes\trun.sh\tchannel\t\nfile\t" + std::string(64, 'a') +
                                            "\t" + std::to_string(program.size()) + "\trun.sh\n");

    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> argv = {(bin / "vorn").string(), "--hidden", "--frames", "30", "--asset-root",
                                         SourceDir().string(), "--window-size", "320x240"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return RunProcess(argv, In(dir));
    };

    const ProcessResult stay = run({"--game-arg", "launcher.stay=1"});
    ASSERT_EQ(stay.exitCode, 0) << stay.err;
    EXPECT_NE(stay.out.find("LAUNCHER: games in " + (bin / "Library").string() + "\n"), std::string::npos) << stay.out;
    EXPECT_EQ(stay.out.find("handed over"), std::string::npos) << stay.out;
    EXPECT_NE(stay.out.find("Completed 30 frames"), std::string::npos);

    const ProcessResult r = run({"--game-arg", "b=", "--game-arg", "a=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("LAUNCHER: handed over to build 7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Completed 1 frames"), std::string::npos) << "closed at its first frame: " << r.out;
    const fs::path recorded = games / "7/args.txt";
    // The build runs on after this program has closed: its file comes when it comes, however busy
    // the machine; the deadline only bounds a build that never writes it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(recorded) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadBytes(recorded), "--game-arg\na=1\n--game-arg\nb=\n");
}

// The hub's own scripts for 600 frames against the local web service: the catalogue's rows are
// drawn, the scripts never stop, and the stats line counts the service's games.
TEST(LauncherE2E, HubRunsAgainstTheLocalService) {
    LauncherTest::Server server;
    WriteBytes(server.Root() / "pages/catalog", "game\ttamsek\t3\tPim & Posy\tA kitchen co-op\n"
                                                "game\tnivo\t2\tHollowmere\tWinter camp\nnoise\n"
                                                "game\tlauncher\t5\tVorn Launcher\t\n");
    TempDir dir;
    const ProcessResult r = RunVorn({"--hidden", "--frames", "600", "--asset-root", SourceDir().string(), "--window-size",
                                     "900x560", "--screenshot", "s.ppm", "--game-arg",
                                     "launcher.home=" + (dir / "home").string(), "--game-arg",
                                     "launcher.server=" + server.Base(), "--game-arg", "launcher.browser=0"},
                                    In(dir));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("LAUNCHER scripts: "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\nLAUNCHER stats: screen=library games=2 installed= jobs= signed_in=no\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(server.Requests("/api/launcher/catalog").size(), 1u);
    EXPECT_GE(server.Requests("/api/launcher/builds/tamsek/3").size(), 1u) << "the install button asks for its size";

    // Two cream rows stand on the wall.
    const Picture shot = ReadPpm(dir / "s.ppm");
    ASSERT_EQ(shot.width, 900);
    int cream = 0;
    for (int y = 0; y < shot.height; y += 4)
        if (shot.At(300, y) == 0xF4EDDCu) ++cream;
    EXPECT_GE(cream, 20) << "the catalogue's rows";
}
