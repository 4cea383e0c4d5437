// Starting runs from the shipped scripts, the hook frame and the run object. Hook code is run
// as a hook of a started run, so its errors carry the rules error's exact form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Simulation/Hooks.h"
#include "Games/Nivo/Simulation/RunApi.h"

namespace fs = std::filesystem;
using namespace Nivo;
using ::testing::HasSubstr;

namespace {

// VORN_SOURCE_DIR is set by the build, so the tests read the scripts in the source tree and a
// change to a shipped script can change their results without a rebuild.
const fs::path kShipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";

// Shared ground for the tests: it loads the shipped scripts, builds configs, starts runs, and runs
// a piece of Lua as a hook of a started run. The loaded script sets outlive a single test, so a
// test that edits the last set has to put it back before it ends, or later tests start their runs
// from the edited data.
struct Runs : ::testing::Test {
    void SetUp() override {
        // The folder can only be chosen before the first load. Once ScriptsLoaded is true the
        // setting is left alone, and the tests that follow share what is already loaded.
        if (!Lua::ScriptsLoaded) Lua::ScriptsFolder = kShipped;
        Lua::EnsureScripts();
    }
    static RunConfig Chapter(int32_t c) {
        RunConfig config;
        config.chapter = c;
        return config;
    }
    static Sim Started(const RunConfig& config, int32_t seed = 7) {
        Sim sim;
        sim.Start(seed, config);
        return sim;
    }
    // Runs code as a hook of the given kind on sim ("run" is its argument); "" or the error.
    static std::string Hook(Sim& sim, int32_t hook, const std::string& code, void* data = nullptr) {
        lua_State* L = sim.rules->L;
        const std::string chunk = "local run = ...\n" + code;
        // The chunk name "=t" makes Lua report the source as plain "t". A syntax error comes back
        // with "compile: " in front, so it can match neither an expected "" nor an expected rules
        // error.
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=t") != 0) {
            std::string e = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "compile: " + e;
        }
        // luaL_ref pops the compiled function and keeps it alive in the registry. It is released
        // after the try block, so a hook that raised a rules error gives its slot back too.
        const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        std::string error;
        try {
            // The frame lives inside the try block, so it is gone before the error text is taken.
            // By the time this returns, CurrentRun no longer points at sim, whether the hook
            // succeeded or failed.
            HookFrame frame(sim, hook, data);
            sim.rules->CallHook(ref, hook, 0);
        } catch (const Lua::Error& e) {
            error = e.what();
        }
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        return error;
    }
    // Builds the whole expected text for a chapter 0 run, whose label is "hollow": Rule("night",
    // "2: x") gives "Hollowmere's rules (hollow, night): t:2: x". It does not fit runs of other
    // chapters or runs with a longer label.
    static std::string Rule(const std::string& hook, const std::string& message) {
        return "Hollowmere's rules (hollow, " + hook + "): t:" + message;
    }
};

TEST_F(Runs, EveryChapterStartsFromTheShippedScripts) {
    const Tuning& t = LiveTuning();
    for (int32_t c = 0; c < 10; ++c) {
        // Index 9 stands for the endless run, which is chapter 0 with the endless flag set. Its
        // survivor count is still checked against chapter_params[9], so that table needs an entry
        // for endless after the nine chapters.
        RunConfig config = Chapter(c == 9 ? 0 : c);
        config.endless = c == 9;
        const Sim sim = Started(config);
        SCOPED_TRACE(c);
        EXPECT_EQ(static_cast<int32_t>(sim.survivors.size()), t.chapter_params[static_cast<size_t>(c)].survivors);
        for (const Survivor& s : sim.survivors) EXPECT_GE(s.cost, 1);
        EXPECT_EQ(sim.params.infinite, c == 9);
        if (!sim.params.infinite) EXPECT_GT(sim.trees.size(), 50u);
        if (c == 8) {
            EXPECT_TRUE(sim.params.volcano);
            EXPECT_FALSE(sim.params.avalanches);
            EXPECT_EQ(sim.survivors.size(), 16u);
            EXPECT_GT(sim.eruption_timer, 30);
            EXPECT_LT(sim.eruption_timer, 1e6);
        }
    }
    // Pine Hollow hides its last survivor at first.
    EXPECT_EQ(Started(Chapter(0)).survivors[3].state, SurvivorState::hidden);

    RunConfig deep = Chapter(3);
    deep.deep = true;
    EXPECT_EQ(Started(deep).rules->label, "whiteout, Deep Winter");
    // The Deep Winter flag is part of the cache key as well as the label, so a deep run of chapter
    // 3 does not share its rules object with a plain one.
    EXPECT_EQ(Lua::ScriptSets().back()->rulesCache.count("3 deep"), 1u);
    RunConfig storm = Chapter(2);
    storm.storm = 1;
    storm.hardship = 0;
    storm.boon_or_storm[0] = 1;
    EXPECT_EQ(Started(storm).survivors.size(), 12u);
    EXPECT_EQ(Started(storm).rules->label, "frozen_lake");  // those mods name no script
    // A mod that names a script adds it, its name to the key and ", storm" to the label.
    const Lua::Tables& set = *Lua::ScriptSets().back();
    int32_t bold = -1;
    // The loop has no break, so the last mod that names a script wins. The key and wolf count
    // expected below hold only while that mod is the wolves one; another scripted mod added after
    // it would change them.
    for (size_t m = 0; m < set.storms.mods.size(); ++m)
        if (set.storms.mods[m].rules) bold = static_cast<int32_t>(m);
    // Stops here if no mod names a script, because -1 would otherwise go into the config as a mod
    // index.
    ASSERT_GE(bold, 0);
    RunConfig wolves = Chapter(1);
    wolves.storm = 1;
    wolves.boon_or_storm[1] = bold;
    Sim stormy = Started(wolves);
    EXPECT_EQ(stormy.rules->label, "wolf_pass, storm");
    EXPECT_EQ(set.rulesCache.count("1 storm_wolves"), 1u);
    ASSERT_EQ(stormy.rules->hooks[RulesHook::night].size(), 1u);
    stormy.RunHooks(RulesHook::night, nullptr);
    EXPECT_EQ(stormy.wolf_pack, 1);
}

