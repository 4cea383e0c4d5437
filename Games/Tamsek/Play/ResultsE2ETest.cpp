// `vorn --game tamsek --ui-screen results...` and `upgrades`: the receipt and the shop read back
// from screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

struct Shot {
    int width = 0, height = 0;
    std::string pixels;
    const unsigned char* At(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(pixels.data()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
    }
    // Within the output's dither of the given colour.
    bool Is(int x, int y, uint32_t rgb) const {
        const unsigned char* p = At(x, y);
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - int((rgb >> (16 - 8 * i)) & 0xFF)) > 2) return false;
        return true;
    }
    uint32_t Rgb(int x, int y) const {
        const unsigned char* p = At(x, y);
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

Shot ReadPpm(const std::string& path) {
    Shot shot;
    const std::string ppm = ReadBytes(path);
    std::istringstream header(ppm);
    std::string magic;
    int max = 0;
    header >> magic >> shot.width >> shot.height >> max;
    if (magic != "P6" || !header) return {};
    shot.pixels = ppm.substr(size_t(header.tellg()) + 1);
    if (shot.pixels.size() != size_t(shot.width) * size_t(shot.height) * 3) return {};
    return shot;
}

Shot Capture(const TempDir& dir, const std::string& screen) {
    const std::string shot = (dir / (screen + ".ppm")).string();
    // The shell's CRT scanlines would darken every third row of whatever the screen draws.
    const auto settings = dir / "settings.ini";
    Vorn::Testing::WriteBytes(settings, "crt=0\n");
    const auto run = RunVorn({"--game", "tamsek", "--hidden", "--frames", "40", "--art-style", "classic", "--window-size", "1600x900",
                              "--ui-screen", screen, "--screenshot", shot, "--save-file", (dir / "c.ini").string(),
                              "--settings-file", settings.string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return ReadPpm(shot);
}

}  // namespace

// The results fixtures show the receipt: a wide strip of its paper left of the stars.
TEST(TamsekResultsScreens, ResultsFixturesShowTheReceipt) {
    for (const char* screen : {"results", "results-three", "results-failed"}) {
        SCOPED_TRACE(screen);
        TempDir dir("tamsek-results");
        const Shot s = Capture(dir, screen);
        ASSERT_EQ(s.width, 1600);
        int paper = 0;
        for (int y = 296; y < 306; ++y)
            for (int x = 238; x < 256; ++x) paper += s.Is(x, y, 0xFFFCF0);
        EXPECT_GT(paper, 150);
        // Beside the receipt the kitchen is darkened, not paper.
        EXPECT_FALSE(s.Is(120, 450, 0xFFFCF0));
    }
}

// The shop hangs its striped awning across the top.
TEST(TamsekResultsScreens, UpgradesFixtureShowsTheAwning) {
    TempDir dir("tamsek-results");
    const Shot s = Capture(dir, "upgrades");
    ASSERT_EQ(s.width, 1600);
    int changes = 0;
    for (int x = 1; x < 1600; ++x) {
        const uint32_t a = s.Rgb(x - 1, 40), b = s.Rgb(x, 40);
        int d = 0;
        for (int i = 0; i < 24; i += 8) d += std::abs(int((a >> i) & 0xFF) - int((b >> i) & 0xFF));
        changes += d > 60;
    }
    EXPECT_GE(changes, 4) << "stripes";
}
