// Texts that stand over the brick wall or the street, read back from `vorn --ui-screen`
// screenshots at both desktop sizes with the default screen filter: inside each text's box the
// ink (the tenth of the pixels farthest from the box's middle luminance) stands at least 4.5:1
// against what lies behind it (the box's median, most of a text box being backing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <vector>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

double Linear(int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t rgb) {
    return 0.2126 * Linear(int(rgb >> 16 & 255)) + 0.7152 * Linear(int(rgb >> 8 & 255)) + 0.0722 * Linear(int(rgb & 255));
}

// The contrast of the ink of the box (x, y, w, h in design units of 1600 x 900) against its backing.
double TextContrast(const Vorn::Testing::Screenshot& shot, float x, float y, float w, float h) {
    const double s = shot.width / 1600.0;
    std::vector<double> l;
    for (int py = int(y * s); py < int((y + h) * s) && py < shot.height; ++py)
        for (int px = int(x * s); px < int((x + w) * s) && px < shot.width; ++px) l.push_back(Luminance(shot.At(px, py)));
    if (l.size() < 20) return 0;
    std::sort(l.begin(), l.end());
    const size_t tenth = l.size() / 10;
    double dark = 0, light = 0;
    for (size_t i = 0; i < tenth; ++i) dark += l[i] / double(tenth), light += l[l.size() - 1 - i] / double(tenth);
    const double median = l[l.size() / 2];
    const double ink = light - median > median - dark ? light : dark;
    return (std::max(ink, median) + 0.05) / (std::min(ink, median) + 0.05);
}

struct Text {
    const char* what;
    float x, y, w, h;
};

struct Screen {
    const char* name;
    std::vector<std::string> args;
    std::string save;  // the campaign file's text
    std::vector<Text> texts;
};

Vorn::Testing::Screenshot Shoot(const Screen& screen, const std::string& size) {
    const TempDir dir("tamsek-contrast");
    Vorn::Testing::WriteBytes(dir / "c.ini", screen.save);
    const std::string shot = (dir / "p.ppm").string();
    std::vector<std::string> args{"--game", "tamsek", "--hidden", "--frames", "20", "--window-size", size, "--ui-screen",
                                  screen.name, "--screenshot", shot, "--save-file", (dir / "c.ini").string(),
                                  "--settings-file", (dir / "s.ini").string()};
    args.insert(args.end(), screen.args.begin(), screen.args.end());
    Vorn::Testing::ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    const auto run = RunVorn(args, options);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return Vorn::Testing::ReadScreenshot(shot);
}

TEST(TamsekContrastE2E, TextsOverTheWallAndTheStreetRead) {
    const std::vector<Screen> screens = {
        {"chef", {}, "chef_style=1\n", {{"the two-hands hint", 640, 690, 620, 50}}},
        {"chef", {}, "chef_style=0\n", {{"the quick-hands hint", 640, 690, 620, 50}}},
        {"lobby", {}, "", {{"1 chef ready", 512, 856, 130, 24}, {"More chefs: ...", 690, 846, 300, 44}}},
        {"title", {"--dev"}, "", {{"Developer tools / F9", 1320, 292, 180, 22}}},
    };
    for (const char* size : {"1280x720", "1920x1080"}) {
        std::vector<std::future<Vorn::Testing::Screenshot>> shots;
        for (const Screen& screen : screens) shots.push_back(std::async(std::launch::async, Shoot, screen, size));
        for (size_t i = 0; i < screens.size(); ++i) {
            const Vorn::Testing::Screenshot shot = shots[i].get();
            ASSERT_FALSE(shot.pixels.empty()) << screens[i].name << " at " << size;
            for (const Text& t : screens[i].texts)
                EXPECT_GE(TextContrast(shot, t.x, t.y, t.w, t.h), 4.5) << t.what << " at " << size;
        }
    }
}

}  // namespace
