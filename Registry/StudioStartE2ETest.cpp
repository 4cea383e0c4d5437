// Studio runs as a new user starts them: --studio alone says which --project to give, and a
// Studio run over a game that hosts no Studio answers F9 (pressed for real with xdotool on an X
// server of the test's own) with why the editor does not open.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunProcess;
using Vorn::Testing::TempDir;

namespace {

// Every file below the folder, so a test can say none was written.
size_t FileCount(const fs::path& folder) {
    size_t count = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        count += it->is_regular_file();
    return count;
}

}  // namespace

TEST(StudioStartE2E, StudioAloneNamesTheProjectToGive) {
    TempDir data("studio-alone");
    ProcessOptions options;
    options.env["LOCALAPPDATA"] = data.Path().string();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--studio"}, {"--studio", "--hidden", "--frames", "5"}}) {
        const ProcessResult r = Vorn::Testing::RunVorn(args, options);
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_EQ(r.err, "Vorn: --studio needs --project with the folder of the game to edit, e.g. --studio --project "
                         "Games/Tamsek\n");
        EXPECT_EQ(r.out, "") << "no window, no game";
    }
    EXPECT_EQ(FileCount(data.Path()), 0u) << "no crash report, no settings";
}

TEST(StudioStartE2E, F9SaysWhyTheWinterGameOpensNoStudio) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Vorn::Testing::OwnDisplay ownDisplay;
    const std::string display = ownDisplay.Name();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    TempDir data("studio-nivo");
    ProcessOptions options;
    options.env["DISPLAY"] = display;
    options.env["LOCALAPPDATA"] = data.Path().string();
    options.env["VORN_AUDIO"] = "null";
    options.workingDir = Vorn::Testing::SourceDir();
    ChildProcess vorn({VORN_EXE, "--studio", "--project", "Games/Nivo", "--window-size", "320x240", "--frames",
                       "100000", "--no-crash-upload", "--silent"},
                      options);
    std::string out;
    const auto waitFor = [&](const std::string& text, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            const std::string line = vorn.ReadLine(2000);
            if (!line.empty()) out += line + "\n";
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    };
    ASSERT_TRUE(waitFor(" ready: ", 150000)) << out;

    ProcessOptions xdo;
    xdo.env["DISPLAY"] = display;
    xdo.timeoutMs = 20000;
    const ProcessResult found = RunProcess({"xdotool", "search", "--sync", "--pid", std::to_string(vorn.Pid())}, xdo);
    ASSERT_EQ(found.exitCode, 0) << found.err;
    const std::string window = found.out.substr(0, found.out.find('\n'));
    RunProcess({"xdotool", "windowfocus", window}, xdo);
    // Held across frames: a slow frame can miss a quick press and release.
    bool said = false;
    for (int attempt = 0; attempt < 8 && !said; ++attempt) {
        RunProcess({"xdotool", "keydown", "F9"}, xdo);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        RunProcess({"xdotool", "keyup", "F9"}, xdo);
        said = waitFor("Vorn Studio: ", 8000);
    }
    vorn.Stop(9);
    ASSERT_TRUE(said) << out;
    EXPECT_NE(out.find("Vorn Studio: Nivo has no Studio bridge, so F9 opens nothing here; the editor opens with "
                       "--studio --project Games/Tamsek\n"),
              std::string::npos)
        << out;
}
