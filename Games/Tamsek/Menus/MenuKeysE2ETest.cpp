// The menus' keys in the running kitchen game: a real window under an X server of the test's
// own, keys pressed with xdotool. The pause menu opens with "Back to the kitchen" focused; a
// press of Enter (or the keypad's Enter) on it resumes the shift, which the run's end
// line shows as ticks of the kitchen clock. The frame limit keeps the run long enough for the key.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>
#include <thread>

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

// The pause fixture for 180 frames at 30 a second; `key` (an xdotool key name, or none) is held
// for a while once the window shows.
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
    ChildProcess vorn({VORN_EXE, "--game", "tamsek", "--window-size", "1280x720", "--frames", "180", "--ui-screen", "pause",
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
    if (ready) {
        const ProcessResult found = Vorn::Testing::Xdotool(display.Name(), {"search", "--sync", "--pid", std::to_string(vorn.Pid())});
        const std::string window = found.out.substr(0, found.out.find('\n'));
        Vorn::Testing::Xdotool(display.Name(), {"windowfocus", window});
        // Taking the focus clears the engine's key latches: the key comes after it has settled,
        // held across several frames so that a slow frame cannot miss it, and once more in case.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        for (int press = 0; press < 2 && !key.empty(); ++press) {
            Vorn::Testing::Xdotool(display.Name(), {"keydown", key});
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            Vorn::Testing::Xdotool(display.Name(), {"keyup", key});
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    for (int i = 0; i < 200; ++i) {
        const std::string line = vorn.ReadLine(2000);
        run.out += line + "\n";
        if (line.find("Tamsek: tick=") != std::string::npos) break;
    }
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