// Exact comparison of doubles is right here: both runs make the same draws in the same order, so
// even the last bit must agree. An extra draw that depends on anything but seed and config would
// break this. The sizes are asserted before each loop so that b is not read past its end.
TEST_F(Runs, EqualSeedsGiveEqualRuns) {
    const Sim a = Started(Chapter(1), 42), b = Started(Chapter(1), 42), c = Started(Chapter(1), 43);
    ASSERT_EQ(a.trees.size(), b.trees.size());
    for (size_t i = 0; i < a.trees.size(); ++i) {
        EXPECT_EQ(a.trees[i].x, b.trees[i].x);
        EXPECT_EQ(a.trees[i].scale, b.trees[i].scale);
    }
    ASSERT_EQ(a.survivors.size(), b.survivors.size());
    for (size_t i = 0; i < a.survivors.size(); ++i) {
        EXPECT_EQ(a.survivors[i].x, b.survivors[i].x);
        EXPECT_EQ(a.survivors[i].cost, b.survivors[i].cost);
    }
    ASSERT_EQ(a.outlines.size(), b.outlines.size());
    for (size_t i = 0; i < a.outlines.size(); ++i) EXPECT_EQ(a.outlines[i].pad, b.outlines[i].pad);
    EXPECT_NE(a.trees[0].x, c.trees[0].x);
}

// A chapter number outside the range goes to the nearest end: 12 gets the rules of the last
// chapter and -3 those of chapter 0.
TEST_F(Runs, RulesKeysAndLabels) {
    RunConfig far = Chapter(12);
    EXPECT_EQ(far.Rules().label, "ember_peak");
    RunConfig negative = Chapter(-3);
    EXPECT_EQ(negative.Rules().label, "hollow");
    // Comparing addresses shows that the number is brought into range before the cache key is
    // made, so -3 and 0 find the same object instead of two equal ones.
    EXPECT_EQ(&negative.Rules(), &Chapter(0).Rules());  // one per key
    RunConfig endless;
    endless.endless = true;
    EXPECT_EQ(endless.Rules().label, "endless");
    RunConfig odd = Chapter(1);
    odd.hardship = 999;  // out of range: nothing added
    EXPECT_EQ(odd.Rules().label, "wolf_pass");
    // Event hooks of every script run; a question keeps only the last script's.
    EXPECT_EQ(Chapter(0).Rules().hooks[RulesHook::placed].size(), 2u);  // base, hollow
    EXPECT_EQ(Chapter(5).Rules().hooks[RulesHook::slide].size(), 1u);
}

