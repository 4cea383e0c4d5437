// How much the binding layer and the guards cost:
//   1. a C++ lambda bound through the layer vs a hand-written lua_CFunction doing the same work,
//      each called from a Lua loop;
//   2. a hook called under a lease and an instruction budget vs the same call unguarded.
// Both run in a sandboxed (interpreted) state, as game scripts do. Prints both ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Scripting/Sandbox.h"

using namespace Vorn::Scripts;

namespace {

// The same work as the bound lambda: the layer's strict checks (numbers only, no numeric strings).
int RawAdd(lua_State* L) {
    if (lua_type(L, 1) != LUA_TNUMBER) return luaL_typerror(L, 1, "number");
    if (lua_type(L, 2) != LUA_TNUMBER) return luaL_typerror(L, 2, "number");
    lua_pushnumber(L, lua_tonumber(L, 1) + lua_tonumber(L, 2));
    return 1;
}

// What Lua's own libraries do (numeric strings accepted): less work than the layer does.
int LenientAdd(lua_State* L) {
    lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
    return 1;
}

template <class F>
double BestSeconds(int rounds, F&& run) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Vorn::Testing::ThreadCpuClock::now();
        run();
        std::chrono::duration<double> d = Vorn::Testing::ThreadCpuClock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

}  // namespace

int main() {
    sol::state lua;
    OpenSandbox(lua);
    lua.set_function("bound_add", [](double a, double b) { return a + b; });
    lua_pushcfunction(lua, &RawAdd);
    lua_setglobal(lua, "raw_add");
    lua_pushcfunction(lua, &LenientAdd);
    lua_setglobal(lua, "lenient_add");
    lua.script(
        "function loop(f, n) local s = 0 for i = 1, n do s = f(s, 1) end return s end\n"
        "function hook(ctx, x) local s = 0 for i = 1, 40 do s = s + ctx.value(i) end return s + x end");

    sol::protected_function loop = lua["loop"];
    sol::object bound = lua["bound_add"], raw = lua["raw_add"], lenient = lua["lenient_add"];
    const int calls = 2000000;
    double tRaw = BestSeconds(5, [&] { loop(raw, calls); });
    double tBound = BestSeconds(5, [&] { loop(bound, calls); });
    double tLenient = BestSeconds(5, [&] { loop(lenient, calls); });
    std::printf("call: raw lua_CFunction %.1f ns (luaL_checknumber %.1f ns), bound lambda %.1f ns per call\n",
                tRaw / calls * 1e9, tLenient / calls * 1e9, tBound / calls * 1e9);

    std::shared_ptr<Lease> slot;
    sol::protected_function hook = lua["hook"];
    sol::table ctx = lua.create_table();
    auto value = [](int i) { return i * 2; };
    ctx["value"] = Guarded<decltype(value)>::Wrap(std::make_shared<Lease>(Lease{true}), value);
    const int hooks = 50000;
    double tPlain = BestSeconds(5, [&] {
        for (int i = 0; i < hooks; ++i) hook(ctx, i);
    });
    double tGuarded = BestSeconds(5, [&] {
        for (int i = 0; i < hooks; ++i) {
            LeaseScope lease(slot);
            InstructionBudget budget(lua, 500000);
            hook(ctx, i);
        }
    });
    double tGuardOnly = BestSeconds(5, [&] {
        for (int i = 0; i < hooks; ++i) {
            LeaseScope lease(slot);
            InstructionBudget budget(lua, 500000);
        }
    });
    // LuaJIT's interpreter checks the count on every instruction while a count hook is set; this is
    // the price of a budget that works at all, and it grows with the hook's instruction count.
    lua_sethook(lua, &BudgetHook, LUA_MASKCOUNT, 1000);
    BudgetCounter() = 2000000000;
    double tHookMode = BestSeconds(5, [&] {
        for (int i = 0; i < hooks; ++i) hook(ctx, i);
    });
    lua_sethook(lua, nullptr, 0, 0);
    std::printf("hook: unguarded %.0f ns, guarded (lease + budget) %.0f ns per call\n", tPlain / hooks * 1e9,
                tGuarded / hooks * 1e9);
    std::printf("      of which opening and closing the guards %.0f ns; the same call with a count hook set %.0f ns\n",
                tGuardOnly / hooks * 1e9, tHookMode / hooks * 1e9);
    std::printf("ratio bound/raw: %.3f\n", tBound / tRaw);
    std::printf("ratio guarded/unguarded: %.3f (guards alone: %.3f)\n", tGuarded / tPlain,
                (tPlain + tGuardOnly) / tPlain);
    return 0;
}
