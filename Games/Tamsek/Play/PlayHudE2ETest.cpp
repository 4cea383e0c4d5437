// `vorn --game tamsek` on the play screen: a hidden run that starts its own shift, and the busy
// kitchen fixtures, read back from screenshots.
#include <gtest/gtest.h>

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
    uint32_t At(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        if (i + 2 >= pixels.size()) return 0;
        return uint32_t(uint8_t(pixels[i])) << 16 | uint32_t(uint8_t(pixels[i + 1])) << 8 | uint8_t(pixels[i + 2]);
    }
    // Pixels of a rectangle within 2 of the colour on every channel.
    int CountIn(int x0, int y0, int x1, int y1, uint32_t rgb) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t c = At(x, y);
                bool same = true;
                for (int k = 0; k < 3 && same; ++k) same = std::abs(int(c >> (8 * k) & 0xFF) - int(rgb >> (8 * k) & 0xFF)) <= 2;
                n += same;
            }
        return n;
    }
    // Pixels within 2 of the colour on every channel.
    int Count(uint32_t rgb) const {
        int n = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
            bool same = true;
            for (int c = 0; c < 3 && same; ++c)
                same = std::abs(int(uint8_t(pixels[i + size_t(c)])) - int((rgb >> (16 - 8 * c)) & 0xFF)) <= 2;
            n += same;
        }
        return n;
    }
};

Shot RunShot(const TempDir& dir, std::vector<std::string> extra, const std::string& name) {
    const std::string shot = (dir / (name + ".ppm")).string();
    const auto settings = dir / "settings.ini";
    Vorn::Testing::WriteBytes(settings, "crt=0\n");
    std::vector<std::string> args = {"--game", "tamsek", "--hidden", "--window-size", "1600x900", "--screenshot", shot,
                                     "--save-file", (dir / "c.ini").string(), "--settings-file", settings.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = RunVorn(args);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    Shot out;
    const std::string ppm = ReadBytes(shot);
    std::istringstream header(ppm);
    std::string magic;
    int max = 0;
    header >> magic >> out.width >> out.height >> max;
    if (magic != "P6" || !header) return {};
    out.pixels = ppm.substr(size_t(header.tellg()) + 1);
    return out;
}

TEST(PlayHudE2E, HiddenRunPlaysAShiftWithItsButtons) {
    TempDir dir("tamsek-play-hud");
    // A short run (a long one is slow on a software renderer): the shift has started by itself
    // and its first frames already carry the HUD.
    const Shot shot = RunShot(dir, {"--frames", "30", "--art-style", "classic"}, "p");
    ASSERT_EQ(shot.width, 1600);
    ASSERT_EQ(shot.height, 900);
    // The cream faces of the pause button (1490, 34, 70 x 48, its key picture in the middle) and
    // of the recipes button (24, 110, 200 x 46), each in its own place.
    EXPECT_GT(shot.CountIn(1490, 34, 1560, 82, 0xFAF5E6), 70 * 48 / 3) << "pause";
    EXPECT_GT(shot.CountIn(24, 110, 224, 156, 0xFAF5E6), 200 * 46 / 2) << "recipes";
    EXPECT_LT(shot.CountIn(600, 300, 1000, 600, 0xFAF5E6), 400 * 300 / 10) << "the kitchen, not a stand-in page";
}

TEST(PlayHudE2E, OrdersFixtureRunsToTheEnd) {
    TempDir dir("tamsek-play-fixtures");
    const Shot orders = RunShot(dir, {"--frames", "40", "--ui-screen", "orders"}, "orders");
    ASSERT_EQ(orders.width, 1600);
}

TEST(PlayHudE2E, CrewFixtureRunsToTheEndWithTheSeatStripes) {
    TempDir dir("tamsek-play-fixtures");
    const Shot crew = RunShot(dir, {"--frames", "40", "--ui-screen", "crew8"}, "crew8");
    ASSERT_EQ(crew.width, 1600);
    // Seat stripes of the busy chefs' cards.
    for (uint32_t seat : {0xE57326u, 0x33A6B2u, 0xA64D99u}) EXPECT_GT(crew.Count(seat), 20) << std::hex << seat;
}

}  // namespace
