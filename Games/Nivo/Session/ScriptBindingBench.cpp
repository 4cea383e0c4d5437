// Two yardsticks of the UI binding, each interleaved with its plain counterpart in one state:
//   views   one UI call reading 40 view fields and 10 helpers, 1,000 times, against the same
//           reads through plain tables whose fields are plain C functions, each giving its
//           field's value through the same getter (so both sides make the same indexed reads
//           and compute the same values; the difference is the views' __index machinery);
//           the aim: at most 3x;
//   texts   1,000 plain-string texts through the gate, against raw reads of the same entries
//           (the aim: at most 0.5 ms per 1,000 and 10x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestProbe.h"
#include "Games/Nivo/Script/Views.h"

namespace fs = std::filesystem;
using Clock = Vorn::Testing::ThreadCpuClock;

namespace {

// Each path starts with "v." because the code below cuts fixed lengths off the front: one
// character to build the plain call, two to find the view and field. The count of 40 is repeated
// in main's loop and in the report's text.
const char* kFields[40] = {
    "v.save.embers", "v.save.deep_on", "v.save.endless_best", "v.save.daily_streak", "v.save.gifts", "v.save.coat",
    "v.save.hat", "v.save.aura", "v.save.tot_rescued", "v.save.tot_built", "v.run.has_game", "v.run.in_run",
    "v.run.chapter", "v.run.day", "v.run.night", "v.run.phase", "v.run.stack", "v.run.rescued", "v.run.deliveries",
    "v.run.goals_met", "v.screen.w", "v.screen.h", "v.screen.short", "v.screen.landscape", "v.screen.keyboard",
    "v.screen.id", "v.prefs.volume", "v.prefs.music", "v.prefs.zoom", "v.prefs.guides", "v.hearth.tab",
    "v.hearth.sheet", "v.chapters.index", "v.chapters.tab", "v.chapters.main", "v.ad.active", "v.result.shown",
    "v.result.win", "v.capture", "v.version"};
// Written as whole calls with their arguments, since they are pasted into the Lua source as they
// stand. A helper inside a view needs at least one field of that view in kFields, because
// AddPlainHelper expects the view's table to be there already.
const char* kHelpers[10] = {"v.save.stars(1)", "v.save.done(2)",      "v.save.level(0)",     "v.save.kit_level(1)",
                            "v.save.owns(5, 1)", "v.save.in_use(5, 0)", "v.save.feat_done(3)", "v.save.mission_tier(2)",
                            "v.run.has_gift('axe')", "v.lround(2.5)"};

// Plain C functions called by Lua have no place for a session argument, so they find it here. It
// points at main's local and must be set before the plain functions run.
Nivo::Session* gSession = nullptr;

// The plain side: one C function per field, running that field's getter (upvalue 1).
int PlainField(lua_State* L) {
    // The getter pushes the field's value on the Lua stack, and the 1 returned below hands that
    // value to the script.
    static_cast<const Nivo::Lua::ViewField*>(lua_touserdata(L, lua_upvalueindex(1)))->get(L, gSession->gate.shown);
    return 1;
}
int PlainHelper(lua_State* L) {
    // One body stands in for all ten helpers: it reads a number, clamps it to 0 to 8 and does one
    // array read. An argument that is no number, such as 'axe', reads as 0, and 2.5 is cut to 2.
    const int i = std::clamp(static_cast<int>(lua_tonumber(L, 1)), 0, 8);
    lua_pushnumber(L, Probe(*gSession).save.stars[static_cast<size_t>(i)] & 7);
    return 1;
}

// Returns a pointer into the list, which later sits in a Lua closure as bare light userdata, so
// the list must stay in place as long as the closure can run. A name that is not found ends the
// program, so a renamed field cannot quietly drop out of the comparison.
const Nivo::Lua::ViewField* FindField(const Nivo::Lua::ViewFields& fields, const std::string& name) {
    for (const Nivo::Lua::ViewField& f : fields)
        if (name == f.name) return &f;
    std::fprintf(stderr, "no view field %s\n", name.c_str());
    std::exit(1);
}

// Sets p[view][field] (or p[field] for v's own) to a plain C function over the same getter.
void AddPlainField(lua_State* L, int p, const std::string& path) {
    // "v.save.embers" becomes "save.embers", split at the dot into view and field; "v.version"
    // becomes "version", has no dot and goes straight on p.
    const std::string rest = path.substr(2);  // after "v."
    const size_t dot = rest.find('.');
    if (dot == std::string::npos) {
        // Light userdata cannot carry const, so it is cast away here and put back in PlainField.
        lua_pushlightuserdata(L, const_cast<Nivo::Lua::ViewField*>(FindField(Nivo::Lua::VersionViewFields(), rest)));
        lua_pushcclosure(L, &PlainField, 1);
        lua_setfield(L, p, rest.c_str());
        return;
    }
    const std::string view = rest.substr(0, dot), field = rest.substr(dot + 1);
    for (const Nivo::Lua::ViewEntry& e : Nivo::Lua::ViewList()) {
        if (view != e.name) continue;
        lua_getfield(L, p, view.c_str());
        // The first field of a view creates its table. The extra copy pushed below is used up by
        // storing the table in p, which leaves one on the stack for the field to be set on, as
        // when the table already existed.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, p, view.c_str());
        }
        lua_pushlightuserdata(L, const_cast<Nivo::Lua::ViewField*>(FindField(e.fields(), field)));
        lua_pushcclosure(L, &PlainField, 1);
        lua_setfield(L, -2, field.c_str());
        // Drops the view's table so the stack is as it was on entry; main relies on p's table
        // being on top after its loops.
        lua_pop(L, 1);
        return;
    }
    std::fprintf(stderr, "no view %s\n", view.c_str());
    std::exit(1);
}

