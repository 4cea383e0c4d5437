// `vorn --game tamsek --ui-screen results...` and `upgrades`: the receipt and the shop read back
// from screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Games/Tamsek/Play/FixtureShot.h"

using TamsekTest::Shot;
using Vorn::Testing::TempDir;

namespace {

Shot Capture(const TempDir& dir, const std::string& screen) { return TamsekTest::CaptureFixture(dir, screen, "classic"); }

}  // namespace

// The results fixtures show the receipt: a wide strip of its paper left of the stars. One test
// per fixture, so that each run stays short.
class TamsekResultsFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(TamsekResultsFixture, ShowsTheReceipt) {
    TempDir dir("tamsek-results");
    const Shot s = Capture(dir, GetParam());
    ASSERT_EQ(s.width, 1600);
    int paper = 0;
    for (int y = 296; y < 306; ++y)
        for (int x = 238; x < 256; ++x) paper += s.Is(x, y, 0xFFFCF0);
    EXPECT_GT(paper, 150);
    // Beside the receipt the kitchen is darkened, not paper.
    EXPECT_FALSE(s.Is(120, 450, 0xFFFCF0));
}

INSTANTIATE_TEST_SUITE_P(TamsekResultsScreens, TamsekResultsFixture,
                         ::testing::Values("results", "results-three", "results-failed"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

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
