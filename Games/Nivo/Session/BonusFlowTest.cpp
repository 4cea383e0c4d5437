// The rescue flow and the rescue input on a real session over the shipped scripts: plans kept
// per survivor, retries, the daily reward, the pile, the automatic end, the cards that follow,
// stats and cues; fixed steps, the press guard, the bath cursor, pin presses and the nails bot.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <map>

#include "Engine/Online/Hooks.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

using BonusRounds::Plan;

// The tests walk a rescue through its stages by hand: StartRescue or StartBonus opens a round,
// Finish sets its result, EndBonus goes on to the result card and CloseBonus leaves it. The mode
// tells where the session stands: 4 is a running game, 5 the result card, 2 the intro card and 1
// the run itself.
class RescueFlowTest : public ::testing::Test {
protected:
    // Key states belong to the whole process and not to a session, so a key left down by one test
    // would steer the next. They are cleared here and again in TearDown.
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        std::fill(std::begin(Vorn::Input::State().keyDown), std::end(Vorn::Input::State().keyDown), false);
        std::fill(std::begin(Vorn::Input::State().keyPressed), std::end(Vorn::Input::State().keyPressed), false);
    }
    void TearDown() override {
        std::fill(std::begin(Vorn::Input::State().keyDown), std::end(Vorn::Input::State().keyDown), false);
        std::fill(std::begin(Vorn::Input::State().keyPressed), std::end(Vorn::Input::State().keyPressed), false);
    }
    // Builds a session on a fixed day, 20000, which replaces a day given in args. The intro cards
    // and the coaching are marked as seen so that they don't come between the steps of a test.
    // Sessions made in one test share the same save path, so a case has to set the save fields it
    // depends on. Without a run the session stays where its constructor left it.
    std::unique_ptr<Session> Make(bool run = true, std::map<std::string, std::string> args = {}) {
        Vorn::Games::GameSpec spec = TestSpec(dir, args);
        spec.gameArgs["nivo.today"] = "20000";
        auto s = std::make_unique<Session>(false, spec, save.string());
        Probe(*s).save.intro_seen = 0xFFFF;
        Probe(*s).save.coached = true;
        Probe(*s).rescueCount = 1;
        if (run) s->NewRun();
        return s;
    }
    // Goes round the planner to get a chosen game at its first level. A survivor from 0 up is an
    // index into the camp, -1 stands for a replay without a survivor, and -3 is used for the first
    // rescue.
    static Plan KindPlan(int32_t kind, int32_t survivor) {
        Plan p(kind, 0, 0, 0);
        p.survivor = survivor;
        return p;
    }
    // Matches by name alone, so entries that differ in chapter slot, kind or level are added
    // together.
    static int32_t Count(const Session& s, const std::string& stat) {
        int32_t n = 0;
        for (const auto& e : Probe(s).statEvents) n += e.name == stat;
        return n;
    }
    Vorn::Testing::TempDir dir{"nivo-rescue"};
    // Has to be declared after dir, because members are initialised in order of declaration and
    // this path is built from it.
    fs::path save = dir / "data" / "save.ini";
};

// A plan belongs to its survivor: plannedRescues goes up when a survivor is planned for the first
// time and stays put when the same one is tried again.
TEST_F(RescueFlowTest, RetryReplaysTheSurvivorsPlanAndANewSurvivorTakesTheNextSeed) {
    auto s = Make();
    ASSERT_TRUE(Probe(*s).simLive);
    ASSERT_GE(Probe(*s).sim.survivors.size(), 2u);
    s->rescue.StartRescue(0);
    ASSERT_EQ(Probe(*s).mode, 4);
    const Plan first = s->rescue.round.plan;
    EXPECT_EQ(first.survivor, 0);
    EXPECT_EQ(s->rescue.plans.plannedRescues, 1);
    s->rescue.round.Finish(false, "lost", "frozen");
    s->rescue.EndBonus();
    EXPECT_EQ(Probe(*s).screen, "bonusEnd");
    EXPECT_EQ(s->rescue.rescuesFailed, 1);

    // Without the logs the retry does nothing and the card stays.
    Survivor& v = Probe(*s).sim.survivors[0];
    // A cost of at least 3 keeps the next stack, one short of it, above zero: with a cost of 3 the
    // player holds 2, so the refusal comes from too few logs and not from an empty stack.
    v.cost = std::max(v.cost, 3);
    Probe(*s).sim.player.stack = v.cost - 1;
    s->rescue.RetryRescue();
    EXPECT_EQ(Probe(*s).mode, 5);
    EXPECT_EQ(Probe(*s).screen, "bonusEnd");
    EXPECT_EQ(Probe(*s).rescues.retries, 0);

    // The retry takes the full cost at once, which leaves exactly 2 logs and nothing pending.
    Probe(*s).sim.player.stack = v.cost + 2;
    s->rescue.RetryRescue();
    EXPECT_EQ(Probe(*s).mode, 4);
    EXPECT_EQ(Probe(*s).sim.player.stack, 2);
    EXPECT_EQ(Probe(*s).sim.pending_pick, 0);
    EXPECT_TRUE(Probe(*s).sim.survivors[0].ready);
    EXPECT_EQ(Probe(*s).rescues.retries, 1);
    // The first start and the paid retry make two games; the refused retry was not counted.
    EXPECT_EQ(Probe(*s).rescues.games, 2);
    EXPECT_EQ(Count(*s, "rescue_retry"), 1);
    const Plan again = s->rescue.round.plan;
    EXPECT_EQ(again.kind, first.kind);
    EXPECT_EQ(again.level, first.level);
    EXPECT_EQ(again.hardness, first.hardness);
    EXPECT_EQ(again.twist, first.twist);
    // Asking again for the same survivor keeps its plan and makes none.
    s->rescue.StartRescue(0);
    EXPECT_EQ(s->rescue.plans.plannedRescues, 1);

    s->rescue.StartRescue(1);
    EXPECT_EQ(s->rescue.plans.plannedRescues, 2);
    // The expected plan is built outside the flow, with 7919 added to the run's seed: a seed of 5
    // gives 7924. The sum is unsigned, so a large seed wraps instead of overflowing. The survivor
    // is checked apart, as MakePlan is not told of it by the flow's own index.
    const Plan expected = BonusRounds::MakePlan(1, Probe(*s).sim.config.chapter, false, 7919u + static_cast<uint32_t>(Probe(*s).sim.seed));
    EXPECT_EQ(s->rescue.round.plan.kind, expected.kind);
    EXPECT_EQ(s->rescue.round.plan.level, expected.level);
    EXPECT_EQ(s->rescue.round.plan.twist, expected.twist);
    EXPECT_EQ(s->rescue.round.plan.survivor, 1);

    // Indices just past both ends, -1 and the number of survivors, must be ignored without
    // counting a game.
    const int32_t games = Probe(*s).rescues.games;
    s->rescue.StartRescue(-1);
    s->rescue.StartRescue(static_cast<int32_t>(Probe(*s).sim.survivors.size()));
    EXPECT_EQ(Probe(*s).rescues.games, games);
}

