// The chef creator by keys in a real window under an X server of the test's own: it opens with the
// name field focused and ringed, and Enter or Space starts the typing there with no arrow key
// first. The screen is read back with ffmpeg's X11 grabber (the screen filter off, so the colours
// are the kit's own).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::Screenshot;
using Vorn::Testing::TempDir;

namespace {

// The name field at (82, 246), 448 wide, on the 1600 x 900 canvas shown at 1280 x 720 (0.8).
constexpr int kLeft = 60, kRight = 432, kTop = 190, kBottom = 240;

// Pixels of the ring's gold around the field.
int RingPixels(const Screenshot& s) {
    int n = 0;
    for (int y = kTop - 6; y < kBottom + 6; ++y)
        for (int x = kLeft - 6; x < kRight + 6; ++x)
            if (Vorn::Testing::NearRgb(s.At(x, y), 0xD69E46, 14)) ++n;
    return n;
}

// Dark ink inside the field: typed letters (the hint is a light grey).
int InkPixels(const Screenshot& s) {
    int n = 0;
    for (int y = kTop + 10; y < kBottom - 10; ++y)
        for (int x = kLeft + 10; x < kRight - 10; ++x) {
            const uint32_t p = s.At(x, y);
            if (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 200) ++n;
        }
    return n;
}

class ChefKeysE2E : public ::testing::TestWithParam<std::string> {};

TEST_P(ChefKeysE2E, TheNameFieldIsFocusedAndTheKeyStartsTheTyping) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool") || !Vorn::Testing::HaveProgram("ffmpeg"))
        GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    const Vorn::Testing::OwnDisplay display("1600x900x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    TempDir dir("tamsek-chef-keys");
    Vorn::Testing::WriteBytes(dir / "s.ini", "crt=0\n");
    ProcessOptions options;
    options.env["DISPLAY"] = display.Name();
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.workingDir = Vorn::Testing::SourceDir();
    ChildProcess vorn({VORN_EXE, "--game", "tamsek", "--window-size", "1280x720", "--frames", "100000", "--ui-screen", "chef",
                       "--settings-file", (dir / "s.ini").string(), "--save-file", (dir / "c.ini").string()},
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
    // The loading wall fades out after the ready line: wait for the ring.
    Screenshot shown;
    for (int look = 0; look < 40; ++look) {
        shown = grab();
        if (shown.width >= 1280 && RingPixels(shown) > 300) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_GE(shown.width, 1280);
    EXPECT_GT(RingPixels(shown), 300) << "the name field opens without a shown focus";
    EXPECT_EQ(InkPixels(shown), 0);
    // Taking the focus clears the engine's key latches and a slow frame can miss a short press:
    // the key goes down and up again, each time followed by two letters, until letters show.
    bool typed = false;
    for (int attempt = 0; attempt < 6 && !typed; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Vorn::Testing::Xdotool(display.Name(), {"keydown", GetParam()});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Vorn::Testing::Xdotool(display.Name(), {"keyup", GetParam()});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Vorn::Testing::Xdotool(display.Name(), {"type", "--delay", "150", "xy"});
        for (int look = 0; look < 4 && !typed; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            typed = InkPixels(grab()) > 30;
        }
    }
    EXPECT_TRUE(typed) << GetParam() << " did not start the typing in the name field";
}

INSTANTIATE_TEST_SUITE_P(Keys, ChefKeysE2E, ::testing::Values("Return", "space"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
