// BindUi: the view tree v with its helper functions and the g proxy in one script set, and
// their undoing when the session that they point to goes away.
#include <algorithm>
#include <climits>
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/Gate.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/Views.h"

namespace Nivo {

// Both guards are needed: the clamp bounds what scripts pass in, and the size check covers a data
// table with fewer than five entries, which gives an empty string. A level of 0 or less adds no
// count, and a level above the maximum is capped, so level 7 of an upgrade with 5 levels ends in
// "5/5".
std::string UpgradeShortText(int kind, int level) {
    const GameData& d = CurrentData();
    kind = std::clamp(kind, 0, 4);
    if (static_cast<size_t>(kind) >= d.head_starts.size()) return std::string();
    const HeadStart& h = d.head_starts[static_cast<size_t>(kind)];
    std::string text = h.short_text;
    if (level > 0) text += " " + std::to_string(std::min(level, h.levels)) + "/" + std::to_string(h.levels);
    return text;
}

namespace Lua {

void PushRow(lua_State* L, const BoardRow& row, bool you);

namespace {

// Unlike std::clamp, this stays defined when hi is below lo, but the result is then no valid
// index: Hold(0, 0, -1) gives -1. Callers that take hi from a table's size must therefore turn
// away an empty table first.
int Hold(int i, int lo, int hi) { return i < lo ? lo : i > hi ? hi : i; }

double LRound(double x) {
    // The test is written as a negation so that NaN, for which both comparisons are false, also
    // gives 0. Whatever passes still fits an int after rounding.
    if (!(x >= INT_MIN && x <= INT_MAX)) return 0;
    return std::round(x);  // halves away from zero
}

std::string ParText(int i) {
    const GameData& d = CurrentData();
    i = Hold(i, 0, 8);
    if (static_cast<size_t>(i) >= d.pars.size()) return std::string();
    const ChapterPar& p = d.pars[static_cast<size_t>(i)];
    return std::string(p.par_label) + " " + std::to_string(p.par);
}

// The result is a bit set with bit i standing for item i, which "owns" tests. A kind without a
// case gives 0, so nothing of that kind counts as owned.
int32_t Owned(const NivoSave& save, int kind) {
    switch (kind) {
        case 2: return save.fires;
        case 3: return save.cabins;
        case 4: return save.banners;
        case 5: return save.coats;
        case 6: return save.hats;
        case 10: return save.auras;
        default: return 0;
    }
}

// This gives an item index, not a bit set. The -1 for other kinds equals no index from 0 up, so
// "in_use" answers false for them.
int32_t Worn(const NivoSave& save, int kind) {
    switch (kind) {
        case 2: return save.fire;
        case 3: return save.cabin;
        case 4: return save.banner;
        case 5: return save.coat;
        case 6: return save.hat;
        case 10: return save.aura;
        default: return -1;
    }
}

// v.screen.width(text, style): the style may be any value but nil.
int ScreenWidth(lua_State* L) {
    // The upvalue order is fixed by the two pushes at the end of RegisterHelpers: session first,
    // then script set. Both are bare pointers that Lua does not keep alive.
    Session* s = static_cast<Session*>(lua_touserdata(L, lua_upvalueindex(1)));
    Tables* set = static_cast<Tables*>(lua_touserdata(L, lua_upvalueindex(2)));
    // The exact type is compared because lua_isstring would also let numbers through. Both
    // argument checks run before the std::string is built, so an error raised here has no C++
    // object to unwind.
    if (lua_type(L, 1) != LUA_TSTRING)
        return luaL_error(L, "bad argument #1 (expected string, got %s); parameters (string, any)", luaL_typename(L, 1));
    if (lua_isnoneornil(L, 2))
        return luaL_error(L, "bad argument #2 (expected any, got %s); parameters (string, any)",
                          lua_isnone(L, 2) ? "none" : "nil");
    size_t n = 0;
    const char* text = lua_tolstring(L, 1, &n);
    lua_pushnumber(L, ReadWidthStyle(*s, *set, std::string(text, n), L, 2));
    return 1;
}

// The helpers keep the raw session pointer and read it at call time, so scripts see current values
// without binding again. The subtables fetched with raw_get must already exist in v. Indexes come
// from scripts, so they are either held to the array's range or refused before use.
void RegisterHelpers(sol::table v, Session* s, Tables* set) {
    sol::table save = v.raw_get<sol::table>("save");
    save.set_function("unlocked", [s](int32_t i) { return s->save.Unlocked(Hold(i, 0, 8)); });
    save.set_function("done", [s](int32_t i) { return s->save.valley_wins[static_cast<size_t>(Hold(i, 0, 8))] > 0; });
    // An index out of range is refused here instead of held, so it can't report another chapter's
    // day. A chapter with a good header gives at least 1, which leaves 0 to mean that nothing is
    // kept.
    save.set_function("kept_day", [s](int32_t i) -> int32_t {
        if (i < 0 || i > 8 || !s->chapterHeaders[static_cast<size_t>(i)].ok) return 0;
        return std::max(1, s->chapterHeaders[static_cast<size_t>(i)].day);
    });
    save.set_function("stars", [s](int32_t i) { return s->save.stars[static_cast<size_t>(Hold(i, 0, 8))] & 7; });
    save.set_function("frost", [s](int32_t i) { return ((s->save.frost >> Hold(i, 0, 8)) & 1) != 0; });
    save.set_function("level", [s](int32_t i) { return s->save.level[static_cast<size_t>(Hold(i, 0, 4))]; });
    save.set_function("next_cost", [s](int32_t i) { return s->save.NextCost(Hold(i, 0, 4)); });
    save.set_function("kit_level", [s](int32_t i) { return s->save.kit[static_cast<size_t>(Hold(i, 0, 4))]; });
    save.set_function("kit_open", [s](int32_t i) {
        if (i < 0 || i > 4) return false;
        const auto& tools = CurrentData().kit_tools;
        if (static_cast<size_t>(i) >= tools.size()) return false;
        return s->save.Unlocked(tools[static_cast<size_t>(i)].opens);
    });
    save.set_function("kit_tool", [s](int32_t slot) { return s->save.KitTool(slot); });
    // Stored values are shifted down by one and negatives folded together: 3 gives 2, 0 gives -1,
    // and anything below 0 gives -2.
    save.set_function("kit_pick", [s](int32_t slot) {
        const int32_t v = s->save.kit_pick[static_cast<size_t>(Hold(slot, 0, 10))];
        return v < 0 ? -2 : v - 1;
    });
    save.set_function("deep_open_at", [s](int32_t i) {
        i = Hold(i, 0, 8);
        // Three conditions must hold: a win at index 7, a chapter no higher than 7, and all three
        // low star bits set. Stars of 5 (binary 101) are not enough, and index 8 is false whatever
        // its stars.
        return s->save.valley_wins[7] > 0 && i <= 7 && (s->save.stars[static_cast<size_t>(i)] & 7) == 7;
    });
    save.set_function("earned_toward", [s](int32_t i, std::optional<int32_t> kind) {
        const GameData& d = CurrentData();
        if (kind && *kind == 10) {
            // The empty check must precede Hold, whose upper bound would otherwise be -1 and turn
            // into a huge index. A missing kind is treated as coats.
            if (d.auras.empty()) return 0;
            return s->save.CountOf(d.auras[static_cast<size_t>(Hold(i, 0, static_cast<int>(d.auras.size()) - 1))].stat);
        }
        if (d.coats.empty()) return 0;
        return s->save.CountOf(d.coats[static_cast<size_t>(Hold(i, 0, static_cast<int>(d.coats.size()) - 1))].stat);
    });
    save.set_function("ads_toward", [s](int32_t i, std::optional<int32_t> kind) {
        const size_t at = static_cast<size_t>(Hold(i, 0, 30));
        return kind && *kind == 10 ? s->save.aura_ads[at] : s->save.ads_toward[at];
    });
    save.set_function("owns", [s](int32_t kind, int32_t i) {
        // An index outside 0 to 30 is false instead of held, so asking for item 31 does not answer
        // for item 30. The cast to unsigned keeps the shift free of sign bits.
        return i >= 0 && i <= 30 && ((static_cast<uint32_t>(Owned(s->save, kind)) >> i) & 1u) != 0;
    });
    save.set_function("in_use", [s](int32_t kind, int32_t i) { return Worn(s->save, kind) == i; });
    save.set_function("mission_tier", [s](int32_t i) { return s->save.mission[static_cast<size_t>(Hold(i, 0, 6))]; });
    save.set_function("mission_stat", [s](int32_t i) { return s->save.MissionStat(Hold(i, 0, 6)); });
    save.set_function("mission_ready", [s](int32_t i) { return s->save.MissionReady(Hold(i, 0, 6)); });
    save.set_function("mission_done", [s](int32_t i) { return s->save.mission[static_cast<size_t>(Hold(i, 0, 6))] > 3; });
    save.set_function("feat_done", [s](int32_t i) { return ((s->save.feats >> Hold(i, 0, 15)) & 1) != 0; });
    save.set_function("feat_ready", [s](int32_t i) {
        const int b = Hold(i, 0, 15);
        // Ready means earned but not yet claimed. With feats 101 and feats_claimed 001 in binary,
        // feat 2 is ready and feat 0 is not.
        return ((s->save.feats >> b) & 1) != 0 && ((s->save.feats_claimed >> b) & 1) == 0;
    });

    sol::table run = v.raw_get<sol::table>("run");
    run.set_function("has_gift", [s](const std::string& name) {
        // The position of a name here is its index in perks, so the two orders must stay in step.
        // An unknown name answers false.
        static const char* names[4] = {"coat", "axe", "coals", "shoes"};
        for (size_t k = 0; k < 4; ++k)
            if (name == names[k]) return s->perks[k] != 0;
        return false;
    });
    sol::table chapters = v.raw_get<sol::table>("chapters");
    chapters.set_function("open", [s](int32_t i) { return s->ChapterOpen(i); });
    sol::table board = v.raw_get<sol::table>("board");
    board.set_function("row", [s](sol::this_state L, int32_t i) -> sol::object {
        const auto& rows = s->boardRows[static_cast<size_t>(std::clamp(s->boardTab, 0, 1))];
        // Scripts count rows from 1. Past the end they get nil, so a loop can run until the first
        // nil.
        if (i < 1 || static_cast<size_t>(i) > rows.size()) return sol::object(L, sol::lua_nil);
        const BoardRow& r = rows[static_cast<size_t>(i - 1)];
        const int32_t own = s->boardTab == 0 ? s->save.board_week_rank : s->save.board_all_rank;
        // An own rank of 0 or less marks no row, even one whose rank is also 0.
        PushRow(L, r, own > 0 && r.rank == own);
        // The sol::object holds its own reference to the row, so the stack copy can be popped
        // before returning.
        sol::object row(L, -1);
        lua_pop(L, 1);
        return row;
    });

    v.set_function("par_text", &ParText);
    v.set_function("upgrade_short", &UpgradeShortText);
    v.set_function("lround", &LRound);
    v.set_function("fmt_temp", [s](double x) { return UiTextArgs(*s, "texts", "temp", {UiArg(x), UiArg(false)}); });

    // ScreenWidth is pushed as a plain C closure because it checks its own arguments. With the
    // closure on top, index -2 is the screen table; setfield consumes the closure, and the last
    // pop removes screen and v.
    lua_State* L = v.lua_state();
    v.push();
    lua_pushstring(L, "screen");
    lua_rawget(L, -2);
    lua_pushlightuserdata(L, s);
    lua_pushlightuserdata(L, set);
    lua_pushcclosure(L, &ScreenWidth, 2);
    lua_setfield(L, -2, "width");
    lua_pop(L, 2);
}

// The session that last installed the hook or bound a set. ReleaseUi compares against it before
// undoing anything.
Session* hookOwner = nullptr;

}  // namespace

double ReadWidthStyle(Session& session, Tables& set, const std::string& text, lua_State* L, int styleIndex) {
    CssText style;
    // These defaults stand for whatever the style leaves out: an unknown style name, a missing or
    // non-numeric field, or a value that is neither string nor table.
    style.weight = 400;
    style.size = 16;
    style.spacing = 0;
    if (lua_type(L, styleIndex) == LUA_TSTRING) {
        auto it = set.ui.styles.find(lua_tostring(L, styleIndex));
        if (it != set.ui.styles.end()) {
            style.weight = it->second.weight;
            style.size = it->second.px;
            style.spacing = it->second.spacing;
        }
    } else if (lua_type(L, styleIndex) == LUA_TTABLE) {
        // Each getfield leaves a value on the stack, so styleIndex must be counted from the
        // bottom; a negative index would point at the wrong slot from the second call on. All
        // three values are popped together at the end.
        lua_getfield(L, styleIndex, "weight");
        // Only whole weights are taken: 600 is used, while 650.5 leaves the weight at 400.
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == std::floor(lua_tonumber(L, -1)))
            style.weight = static_cast<int>(lua_tonumber(L, -1));
        lua_getfield(L, styleIndex, "px");
        if (lua_type(L, -1) == LUA_TNUMBER) style.size = lua_tonumber(L, -1);
        lua_getfield(L, styleIndex, "spacing");
        if (lua_type(L, -1) == LUA_TNUMBER) style.spacing = lua_tonumber(L, -1);
        lua_pop(L, 3);
    }
    return Ui::MeasureText(session.canvas, text, style);
}

// Clears both globals and gives the registry slots back. Running it on a set that was never bound
// does no harm to the registry, as luaL_unref ignores LUA_NOREF.
void UnbindUi(Tables& set) {
    lua_State* L = set.lua.lua_state();
    if (L) {
        lua_pushnil(L);
        lua_setglobal(L, "view");
        lua_pushnil(L);
        lua_setglobal(L, "game");
        luaL_unref(L, LUA_REGISTRYINDEX, set.viewRef);
        luaL_unref(L, LUA_REGISTRYINDEX, set.actionRef);
    }
    set.viewRef = LUA_NOREF;
    set.actionRef = LUA_NOREF;
    set.uiBound = false;
}

void InstallUiHook(Session& session) {
    // The hook captures the session by reference, so ReleaseUi must run before that session is
    // destroyed. Nothing is bound here; binding happens when the hook is called with a set.
    ScriptSetCreated = [&session](Tables& set) { session.BindUi(set); };
    hookOwner = &session;
}

void ReleaseUi(Session& session) {
    // A later session that bound the sets again owns them now.
    if (hookOwner != &session) return;
    // The hook goes first, so that no set created from here on is bound to the departing session.
    ScriptSetCreated = nullptr;
    hookOwner = nullptr;
    for (auto& set : ScriptSets())
        if (set) UnbindUi(*set);
}

// Reaches the action table through the proxy's metatable: its __index closure holds that table as
// upvalue 2, in the order BindUi pushed it. Changing that order breaks this lookup. An unbound set
// gives an empty list.
std::vector<std::string> ActionNames(lua_State* L, Tables& set) {
    std::vector<std::string> names;
    if (set.actionRef == LUA_NOREF) return names;
    lua_rawgeti(L, LUA_REGISTRYINDEX, set.actionRef);
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__index");
        if (lua_getupvalue(L, -1, 2)) {
            lua_pushnil(L);
            while (lua_next(L, -2) != 0) {
                // The value is dropped and the key kept for the next lua_next. The type test
                // guards lua_tostring, which would change a number key in place and upset the
                // traversal.
                lua_pop(L, 1);
                if (lua_type(L, -1) == LUA_TSTRING) names.emplace_back(lua_tostring(L, -1));
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    // Lua's table traversal has no fixed order, so sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace Lua

void Session::BindUi(Lua::Tables& set) {
    Lua::hookOwner = this;
    sol::state_view lua(set.lua.lua_state());
    lua_State* L = lua.lua_state();
    const int top = lua_gettop(L);
    sol::table v = lua.create_table();
    // The subtables are created in a pass of their own because RegisterHelpers looks several of
    // them up by name. MakeView runs over them only after the helpers are in place.
    for (const Lua::ViewEntry& e : Lua::ViewList()) v.raw_set(e.name, lua.create_table());
    Lua::RegisterHelpers(v, this, &set);
    v.push();
    const int vi = lua_gettop(L);
    for (const Lua::ViewEntry& e : Lua::ViewList()) {
        lua_pushstring(L, e.name);
        lua_rawget(L, vi);
        const std::string name = std::string("v.") + e.name;
        Lua::MakeView(L, -1, this, name.c_str(), e.fields());
        lua_pop(L, 1);
    }
    Lua::MakeView(L, vi, this, "v", Lua::VersionViewFields());

    sol::table actions = lua.create_table();
    Lua::RegisterActions(actions, *this, set);
    // The proxy itself stays empty: Lua consults __index and __newindex only for keys that are
    // absent, so a field stored directly in it would bypass both.
    lua_createtable(L, 0, 0);  // the proxy
    const int gi = lua_gettop(L);
    lua_createtable(L, 0, 2);
    lua_pushlightuserdata(L, this);
    actions.push();
    lua_pushcclosure(L, &Lua::ActionsIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, "g is read-only (its fields are the game's primitives)");
    lua_pushcclosure(L, &Lua::ViewNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, gi);

    // References from an earlier binding are released before new ones are taken; otherwise each
    // rebinding would leave two registry slots occupied.
    luaL_unref(L, LUA_REGISTRYINDEX, set.viewRef);
    luaL_unref(L, LUA_REGISTRYINDEX, set.actionRef);
    lua_pushvalue(L, vi);
    set.viewRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, gi);
    set.actionRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, vi);
    lua_setglobal(L, "view");
    lua_pushvalue(L, gi);
    lua_setglobal(L, "game");
    // Drops everything pushed since the start, so the caller's stack is as it was. The registry
    // and the globals now keep both tables alive.
    lua_settop(L, top);
    set.uiBound = true;
}

}  // namespace Nivo