TEST_F(Runs, HookFrameRunsInOneBudgetAndRestoresTheContext) {
    Sim sim = Started(Chapter(0));
    const Rules& rules = *sim.rules;
    lua_State* L = rules.L;
    // Two night hooks: base's first; when it fails the second is not called.
    auto compile = [&](const char* code) {
        luaL_loadstring(L, code);
        return luaL_ref(L, LUA_REGISTRYINDEX);
    };
    // Works on a copy so that the cached Rules, which other runs of the same key use, keep their
    // own hooks. The copy still refers to the same Lua state, so references compiled there are
    // valid in it.
    Rules two = rules;
    two.hooks[RulesHook::night] = {compile("local run, n = ... run:set_var('order', (run.var('order') or 0) * 10 + 1)"),
                                   compile("local run, n = ... run.set_var('order', run.var('order') * 10 + 2)")};
    // set_var is a plain function: calling it with : passes run as the name and fails.
    sim.rules = &two;
    // One frame is opened around the whole list, not one per hook. That is what makes the hooks
    // share a budget, and an error thrown by one leaves the loop before the next is called.
    const auto night = [&] {
        std::string error;
        try {
            HookFrame frame(sim, RulesHook::night, nullptr);
            for (int ref : two.hooks[RulesHook::night]) two.CallNight(ref, sim.night);
        } catch (const Lua::Error& e) {
            error = e.what();
        }
        return error;
    };
    EXPECT_THAT(night(), HasSubstr("Hollowmere's rules (hollow, night): "));
    EXPECT_THAT(night(), HasSubstr("run.set_var: expected a string, got table"));
    // The arguments are worked out before the call, so run.var gives nil and the value becomes 0 *
    // 10 + 1 = 1, but set_var refuses the table it gets as a name and stores nothing.
    EXPECT_TRUE(sim.vars.empty());  // the second hook never ran
    // The throw has unwound the frame, and the context is back to what it was outside hooks: no
    // sim, and kHookCount as the hook number that means none.
    EXPECT_EQ(CurrentRun().sim, nullptr);
    EXPECT_EQ(CurrentRun().hook, kHookCount);

    two.hooks[RulesHook::night] = {compile("local run, n = ... run.set_var('order', n * 10 + 1)"),
                                   compile("local run, n = ... run.set_var('order', run.var('order') * 10 + 2) "
                                           "for i = 1, 500000 do end")};
    sim.night = 3;
    EXPECT_EQ(night(), "");
    // With night 3 the first hook stores 3 * 10 + 1 = 31 and the second makes it 31 * 10 + 2 =
    // 312, so the value proves both the order and that the second sees the first one's change. The
    // 500,000 empty turns of the loop still fit the budget.
    EXPECT_EQ(sim.vars.at(0).value, 312);
    // Both hooks share the frame's one budget of 2,000,000 instructions.
    two.hooks[RulesHook::night] = {compile("for i = 1, 1200000 do end"), compile("for i = 1, 1200000 do end")};
    // Either loop of 1,200,000 turns would fit by itself, but the two together need at least
    // 2,400,000 instructions. The test would pass without an error if each hook were given a fresh
    // budget.
    EXPECT_THAT(night(), HasSubstr(Vorn::Scripts::kBudgetMessage));
    sim.rules = &rules;

    // Outside hooks the run object refuses every look.
    sol::state_view lua(L);
    // The run table outlives the frame, so a script can keep hold of it and use it later. The
    // refusal therefore has to happen at each access, which is what reading a field through a
    // global shows.
    lua_rawgeti(L, LUA_REGISTRYINDEX, rules.runTable);
    lua_setglobal(L, "__run");
    const sol::protected_function_result r = lua.safe_script("return __run.fuel", sol::script_pass_on_error);
    ASSERT_FALSE(r.valid());
    EXPECT_THAT(sol::error(r).what(), HasSubstr("run: only the rules' hooks can look at the run (none is running)"));

    // Lua puts the chunk name and line only in front of string messages. An error value that is a
    // table has no text to show, so a fixed phrase stands in and there is no "t:2:" here.
    EXPECT_EQ(Hook(sim, RulesHook::night, "error({})"), "Hollowmere's rules (hollow, night): an error that is not a message");
}

// A single hook copies its second argument into a global, so the tests can see what each call
// turns its C++ values into on the Lua side.
TEST_F(Runs, HookArguments) {
    Sim sim = Started(Chapter(0));
    const Rules& rules = *sim.rules;
    lua_State* L = rules.L;
    luaL_loadstring(L, "local run, arg = ... __seen = arg");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    sol::state_view lua(L);
    HookFrame frame(sim, RulesHook::hour, nullptr);
    sim.night = 4;
    rules.CallHour(ref, sim.night);
    EXPECT_EQ(lua["__seen"].get<int>(), 4);
    // Lua counts from 1, so index 0 arrives as 1. The index field of the built table below is not
    // shifted: 41 stays 41.
    rules.CallRegrown(ref, 0);
    EXPECT_EQ(lua["__seen"].get<int>(), 1);
    rules.CallBoat(ref, 3);
    EXPECT_EQ(lua["__seen"].get<std::string>(), "logs");
    rules.CallBoat(ref, 1);
    EXPECT_EQ(lua["__seen"].get<std::string>(), "survivor");
    // For a pad number that is not one of the named pads the id is "grown", while pad 0 below
    // gives "hut1". The fire-out call with the same 41 leaves id nil, so a hook for it has to cope
    // with a missing id.
    rules.CallBuilt(ref, 41, BuildKind::hut, 10, 20);
    EXPECT_EQ(lua["__seen"]["id"].get<std::string>(), "grown");
    EXPECT_EQ(lua["__seen"]["index"].get<int>(), 41);
    EXPECT_EQ(lua["__seen"]["kind"].get<std::string>(), "hut");
    rules.CallFireOut(ref, 41, BuildKind::hearth, 1, 2);
    EXPECT_EQ(lua["__seen"]["id"].get_type(), sol::type::lua_nil);
    rules.CallBuilt(ref, 0, BuildKind::hut, 1, 2);
    EXPECT_EQ(lua["__seen"]["id"].get<std::string>(), "hut1");
}