TEST_F(RescueFlowTest, DailyRewardOncePerDayWithItsStreak) {
    const GameData& data = CurrentData();
    const int32_t today = 20000, most = data.daily_max_days;
    // The days are held between 1 and the most that count. A streak of most + 5 thus pays the same
    // as one of most, though the saved streak itself goes on growing.
    const auto reward = [&](int32_t days) { return data.daily_base + data.daily_per_day * std::min(std::max(days, 1), most); };
    struct Case {
        const char* name;
        // The save before the round: the day of the last daily win and the streak up to then. A
        // last day of yesterday carries the streak on, an older one starts it at 1 again, and
        // today's own pays nothing and leaves the streak at 2.
        int32_t last, streak;
        int32_t wantStreak, wantReward;
    } cases[] = {
        {"first daily", -1, 0, 1, reward(1)},
        {"the day after", today - 1, 3, 4, reward(4)},
        {"a day missed", today - 2, 5, 1, reward(1)},
        {"a long streak", today - 1, most + 4, most + 5, reward(most)},
        {"already today", today, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Make(false);
        Probe(*s).save.daily_last = c.last;
        Probe(*s).save.daily_streak = c.streak;
        // Read from each new session, because the reward is checked as a difference and the save
        // may already hold embers from an earlier case.
        const int32_t embers = Probe(*s).save.embers;
        s->rescue.StartBonus(BonusRounds::DailyPlan(today));
        s->rescue.round.Finish(true, "won", "nivoed");
        s->rescue.EndBonus();
        EXPECT_EQ(Probe(*s).screen, "bonusEnd");
        EXPECT_EQ(s->rescue.dailyReward, c.wantReward);
        EXPECT_EQ(Probe(*s).save.embers, embers + c.wantReward);
        EXPECT_EQ(Probe(*s).save.daily_streak, c.wantStreak);
        EXPECT_EQ(Probe(*s).save.daily_last, today);
        // Never twice for one round.
        s->rescue.EndBonus();
        EXPECT_EQ(Probe(*s).save.embers, embers + c.wantReward);
    }
}

TEST_F(RescueFlowTest, ClosingGivesTheGiftAndTheLogsUpToAPileOf99) {
    auto s = Make();
    Plan plan = KindPlan(BonusRounds::kBath, 0);
    plan.gift = 2;  // the axe
    s->rescue.StartBonus(plan);
    s->rescue.round.Finish(true, "won", "nivoed");
    // Set after Finish, so that this is the number CloseBonus finds.
    s->rescue.round.reward_logs = 12;
    // 95 and 12 would make 107; the pile stops at 99 and the rest is lost.
    Probe(*s).sim.pile = 95;
    const uint8_t axes = Probe(*s).sim.player.perks[1];
    s->rescue.CloseBonus(true);
    EXPECT_EQ(Probe(*s).mode, 1);
    EXPECT_EQ(Probe(*s).sim.pile, 99);
    EXPECT_EQ(Probe(*s).sim.player.perks[1], axes + 1);
    // Gift 2 shows as the second digit, since gifts count from 1 and perk slots from 0.
    EXPECT_EQ(s->PerkDigits(), "0100");
    EXPECT_EQ(Probe(*s).sim.survivors[0].state, SurvivorState::follow);
    EXPECT_EQ(Probe(*s).rescues.won, 1);
    ASSERT_FALSE(s->rescue.bannerLog.empty());
    // Searching backwards from position 0 can match just at the start, so this checks the banner's
    // prefix and leaves its arguments open.
    EXPECT_EQ(s->rescue.bannerLog.back().rfind("gift|", 0), 0u) << s->rescue.bannerLog.back();

    // Logs alone thank the player; giving up melts the logs and asks for them again.
    Plan logs = KindPlan(BonusRounds::kPins, 1);
    logs.gift = 0;
    s->rescue.StartBonus(logs);
    s->rescue.round.Finish(true, "won", "nivoed");
    s->rescue.round.reward_logs = 5;
    s->rescue.CloseBonus(true);
    // The pile is already full, so none of the 5 logs fit, yet the banner still names the 5 that
    // were given.
    EXPECT_EQ(Probe(*s).sim.pile, 99);
    EXPECT_EQ(s->rescue.bannerLog.back(), "thanks_logs|5|0");
    s->rescue.StartBonus(KindPlan(BonusRounds::kPins, 2));
    Survivor& v = Probe(*s).sim.survivors[2];
    // The three fields get values other than their cleared ones; without that, the checks after
    // LogsMelted could pass on a survivor that had never been paid for.
    v.ready = true;
    v.nivo = 0.7;
    v.paid = v.cost;
    s->rescue.round.Finish(false, "lost", "frozen");
    s->rescue.EndBonus();
    s->rescue.LogsMelted();
    EXPECT_EQ(Probe(*s).mode, 1);
    EXPECT_FALSE(v.ready);
    EXPECT_EQ(v.nivo, 0);
    EXPECT_EQ(v.paid, 0);
    EXPECT_EQ(s->rescue.bannerLog.back().rfind("logs_melted|" + std::to_string(v.cost) + "|", 0), 0u) << s->rescue.bannerLog.back();
}

// Ticks a won round until it leaves mode 4 by itself and measures the time: 1.1 seconds for the
// pins and the run, 1.8 for the bath and the nails.
TEST_F(RescueFlowTest, WonRoundsCloseAfterTheirDelay) {
    struct Case {
        int32_t kind;
        double wait;
    } cases[] = {{BonusRounds::kPins, 1.1}, {BonusRounds::kRun, 1.1}, {BonusRounds::kBath, 1.8}, {BonusRounds::kNails, 1.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto s = Make();
        s->rescue.StartBonus(KindPlan(c.kind, 0));
        s->rescue.round.Finish(true, "won", "nivoed");
        double waited = 0;
        // The limit of 5 seconds ends the loop if the round never closes; the mode check below
        // then fails instead of the test hanging.
        while (Probe(*s).mode == 4 && waited < 5) {
            s->rescue.BonusTick(1.0 / 60);
            waited += 1.0 / 60;
        }
        EXPECT_EQ(Probe(*s).mode, 1);
        // Two frames of leeway, about 0.033 seconds, since the wait is counted in whole frames and
        // summed in floating point.
        EXPECT_NEAR(waited, c.wait, 2.0 / 60);
        EXPECT_EQ(Probe(*s).sim.survivors[0].state, SurvivorState::follow);
    }
    // A lost game and a replay go to the result card instead.
    auto s = Make();
    s->rescue.StartBonus(KindPlan(BonusRounds::kBath, -1));
    s->rescue.round.Finish(false, "lost", "bath_short");
    // 80 ticks are 1.33 seconds, enough for a lost bath to reach its card though a won one would
    // wait 1.8.
    for (int i = 0; i < 80; ++i) s->rescue.BonusTick(1.0 / 60);
    EXPECT_EQ(Probe(*s).mode, 5);
    EXPECT_EQ(Probe(*s).screen, "bonusEnd");
}

TEST_F(RescueFlowTest, TheIntroCardFollowsTheFirstRescueOnlyWhenUnseen) {
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen);
        auto s = Make();
        // Replaces the value set by Make, which marks the intro as seen. With 0 the close leads to
        // the intro card in mode 2; with all bits set it goes straight to mode 1.
        Probe(*s).save.intro_seen = seen ? 0xFFFF : 0;
        s->rescue.StartBonus(KindPlan(BonusRounds::kPins, -3));
        s->rescue.round.Finish(true, "won", "nivoed");
        s->rescue.EndBonus();
        s->rescue.CloseBonus(true);
        EXPECT_TRUE(Probe(*s).save.prologue);
        EXPECT_EQ(Probe(*s).mode, seen ? 1 : 2);
        EXPECT_EQ(Probe(*s).screen, seen ? "" : "intro");
    }
}