// Sets p[view][name] (or p[name]) to the plain helper.
void AddPlainHelper(lua_State* L, int p, const std::string& call) {
    // Keeps what lies between "v." and the bracket: in "v.save.stars(1)" the bracket is at 12, so
    // 10 characters from position 2 give "save.stars".
    std::string path = call.substr(2, call.find('(') - 2);
    const size_t dot = path.find('.');
    if (dot != std::string::npos) {
        // Fetches the view's table without creating it, so the fields must have been added first.
        lua_getfield(L, p, path.substr(0, dot).c_str());
        lua_pushcfunction(L, &PlainHelper);
        lua_setfield(L, -2, path.substr(dot + 1).c_str());
        lua_pop(L, 1);
    } else {
        lua_pushcfunction(L, &PlainHelper);
        lua_setfield(L, p, path.c_str());
    }
}

// Takes a copy, so the caller's order is kept. With the 21 rounds used here the element at index
// 10 is the exact middle; an empty vector is not allowed.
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
    Nivo::Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs["nivo.report"] = (fs::temp_directory_path() / "nivo-bench-unused.json").string();
    const fs::path save = fs::temp_directory_path() / "nivo-bench-save.ini";
    // Made before any chunk is run: the views chunk reads the global view as it starts, and that
    // global is there only while a session is bound.
    Nivo::Session session(false, spec, save.string());
    gSession = &session;
    lua_State* L = Nivo::Lua::ScriptSets().back()->lua.lua_state();

    // Both chunks return a closure over their root table, so v and p are each reached as an
    // upvalue and the timed bodies differ only in what lies behind it.
    std::string views = "local v = view\nreturn function()\n  local x\n";
    std::string plain = "local p = ...\nreturn function()\n  local x\n";
    lua_newtable(L);
    const int p = lua_gettop(L);
    for (int i = 0; i < 40; ++i) {
        views += std::string("  x = ") + kFields[i] + "\n";
        // Adding 1 to the pointer skips the "v": "v.save.embers" turns into "x = p.save.embers()".
        // The brackets are needed because on the plain side a field is a function to call.
        plain += std::string("  x = p") + (kFields[i] + 1) + "()\n";
        AddPlainField(L, p, kFields[i]);
    }
    for (int i = 0; i < 10; ++i) {
        views += std::string("  x = ") + kHelpers[i] + "\n";
        plain += std::string("  x = p") + (kHelpers[i] + 1) + "\n";
        AddPlainHelper(L, p, kHelpers[i]);
    }
    views += "end\n";
    plain += "end\n";
    // Pops the table and keeps it in the registry, so it cannot be collected and the stack
    // position p is no longer used.
    const int plainTable = luaL_ref(L, LUA_REGISTRYINDEX);
    // Compiles a chunk, runs it once and keeps the function it returns, so compiling and set-up
    // stay outside the timing. The plain chunk gets its table as the argument that its "..." picks
    // up.
    auto make = [&](const std::string& code, bool withPlain) {
        if (luaL_loadstring(L, code.c_str()) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::exit(1);
        }
        int n = 0;
        if (withPlain) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, plainTable);
            n = 1;
        }
        lua_call(L, n, 1);
        return luaL_ref(L, LUA_REGISTRYINDEX);
    };
    const int viewsFn = make(views, false), plainFn = make(plain, true);
    // Gives the seconds for 1,000 calls. A script error ends the program, as a call that stopped
    // halfway would look fast.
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
    // A warm-up of each side whose times are thrown away, so first-run costs do not land in round
    // one.
    timeCalls(viewsFn);
    timeCalls(plainFn);
    std::vector<double> ratios, viewTimes, plainTimes;
    // The two sides run back to back and give one ratio per round, so a slow spell of the machine
    // tends to touch both halves of a ratio and not just one side's total.
    for (int round = 0; round < 21; ++round) {
        const double a = timeCalls(viewsFn), b = timeCalls(plainFn);
        ratios.push_back(a / b);
        // Seconds for 1,000 calls times 1,000 are milliseconds for the same 1,000 calls: 0.002 s
        // is reported as 2 ms.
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
        // The four keys take turns, 250 times each, so one top-level entry and three nested ones
        // are measured together.
        for (int i = 0; i < 1000; ++i) sum += session.gate.Text(keys[i % 4]).size();
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        return sum > 0 ? t : t;
    };
    auto raw = [&] {
        const auto start = Clock::now();
        size_t sum = 0;
        for (int i = 0; i < 1000; ++i) {
            // Builds a string for each key, and copies the result into another further down, so
            // the raw side also pays for strings and not for table reads alone.
            const std::string key = keys[i % 4];
            texts.push(L);
            size_t at = 0;
            while (true) {
                const size_t dot = key.find('.', at);
                // Pushes the next part of the path: for "banner.storm" first the 6 characters
                // "banner", then, from position 7, "storm". Removing the parent after each read
                // leaves just the value found, ready to be the next table or the final string.
                lua_pushlstring(L, key.data() + at, (dot == std::string::npos ? key.size() : dot) - at);
                lua_rawget(L, -2);
                lua_remove(L, -2);
                if (dot == std::string::npos) break;
                at = dot + 1;
            }
            size_t n = 0;
            lua_tolstring(L, -1, &n);
            sum += std::string(lua_tostring(L, -1), n).size();
            lua_pop(L, 1);
        }
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        return sum > 0 ? t : t;
    };
    // Warms up both sides before the measured rounds, as with the views.
    gate();
    raw();
    std::vector<double> textRatios, perThousand;
    for (int round = 0; round < 21; ++round) {
        const double a = gate(), b = raw();
        textRatios.push_back(a / b);
        perThousand.push_back(a * 1000);
    }
    Report("texts through the gate / raw reads", textRatios);
    std::sort(perThousand.begin(), perThousand.end());
    std::printf("texts through the gate: min %.3f median %.3f max %.3f ms per 1,000\n", perThousand.front(),
                Median(perThousand), perThousand.back());
    // Deletes the save so that a later run does not start from this one's state.
    fs::remove(save);
    return 0;
}
