// The sandbox, the instruction budget and the leases, each run against real Lua.
#include "Engine/Scripting/Sandbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Vorn::Scripts;
using ::testing::HasSubstr;

namespace {

// Checks the sandbox, budget guards and leases by running small Lua scripts from C++. Every
// Sandboxed test starts with a fresh state, opens a guard or lease in a block of its own, and
// looks at the state again once that block has closed. The budget counter belongs to the thread
// and not to the state, so the guards must close in reverse order of opening, which the nested
// blocks ensure.
struct Sandboxed : ::testing::Test {
    sol::state lua;
    void SetUp() override { OpenSandbox(lua); }
};

TEST_F(Sandboxed, RemovesEverythingThatReachesOutside) {
    const char* absent[] = {"jit",     "dofile",  "loadfile",  "load",  "loadstring", "collectgarbage",
                            "newproxy", "io",     "os",        "ffi",   "debug",      "package",
                            "require", "coroutine", "pcall",  "xpcall", "getfenv",    "setfenv",
                            "math.random", "math.randomseed"};
    for (const char* name : absent) {
        // The name is pasted in as an expression, so dotted entries such as math.random work as
        // long as the `math` table itself is still there.
        auto r = lua.safe_script(std::string("return ") + name + " == nil");
        ASSERT_TRUE(r.valid()) << r.error_text();
        EXPECT_TRUE(r.get<bool>()) << name;
    }
    auto r = lua.safe_script("return string.format('%d-%s', math.floor(2.7), table.concat({'a','b'})), type(print)");
    ASSERT_TRUE(r.valid()) << r.error_text();
    EXPECT_EQ(r.get<std::string>(), "2-ab");
    EXPECT_EQ(r.get<std::string>(1), "function");
    // Bytecode cannot come in through a text-only load.
    EXPECT_FALSE(lua.safe_script("\x1bLJ\x02garbage").valid());
}

TEST_F(Sandboxed, BudgetStopsARunawayLoopAndTheStateCarriesOn) {
    {
        // The hook takes 1000 off at each call, so 5000 reaches 0 at the fifth call, and a counter
        // below 1 raises the error.
        InstructionBudget budget(lua, 5000);
        auto r = lua.safe_script("while true do end");
        ASSERT_FALSE(r.valid());
        EXPECT_THAT(r.error_text(), HasSubstr(kBudgetMessage));
    }
    {
        InstructionBudget budget(lua, 500000);
        auto r = lua.safe_script("local s = 0 for i = 1, 100 do s = s + i end return s");
        ASSERT_TRUE(r.valid()) << r.error_text();
        EXPECT_EQ(r.get<int>(), 5050);
    }
    // The guard put the previous (empty) hook back: an unguarded loop of many instructions runs.
    EXPECT_EQ(lua_gethook(lua), nullptr);
    EXPECT_TRUE(lua.safe_script("local s = 0 for i = 1, 2000000 do s = s + 1 end").valid());
}

TEST_F(Sandboxed, BudgetIsChargedAThousandInstructionsAtATime) {
    // About 1400 instructions: the first count hook comes at 1000, the second would come at 2000.
    const char* work = "local x = 0 for i = 1, 700 do x = x + 1 end";
    // The one hook call leaves 1000 at 0 and 500 at -500, which both fail, while 1001 is left with
    // 1 and 2000 with 1000, which both pass.
    struct Case {
        int budget;
        bool completes;
    } cases[] = {{1000, false}, {1001, true}, {2000, true}, {500, false}};
    for (const auto& c : cases) {
        // A new guard for each case also restarts the hook's count of 1000, so no case inherits
        // instructions from the one before.
        InstructionBudget budget(lua, c.budget);
        auto r = lua.safe_script(work);
        EXPECT_EQ(r.valid(), c.completes) << c.budget << ": " << r.error_text();
    }
}

TEST_F(Sandboxed, RunawayProtectedFunctionCallEndsWithBudgetMessage) {
    lua.script("function spin() local t = {} while true do t[1] = 1 end end");
    sol::protected_function spin = lua["spin"];
    InstructionBudget budget(lua, 500000);
    auto r = spin();
    EXPECT_THAT(r.error_text(), HasSubstr(kBudgetMessage));
}

TEST_F(Sandboxed, RunawayMetamethodInHostTableAccessThrowsTheBudgetMessage) {
    lua.script("data = setmetatable({}, {__index = function() while true do end end})");
    sol::table data = lua["data"];
    {
        InstructionBudget budget(lua, 500000);
        // The read runs `__index` from host code with no result object to carry a failure, so the
        // Lua error has to arrive as a C++ exception.
        try {
            (void)data.get_or<int>("speed", 1);
            ADD_FAILURE();
        } catch (const sol::error& e) {
            EXPECT_THAT(e.what(), HasSubstr(kBudgetMessage));
        }
    }
    // The abandoned read must leave nothing on the Lua stack.
    EXPECT_EQ(lua.stack_top(), 0);
    EXPECT_TRUE(lua.safe_script("return 1").valid());
}

TEST_F(Sandboxed, NestedBudgetsChargeOnlyTheirOwnCounter) {
    int outerBefore = 0, outerAfter = 0;
    std::string innerError = "unset";
    lua.set_function("inner", [&](sol::this_state s) {
        outerBefore = BudgetCounter();
        {
            // Saves the outer counter and puts it back at the end of the block. The loop inside
            // uses more than the outer 500000, so it could not finish if it were charged there.
            InstructionBudget inner(s, 1000000);
            // About 900000 instructions: two per iteration.
            auto r = sol::state_view(s).safe_script("local x = 0 for i = 1, 450000 do x = x + 1 end");
            innerError = r.error_text();
        }
        outerAfter = BudgetCounter();
    });
    InstructionBudget outer(lua, 500000);
    auto r = lua.safe_script("inner() local y = 0 for i = 1, 1000 do y = y + 1 end");
    ASSERT_TRUE(r.valid()) << r.error_text();
    EXPECT_EQ(innerError, "");
    EXPECT_EQ(outerAfter, outerBefore);
    // Hardly anything ran before `inner()`, so the outer budget must be almost whole.
    EXPECT_GT(outerBefore, 490000);
    // The outer budget still counts after the inner one: a long loop fails at the outer limit.
    auto spin = lua.safe_script("for i = 1, 1000000 do end");
    // An empty loop still costs an instruction per pass, so a million passes exceed what is left
    // of 500000.
    EXPECT_THAT(spin.error_text(), HasSubstr(kBudgetMessage));
}

TEST_F(Sandboxed, ContextFunctionsExpireWithTheirHook) {
    std::shared_ptr<Lease> slot;
    int pokes = 0;
    // Keeps `ctx.poke` in a global, so that it can be called after the hook has returned.
    lua.script("kept = nil function hook(ctx) kept = ctx.poke; ctx.count(); return ctx.poke(2) end");
    {
        // Has to open before the functions are wrapped, because Wrap takes the lease that is in
        // the slot at that moment.
        LeaseScope scope(slot);
        InstructionBudget budget(lua, 500000);
        sol::table ctx = lua.create_table();
        // The unary plus turns the lambda into a plain function pointer, the type this form of
        // Guarded expects.
        ctx["poke"] = Guarded<int (*)(int)>::Wrap(slot, +[](int v) { return v * 10; });
        auto count = [&pokes] { ++pokes; };
        ctx["count"] = Guarded<decltype(count)>::Wrap(slot, count);
        sol::protected_function hook = lua["hook"];
        auto r = hook(ctx);
        ASSERT_TRUE(r.valid()) << r.error_text();
        EXPECT_EQ(r.get<int>(), 20);
        EXPECT_EQ(pokes, 1);
    }
    // sol2 reports the exception on stderr; capturing it keeps the test output quiet and lets the
    // text be checked.
    testing::internal::CaptureStderr();
    auto late = lua.safe_script("return kept(3)");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(late.error_text(), kExpiredMessage);
    EXPECT_THAT(err, HasSubstr(std::string("[sol2] An exception occurred: ") + kExpiredMessage));

    // A null lease refuses too.
    auto orphan = Guarded<int (*)(int)>::Wrap(nullptr, +[](int v) { return v; });
    EXPECT_THROW(orphan(1), std::runtime_error);
}

TEST(Leases, NestedScopesEndOnlyTheirOwnLease) {
    std::shared_ptr<Lease> slot;
    std::shared_ptr<Lease> outer, inner;
    {
        LeaseScope a(slot);
        // These copies keep the Lease objects in existence after their scopes end, so that the
        // flags can still be read.
        outer = slot;
        {
            LeaseScope b(slot);
            inner = slot;
            EXPECT_NE(inner, outer);
            EXPECT_TRUE(inner->alive && outer->alive);
        }
        EXPECT_FALSE(inner->alive);
        EXPECT_TRUE(outer->alive);
        // The inner scope put back the lease it found in the slot, so functions wrapped afterwards
        // get the outer one again.
        EXPECT_EQ(slot, outer);
    }
    EXPECT_FALSE(outer->alive);
    EXPECT_EQ(slot, nullptr);
}

}  // namespace
