// The pause menu by keys in a real window under an X server of the test's own: Escape opens it
// with its first button ("Back on the roofs") focused and framed, and Enter or the keypad's Enter
// presses that button. The screen is read back with ffmpeg's X11 grabber.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::TempDir;

namespace {

// Pixels of the window's area within `tolerance` of a colour.
int Count(const Vorn::Testing::Screenshot& shot, uint32_t rgb, int tolerance) {
    int n = 0;
    for (int y = 0; y < std::min(shot.height, 720); ++y)
        for (int x = 0; x < std::min(shot.width, 1280); ++x)
            if (Vorn::Testing::NearRgb(shot.At(x, y), rgb, tolerance)) ++n;
    return n;
}

constexpr uint32_t kWindowBg = 0x0E1214;   // the engine's ImGui window background
constexpr uint32_t kNavFrame = 0x4D9EA8;   // its focus frame

TEST(CorvanePauseKeysE2E, EscapeOpensTheMenuFocusedAndEnterPressesResume) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool") || !Vorn::Testing::HaveProgram("ffmpeg"))
        GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    const Vorn::Testing::OwnDisplay display("1600x900x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    TempDir dir("corvane-pause-keys");
    ProcessOptions options;
    options.env["DISPLAY"] = display.Name();
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.workingDir = dir.Path();
    ChildProcess vorn({VORN_EXE, "--game", "corvane", "--asset-root", Vorn::Testing::SourceDir().string(), "--window-size",
                       "1280x720", "--frames", "100000", "--save-file", (dir / "records.txt").string()},
                      options);
    std::string out;
    ASSERT_TRUE(Vorn::Testing::WaitForLine(vorn, "[loading] wall cleared", out)) << out;
    const std::string window = Vorn::Testing::FocusWindowOf(display.Name(), vorn.Pid(), true);
    ASSERT_FALSE(window.empty());
    int shots = 0;
    const auto grab = [&] {
        const std::string file = (dir / ("s" + std::to_string(shots++) + ".ppm")).string();
        Vorn::Testing::GrabDisplay(display.Name(), "1600x900", file);
        return Vorn::Testing::ReadScreenshot(file);
    };
    const auto menuUp = [&](const Vorn::Testing::Screenshot& s) { return Count(s, kWindowBg, 2) > 40000; };
    // A key goes down and up again until the screen shows what it does: taking the focus clears
    // the engine's key latches and a slow frame can miss a short press.
    const auto press = [&](const std::string& key, const std::function<bool(const Vorn::Testing::Screenshot&)>& shows) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Vorn::Testing::Xdotool(display.Name(), {"keydown", key});
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Vorn::Testing::Xdotool(display.Name(), {"keyup", key});
            for (int look = 0; look < 4; ++look) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (shows(grab())) return true;
            }
        }
        return false;
    };
    for (const std::string key : {"Return", "KP_Enter"}) {
        ASSERT_TRUE(press("Escape", menuUp)) << "the pause menu did not open";
        const Vorn::Testing::Screenshot paused = grab();
        EXPECT_GT(Count(paused, kNavFrame, 3), 600) << "no focus frame on the opened menu";
        EXPECT_TRUE(press(key, [&](const Vorn::Testing::Screenshot& s) { return !menuUp(s); })) << key << " did not resume";
    }
}

}  // namespace
