// The progress rules over the shipped script set, and over copies changed in one place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Data/Progress.h"

namespace fs = std::filesystem;
using namespace Nivo;

namespace {

const fs::path kShipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";

// Publishes a copy of the shipped scripts in which each named module's table t is changed by
// the given Lua statements.
void Publish(const Vorn::Testing::TempDir& dir, const std::map<std::string, std::string>& changes) {
    const fs::path root = dir / "scripts";
    fs::remove_all(root);
    fs::copy(kShipped, root, fs::copy_options::recursive);
    for (const auto& [name, change] : changes) {
        fs::rename(root / (name + ".lua"), root / ("shipped_" + name + ".lua"));
        Vorn::Testing::WriteBytes(root / (name + ".lua"),
                                  "local t = require('shipped_" + name + "')\n" + change + "\nreturn t\n");
    }
    Lua::ScriptsFolder = root;
    const Lua::ScriptLoadResult r = Lua::LoadScripts();
    ASSERT_TRUE(r.ok) << r.error;
}

struct Rules : ::testing::Test {
    Vorn::Testing::TempDir dir{"nivo-rules"};
    void SetUp() override { Publish(dir, {}); }
};

TEST_F(Rules, ANewSaveOpensOnlyTheFirstChapter) {
    NivoSave s;
    for (int c = 0; c < 9; ++c) EXPECT_EQ(s.Unlocked(c), c == 0) << c;
    EXPECT_FALSE(s.Unlocked(-1));
    EXPECT_FALSE(s.Unlocked(9));
    EXPECT_EQ(s.NextStoryChapter(), 9);
    EXPECT_EQ(s.FirstOpenUnwon(), 0);
    EXPECT_EQ(s.TotalStars(), 0);
    EXPECT_FALSE(s.DeepOpen());

    // A win opens the next chapter only with the stars it asks for (wolf_pass: 1, frozen_lake: 3).
    s.valley_wins[0] = 1;
    EXPECT_FALSE(s.Unlocked(1));
    EXPECT_EQ(s.NextStoryChapter(), 1);
    EXPECT_EQ(s.FirstOpenUnwon(), 9);
    s.stars[0] = 1;
    EXPECT_TRUE(s.Unlocked(1));
    EXPECT_EQ(s.FirstOpenUnwon(), 1);
    s.valley_wins[1] = 1;
    s.stars[1] = 1;
    EXPECT_FALSE(s.Unlocked(2));
    s.stars[1] = 3;
    EXPECT_TRUE(s.Unlocked(2));
}

TEST_F(Rules, StarsOfTheBonusChapterNeverCount) {
    NivoSave s;
    s.stars[8] = 7;
    EXPECT_EQ(s.TotalStars(), 0);
    s.stars[0] = 5;
    s.stars[7] = 7;
    s.stars[3] = 8;  // only bits 0..2 are stars
    EXPECT_EQ(s.TotalStars(), 5);
}

TEST_F(Rules, TheBonusChapterOpensByAdByItsChapterOrByGoals) {
    NivoSave s;
    EXPECT_FALSE(s.Unlocked(8));
    s.bonus_ads = 1 << 8;
    EXPECT_TRUE(s.Unlocked(8));
    s.bonus_ads = 1 << 7;
    EXPECT_FALSE(s.Unlocked(8));
    s.valley_wins[7] = 1;  // bonus.after = long_night
    EXPECT_TRUE(s.Unlocked(8));

    Publish(dir, {{"chapters", "t.chapters[9].bonus = { stars = 4, endless_night = 10 }"}});
    NivoSave g;
    g.valley_wins[0] = g.valley_wins[1] = 1;
    g.stars[0] = 7;
    EXPECT_FALSE(g.Unlocked(8));
    g.stars[1] = 1;
    EXPECT_TRUE(g.Unlocked(8));
    NivoSave e;
    e.endless_best = 9;
    EXPECT_FALSE(e.Unlocked(8));
    e.endless_best = 10;
    EXPECT_TRUE(e.Unlocked(8));
}

// The week's storm chapter, computed here apart from the game's code.
int32_t ExpectedStorm(int32_t week, const std::vector<int32_t>& won) {
    uint64_t x = (static_cast<uint64_t>(static_cast<uint32_t>(week)) ^ 0x5BD1E995ull) & 0xFFFFFFFFull;
    x ^= x >> 16;
    x = (x * 0x7FEB352Dull) % 4294967296ull;
    x ^= x >> 15;
    x = (x * 0x846CA68Bull) % 4294967296ull;
    const uint64_t h = x ^ (x >> 16);
    return won.empty() ? 0 : won[h % won.size()];
}

TEST_F(Rules, WeeklyStormPicksAWonChapterByTheWeeksHash) {
    NivoSave none;
    const WeeklyStormInfo first = none.WeeklyStorm(20394);
    EXPECT_EQ(first.chapter, 0);
    EXPECT_EQ(none.storm_ch, 0);
    EXPECT_EQ(none.storm_week, (20394 + 3) / 7);  // moves although nothing is won
    none.WeeklyStorm(20394 + 7);
    EXPECT_EQ(none.storm_week, (20394 + 10) / 7);

    const std::vector<int32_t> won = {0, 2, 3, 5, 7};
    NivoSave s;
    for (int32_t c : won) s.valley_wins[static_cast<size_t>(c)] = 1;
    s.valley_wins[8] = 4;  // the bonus chapter is never a storm
    std::set<int32_t> seen;
    for (int32_t day : {0, 3, 4, 10, 11, 700, 20394, 20400, 20401, 20500, 30000, 99999, 2000000000}) {
        const int32_t week = static_cast<int32_t>((static_cast<int64_t>(day) + 3) / 7);
        EXPECT_EQ(s.WeeklyStorm(day).chapter, ExpectedStorm(week, won)) << day;
        EXPECT_EQ(s.storm_ch, ExpectedStorm(week, won)) << day;
        EXPECT_EQ(s.storm_week, week);
        EXPECT_TRUE(s.StormWeekIs(day) == (week == s.storm_won));
        seen.insert(s.storm_ch);
    }
    EXPECT_GT(seen.size(), 2u);

    // Within a week the pick stays, even when more chapters are won meanwhile.
    const int32_t kept = s.storm_ch;
    s.valley_wins[1] = 1;
    EXPECT_EQ(s.WeeklyStorm(2000000000).chapter, kept);
}

TEST_F(Rules, CountsAndEarnedLooks) {
    NivoSave s;
    s.valley_wins = {1, 1, 1, 1, 0, 0, 0, 0, 2};
    s.stars = {7, 7, 7, 3, 0, 0, 0, 0, 7};
    s.frost = 0b101;
    s.feats = 0b1001;
    EXPECT_EQ(s.CountOf(0), 11);
    EXPECT_EQ(s.CountOf(1), 2);
    EXPECT_EQ(s.CountOf(6), 4);
    EXPECT_EQ(s.CountOf(108), 2);
    EXPECT_EQ(s.CountOf(203), 1);
    EXPECT_EQ(s.CountOf(201), 0);
    EXPECT_EQ(s.CountOf(15), 1);
    EXPECT_EQ(s.CountOf(99), 0);

    // nordic wants 12 stars, aurora a win of long_night; snowfall 5 frost, fireflies 50 rescued.
    EXPECT_TRUE(s.UnlockEarnedCoats(true).empty());
    s.stars[4] = 1;
    s.valley_wins[4] = 1;
    s.valley_wins[7] = 1;
    EXPECT_THAT(s.UnlockEarnedCoats(false), ::testing::ElementsAre(3, 4));
    EXPECT_EQ(s.coat, 0);
    EXPECT_EQ(s.coats, 0b11001);
    EXPECT_TRUE(s.UnlockEarnedCoats(true).empty());  // nothing new
    s.total_rescued = 50;
    EXPECT_THAT(s.UnlockEarnedAuras(true), ::testing::ElementsAre(3));
    EXPECT_EQ(s.aura, 3);
}

TEST_F(Rules, HeadStartPricesValuesAndRunConfig) {
    NivoSave s;
    // logs: price 40, growth 1.6, step 5
    const int32_t expected[] = {40, 65, 100, 165, 260};
    for (int lvl = 0; lvl < 5; ++lvl) {
        s.level[0] = lvl;
        EXPECT_EQ(s.NextCost(0), expected[lvl]) << lvl;
    }
    s.level[0] = 5;
    EXPECT_EQ(s.NextCost(0), 0);
    EXPECT_EQ(s.HeadStartValue(0, 3), 10);

    s.level = {3, 2, 1, 0, 0};
    RunConfig c = s.RunConfigFor(4, false);
    EXPECT_EQ(c.chapter, 4);
    EXPECT_FALSE(c.endless);
    EXPECT_EQ(c.start_pile, 10);
    EXPECT_DOUBLE_EQ(c.cold_mul, 1 - 10 / 100.0);
    EXPECT_DOUBLE_EQ(c.chop_mul, 1 / (1 + 5 / 100.0));
    EXPECT_DOUBLE_EQ(c.burn_mul, 1.0);
    s.upgrades_off = true;
    c = s.RunConfigFor(9, true);
    EXPECT_TRUE(c.endless);
    EXPECT_EQ(c.start_pile, RunConfig{}.start_pile);

    // Growth to the power of the level leaves the integers; the price holds at the top.
    Publish(dir, {{"hearth", "t.head_starts[1].levels = 1000 t.head_starts[1].price = 1000000 t.price_growth = 100"}});
    NivoSave big;
    big.level[0] = 999;
    EXPECT_EQ(big.NextCost(0), INT_MAX);
    big.level[0] = 3;
    EXPECT_EQ(big.NextCost(0), INT_MAX);
    big.level[0] = 0;
    EXPECT_EQ(big.NextCost(0), 1000000);
}

TEST_F(Rules, KitToolsAndOffers) {
    NivoSave s;
    // wolf_pass's dangers: the torch staff (tool 0) counters wolves.
    EXPECT_EQ(s.KitTool(1), -1);
    s.kit[0] = 2;
    EXPECT_EQ(s.KitTool(1), 0);  // never chosen: the first owned tool of the chapter
    s.kit_pick[1] = 0;
    EXPECT_EQ(s.KitTool(1), -1);  // chose none
    s.kit_pick[1] = 2;
    EXPECT_EQ(s.KitTool(1), 0);  // tool 1 is not owned
    s.kit[1] = 1;
    EXPECT_EQ(s.KitTool(1), 1);
    EXPECT_EQ(s.KitTool(11), -1);

    RunConfig c;
    s.ApplyKitTool(c, 0);  // level 2: set wolf_shy 0.35, mul wolf_sight 0.85
    EXPECT_EQ(c.tool, 0);
    EXPECT_DOUBLE_EQ(c.wolf_shy, 0.35);
    EXPECT_DOUBLE_EQ(c.wolf_sight, 0.85);
    s.kit[0] = 9;  // beyond its levels: the last
    RunConfig d;
    s.ApplyKitTool(d, 0);
    EXPECT_DOUBLE_EQ(d.wolf_sight, 0.7);

    // Offers: the head starts' next prices; tools only once their chapter is open.
    NivoSave n;
    EXPECT_THAT(n.UpgradeOffers(), ::testing::ElementsAre(40, 50, 50, 60, 70));
    n.valley_wins[0] = 1;
    n.stars[0] = 1;
    EXPECT_THAT(n.UpgradeOffers(), ::testing::ElementsAre(40, 50, 50, 60, 60, 70));
}

TEST_F(Rules, MissionsAndFeats) {
    NivoSave s;
    EXPECT_EQ(s.MissionsReady(), 0);
    s.total_rescued = 60;  // Rescuer: 10, 50, 200, 1000
    s.valley_wins[0] = s.valley_wins[3] = 1;  // Chronicler: 1, 4, 9, 30
    EXPECT_EQ(s.MissionStat(0), 60);
    EXPECT_EQ(s.MissionStat(5), 2);
    EXPECT_TRUE(s.MissionReady(0));
    EXPECT_TRUE(s.MissionReady(5));
    EXPECT_EQ(s.MissionsReady(), 2);
    s.mission[0] = 2;
    EXPECT_FALSE(s.MissionReady(0));
    s.mission[5] = 4;
    EXPECT_FALSE(s.MissionReady(5));
    s.feats = 0b111;
    s.feats_claimed = 0b010;
    EXPECT_EQ(s.MissionTier(), 2 + 1 + 3);
    EXPECT_EQ(s.CountOf(17), 6);
    EXPECT_EQ(s.FeatsToClaim(), 2);
}

TEST_F(Rules, RecordRunPaysRoundsAndOpens) {
    NivoSave s;
    std::string opened;
    // chapter: night 2, rescue 3, game 2, win 20, goal 5. Deep Winter pays 1.5 times: 3 x 1.5 = 4.5.
    RunResult lost{.nights = 0, .rescued = 1, .chapter = 0, .deep = true};
    EXPECT_EQ(s.RecordRun(lost, opened), 5);
    EXPECT_EQ(opened, "");
    EXPECT_EQ(s.embers, 5);
    EXPECT_EQ(s.runs, 1);
    EXPECT_EQ(s.wins, 0);
    EXPECT_EQ(s.frost, 0);

    // A win of Pine Hollow with one star opens Wolf Pass.
    RunResult win{.nights = 3, .rescued = 4, .games_won = 2, .built = 5, .chopped = 9, .won = true, .chapter = 0,
                  .stars = 0b001, .goals = 1};
    EXPECT_EQ(s.RecordRun(win, opened), 20 + 5 + 4 + 12 + 6);
    EXPECT_EQ(opened, "Wolf Pass");
    EXPECT_EQ(s.valley_wins[0], 1);
    EXPECT_EQ(s.stars[0], 1);
    EXPECT_EQ(s.embers, 52);
    EXPECT_EQ(s.embers_total, 52);
    EXPECT_EQ(s.best_nights, 3);
    EXPECT_EQ(s.best_rescued, 4);
    EXPECT_EQ(s.total_rescued, 5);
    EXPECT_EQ(s.total_games_won, 2);
    EXPECT_EQ(s.total_built, 5);
    EXPECT_EQ(s.total_chopped, 9);
    EXPECT_EQ(s.total_nights, 3);

    // wolf_pass pays 1.1 times; a Deep Winter win sets its frost bit; three stars open the lake.
    opened.clear();
    RunResult deep{.nights = 1, .won = true, .chapter = 1, .deep = true, .stars = 0b110};
    EXPECT_EQ(s.RecordRun(deep, opened), 36);  // 22 x 1.1 x 1.5 = 36.3
    EXPECT_EQ(opened, "The Frozen Lake");
    EXPECT_EQ(s.frost, 0b10);
    EXPECT_EQ(s.stars[1], 0b110);
    RunResult bonus{.won = true, .chapter = 8, .deep = true};
    s.RecordRun(bonus, opened);
    EXPECT_EQ(s.frost, 0b10);  // an 8-bit set of the story's chapters
    EXPECT_EQ(s.valley_wins[8], 1);

    // Endless: the best night and its goals.
    RunResult endless{.nights = 7, .endless = true, .goals = 2};
    s.RecordRun(endless, opened);
    EXPECT_EQ(s.endless_best, 7);
    EXPECT_EQ(s.endless_goals, 2);
    endless.goals = 1;
    s.RecordRun(endless, opened);
    EXPECT_EQ(s.endless_goals, 2);
    endless.goals = 3;
    s.RecordRun(endless, opened);
    EXPECT_EQ(s.endless_goals, 3);
    endless.nights = 5;
    endless.goals = 9;
    s.RecordRun(endless, opened);
    EXPECT_EQ(s.endless_best, 7);
    EXPECT_EQ(s.endless_goals, 3);
    EXPECT_EQ(s.wins, 3);
}

}  // namespace

