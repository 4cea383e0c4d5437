// Loading the shipped script set against only running its files.
// Yardstick: each round opens a fresh sandboxed state and runs the chunk of every file the load
// read (the same files, read from disk the same way), without the readers' checks, the
// publication or the trial; the load does all of that. Rounds alternate after a warm-up of both.
// Then a reload poll that finds nothing changed, over the whole watch list.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Loader.h"

namespace {

using Clock = Vorn::Testing::ThreadCpuClock;

double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

size_t BareRun(const std::vector<Nivo::Lua::FileRead>& files) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    lua_State* L = lua.lua_state();
    Vorn::Scripts::InstructionBudget budget(L, 20000000);
    size_t ran = 0;
    for (const Nivo::Lua::FileRead& f : files) {
        std::ifstream in(f.path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        const std::string chunk = "@" + f.name;
        if (luaL_loadbuffer(L, text.data(), text.size(), chunk.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0) ++ran;
        lua_settop(L, 0);
    }
    return ran;
}

void Print(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("%s: min %.3f%s, median %.3f%s, max %.3f%s\n", what, v.front(), unit, v[v.size() / 2], unit, v.back(),
                unit);
}

}  // namespace

int main(int argc, char** argv) {
    Nivo::Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    const Nivo::Lua::ScriptLoadResult first = Nivo::Lua::LoadScripts();
    if (!first.ok) {
        std::fprintf(stderr, "%s\n", first.error.c_str());
        return 1;
    }
    const std::vector<Nivo::Lua::FileRead> files = Nivo::Lua::ScriptSets().back()->filesRead;

    size_t sink = 0;
    if (argc > 1 && std::string(argv[1]) == "--reads") {  // for a profiler
        for (int i = 0; i < 300; ++i) {
            Nivo::Lua::Tables t;
            t.Read();
        }
        return 0;
    }
    for (int i = 0; i < 3; ++i) sink += Nivo::Lua::LoadScripts().files + BareRun(files);

    const int rounds = 20;
    std::vector<double> load, bare, ratio;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        sink += Nivo::Lua::LoadScripts().ok;
        const auto t1 = Clock::now();
        sink += BareRun(files);
        const auto t2 = Clock::now();
        load.push_back(Us(t0, t1) / 1000);
        bare.push_back(Us(t1, t2) / 1000);
        ratio.push_back(load.back() / bare.back());
    }
    std::printf("%zu files\n", files.size());
    Print("load", load, " ms");
    Print("bare run of the same chunks", bare, " ms");
    Print("load / bare", ratio, "x");
    std::sort(load.begin(), load.end());
    std::sort(bare.begin(), bare.end());
    std::printf("median load / median bare: %.2fx (aim: at most 2x)\n", load[rounds / 2] / bare[rounds / 2]);

    std::vector<double> poll;
    for (int i = 0; i < 2000; ++i) {
        const auto t0 = Clock::now();
        sink += Nivo::Lua::ReloadIfChanged(1.0).attempted;
        poll.push_back(Us(t0, Clock::now()));
    }
    std::printf("watch list: %zu files\n", Nivo::Lua::WatchList().size());
    Print("poll with nothing changed", poll, " us");
    std::printf("(aim: under 50 us) %zu\n", sink % 2);
    return 0;
}
