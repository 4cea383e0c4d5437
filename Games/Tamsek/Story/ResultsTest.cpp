// The receipt's timeline and the star goal rows, checked without drawing.
#include <gtest/gtest.h>

#include "Games/Tamsek/Story/Results.h"

namespace {

using Tamsek::Feel;
using Tamsek::GoalCounts;

// The expected times in the cases below are sums of these values, so changing one means working
// them out again.
Feel TestFeel() {
    Feel f;
    f.drop = 0.5f, f.firstStar = 0.6f, f.starGap = 0.35f, f.starLand = 0.25f;
    f.firstLine = 0.2f, f.lineGap = 0.18f, f.count = 0.5f, f.goalGap = 0.4f;
    return f;
}

std::string Money(int32_t amount) { return std::to_string(amount) + " EGP"; }

TEST(ResultsTimeline, MatchesEachKindOfResult) {
    struct Case {
        const char* name;
        bool tutorial, passed, client;
        int stars;
        int n, lines;
        float linesStart, goalsStart, done;
    };
    // Two stars, traced: the second star lands at 0.6 + 0.35 + 0.25 = 1.20, the lines start 0.2
    // later at 1.40, the goals at 1.40 + 5 * 0.18 + 0.25 = 2.55, and all is done at 2.55 + 3 * 0.4
    // + 0.3 = 4.05. The failed case passes in two stars and still expects none.
    const Case cases[] = {
        {"tutorial", true, true, false, 3, 0, 2, 1.05f, 1.66f, 3.16f},
        {"failed", false, false, false, 2, 0, 4, 0.70f, 1.67f, 3.17f},
        {"two stars", false, true, false, 2, 2, 5, 1.40f, 2.55f, 4.05f},
        {"three stars", false, true, false, 3, 3, 5, 1.75f, 2.90f, 4.40f},
        {"client, three stars", false, true, true, 3, 3, 4, 1.75f, 2.72f, 4.22f},
        {"stars above three", false, true, false, 7, 3, 5, 1.75f, 2.90f, 4.40f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tamsek::ResultsTimeline t = Tamsek::MakeResultsTimeline(TestFeel(), c.tutorial, c.passed, c.stars, c.client);
        EXPECT_EQ(t.stars, c.n);
        EXPECT_EQ(t.lines, c.lines);
        // Star times are filled in even for stars that are not shown, so these hold in each case,
        // the last being 0.6 + 2 * 0.35.
        EXPECT_NEAR(t.starAt[0], 0.6f, 1e-5);
        EXPECT_NEAR(t.starAt[2], 1.3f, 1e-5);
        EXPECT_NEAR(t.linesStart, c.linesStart, 1e-4);
        EXPECT_NEAR(t.goalsStart, c.goalsStart, 1e-4);
        EXPECT_NEAR(t.done, c.done, 1e-4);
    }
}

TEST(StarGoals, TagsFollowTheCounters) {
    GoalCounts empty;
    empty.thresholds = {100, 200, 300};
    empty.hearts = 3;
    auto rows = Tamsek::StarGoalRows(empty, &Money);
    // An assert, because the lines after it index into the row.
    ASSERT_EQ(rows[1].size(), 3u);
    EXPECT_EQ(rows[1][1].text, "80% served");
    EXPECT_FALSE(rows[1][1].met);  // no guests at all
    EXPECT_TRUE(rows[1][2].met);
    EXPECT_EQ(rows[0][0].text, "100 EGP");

    GoalCounts walked = empty;
    // 8 of 10 sits right on the limit, as 800 >= 800, and 250 lies between the second and third
    // thresholds. Two walkouts are one too many for the middle row.
    walked.total = 10, walked.served = 8, walked.walkouts = 2, walked.takings = 250;
    rows = Tamsek::StarGoalRows(walked, &Money);
    EXPECT_TRUE(rows[0][0].met);
    EXPECT_TRUE(rows[0][1].met);    // Keep a heart
    EXPECT_TRUE(rows[1][1].met);    // exactly 80%
    EXPECT_FALSE(rows[1][2].met);   // 1 walkout max
    EXPECT_FALSE(rows[2][0].met);   // 300 EGP
    EXPECT_FALSE(rows[2][1].met);   // No walkouts
    EXPECT_TRUE(rows[2][2].met);

    GoalCounts happy = walked;
    // A goal above 0 swaps the money tags for a guest count and drops the served share, which
    // leaves the middle row with one tag.
    happy.happyGoal = 8;
    rows = Tamsek::StarGoalRows(happy, &Money);
    EXPECT_EQ(rows[0][0].text, "8 guests");
    EXPECT_TRUE(rows[0][0].met);
    ASSERT_EQ(rows[1].size(), 1u);
    EXPECT_EQ(rows[1][0].text, "1 walkout max");
}

TEST(StarGoals, RowsFadeInOneAfterAnother) {
    // Row 2 waits 2 * 0.4 = 0.8 and then fades over 0.16, so 0.88 is halfway. The clamped ends are
    // compared exactly.
    EXPECT_EQ(Tamsek::GoalRowAppearance(2, 0.8f, 0.4f), 0.0f);
    EXPECT_NEAR(Tamsek::GoalRowAppearance(2, 0.88f, 0.4f), 0.5f, 1e-4);
    EXPECT_NEAR(Tamsek::GoalRowAppearance(2, 0.96f, 0.4f), 1.0f, 1e-4);
    EXPECT_EQ(Tamsek::GoalRowAppearance(2, 2.0f, 0.4f), 1.0f);
    EXPECT_EQ(Tamsek::GoalRowAppearance(0, 0.2f, 0.4f), 1.0f);
}

}  // namespace