// A result is reported on several paths, so the same loss is offered more than once here and must
// still be counted a single time, under both its result and its cause.
TEST_F(RescueFlowTest, StatsCountOnceAndNeverForReplaysOrInstantWins) {
    auto s = Make();
    s->rescue.StartRescue(0);
    s->rescue.round.Finish(false, "lost", "frozen");
    s->rescue.EndBonus();
    s->rescue.ReportRescueResult();
    s->rescue.CloseBonus(true);
    EXPECT_EQ(Count(*s, "rescue_lost"), 1);
    EXPECT_EQ(Count(*s, "rescue_frozen"), 1);

    // Survivor -1 makes this a replay, so the win leaves rescue_won at zero.
    s->rescue.StartBonus(KindPlan(BonusRounds::kPins, -1));
    s->rescue.round.Finish(true, "won", "nivoed");
    s->rescue.EndBonus();
    s->rescue.CloseBonus(true);
    EXPECT_EQ(Count(*s, "rescue_won"), 0);

    s->rescue.StartRescue(1);
    // An instant rescue has its own stat in place of rescue_won, and it frees the survivor and
    // returns to mode 1 without a stop at the result card.
    s->rescue.InstantRescue();
    EXPECT_EQ(Count(*s, "rescue_insta"), 1);
    EXPECT_EQ(Count(*s, "rescue_won"), 0);
    EXPECT_EQ(Probe(*s).rescues.insta, 1);
    EXPECT_EQ(Probe(*s).mode, 1);
    EXPECT_EQ(Probe(*s).sim.survivors[1].state, SurvivorState::follow);
}

