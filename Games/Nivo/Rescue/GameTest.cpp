// The rescue games on a host of the test's own: a survivor's game planned from the run's terms
// asked once, retries and later starts replaying it, and a closed game's result handed back
// through the host (gift, logs, the freed survivor, the tallies, the mode and the banner), or
// given up.
#include <gtest/gtest.h>

#include <filesystem>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Rescue/Game.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Answers the game with fixed values and records what it is told, so a test can compare whole
// lists of cards, cues, stats, gifts and banners afterwards.
class StubHost : public RescueHost {
public:
    // The run is started here so that the sim already has survivors when a game is built on this
    // host.
    StubHost() {
        RunConfig config;
        config.second = true;
        sim.Start(3, config);
    }
    Sim& RescueSim() override { return sim; }
    const Sim& RescueSim() const override { return sim; }
    bool SimLive() const override { return true; }
    NivoSave& RescueSave() override { return save; }
    RescuePlans::RunTerms RunTerms() const override {
        // Counting the requests lets a test tell asking for the terms from reusing a kept plan.
        // The counter is mutable because this method is const.
        ++termsAsked;
        return terms;
    }
    RescueTally& Tally() override { return tally; }
    int32_t PendingSurvivor() const override { return -1; }
    int32_t Mode() const override { return mode; }
    void SetMode(int32_t m) override { mode = m; }
    void ShowCard(const std::string& name) override { cards.push_back(name); }
    const std::string& ShownScreen() const override { return shown; }
    // A constant in place of chance keeps the rounds the same on every run.
    double RoundRandom() override { return 0.5; }
    void Cue(const std::string& name) override { cues.push_back(name); }
    void BonusCue(const Rescue::CueSound& cue) override { cues.push_back(cue.name); }
    bool Autoplay() const override { return false; }
    bool CaptureHeld() const override { return false; }
    bool AdPending() const override { return false; }
    int32_t RescueDay() const override { return 20000; }
    void CountStat(const std::string& name, int32_t, const std::string&, int32_t, double) override {
        stats.push_back(name);
    }
    bool SaveProgress() override { return true; }
    void DailyWon() override {}
    void GiveGift(int32_t gift) override { gifts.push_back(gift); }
    void BonusFeats() override { ++feats; }
    // The key stands in for the text, so results do not depend on the wording in the scripts.
    std::string RescueText(const std::string& key, const std::vector<UiArg>&) override { return key; }
    void Banner(const std::string& key, const std::vector<UiArg>&) override { banners.push_back(key); }
    const std::map<std::string, std::string>& GameArgs() const override { return args; }
    void Press(const std::string& id) override { pressed.push_back(id); }
    void KeysUsed() override {}
    Vorn::Canvas2D::Context& Canvas() override { return canvas; }
    RescueFrame Frame() const override { return {}; }

    Sim sim;
    NivoSave save;
    // The expected plan in the first test uses the 11 as its seed and the 2 as its chapter.
    RescuePlans::RunTerms terms{11, 2, false, false};
    mutable int32_t termsAsked = 0;
    RescueTally tally;
    int32_t mode = 1;
    std::string shown;
    std::vector<std::string> cards, cues, stats, banners, pressed;
    std::vector<int32_t> gifts;
    int32_t feats = 0;
    std::map<std::string, std::string> args;
    Vorn::Canvas2D::Context canvas;
};

class RescueGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder must be set before EnsureScripts, so that the scripts are looked for in the
        // source tree and not relative to where the test is run.
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
};

