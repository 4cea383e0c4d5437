// `vorn --game veyl` end to end: the shipped game starts and runs, and broken asset roots stop
// start-up with the loader's message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Engine/Testing/FrameCpuFile.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Session/SessionFixture.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

ProcessResult Veyl(std::vector<std::string> args, const fs::path& root, const fs::path& data, bool hidden = true,
                   const std::map<std::string, std::string>& env = {}, const std::string& size = "320x180") {
    // A small window: a software renderer pays for every pixel of every frame.
    args.insert(args.begin(), {"--game", "veyl", "--window-size", size, "--asset-root", root.string()});
    if (hidden) args.insert(args.begin(), "--hidden");
    ProcessOptions options;
    options.env["LOCALAPPDATA"] = data.string();
    options.env["VORN_AUDIO"] = "null";
    for (const auto& [name, value] : env) options.env[name] = value;
    // Hundreds of fully rendered frames on a software rasteriser under load: allow for it.
    options.timeoutMs = 280000;
    return RunVorn(args, options);
}

// The crash reports written below the run's data folder.
int CrashReports(const fs::path& data) {
    int n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(data, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (it->path().filename().string().rfind("crash_", 0) == 0) ++n;
    return n;
}

TEST(VeylE2E, ShippedGameStartsAndRuns) {
    TempDir dir("veyl-e2e");
    const fs::path root = Vorn::Testing::SourceDir();
    ProcessResult r = Veyl({"--frames", "300", "--game-arg", "skip_boot=1"}, root, dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Veyl / Apartment ready: time loop tapes and a wall clock\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[veyl] Loaded rigged protagonist ("), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("[veyl]"), std::string::npos) << r.err;

    r = Veyl({"--frames", "3", "--game-arg", "scene=2"}, root, dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Veyl / Street ready: "), std::string::npos) << r.out;
}

// A shown window has sound: the mixer thread runs on the null sink and stops at exit.
TEST(VeylE2E, WindowedRunWithSound) {
    TempDir dir("veyl-e2e-sound");
    const ProcessResult r =
        Veyl({"--frames", "120", "--game-arg", "skip_boot=1"}, Vorn::Testing::SourceDir(), dir / "data", false);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Completed 120 frames"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("[veyl]"), std::string::npos) << r.err;
}

// The intro makes the scene's programs: no frame from the hand-off on waits on the driver
// compiling one, on a first start (Mesa's shader cache empty) or a later one (the cache kept). By
// the main thread's processor time a frame against the median of the scene's frames. The frames
// left out are the intro's first three quarters of a second here, which draw the scene's frame a
// stretch at a time under their pictures (NoIntroPictureWaitsOnTheDriver bounds them).
TEST(VeylE2E, NoFrameAfterTheIntroWaitsOnTheDriver) {
    TempDir dir("veyl-e2e-intro-cpu");
    for (const char* start : {"first", "later"}) {
        SCOPED_TRACE(start);
        const fs::path cpu = dir / (std::string(start) + ".csv");
        // The last second of the intro, its hand-off (0.35 s), then the apartment.
        const ProcessResult r = Veyl({"--frames", "180", "--game-arg", "boot_at=3"}, Vorn::Testing::SourceDir(),
                                     dir / "data", true,
                                     {{"MESA_SHADER_CACHE_DIR", (dir / "shader-cache").string()},
                                      {"VORN_BENCH_FRAME_CPU", cpu.string()}});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::vector<double> frames = Vorn::Testing::ReadFrameCpu(cpu).cpuMs;
        ASSERT_EQ(frames.size(), 179u) << "a row a frame from the second";
        std::vector<double> scene(frames.end() - 60, frames.end());
        std::nth_element(scene.begin(), scene.begin() + 30, scene.end());
        const double median = scene[30];
        for (size_t i = 45; i < frames.size(); ++i)
            EXPECT_LE(frames[i], 3 * median) << "frame " << i + 1 << " (the first is 0); the scene's median " << median << " ms";
    }
}

// The intro's own pictures do not wait long on the driver either. Played whole in a shown window
// held to 60 frames a second, as a player's display holds it, the scene's variants are made on a
// thread of the intro's while it plays and the pictures find them in the driver's cache (a hidden
// run draws the whole intro in a fraction of a second, too soon for that thread); started in its
// last second, the pictures draw the scene's frame themselves, a stretch of its draws each, so
// that one holds one variant's compile at most. On a first start and a later one, by the main
// thread's processor time a frame against the median of the scene's frames (an intro frame that
// decodes nothing costs a tenth of a millisecond and moves threefold from run to run, too small a
// yardstick): a frame that compiled the whole scene costs some 250 of those, one variant 45.
TEST(VeylE2E, NoIntroPictureWaitsOnTheDriver) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool shown;
        size_t frames, intro;  // rows written; the intro's rows, up to its last quarter second
    };
    const Case cases[] = {
        {"whole intro", {"--frames", "330"}, true, 329, 225},
        {"last second", {"--frames", "180", "--game-arg", "boot_at=3"}, false, 179, 45},
    };
    for (const Case& c : cases) {
        TempDir dir("veyl-e2e-intro-pictures");
        Vorn::Testing::WriteBytes(dir / "data/VEYL/settings.ini", "frame_limit=60\n");
        for (const char* start : {"first", "later"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + start + " start");
            const fs::path cpu = dir / (std::string(start) + ".csv");
            const ProcessResult r = Veyl(c.args, Vorn::Testing::SourceDir(), dir / "data", !c.shown,
                                         {{"MESA_SHADER_CACHE_DIR", (dir / "shader-cache").string()},
                                          {"VORN_BENCH_FRAME_CPU", cpu.string()}});
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            const std::vector<double> frames = Vorn::Testing::ReadFrameCpu(cpu).cpuMs;
            ASSERT_EQ(frames.size(), c.frames) << "a row a frame from the second";
            std::vector<double> scene(frames.end() - 60, frames.end());
            std::nth_element(scene.begin(), scene.begin() + 30, scene.end());
            const double median = scene[30];
            for (size_t i = 0; i < c.intro; ++i)
                EXPECT_LE(frames[i], 100 * median) << "intro frame " << i + 2 << "; the scene's median " << median << " ms";
        }
    }
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The intro's warm-up makes the scene's variants without drawing the scene: its frames clear
// nothing and each draw fills a pixel at most, and a later start (the warmer's record found)
// opens no second context. Played whole in a shown window held to 60 frames a second, on a first
// start and a later one, by processor time against the run's own scene: no intro frame's main
// thread against its median over a scene frame (a variant compiled under a picture costs 8 to
// 10 of those, opening or closing the warmer's context about 4.5); on the later start, the
// processor time of the threads beside the main one (the rasteriser's) over the whole intro
// against their median over a scene frame (drawing the scene under the intro at full size cost
// 4.5 to 5 of those in this window), and the peak memory against a start whose intro leaves too
// little time for a warmer. A first start's warmer compiles on a thread of its own, which moves
// with the load against the rasteriser's work: its figure is printed. A loaded machine may leave
// the warmer unfinished by the intro's last second, whose pictures then compile what is left
// themselves: that first start is only printed, and starts follow until one leaves the record.
// The pictures' wall-clock holds are printed, not asserted: they follow the machine's load.
TEST(VeylE2E, IntroWarmUpDrawsNoScene) {
    TempDir dir("veyl-e2e-intro-raster");
    Vorn::Testing::WriteBytes(dir / "data/VEYL/settings.ini", "frame_limit=60\n");
    const fs::path record = dir / "data/VEYL/shader_variants.txt";
    const auto run = [&](const std::string& name, std::vector<std::string> args) {
        const fs::path cpu = dir / (name + ".csv");
        args.insert(args.begin(), {"--frames", "330"});
        // Large enough that a scene frame's rasterising outweighs the warmer's compiles.
        const ProcessResult r = Veyl(args, Vorn::Testing::SourceDir(), dir / "data", false,
                                     {{"MESA_SHADER_CACHE_DIR", (dir / "shader-cache").string()},
                                      {"VORN_BENCH_FRAME_CPU", cpu.string()}},
                                     "640x360");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return Vorn::Testing::ReadFrameCpu(cpu);
    };
    constexpr size_t kIntro = 225;  // rows up to the intro's last quarter second
    // most: the bound on the intro's other threads, in scene frames (0 for none).
    const auto check = [&](const std::string& name, const Vorn::Testing::FrameCpu& rows, double most, bool bound) {
        SCOPED_TRACE(name);
        ASSERT_EQ(rows.cpuMs.size(), 329u) << "a row a frame from the second";
        std::vector<double> other;
        for (size_t i = 0; i < rows.cpuMs.size(); ++i) other.push_back(rows.processMs[i] - rows.cpuMs[i]);
        const double scene = Median({other.end() - 60, other.end()});
        double intro = 0;
        for (size_t i = 0; i < kIntro; ++i) intro += other[i];
        const double sceneMain = Median({rows.cpuMs.end() - 60, rows.cpuMs.end()});
        double longest = 0;
        for (size_t i = 0; i < kIntro; ++i) longest = std::max(longest, rows.cpuMs[i]);
        std::vector<double> gaps;
        for (size_t i = 1; i < kIntro; ++i) gaps.push_back(1000.0 * (rows.shownS[i] - rows.shownS[i - 1]));
        const double period = Median(gaps);
        int held = 0;
        for (double g : gaps) held += g > 2 * period;
        std::printf("%s: the intro's other threads %.1f ms (%.2f scene frames), its longest main thread %.1f ms (%.1f "
                    "scene frames), its longest picture %.1f ms of a %.1f ms period, %d held past their time by more "
                    "than a period; peak %ld KiB\n",
                    name.c_str(), intro, intro / scene, longest, longest / sceneMain,
                    *std::max_element(gaps.begin(), gaps.end()), period, held, rows.peakKib.back());
        if (!bound) return;
        for (size_t i = 0; i < kIntro; ++i)
            EXPECT_LE(rows.cpuMs[i], 7 * sceneMain) << "intro frame " << i + 1 << " (the first is 0); a scene frame's "
                                                    << sceneMain << " ms";
        if (most > 0)
            EXPECT_LE(intro, most * scene) << "the intro's other threads " << intro << " ms; a scene frame's " << scene
                                           << " ms";
    };
    const Vorn::Testing::FrameCpu first = run("first", {});
    const bool inTime = fs::exists(record);
    check(inTime ? "first start" : "first start (the warmer unfinished in time: not bounded)", first, 0, inTime);
    for (int i = 0; i < 2 && !fs::exists(record); ++i) run("again", {});
    EXPECT_TRUE(fs::exists(record)) << "the warmer's record, once it has finished";
    const Vorn::Testing::FrameCpu later = run("later", {});
    check("later start", later, 1.5, true);
    const Vorn::Testing::FrameCpu none = run("no-warmer", {"--game-arg", "boot_at=3"});
    ASSERT_FALSE(none.peakKib.empty() || later.peakKib.empty());
    std::printf("without a warmer: peak %ld KiB\n", none.peakKib.back());
    EXPECT_LE(later.peakKib.back(), none.peakKib.back() + 10 * 1024) << "a later start's peak against a start with no "
                                                                        "warmer";
}

// The record stands for the driver's cache as the warmer left it: it names the cache files the
// warmer used, and a start that finds one of them gone (the cache emptied) warms again and writes
// the record anew, naming what the cache holds now; one with another cache folder warms at once.
// A loaded machine may leave a warmer unfinished by the intro's last second (no record then):
// starts follow until one leaves it.
TEST(VeylE2E, WarmerRecordFollowsTheCache) {
    TempDir dir("veyl-e2e-intro-record");
    Vorn::Testing::WriteBytes(dir / "data/VEYL/settings.ini", "frame_limit=60\n");
    const fs::path record = dir / "data/VEYL/shader_variants.txt";
    const auto run = [&](const std::string& cache) {
        const ProcessResult r = Veyl({"--frames", "200"}, Vorn::Testing::SourceDir(), dir / "data", false,
                                     {{"MESA_SHADER_CACHE_DIR", (dir / cache).string()}});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    };
    const auto line = [&] {
        const std::string text = fs::exists(record) ? Vorn::Testing::ReadBytes(record) : "";
        return text.substr(0, text.find('\n'));
    };
    // The record's cache files ("<size> <path>" a line after the first), each still in the cache.
    const auto held = [&](const std::string& cache) {
        if (!fs::exists(record) || line().find((dir / cache).string()) == std::string::npos) return false;
        const std::string text = Vorn::Testing::ReadBytes(record);
        int files = 0;
        for (size_t at = text.find('\n') + 1; at < text.size(); ++files) {
            const size_t end = text.find('\n', at), space = text.find(' ', at);
            if (space >= end || !fs::is_regular_file(dir / cache / text.substr(space + 1, end - space - 1))) return false;
            at = end + 1;
        }
        return files > 0;
    };
    const auto runUntilHeld = [&](const std::string& cache) {
        for (int i = 0; i < 3 && !held(cache); ++i) run(cache);
        return held(cache);
    };
    ASSERT_TRUE(runUntilHeld("cache-a")) << "written once the warmer has finished";
    const std::string first = line();
    fs::remove_all(dir / "cache-a");
    EXPECT_FALSE(held("cache-a")) << "the files it names are gone";
    EXPECT_TRUE(runUntilHeld("cache-a")) << "warmed again into the emptied cache, the record names what it holds";
    EXPECT_EQ(line(), first);
    EXPECT_TRUE(runUntilHeld("cache-b"));
}

// No intro picture waits on a shader compile on any start: the first (Mesa's cache empty, no
// record), a later one (the record holds: no warmer), one whose driver cache was emptied with the
// record kept (a cache clean-up: the record no longer holds, and the start warms again before a
// picture draws what the cache lost), and one whose record was deleted with the cache kept. The
// whole intro in a shown window held to 60 frames a second, the rasteriser on the calling thread
// (LP_NUM_THREADS=0, so the main thread's processor time holds all its drawing), one data folder
// and one shader cache, the rows in turn. Observed: the intro frames whose main thread spent more
// than two 60 Hz periods of processor time, the pictures held by a compile on that thread (one
// costs 60 to 160 ms of it; the intro's own frames 0.1 to 22 ms, the warmer's opening, take-down
// and closing included). Processor time is the thread's own work, never its wait for a processor,
// so a loaded machine barely moves it. A loaded machine may leave a warmer unfinished by the
// intro's last second, whose pictures then compile what is left themselves: a start that should
// warm counts only once its warmer has left the record, and is tried again until then.
TEST(VeylE2E, NoIntroPictureHeldOnAnyStart) {
    TempDir dir("veyl-e2e-intro-held");
    Vorn::Testing::WriteBytes(dir / "data/VEYL/settings.ini", "frame_limit=60\n");
    const fs::path record = dir / "data/VEYL/shader_variants.txt";
    const fs::path cache = dir / "shader-cache";
    constexpr size_t kIntro = 225;     // rows up to the intro's last quarter second
    constexpr double kHeldMs = 33.3;   // two periods of 60 Hz
    const auto stamp = [&] {
        std::error_code ec;
        const auto t = fs::last_write_time(record, ec);
        return ec ? std::string() : std::to_string(t.time_since_epoch().count()) + Vorn::Testing::ReadBytes(record);
    };
    struct Row {
        const char* name;
        std::function<void(const std::string& kept)> before;  // given the record as the row found it
        bool warms;  // the start warms again and leaves a new record
    };
    const Row rows[] = {
        {"first start", [](const std::string&) {}, true},
        {"later start", [](const std::string&) {}, false},
        {"cache emptied, record kept",
         [&](const std::string& kept) {
             Vorn::Testing::WriteBytes(record, kept);
             for (const auto& entry : fs::directory_iterator(cache)) fs::remove_all(entry.path());
         },
         true},
        {"record deleted, cache kept", [&](const std::string&) { fs::remove(record); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string kept = fs::exists(record) ? Vorn::Testing::ReadBytes(record) : "";
        bool counted = false;
        for (int attempt = 0; attempt < 3 && !counted; ++attempt) {
            row.before(kept);
            const std::string was = stamp();
            const fs::path cpu = dir / "frames.csv";
            const ProcessResult r = Veyl({"--frames", "250"}, Vorn::Testing::SourceDir(), dir / "data", false,
                                         {{"MESA_SHADER_CACHE_DIR", cache.string()},
                                          {"LP_NUM_THREADS", "0"},
                                          {"VORN_BENCH_FRAME_CPU", cpu.string()}});
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            const Vorn::Testing::FrameCpu frames = Vorn::Testing::ReadFrameCpu(cpu);
            ASSERT_EQ(frames.cpuMs.size(), 249u) << "a row a frame from the second";
            std::vector<std::string> held;
            double longest = 0;
            for (size_t i = 0; i < kIntro; ++i) {
                longest = std::max(longest, frames.cpuMs[i]);
                if (frames.cpuMs[i] > kHeldMs)
                    held.push_back("frame " + std::to_string(i + 1) + ": " + std::to_string(frames.cpuMs[i]) + " ms");
            }
            double gap = 0;
            for (size_t i = 1; i < kIntro; ++i) gap = std::max(gap, 1000.0 * (frames.shownS[i] - frames.shownS[i - 1]));
            const bool rewritten = fs::exists(record) && stamp() != was;
            std::printf("%s: longest intro frame %.1f ms of the main thread's processor time, %zu over %.1f ms; the "
                        "longest picture %.1f ms by the wall clock; record %s\n",
                        row.name, longest, held.size(), kHeldMs, gap, rewritten ? "written" : "as it was");
            // A start that should warm and left no record: its warmer was unfinished (a loaded
            // machine), and the start is made again.
            counted = !row.warms || rewritten;
            if (!counted && attempt < 2) continue;
            std::string list;
            for (const std::string& h : held) list += "\n  " + h;
            EXPECT_TRUE(held.empty()) << "intro pictures held by a compile on the main thread:" << list;
            if (row.warms) EXPECT_TRUE(rewritten) << "the start warmed and left a record of what the cache holds";
            else EXPECT_EQ(stamp(), was) << "a start that trusts the record leaves it as it was";
            counted = true;
        }
    }
}

TEST(VeylE2E, BrokenAssetRootsStopStartUp) {
    using Folder = ::Veyl::Testing::SessionFolder;
    struct Case {
        const char* name;
        std::function<void(Folder&)> edit;
        int exitCode;
        const char* expected;  // on standard error
        bool crashReport;      // a refused game file is a message, not a crash
    };
    const Case cases[] = {
        {"tuning", [](Folder& f) { f.Patch("tuning.lua", "t.walk_speed = -1"); }, 1,
         "Vorn: Veyl tuning.lua needs a positive walk_speed\n", false},
        {"latch", [](Folder& f) { f.Patch("rules.lua", "t.door_unlock.clip = '?door_missing'"); }, 1,
         "Vorn: Missing or empty Veyl latch sound: ?door_missing\n", false},
        {"scene syntax", [](Folder& f) { Vorn::Testing::WriteBytes(f.Path() / "Scripts/scene_street.lua", "return {\n"); },
         1, "scene_street.lua", false},
        {"rules error", [](Folder& f) { f.Patch("rules.lua", "error('the rules refuse')"); }, 1, "the rules refuse",
         false},
        {"shader", [](Folder& f) { fs::remove(f.Path() / "Shaders/ssao.frag"); }, 1, "Vorn: Cannot open shader: ",
         false},
        {"trench", [](Folder& f) { f.Patch("scene_street.lua", "t.npcs[1].model = 'apt_cardboard_box'"); }, 1,
         "Vorn: Veyl walking NPC needs Idle, Walk and RightHand in apt_cardboard_box\n", false},
        {"jog", [](Folder& f) { f.StillJog(); }, 0,
         "[veyl] Protagonist load warning: protagonist.gltf needs Idle, Walk, Jog, CrouchIdle and CrouchWalk\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root("veyl-root");
        fs::copy(Vorn::Testing::SourceDir() / "Shaders", root / "Shaders", fs::copy_options::recursive);
        Folder folder(root / "Games/Veyl");
        Vorn::Testing::WriteBytes(root / "Games/Veyl/game.cfg", "title=Veyl\n");
        c.edit(folder);
        const ProcessResult r = Veyl({"--frames", "2"}, root.Path(), root / "data");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("[CRASH "), c.crashReport ? 0u : std::string::npos) << r.err;
        EXPECT_EQ(CrashReports(root / "data"), c.crashReport ? 1 : 0);
        if (c.exitCode == 0) EXPECT_EQ(r.out.find("[veyl] Loaded rigged protagonist"), std::string::npos);
    }
}

}  // namespace