TEST_F(RescueFlowTest, CuesWithTheirVolumesPitchesAndHaptics) {
    struct Row {
        int32_t cue;
        const char* name;
        double volume, pitch;
        int32_t haptic;
    } rows[] = {{0, "pin_pull", 1, 1, 0},  {5, "ball_hit", 1, 1, 1},   {7, "wall_smash", 1, 1, 2}, {10, "dig", 0.8, 1, 0},
                {12, "kindle", 1, 1, 1},   {13, "sizzle", 0.7, 1.1, 0}, {15, "gate_bad", 0.7, 0.8, 1},
                {16, "ui_tap", 0.7, 0.7, 0}, {17, "crack", 1, 1, 2},    {18, "wall_smash", 0.5, 1.15, 0}};
    for (const Row& r : rows) {
        const Rescue::CueSound c = Rescue::CueOf(r.cue, 1);
        ASSERT_NE(c.name, nullptr);
        EXPECT_STREQ(c.name, r.name);
        EXPECT_DOUBLE_EQ(c.volume, r.volume) << r.name;
        EXPECT_DOUBLE_EQ(c.pitch, r.pitch) << r.name;
        EXPECT_EQ(c.haptic, r.haptic) << r.name;
    }
    // The pitch of cue 14 rises with the second argument by 0.09 a step from 1.12: 1 gives 1.21
    // and 3 gives 1.39.
    EXPECT_DOUBLE_EQ(Rescue::CueOf(14, 1).pitch, 1.21);
    EXPECT_DOUBLE_EQ(Rescue::CueOf(14, 3).pitch, 1.12 + 0.27);
    // Numbers outside the table give a null name, which a caller has to check before it plays the
    // cue.
    EXPECT_EQ(Rescue::CueOf(19, 1).name, nullptr);
    EXPECT_EQ(Rescue::CueOf(-1, 1).name, nullptr);

    std::vector<int> felt;
    // The hook is global and refers to a local vector, so it has to be taken off again before the
    // test returns; otherwise a later haptic would write to a vector that is gone.
    Vorn::Input::HapticHook() = [&](int strength) { felt.push_back(strength); };
    auto s = Make();
    s->rescue.StartBonus(KindPlan(BonusRounds::kRun, 0));
    // Drops whatever the start of the round has logged, so that the list below holds just the
    // three cues played here.
    Probe(*s).cueLog.clear();
    s->rescue.PlayBonusCue(BonusRounds::Cue::BallHit);
    s->rescue.PlayBonusCue(BonusRounds::Cue::Crack);
    s->rescue.PlayBonusCue(BonusRounds::Cue::Dig);
    EXPECT_EQ(Probe(*s).cueLog, (std::vector<std::string>{"ball_hit", "crack", "dig"}));
    // Dig has a haptic of 0 and so leaves no entry: three cues, but two pulses.
    EXPECT_EQ(felt, (std::vector<int>{1, 2}));
    // With a pad in use the pad's own rumble is left alone; outside mode 4 nothing plays.
    Probe(*s).padInUse = true;
    s->rescue.activePad = 0;
    s->rescue.PlayBonusCue(BonusRounds::Cue::Crack);
    EXPECT_EQ(felt.size(), 2u);
    Probe(*s).mode = 5;
    s->rescue.PlayBonusCue(BonusRounds::Cue::PinPull);
    // The crack with the pad in use was still heard and makes the fourth entry; the pin pull in
    // mode 5 added none.
    EXPECT_EQ(Probe(*s).cueLog.size(), 4u);
    Vorn::Input::HapticHook() = nullptr;
}

// No run is started and no rescue is called for: the options passed in the game arguments alone
// bring the session to mode 4 while it is built.
TEST_F(RescueFlowTest, ScreenOptionsOpenARescueOrAFailedOne) {
    auto s = Make(false, {{"nivo.screen", "rescue"}, {"nivo.rescue", "3"}, {"nivo.level", "1"}});
    EXPECT_EQ(Probe(*s).mode, 4);
    EXPECT_EQ(s->rescue.round.kind, BonusRounds::kNails);
    EXPECT_EQ(s->rescue.round.level, 1);
    EXPECT_FALSE(s->rescue.round.ended);

    auto f = Make(false, {{"nivo.screen", "rescuefail"}});
    EXPECT_EQ(Probe(*f).mode, 4);
    EXPECT_EQ(f->rescue.round.plan.rescue, 1);
    // The failed rescue opens on a round that is already over, so ticking is all it takes to reach
    // the result card, within 80 ticks or 1.33 seconds.
    EXPECT_TRUE(f->rescue.round.ended);
    EXPECT_FALSE(f->rescue.round.won);
    EXPECT_EQ(f->rescue.round.outcome, "wall_held");
    for (int i = 0; i < 80; ++i) f->rescue.BonusTick(1.0 / 60);
    EXPECT_EQ(Probe(*f).mode, 5);
    EXPECT_EQ(Probe(*f).screen, "bonusEnd");
}