// The cases run in order on one sim and a successful one leaves its changes behind, so a new case
// must not upset the later ones or the fuel check after the loop.
TEST_F(Runs, RunObjectFieldsAndChecks) {
    Sim sim = Started(Chapter(0));
    using H = std::pair<int32_t, const char*>;
    struct Case {
        int32_t hook;
        const char* code;
        std::string error;  // "" for none
    };
    // The errors for an unknown field list the names in exactly this order, so adding, renaming or
    // moving a field of the run object means changing this text too.
    const std::string fields =
        "chapter, endless, deep, storm, seed, t, phase, day, night, phase_t, tut_done, spring, fuel, furnace_level, "
        "pile, pier, deliveries, light_night, boat_pending, torch_nights, torch_night_ok, threats, twist, white_night, "
        "dark, av_timer, av_active, av_warn, av_lane, eruption_timer, erupting, scorched, lava_taken, smouldering, "
        "wolf_pack, wolf_trickle, torch_pads, tree_count, workers, lanes, goal, goal_target, goals_set, goals_met, "
        "goal_result, hardship, hard_next, boon_pending, fuel_low, tool";
    // The offer, goal and objective hooks may look but not change. run.random counts as a change
    // because a draw moves the run's generator on, while run.hypot only computes and is allowed.
    // lane_on is split the same way: with one argument it reads, with two it writes.
    const Case cases[] = {
        {RulesHook::offer, "run.fuel = 3", Rule("offer", "2: run.fuel: offer() looks at the run and cannot change it")},
        {RulesHook::night, "run.fuel = 3 assert(run.fuel == 3)", ""},
        {RulesHook::night, "run.chapter = 1", Rule("night", "2: run.chapter is read-only")},
        {RulesHook::night, "run.random = 1", Rule("night", "2: run.random is the game's and cannot be set")},
        {RulesHook::night, "local x = run.fuell", Rule("night", "2: run has no field 'fuell' (it has " + fields + ")")},
        {RulesHook::night, "run.fuell = 1", Rule("night", "2: run has no field 'fuell' to set (it has " + fields + ")")},
        {RulesHook::night, "local x = run[1]", Rule("night", "2: run has no field '?' (it has " + fields + ")")},
        {RulesHook::night, "run.pile = 2.5", Rule("night", "2: pile: expected a whole number, got 2.500000")},
        {RulesHook::night, "run.pile = '3'", Rule("night", "2: pile: expected a whole number, got string")},
        {RulesHook::night, "run.pile = -1", Rule("night", "2: pile: expected 0 or more, got -1")},
        {RulesHook::night, "run.light_night = nil", Rule("night", "2: light_night: expected true or false, got nil")},
        {RulesHook::night, "run.wolf_trickle = nil assert(run.wolf_trickle == nil) run.wolf_trickle = 0 "
                           "assert(run.wolf_trickle == 0)", ""},
        {RulesHook::night, "run.player.warmth = 150 assert(run.player.warmth == 100) run.player.warmth = -5 "
                           "assert(run.player.warmth == 0)", ""},
        {RulesHook::night, "run.player.z = 1",
         Rule("night", "2: run.player has no field 'z' to set (it has x, y, stack, incoming, cap, warmth, lantern, "
                       "frozen, inside)")},
        {RulesHook::night, "run.player.incoming = 1", Rule("night", "2: run.player.incoming is read-only")},
        {RulesHook::night, "assert(run.av_lane == nil)", ""},
        {RulesHook::night, "assert(type(run.config.rescues) == 'boolean') assert(run.config.chop_mul == 1)", ""},
        {RulesHook::night, "local x = run.config.rescue",
         Rule("night", "2: run.config has no field 'rescue' (it has the run settings of NivoMeta's RunFields: "
                       "start_pile, chop_mul, hazard_mul, pack_extra... and rescues)")},
        {RulesHook::night, "run.config.chop_mul = 2",
         Rule("night", "2: run.config is read-only (a run's settings are fixed when it starts)")},
        {RulesHook::night, "run.goal = 'feed_logs' assert(run.goal == 'feed_logs') run.goal = nil assert(run.goal == nil)", ""},
        {RulesHook::night, "run.goal = 'dance'",
         Rule("night", "2: run.goal: nights.lua has no goal called \"dance\" (feed_logs, stock_pile, keep_lit, no_freeze)")},
        {RulesHook::goal, "run.random()", Rule("goal", "2: run.random: goal() looks at the run and cannot change it")},
        {RulesHook::goal, "assert(run.hypot(3, 4) == 5)", ""},
        {RulesHook::night, "assert(run.pad_index('hut1') == 0)", ""},
        {RulesHook::objective, "assert(run.lane_on(1) == true)", ""},
        {RulesHook::objective, "run.lane_on(1, false)",
         Rule("objective", "2: run.lane_on: objective() looks at the run and cannot change it")},
        {RulesHook::night, "run.lane_on(6)", Rule("night", "2: run.lane_on: no lane 6 (there are 5)")},
        {RulesHook::placed, "run.no_trees_ring(1, 2)",
         Rule("placed", "2: run.no_trees_ring: only setup can say where trees grow (they are placed after it)")},
        {RulesHook::placed, "run.survivors[1].cost = 1001",
         Rule("placed", "2: run.survivors[1].cost: expected 1 to 1000 logs, got 1001")},
        {RulesHook::night, "assert(run.var('x') == nil) run.set_var('x', 2) assert(run.var('x') == 2) "
                           "assert(run.var('y', 5) == 5)", ""},
        {RulesHook::night, "run.offer_boons()", Rule("night", "2: run.offer_boons: expected at least one boon's id")},
        {RulesHook::night, "run.add_outline('pack', 1, 2, 3)",
         Rule("night", "2: run.add_outline: only endless's infinite valley (params.infinite) grows")},
        {RulesHook::night, "run.free_spot('hut', 0, 0, 50, 20)",
         Rule("night", "2: run.free_spot: expected 0 <= near <= far, got 50.000000, 20.000000")},
        {RulesHook::night, "run.emit('nivoed', { n = 1, bogus = 2 })",
         Rule("night", "2: run.emit: an event has no field 'bogus' (n, id, x, y, kind, first, temp, lost)")},
        {RulesHook::night, "run.emit('wolf_pass')",
         Rule("night", "2: run.emit: no event is called \"wolf_pass\" (NivoSim's EvName)")},
    };
    for (const Case& c : cases) {
        const size_t events = sim.events.size();
        EXPECT_EQ(Hook(sim, c.hook, c.code), c.error) << c.code;
        // Both emit cases in the table are refused, and the event count must stay as it was: the
        // name and the fields are checked before the event is added.
        if (std::string(c.code).find("emit") != std::string::npos) EXPECT_EQ(sim.events.size(), events) << c.code;
    }
    // Comes from the second case. The offer hook's attempt to write the same field was refused,
    // and no later case writes it.
    EXPECT_EQ(sim.fuel, 3);

    // Survivors: setup sees none yet; a following one cannot be hidden.
    Sim fresh;
    // This run is never started. It borrows rules and params but has no survivors, which is the
    // state a setup hook sees.
    fresh.rules = sim.rules;
    fresh.params = sim.params;
    // Passed as the frame's data, this is where a setup hook's tree rules end up. One
    // no_trees_ring call adds one entry; the failed hook before it added none.
    std::vector<TreeRule> treeRules;
    EXPECT_EQ(Hook(fresh, RulesHook::setup, "local c = run.survivors[1].cost", &treeRules),
              Rule("setup", "2: run.survivors[1]: no such survivor yet (setup runs before they are placed: use placed)"));
    EXPECT_EQ(Hook(fresh, RulesHook::setup, "run.no_trees_ring(100, 200)", &treeRules), "");
    EXPECT_EQ(treeRules.size(), 1u);
    sim.survivors[0].state = SurvivorState::follow;
    EXPECT_EQ(Hook(sim, RulesHook::night, "run.survivors[1].state = 'hidden'"),
              Rule("night", "2: run.survivors[1].state: only a frozen survivor can be hidden, or a hidden one shown "
                            "(this one is follow)"));
    // offer_boons with nil and one id fills the second slot only; emit appends after its checks.
    EXPECT_EQ(Hook(sim, RulesHook::night, "run.offer_boons(nil, 'thick_coat')"), "");
    // A nil argument becomes -1, the mark of an empty slot, and does not move the following boon
    // forward. The id is turned into its index in the list of boons, 1 for thick_coat.
    EXPECT_EQ(sim.boon_offer[0], -1);
    EXPECT_EQ(sim.boon_offer[1], 1);
    EXPECT_TRUE(sim.boon_pending);
    EXPECT_EQ(Hook(sim, RulesHook::night, "run.emit('nivoed', { n = 2, x = 1.5, kind = 'torch', first = true })"), "");
    EXPECT_EQ(sim.events.back().kind, Ev::nivoed);
    EXPECT_EQ(sim.events.back().n, 2);
    EXPECT_EQ(sim.events.back().n2, BuildKind::torch);
    EXPECT_TRUE(sim.events.back().flag);
}

