// Typing into the Studio's source tab for real (xdotool on an X server of the test's own) and
// taking it back with the Undo button: thirteen keys are three clicks, read back from the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::RunProcess;
using Vorn::Testing::TempDir;

namespace {

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST(StudioUndoE2E, ThirteenKeysAreThreeUndos) {
    for (const char* program : {"Xvfb", "xdotool", "ffmpeg"})
        if (!Vorn::Testing::HaveProgram(program)) GTEST_SKIP() << "needs " << program;
    const Vorn::Testing::OwnDisplay ownDisplay("1600x900x24");
    const std::string display = ownDisplay.Name();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    TempDir data("studio-undo");
    ProcessOptions options;
    options.env["DISPLAY"] = display;
    options.env["LOCALAPPDATA"] = data.Path().string();
    options.env["VORN_AUDIO"] = "null";
    options.workingDir = Vorn::Testing::SourceDir();
    // Edits stay in the Studio's draft: nothing is saved into the checkout.
    ChildProcess vorn({VORN_EXE, "--studio", "--project", "Games/Tamsek", "--window-size", "1280x720", "--frames",
                       "100000", "--no-crash-upload", "--silent"},
                      options);
    std::string out;
    ASSERT_TRUE(Vorn::Testing::WaitForLine(vorn, " ready: ", out)) << out;

    ProcessOptions xdo;
    xdo.env["DISPLAY"] = display;
    xdo.timeoutMs = 20000;
    const std::string window = Vorn::Testing::FocusWindowOf(display, vorn.Pid(), false);
    ASSERT_FALSE(window.empty()) << "no window for the Studio";
    // Presses are held across frames: a slow frame can miss a quick press and release.
    // Not so long that the X server repeats the key.
    auto hold = [&](std::vector<std::string> down, std::vector<std::string> up, int ms = 400) {
        RunProcess(down, xdo);
        Wait(ms);
        RunProcess(up, xdo);
        Wait(900);
    };
    auto key = [&](const std::string& name) { hold({"xdotool", "keydown", name}, {"xdotool", "keyup", name}); };
    auto click = [&](int x, int y) {
        RunProcess({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)}, xdo);
        Wait(300);
        hold({"xdotool", "mousedown", "1"}, {"xdotool", "mouseup", "1"});
    };
    // The top of the source box as drawn (no pointer), where the Studio lays it out at 1280x720.
    int shots = 0;
    auto box = [&] {
        const fs::path shot = data / ("box" + std::to_string(shots++) + ".raw");
        RunProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size", "720x240",
                    "-i", display + "+212,125", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", shot.string()},
                   xdo);
        return Vorn::Testing::ReadBytes(shot);
    };

    key("F9");                 // the Studio over the title
    click(338, 77);            // "Lua source"
    click(600, 640);           // into the source box
    key("ctrl+Home");          // to the top of the script, where the box stays scrolled
    click(37, 386);            // Undo, with nothing to undo: the box lets go
    const std::string before = box();
    ASSERT_EQ(before.size(), 720u * 240u * 3u);
    click(600, 640);
    key("ctrl+Home");
    RunProcess({"xdotool", "type", "--delay", "40", "hello world"}, xdo);
    key("Return");
    RunProcess({"xdotool", "type", "--delay", "40", "x"}, xdo);
    Wait(900);
    const std::string typed = box();
    EXPECT_FALSE(typed == before) << "the keys reached the source box";
    // Undo until the box is as it was. By runs of typing that is three clicks ("hello ", "world"
    // and its newline, "x"); a frame that stalls past the one-second pause on a loaded machine
    // may split a run once or twice more. One step a frame of typing took six.
    std::vector<std::string> undone;
    while (undone.size() < 8 && (undone.empty() || undone.back() != before)) {
        click(37, 386);
        undone.push_back(box());
    }
    vorn.Stop(9);
    ASSERT_FALSE(undone.empty());
    EXPECT_FALSE(undone[0] == typed) << "the first click took back nothing";
    EXPECT_TRUE(undone.back() == before) << "eight clicks did not take back the thirteen keys";
    EXPECT_GE(undone.size(), 2u) << "one click took back a word, a newline and a letter after it";
    EXPECT_LE(undone.size(), 5u) << "the keys were undone a few letters at a time";
    if (const char* keep = std::getenv("VORN_TEST_KEEP_SHOTS"))
        for (int i = 0; i < shots; ++i) fs::copy_file(data / ("box" + std::to_string(i) + ".raw"),
                                                      fs::path(keep) / ("box" + std::to_string(i) + ".raw"),
                                                      fs::copy_options::overwrite_existing);
}
