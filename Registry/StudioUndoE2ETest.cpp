// Typing into the Studio's source tab for real (xdotool on an X server of the test's own), taking
// it back with the Undo button or the editor's keys and bringing it back with Redo: thirteen keys
// are three steps each way, read back from the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::RunProcess;
using Vorn::Testing::TempDir;

namespace {

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// How a step is taken back and made again: the buttons, or keys pressed in the source box.
struct Way {
    std::string name;
    std::string undoKey, redoKey;  // none: the Undo and Redo buttons
};
void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

class StudioUndoE2E : public testing::TestWithParam<Way> {};

}  // namespace

TEST_P(StudioUndoE2E, ThirteenKeysAreThreeUndos) {
    const Way& way = GetParam();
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
    // Keys go to the focused window.
    ASSERT_TRUE(Vorn::Testing::WaitForFocus(display, window)) << "the Studio's window never had the focus";
    // The Studio latches presses and queues clicks, so a slow frame loses none of them; what
    // each one does is waited for on the screen, never for a time.
    auto hold = [&](std::vector<std::string> down, std::vector<std::string> up) {
        RunProcess(down, xdo);
        Wait(100);
        RunProcess(up, xdo);
    };
    auto key = [&](const std::string& name) { hold({"xdotool", "keydown", name}, {"xdotool", "keyup", name}); };
    auto click = [&](int x, int y) {
        RunProcess({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)}, xdo);
        hold({"xdotool", "mousedown", "1"}, {"xdotool", "mouseup", "1"});
    };
    int shots = 0;
    auto grab = [&](const std::string& size, const std::string& at) {
        const fs::path shot = data / ("box" + std::to_string(shots++) + ".raw");
        RunProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size", size, "-i",
                    display + "+" + at, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", shot.string()},
                   xdo);
        return Vorn::Testing::ReadBytes(shot);
    };
    // The top of the source box as drawn (no pointer), where the Studio lays it out at 1280x720.
    auto box = [&] { return grab("720x240", "212,125"); };
    // The source box shows: mostly its light page (the world view there is the kitchen).
    auto sourceShown = [](const std::string& pixels) {
        size_t light = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            light += uint8_t(pixels[i]) > 200 && uint8_t(pixels[i + 1]) > 200 && uint8_t(pixels[i + 2]) > 200;
        return !pixels.empty() && light * 3 * 10 > pixels.size() * 8;
    };
    // The Studio's bar: one plain colour right of its buttons (the title screen is a picture).
    auto studioShown = [&] {
        const std::string bar = grab("500x20", "720,15");
        if (bar.size() < 3 || uint8_t(bar[0]) <= 240) return false;
        for (size_t i = 3; i + 2 < bar.size(); i += 3)
            if (bar.compare(i, 3, bar, 0, 3) != 0) return false;
        return true;
    };
    // Waits for an input's effect: far past what a loaded machine takes, still inside the test's
    // time when a few of them give up.
    auto until = [&](const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (done()) return true;
            Wait(100);
        }
        return false;
    };
    // Every input before this one has been taken once the world view has shown and the source
    // box come back, without its caret: its picture then is the draft's.
    auto settledBox = [&] {
        click(255, 77);  // "World"
        EXPECT_TRUE(until([&] { return !sourceShown(box()); })) << "the world view never showed";
        click(338, 77);  // "Lua source"
        std::string shown;
        EXPECT_TRUE(until([&] { return sourceShown(shown = box()); })) << "the source box never came back";
        return shown;
    };

    // A band of the source box, to see its caret arrive (drawn at once where it moves).
    auto band = [&](int y) { return grab("740x22", "230," + std::to_string(y)); };
    // Clicks into the box until it takes the keys: its caret shows on the clicked line.
    auto intoBox = [&] {
        const std::string idle = band(630);
        click(600, 640);
        EXPECT_TRUE(until([&] { return band(630) != idle; })) << "the source box never took the focus";
    };
    // Held until the caret is at the top: a repeat of ctrl+Home does nothing more.
    auto toTop = [&] {
        const std::string first = band(138);
        RunProcess({"xdotool", "keydown", "ctrl+Home"}, xdo);
        EXPECT_TRUE(until([&] { return band(138) != first; })) << "ctrl+Home never moved the caret to the top";
        RunProcess({"xdotool", "keyup", "ctrl+Home"}, xdo);
    };

    key("F9");  // the Studio over the title
    ASSERT_TRUE(until(studioShown)) << "F9 did not open the Studio";
    click(338, 77);  // "Lua source"
    ASSERT_TRUE(until([&] { return sourceShown(box()); })) << "the source box never showed";
    intoBox();
    toTop();  // to the top of the script, where the box stays scrolled
    const std::string before = settledBox();
    ASSERT_EQ(before.size(), 720u * 240u * 3u);
    intoBox();
    toTop();
    // Thirteen keys in three runs of typing ("hello ", "world" and its newline, "x"): a run ends
    // before a new word and after a newline whatever the pauses, so the machine's speed (a frame
    // that stalls past the one-second pause) can only split a run, never join two.
    RunProcess({"xdotool", "type", "--delay", "40", "hello world"}, xdo);
    key("Return");
    RunProcess({"xdotool", "type", "--delay", "40", "x"}, xdo);
    // The letters are drawn (the box no longer as it was) and have stopped coming: three looks
    // alike in a row, while the caret stays lit after a key. Only then may a click end the edit.
    std::string shown, previous;
    int same = 0;
    EXPECT_TRUE(until([&] {
        shown = box();
        same = shown == previous && shown != before ? same + 1 : 0;
        previous = shown;
        return same >= 2;
    })) << "the typed letters never settled";
    const std::string typed = settledBox();
    ASSERT_FALSE(typed == before) << "the keys never reached the source box";
    // One step back or forth: a click on the button, or the keys in the source box (which then
    // shows its caret and may have scrolled, so the box is looked at from the top, settled).
    auto step = [&](bool back, const std::string& last) {
        std::string now;
        if (way.undoKey.empty()) {
            click(back ? 37 : 95, 386);  // "Undo", "Redo"
            return until([&] { return (now = box()) != last; }) ? now : std::string();
        }
        intoBox();
        key(back ? way.undoKey : way.redoKey);
        toTop();  // the box scrolled as it was looked at before
        now = settledBox();
        return now != last ? now : std::string();
    };
    // Undo until the box is as it was, each step waited for until the box changes.
    std::vector<std::string> undone;
    std::string last = typed;
    while (undone.size() < 8 && last != before) {
        const std::string now = step(true, last);
        if (now.empty()) break;
        undone.push_back(last = now);
    }
    // Redo until the box is as typed: as many steps.
    std::vector<std::string> redone;
    while (!undone.empty() && redone.size() < 8 && last != typed) {
        const std::string now = step(false, last);
        if (now.empty()) break;
        redone.push_back(last = now);
    }
    vorn.Stop(9);
    ASSERT_FALSE(undone.empty()) << "the first undo took back nothing";
    EXPECT_TRUE(undone.back() == before) << "eight undos did not take back the thirteen keys";
    EXPECT_GE(undone.size(), 2u) << "one undo took back a word, a newline and a letter after it";
    EXPECT_LE(undone.size(), 5u) << "the keys were undone a few letters at a time";
    ASSERT_FALSE(redone.empty()) << "the first redo brought back nothing";
    EXPECT_TRUE(redone.back() == typed) << "the redos did not bring back the thirteen keys (" << undone.size() << " undos, "
                                        << redone.size() << " redos)";
    EXPECT_EQ(redone.size(), undone.size()) << "redo did not go the undos' steps";
    if (const char* keep = std::getenv("VORN_TEST_KEEP_SHOTS"))
        for (int i = 0; i < shots; ++i) fs::copy_file(data / ("box" + std::to_string(i) + ".raw"),
                                                      fs::path(keep) / ("box" + std::to_string(i) + ".raw"),
                                                      fs::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, StudioUndoE2E,
                         testing::Values(Way{"Buttons", "", ""}, Way{"CtrlZAndCtrlY", "ctrl+z", "ctrl+y"},
                                         Way{"CtrlZAndCtrlShiftZ", "ctrl+z", "ctrl+shift+z"}),
                         [](const testing::TestParamInfo<Way>& info) { return info.param.name; });
