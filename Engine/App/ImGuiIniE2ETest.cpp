// Where ImGui keeps its window layout, run through vorn: beside the run's settings file, never in
// the folder the player started vorn from, and nowhere in a hidden run.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::TempDir;

namespace {

struct IniRun {
    ProcessResult result;
    std::vector<fs::path> inStart;  // what the run left in its working folder
    std::vector<fs::path> inis;     // every imgui.ini under the run's folder
    fs::path settings;              // the settings file the run saved ("" when none)
};

IniRun RunIn(const fs::path& dir, const std::vector<std::string>& args) {
    const fs::path start = dir / "start";
    fs::create_directories(start);
    ProcessOptions options;
    options.workingDir = start;
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.env["VORN_AUDIO"] = "null";
    std::vector<std::string> argv{VORN_EXE, "--asset-root", Vorn::Testing::SourceDir().string(), "--no-crash-upload",
                                  "--window-size", "640x360", "--frames", "40"};
    argv.insert(argv.end(), args.begin(), args.end());
    IniRun run;
    run.result = Vorn::Testing::RunProcess(argv, options);
    for (const auto& e : fs::directory_iterator(start)) run.inStart.push_back(e.path().filename());
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().filename() == "imgui.ini") run.inis.push_back(e.path());
        if (e.path().filename() == "settings.ini") run.settings = e.path();
    }
    return run;
}

}  // namespace

TEST(ImGuiIniE2E, TheLayoutFileStaysInTheDataFolder) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    struct Case {
        std::vector<std::string> args;
        bool hidden = false;
    };
    const std::vector<Case> cases = {
        {{"--game", "tamsek"}},  {{"--game", "nivo"}},  {{"--game", "corvane"}}, {{"--game", "ferrant"}},
        {{"--game", "veyl"}},    {{"--game", "ossel"}}, {{"--studio", "--project", (Vorn::Testing::SourceDir() / "Games/Tamsek").string()}},
        {{"--game", "launcher", "--game-arg", "launcher.server=http://127.0.0.1:9"}},
        {{"--game", "ossel", "--hidden"}, true},
    };
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::future<IniRun>> pending;
    for (const Case& c : cases) {
        dirs.push_back(std::make_unique<TempDir>("vorn-imgui-ini"));
        const fs::path dir = dirs.back()->Path();
        std::vector<std::string> args = c.args;
        if (c.args[1] == "launcher") args.push_back("--game-arg"), args.push_back("launcher.home=" + (dir / "home").string());
        pending.push_back(std::async(std::launch::async, [dir, args] { return RunIn(dir, args); }));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const IniRun run = pending[i].get();
        const std::string name = cases[i].args.size() > 1 ? cases[i].args[1] : cases[i].args[0];
        SCOPED_TRACE(name + (cases[i].hidden ? " hidden" : ""));
        ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
        EXPECT_TRUE(run.inStart.empty()) << "left " << run.inStart.front() << " where it was started";
        if (cases[i].hidden) {
            EXPECT_TRUE(run.inis.empty()) << run.inis.front();
            continue;
        }
        ASSERT_FALSE(run.settings.empty()) << "no settings file";
        for (const fs::path& ini : run.inis) EXPECT_EQ(ini.parent_path(), run.settings.parent_path()) << ini;
        if (name == "ossel") EXPECT_EQ(run.inis.size(), 1u) << "the layout is kept for the next run";
    }
}

// The layout goes to the interface library as text and comes back from it as text: a window's
// place kept by an earlier run (one this run never opens) is still in the file afterwards, and a
// run with a 2 GiB file there starts, keeps that file aside and writes a fresh layout.
TEST(ImGuiIniE2E, TheLayoutIsHandedOverAsTextBothWays) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    const std::string planted = "[Window][Kept by an earlier run]\nPos=12,34\nSize=56,78\nCollapsed=0\n\n";
    struct Case {
        std::vector<std::string> args;
        const char* folder;
        bool huge;
    } cases[] = {
        {{"--game", "ossel"}, "OSSEL", false},
        {{"--game", "launcher", "--game-arg", "launcher.server=http://127.0.0.1:9"}, "LAUNCHER", false},
        {{"--studio", "--project", (Vorn::Testing::SourceDir() / "Games/Tamsek").string()}, "VORNSTUDIO", false},
        {{"--game", "ossel"}, "OSSEL", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.huge ? " huge" : ""));
        TempDir dir("vorn-imgui-text");
        const fs::path ini = dir / "data" / c.folder / "imgui.ini";
        Vorn::Testing::WriteBytes(ini, planted);
        if (c.huge) fs::resize_file(ini, uint64_t(2) << 30);
        std::vector<std::string> args = c.args;
        if (args[1] == "launcher") args.insert(args.end(), {"--game-arg", "launcher.home=" + (dir / "home").string()});
        const IniRun run = RunIn(dir.Path(), args);
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        const std::string after = Vorn::Testing::ReadBytes(ini);
        if (c.huge) {
            EXPECT_EQ(fs::file_size(ini.string() + ".damaged"), uint64_t(2) << 30);
            EXPECT_EQ(after.find("[Window][Kept by an earlier run]"), std::string::npos);
            EXPECT_NE(run.result.err.find("window layout " + ini.string() + " is damaged"), std::string::npos);
            continue;
        }
        EXPECT_NE(after.find(planted), std::string::npos) << after;
    }
}

// The library writes back more than it read (every window with each of its fields), so a layout
// file just under the cap the program reads comes back over it. Such a layout is never written:
// the file keeps what it held, said once, and the next start reads it again rather than setting
// it aside as damaged.
TEST(ImGuiIniE2E, ALayoutNearTheCapIsNeverWrittenOverIt) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    constexpr size_t kCap = size_t(1) << 20;
    const std::string kept = "[Window][Kept by an earlier run]\nPos=12,34\nSize=56,78\nCollapsed=0\n\n";
    std::string planted = kept;
    for (int i = 0; planted.size() + 300 < kCap; ++i)
        planted += "[Window][" + std::to_string(i) + std::string(240, 'w') + "]\n";
    planted.append(kCap - 1 - planted.size(), '\n');
    ASSERT_EQ(planted.size(), kCap - 1);

    TempDir dir("vorn-imgui-cap");
    const fs::path ini = dir / "data" / "OSSEL" / "imgui.ini";
    Vorn::Testing::WriteBytes(ini, planted);
    const std::string said = "window layout not saved to " + ini.string() + ": larger than " + std::to_string(kCap) +
                             " bytes, more than is read back; the last one saved is kept";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        const IniRun r = RunIn(dir.Path(), {"--game", "ossel"});
        ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
        EXPECT_FALSE(fs::exists(ini.string() + ".damaged")) << r.result.err;
        EXPECT_EQ(r.result.err.find("is damaged"), std::string::npos) << r.result.err;
        const size_t first = r.result.err.find(said);
        EXPECT_NE(first, std::string::npos) << r.result.err;
        EXPECT_EQ(r.result.err.find(said, first + 1), std::string::npos) << "said once";
        const std::string after = Vorn::Testing::ReadBytes(ini);
        EXPECT_LE(after.size(), kCap);
        EXPECT_EQ(after.rfind(kept, 0), 0u) << "the layout is kept";
    }
}
