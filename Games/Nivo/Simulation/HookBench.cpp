// The hook frame's cost. Yardsticks: a frame for a kind with no hook against nothing (it must
// cost next to nothing), and one trivial night hook through the whole frame (context, survivor
// proxies, budget, the call) against a bare protected call of the same function with the same
// two arguments. Rounds of both alternate after a warm-up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Hooks.h"

namespace {

using Clock = Vorn::Testing::ThreadCpuClock;

double Ns(Clock::time_point a, Clock::time_point b, int n) {
    return std::chrono::duration<double, std::nano>(b - a).count() / n;
}

void Print(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("%s: min %.2f%s, median %.2f%s, max %.2f%s\n", what, v.front(), unit, v[v.size() / 2], unit, v.back(),
                unit);
}

}  // namespace

int main() {
    Nivo::Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    Nivo::RunConfig config;
    config.chapter = 1;
    Nivo::Sim sim;
    sim.Start(1, config);
    Nivo::Rules rules = *sim.rules;
    lua_State* L = rules.L;
    luaL_loadstring(L, "local run, n = ... return n");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    rules.hooks[Nivo::RulesHook::night] = {ref};
    rules.hooks[Nivo::RulesHook::regrown].clear();
    sim.rules = &rules;

    const int n = 20000;
    std::vector<double> empty, frame, bare, ratio;
    for (int round = 0; round < 42; ++round) {
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) sim.RunHooks(Nivo::RulesHook::regrown, nullptr);
        auto t1 = Clock::now();
        for (int i = 0; i < n; ++i) {
            Nivo::HookFrame f(sim, Nivo::RulesHook::night, nullptr);
            rules.CallNight(ref, 3);
        }
        // The yardstick runs with no hook at all (the script set keeps its budget hook).
        lua_Hook kept = lua_gethook(L);
        const int keptMask = lua_gethookmask(L), keptCount = lua_gethookcount(L);
        lua_sethook(L, nullptr, 0, 0);
        auto t2 = Clock::now();
        for (int i = 0; i < n; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_rawgeti(L, LUA_REGISTRYINDEX, rules.runTable);
            lua_pushnumber(L, 3);
            lua_pcall(L, 2, 0, 0);
        }
        auto t3 = Clock::now();
        lua_sethook(L, kept, keptMask, keptCount);
        if (round < 2) continue;  // warm-up
        empty.push_back(Ns(t0, t1, n));
        frame.push_back(Ns(t1, t2, n));
        bare.push_back(Ns(t2, t3, n));
        ratio.push_back(frame.back() / bare.back());
    }
    Print("frame with no hook of its kind", empty, " ns");
    std::printf("(aim: under 20 ns)\n");
    Print("one night hook through the frame", frame, " ns");
    Print("bare protected call", bare, " ns");
    Print("frame / bare", ratio, "x");
    std::printf("(aim: at most 3x)\n");
    return 0;
}
