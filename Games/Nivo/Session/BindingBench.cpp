// Two yardsticks of the UI binding, each interleaved with its plain counterpart in one state:
//   views   one UI call reading 40 view fields and 10 helpers, 1,000 times, against the same
//           values from plain C functions (the aim: at most 3x);
//   texts   1,000 plain-string texts through the gate, against raw reads of the same entries
//           (the aim: at most 0.5 ms per 1,000 and 10x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Builds two Lua functions from text, one reading the session through the view and one calling
// plain C functions, and times them in turn; then does the same for texts read through the gate
// and straight from their table. Each entry here is pasted into the Lua source as an expression.
// The session must exist before either side runs, since both read from it. Every comparison has an
// untimed pass, then 21 rounds whose ratios are reported as minimum, median and maximum.
const char* kFields[40] = {
    "v.save.embers", "v.save.deep_on", "v.save.endless_best", "v.save.daily_streak", "v.save.gifts", "v.save.coat",
    "v.save.hat", "v.save.aura", "v.save.tot_rescued", "v.save.tot_built", "v.run.has_game", "v.run.in_run",
    "v.run.chapter", "v.run.day", "v.run.night", "v.run.phase", "v.run.stack", "v.run.rescued", "v.run.deliveries",
    "v.run.goals_met", "v.screen.w", "v.screen.h", "v.screen.short", "v.screen.landscape", "v.screen.keyboard",
    "v.screen.id", "v.prefs.volume", "v.prefs.music", "v.prefs.zoom", "v.prefs.guides", "v.hearth.tab",
    "v.hearth.sheet", "v.chapters.index", "v.chapters.tab", "v.chapters.main", "v.ad.active", "v.result.shown",
    "v.result.win", "v.capture", "v.version"};
// Pasted like the fields, arguments included; on the plain side each is matched by the same call,
// h(1).
const char* kHelpers[10] = {"v.save.stars(1)", "v.save.done(2)",      "v.save.level(0)",     "v.save.kit_level(1)",
                            "v.save.owns(5, 1)", "v.save.in_use(5, 0)", "v.save.feat_done(3)", "v.save.mission_tier(2)",
                            "v.run.has_gift('axe')", "v.lround(2.5)"};

// A plain Lua C function cannot capture anything, so the session is reached through this pointer,
// set in main before the first call.
Nivo::Session* gSession = nullptr;

// The plain side: one C function per read, giving the same value.
int PlainNumber(lua_State* L) {
    lua_pushnumber(L, gSession->save.embers);
    return 1;
}
int PlainBool(lua_State* L) {
    lua_pushboolean(L, gSession->save.deep_on);
    return 1;
}
int PlainString(lua_State* L) {
    lua_pushlstring(L, gSession->screen.data(), gSession->screen.size());
    return 1;
}
int PlainHelper(lua_State* L) {
    // The argument is held to 0 to 8 before it indexes stars, so h(1) reads stars[1].
    const int i = std::clamp(static_cast<int>(lua_tonumber(L, 1)), 0, 8);
    lua_pushnumber(L, gSession->save.stars[static_cast<size_t>(i)]);
    return 1;
}

// Sorts its own copy. With 21 values it takes index 10, the true middle; an even count gives the
// upper of the two middle values. The list must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Report(const char* what, std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    std::printf("%s ratio min %.2f median %.2f max %.2f\n", what, ratios.front(), Median(ratios), ratios.back());
}

}  // namespace

