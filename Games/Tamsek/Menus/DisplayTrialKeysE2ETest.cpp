// The display trial in the running kitchen game: a real 1280x720 window on an X server of the
// test's own. The pointer steps the window size and presses "Apply changes", as a player would,
// and the window takes the new size; then a key alone answers "Keep these display settings?".
// The dialog opens on "Keep changes", so Return (or Space) keeps the new size, which the saved
// settings file shows; before, the trial ran out and the old size came back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Testing;

namespace {

// The saved window width after the trial was answered with `key`; 0 when the run never got there.
int KeptWidth(const std::string& key) {
    const OwnDisplay display("1920x1080x24");
    if (display.Name().empty()) return 0;
    TempDir dir("tamsek-trial-keys");
    const std::filesystem::path settings = dir / "s.ini";
    WriteBytes(settings, "frame_limit=30\nwindow_width=1280\nwindow_height=720\n");
    ProcessOptions options;
    options.env["DISPLAY"] = display.Name();
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.workingDir = SourceDir();
    ChildProcess vorn({VORN_EXE, "--game", "tamsek", "--frames", "100000", "--ui-screen", "settings", "--settings-file",
                       settings.string(), "--save-file", (dir / "c.ini").string()},
                      options);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < until) {
        ready = vorn.ReadLine(2000).find("[loading] wall cleared") != std::string::npos;
    }
    if (!ready) return 0;
    const ProcessResult found = Xdotool(display.Name(), {"search", "--sync", "--pid", std::to_string(vorn.Pid())});
    const std::string window = found.out.substr(0, found.out.find('\n'));
    Xdotool(display.Name(), {"windowfocus", window});
    std::this_thread::sleep_for(std::chrono::seconds(3));  // taking the focus clears the key latches
    // The window's own width: a running trial shows the new size at once.
    auto shown = [&] {
        const std::string out = Xdotool(display.Name(), {"getwindowgeometry", "--shell", window}).out;
        const size_t at = out.find("WIDTH=");
        return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 6);
    };
    // The width the settings file keeps.
    auto saved = [&] {
        if (!std::filesystem::exists(settings)) return 0;
        const std::string text = ReadBytes(settings);
        const size_t at = text.find("window_width=");
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 13);
    };
    auto waitFor = [](auto done, int ms) {
        for (int i = 0; i < ms / 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return done();
    };
    // Presses are held long enough for the slow frames of a busy machine; a lost one is tried
    // again, and the clicks meet no control while the dialog is up.
    auto hold = [&](const std::string& down, const std::string& up, const std::string& what) {
        Xdotool(display.Name(), {down, what});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Xdotool(display.Name(), {up, what});
    };
    auto click = [&](const char* x, const char* y) {
        Xdotool(display.Name(), {"mousemove", x, y});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        hold("mousedown", "mouseup", "1");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    };
    const auto last = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (saved() == 1280 && std::chrono::steady_clock::now() < last) {
        if (shown() <= 1280) {
            click("991", "330");  // the window size's "next" arrow
            click("892", "628");  // "Apply changes"
            waitFor([&] { return shown() > 1280; }, 10000);
            continue;
        }
        // The trial runs: the key alone answers it, well inside its 15 s.
        hold("keydown", "keyup", key);
        waitFor([&] { return saved() != 1280; }, 4000);
    }
    const int kept = saved();
    vorn.Stop(9);
    return kept;
}

TEST(TamsekDisplayTrialKeysE2E, ReturnOrSpaceKeepsTheNewSize) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    auto enter = std::async(std::launch::async, [] { return KeptWidth("Return"); });
    auto space = std::async(std::launch::async, [] { return KeptWidth("space"); });
    // A larger size from the list (a lost press and its retry may step twice).
    EXPECT_GT(enter.get(), 1280) << "Return";
    EXPECT_GT(space.get(), 1280) << "Space";
}

}  // namespace
