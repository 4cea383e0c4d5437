// The chapters screen laid out and drawn for real: which buttons each chapter and view size has,
// their order, the carousel's easing and finger tracking, the storm's lightning and read-backs
// of the play button and the pager.
#include <cmath>
#include <cstdlib>

#include "Games/Nivo/Screens/ChaptersView.h"
#include "Games/Nivo/Session/ScreenFixture.h"

namespace Nivo {
namespace {

using Testing::HexRgb;
using Testing::Near;

class ChaptersScreenTest : public Testing::ScreenFixture {
protected:
    std::unique_ptr<Session> Chapters(int chapter) {
        auto s = Make({{"nivo.screen", "chapters"}});
        s->chaptersScreen.SelectChapter(chapter);
        return s;
    }
};

TEST_F(ChaptersScreenTest, ButtonsFollowTheChapterAndTheView) {
    struct Case {
        int w, h, chapter;
        bool prev, next, playEnabled;
    };
    // A new player: chapter 0 open, the rest closed; chapter 8 opens with an ad; the main tab
    // ends with endless (9).
    const Case cases[] = {
        {1280, 720, 0, false, true, true},  {1280, 720, 3, true, true, false}, {1280, 720, 9, true, false, false},
        {1280, 720, 8, false, false, true}, {360, 540, 3, true, true, false}, {720, 1280, 3, true, true, false},
    };
    for (const Case& c : cases) {
        Open(c.w, c.h);
        auto s = Chapters(c.chapter);
        Frame(*s);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " chapter " + std::to_string(c.chapter);
        const auto& b = Probe(*s).menus.buttons;
        ASSERT_GE(b.size(), 6u) << what;
        EXPECT_EQ(b.front().id, "chPlay") << what << ": focus starts on play";
        EXPECT_EQ(b.back().id, "chBack") << what;
        EXPECT_EQ(Probe(*s).menus.bar.backIndex, static_cast<int>(b.size()) - 1);
        for (const char* id : {"chTabMain", "chTabBonus", "chHearth", "chTrophies"}) EXPECT_TRUE(Find(*s, id)) << what << " " << id;
        EXPECT_EQ(Find(*s, "chPrev") != nullptr, c.prev) << what;
        EXPECT_EQ(Find(*s, "chNext") != nullptr, c.next) << what;
        EXPECT_EQ(!Find(*s, "chPlay")->disabled, c.playEnabled) << what;
        EXPECT_FALSE(Find(*s, "chKit") || Find(*s, "chDeep") || Find(*s, "chBoard")) << what << ": no chips on a new save";
        // The session's pointer list follows the frame's.
        ASSERT_EQ(Probe(*s).layout.size(), b.size());
        EXPECT_EQ(Probe(*s).layout.front().id, "chPlay");
    }
    // A short phone with its safe-area insets has no room for arrows under the card.
    Open(360, 540);
    auto s = Chapters(3);
    // The view reads the insets from the window every frame.
    setenv("VORN_SAFE_AREA_INSETS", "0,24,0,34", 1);
    Frame(*s);
    unsetenv("VORN_SAFE_AREA_INSETS");
    EXPECT_EQ(Probe(*s).insets[0], 24);
    EXPECT_EQ(Probe(*s).insets[2], 34);
    EXPECT_EQ(s->chaptersScreen.chapters.arrows, 2);
    EXPECT_FALSE(Find(*s, "chPrev") || Find(*s, "chNext"));
}

TEST_F(ChaptersScreenTest, ChipsOnAnOpenChapter) {
    Open(1280, 720);
    auto s = Chapters(9);
    for (int c = 0; c < 8; ++c) Probe(*s).save.valley_wins[static_cast<size_t>(c)] = 1;
    Probe(*s).save.stars[3] = 7;
    Frame(*s);
    EXPECT_FALSE(Find(*s, "chPlay")->disabled);
    ASSERT_TRUE(Find(*s, "chBoard")) << "endless shows the leaderboard chip";
    s->chaptersScreen.SelectChapter(3);
    Frame(*s);
    const Menus::Button* deep = Find(*s, "chDeep");
    ASSERT_TRUE(deep) << "Deep Winter opens once the story is won";
    EXPECT_FALSE(deep->disabled);
    EXPECT_NEAR(deep->x + deep->w, s->chaptersScreen.chapters.cardX + s->chaptersScreen.chapters.cardW - 10, 1e-9);
    s->chaptersScreen.SelectChapter(2);
    Frame(*s);
    deep = Find(*s, "chDeep");
    ASSERT_TRUE(deep);
    EXPECT_TRUE(deep->disabled) << "without three stars the switch is locked";
}

TEST_F(ChaptersScreenTest, CarouselEasesAndTracksTheFinger) {
    Open(1280, 720);
    auto s = Chapters(0);
    Frame(*s);
    EXPECT_DOUBLE_EQ(s->chaptersScreen.chapterPos, 0);
    s->chaptersScreen.MoveChapter(1);
    Frame(*s, 1.0 / 14);
    EXPECT_NEAR(1 - s->chaptersScreen.chapterPos, std::exp(-1.0), 1e-9) << "one time constant closes all but 1/e";
    s->chaptersScreen.chapters.swiping = true;
    s->chaptersScreen.chapters.swipeDx = -50;
    Frame(*s, 0.016);
    EXPECT_NEAR(s->chaptersScreen.chapterPos, 1 + 50 / s->chaptersScreen.chapters.slide, 1e-9);
    EXPECT_NEAR(s->chaptersScreen.chapters.swipeTime, 0.016, 1e-12) << "the swipe clock runs while swiping";
    EXPECT_NEAR(s->chaptersScreen.chapters.slide, s->chaptersScreen.chapters.cardW + 12, 1e-9);
}

TEST_F(ChaptersScreenTest, StormLightningIsStrongWeakStrong) {
    const double cycle = 1 / 0.3;
    EXPECT_DOUBLE_EQ(StormCardFlash(0.01 * cycle), 0.35);
    EXPECT_DOUBLE_EQ(StormCardFlash(0.03 * cycle), 0.1);
    EXPECT_DOUBLE_EQ(StormCardFlash(0.05 * cycle), 0.35);
    EXPECT_DOUBLE_EQ(StormCardFlash(0.5 * cycle), 0);
    EXPECT_DOUBLE_EQ(StormCardFlash(1.01 * cycle), 0.35);
}

TEST_F(ChaptersScreenTest, PlayButtonTitleAndPagerOnScreen) {
    Open(1280, 720);
    auto s = Chapters(0);
    Frame(*s);
    const Menus::Button* play = Find(*s, "chPlay");
    ASSERT_TRUE(play);
    EXPECT_TRUE(Near(At(play->x + 12, play->y + play->h / 2), HexRgb(0x2874AE), 40)) << "the primary play button is ice";
    // The pager's first dot is the next chapter to win: terra.
    const double n = static_cast<double>(s->chaptersScreen.ChapterList(0).size());
    const double dotX = 640 - (n - 1) * s->chaptersScreen.chapters.pagerStep / 2;
    EXPECT_TRUE(Near(At(dotX, s->chaptersScreen.chapters.pagerY), HexRgb(0xBB5336), 40));
    // The title is drawn in the top bar in paper.
    int paper = 0;
    const Menus::TopBar& bar = Probe(*s).menus.bar;
    for (double x = 560; x < 720; x += 1)
        for (double y = bar.y; y < bar.y + bar.h; y += 1) paper += Near(At(x, y), HexRgb(0xFFFCF0), 24);
    EXPECT_GT(paper, 40) << bar.title;
}

}  // namespace
}  // namespace Nivo
