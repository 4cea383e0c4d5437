// The feats on a host of the test's own, with no session and no window: a quit run added to the
// lifetime totals once, and a claim paid once with its embers sent flying from its button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Feats.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Stands in for the session with plain public fields, so a test sets the run's state directly,
// calls Feats and reads back what it did. Calls with an outward effect are recorded in lists or
// counted, while the save is a real NivoSave that Feats changes in place. Each test case builds a
// new host, because the counted flag, save and lists carry over between calls.
class StubHost : public FeatsHost {
public:
    // The camp is started at once because SimLive always answers true here, so the counters must
    // be readable from the beginning.
    StubHost() { sim.Start(5, RunConfig{}); }
    NivoSave& FeatsSave() override { return save; }
    bool SaveProgress() override {
        ++saves;
        return true;
    }
    const Sim& FeatsSim() const override { return sim; }
    bool SimLive() const override { return true; }
    int32_t Mode() const override { return mode; }
    bool RunActive() const override { return runActive; }
    bool EndlessPlay() const override { return endless; }
    int32_t PlayChapter() const override { return chapter; }
    std::string RunModeName() const override { return endless ? "endless" : "story"; }
    bool FireRelit() const override { return false; }
    bool RunCounted() const override { return counted; }
    void CountRun() override { counted = true; }
    const RescueTally& Rescues() const override { return rescues; }
    const RescueTally& RunStartRescues() const override { return startRescues; }
    const RescueGame::BonusResult& LastRescue() const override { return lastRescue; }
    // The paths tested here never ask the scripts.
    UiGate& Gate() override {
        // There is no gate to return a reference to, so the test is failed and the process
        // stopped. A test that leads to a toast would end here, since TrophyToast, LookToast and
        // GrowthToast ask the gate.
        ADD_FAILURE() << "the feats asked the scripts' gate";
        std::abort();
    }
    void RecordStat(const std::string& name, int32_t chapterCode, const std::string&, int32_t) override {
        stats.push_back(name + ":" + std::to_string(chapterCode));
    }
    void FlushStats() override { ++flushes; }
    void Cue(const std::string& name) override { cues.push_back(name); }
    void PushToast(const std::string&, const std::string& title, const std::string&, int32_t) override {
        toasts.push_back(title);
    }
    size_t ToastCount() const override { return toasts.size(); }
    void MarkLastToast(int32_t) override {}
    // A fixed value makes burst points repeatable: each ember's radius is 0.25 * 26 + 10 = 16.5.
    double Random() override { return 0.25; }
    std::pair<double, double> EmberTarget() const override { return {700, 20}; }
    const std::vector<UiButton>& Buttons() const override { return buttons; }
    void FlyEmber(const FlyingEmber& ember) override { embers.push_back(ember); }

    Sim sim;
    NivoSave save;
    int32_t mode = 1, chapter = 2;
    bool runActive = true, endless = false, counted = false;
    RescueTally rescues, startRescues;
    RescueGame::BonusResult lastRescue;
    std::vector<UiButton> buttons;
    std::vector<std::string> stats, cues, toasts;
    std::vector<FlyingEmber> embers;
    int32_t saves = 0, flushes = 0;
};

class FeatsTest : public ::testing::Test {
protected:
    // The folder is set before the scripts are loaded from it; the claim test then reads its
    // feats, goals and rewards from those scripts.
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
};