// Two runs with equal seeds stand at the same generator state, so a draw made by a hook in one
// must equal a draw made in C++ in the other. This holds only while both go through the same
// generator.
TEST_F(Runs, RandomFollowsTheRunsMixer) {
    Sim a = Started(Chapter(0), 5), b = Started(Chapter(0), 5);
    EXPECT_EQ(Hook(a, RulesHook::night, "run.set_var('r', run.random())"), "");
    const uint32_t state = b.rng;
    EXPECT_EQ(a.vars.at(0).value, b.Random());
    // Each draw moves the state by one fixed step, wrapping at 32 bits. A saved state is therefore
    // enough to carry the sequence on from the same place.
    EXPECT_EQ(b.rng, state + 0x6D2B79F5u);
    // Mixing by hand: the first draw from state 0.
    Sim zero;
    // The step is added before mixing, so from state 0 the mixed value starts as the step itself.
    // The division by 4294967296, which is 2 to the 32nd, brings the result into 0 up to but not
    // including 1.
    uint32_t z = 0x6D2B79F5u;
    z = (z ^ (z >> 15)) * (z | 1u);
    z ^= z + (z ^ (z >> 7)) * (z | 61u);
    EXPECT_EQ(zero.Random(), (z ^ (z >> 14)) / 4294967296.0);
}