// Frame time is gathered in bonusClock and spent in steps of 1/60 second. A frame of 0.2 seconds
// holds 12 steps; six are played and the rest is dropped, so a slow frame doesn't cause a burst of
// catching up. A frame of 1/120 is too short for a step and is kept, and the next one completes
// the seventh.
TEST_F(RescueFlowTest, FixedStepsSixAtMostAndShortFramesKeepTheirTime) {
    auto s = Make();
    s->rescue.StartBonus(KindPlan(BonusRounds::kPins, 0));
    s->rescue.BonusInput(0.2);
    EXPECT_NEAR(s->rescue.round.t, 6.0 / 60, 1e-9);
    EXPECT_EQ(s->rescue.bonusClock, 0);
    s->rescue.BonusInput(1.0 / 120);
    EXPECT_NEAR(s->rescue.round.t, 6.0 / 60, 1e-9);
    EXPECT_NEAR(s->rescue.bonusClock, 1.0 / 120, 1e-12);
    s->rescue.BonusInput(1.0 / 120);
    EXPECT_NEAR(s->rescue.round.t, 7.0 / 60, 1e-9);
}

TEST_F(RescueFlowTest, APressHeldOverFromTheCardWaitsForItsRelease) {
    auto s = Make();
    auto& down = Vorn::Input::State().keyDown;
    // The key goes down before the round starts, like a press that has just closed a card. Pressed
    // after StartBonus it would be a new press and would dig.
    down[GLFW_KEY_SPACE] = true;
    s->rescue.StartBonus(KindPlan(BonusRounds::kBath, 0));
    for (int i = 0; i < 10; ++i) s->rescue.BonusInput(1.0 / 60);
    EXPECT_FALSE(s->rescue.round.bath.dug);
    EXPECT_FALSE(s->rescue.round.bath.cursor_shown);
    down[GLFW_KEY_SPACE] = false;
    // One frame has to see the key up; that frees the guard, and the next press counts.
    s->rescue.BonusInput(1.0 / 60);
    down[GLFW_KEY_SPACE] = true;
    // The cursor starts over snow in the first bath; a held press digs there.
    s->rescue.round.bath.cursor_x = 180;
    s->rescue.round.bath.cursor_y = 120;
    for (int i = 0; i < 3; ++i) s->rescue.BonusInput(1.0 / 60);
    EXPECT_TRUE(s->rescue.round.bath.cursor_shown);
    EXPECT_TRUE(s->rescue.round.bath.dug);
}

TEST_F(RescueFlowTest, TheDiagonalBathCursorMovesAt190AndStopsInsideTheBoard) {
    auto s = Make();
    auto& down = Vorn::Input::State().keyDown;
    s->rescue.StartBonus(KindPlan(BonusRounds::kBath, 0));
    s->rescue.round.bath.cursor_x = 100;
    s->rescue.round.bath.cursor_y = 100;
    down[GLFW_KEY_D] = down[GLFW_KEY_S] = true;
    s->rescue.BonusInput(0.1);
    const double moved = std::hypot(s->rescue.round.bath.cursor_x - 100, s->rescue.round.bath.cursor_y - 100);
    // The speed of 190 units a second holds along the direction of travel: 0.1 seconds give 19
    // units, about 13.4 on each axis. Adding two full axes would give about 26.9.
    EXPECT_NEAR(moved, 19, 1e-9);
    // Ten seconds at about 134 units a second on each axis are far more than the board measures,
    // so the cursor ends in the corner whatever its path.
    for (int i = 0; i < 100; ++i) s->rescue.BonusInput(0.1);
    EXPECT_EQ(s->rescue.round.bath.cursor_x, 326);
    EXPECT_EQ(s->rescue.round.bath.cursor_y, 572);
    down[GLFW_KEY_D] = down[GLFW_KEY_S] = false;
    down[GLFW_KEY_A] = down[GLFW_KEY_W] = true;
    for (int i = 0; i < 100; ++i) s->rescue.BonusInput(0.1);
    EXPECT_EQ(s->rescue.round.bath.cursor_x, 34);
    EXPECT_EQ(s->rescue.round.bath.cursor_y, 34);
}

