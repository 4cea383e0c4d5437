// A hearth tab of 60 items at 1280 x 720 (run under Xvfb): a steady layout pass, which finds the
// item cache valid, against the same pass after a progress change, which asks the script for the
// items and then each item's info and card. Same session, same tab and view, one thread,
// interleaved after warm-up; prints min, median and max of steady / rebuild (CPU time of the
// layout pass).
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "Engine/Testing/GLTestContext.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestProbe.h"

namespace fs = std::filesystem;

namespace {

double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
    Nivo::Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    Vorn::Testing::GLTestContext gl(1280, 720);
    const fs::path dir = fs::temp_directory_path() / "nivo-hearth-bench";
    fs::create_directories(dir);
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs = {{"nivo.screen", "hearth"}, {"nivo.hearth", "2"}, {"nivo.today", "20000"},
                     {"nivo.report", (dir / "r.json").string()}};
    Nivo::Session s(false, spec, (dir / "save.ini").string());
    // Sixty camp looks in one tab.
    Nivo::Lua::Tables& set = Nivo::NewestScripts();
    lua_State* L = set.lua.lua_state();
    luaL_loadstring(L,
                    "local t = ...; t.items = function(v, tab) local list = {} "
                    "for k = 0, 59 do list[#list + 1] = { kind = 2 + k % 3, i = k % 2 } end return list end");
    set.ui.modules["hearth"].push(L);
    if (lua_pcall(L, 1, 0, 0) != 0) return 1;
    gl.BindOffscreen();
    s.RenderWorld(1280, 720);  // fonts, view and the first cache
    auto pass = [&](bool rebuild) {
        if (rebuild) ++s.hearth.changeCount;
        Probe(s).canvas.Begin(1280, 720, -1, 1.0);
        const double t0 = CpuNow();
        s.LayoutMenus();
        const double t1 = CpuNow();
        Probe(s).canvas.End();
        return t1 - t0;
    };
    for (int i = 0; i < 5; ++i) {
        pass(true);
        pass(false);
    }
    if (s.hearth.hearthScreen.hearthSlots.size() != 60) {
        std::printf("expected 60 slots, laid out %zu\n", s.hearth.hearthScreen.hearthSlots.size());
        return 1;
    }
    std::vector<double> ratios;
    for (int i = 0; i < 21; ++i) {
        const double rebuild = pass(true);
        const double steady = pass(false);
        ratios.push_back(steady / rebuild);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("hearth steady / rebuild layout (60 items): min %.4f median %.4f max %.4f\n", ratios.front(),
                ratios[ratios.size() / 2], ratios.back());
    fs::remove_all(dir);
    return ratios[ratios.size() / 2] <= 0.1 ? 0 : 2;
}