TEST_F(Runs, NamedValuesStopAtWhatARunFileKeeps) {
    Sim sim = Started(Chapter(0));
    // The loop fills the run to its limit, and then v1 is set once more. That last write succeeds
    // because it replaces a value; only a new name counts against the limit.
    EXPECT_EQ(Hook(sim, RulesHook::night, "for i = 1, 4096 do run.set_var('v' .. i, i) end run.set_var('v1', 0)"), "");
    EXPECT_EQ(sim.vars.size(), 4096u);
    EXPECT_EQ(Hook(sim, RulesHook::night, "run.set_var('one_more', 1)"),
              Rule("night", "2: run.set_var: a run keeps at most 4096 named values"));
}

// A reload adds a new script set with its own Lua state and leaves the earlier one in place. A
// running sim keeps its pointer to the old rules, so old sets must stay alive as long as runs may
// use them.
TEST_F(Runs, OlderRunsKeepTheirRulesAfterAReload) {
    Sim before = Started(Chapter(0));
    const Rules* old = before.rules;
    const Lua::ScriptLoadResult r = Lua::LoadScripts();
    ASSERT_TRUE(r.ok) << r.error;
    Sim after = Started(Chapter(0));
    EXPECT_NE(after.rules, old);
    EXPECT_EQ(before.rules, old);
    EXPECT_NE(after.rules->L, old->L);
    // The old rules still run in their own state.
    EXPECT_EQ(Hook(before, RulesHook::night, "run.pile = 9"), "");
    EXPECT_EQ(before.pile, 9);
    // Exactly one load happened since this run started, so its set is now the last but one.
    EXPECT_EQ(old->data, &Lua::ScriptSets()[Lua::ScriptSets().size() - 2]->data);
}