TEST_F(RescueFlowTest, APinPressPullsOnlyWithin26Units) {
    auto s = Make();
    s->rescue.StartBonus(KindPlan(BonusRounds::kPins, 0));
    // A scale of 1 without an offset makes the pointer's coordinates the same as the board's, so
    // the distances below can be compared with the presses directly.
    s->rescue.boardView = {1, 0, 0, 1, true};
    // A copy, so the distances are measured on the layout as it was before the presses.
    const auto pins = s->rescue.round.pin_states;
    ASSERT_FALSE(pins.empty());
    // The press distance: to the ring 14 units beyond the ring end, or to the shaft plus 4.
    const auto distance = [&](double x, double y) {
        double best = 1e9;
        for (const auto& p : pins) {
            // The ring sits at the first end for 'a' and at the second end otherwise; e is the
            // ring's end and o the other one.
            const bool a = p.ring == 'a';
            const double ex = a ? p.x1 : p.x2, ey = a ? p.y1 : p.y2, ox = a ? p.x2 : p.x1, oy = a ? p.y2 : p.y1;
            const double len = std::hypot(ex - ox, ey - oy);
            // Steps 14 units outwards along the shaft: for a shaft from (0, 0) to (100, 0) with
            // its ring at the second end, the ring's centre is (114, 0). The pin must have some
            // length, as both this and the projection divide by it.
            const double rx = ex + (ex - ox) / len * 14, ry = ey + (ey - oy) / len * 14;
            const double dx = p.x2 - p.x1, dy = p.y2 - p.y1;
            // The share along the shaft is held between 0 and 1, so a point beyond an end is
            // measured to that end and not to the endless line.
            const double u = std::clamp(((x - p.x1) * dx + (y - p.y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            // The extra 4 makes the shaft harder to hit than the ring: within the limit of 26, a
            // press may be 26 from the ring's centre but just 22 from the shaft.
            best = std::min({best, std::hypot(x - rx, y - ry), std::hypot(x - p.x1 - u * dx, y - p.y1 - u * dy) + 4});
        }
        return best;
    };
    bool triedFar = false, triedNear = false;
    for (double y = 30; y < 580 && !(triedFar && triedNear); y += 1.5)
        for (double x = 30; x < 330; x += 1.5) {
            const double d = distance(x, y);
            // Both bands keep clear of 26 itself, so rounding in the distance can't decide the
            // result. The far press comes first, while no pin has been pulled yet.
            if (!triedFar && d > 26.2 && d < 27.5) {
                s->rescue.BonusPointer(x, y);
                for (const auto& p : s->rescue.round.pin_states) EXPECT_FALSE(p.pulled) << x << "," << y;
                triedFar = true;
            }
        }
    for (double y = 30; y < 580 && !triedNear; y += 1.5)
        for (double x = 30; x < 330 && !triedNear; x += 1.5) {
            const double d = distance(x, y);
            if (d > 24 && d < 25.8) {
                s->rescue.BonusPointer(x, y);
                int pulled = 0;
                for (const auto& p : s->rescue.round.pin_states) pulled += p.pulled;
                // Exactly one: a press in reach of several pins must not pull them all.
                EXPECT_EQ(pulled, 1) << x << "," << y;
                triedNear = true;
            }
        }
    EXPECT_TRUE(triedFar);
    EXPECT_TRUE(triedNear);
}

TEST_F(RescueFlowTest, TheBotPlaysANailsLevelsSolution) {
    auto s = Make();
    s->rescue.StartBonus(KindPlan(BonusRounds::kNails, 0));
    s->rescue.boardView = {1.3, 11, 7, 1, true};
    int presses = 0;
    // At most 1800 frames, or 30 seconds of play, so a bot that gets stuck fails the check below
    // instead of looping for ever.
    for (int i = 0; i < 60 * 30 && !s->rescue.round.ended; ++i) {
        // The bot acts before the frame's steps are played, and its result says whether it
        // pressed.
        presses += s->rescue.BonusBot();
        s->rescue.BonusInput(1.0 / 60);
    }
    EXPECT_TRUE(s->rescue.round.won) << s->rescue.round.outcome;
    EXPECT_GE(presses, 1);
    EXPECT_FALSE(s->rescue.BonusBot());  // nothing more once the round is over
}

TEST_F(RescueFlowTest, PinFocusStepsOverPulledPins) {
    auto s = Make();
    s->rescue.StartBonus(KindPlan(BonusRounds::kPins, 0));
    ASSERT_FALSE(s->rescue.round.pin_states.empty());
    // Makes it three pins whatever the level has: surplus ones are cut and absent ones are copies
    // of the first. The indices below rely on that.
    s->rescue.round.pin_states.resize(3, s->rescue.round.pin_states[0]);
    // From no focus forward starts at the first pin; pulled pins are stepped over both ways.
    s->rescue.BonusSelect(1);
    EXPECT_EQ(s->rescue.pinFocus, 0);
    s->rescue.round.pin_states[1].pulled = 1;
    s->rescue.BonusSelect(1);
    EXPECT_EQ(s->rescue.pinFocus, 2);
    s->rescue.BonusSelect(-1);
    EXPECT_EQ(s->rescue.pinFocus, 0);
    // A step of 0 leaves the focus on a pin that can still be pulled.
    s->rescue.BonusSelect(0);
    EXPECT_EQ(s->rescue.pinFocus, 0);
    for (auto& p : s->rescue.round.pin_states) p.pulled = 1;
    s->rescue.BonusSelect(-1);
    // With no pin left to pull the search ends without a focus, -1, instead of circling for ever.
    EXPECT_EQ(s->rescue.pinFocus, -1);
}

// Repainting only the cells within two of the changed ones gives the same picture as a whole
// repaint: the neighbourhood holds every pixel a change can reach.
TEST(RescueSoil, ThePartialRepaintMatchesAWholeOne) {
    // This test doesn't use the fixture, so it has to load the scripts itself.
    Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Lua::EnsureScripts();
    Plan plan(BonusRounds::kBath, 0, 0, 0);
    BonusRounds::Round r = BonusRounds::Round::Reset(plan);
    std::vector<uint8_t> partial, whole;
    int32_t box[4];
    // An empty list of marks stands for a whole repaint, so the box reaches from the first column
    // to the last row. This first picture is also the base that the partial repaint works on.
    ASSERT_TRUE(Rescue::PaintSoil(r.bath.cells, {}, partial, box));
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[3], BonusRounds::kBathRows - 1);
    r.bath.dug_cells.clear();
    // Two holes far apart, so the marks form separate patches inside one common box.
    ASSERT_GT(r.Dig(180, 160) + r.Dig(100, 330), 0);
    std::vector<uint8_t> marked(BonusRounds::kBathCells, 0);
    for (int32_t cell : r.bath.dug_cells)
        for (int dr = -2; dr <= 2; ++dr)
            for (int dc = -2; dc <= 2; ++dc) {
                // Cells are numbered row by row, 50 to a row: cell 1234 is column 34 of row 24.
                // Column and row are checked apart, because a neighbour to the right of column 49
                // would otherwise land at the start of the next row.
                const int32_t c = cell % 50 + dc, row = cell / 50 + dr;
                if (c >= 0 && c < 50 && row >= 0 && row < 91) marked[static_cast<size_t>(c + row * 50)] = 1;
            }
    // Paints into the buffer of the first picture, so everything outside the marks still comes
    // from before the digging. A pixel that the digging changed beyond the marks would show up as
    // a difference from the whole repaint.
    ASSERT_TRUE(Rescue::PaintSoil(r.bath.cells, marked, partial, box));
    EXPECT_GT(box[0], 0);
    EXPECT_LT(box[2], BonusRounds::kBathCols - 1);
    ASSERT_TRUE(Rescue::PaintSoil(r.bath.cells, {}, whole, box));
    EXPECT_TRUE(partial == whole);
    // Nothing marked paints nothing.
    EXPECT_FALSE(Rescue::PaintSoil(r.bath.cells, std::vector<uint8_t>(BonusRounds::kBathCells, 0), partial, box));
    // The coverage of a cell test is a smooth share: 1 deep in snow, 0 deep in air.
    std::vector<uint8_t> half(BonusRounds::kBathCells, 1);
    // Columns 0 to 24 stay solid and 25 to 49 become air, which puts the border at x = 150,
    // halfway across. The samples at 30 and 270 lie well inside either half, and the one on the
    // border gets an even 0.5.
    for (int32_t i = 0; i < BonusRounds::kBathCells; ++i)
        if (i % 50 >= 25) half[static_cast<size_t>(i)] = 0;
    EXPECT_NEAR(Rescue::CellCoverage(half, Rescue::IsSolidCell, 30, 100), 1, 1e-12);
    EXPECT_NEAR(Rescue::CellCoverage(half, Rescue::IsSolidCell, 270, 100), 0, 1e-12);
    EXPECT_NEAR(Rescue::CellCoverage(half, Rescue::IsSolidCell, 150, 100), 0.5, 1e-12);
}

TEST(RescueEase, BezierClampsAndRises) {
    EXPECT_EQ(EaseBezier(-0.5), 0);
    EXPECT_EQ(EaseBezier(0), 0);
    EXPECT_DOUBLE_EQ(EaseBezier(1), 1);
    EXPECT_DOUBLE_EQ(EaseBezier(3), 1);
    double last = 0;
    // Leaves out both ends, where the curve is exactly 0 and 1 and the strict comparisons would
    // fail.
    for (int i = 1; i < 100; ++i) {
        const double v = EaseBezier(i / 100.0);
        EXPECT_GT(v, last) << i;
        EXPECT_LT(v, 1) << i;
        last = v;
    }
    // A slow start and a quick settle.
    EXPECT_LT(EaseBezier(0.1), 0.1);
    EXPECT_GT(EaseBezier(0.5), 0.7);
}

// The result card's buttons go through ui/actions.lua to the rescue's own steps; the card's view
// reads the round.
TEST_F(RescueFlowTest, ResultCardPressesReachTheRescue) {
    // Each row gives the start, the buttons pressed in turn and the mode and counters expected
    // afterwards. The loss is booked on leaving for the camp and not on a retry, so the retry rows
    // have 0 lost. The row with the ad turns a lost round into a rescue, counted under both won
    // and insta. A replay has no survivor, so starting it again is no retry.
    struct Case {
        int32_t survivor;  // -1 a replay game
        bool won;
        std::vector<std::string> presses;
        int32_t mode, retries, lost, won_count, insta;
    } cases[] = {
        {0, false, {"beMain"}, 4, 1, 0, 0, 0},
        {0, false, {"beRetry"}, 4, 1, 0, 0, 0},
        {0, false, {"beCamp"}, 1, 0, 1, 0, 0},
        {0, true, {"beMain"}, 1, 0, 0, 1, 0},
        {0, true, {"beCamp"}, 1, 0, 0, 1, 0},
        {0, false, {"beAlt", "adWatch"}, 1, 0, 0, 1, 1},
        {-1, false, {"beRetry"}, 4, 0, 0, 0, 0},
        {-1, false, {"beReplay"}, 4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses.front() + (c.won ? " won" : " lost") + " survivor " + std::to_string(c.survivor));
        auto s = Make();
        ASSERT_FALSE(Probe(*s).sim.survivors.empty());
        if (c.survivor >= 0) s->rescue.StartRescue(c.survivor);
        else s->rescue.StartBonus(KindPlan(BonusRounds::kPins, -1));
        // Plenty of logs, so that a retry is not refused for its cost.
        Probe(*s).sim.player.stack = 99;
        s->rescue.round.Finish(c.won, c.won ? "freed" : "lost", c.won ? "nivoed" : "frozen");
        s->rescue.EndBonus();
        ASSERT_EQ(Probe(*s).screen, "bonusEnd");
        // Reads the card's view as the scripts see it, in the Lua state of the script set loaded
        // last.
        lua_State* L = Lua::ScriptSets().back()->lua.lua_state();
        ASSERT_EQ(luaL_dostring(L, "local b = view.bonus return tostring(b.success) .. '|' .. b.msg .. '|' .. b.why .. '|' .. "
                                   "tostring(b.timed_out) .. '|' .. b.surv"),
                  0);
        // The text is copied into a string while it is still on the Lua stack; the pointer from
        // lua_tostring is not to be used after the pop below.
        EXPECT_EQ(std::string(lua_tostring(L, -1)), std::string(c.won ? "true|freed|nivoed|false|" : "false|lost|frozen|true|") +
                                                          std::to_string(c.survivor));
        lua_pop(L, 1);
        const size_t plans = s->rescue.bonusPlans.size();
        for (const std::string& id : c.presses) s->Activate(id);
        EXPECT_EQ(Probe(*s).mode, c.mode);
        EXPECT_EQ(Probe(*s).rescues.retries, c.retries);
        EXPECT_EQ(Probe(*s).rescues.lost, c.lost);
        EXPECT_EQ(Probe(*s).rescues.won, c.won_count);
        EXPECT_EQ(Probe(*s).rescues.insta, c.insta);
        // Each start of a game adds one plan to the list, so a single new entry shows that the
        // press started one game and not two.
        if (c.mode == 4) EXPECT_EQ(s->rescue.bonusPlans.size(), plans + 1);
        // An error in the button scripts is kept as text in the gate, so it has to be looked for
        // here.
        EXPECT_TRUE(s->gate.lastUiError.empty()) << s->gate.lastUiError;
    }
}

// The bath's restart button starts the same game again without taking the survivor's logs twice.
TEST_F(RescueFlowTest, BathRestartReplaysThePlanInPlace) {
    auto s = Make();
    s->rescue.StartBonus(KindPlan(BonusRounds::kBath, 0));
    const Plan plan = s->rescue.round.plan;
    const int32_t carried = Probe(*s).sim.player.stack;
    // Moves the clock on, so that the zero after the restart can't be left over from the start.
    s->rescue.round.t = 5;
    s->Activate("bathRestart");
    EXPECT_EQ(Probe(*s).mode, 4);
    EXPECT_EQ(s->rescue.round.t, 0);
    EXPECT_EQ(s->rescue.round.plan.level, plan.level);
    EXPECT_EQ(s->rescue.round.kind, BonusRounds::kBath);
    // Unlike RetryRescue, the restart counts no retry and takes no logs, so the stack is as it
    // was.
    EXPECT_EQ(Probe(*s).rescues.retries, 0);
    EXPECT_EQ(Probe(*s).sim.player.stack, carried);
}

// A game won by play counts toward the bonus feats; one won through the ad does not.
TEST_F(RescueFlowTest, WonGamesFeedTheBonusFeats) {
    auto s = Make();
    // Starts from a known number, because the win below is checked as a total.
    Probe(*s).save.pin_wins = 0;
    s->rescue.StartBonus(KindPlan(BonusRounds::kPins, -1));
    s->rescue.round.Finish(true, "won", "nivoed");
    s->rescue.CloseBonus(true);
    EXPECT_EQ(s->rescue.bonusResult.kind, BonusRounds::kPins);
    EXPECT_TRUE(s->rescue.bonusResult.won);
    EXPECT_EQ(Probe(*s).save.pin_wins, 1);
    s->rescue.StartRescue(0);
    s->rescue.InstantRescue();
    // The instant rescue frees the survivor without a game being won, so the count stays at 1
    // whatever kind of game was planned.
    EXPECT_EQ(Probe(*s).save.pin_wins, 1);
    s->rescue.StartBonus(KindPlan(BonusRounds::kRun, -1));
    s->rescue.round.crowd_at_wall = 150;
    s->rescue.round.Finish(true, "won", "nivoed");
    s->rescue.CloseBonus(true);
    // Tests bit 10 of the feats, the value 1024, set by a won run with 150 at the wall.
    EXPECT_NE(Probe(*s).save.feats & (1 << 10), 0);
}

TEST(RescueTexts, ClockAndNailsCounter) {
    EXPECT_EQ(Rescue::ClockText(0), "0:00");
    EXPECT_EQ(Rescue::ClockText(-3), "0:00");
    // The seconds are rounded up, so 5.2 reads 0:06 and the clock doesn't show 0:00 while time is
    // left; anything below zero reads as zero.
    EXPECT_EQ(Rescue::ClockText(5.2), "0:06");
    EXPECT_EQ(Rescue::ClockText(6), "0:06");
    EXPECT_EQ(Rescue::ClockText(65), "1:05");
    // With a total of 0 there is nothing to divide by and the result is 100. Otherwise the share
    // is cut off at 100, so 9 of 3 gives 100 and 1 of 3 gives 33.
    EXPECT_EQ(Rescue::NailsPercent(0, 0), 100);
    EXPECT_EQ(Rescue::NailsPercent(3, 0), 100);
    EXPECT_EQ(Rescue::NailsPercent(1, 3), 33);
    EXPECT_EQ(Rescue::NailsPercent(9, 3), 100);
}

}  // namespace
}  // namespace Nivo