int main() {
    // The folder must be set before EnsureScripts loads from it.
    Nivo::Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs["nivo.report"] = (fs::temp_directory_path() / "nivo-bench-unused.json").string();
    const fs::path save = fs::temp_directory_path() / "nivo-bench-save.ini";
    Nivo::Session session(false, spec, save.string());
    gSession = &session;
    // The state of the newest script set, taken after the session is built; all the Lua work below
    // happens in it.
    lua_State* L = Nivo::Lua::ScriptSets().back()->lua.lua_state();

    // Each chunk returns a function that keeps view, or the four C functions, in locals, so the
    // timed calls do not look them up as globals.
    std::string views = "local v = view\nreturn function()\n  local x\n";
    std::string plain = "local n, b, s, h = ...\nreturn function()\n  local x\n";
    for (int i = 0; i < 40; ++i) {
        views += std::string("  x = ") + kFields[i] + "\n";
        const std::string f = kFields[i];
        // Text fields are matched by full name and flags by part of the name; the rest count as
        // numbers. So "v.run.phase" calls s(), "v.save.deep_on" calls b() and "v.run.day" calls
        // n(). A field added to the list needs its kind covered here.
        const bool text = f == "v.run.phase" || f == "v.screen.id" || f == "v.version";
        const bool flag = f.find("deep_on") != std::string::npos || f.find("has_game") != std::string::npos ||
                          f.find("in_run") != std::string::npos || f.find("short") != std::string::npos ||
                          f.find("landscape") != std::string::npos || f.find("keyboard") != std::string::npos ||
                          f.find("guides") != std::string::npos || f.find("sheet") != std::string::npos ||
                          f.find("active") != std::string::npos || f.find("shown") != std::string::npos ||
                          f.find("win") != std::string::npos || f.find("capture") != std::string::npos;
        plain += text ? "  x = s()\n" : flag ? "  x = b()\n" : "  x = n()\n";
    }
    for (int i = 0; i < 10; ++i) {
        views += std::string("  x = ") + kHelpers[i] + "\n";
        plain += "  x = h(1)\n";
    }
    views += "end\n";
    plain += "end\n";
    auto make = [&](const std::string& code, bool withPlain) {
        if (luaL_loadstring(L, code.c_str()) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::exit(1);
        }
        int n = 0;
        if (withPlain) {
            // The order must match "n, b, s, h" in the chunk's first line.
            lua_pushcfunction(L, &PlainNumber);
            lua_pushcfunction(L, &PlainBool);
            lua_pushcfunction(L, &PlainString);
            lua_pushcfunction(L, &PlainHelper);
            n = 4;
        }
        // Runs the chunk once, leaving the function it returns on the stack. luaL_ref then pops it
        // into the registry, which keeps it from being collected and gives the number timeCalls
        // uses.
        lua_call(L, n, 1);
        return luaL_ref(L, LUA_REGISTRYINDEX);
    };
    const int viewsFn = make(views, false), plainFn = make(plain, true);
    // Returns the seconds taken by 1,000 calls, so 0.002 becomes 2 ms when multiplied by 1,000
    // below.
    auto timeCalls = [&](int fn) {
        const auto start = Clock::now();
        for (int i = 0; i < 1000; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
            if (lua_pcall(L, 0, 0, 0) != 0) {
                std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
                std::exit(1);
            }
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // One untimed pass of each, so that first-call costs stay out of the rounds.
    timeCalls(viewsFn);
    timeCalls(plainFn);
    std::vector<double> ratios, viewTimes, plainTimes;
    for (int round = 0; round < 21; ++round) {
        // The two runs follow each other directly, so a slow spell of the machine tends to touch
        // both, and the ratio is taken per round.
        const double a = timeCalls(viewsFn), b = timeCalls(plainFn);
        ratios.push_back(a / b);
        viewTimes.push_back(a * 1000);
        plainTimes.push_back(b * 1000);
    }
    Report("views (40 fields + 10 helpers) / plain C functions", ratios);
    std::printf("views median %.3f ms, plain median %.3f ms per 1,000 calls\n", Median(viewTimes), Median(plainTimes));

    // Texts: the gate's whole path against a raw read of the same plain strings.
    const char* keys[4] = {"pause", "banner.storm", "no_ad.line", "notice.remind_on"};
    sol::reference texts = Nivo::Lua::ScriptSets().back()->ui.modules.at("texts");
    auto gate = [&] {
        const auto start = Clock::now();
        size_t sum = 0;
        for (int i = 0; i < 1000; ++i) sum += session.Text(keys[i % 4]).size();
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        // Both branches give the same time; the sum never changes the result.
        return sum > 0 ? t : t;
    };
    auto raw = [&] {
        const auto start = Clock::now();
        size_t sum = 0;
        for (int i = 0; i < 1000; ++i) {
            const std::string key = keys[i % 4];
            texts.push(L);
            size_t at = 0;
            // Follows the key one part at a time: for "banner.storm" the dot is at 6, so "banner"
            // is looked up first, then "storm" from position 7. A key without a dot takes one
            // step.
            while (true) {
                const size_t dot = key.find('.', at);
                lua_pushlstring(L, key.data() + at, (dot == std::string::npos ? key.size() : dot) - at);
                lua_rawget(L, -2);
                // Drops the parent table, so the value just found is on top for the next step.
                lua_remove(L, -2);
                if (dot == std::string::npos) break;
                at = dot + 1;
            }
            size_t n = 0;
            lua_tolstring(L, -1, &n);
            sum += std::string(lua_tostring(L, -1), n).size();
            // Without this the Lua stack would grow by one value per text.
            lua_pop(L, 1);
        }
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        return sum > 0 ? t : t;
    };
    gate();
    raw();
    std::vector<double> textRatios, perThousand;
    for (int round = 0; round < 21; ++round) {
        const double a = gate(), b = raw();
        textRatios.push_back(a / b);
        perThousand.push_back(a * 1000);
    }
    Report("texts through the gate / raw reads", textRatios);
    // Sorted so that the first and last entries are the minimum and maximum.
    std::sort(perThousand.begin(), perThousand.end());
    std::printf("texts through the gate: min %.3f median %.3f max %.3f ms per 1,000\n", perThousand.front(),
                Median(perThousand), perThousand.back());
    fs::remove(save);
    return 0;
}