TEST_F(Runs, QuestionsTakeCheckedAnswers) {
    Sim sim = Started(Chapter(0));
    Rules rules = *sim.rules;
    lua_State* L = rules.L;
    // Replaces the hook list of one kind with a single function whose return values are the
    // answer. The prefix ends with a space and not a line break, hence "t:1:" in the error from
    // the goal hook below.
    auto answer = [&](int32_t hook, const std::string& body) {
        const std::string code = "local run = ... " + body;
        luaL_loadbuffer(L, code.data(), code.size(), "=t");
        rules.hooks[static_cast<size_t>(hook)] = {luaL_ref(L, LUA_REGISTRYINDEX)};
    };
    sim.rules = &rules;
    auto error = [&](auto&& ask) {
        try {
            ask();
        } catch (const Lua::Error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    int32_t lane = 9;
    // The return value tells whether a script answered. With no hook the output is left untouched,
    // so the caller can put its default there first.
    EXPECT_FALSE(sim.AskLane(lane));  // no hook: the caller's default stays
    EXPECT_EQ(lane, 9);
    struct LaneCase {
        const char* body;
        int32_t lane;
        std::string error;
    };
    // Lanes are 1 to 5 in scripts and 0 to 4 in the sim, so 5 becomes 4 and nil becomes -1. A
    // refused answer leaves the caller's 9 in place, because the check comes before the write.
    const LaneCase lanes[] = {
        {"return 5", 4, ""},
        {"return nil", -1, ""},
        {"return 0", 9, "Hollowmere's rules (hollow, slide): expected a lane from 1 to 5 or nil, got 0"},
        {"return 6", 9, "Hollowmere's rules (hollow, slide): expected a lane from 1 to 5 or nil, got 6"},
        {"return 'x'", 9, "Hollowmere's rules (hollow, slide): expected a lane from 1 to 5 or nil, got \"x\""},
    };
    for (const LaneCase& c : lanes) {
        lane = 9;
        answer(RulesHook::slide, c.body);
        EXPECT_EQ(error([&] { sim.AskLane(lane); }), c.error) << c.body;
        EXPECT_EQ(lane, c.lane) << c.body;
    }
    int32_t stones = -1;
    answer(RulesHook::erupt, "return 2.5");
    EXPECT_EQ(error([&] { sim.AskStones(stones); }),
              "Hollowmere's rules (hollow, erupt): expected how many stones (0-100) or nil, got 2.5");
    answer(RulesHook::erupt, "return 0");
    // Zero stones is a real answer and not the lack of one, so the call returns true.
    EXPECT_TRUE(sim.AskStones(stones));
    EXPECT_EQ(stones, 0);
    double x = 0, y = 0;
    answer(RulesHook::stone, "return 3");
    EXPECT_EQ(error([&] { sim.AskStoneSpot(x, y); }),
              "Hollowmere's rules (hollow, stone): expected where the stone lands (x, y), got 3, nil");
    answer(RulesHook::stone, "run.pile = 4 return 1, 2");
    EXPECT_TRUE(sim.AskStoneSpot(x, y));
    EXPECT_EQ(y, 2);
    EXPECT_EQ(sim.pile, 4);  // stone hooks may change the run
    // None of the questions so far, answered or refused, may leave anything on the Lua stack. A
    // path that forgets to pop would show here as a height above 0.
    EXPECT_EQ(lua_gettop(L), 0);
    // Unlike a slide lane, the time of the next eruption has no default to fall back on, so a
    // missing hook is an error and not a quiet false.
    rules.hooks[RulesHook::next_eruption].clear();
    EXPECT_EQ(error([&] { sim.CheckEruptions(); }),
              "Hollowmere's rules (hollow, next_eruption): the volcano is on but no rules script says when it next "
              "erupts (use rules/eruptions.lua)");
    // The offer question sees the run read-only and checks the survivor's number.
    answer(RulesHook::offer, "return 5, 'coats'");
    int32_t survivor = 0, tool = 0;
    EXPECT_EQ(error([&] { sim.AskOffer(survivor, tool); }),
              "Hollowmere's rules (hollow, offer): expected a survivor's number (1-4) or nil first, got 5");
    answer(RulesHook::offer, "return 2, 'coats'");
    EXPECT_TRUE(sim.AskOffer(survivor, tool));
    // The survivor's number is turned from 1-based to 0-based, 2 to 1, and the tool's name into
    // its index.
    EXPECT_EQ(survivor, 1);
    EXPECT_EQ(tool, 2);
    answer(RulesHook::goal, "run.pile = 1 return true");
    EXPECT_EQ(error([&] { sim.AskGoalMet(); }),
              "Hollowmere's rules (hollow, goal): t:1: run.pile: goal() looks at the run and cannot change it");
    EXPECT_EQ(CurrentRun().sim, nullptr);
}

TEST_F(Runs, OnlyTheLastScriptsQuestionIsAsked) {
    // Harbour-like list: two scripts both answer offer; the later one counts.
    Sim sim = Started(Chapter(0));
    Rules rules = *sim.rules;
    lua_State* L = rules.L;
    luaL_loadstring(L, "return { offer = function() return 1 end }");
    // Running the chunk leaves the table it returns on the stack, and luaL_ref then takes that
    // table, giving the same kind of reference a loaded rules script has.
    lua_call(L, 0, 1);
    const int first = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_loadstring(L, "return { offer = function() return 3 end }");
    lua_call(L, 0, 1);
    const int second = luaL_ref(L, LUA_REGISTRYINDEX);
    Lua::Tables& set = *Lua::ScriptSets().back();
    auto& list = set.rulesScripts[0];
    list.push_back({"first", first});
    list.push_back({"second", second});
    // Rules already built for chapter 0 would be handed out again without the two added scripts,
    // so the cache has to be emptied before the next start.
    set.rulesCache.clear();
    Sim asked = Started(Chapter(0));
    int32_t survivor = 0, tool = 0;
    ASSERT_TRUE(asked.AskOffer(survivor, tool));
    // The last script answers 3, which is index 2. The first one's answer of 1 would have given 0.
    EXPECT_EQ(survivor, 2);
    // The list belongs to the shared set. Both the two scripts and the rules built with them have
    // to go, or later runs of chapter 0 would still be asked through them.
    list.resize(list.size() - 2);
    set.rulesCache.clear();
}

TEST_F(Runs, BoonsAreTakenInOrderAndRecomputeCosts) {
    Sim sim = Started(Chapter(0));
    sim.tut_done = true;
    sim.tut = 5;
    sim.OpenOutlines();
    ASSERT_FALSE(sim.outlines.empty());
    const int32_t before = sim.outlines[0].cost;
    const NightData& nights = *sim.rules->nights;
    int32_t sharp = -1;
    for (size_t b = 0; b < nights.boons.size(); ++b)
        if (std::string(nights.boons[b].id) == "sharp_axe") sharp = static_cast<int32_t>(b);
    ASSERT_GE(sharp, 0);
    sim.boon_offer = {-1, sharp, -1};
    sim.boon_pending = true;
    sim.ChooseBoon(1);
    sim.boon_offer = {sharp, -1, -1};
    sim.boon_pending = true;
    // 7 is brought down to slot 2, which holds -1, so nothing is taken and the list of boons still
    // has one entry.
    sim.ChooseBoon(7);  // clamped to the last slot, which is empty
    EXPECT_EQ(sim.boons_taken, std::vector<int32_t>{sharp});
    EXPECT_DOUBLE_EQ(sim.config.chop_mul, 0.85);
    sim.boon_offer = {sharp, -1, -1};
    sim.boon_pending = true;
    sim.ChooseBoon(0);
    // Taking the same boon again multiplies again: 0.85 * 0.85 = 0.7225.
    EXPECT_DOUBLE_EQ(sim.config.chop_mul, 0.85 * 0.85);
    EXPECT_FALSE(sim.boon_pending);
    // A hardship that raises costs recomputes the open outlines.
    Lua::Tables& set = *Lua::ScriptSets().back();
    RunMod dear;
    dear.operation = 1;
    for (const RunField& f : RunFields)
        if (std::string(f.name) == "cost_mul") dear.field = &f;
    dear.value = 2;
    // The hardship is added to the shared set's own list, because the hook finds it there by name.
    // It is removed at the end so that later tests see the shipped list.
    NightData& editable = set.nights;
    editable.hardships.push_back({"dear", {dear}});
    EXPECT_EQ(Hook(sim, RulesHook::night, "run.hardship = 'dear'"), "");
    const PadSpec& pad = *sim.PadAt(sim.outlines[0].pad);
    // The cost is worked out anew from the pad's base cost and rounded once at the end; doubling
    // the old outline cost could give another number, since that one is already rounded.
    EXPECT_EQ(sim.outlines[0].cost,
              static_cast<int32_t>(std::round(pad.cost * LiveTuning().camp_chapter_cost * 2.0)));
    EXPECT_GT(sim.outlines[0].cost, before);
    editable.hardships.pop_back();
}

}  // namespace

namespace {

// What grows in a cell depends on the seed, and a cell grows once. Growing the same area again
// must add nothing, or walking back and forth would thicken the forest.
TEST_F(Runs, ValleyCellsGrowOnceAndFollowTheSeed) {
    RunConfig config;
    config.endless = true;
    Sim a = Started(config, 11), b = Started(config, 11), c = Started(config, 12);
    ASSERT_FALSE(a.cells.empty());
    ASSERT_GT(a.trees.size(), 0u);
    EXPECT_EQ(a.cells, b.cells);
    ASSERT_EQ(a.trees.size(), b.trees.size());
    for (size_t i = 0; i < a.trees.size(); ++i) EXPECT_EQ(a.trees[i].x, b.trees[i].x);
    EXPECT_NE(a.trees[0].x, c.trees[0].x);
    const size_t trees = a.trees.size();
    a.GrowValley(3000, 0, 600);
    const size_t grown = a.trees.size();
    EXPECT_GT(grown, trees);
    a.GrowValley(3000, 0, 600);
    EXPECT_EQ(a.trees.size(), grown);
    // The grid lists every tree once, under its own cell.
    size_t listed = 0;
    for (const TreeCell& cell : a.tree_grid) listed += cell.trees.size();
    EXPECT_EQ(listed, a.trees.size());
    int32_t near = 0;
    // Only "some, but not all" is checked, so the test shows that the search is limited to a
    // neighbourhood without fixing how many trees it visits.
    a.GrowTreesAround(3000, 0, 10, [&](const Tree&) { ++near; });
    EXPECT_GT(near, 0);
    EXPECT_LT(near, static_cast<int32_t>(a.trees.size()));
}

TEST_F(Runs, Queries) {
    Sim sim = Started(Chapter(1));
    const Tuning& t = LiveTuning();
    sim.phase = 1;
    sim.night = 1;
    EXPECT_DOUBLE_EQ(sim.NightLength(), t.clock_night);
    sim.night = t.camp_deep_winter + 5;
    const double held = sim.NightLength();
    sim.night = t.camp_deep_winter;
    EXPECT_DOUBLE_EQ(sim.NightLength(), held);  // cold_stops holds the night
    Sim dark = Started(Chapter(7));
    // In this chapter the night has a length of 1e9, so in practice the clock does not end it.
    EXPECT_DOUBLE_EQ(dark.NightLength(), 1e9);
    sim.fuel = 1e9;
    // Extra fuel does not widen the fire past the reach of the furnace's level, here the first.
    // With no fuel the reach drops to that of the embers and not to zero.
    EXPECT_DOUBLE_EQ(sim.FireRadius(), t.furnace_reach[0]);
    sim.fuel = 0;
    EXPECT_DOUBLE_EQ(sim.FireRadius(), t.furnace_embers_reach);
    EXPECT_LT(sim.Temperature(), 0);
    EXPECT_GT(sim.BurnRate(), 0);
    EXPECT_EQ(sim.NearestHearth(10, 10), -1);
    // -1 is a valid argument here and means the camp's log pile, so it must not be used as an
    // index into the buildings.
    EXPECT_EQ(sim.BuildingSpot(-1), std::make_pair(t.camp_pile_x, t.camp_pile_y));
}

}  // namespace