namespace {

// Local days follow the local calendar, also across the changes of daylight saving time.
TEST(LocalDays, FollowTheLocalCalendar) {
    const char* saved = std::getenv("TZ");
    const std::string keep = saved ? saved : "";
    struct Zone {
        const char* tz;
        int64_t lateUtc;  // 2025-11-01 23:30 UTC
        int32_t lateDay;
    };
    for (const Zone& z : {Zone{"UTC", 20394LL * 86400 - 1800, 20393}, Zone{"Europe/Berlin", 20394LL * 86400 - 1800, 20394},
                          Zone{"America/New_York", 20394LL * 86400 + 3 * 3600, 20393}}) {
        SCOPED_TRACE(z.tz);
        setenv("TZ", z.tz, 1);
        tzset();
        EXPECT_EQ(LocalDay(z.lateUtc), z.lateDay);
        for (int32_t day : {0, 20393, 20540, 20541, 20542, 20750, 20751, 20752})
            for (double hour : {0.0, 12.0, 18.0, 23.5}) {
                const int64_t at = LocalTime(day, hour);
                EXPECT_EQ(LocalDay(at), day) << day << " " << hour;
                EXPECT_EQ(LocalDay(at - 1), hour == 0.0 ? day - 1 : day) << day << " " << hour;
            }
    }
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    EXPECT_EQ(LocalTime(20541, 12), 1774778400);  // noon of summer time is 10:00 UTC
    EXPECT_EQ(LocalTime(20542, 0) - LocalTime(20541, 0), 23 * 3600);
    if (saved)
        setenv("TZ", keep.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
