/*
 * Checks rules loading and hook calls against real Lua files written into a fixture game. The
 * loading tests cover which file wins, the error texts and the filtering of settings; the hook
 * tests cover budgets, leases and nested calls. Each test loads its own RuleSet, so no Lua state
 * passes from one test to another.
 */
#include "Games/Tamsek/Data/RuleSet.h"

#include <gtest/gtest.h>

#include "Games/Tamsek/Data/DataTestSupport.h"

namespace Tamsek {
namespace {

using Testing::FixtureGame;
using Vorn::Scripts::ScriptFolder;

// Reads the spec at the time of the call, so a test that wants a mod sets game.spec.mod first and
// then loads again.
ScriptFolder FolderOf(const FixtureGame& game) { return ScriptFolder{game.spec.dir, game.spec.mod, game.spec.level}; }

// Gives the exception text, or an empty string when loading succeeds, which is why the table of
// cases below uses an empty message for valid input.
std::string LoadError(const FixtureGame& game) {
    try {
        LoadRuleSet(FolderOf(game));
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Calls a hook with no arguments and returns its first result as a number (or -1).
double CallNumber(RuleSet& rules, Hook hook) {
    // An empty push function means no arguments. A failed call, an empty slot and a result that is
    // not a number all come back as -1, so hooks used with this helper should not return -1
    // themselves.
    HookResult r = rules.CallHook(hook, kHookBudget, false, {});
    return r.ok && r.value.get_type() == sol::type::number ? r.value.as<double>() : -1;
}

TEST(RuleSetLoad, EmptyFolderGivesNoHooks) {
    FixtureGame game;
    auto rules = LoadRuleSet(FolderOf(game));
    for (int i = 0; i < kHookCount; ++i) EXPECT_FALSE(rules->Has(static_cast<Hook>(i)));
    EXPECT_TRUE(rules->settings.empty());
    EXPECT_DOUBLE_EQ(rules->Number("spill_mop", 2.5), 2.5);
    // Asks for a lease on an empty slot: the call returns before a lease scope is opened.
    HookResult r = rules->CallHook(Hook::OnServe, kHookBudget, true, {});
    EXPECT_FALSE(r.called);
}

// Loads the same folder twice, without and with the mod, to separate two rules: a mod file hides
// the game file of the same name, and among the files that remain the last path wins.
TEST(RuleSetLoad, LastPathWinsAndModFilesRunFirst) {
    FixtureGame game;
    game.Write("rules/a.lua", "return { on_serve = function() return 1 end, settings = { x = 1 } }");
    game.Write("rules/b.lua", "return { on_serve = function() return 2 end, on_walkout = 5 }");
    game.Write("/Mods/m/Scripts/rules/z.lua", "return { on_serve = function() return 3 end, settings = { x = 3, y = 4 } }");
    game.Write("/Mods/m/Scripts/rules/a.lua", "return { on_admit = function() return 4 end }");
    auto plain = LoadRuleSet(FolderOf(game));
    EXPECT_EQ(CallNumber(*plain, Hook::OnServe), 2);
    EXPECT_FALSE(plain->Has(Hook::OnWalkout));  // a number under a hook name is ignored
    EXPECT_DOUBLE_EQ(plain->Number("x", 0), 1);

    // The first rule set is already loaded and keeps its own state, so changing the spec affects
    // only the next load.
    game.spec.mod = "m";
    auto modded = LoadRuleSet(FolderOf(game));
    // The mod's a.lua replaces the game's; the mod's z.lua runs before the game's b.lua.
    EXPECT_EQ(CallNumber(*modded, Hook::OnServe), 2);
    EXPECT_EQ(CallNumber(*modded, Hook::OnAdmit), 4);
    // The game's a.lua with x = 1 is hidden by the mod's a.lua, which has no settings, so x comes
    // from the mod's z.lua alone. Its on_serve still loses to b.lua, since hooks and settings are
    // overwritten one name at a time.
    EXPECT_DOUBLE_EQ(modded->Number("x", 0), 3);
    EXPECT_DOUBLE_EQ(modded->Number("y", 0), 4);
}

TEST(RuleSetLoad, Messages) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Covers the three stages of a load: running the file, checking that it returned a table, and
    // reading that table. The values 0 and 86400 pass while 86400.5 fails, which pins the range as
    // inclusive. The last case loops in a metamethod, so the file itself finishes and the budget
    // runs out only when its table is read.
    const Case cases[] = {
        {"", "Tamsek rules [r.lua]: file must return a table"},
        {"return 1", "Tamsek rules [r.lua]: file must return a table"},
        {"return {", "Tamsek rules [r.lua]: "},
        {"error('bad')", "Tamsek rules [r.lua]: "},
        {"while true do end", "Tamsek rules [r.lua]: Lua instruction budget exceeded"},
        {"return { settings = { spill_mop = -1 } }", "Invalid script setting: spill_mop"},
        {"return { settings = { spill_mop = 1/0 } }", "Invalid script setting: spill_mop"},
        {"return { settings = { spill_mop = 86400.5 } }", "Invalid script setting: spill_mop"},
        {"return { settings = { spill_mop = 0/0 } }", "Invalid script setting: spill_mop"},
        {"return { settings = { a = 0, b = 86400 } }", ""},
        {"return setmetatable({}, { __index = function() while true do end end })",
         "Tamsek rules [r.lua]: Lua instruction budget exceeded"},
    };
    for (const Case& c : cases) {
        FixtureGame game;
        game.Write("rules/r.lua", c.text);
        const std::string error = LoadError(game);
        // With a start position of 0, rfind can match only at the beginning, so this is a prefix
        // test. Cases that end in "[r.lua]: " leave the Lua wording after it open.
        if (c.message.empty()) EXPECT_EQ(error, "") << c.text;
        else EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " -> " << error;
    }
}

TEST(RuleSetLoad, OnlyNumbersUnderTextKeysBecomeSettings) {
    FixtureGame game;
    // The bare 7 gets the integer key 1 and is skipped for its key. The string '3' is skipped for
    // its type, although Lua could convert it to a number.
    game.Write("rules/r.lua", "return { settings = { kept = 2, 7, text = 'x', numeric = '3' } }");
    auto rules = LoadRuleSet(FolderOf(game));
    EXPECT_EQ(rules->settings, (std::map<std::string, double>{{"kept", 2}}));
}

TEST(RuleSetHooks, CallRestoresHookMaskCountAndBudget) {
    FixtureGame game;
    game.Write("rules/r.lua", R"(return {
        on_admit = function() while true do end end,
        on_serve = function(a, b) return a + b end,
    })");
    auto rules = LoadRuleSet(FolderOf(game));
    lua_State* L = rules->lua.lua_state();
    // Stands for a caller that already runs under a budget. Its odd size makes it easy to tell
    // from kHookBudget when the counter is compared after the call.
    Vorn::Scripts::InstructionBudget outer(L, 123456);
    const lua_Hook hook = lua_gethook(L);
    const int mask = lua_gethookmask(L), count = lua_gethookcount(L);

    HookResult loop = rules->CallHook(Hook::OnAdmit, kHookBudget, true, {});
    EXPECT_TRUE(loop.called);
    EXPECT_FALSE(loop.ok);
    EXPECT_NE(loop.error.find(Vorn::Scripts::kBudgetMessage), std::string::npos) << loop.error;
    EXPECT_EQ(lua_gethook(L), hook);
    EXPECT_EQ(lua_gethookmask(L), mask);
    EXPECT_EQ(lua_gethookcount(L), count);
    EXPECT_EQ(Vorn::Scripts::BudgetCounter(), 123456);
    // The member lease is empty again although the hook was cut off in the middle of its loop, so
    // the scope closes on the error path too.
    EXPECT_EQ(rules->lease, nullptr);

    // The caller goes on: the next call works and reads its result while the budget runs.
    double sum = 0;
    // The push callback returns 2 to match the two numbers it pushed; the hook adds 2 and 3, and
    // the read callback stores 5.
    HookResult add = rules->CallHook(
        Hook::OnServe, kHookBudget, false,
        [](lua_State* L, const auto&) {
            lua_pushnumber(L, 2);
            lua_pushnumber(L, 3);
            return 2;
        },
        [&](const sol::object& v) { sum = v.as<double>(); });
    EXPECT_TRUE(add.ok) << add.error;
    EXPECT_EQ(sum, 5);
    // The earlier failed call and this one together leave nothing on the stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(RuleSetHooks, KeptCallbacksExpireAndNestedCallsKeepTheOuterContext) {
    FixtureGame game;
    // The local kept lives as long as the Lua state, so the first on_admit call can store a
    // callback that the second call then tries to use.
    game.Write("rules/r.lua", R"(
local kept
return {
  on_admit = function(ctx)
    if kept then return kept() end
    kept = ctx.ping
    return ctx.ping()
  end,
  on_event = function(ctx)
    local before = ctx.ping()
    ctx.nested()
    return before + ctx.ping()
  end,
  on_walkout = function(ctx) return ctx.ping() end,
})");
    auto rules = LoadRuleSet(FolderOf(game));
    int pings = 0;
    std::function<int(lua_State*, const std::shared_ptr<Vorn::Scripts::Lease>&)> context;
    // Builds a new context table for each call and ties its callbacks to the lease passed in, not
    // to the rule set.
    context = [&](lua_State* L, const std::shared_ptr<Vorn::Scripts::Lease>& lease) {
        sol::table ctx = sol::table::create(L);
        ctx.set_function("ping", Vorn::Scripts::Guarded<int (*)()>::Wrap(lease, +[]() { return 1; }));
        ctx.set_function("nested", Vorn::Scripts::Guarded<void (*)()>::Wrap(lease, +[]() {}));
        ctx.push();
        ++pings;
        return 1;
    };
    HookResult first = rules->CallHook(Hook::OnAdmit, kHookBudget, true, context);
    EXPECT_TRUE(first.ok) << first.error;
    // The script now calls the stored ping, whose lease ended with the first call. The fresh
    // context of this second call does not revive it.
    HookResult second = rules->CallHook(Hook::OnAdmit, kHookBudget, true, context);
    EXPECT_FALSE(second.ok);
    EXPECT_NE(second.error.find(Vorn::Scripts::kExpiredMessage), std::string::npos) << second.error;

    // A callback that calls another hook: the inner call has its own lease, the outer one lives on.
    auto nestedContext = [&](lua_State* L, const std::shared_ptr<Vorn::Scripts::Lease>& lease) {
        sol::table ctx = sol::table::create(L);
        ctx.set_function("ping", Vorn::Scripts::Guarded<int (*)()>::Wrap(lease, +[]() { return 1; }));
        RuleSet* set = rules.get();
        ctx.set_function("nested", Vorn::Scripts::Guarded<std::function<void()>>::Wrap(lease, [set, &context] {
            HookResult inner = set->CallHook(Hook::OnWalkout, kHookBudget, true, context);
            // CallHook reports failure only in its result, so the callback has to throw for an
            // inner error to reach the outer hook.
            if (!inner.ok) throw std::runtime_error(inner.error);
        }));
        ctx.push();
        return 1;
    };
    HookResult outer = rules->CallHook(Hook::OnEvent, kHookBudget, true, nestedContext);
    EXPECT_TRUE(outer.ok) << outer.error;
    // One ping before the nested call and one after it give 1 + 1 = 2. The second would fail if
    // the inner call had ended the outer lease.
    EXPECT_EQ(outer.value.as<double>(), 2);
}

// Both hooks share one function with 40000 loop passes. At one instruction or more per pass that
// exceeds 30000, yet it stays well below 500000. The calls name no budget, so the header's
// overload chooses it from the hook.
TEST(RuleSetHooks, TickIncidentRunsOnItsSmallerBudget) {
    FixtureGame game;
    game.Write("rules/r.lua", R"(
local function work() local n = 0 for i = 1, 40000 do n = n + i end return n end
return { tick_incident = work, on_serve = work })");
    auto rules = LoadRuleSet(FolderOf(game));
    HookResult tick = rules->CallHook(Hook::TickIncident, true, {});
    EXPECT_FALSE(tick.ok);
    EXPECT_NE(tick.error.find(Vorn::Scripts::kBudgetMessage), std::string::npos) << tick.error;
    HookResult serve = rules->CallHook(Hook::OnServe, true, {});
    EXPECT_TRUE(serve.ok) << serve.error;
}

}  // namespace
}  // namespace Tamsek
