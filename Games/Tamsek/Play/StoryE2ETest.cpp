// `vorn --game tamsek --ui-screen film-...` and `credits`: the story and credits screens drawn over
// their staged scenes, read back from screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "Games/Tamsek/Play/FixtureShot.h"

using TamsekTest::Shot;
using Vorn::Testing::TempDir;

namespace {

Shot Capture(const TempDir& dir, const std::string& screen) { return TamsekTest::CaptureFixture(dir, screen); }

}  // namespace

TEST(TamsekStoryScreens, FilmFixtureShowsLetterboxBars) {
    TempDir dir("tamsek-story");
    const Shot s = Capture(dir, "film-opening-3");
    ASSERT_EQ(s.width, 1600);
    ASSERT_EQ(s.height, 900);
    int wrong = 0;
    for (int y = 819; y < 900; ++y)
        for (int x = 0; x < 1600; x += 7) wrong += !s.Is(x, y, 0x0E0A08);
    EXPECT_EQ(wrong, 0) << "bottom bar";
    // The top bar, left of the title card that hangs over it.
    for (int y = 0; y < 81; ++y)
        for (int x = 0; x < 500; x += 7) wrong += !s.Is(x, y, 0x0E0A08);
    EXPECT_EQ(wrong, 0) << "top bar";
    // Above the bar the kitchen shows.
    int film = 0;
    for (int x = 0; x < 1600; x += 7) film += s.Is(x, 810, 0x0E0A08);
    EXPECT_LT(film, 20);
}

TEST(TamsekStoryScreens, CreditsFrameTheEndingBesideTheRoll) {
    TempDir dir("tamsek-story");
    const Shot s = Capture(dir, "credits");
    ASSERT_EQ(s.width, 1600);
    // Outside the frame the menu's tiled wall, a few colours repeating down the screen; inside it
    // the scene, which is neither one flat colour nor the wall's.
    std::set<uint32_t> wall;
    for (int y = 0; y < 900; ++y)
        for (int x = 1570; x < 1600; ++x) wall.insert(s.Rgb(x, y));
    EXPECT_LE(wall.size(), 48u) << "the backdrop beside the frame";
    int sceneColours = 0, rollColours = 0;
    uint32_t last = 0;
    for (int x = 760; x < 1500; x += 5) {
        const uint32_t c = s.Rgb(x, 380);
        sceneColours += c != last && !wall.count(c);
        last = c;
    }
    EXPECT_GT(sceneColours, 10) << "the ending's picture shows through the frame";
    // The roll holds text: several colours along its rows.
    for (int y = 380; y < 700; y += 3) {
        const uint32_t c = s.Rgb(374, y);
        rollColours += c != last;
        last = c;
    }
    EXPECT_GT(rollColours, 4) << "the roll's names";
}
