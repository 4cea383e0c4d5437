// The run step, the run-state report and the autoplayer, headless.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Hooks.h"

namespace fs = std::filesystem;
using namespace Nivo;
using ::testing::HasSubstr;

namespace {

// Runs the simulation headless in fixed steps of 1/60 s and checks what it leaves behind: its
// fields, its JSON report and its queued events. A test gets a run from Started, often overwrites
// fields to reach the situation it wants, then steps the run or calls a single part of the step.
// Events stay in sim.events until a test clears them, so a count covers the time since the last
// clear. The rule scripts have to be loaded before a run starts, which SetUp sees to. Bot tests
// pass one AutoPlan back into AutoInput on each step, and hazard tests swap in altered copies of
// the rules.
constexpr double kDt = 1.0 / 60;

struct Steps : ::testing::Test {
    void SetUp() override {
        // The folder is set only while no scripts are loaded, so later tests in the same process
        // keep the set already in use.
        if (!Lua::ScriptsLoaded) Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
    // Returns the run by value, so a test can bend its fields without touching another test's run.
    // The default seed is fixed to keep results repeatable.
    static Sim Started(int32_t chapter, int32_t seed = 3, bool endless = false) {
        RunConfig config;
        config.chapter = chapter;
        config.endless = endless;
        Sim sim;
        sim.Start(seed, config);
        return sim;
    }
    static int Count(const Sim& sim, int32_t kind) {
        int n = 0;
        for (const SimEvent& e : sim.events) n += e.kind == kind;
        return n;
    }
};

TEST_F(Steps, FreshReportAndNumberText) {
    Sim sim = Started(0);
    const std::string j = sim.StateJson();
    EXPECT_THAT(j, HasSubstr("{\"t\":0,\"phase\":\"day\",\"day\":1,\"night\":0,"));
    EXPECT_THAT(j, HasSubstr("\"result\":null"));
    EXPECT_THAT(j, HasSubstr("\"pads\":[]"));  // the tutorial opens none yet
    // Number text drops a needless fraction, so 3.0 reads 3, and a small negative that rounds to
    // zero must read 0, not -0.
    sim.t = 3.0;
    sim.fuel = -0.04;
    EXPECT_THAT(sim.StateJson(), HasSubstr("{\"t\":3,"));
    EXPECT_THAT(sim.StateJson(), HasSubstr("\"fuel\":0,"));
    EXPECT_EQ(CountsJson({}), "{}");
    // Keys come out in sorted order whatever order they were given in, which keeps two reports
    // comparable as plain text.
    EXPECT_EQ(CountsJson({{"b", 2}, {"a", 1}}), "{\"a\":1,\"b\":2}");
}

TEST_F(Steps, ClockPhasesAndTheEnd) {
    Sim sim = Started(1);
    const Tuning& t = LiveTuning();
    sim.fuel = 1e6;  // keeps the fire going
    // Day 1 ends into night 1; the night number follows the day.
    while (sim.phase == 0) sim.Step(kDt, {});
    EXPECT_EQ(sim.night, 1);
    EXPECT_EQ(Count(sim, Ev::night), 1);
    EXPECT_EQ(Count(sim, Ev::dusk), 1);
    while (sim.phase == 1) sim.Step(kDt, {});
    EXPECT_EQ(sim.day, 2);
    EXPECT_EQ(Count(sim, Ev::dawn), 1);
    // Phases change on whole steps, so the clock may overshoot the exact sum a little. The 0.05 s
    // allowed is three steps of 1/60 s.
    EXPECT_NEAR(sim.t, t.clock_first_day * sim.config.day_mul + t.clock_night, 0.05);
    while (sim.day < 3 || sim.phase == 0) sim.Step(kDt, {});
    EXPECT_EQ(sim.night, 3);

    // A finished run is left alone.
    sim.result = 2;
    // Any result other than 0 means the run is over. Step must then change nothing in the report,
    // even with walking input.
    const std::string before = sim.StateJson();
    sim.Step(kDt, {1, 0});
    EXPECT_EQ(sim.StateJson(), before);

    // The fire dies: out once, then over after the embers time.
    Sim cold = Started(1);
    // This little fuel burns off almost at once. The loop's limit of 100000 steps, about 1667 s of
    // play, keeps a fire that never dies from hanging the test.
    cold.fuel = 0.0001;
    int steps = 0;
    while (cold.result == 0 && steps++ < 100000) cold.Step(kDt, {});
    // Result 2 is a lost run and 1 a won one.
    EXPECT_EQ(cold.result, 2u);
    EXPECT_EQ(Count(cold, Ev::out), 1);
    EXPECT_EQ(Count(cold, Ev::over), 1);
}

TEST_F(Steps, LongNightHoursAndLowFuelWarnings) {
    Sim dark = Started(7);
    const Tuning& t = LiveTuning();
    dark.fuel = 1e6;
    const int32_t night = dark.night, phase = dark.phase;
    // The cast drops the fraction, so two steps are added to pass the hour's end for certain. An
    // hour of 60 s would take 3602 steps. The night number must go up while the phase stays as it
    // was.
    for (int i = 0; i < static_cast<int>(t.long_night_hour / kDt) + 2; ++i) dark.Step(kDt, {});
    EXPECT_EQ(dark.night, night + 1);
    EXPECT_EQ(dark.phase, phase);

    Sim sim = Started(1);
    const double cap = sim.FuelCap();
    // Nine tenths of the warning level is clearly below it. The second step is still below and
    // must stay silent.
    sim.fuel = cap * t.furnace_low * 0.9;
    sim.Step(kDt, {});
    sim.Step(kDt, {});
    EXPECT_EQ(Count(sim, Ev::low), 1);  // once per drop
    // Filling the fire re-arms the warning, so the next drop below the level counts as a new one.
    sim.fuel = cap;
    sim.Step(kDt, {});
    sim.fuel = cap * t.furnace_low * 0.9;
    sim.Step(kDt, {});
    EXPECT_EQ(Count(sim, Ev::low), 2);
}

TEST_F(Steps, FreezingDropsTheLogsAndSendsFollowersHome) {
    Sim sim = Started(1);
    sim.fuel = 1e6;
    sim.player.x = 700;
    sim.player.y = 0;
    sim.player.stack = 5;
    // So little warmth is left that the cold this far out uses it up within a single step.
    sim.player.warmth = 0.0001;
    // A follower is recorded twice, in its own state and in the followers list, so both are set
    // here and both are checked after the freeze.
    sim.survivors[0].state = SurvivorState::follow;
    sim.followers = {0};
    sim.Step(kDt, {});
    EXPECT_EQ(sim.player.stack, 0);
    EXPECT_GT(sim.player.respawn, 0);
    EXPECT_TRUE(sim.followers.empty());
    EXPECT_EQ(sim.survivors[0].state, SurvivorState::to_seat);
    EXPECT_EQ(Count(sim, Ev::freeze), 1);
    // The freeze event has to be the last one queued by the step, and its n carries the five logs
    // lost.
    EXPECT_EQ(sim.events.back().n, 5);
}

TEST_F(Steps, EqualSeedsAndInputsGiveEqualRuns) {
    Sim a = Started(0, 9), b = Started(0, 9), c = Started(0, 10);
    // The plan carries the bot's intentions from step to step, so each run needs its own. A shared
    // plan would let one run steer another.
    AutoPlan pa, pb, pc;
    bool differs = false;
    for (int i = 0; i < 6000; ++i) {
        a.Step(kDt, a.AutoInput(pa));
        b.Step(kDt, b.AutoInput(pb));
        c.Step(kDt, c.AutoInput(pc));
        // Reports are compared every 600 steps, ten seconds of play, which makes ten comparisons
        // over the 6000 steps. The first mismatch ends the test, since everything after it would
        // differ too.
        if (i % 600 == 0) {
            ASSERT_EQ(a.StateJson(), b.StateJson()) << i;
            differs = differs || a.StateJson() != c.StateJson();
        }
    }
    EXPECT_TRUE(differs);
}

TEST_F(Steps, TheBotWinsPineHollow) {
    const int32_t wanted[] = {Ev::chop, Ev::feed, Ev::built, Ev::nivoed, Ev::home, Ev::revealed,
                              Ev::night, Ev::dawn, Ev::gust, Ev::spring, Ev::win};
    for (int32_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        Sim sim = Started(0, seed);
        AutoPlan plan;
        std::set<int32_t> seen;
        // The limit of 108000 steps is 30 minutes of play. A bot that gets stuck ends the loop
        // with result 0 and fails the check below, which prints its plan and position.
        for (int steps = 0; sim.result == 0 && steps < 60 * 60 * 30; ++steps) {
            sim.Step(kDt, sim.AutoInput(plan));
            // Kinds are gathered before the clear, because an event is gone from the queue after
            // it.
            for (const SimEvent& e : sim.events) seen.insert(e.kind);
            sim.events.clear();  // as the session does each frame
        }
        EXPECT_EQ(sim.result, 1u) << sim.StateJson() << " plan " << plan.task << " " << plan.target << " at "
                                  << plan.x << "," << plan.y << " player " << sim.player.x << "," << sim.player.y;
        EXPECT_EQ(sim.PadsLeft(), 0);
        EXPECT_TRUE(sim.AllSettled());
        for (int32_t kind : wanted) EXPECT_TRUE(seen.count(kind)) << EvNames[static_cast<size_t>(kind)];
    }
}

TEST_F(Steps, TheBotKeepsAnEndlessCampAliveAndEachNightSetsAGoal) {
    Sim sim = Started(0, 4, true);
    AutoPlan plan;
    int chips = 0, settled = 0;
    for (int steps = 0; sim.result == 0 && sim.night < 10 && steps < 60 * 60 * 60; ++steps) {
        // The phase is read before the step so that dawn can be seen as a change from 1 to 0
        // across it.
        const int32_t phase = sim.phase;
        sim.Step(kDt, sim.AutoInput(plan));
        sim.events.clear();
        if (phase == 1 && sim.phase == 0) {
            // Dawn settles the night's goal and clears it.
            settled += sim.goal_result >= 0;
            EXPECT_EQ(sim.goal, -1);
        }
        if (sim.phase == 1 && steps % 600 == 0) {
            // The icon starts at -1, so the check for 0 or more proves that AskChips filled it in.
            int32_t icon = -1;
            bool done = false;
            std::string key;
            std::vector<UiArg> args;
            ASSERT_TRUE(sim.AskChips(icon, done, key, args)) << "night " << sim.night;
            EXPECT_EQ(key, "goal");
            EXPECT_GE(icon, 0);
            EXPECT_EQ(args.size(), 4u);
            ++chips;
        }
    }
    EXPECT_EQ(sim.result, 0u) << sim.StateJson();
    EXPECT_GE(sim.night, 10);
    EXPECT_FALSE(sim.spring);  // endless never springs
    // A goal is set each night but settled only at the following dawn. The loop stops as night 10
    // begins, so ten goals are set and nine are settled.
    EXPECT_EQ(sim.goals_set, sim.night);
    EXPECT_EQ(settled, sim.night - 1);
    EXPECT_GT(sim.goals_met, 0);
    EXPECT_GT(chips, 0);
}

TEST_F(Steps, TheBotSurvivesEveryChapterForAFewNights) {
    for (int32_t chapter = 1; chapter <= 8; ++chapter) {
        SCOPED_TRACE(chapter);
        Sim sim = Started(chapter, 2);
        AutoPlan plan;
        // Chapters without a day count hours as nights, so within the 40 minutes allowed they only
        // have to reach night 1, while the others must reach night 3.
        const bool hours = sim.params.no_day;
        for (int steps = 0; sim.result == 0 && sim.night < 3 && steps < 60 * 60 * 40; ++steps) {
            sim.Step(kDt, sim.AutoInput(plan));
            // Nobody is playing, so the test answers the choices itself: the rarest boon on offer,
            // and pick 0 for the boat.
            if (sim.boon_pending) sim.ChooseBoon(sim.RarestOffer());
            if (sim.boat_pending) sim.RunBoatHooks(0);
            sim.events.clear();
        }
        EXPECT_EQ(sim.result, 0u) << sim.StateJson();
        EXPECT_GE(sim.night, hours ? 1 : 3) << sim.StateJson();
    }
}

TEST_F(Steps, WorkersFetchFrozenSurvivorsHome) {
    Sim sim = Started(1);
    sim.fuel = 1e6;
    // With the tutorial marked done and the player parked beside the fire, the worker is the one
    // who has to do the freeing.
    sim.tut_done = true;
    sim.player.x = 0;
    sim.player.y = 80;
    Survivor& worker = sim.survivors[0];
    worker.state = SurvivorState::worker;
    worker.x = LiveTuning().camp_pile_x;
    worker.y = LiveTuning().camp_pile_y + 40;
    // Survivor 1 is paid for; survivor 2 needs its logs from the pile.
    sim.survivors[1].paid = sim.survivors[1].cost;
    // The pile holds exactly what survivor 2 costs. Ending at 0 shows that its logs came from the
    // pile and that survivor 1, already paid for, took none.
    sim.pile = sim.survivors[2].cost;
    // The remaining survivors are hidden so that the worker has just these two to fetch and
    // NearestFrozen can end at -1.
    for (size_t i = 3; i < sim.survivors.size(); ++i) sim.survivors[i].state = SurvivorState::hidden;
    std::set<int32_t> freed;
    int nivoed = 0;
    for (int i = 0; i < 60 * 240 && freed.size() < 2; ++i) {
        sim.phase_t = 0;  // keep it day
        sim.player.warmth = 100;
        sim.Step(kDt, {});
        for (const SimEvent& e : sim.events) {
            // Events are counted as well as collected by id. The set alone would hide a survivor
            // freed twice, while a count of 2 rules that out.
            nivoed += e.kind == Ev::nivoed;
            if (e.kind == Ev::nivoed) freed.insert(e.id);
        }
        sim.events.clear();
    }
    EXPECT_EQ(freed, (std::set<int32_t>{1, 2}));
    EXPECT_EQ(nivoed, 2);
    EXPECT_EQ(sim.pile, 0);
    EXPECT_TRUE(sim.followers.empty());  // led home, not after the player
    for (int32_t i : {1, 2}) {
        const int32_t state = sim.survivors[static_cast<size_t>(i)].state;
        EXPECT_TRUE(state == SurvivorState::to_seat || state == SurvivorState::idle) << i;  // no hut yet
    }
    EXPECT_EQ(sim.NearestFrozen(0, 0), -1);
    // With rescue games on, the rescue frees them, not a worker.
    Sim games = Started(1);
    games.config.second = true;
    games.survivors[0].state = SurvivorState::worker;
    games.survivors[1].paid = games.survivors[1].cost;
    // A minute of steps with the day clock and the fuel held. Survivor 1 is fully paid yet must
    // still be frozen at the end.
    for (int i = 0; i < 60 * 60; ++i) {
        games.phase_t = 0;
        games.fuel = 1e6;
        games.Step(kDt, {});
    }
    EXPECT_EQ(games.survivors[1].state, SurvivorState::frozen);
}

TEST_F(Steps, TheBotTakesTheChapterTasks) {
    const Tuning& t = LiveTuning();
    // Plays the bot until done() holds or the steps run out, and returns the kinds of event seen.
    // The phase clock and the fuel are reset before each step, so neither nightfall nor a dying
    // fire pulls the bot from its task. done() is asked before a step, so a goal already met takes
    // none.
    auto play = [](Sim& sim, AutoPlan& plan, int steps, auto&& done) {
        std::set<int32_t> seen;
        for (int i = 0; i < steps && !done(); ++i) {
            sim.phase_t = 0;
            sim.fuel = sim.FuelCap();
            sim.Step(kDt, sim.AutoInput(plan));
            for (const SimEvent& e : sim.events) seen.insert(e.kind);
            sim.events.clear();
        }
        return seen;
    };
    // In the fog, logs in hand light a beacon towards a survivor far out.
    Sim fog = Started(3, 5);
    fog.tut_done = true;
    fog.outlines.clear();
    // The others are already on their way to a seat, which leaves the far survivor as the one
    // still out there.
    for (size_t i = 1; i < fog.survivors.size(); ++i) fog.survivors[i].state = SurvivorState::to_seat;
    Survivor& far = fog.survivors[0];
    far.x = 0;
    far.y = -1150;
    far.found = false;
    // Exactly one beacon's worth of logs, so a second one could not be paid for from the hand.
    fog.player.stack = t.fog_beacon_cost;
    AutoPlan plan;
    auto seen = play(fog, plan, 60 * 60, [&] { return fog.BeaconCount() > 0; });
    EXPECT_EQ(fog.BeaconCount(), 1);
    EXPECT_TRUE(seen.count(Ev::placed));

    // A smouldering pile is put out.
    Sim peak = Started(8, 5);
    peak.tut_done = true;
    peak.pile = 20;
    peak.smoulders.push_back({-1, 100});
    // A fresh plan, so that no task or target from the fog run carries over.
    plan = {};
    seen = play(peak, plan, 60 * 30, [&] { return peak.smoulders.empty(); });
    EXPECT_TRUE(seen.count(Ev::putOut));
    // The fire has to be put out before it eats the whole pile of 20.
    EXPECT_GT(peak.pile, 0);

    // A cooled stone is carried home as logs.
    peak.player.stack = 0;
    peak.pile = 0;
    peak.lava.push_back({peak.player.x + 200, peak.player.y, 0});
    plan = {};
    seen = play(peak, plan, 60 * 30, [&] { return peak.lava.empty(); });
    EXPECT_TRUE(seen.count(Ev::lava));
    EXPECT_EQ(peak.lava_taken, 1);
}

TEST_F(Steps, PerksChangeTheCampAndTheRunKeepsThem) {
    const Tuning& t = LiveTuning();
    Sim plain = Started(1), gifted = Started(1);
    // One of each of the first four perks. The burn rate must then differ by exactly the coals
    // factor, with no other perk touching it.
    for (int32_t k = 0; k < 4; ++k) gifted.player.perks[static_cast<size_t>(k)] = 1;
    EXPECT_NEAR(gifted.BurnRate(), plain.BurnRate() * t.perks_coals, 1e-12);
    // Walking: the shoes carry the player further in the same second.
    for (Sim* s : {&plain, &gifted}) {
        s->player.x = 500;
        s->player.y = 0;
        s->fuel = 1e6;
        for (int i = 0; i < 60; ++i) s->Step(kDt, {0, 1});
    }
    // The 0.05 is slack below the full factor: shoes worth 1.2 would have to carry the player at
    // least 1.15 times as far.
    EXPECT_GT(gifted.player.y, plain.player.y * (t.perks_shoes - 0.05));
    // The cold: the coat keeps some out, a second coat more.
    Sim cold[3] = {Started(1), Started(1), Started(1)};
    for (int i = 0; i < 3; ++i) {
        // The loop index doubles as the number of coats: none, one and two.
        cold[i].player.perks[Perk::coat] = static_cast<uint8_t>(i);
        cold[i].player.x = 1000;
        cold[i].player.y = 0;
        cold[i].fuel = 1e6;
        cold[i].Step(kDt, {});
    }
    // The loss is measured from 100, so this relies on a fresh run starting with full warmth.
    const double lost0 = 100 - cold[0].player.warmth, lost1 = 100 - cold[1].player.warmth,
                 lost2 = 100 - cold[2].player.warmth;
    EXPECT_NEAR(lost1, lost0 * t.perks_coat, 1e-9);
    EXPECT_LT(lost2, lost1);
}

TEST_F(Steps, HazardsAskTheirRules) {
    // Returns the text of the rules error raised within three steps, or an empty string if none
    // was. Timers set to 0.001 s run out in the first step of about 0.017 s, so three steps are
    // enough to reach the hook.
    auto stepError = [](Sim& sim) {
        try {
            for (int i = 0; i < 3; ++i) sim.Step(kDt, {});
        } catch (const Lua::Error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    Sim slides = Started(5);
    slides.fuel = 1e6;
    // The hooks are changed on a copy, which leaves the loaded rules intact for other runs. The
    // copy still uses the same Lua state, and since the run only points at it, it must outlive the
    // steps taken.
    Rules none = *slides.rules;
    none.hooks[RulesHook::slide].clear();
    none.hooks[RulesHook::next_slide].clear();
    slides.rules = &none;
    slides.av_timer = 0.001;
    EXPECT_EQ(stepError(slides),
              "Hollowmere's rules (avalanche, slide): avalanches are on but no rules script picks their lane (use "
              "rules/slides.lua)");
    // A nil lane stops the slides for the run.
    lua_State* L = none.L;
    luaL_loadstring(L, "return nil");
    // luaL_loadstring leaves the compiled chunk on the Lua stack. luaL_ref takes it off and
    // returns its registry number, which is the form a hook list holds.
    none.hooks[RulesHook::slide] = {luaL_ref(L, LUA_REGISTRYINDEX)};
    slides.av_timer = 0.001;
    EXPECT_EQ(stepError(slides), "");
    EXPECT_GT(slides.av_timer, 1e8);  // 1e9 less the steps since
    EXPECT_EQ(slides.av_lane, -1);

    Sim peak = Started(8);
    peak.fuel = 1e6;
    EXPECT_GT(peak.eruption_timer, 30);
    Rules quiet = *peak.rules;
    L = quiet.L;
    luaL_loadstring(L, "return 0");
    quiet.hooks[RulesHook::erupt] = {luaL_ref(L, LUA_REGISTRYINDEX)};
    peak.rules = &quiet;
    peak.eruption_timer = 0.001;
    EXPECT_EQ(stepError(peak), "");
    EXPECT_GT(peak.eruption_timer, 30);  // zero stones: the next wait starts at once
    quiet.hooks[RulesHook::erupt].clear();
    peak.eruption_timer = 0.001;
    EXPECT_EQ(stepError(peak),
              "Hollowmere's rules (ember_peak, erupt): the volcano is on but no rules script says how it erupts (use "
              "rules/eruptions.lua)");
    quiet.hooks[RulesHook::erupt] = peak.rules->hooks[RulesHook::erupt];
    // Two stones are announced this time, so the step goes on to ask where they land and meets the
    // missing stone hook.
    luaL_loadstring(L, "return 2");
    quiet.hooks[RulesHook::erupt] = {luaL_ref(L, LUA_REGISTRYINDEX)};
    quiet.hooks[RulesHook::stone].clear();
    peak.eruption_timer = 0.001;
    EXPECT_EQ(stepError(peak),
              "Hollowmere's rules (ember_peak, stone): the volcano is on but no rules script aims its stones (use "
              "rules/eruptions.lua)");
}

TEST_F(Steps, TheQuestionsAfterASlideOrAnEruptionNeedTheirHooks) {
    // Works like the helper in the test above, but refills fuel and warmth before each step. These
    // questions come only after the hazard has run its course, and the run must not end in the
    // meantime.
    auto errorWithin = [](Sim& sim, int steps) {
        try {
            for (int i = 0; i < steps; ++i) {
                sim.fuel = 1e6;
                sim.player.warmth = 100;
                sim.Step(kDt, {});
            }
        } catch (const Lua::Error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    Sim slides = Started(5);
    Rules once = *slides.rules;
    lua_State* L = once.L;
    // The script names a real lane, so the slide starts and runs through. The missing hook matters
    // only once the next slide has to be timed, hence the two minutes allowed.
    luaL_loadstring(L, "return 2");
    once.hooks[RulesHook::slide] = {luaL_ref(L, LUA_REGISTRYINDEX)};
    once.hooks[RulesHook::next_slide].clear();
    slides.rules = &once;
    slides.av_timer = 0.001;
    EXPECT_EQ(errorWithin(slides, 60 * 120),
              "Hollowmere's rules (avalanche, next_slide): avalanches are on but no rules script says when the next "
              "comes (use rules/slides.lua)");

    Sim peak = Started(8);
    Rules stones = *peak.rules;
    L = stones.L;
    luaL_loadstring(L, "return 1");
    stones.hooks[RulesHook::erupt] = {luaL_ref(L, LUA_REGISTRYINDEX)};
    stones.hooks[RulesHook::next_eruption].clear();
    peak.rules = &stones;
    peak.eruption_timer = 0.001;
    EXPECT_EQ(errorWithin(peak, 60 * 10),
              "Hollowmere's rules (ember_peak, next_eruption): the volcano is on but no rules script says when it "
              "next erupts (use rules/eruptions.lua)");
}

TEST_F(Steps, HazardChaptersRunWithTheirShippedRules) {
    for (int32_t chapter : {5, 8}) {
        Sim sim = Started(chapter, 2);
        // Both timers are cut to one second, so the hazard comes early in the 90 seconds played.
        sim.av_timer = 1;
        sim.eruption_timer = 1;
        AutoPlan plan;
        std::set<int32_t> seen;
        for (int i = 0; i < 60 * 90 && sim.result == 0; ++i) {
            sim.Step(kDt, sim.AutoInput(plan));
            for (const SimEvent& e : sim.events) seen.insert(e.kind);
            sim.events.clear();
        }
        if (chapter == 5) EXPECT_TRUE(seen.count(Ev::avalanche));
        if (chapter == 8) EXPECT_TRUE(seen.count(Ev::erupt) && seen.count(Ev::stone));
    }
}

TEST_F(Steps, CampMechanics) {
    Sim sim = Started(1);
    sim.fuel = 1e6;
    // A walker at the very centre leaves the furnace straight down.
    double x = 0, y = 0;
    // At the exact centre there is no direction to be pushed in, so the walker is sent along +y.
    // The distance grows with the furnace: level 1 gives 59, level 2 gives 65.
    sim.PushOut(x, y, 13);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, sim.furnace_level * 6 + 53);
    // A log thrown at the player lands where the player has gone.
    sim.player.x = 300;
    sim.player.y = 0;
    sim.ThrowLog(0, 0, 0, -1, 0.3);
    // The throw is also entered in the player's count of logs on the way, the number StepIce adds
    // to the load on the ice.
    ++sim.player.incoming;
    sim.player.x = 320;
    for (int i = 0; i < 30; ++i) sim.Step(kDt, {});
    EXPECT_EQ(sim.player.stack, 1);
    EXPECT_EQ(Count(sim, Ev::pick), 1);
    // A log for an outline that is gone lands with no effect.
    const size_t events = sim.events.size();
    ThrownLog lost;
    lost.target = 3;
    lost.target_id = 39;
    sim.LandLog(lost);
    EXPECT_EQ(sim.events.size(), events);
    // Freeing someone who is not frozen does nothing.
    sim.survivors[0].state = SurvivorState::idle;
    const int32_t rescued = sim.counters.rescued;
    sim.FreeSurvivor(0);
    // An id beyond the list must be ignored just like a survivor who is not frozen.
    sim.FreeSurvivor(99);
    EXPECT_EQ(sim.counters.rescued, rescued);
    EXPECT_EQ(sim.survivors[0].state, SurvivorState::idle);
}

TEST_F(Steps, WolvesFleeByDayAndShunTheLight) {
    Sim sim = Started(1);
    sim.fuel = 1e6;
    sim.phase = 1;
    sim.wolf_pack = 3;
    // A pack appears only in the first second of night, and only while no free wolf is about.
    // phase_t stays 0 here because StepWolves is called directly, but the three wolves already out
    // keep a second pack from coming.
    sim.phase_t = 0;
    sim.StepWolves(kDt);
    ASSERT_EQ(sim.wolves.size(), 3u);
    EXPECT_EQ(Count(sim, Ev::wolves), 1);
    // A free wolf never steps into the furnace's light.
    for (int i = 0; i < 60 * 20; ++i) {
        sim.player.x = 0;
        sim.player.y = 70;
        sim.StepWolves(kDt);
        // The bound is nine tenths of the fire's radius, because the light test is scaled by
        // wolf_shy and may stop short of the full circle.
        for (const Wolf& w : sim.wolves) EXPECT_GE(std::hypot(w.x, w.y), sim.fire_r * 0.9);
    }
    sim.phase = 0;
    sim.StepWolves(kDt);
    for (const Wolf& w : sim.wolves) EXPECT_TRUE(w.fleeing);
}

TEST_F(Steps, IceHoldsAnEmptyHandedPlayerAndBridgesNeedAllThreePads) {
    Sim sim = Started(2);
    const Tuning& t = LiveTuning();
    const double mid = (t.lake_island_r + t.lake_shore_r) / 2;
    sim.player.x = mid;
    sim.player.y = 0;
    // Empty hands put no load on the ice, so ten seconds on one spot neither wear it nor crack it.
    for (int i = 0; i < 600; ++i) sim.StepIce(kDt);
    EXPECT_EQ(Count(sim, Ev::crack), 0);
    EXPECT_EQ(Count(sim, Ev::plunge), 0);
    sim.player.stack = 50;
    // The loop stops at the first plunge, so the counts describe one fall: a single crack event,
    // then the plunge.
    for (int i = 0; i < 600 && Count(sim, Ev::plunge) == 0; ++i) sim.StepIce(kDt);
    EXPECT_EQ(Count(sim, Ev::crack), 1);
    EXPECT_EQ(Count(sim, Ev::plunge), 1);
    EXPECT_EQ(sim.player.stack, 0);
    // Two of a bridge's three pads are not a way across.
    const IceBridge& bridge = t.lake_bridges[0];
    const PadSpec& first = t.pads[static_cast<size_t>(bridge.first)];
    sim.pad_built[static_cast<size_t>(bridge.first)] = 1;
    sim.pad_built[static_cast<size_t>(bridge.first + 1)] = 1;
    EXPECT_FALSE(sim.OnBridge(first.x, first.y));
    const double inner = t.lake_island_r - 60, outer = t.lake_shore_r + 100;
    // With no bridge built the goal comes back untouched, so the pairs can be compared exactly.
    EXPECT_EQ(sim.LakeDetour(inner, 0, -outer, 0), std::make_pair(-outer, 0.0));  // no way across yet
    sim.pad_built[static_cast<size_t>(bridge.first + 2)] = 1;
    EXPECT_TRUE(sim.OnBridge(first.x, first.y));
    // With the bridge, a walk from the island out goes by it first.
    const auto [wx, wy] = sim.LakeDetour(inner, 0, -outer, 0);
    // The first waypoint is the bridge's inner end, 40 inside the island's edge and at the
    // bridge's own angle.
    EXPECT_NEAR(std::hypot(wx, wy), t.lake_island_r - 40, 1e-6);
    EXPECT_NEAR(std::atan2(wy, wx), bridge.angle, 1e-9);
}

TEST_F(Steps, BuildingFiresBurnOutWithTheirEvent) {
    Sim sim = Started(1);
    Building torch;
    torch.id = 7;
    torch.kind = BuildKind::torch;
    torch.pad = PadId::torch1;
    torch.fuel = 0.001;
    torch.cap = 10;
    sim.buildings.push_back(torch);
    sim.phase = 1;
    // A single step of a whole second burns far more than the 0.001 of fuel left. The fuel must
    // stop at 0 and not go negative.
    sim.StepBuildingFires(1);
    EXPECT_EQ(sim.buildings.back().fuel, 0);
    EXPECT_EQ(Count(sim, Ev::fireOut), 1);
    EXPECT_EQ(sim.counters.light_out, 1);
}

TEST_F(Steps, SpringIsCheckedBeforeTheFire) {
    Sim sim = Started(1);
    sim.spring = true;
    // Half a step of spring is left while the fire has been out for ages, so winning and losing
    // fall due in the same step. The win has to be the one taken.
    sim.spring_left = kDt / 2;
    sim.fuel = 0;
    sim.out_t = 1e6;  // the fire is long out
    sim.Step(kDt, {});
    EXPECT_EQ(sim.result, 1u);
    EXPECT_EQ(Count(sim, Ev::win), 1);
    EXPECT_EQ(Count(sim, Ev::over), 0);
}

TEST_F(Steps, FencesNarrowLanesAndWallsStopStones) {
    const Tuning& t = LiveTuning();
    Sim sim = Started(5);
    sim.fuel = 1e6;
    Rules fixed = *sim.rules;
    lua_State* L = fixed.L;
    // Scripts count lanes from 1 and the run from 0, so the 3 returned here becomes av_lane 2.
    luaL_loadstring(L, "return 3");
    fixed.hooks[RulesHook::slide] = {luaL_ref(L, LUA_REGISTRYINDEX)};
    sim.rules = &fixed;
    const AvalancheLane& lane = t.avalanche_lanes[2];
    sim.pad_built[static_cast<size_t>(lane.fence)] = 1;
    sim.av_timer = 0.001;
    sim.StepAvalanche(kDt);
    ASSERT_EQ(sim.av_lane, 2);
    // The two values are the edges of the slide's path. A lane 200 wide with a narrowing of 0.5
    // would leave 100 between them.
    EXPECT_NEAR(sim.av_values[2] - sim.av_values[1], (1 - t.avalanche_narrow) * (lane.x1 - lane.x0), 1e-9);

    Sim peak = Started(8);
    peak.fuel = 1e6;
    Rules aim = *peak.rules;
    L = aim.L;
    const std::string spot = "return 1, " + std::to_string(lane.top + 300);
    luaL_loadstring(L, "return 1");
    aim.hooks[RulesHook::erupt] = {luaL_ref(L, LUA_REGISTRYINDEX)};
    luaL_loadstring(L, spot.c_str());
    aim.hooks[RulesHook::stone] = {luaL_ref(L, LUA_REGISTRYINDEX)};
    peak.rules = &aim;
    peak.pad_built[static_cast<size_t>(lane.fence)] = 1;
    // The player stands with logs in hand on the very spot the script aims at, so a stone that got
    // past the wall would show in the stack or the events.
    peak.player.x = 1;
    peak.player.y = lane.top + 300;
    peak.player.stack = 4;
    peak.pile = 5;
    peak.eruption_timer = 0.001;
    for (int i = 0; i < 60 * 5; ++i) peak.StepVolcano(kDt);
    EXPECT_EQ(Count(peak, Ev::stone), 1);
    EXPECT_TRUE(peak.events[0].kind == Ev::erupt);
    EXPECT_EQ(Count(peak, Ev::scorched), 0);  // the wall took it
    EXPECT_EQ(peak.player.stack, 4);
    EXPECT_TRUE(peak.lava.empty());
}

TEST_F(Steps, AHugeDropLosesEverythingButFliesAFew) {
    Sim sim = Started(1);
    // Close to the int32_t limit of 2147483647. The whole stack is lost, but only 24 logs are put
    // in the air, so the work does not grow with the number dropped.
    sim.player.stack = 2000000000;
    sim.DropLogs(2000000000);
    EXPECT_EQ(sim.player.stack, 0);
    EXPECT_EQ(sim.thrown.size(), 24u);
}

TEST_F(Steps, BeaconsInTheFog) {
    const Tuning& t = LiveTuning();
    Sim clear = Started(1);
    // BeaconState answers "off" in a chapter without fog, one of the fog_blocked texts when a
    // beacon cannot be placed, and an empty string when it can. Here text 1 means too few logs, 2
    // too near the camp and 3 too near another beacon.
    EXPECT_EQ(clear.BeaconState(), "off");
    Sim sim = Started(3);
    sim.player.x = 0;
    sim.player.y = 70;
    sim.player.stack = t.fog_beacon_cost - 1;
    EXPECT_EQ(sim.BeaconState(), t.fog_blocked[1]);
    sim.player.stack = t.fog_beacon_cost;
    EXPECT_EQ(sim.BeaconState(), t.fog_blocked[2]);  // too near the camp
    sim.player.x = t.fog_beacon_min_r + 200;
    sim.player.y = 0;
    sim.outlines.clear();
    EXPECT_EQ(sim.BeaconState(), "");
    // The third input field asks for the beacon to be placed, and placing it uses up the whole
    // cost held in hand.
    sim.Step(kDt, {0, 0, true});
    EXPECT_EQ(sim.BeaconCount(), 1);
    EXPECT_EQ(sim.player.stack, 0);
    EXPECT_EQ(Count(sim, Ev::placed), 1);
    sim.player.stack = t.fog_beacon_cost;
    EXPECT_EQ(sim.BeaconState(), t.fog_blocked[3]);  // the first is too near
}

TEST_F(Steps, TheLanternDrainsInTheDark) {
    const Tuning& t = LiveTuning();
    Sim sim = Started(4);
    sim.fuel = 1e6;
    sim.player.x = 800;
    sim.player.y = 0;
    sim.player.warmth = 100;
    for (int i = 0; i < 60 * 120 && sim.player.lantern > 0; ++i) {
        // Place and warmth are set again before each step, so the player can neither leave the
        // dark nor freeze before the lantern is empty.
        sim.player.x = 800;
        sim.player.y = 0;
        sim.player.warmth = 100;
        sim.Step(kDt, {});
    }
    EXPECT_EQ(sim.player.lantern, 0);
    EXPECT_EQ(Count(sim, Ev::lantern), 1);
    EXPECT_EQ(sim.counters.lantern_out, 1);
    // Back in the light it fills again.
    sim.player.x = 0;
    sim.player.y = 70;
    for (int i = 0; i < 60; ++i) sim.Step(kDt, {});
    // The refill is a rate per second and 60 steps make one second, so about one refill's worth is
    // expected, within a tenth.
    EXPECT_NEAR(sim.player.lantern, t.mine_lantern_refill, t.mine_lantern_refill * 0.1);
}

}  // namespace