TEST_F(RescueGameTest, ASurvivorsGameIsPlannedOnceFromTheTermsAskedAtItsStart) {
    StubHost host;
    RescueGame game(host);
    // An assertion that stops the test, because survivor 1 is started further down.
    ASSERT_GE(host.sim.survivors.size(), 2u);

    game.StartRescue(0);
    EXPECT_EQ(host.termsAsked, 1);
    EXPECT_EQ(host.mode, 4);
    EXPECT_TRUE(game.roundActive);
    const BonusRounds::Plan first = game.round.plan;
    EXPECT_EQ(first.survivor, 0);
    // Survivor 0 is planned with the run's seed itself, 11. Survivor 1 below adds 7919 to the seed
    // of its own start: 7919 + 12 = 7931.
    const BonusRounds::Plan expected = BonusRounds::MakePlan(0, host.terms.chapter, false, 11u);
    EXPECT_EQ(first.kind, expected.kind);
    EXPECT_EQ(first.level, expected.level);

    // Terms that change later (a chapter won meanwhile) leave a planned survivor's game alone,
    // and a new survivor's game is planned from the terms of its own start.
    host.terms = {12, 3, true, true};
    game.StartRescue(0);
    EXPECT_EQ(game.round.plan.kind, first.kind);
    EXPECT_EQ(game.round.plan.level, first.level);
    EXPECT_EQ(game.round.plan.hardness, first.hardness);
    game.StartRescue(1);
    EXPECT_EQ(game.round.plan.survivor, 1);
    const BonusRounds::Plan second = BonusRounds::MakePlan(1, 3, true, 7919u + 12u);
    EXPECT_EQ(game.round.plan.kind, second.kind);
    EXPECT_EQ(game.round.plan.level, second.level);
    // Starting the same survivor again counts as a game of its own, in this list and in the tally,
    // though its plan is reused.
    EXPECT_EQ(game.bonusPlans.size(), 3u);
    EXPECT_EQ(host.tally.games, 3);

    // Out of range: nothing asked, nothing started.
    const int32_t asked = host.termsAsked;
    game.StartRescue(-1);
    game.StartRescue(static_cast<int32_t>(host.sim.survivors.size()));
    EXPECT_EQ(game.bonusPlans.size(), 3u);
    EXPECT_EQ(host.termsAsked, asked);
}

TEST_F(RescueGameTest, AClosedGameHandsItsResultBackThroughTheHost) {
    // The first fields set up the round; gifts, pileAdded, freed and banner are what the host
    // should show after closing.
    struct Case {
        const char* name;
        bool won;
        int32_t gift, logs;
        int32_t gifts, pileAdded, freed;
        const char* banner;
    };
    // A lost game's card is left by giving the logs up, as the autoplayer and the card do.
    const Case cases[] = {
        {"won with a gift", true, 2, 0, 1, 0, 1, "gift"},
        {"won with logs", true, 0, 5, 0, 5, 1, "thanks_logs"},
        {"lost", false, 0, 0, 0, 0, 0, "logs_melted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case starts its records empty. It is declared before the game, which
        // holds a reference to it and so must be destroyed first.
        StubHost host;
        RescueGame game(host);
        BonusRounds::Plan plan(BonusRounds::kPins, 0, 0, 0);
        plan.survivor = 1;
        game.StartBonus(plan);
        // The outcome is set directly instead of being played, and the reward is written before
        // EndBonus and the closing call see the round.
        game.round.Finish(c.won, "", c.won ? "won" : "wall_held");
        game.round.reward_gift = c.gift;
        game.round.reward_logs = c.logs;
        // Read before the round is ended, so logs added by either EndBonus or the closing call
        // would show in the difference.
        const int32_t pile = host.sim.pile;
        game.EndBonus();
        // Ending only brings up the result card, in mode 5. The round stays active until the card
        // is closed, which returns the host to mode 1 and shows an empty card name.
        EXPECT_EQ(host.mode, 5);
        EXPECT_EQ(host.cards.back(), "bonusEnd");
        EXPECT_EQ(game.rescuesFailed, c.won ? 0 : 1);
        if (c.won) game.CloseBonus(true);
        else game.LogsMelted();
        EXPECT_FALSE(game.roundActive);
        EXPECT_EQ(host.mode, 1);
        EXPECT_EQ(host.cards.back(), "");
        EXPECT_EQ(static_cast<int32_t>(host.gifts.size()), c.gifts);
        EXPECT_EQ(host.sim.pile, pile + c.pileAdded);
        EXPECT_EQ(host.tally.won, c.freed);
        EXPECT_EQ(host.tally.lost, c.won ? 0 : 1);
        EXPECT_EQ(host.sim.counters.rescued, c.freed);
        EXPECT_EQ(host.feats, c.won ? 1 : 0);
        // A lost rescue leaves the result at its initial kind of -1, matching the feats, which are
        // asked for only after a win.
        EXPECT_EQ(game.bonusResult.kind, c.won ? BonusRounds::kPins : -1);
        // Counted once, by the end card, not again on closing.
        EXPECT_EQ(host.stats, std::vector<std::string>{c.won ? "rescue_won" : "rescue_lost"});
        // Comparing the whole list also catches a second banner or one sent for the wrong outcome.
        EXPECT_EQ(host.banners, std::vector<std::string>{c.banner});
        EXPECT_EQ(game.bannerLog.size(), 1u);
    }
}

}  // namespace
}  // namespace Nivo