TEST_F(FeatsTest, AQuitRunIsAddedToTheTotalsOnce) {
    struct Case {
        const char* name;
        bool endless, statsOff;
        int32_t chapterCode;  // what the quit's stat is filed under
    };
    // The last case's -1 is never compared, because with stats off the test expects no stat at
    // all.
    const Case cases[] = {
        {"a chapter", false, false, 2},
        {"the endless run", true, false, 8},
        {"stats off", false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubHost host;
        Feats feats(host);
        host.endless = c.endless;
        // Totals start above zero where it matters, so adding can be told from overwriting: 4
        // built before and 5 in the run must give 9.
        host.save.stats_off = c.statsOff;
        host.save.total_built = 4;
        host.save.endless_best = 1;
        host.sim.counters.rescued = 3;
        host.sim.counters.built = 5;
        host.sim.counters.nights = 6;
        host.rescues.won = 7;
        host.startRescues.won = 2;

        feats.CountQuitRun();
        // The second call must change nothing, because the first one marked the run as counted.
        feats.CountQuitRun();
        EXPECT_TRUE(host.counted);
        EXPECT_EQ(host.save.total_rescued, 3);
        EXPECT_EQ(host.save.total_built, 9);
        EXPECT_EQ(host.save.total_nights, 6);
        EXPECT_EQ(host.save.total_games_won, 5);  // only the games won in this run
        // A chapter run of 6 nights leaves the endless best at 1; only the endless run raises it.
        EXPECT_EQ(host.save.endless_best, c.endless ? 6 : 1);
        // One save for two calls shows the second returned early.
        EXPECT_EQ(host.saves, 1);
        if (c.statsOff) {
            EXPECT_TRUE(host.stats.empty());
            EXPECT_EQ(host.flushes, 0);
        } else {
            EXPECT_EQ(host.stats, std::vector<std::string>{"run_quit:" + std::to_string(c.chapterCode)});
            EXPECT_EQ(host.flushes, 1);
        }
    }

    // Behind the title (no run in play) nothing is counted.
    StubHost host;
    Feats feats(host);
    // The stub's run is still active, so the mode alone has to stop the count.
    host.mode = 0;
    host.sim.counters.built = 5;
    feats.CountQuitRun();
    EXPECT_FALSE(host.counted);
    EXPECT_EQ(host.save.total_built, 0);
}

TEST_F(FeatsTest, AClaimPaysOnceAndItsEmbersFlyFromItsButton) {
    const TrophyData& data = NewestScripts().trophies;
    // The test uses feats 2 and 3 and milestone 0 of the real scripts, so it stops here if the
    // lists are too short to index.
    ASSERT_GE(data.feats.size(), 4u);
    ASSERT_FALSE(data.milestones.empty());
    StubHost host;
    Feats feats(host);
    host.buttons = {{"feat:3", 100, 200, 40, 60}, {"claim:0", 300, 400, 80, 20}};
    host.save.feats = 1 << 3;
    // All five totals get the first goal, so milestone 0 is ready whichever of them it counts.
    host.save.total_rescued = host.save.total_games_won = host.save.total_built = host.save.total_chopped =
        host.save.total_nights = data.milestones[0].goals[0];
    ASSERT_TRUE(host.save.MissionReady(0));

    feats.Claim("feat:3");
    const int32_t featReward = data.feats[3].reward;
    EXPECT_EQ(host.save.embers, featReward);
    EXPECT_EQ(host.save.embers_total, featReward);
    EXPECT_EQ(host.save.feats_claimed, 1 << 3);
    ASSERT_FALSE(host.embers.empty());
    EXPECT_EQ(host.embers.front().startX, 120);  // the button's centre
    EXPECT_EQ(host.embers.front().startY, 230);
    EXPECT_EQ(host.embers.front().targetX, 700);
    EXPECT_EQ(host.embers.front().targetY, 20);
    // The whole list is compared, so a paid claim must give these two cues in this order and no
    // tap.
    EXPECT_EQ(host.cues, (std::vector<std::string>{"build_pack", "kindle"}));

    // Claimed already, or never earned: a tap, no embers.
    const size_t flying = host.embers.size();
    feats.Claim("feat:3");
    // Feat 2's bit isn't set in the save, so this covers the unearned case and the call before it
    // the repeated one.
    feats.Claim("feat:2");
    EXPECT_EQ(host.save.embers, featReward);
    EXPECT_EQ(host.embers.size(), flying);
    EXPECT_EQ(host.cues.back(), "ui_tap");

    // A milestone's reached tier pays its own reward and moves the milestone on.
    feats.Claim("claim:0");
    // The expected reward is tier 0's, read before the mark moved to 1.
    EXPECT_EQ(host.save.mission[0], 1);
    EXPECT_EQ(host.save.embers, featReward + data.milestones[0].rewards[0]);
    EXPECT_GT(host.embers.size(), flying);
    // The second button's centre: 300 + 80 / 2 = 340, which shows the embers left from the button
    // that was claimed.
    EXPECT_EQ(host.embers.back().startX, 340);

    // While progress is guarded nothing is paid.
    feats.progressGuard = true;
    // Feat 2 is now earned and unclaimed, so only the guard can keep it from being paid.
    host.save.feats |= 1 << 2;
    feats.Claim("feat:2");
    EXPECT_EQ(host.save.feats_claimed, 1 << 3);
}

}  // namespace
}  // namespace Nivo
