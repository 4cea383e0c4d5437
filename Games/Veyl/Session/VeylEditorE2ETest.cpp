// The world editor in the running game, driven by real key presses (xdotool) under Xvfb on a
// copy of the asset root: F3 opens it on the street, Ctrl+S saves the edits file, F5 reloads.
// The run has an X server of its own, so that no other test's window takes the key presses.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Data/GameData.h"
#include "Games/Veyl/Editor/WorldEditor.h"
#include "Games/Veyl/Session/SessionFixture.h"

namespace fs = std::filesystem;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunProcess;
using Vorn::Testing::TempDir;

namespace {

TEST(VeylEditorE2E, SaveAndReloadTheStreet) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    TempDir root("veyl-editor-root");
    fs::copy(Vorn::Testing::SourceDir() / "Shaders", root / "Shaders", fs::copy_options::recursive);
    Veyl::Testing::SessionFolder folder(root / "Games/Veyl");
    fs::copy(Veyl::Testing::ShippedGame() / "Tools", root / "Games/Veyl/Tools", fs::copy_options::recursive);
    Vorn::Testing::WriteBytes(root / "Games/Veyl/game.cfg", "title=Veyl\n");
    TempDir work("veyl-editor-work");
    // A server of its own: the key presses go to the focused window, and another test's window
    // shown on a shared display would take the focus.
    const Vorn::Testing::OwnDisplay ownDisplay;
    const std::string display = ownDisplay.Name();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    ProcessOptions options;
    options.env["DISPLAY"] = display;
    options.workingDir = work.Path();
    options.env["LOCALAPPDATA"] = (work / "data").string();
    options.env["VORN_AUDIO"] = "null";
    ChildProcess vorn({VORN_EXE, "--game", "veyl", "--asset-root", root.Path().string(), "--window-size", "320x240",
                       "--frames", "100000", "--game-arg", "skip_boot=1", "--game-arg", "scene=2"},
                      options);
    std::string out;
    ASSERT_TRUE(WaitForLine(vorn, "Veyl / Street ready: ", out, 150000)) << out;

    const ProcessResult found = Vorn::Testing::Xdotool(display, {"search", "--sync", "--pid", std::to_string(vorn.Pid())});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    const std::string window = found.out.substr(0, found.out.find('\n'));
    Vorn::Testing::Xdotool(display, {"windowfocus", window});
    Vorn::Testing::Xdotool(display, {"mousemove", "--window", window, "160", "120"});
    ASSERT_EQ(Vorn::Testing::Xdotool(display, {"key", "F3"}).exitCode, 0);

    // Ctrl held across frames, S pressed while it is down; again until the editor has opened.
    const fs::path edits = root / "Games/Veyl/Scripts/edits_street.lua";
    bool saved = false;
    for (int attempt = 0; attempt < 30 && !saved; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Vorn::Testing::Xdotool(display, {"keydown", "ctrl"});
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        Vorn::Testing::Xdotool(display, {"key", "s"});
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        Vorn::Testing::Xdotool(display, {"keyup", "ctrl"});
        saved = fs::exists(edits);
    }
    ASSERT_TRUE(saved) << out;
    EXPECT_TRUE(WaitForLine(vorn, "[veyl] SAVED -> Games/Veyl/Scripts/edits_street.lua !", out, 30000)) << out;

    // The file holds the street as the game has it.
    const Veyl::GameData shipped = Veyl::LoadTuningAndRules([&] {
        Vorn::Games::GameSpec spec;
        spec.id = "veyl";
        spec.dir = Veyl::Testing::ShippedGame();
        return spec;
    }());
    EXPECT_EQ(Vorn::Testing::ReadBytes(edits), Veyl::EditsText(shipped.scenes[1]));

    // F5 held across frames, as Ctrl+S is: a slow frame can miss a quick press and release.
    bool reloaded = false;
    for (int attempt = 0; attempt < 8 && !reloaded; ++attempt) {
        Vorn::Testing::Xdotool(display, {"keydown", "F5"});
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        Vorn::Testing::Xdotool(display, {"keyup", "F5"});
        reloaded = WaitForLine(vorn, "[veyl] Reloaded Lua scripts & 3D maps cleanly.", out, 8000);
    }
    EXPECT_TRUE(reloaded) << out;
    vorn.Stop(9);
    EXPECT_EQ(out.find("reload error"), std::string::npos) << out;
    for (const auto& entry : fs::directory_iterator(root / "Games/Veyl/Scripts"))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

}  // namespace
