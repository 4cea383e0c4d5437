// The menus' keys in the running kitchen game: a real window under an X server of the test's
// own, keys pressed with xdotool. The pause menu opens with "Back to the kitchen" focused; a
// press of Enter (or the keypad's Enter) on it resumes the shift, which the run's end
// line shows as ticks of the kitchen clock. The frame limit keeps the run long enough for the key.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunProcess;
using Vorn::Testing::TempDir;

namespace {

// The kitchen's tick at the run's end, -1 when the end line is missing.
long long EndTick(const std::string& out) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("Tamsek: tick=([0-9]+) "))) return -1;
    return std::stoll(m[1]);
}

struct KeyRun {
    std::string out;
    long long tick = -1;
};

// The pause fixture for 180 frames at 30 a second; `key` (an xdotool key name, or none) is
// pressed over and over once the menu shows, until the run ends.
KeyRun PauseWith(const std::string& key) {
    const Vorn::Testing::OwnDisplay display("1600x900x24");
    KeyRun run;
    if (display.Name().empty()) return run;
    TempDir dir("tamsek-menu-keys");
    Vorn::Testing::WriteBytes(dir / "s.ini", "frame_limit=30\n");
    ProcessOptions options;
    options.env["DISPLAY"] = display.Name();
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.workingDir = Vorn::Testing::SourceDir();
    ChildProcess vorn({VORN_EXE, "--game", "tamsek", "--window-size", "960x540", "--frames", "180", "--ui-screen", "pause",
                       "--settings-file", (dir / "s.ini").string(), "--save-file", (dir / "c.ini").string()},
                      options);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < until) {
        const std::string line = vorn.ReadLine(2000);
        run.out += line + "\n";
        // The loading screen stays up a while after the ready line; keys pressed under it are
        // not the menu's.
        ready = line.find("[loading] wall cleared") != std::string::npos;
    }
    bool ended = false;
    // Reads what the run prints for a while; true once its end line has come.
    auto readFor = [&](int ms) {
        const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!ended && std::chrono::steady_clock::now() < stop) {
            const std::string line = vorn.ReadLine(100);
            if (!line.empty()) run.out += line + "\n";
            ended = line.find("Tamsek: tick=") != std::string::npos;
        }
        return ended;
    };
    if (ready) {
        const ProcessResult found = Vorn::Testing::Xdotool(display.Name(), {"search", "--sync", "--pid", std::to_string(vorn.Pid())});
        const std::string window = found.out.substr(0, found.out.find('\n'));
        Vorn::Testing::Xdotool(display.Name(), {"windowfocus", window});
        // Taking the focus clears the engine's key latches, and a slow frame can miss a short
        // press: the key is pressed and held again and again until the run ends.
        const auto last = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!key.empty() && !ended && std::chrono::steady_clock::now() < last) {
            Vorn::Testing::Xdotool(display.Name(), {"keydown", key});
            readFor(700);
            Vorn::Testing::Xdotool(display.Name(), {"keyup", key});
            readFor(300);
        }
    }
    for (int i = 0; i < 200 && !ended; ++i) readFor(2000);
    vorn.Stop(9);
    run.tick = EndTick(run.out);
    return run;
}

// The three runs side by side, each on its own X server.
TEST(TamsekMenuKeysE2E, EnterPressesTheFocusedPauseButton) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    auto still = std::async(std::launch::async, [] { return PauseWith(""); });
    auto enter = std::async(std::launch::async, [] { return PauseWith("Return"); });
    auto keypad = std::async(std::launch::async, [] { return PauseWith("KP_Enter"); });
    const KeyRun none = still.get(), main = enter.get(), pad = keypad.get();
    EXPECT_EQ(none.tick, 0) << "no key: the kitchen stays paused\n" << none.out;
    EXPECT_GT(main.tick, 0) << "Enter\n" << main.out;
    EXPECT_GT(pad.tick, 0) << "the keypad's Enter\n" << pad.out;
}

}  // namespace
