#pragma once
// A `vorn --game tamsek --ui-screen <fixture>` run at the design size, its screenshot read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"

namespace TamsekTest {

struct Shot : Vorn::Testing::Screenshot {
    // Within the output's dither of the given colour.
    bool Is(int x, int y, uint32_t rgb) const { return Vorn::Testing::NearRgb(At(x, y), rgb, 2); }
    uint32_t Rgb(int x, int y) const { return At(x, y); }
};

inline Shot ReadPpm(const std::string& path) { return Shot{Vorn::Testing::ReadScreenshot(path)}; }

// artStyle "" keeps the game's own.
inline Shot CaptureFixture(const Vorn::Testing::TempDir& dir, const std::string& screen, const std::string& artStyle = "") {
    const std::string shot = (dir / (screen + ".ppm")).string();
    // The shell's CRT scanlines would darken every third row of whatever the screen draws.
    const auto settings = dir / "settings.ini";
    Vorn::Testing::WriteBytes(settings, "crt=0\n");
    std::vector<std::string> args{"--game", "tamsek", "--hidden", "--frames", "40", "--window-size", "1600x900",
                                  "--ui-screen", screen, "--screenshot", shot, "--save-file", (dir / "c.ini").string(),
                                  "--settings-file", settings.string()};
    if (!artStyle.empty()) args.insert(args.end(), {"--art-style", artStyle});
    const auto run = Vorn::Testing::RunVorn(args);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return ReadPpm(shot);
}

}  // namespace TamsekTest
