// The run object's Lua binding. Errors are raised with lua_error, so no C++ object with a
// destructor is alive where a check can fail: messages are formatted into plain buffers. Every
// binding reads its arguments and calls the run (Sim.h); the rules behind the questions live in
// the simulation (Growth.cpp, Queries.cpp), never here.
//
// Contents, in reading order:
//   argument helpers      Nights, Flag, Count, KindByName, Numbered
//   field tables          the run's, config's and survivors' field names, kinds and ranges
//   proxies               the run, config and survivor tables' __index and __newindex
//   functions             run.random ... run.camp_r, one short Fn* each, and their kFunctions list
//   MakeRunObject         the run table with its functions and proxies
//   RunApi                Fail, LookRun, RequireRun, the Arg* readers, PadByName, ToolByName,
//                         BuildRunTable, EnsureRunTable, SyncSurvivors
//   Lua                   the nights' hardship and boon lookups by id
#include "Games/Nivo/Simulation/RunApi.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Nights.h"
#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Simulation/Hooks.h"

namespace Nivo {

const char* SurvivorStateName(int32_t state) {
    return state >= 0 && state < 7 ? SurvivorStateNames[static_cast<size_t>(state)] : "worker";
}

namespace RunApi {

namespace {

constexpr const char* kNoRun = "run: only the rules' hooks can look at the run (none is running)";
constexpr const char* kNoNights = "run: no nights.lua tables with this run's rules";

const char* KeyText(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : "?"; }

const NightData* Nights(lua_State* L, bool fail) {
    const RunScope& scope = CurrentRun();
    if (scope.rules && scope.rules->nights) return scope.rules->nights;
    if (fail) Fail(L, "%s", kNoNights);
    return nullptr;
}

const Tuning& TuningOf() { return LiveTuning(); }

bool Flag(lua_State* L, const char* key) {
    if (lua_type(L, 3) != LUA_TBOOLEAN) Fail(L, "%s: expected true or false, got %s", key, luaL_typename(L, 3));
    return lua_toboolean(L, 3) != 0;
}

int32_t Count(lua_State* L, const char* key) {
    const int32_t v = ArgInt(L, 3, key);
    if (v < 0) Fail(L, "%s: expected 0 or more, got %d", key, v);
    return v;
}

int32_t KindByName(lua_State* L, int index, const char* name) {
    const char* text = ArgString(L, index, name);
    for (size_t k = 0; k < BuildKindNames.size(); ++k)
        if (std::strcmp(text, BuildKindNames[k]) == 0) return static_cast<int32_t>(k);
    Fail(L,
         "%s: no kind is called \"%s\" (hut, furnace, pack, tower, shed, torch, cook, road, beacon, fence, lighthouse, "
         "pyre, hearth)",
         name, text);
}

int32_t Numbered(lua_State* L, int index, const char* name, const char* what, int32_t count) {
    const int32_t n = ArgInt(L, index, name);
    if (n < 1 || n > count) Fail(L, "%s: no %s %d (there are %d)", name, what, n, count);
    return n;
}

bool NotFelled(const Tree& t) { return !t.pinned && t.logs > 0; }

// --- field tables ---------------------------------------------------------------------------

#define GET(expr) [](lua_State* L, Sim& s) { expr; }
#define NUM(expr) GET(lua_pushnumber(L, static_cast<lua_Number>(expr)))
#define BOOL(expr) GET(lua_pushboolean(L, (expr) ? 1 : 0))
#define SET(body) [](lua_State* L, Sim& s, const char* key) { body; }
#define COUNT(field) SET(s.field = Count(L, key))
#define WHOLE(field) SET(s.field = ArgInt(L, 3, key))
#define NUMBER(field) SET(s.field = ArgNumber(L, 3, key))
#define FLAG(field) SET(s.field = Flag(L, key))

void PushNightsId(lua_State* L, int32_t index, int which) {
    const NightData* nights = Nights(L, true);
    const char* id = nullptr;
    if (which == 0 && index >= 0 && static_cast<size_t>(index) < nights->goals.size())
        id = nights->goals[static_cast<size_t>(index)].id;
    if (which == 1 && index >= 0 && static_cast<size_t>(index) < nights->hardships.size())
        id = nights->hardships[static_cast<size_t>(index)].id;
    if (id)
        lua_pushstring(L, id);
    else
        lua_pushnil(L);
}

const std::vector<RunField>& BuildRunFields() {
    static const std::vector<RunField> fields = {
        {"chapter", NUM(s.config.endless ? 9 : s.config.chapter), nullptr},
        {"endless", BOOL(s.config.endless), nullptr},
        {"deep", BOOL(s.config.deep), nullptr},
        {"storm", NUM(s.config.storm), nullptr},
        {"seed", NUM(s.seed), nullptr},
        {"t", NUM(s.t), nullptr},
        {"phase", GET(lua_pushstring(L, s.phase == 1 ? "night" : "day")),
         SET(const char* v = ArgString(L, 3, "phase");
             if (std::strcmp(v, "day") == 0) s.phase = 0;
             else if (std::strcmp(v, "night") == 0) s.phase = 1;
             else Fail(L, "run.phase: expected \"day\" or \"night\", got \"%s\"", v))},
        {"day", NUM(s.day), COUNT(day)},
        {"night", NUM(s.night), COUNT(night)},
        {"phase_t", NUM(s.phase_t), NUMBER(phase_t)},
        {"tut_done", BOOL(s.tut_done), nullptr},
        {"spring", BOOL(s.spring), nullptr},
        {"fuel", NUM(s.fuel), NUMBER(fuel)},
        {"furnace_level", NUM(s.furnace_level), nullptr},
        {"pile", NUM(s.pile), COUNT(pile)},
        {"pier", NUM(s.pier), COUNT(pier)},
        {"deliveries", NUM(s.deliveries), COUNT(deliveries)},
        {"light_night", BOOL(s.light_night), FLAG(light_night)},
        {"boat_pending", BOOL(s.boat_pending), FLAG(boat_pending)},
        {"torch_nights", NUM(s.torch_nights), COUNT(torch_nights)},
        {"torch_night_ok", BOOL(s.torch_night_ok), FLAG(torch_night_ok)},
        {"threats", NUM(s.threats), COUNT(threats)},
        {"twist", NUM(s.twist), WHOLE(twist)},
        {"white_night", BOOL(s.white_night), FLAG(white_night)},
        {"dark", BOOL(s.dark), FLAG(dark)},
        {"av_timer", NUM(s.av_timer), NUMBER(av_timer)},
        {"av_active", BOOL(s.av_active), nullptr},
        {"av_warn", NUM(s.av_warn), nullptr},
        {"av_lane", GET(if (s.av_lane >= 0) lua_pushnumber(L, s.av_lane + 1); else lua_pushnil(L)), nullptr},
        {"eruption_timer", NUM(s.eruption_timer), NUMBER(eruption_timer)},
        {"erupting", BOOL(s.stones_left > 0 || !s.stones.empty()), nullptr},
        {"scorched", NUM(s.scorched), nullptr},
        {"lava_taken", NUM(s.lava_taken), nullptr},
        {"smouldering", NUM(s.smoulders.size()), nullptr},
        {"wolf_pack", NUM(s.wolf_pack), COUNT(wolf_pack)},
        {"wolf_trickle", GET(if (s.wolf_trickle >= 0) lua_pushnumber(L, s.wolf_trickle); else lua_pushnil(L)),
         SET(if (lua_isnil(L, 3)) { s.wolf_trickle = -1; } else {
             const int32_t v = ArgInt(L, 3, key);
             if (v < 0) Fail(L, "run.wolf_trickle: expected 0 or more (nil: off), got %d", v);
             s.wolf_trickle = v;
         })},
        {"torch_pads", GET(int32_t n = 0; for (int32_t p = 0; p < kPadCount; ++p) n += s.PadOffered(p) &&
                                                                   s.PadAt(p)->kind == BuildKind::torch;
                           lua_pushnumber(L, n)),
         nullptr},
        {"tree_count", NUM(s.trees.size()), nullptr},
        {"workers", GET(int32_t n = 0; for (const Survivor& v : s.survivors) n += v.state == SurvivorState::worker;
                        lua_pushnumber(L, n)),
         nullptr},
        {"lanes", NUM(5), nullptr},
        {"goal", GET(PushNightsId(L, s.goal, 0)),
         SET(Nights(L, true); if (lua_isnil(L, 3)) {
             s.goal = -1;
             s.goal_kind = 0;
         } else {
             s.goal = Lua::NightsLookupGoal(L);
             s.goal_kind = Nights(L, true)->goals[static_cast<size_t>(s.goal)].bot;
         })},
        {"goal_target", NUM(s.goal_target), COUNT(goal_target)},
        {"goals_set", NUM(s.goals_set), COUNT(goals_set)},
        {"goals_met", NUM(s.goals_met), COUNT(goals_met)},
        {"goal_result",
         GET(if (s.goal_result == 1) lua_pushstring(L, "met"); else if (s.goal_result == 0) lua_pushstring(L, "missed");
             else lua_pushnil(L)),
         SET(if (lua_isnil(L, 3)) { s.goal_result = -1; } else {
             const char* v = ArgString(L, 3, "goal_result");
             if (std::strcmp(v, "met") == 0) s.goal_result = 1;
             else if (std::strcmp(v, "missed") == 0) s.goal_result = 0;
             else Fail(L, "run.goal_result: expected \"met\", \"missed\" or nil, got \"%s\"", v);
         })},
        {"hardship", GET(PushNightsId(L, s.hardship, 1)),
         SET(Nights(L, true); const int32_t h = lua_isnil(L, 3) ? -1 : Lua::NightsLookupHardship(L, "run.hardship");
             if (h != s.hardship) {
                 s.hardship = h;
                 s.ApplyModifiers();
             })},
        {"hard_next", GET(PushNightsId(L, s.hard_next, 1)),
         SET(Nights(L, true); s.hard_next = lua_isnil(L, 3) ? -1 : Lua::NightsLookupHardship(L, "run.hard_next"))},
        {"boon_pending", BOOL(s.boon_pending), nullptr},
        {"fuel_low", NUM(s.fuel_low), nullptr},
        {"tool", GET(const RunScope& scope = CurrentRun(); const int32_t t = s.config.tool;
                     if (scope.rules && scope.rules->data && t >= 0 && t < 5 &&
                         static_cast<size_t>(t) < scope.rules->data->kit_tools.size())
                         lua_pushstring(L, scope.rules->data->kit_tools[static_cast<size_t>(t)].id);
                     else lua_pushnil(L)),
         nullptr},
    };
    return fields;
}

const std::vector<RunField>& RulesFields() {
    static const std::vector<RunField> fields = {
        {"wolves", BOOL(s.params.wolves), FLAG(params.wolves)},
        {"lake", BOOL(s.params.lake), SET(s.params.lake = Flag(L, key); if (s.params.lake && s.ice.empty()) s.ice.assign(625, 0.0f))},
        {"fog", BOOL(s.params.fog), FLAG(params.fog)},
        {"lantern", BOOL(s.params.lantern), FLAG(params.lantern)},
        {"coal", BOOL(s.params.coal), FLAG(params.coal)},
        {"avalanches", BOOL(s.params.avalanches), FLAG(params.avalanches)},
        {"volcano", BOOL(s.params.volcano), FLAG(params.volcano)},
        {"lighthouse", BOOL(s.params.lighthouse), FLAG(params.lighthouse)},
        {"no_day", BOOL(s.params.no_day), FLAG(params.no_day)},
        {"torches", BOOL(s.params.torches), FLAG(params.torches)},
        {"burn", NUM(s.params.burn), NUMBER(params.burn)},
        {"cold", NUM(s.params.cold), NUMBER(params.cold)},
        {"regrow", NUM(s.params.regrow), NUMBER(params.regrow)},
        {"trees", NUM(s.params.trees),
         SET(const int32_t v = ArgInt(L, 3, key); if (v < 0) Fail(L, "run.rules.trees: expected 0 or more");
             s.params.trees = v)},
        {"gusts", GET(lua_pushstring(L, s.params.gusts.name)),
         SET(const char* name = ArgString(L, 3, "gusts"); const RunScope& scope = CurrentRun();
             const GustPreset* found = nullptr;
             if (scope.rules && scope.rules->gusts) for (const GustPreset& g : *scope.rules->gusts) if (!found &&
                                                                                                       std::strcmp(g.name, name) == 0) found = &g;
             if (!found) Fail(L, "run.rules.gusts: no gust preset is called \"%s\" (tuning.lua's gusts)", name);
             s.params.gusts = *found)},
        {"cold_stops", BOOL(s.params.cold_stops), FLAG(params.cold_stops)},
        {"chapter_prices", BOOL(s.params.chapter_prices), FLAG(params.chapter_prices)},
    };
    return fields;
}

const std::vector<RunField>& PlayerFields() {
    static const std::vector<RunField> fields = {
        {"x", NUM(s.player.x), NUMBER(player.x)},
        {"y", NUM(s.player.y), NUMBER(player.y)},
        {"stack", NUM(s.player.stack), COUNT(player.stack)},
        {"incoming", NUM(s.player.incoming), nullptr},
        {"cap", NUM(s.player.cap2), COUNT(player.cap2)},
        {"warmth", NUM(s.player.warmth), SET(s.player.warmth = std::fmin(100.0, std::fmax(0.0, ArgNumber(L, 3, key))))},
        {"lantern", NUM(s.player.lantern), SET(s.player.lantern = std::fmin(100.0, std::fmax(0.0, ArgNumber(L, 3, key))))},
        {"frozen", BOOL(s.player.respawn > 0), nullptr},
        {"inside", BOOL(false), nullptr},
    };
    return fields;
}

const std::vector<RunField>& StatsFields() {
    static const std::vector<RunField> fields = {
        {"fed", NUM(s.counters.fed), COUNT(counters.fed)},
        {"burned", NUM(s.counters.burned), COUNT(counters.burned)},
        {"rescued", NUM(s.counters.rescued), COUNT(counters.rescued)},
        {"built", NUM(s.counters.built), COUNT(counters.built)},
        {"chopped", NUM(s.counters.chopped), COUNT(counters.chopped)},
        {"frozen", NUM(s.counters.frozen), COUNT(counters.frozen)},
        {"nights", NUM(s.counters.nights), COUNT(counters.nights)},
        {"dodged", NUM(s.counters.dodged), COUNT(counters.dodged)},
        {"buried", NUM(s.counters.buried), COUNT(counters.buried)},
        {"plunges", NUM(s.counters.plunges), COUNT(counters.plunges)},
        {"bitten", NUM(s.counters.bitten), COUNT(counters.bitten)},
        {"lantern_out", NUM(s.counters.lantern_out), COUNT(counters.lantern_out)},
        {"furnace_out", NUM(s.counters.furnace_out), COUNT(counters.furnace_out)},
        {"light_out", NUM(s.counters.light_out), COUNT(counters.light_out)},
        {"raids", NUM(s.counters.raids), COUNT(counters.raids)},
    };
    return fields;
}

#undef GET
#undef NUM
#undef BOOL
#undef SET
#undef COUNT
#undef WHOLE
#undef NUMBER
#undef FLAG

// --- boons and settings ---------------------------------------------------------------------

// --- proxies --------------------------------------------------------------------------------

const std::vector<RunField>* FieldsAt(lua_State* L) {
    return static_cast<const std::vector<RunField>*>(lua_touserdata(L, lua_upvalueindex(1)));
}

[[noreturn]] void NoField(lua_State* L, const std::vector<RunField>& fields, const char* key, bool setting) {
    char list[1024] = "";
    size_t at = 0;
    for (size_t i = 0; i < fields.size(); ++i)
        at += static_cast<size_t>(std::snprintf(list + at, sizeof list - at, "%s%s", i ? ", " : " ", fields[i].name));
    Fail(L, "%s has no field '%s'%s (it has%s)", lua_tostring(L, lua_upvalueindex(2)), key, setting ? " to set" : "",
         list);
}

int RunIndex(lua_State* L) {
    if (!lua_isnone(L, lua_upvalueindex(3))) {
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(3));
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
    }
    const char* key = KeyText(L, 2);
    const std::vector<RunField>& fields = *FieldsAt(L);
    for (const RunField& f : fields) {
        if (std::strcmp(f.name, key) != 0) continue;
        Sim& sim = LookRun(L);
        f.get(L, sim);
        return 1;
    }
    NoField(L, fields, key, false);
}

int RunNewIndex(lua_State* L) {
    const char* key = KeyText(L, 2);
    if (!lua_isnone(L, lua_upvalueindex(3))) {
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(3));
        const bool game = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (game) Fail(L, "run.%s is the game's and cannot be set", key);
    }
    const std::vector<RunField>& fields = *FieldsAt(L);
    for (const RunField& f : fields) {
        if (std::strcmp(f.name, key) != 0) continue;
        if (!f.set) Fail(L, "%s.%s is read-only", lua_tostring(L, lua_upvalueindex(2)), key);
        Sim& sim = RequireRun(L, key);
        f.set(L, sim, key);
        return 0;
    }
    NoField(L, fields, key, true);
}

void SetFieldMeta(lua_State* L, const std::vector<RunField>& fields, const char* name, int functions) {
    const int table = lua_gettop(L);
    lua_createtable(L, 0, 2);
    const int ups = functions ? 3 : 2;
    for (int k = 0; k < 2; ++k) {
        lua_pushlightuserdata(L, const_cast<std::vector<RunField>*>(&fields));
        lua_pushstring(L, name);
        if (functions) lua_pushvalue(L, functions);
        lua_pushcclosure(L, k == 0 ? &RunIndex : &RunNewIndex, ups);
        lua_setfield(L, -2, k == 0 ? "__index" : "__newindex");
    }
    lua_setmetatable(L, table);
}

int ConfigIndex(lua_State* L) {
    Sim& s = LookRun(L);
    const char* key = KeyText(L, 2);
    for (const Nivo::RunField& f : RunFields) {
        if (std::strcmp(f.name, key) != 0) continue;
        lua_pushnumber(L, f.whole ? static_cast<double>(s.config.*(f.whole)) : s.config.*(f.number));
        return 1;
    }
    if (std::strcmp(key, "rescues") == 0) {
        lua_pushboolean(L, s.config.second);
        return 1;
    }
    Fail(L,
         "run.config has no field '%s' (it has the run settings of NivoMeta's RunFields: start_pile, chop_mul, "
         "hazard_mul, pack_extra... and rescues)",
         key);
}

int ConfigNewIndex(lua_State* L) { Fail(L, "run.config is read-only (a run's settings are fixed when it starts)"); }

// Survivors.
Survivor& SurvivorAt(lua_State* L, Sim& s, int32_t n) {
    if (n <= 0 || static_cast<size_t>(n) > s.survivors.size())
        Fail(L, "run.survivors[%d]: no such survivor %s", n,
             s.survivors.empty() ? "yet (setup runs before they are placed: use placed)" : "");
    return s.survivors[static_cast<size_t>(n - 1)];
}

bool Guarded(const Sim& s, int32_t id) {
    for (int32_t g : s.guarded)
        if (g == id) return true;
    return false;
}

int SurvivorIndex(lua_State* L) {
    const int32_t n = static_cast<int32_t>(lua_tointeger(L, lua_upvalueindex(1)));
    const char* key = KeyText(L, 2);
    Sim& s = LookRun(L);
    const Survivor& v = SurvivorAt(L, s, n);
    if (std::strcmp(key, "id") == 0) lua_pushnumber(L, v.id);
    else if (std::strcmp(key, "number") == 0) lua_pushnumber(L, n);
    else if (std::strcmp(key, "state") == 0) lua_pushstring(L, SurvivorStateName(v.state));
    else if (std::strcmp(key, "x") == 0) lua_pushnumber(L, v.x);
    else if (std::strcmp(key, "y") == 0) lua_pushnumber(L, v.y);
    else if (std::strcmp(key, "found") == 0) lua_pushboolean(L, v.found);
    else if (std::strcmp(key, "ready") == 0) lua_pushboolean(L, v.ready);
    else if (std::strcmp(key, "paid") == 0) lua_pushnumber(L, v.paid);
    else if (std::strcmp(key, "cost") == 0) lua_pushnumber(L, v.cost);
    else if (std::strcmp(key, "nivo") == 0) lua_pushnumber(L, v.nivo);
    else if (std::strcmp(key, "guarded") == 0) lua_pushboolean(L, Guarded(s, v.id));
    else
        Fail(L, "a survivor has no field '%s' (it has id, number, state, x, y, found, ready, paid, cost, nivo, guarded)",
             key);
    return 1;
}

int SurvivorNewIndex(lua_State* L) {
    const int32_t n = static_cast<int32_t>(lua_tointeger(L, lua_upvalueindex(1)));
    const char* key = KeyText(L, 2);
    Sim& s = RequireRun(L, key);
    Survivor& v = SurvivorAt(L, s, n);
    if (std::strcmp(key, "found") == 0) {
        if (lua_type(L, 3) != LUA_TBOOLEAN)
            Fail(L, "%s: expected true or false, got %s", "a survivor's found", luaL_typename(L, 3));
        v.found = lua_toboolean(L, 3) != 0;
    } else if (std::strcmp(key, "cost") == 0) {
        const int32_t cost = ArgInt(L, 3, "a survivor's cost");
        if (cost < 1 || cost > 1000) Fail(L, "run.survivors[%d].cost: expected 1 to 1000 logs, got %d", n, cost);
        v.cost = cost;
    } else if (std::strcmp(key, "state") == 0) {
        const char* state = ArgString(L, 3, "a survivor's state");
        if (v.state != SurvivorState::frozen && v.state != SurvivorState::hidden)
            Fail(L, "run.survivors[%d].state: only a frozen survivor can be hidden, or a hidden one shown (this one is %s)",
                 n, SurvivorStateName(v.state));
        if (std::strcmp(state, "frozen") == 0) v.state = SurvivorState::frozen;
        else if (std::strcmp(state, "hidden") == 0) v.state = SurvivorState::hidden;
        else
            Fail(L, "run.survivors[%d].state: expected \"frozen\" or \"hidden\", got \"%s\" (run.survivor_home brings one home)",
                 n, state);
    } else {
        Fail(L, "a survivor's %s is read-only (state, found and cost can be set)", key);
    }
    return 0;
}

// --- functions ------------------------------------------------------------------------------

int FnRandom(lua_State* L) {
    Sim& s = RequireRun(L, "random");
    lua_pushnumber(L, s.Random());
    return 1;
}

int FnHypot(lua_State* L) {
    const double y = ArgNumber(L, 2, "run.hypot");
    const double x = ArgNumber(L, 1, "run.hypot");
    lua_pushnumber(L, std::hypot(x, y));
    return 1;
}

int FnEmit(lua_State* L) {
    Sim& s = RequireRun(L, "emit");
    const char* name = ArgString(L, 1, "run.emit");
    int32_t kind = -1;
    for (int32_t k = 0; k < kEvEmittable; ++k)
        if (std::strcmp(name, EvNames[static_cast<size_t>(k)]) == 0) kind = k;
    if (kind < 0) Fail(L, "run.emit: no event is called \"%s\" (NivoSim's EvName)", name);
    SimEvent e;
    e.kind = kind;
    if (!lua_isnoneornil(L, 2)) {
        if (lua_type(L, 2) != LUA_TTABLE)
            Fail(L, "run.emit: expected the event's fields as a table, got %s", luaL_typename(L, 2));
        lua_settop(L, 2);
        lua_pushnil(L);
        while (lua_next(L, 2) != 0) {
            const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "?";
            const int v = lua_gettop(L);
            if (std::strcmp(key, "n") == 0) e.n = ArgInt(L, v, "run.emit's n");
            else if (std::strcmp(key, "id") == 0) e.id = ArgInt(L, v, "run.emit's id");
            else if (std::strcmp(key, "x") == 0) e.x = ArgNumber(L, v, "run.emit's x");
            else if (std::strcmp(key, "y") == 0) e.y = ArgNumber(L, v, "run.emit's y");
            else if (std::strcmp(key, "kind") == 0) e.n2 = KindByName(L, v, "run.emit's kind");
            else if (std::strcmp(key, "first") == 0) {
                if (lua_type(L, v) != LUA_TBOOLEAN)
                    Fail(L, "%s: expected true or false, got %s", "run.emit's first", luaL_typename(L, v));
                e.flag = lua_toboolean(L, v) != 0;
            } else if (std::strcmp(key, "temp") == 0) e.value = ArgNumber(L, v, "run.emit's temp");
            else if (std::strcmp(key, "lost") == 0) e.n2 = ArgInt(L, v, "run.emit's lost");
            else Fail(L, "run.emit: an event has no field '%s' (n, id, x, y, kind, first, temp, lost)", key);
            lua_pop(L, 1);
        }
    }
    s.events.push_back(e);
    return 0;
}

int FnCount(lua_State* L) {
    Sim& s = LookRun(L);
    const int32_t kind = KindByName(L, 1, "run.count");
    lua_pushnumber(L, s.CountBuildings(kind, lua_toboolean(L, 2) != 0));
    return 1;
}

int FnCountBuilt(lua_State* L) {
    Sim& s = LookRun(L);
    lua_pushnumber(L, s.CountBuilt(KindByName(L, 1, "run.count_built")));
    return 1;
}

int FnOutlines(lua_State* L) {
    Sim& s = LookRun(L);
    const int32_t kind = KindByName(L, 1, "run.outlines");
    int32_t n = 0;
    for (int32_t p = 0; p < kPadCount; ++p) n += s.PadOffered(p) && s.PadAt(p)->kind == kind;
    lua_pushnumber(L, n);
    return 1;
}

int FnBuilt(lua_State* L) {
    Sim& s = LookRun(L);
    lua_pushboolean(L, s.pad_built[static_cast<size_t>(PadByName(L, "run.built"))] != 0);
    return 1;
}

int FnHasOutline(lua_State* L) {
    Sim& s = LookRun(L);
    lua_pushboolean(L, s.PadOffered(PadByName(L, "run.has_outline")));
    return 1;
}

int FnPadIndex(lua_State* L) {
    LookRun(L);
    lua_pushnumber(L, PadByName(L, "run.pad_index"));
    return 1;
}

int FnPad(lua_State* L) {
    Sim& s = LookRun(L);
    const Outline* o = s.FindOutline(PadByName(L, "run.pad"));
    if (!o) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushnumber(L, o->given);
    lua_pushnumber(L, o->cost);
    return 2;
}

int FnFire(lua_State* L) {
    Sim& s = LookRun(L);
    const Building* b = s.BuildingOnPad(PadByName(L, "run.fire"));
    if (!b) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushnumber(L, b->fuel);
    lua_pushnumber(L, b->cap);
    return 2;
}

int FnAllTorchesLit(lua_State* L) {
    lua_pushboolean(L, LookRun(L).AllTorchesLit());
    return 1;
}

int FnLaneOn(lua_State* L) {
    if (lua_gettop(L) >= 2) {
        Sim& s = RequireRun(L, "lane_on");
        const int32_t n = Numbered(L, 1, "run.lane_on", "lane", 5);
        if (lua_type(L, 2) != LUA_TBOOLEAN) Fail(L, "%s: expected true or false, got %s", "run.lane_on", luaL_typename(L, 2));
        s.lanes_open[static_cast<size_t>(n - 1)] = lua_toboolean(L, 2) ? 1 : 0;
        return 0;
    }
    Sim& s = LookRun(L);
    lua_pushboolean(L, s.lanes_open[static_cast<size_t>(Numbered(L, 1, "run.lane_on", "lane", 5) - 1)] != 0);
    return 1;
}

bool LaneFenced(const Sim& s, int32_t lane) {
    const int32_t fence = TuningOf().avalanche_lanes[static_cast<size_t>(lane)].fence;
    return fence >= 0 && fence < kPadCount && s.pad_built[static_cast<size_t>(fence)] != 0;
}

int FnLaneLive(lua_State* L) {
    Sim& s = LookRun(L);
    const int32_t n = Numbered(L, 1, "run.lane_live", "lane", 5) - 1;
    lua_pushboolean(L, s.lanes_open[static_cast<size_t>(n)] && !LaneFenced(s, n));
    return 1;
}

int FnLaneClosed(lua_State* L) {
    Sim& s = LookRun(L);
    lua_pushboolean(L, LaneFenced(s, Numbered(L, 1, "run.lane_closed", "lane", 5) - 1));
    return 1;
}

int FnBridgeDone(lua_State* L) {
    Sim& s = LookRun(L);
    const int32_t n = Numbered(L, 1, "run.bridge_done", "bridge", 2) - 1;
    const int32_t first = TuningOf().lake_bridges[static_cast<size_t>(n)].first;
    bool done = true;
    for (int32_t p = first; p < first + 3; ++p) done = done && p >= 0 && p < kPadCount && s.pad_built[static_cast<size_t>(p)];
    lua_pushboolean(L, done);
    return 1;
}

int FnGuard(lua_State* L) {
    Sim& s = RequireRun(L, "guard");
    const int32_t n = Numbered(L, 1, "run.guard", "survivor", static_cast<int32_t>(s.survivors.size()));
    if (!Guarded(s, n - 1)) s.guarded.push_back(n - 1);
    return 0;
}

int FnTreeR(lua_State* L) {
    Sim& s = LookRun(L);
    const Tree& t = s.trees[static_cast<size_t>(Numbered(L, 1, "run.tree_r", "tree", static_cast<int32_t>(s.trees.size())) - 1)];
    lua_pushnumber(L, std::hypot(t.x, t.y));
    return 1;
}

int FnTreeLogs(lua_State* L) {
    Sim& s = LookRun(L);
    lua_pushnumber(L, s.trees[static_cast<size_t>(Numbered(L, 1, "run.tree_logs", "tree", static_cast<int32_t>(s.trees.size())) - 1)].logs);
    return 1;
}

int FnSetTreeLogs(lua_State* L) {
    Sim& s = RequireRun(L, "set_tree_logs");
    const int32_t n = Numbered(L, 1, "run.set_tree_logs", "tree", static_cast<int32_t>(s.trees.size()));
    const int32_t logs = ArgInt(L, 2, "run.set_tree_logs");
    if (logs < 0) Fail(L, "run.set_tree_logs: expected 0 or more logs, got %d", logs);
    s.trees[static_cast<size_t>(n - 1)].logs = logs;
    return 0;
}

int FnTreesStanding(lua_State* L) {
    Sim& s = LookRun(L);
    int32_t n = 0;
    for (const Tree& t : s.trees) n += NotFelled(t);
    lua_pushnumber(L, n);
    return 1;
}

std::vector<TreeRule>& SetupRules(lua_State* L, const char* name) {
    RequireRun(L, name);
    std::vector<TreeRule>* rules = CurrentRun().treeRules;
    if (!rules) Fail(L, "run.%s: only setup can say where trees grow (they are placed after it)", name);
    return *rules;
}

int FnNoTreesRing(lua_State* L) {
    std::vector<TreeRule>& rules = SetupRules(L, "no_trees_ring");
    TreeRule r;
    r.kind = 0;
    r.a = ArgNumber(L, 1, "run.no_trees_ring");
    r.b = ArgNumber(L, 2, "run.no_trees_ring");
    rules.push_back(r);
    return 0;
}

int FnTreesAtMost(lua_State* L) {
    std::vector<TreeRule>& rules = SetupRules(L, "trees_at_most");
    TreeRule r;
    r.kind = 1;
    r.a = ArgNumber(L, 1, "run.trees_at_most");
    r.n = ArgInt(L, 2, "run.trees_at_most");
    rules.push_back(r);
    return 0;
}

int FnNoTreesBelow(lua_State* L) {
    std::vector<TreeRule>& rules = SetupRules(L, "no_trees_below");
    TreeRule r;
    r.kind = 2;
    r.a = ArgNumber(L, 1, "run.no_trees_below");
    rules.push_back(r);
    return 0;
}

int FnNoTreesBox(lua_State* L) {
    std::vector<TreeRule>& rules = SetupRules(L, "no_trees_box");
    TreeRule r;
    r.kind = 3;
    r.a = ArgNumber(L, 1, "run.no_trees_box");
    r.b = ArgNumber(L, 2, "run.no_trees_box");
    r.c = ArgNumber(L, 3, "run.no_trees_box");
    rules.push_back(r);
    return 0;
}

int FnSurvivorHome(lua_State* L) {
    Sim& s = RequireRun(L, "survivor_home");
    const int32_t n = Numbered(L, 1, "run.survivor_home", "survivor", static_cast<int32_t>(s.survivors.size()));
    const double x = ArgNumber(L, 2, "run.survivor_home");
    const double y = ArgNumber(L, 3, "run.survivor_home");
    Survivor& v = s.survivors[static_cast<size_t>(n - 1)];
    if (v.state != SurvivorState::frozen && v.state != SurvivorState::hidden)
        Fail(L, "run.survivor_home: survivor %d is not out there (they are %s)", n, SurvivorStateName(v.state));
    s.BringHome(v, x, y);
    return 0;
}

int FnHasTool(lua_State* L) {
    Sim& s = LookRun(L);
    lua_pushboolean(L, (s.config.second_int & ToolByName(L, "run.has_tool")) != 0);
    return 1;
}

int FnAddTool(lua_State* L) {
    Sim& s = RequireRun(L, "add_tool");
    const int32_t bit = ToolByName(L, "run.add_tool");
    s.config.second_int |= bit;
    s.base_config.second_int |= bit;
    return 0;
}

int FnToolBit(lua_State* L) {
    LookRun(L);
    lua_pushnumber(L, ToolByName(L, "run.tool_bit"));
    return 1;
}

int FnVar(lua_State* L) {
    Sim& s = LookRun(L);
    const char* name = ArgString(L, 1, "run.var");
    size_t len = 0;
    lua_tolstring(L, 1, &len);
    const bool hasDefault = !lua_isnoneornil(L, 2);
    const double fallback = hasDefault ? ArgNumber(L, 2, "run.var's default") : 0;
    if (const RunVar* v = s.FindVar(std::string_view(name, len)))
        lua_pushnumber(L, v->value);
    else if (hasDefault)
        lua_pushnumber(L, fallback);
    else
        lua_pushnil(L);
    return 1;
}


int FnSetVar(lua_State* L) {
    Sim& s = RequireRun(L, "set_var");
    const char* name = ArgString(L, 1, "run.set_var");
    size_t len = 0;
    lua_tolstring(L, 1, &len);
    const double value = ArgNumber(L, 2, "run.set_var");
    if (!s.SetVar(std::string_view(name, len), value))
        Fail(L, "run.set_var: a run keeps at most %d named values", static_cast<int>(Sim::kMostVars));
    return 0;
}

int FnOfferBoons(lua_State* L) {
    Sim& s = RequireRun(L, "offer_boons");
    Nights(L, true);
    int32_t offer[3] = {-1, -1, -1};
    bool any = false;
    for (int i = 0; i < 3; ++i)
        if (!lua_isnoneornil(L, i + 1)) {
            offer[i] = Lua::NightsLookupBoon(L, i + 1, "run.offer_boons");
            any = true;
        }
    if (!any) Fail(L, "run.offer_boons: expected at least one boon's id");
    for (int i = 0; i < 3; ++i) s.boon_offer[static_cast<size_t>(i)] = offer[i];
    s.boon_pending = true;
    return 0;
}

int FnBoons(lua_State* L) {
    Sim& s = LookRun(L);
    if (lua_isnoneornil(L, 1)) {
        lua_pushnumber(L, static_cast<double>(s.boons_taken.size()));
        return 1;
    }
    Nights(L, true);
    const int32_t boon = Lua::NightsLookupBoon(L, 1, "run.boons");
    int32_t n = 0;
    for (int32_t b : s.boons_taken) n += b == boon;
    lua_pushnumber(L, n);
    return 1;
}

int FnFreeSpot(lua_State* L) {
    Sim& s = LookRun(L);
    const int32_t kind = KindByName(L, 1, "run.free_spot");
    const double x = ArgNumber(L, 2, "run.free_spot's x");
    const double y = ArgNumber(L, 3, "run.free_spot's y");
    const double near = ArgNumber(L, 4, "run.free_spot's near");
    const double far = ArgNumber(L, 5, "run.free_spot's far");
    const double angle = lua_isnoneornil(L, 6) ? 0 : ArgNumber(L, 6, "run.free_spot's angle");
    if (near < 0 || near > far) Fail(L, "run.free_spot: expected 0 <= near <= far, got %f, %f", near, far);
    double cx = 0, cy = 0;
    if (!s.FreeSpot(kind, x, y, near, far, angle, cx, cy)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushnumber(L, cx);
    lua_pushnumber(L, cy);
    return 2;
}

Sim& InfiniteRun(lua_State* L, const char* name) {
    Sim& s = RequireRun(L, name);
    if (!s.params.infinite) Fail(L, "run.%s: only endless's infinite valley (params.infinite) grows", name);
    return s;
}

int FnAddOutline(lua_State* L) {
    Sim& s = InfiniteRun(L, "add_outline");
    const int32_t kind = KindByName(L, 1, "run.add_outline");
    const double x = ArgNumber(L, 2, "run.add_outline's x");
    const double y = ArgNumber(L, 3, "run.add_outline's y");
    const int32_t cost = ArgInt(L, 4, "run.add_outline's cost");
    if (kind != BuildKind::hut && kind != BuildKind::torch && kind != BuildKind::hearth)
        Fail(L, "run.add_outline: endless grows shelters, hearths and torch posts, not a %s", BuildKindName(kind));
    if (cost < 1) Fail(L, "run.add_outline: expected a cost of 1 log or more, got %d", cost);
    lua_pushnumber(L, s.AddOutline(kind, x, y, cost));
    return 1;
}

int FnAddSurvivor(lua_State* L) {
    Sim& s = InfiniteRun(L, "add_survivor");
    const double x = ArgNumber(L, 1, "run.add_survivor's x");
    const double y = ArgNumber(L, 2, "run.add_survivor's y");
    const bool hidden = lua_toboolean(L, 3) != 0;
    const int32_t place = s.AddSurvivor(x, y, hidden);
    const RunScope& scope = CurrentRun();
    if (scope.rules) SyncSurvivors(L, scope.rules->runTable, s.params.survivors);
    lua_pushnumber(L, place + 1);
    return 1;
}

int FnCampFires(lua_State* L) {
    Sim& s = LookRun(L);
    lua_newtable(L);
    int index = 0;
    auto entry = [&](int32_t id, double x, double y, bool lit, int32_t pile) {
        const Sim::FireCount c = s.CountAtFire(id);
        lua_createtable(L, 0, 7);
        lua_pushnumber(L, id);
        lua_setfield(L, -2, "id");
        lua_pushnumber(L, x);
        lua_setfield(L, -2, "x");
        lua_pushnumber(L, y);
        lua_setfield(L, -2, "y");
        lua_pushnumber(L, c.huts);
        lua_setfield(L, -2, "huts");
        lua_pushnumber(L, c.free);
        lua_setfield(L, -2, "free");
        lua_pushnumber(L, c.open);
        lua_setfield(L, -2, "open");
        lua_pushboolean(L, lit);
        lua_setfield(L, -2, "lit");
        lua_pushnumber(L, pile);
        lua_setfield(L, -2, "pile");
        lua_rawseti(L, -2, ++index);
    };
    entry(-1, 0, 0, s.fuel > 0, s.pile);
    for (const Building& b : s.buildings)
        if (b.kind == BuildKind::hearth) entry(b.id, b.x, b.y, b.fuel > 0, b.store);
    return 1;
}

int FnOpenOutlines(lua_State* L) {
    Sim& s = LookRun(L);
    lua_pushnumber(L, s.OpenOutlineCount(KindByName(L, 1, "run.open_outlines")));
    return 1;
}

int FnCampR(lua_State* L) {
    Sim& s = LookRun(L);
    lua_pushnumber(L, s.valley_far);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"random", FnRandom},
    {"hypot", FnHypot},
    {"emit", FnEmit},
    {"count", FnCount},
    {"count_built", FnCountBuilt},
    {"outlines", FnOutlines},
    {"built", FnBuilt},
    {"has_outline", FnHasOutline},
    {"pad_index", FnPadIndex},
    {"pad", FnPad},
    {"fire", FnFire},
    {"all_torches_lit", FnAllTorchesLit},
    {"lane_on", FnLaneOn},
    {"lane_live", FnLaneLive},
    {"lane_closed", FnLaneClosed},
    {"bridge_done", FnBridgeDone},
    {"guard", FnGuard},
    {"tree_r", FnTreeR},
    {"tree_logs", FnTreeLogs},
    {"set_tree_logs", FnSetTreeLogs},
    {"trees_standing", FnTreesStanding},
    {"no_trees_ring", FnNoTreesRing},
    {"trees_at_most", FnTreesAtMost},
    {"no_trees_below", FnNoTreesBelow},
    {"no_trees_box", FnNoTreesBox},
    {"survivor_home", FnSurvivorHome},
    {"has_tool", FnHasTool},
    {"add_tool", FnAddTool},
    {"tool_bit", FnToolBit},
    {"var", FnVar},
    {"set_var", FnSetVar},
    {"offer_boons", FnOfferBoons},
    {"boons", FnBoons},
    {"free_spot", FnFreeSpot},
    {"add_outline", FnAddOutline},
    {"add_survivor", FnAddSurvivor},
    {"camp_fires", FnCampFires},
    {"open_outlines", FnOpenOutlines},
    {"camp_r", FnCampR},
};

int SurvivorProxy(lua_State* L, int32_t n) {
    lua_newtable(L);
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, n);
    lua_pushcclosure(L, &SurvivorIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushnumber(L, n);
    lua_pushcclosure(L, &SurvivorNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    return 1;
}

// Makes the table at the top of the stack the run object.
void MakeRunObject(lua_State* L) {
    const int run = lua_gettop(L);
    lua_createtable(L, 0, 44);
    const int functions = lua_gettop(L);
    for (const luaL_Reg& r : kFunctions) {
        lua_pushcfunction(L, r.func);
        lua_setfield(L, functions, r.name);
    }
    const std::pair<const char*, const std::vector<RunField>*> proxies[] = {
        {"rules", &RulesFields()}, {"player", &PlayerFields()}, {"stats", &StatsFields()}};
    for (const auto& [name, fields] : proxies) {
        lua_newtable(L);
        const std::string full = std::string("run.") + name;
        SetFieldMeta(L, *fields, full.c_str(), 0);
        lua_setfield(L, functions, name);
    }
    lua_newtable(L);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, &ConfigIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &ConfigNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_setfield(L, functions, "config");
    lua_createtable(L, 16, 0);
    lua_setfield(L, functions, "survivors");
    lua_pushvalue(L, run);
    SetFieldMeta(L, FieldTable(), "run", functions);
    lua_settop(L, run);
}

}  // namespace

const std::vector<RunField>& FieldTable() { return BuildRunFields(); }

void Fail(lua_State* L, const char* format, ...) {
    char message[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    luaL_where(L, 1);
    lua_pushstring(L, message);
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

Sim& LookRun(lua_State* L) {
    Sim* sim = CurrentRun().sim;
    if (!sim) Fail(L, "%s", kNoRun);
    return *sim;
}

Sim& RequireRun(lua_State* L, const char* name) {
    const RunScope& scope = CurrentRun();
    if (!scope.sim) Fail(L, "%s", kNoRun);
    if (scope.writable) return *scope.writable;
    Fail(L, "run.%s: %s() looks at the run and cannot change it", name, RulesHookName(scope.hook));
}

int32_t ArgInt(lua_State* L, int index, const char* name) {
    if (lua_type(L, index) != LUA_TNUMBER) Fail(L, "%s: expected a whole number, got %s", name, luaL_typename(L, index));
    const double v = lua_tonumber(L, index);
    if (v != std::floor(v) || !(std::fabs(v) <= 2e9)) Fail(L, "%s: expected a whole number, got %f", name, v);
    return static_cast<int32_t>(v);
}

double ArgNumber(lua_State* L, int index, const char* name) {
    if (lua_type(L, index) != LUA_TNUMBER) Fail(L, "%s: expected a number, got %s", name, luaL_typename(L, index));
    const double v = lua_tonumber(L, index);
    if (!std::isfinite(v)) Fail(L, "%s: expected a finite number", name);
    return v;
}

const char* ArgString(lua_State* L, int index, const char* name) {
    if (lua_type(L, index) != LUA_TSTRING) Fail(L, "%s: expected a string, got %s", name, luaL_typename(L, index));
    return lua_tostring(L, index);
}

int32_t PadByName(lua_State* L, const char* name) {
    const char* text = ArgString(L, 1, name);
    for (size_t p = 0; p < Lua::PadNames.size(); ++p)
        if (std::strcmp(text, Lua::PadNames[p]) == 0) return static_cast<int32_t>(p);
    Fail(L, "%s: no outline is called \"%s\" (camp.lua's pads)", name, text);
}

int32_t ToolByName(lua_State* L, const char* name) {
    const char* text = ArgString(L, 1, name);
    if (std::strcmp(text, "axes") == 0) return 1;
    if (std::strcmp(text, "coats") == 0) return 2;
    if (std::strcmp(text, "sledges") == 0) return 4;
    Fail(L, "%s: no tool is called \"%s\" (axes, coats, sledges)", name, text);
}

int BuildRunTable(lua_State* L) {
    lua_newtable(L);
    MakeRunObject(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void EnsureRunTable(const Rules& rules) {
    if (!rules.set || rules.set->runTableBuilt) return;
    lua_State* L = rules.L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, rules.runTable);
    MakeRunObject(L);
    lua_getfield(L, -1, "survivors");
    rules.set->survivorsRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    rules.set->runTableBuilt = true;
}

void SyncSurvivors(lua_State* L, int runRef, int32_t count) {
    const int top = lua_gettop(L);
    const RunScope& scope = CurrentRun();
    if (scope.rules && scope.rules->set && scope.rules->set->survivorsRef >= 0 && scope.rules->runTable == runRef) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, scope.rules->set->survivorsRef);
    } else {
        lua_rawgeti(L, LUA_REGISTRYINDEX, runRef);
        lua_getfield(L, -1, "survivors");
    }
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    const int32_t length = static_cast<int32_t>(lua_objlen(L, -1));
    for (int32_t n = length + 1; n <= count; ++n) {
        SurvivorProxy(L, n);
        lua_rawseti(L, -2, n);
    }
    for (int32_t n = length; n > count; --n) {
        lua_pushnil(L);
        lua_rawseti(L, -2, n);
    }
    lua_settop(L, top);
}

}  // namespace RunApi

namespace Lua {

namespace {
template <class List>
int32_t Lookup(lua_State* L, int index, const char* name, const char* what, const List& list) {
    const char* text = RunApi::ArgString(L, index, name);
    for (size_t i = 0; i < list.size(); ++i)
        if (std::strcmp(text, list[i].id) == 0) return static_cast<int32_t>(i);
    char ids[1024] = "";
    size_t at = 0;
    for (size_t i = 0; i < list.size() && at < sizeof ids; ++i)
        at += static_cast<size_t>(std::snprintf(ids + at, sizeof ids - at, "%s%s", i ? ", " : "", list[i].id));
    RunApi::Fail(L, "%s: nights.lua has no %s called \"%s\" (%s)", name, what, text, ids);
}
}  // namespace

int32_t NightsLookupGoal(lua_State* L) { return Lookup(L, 3, "run.goal", "goal", RunApi::Nights(L, true)->goals); }

int32_t NightsLookupHardship(lua_State* L, const char* name) {
    return Lookup(L, 3, name, "hardship", RunApi::Nights(L, true)->hardships);
}

int32_t NightsLookupBoon(lua_State* L, int index, const char* name) {
    return Lookup(L, index, name, "boon", RunApi::Nights(L, true)->boons);
}

}  // namespace Lua
}  // namespace Nivo
