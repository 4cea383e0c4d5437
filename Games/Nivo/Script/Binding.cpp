// BindUi: the view tree v with its helper functions and the g proxy in one script set, and
// their undoing when the gate that they point to goes away.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/Script/Views.h"

namespace Nivo {

// The short text of a head start, with its progress once a level is held. With 3 levels, level 2
// adds " 2/3", level 5 is held to " 3/3", and level 0 or less adds nothing. kind is clamped to 0
// to 4 first; if the data has fewer entries than that, the result is empty.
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

namespace {

// Most index helpers below pass the script's number through this before they touch an array or
// shift a bit, so an index out of range answers for the nearest end: Hold(12, 0, 8) is 8.
int Hold(int i, int lo, int hi) { return i < lo ? lo : i > hi ? hi : i; }

double LRound(double x) {
    // Written as a negated range test so that NaN, which fails both comparisons, gives 0 as well.
    // 2.5 gives 3, -2.5 gives -3, and 3e9 lies outside the int range and gives 0.
    if (!(x >= INT_MIN && x <= INT_MAX)) return 0;
    return std::round(x);  // halves away from zero
}

std::string ParText(int i) {
    const GameData& d = CurrentData();
    // The clamp keeps the index from being negative before the cast to size_t; the size test then
    // covers data with fewer than nine entries.
    i = Hold(i, 0, 8);
    if (static_cast<size_t>(i) >= d.pars.size()) return std::string();
    const ChapterPar& p = d.pars[static_cast<size_t>(i)];
    return std::string(p.par_label) + " " + std::to_string(p.par);
}

// The owned looks of a kind as a bit mask, bit i standing for look i. An unknown kind owns
// nothing.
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

// The index of the look worn, or -1 for an unknown kind, which matches no index from 0 up.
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
    // The two pointers are read in the order in which RegisterHelpers pushes them, gate first and
    // set second. Nothing checks their types, so the two places must agree.
    UiGate* s = static_cast<UiGate*>(lua_touserdata(L, lua_upvalueindex(1)));
    Tables* set = static_cast<Tables*>(lua_touserdata(L, lua_upvalueindex(2)));
    // The type is tested strictly, since lua_tolstring would accept a number and convert it in
    // place. The checks also come before any std::string exists: a Lua error may leave by longjmp,
    // which skips destructors.
    if (lua_type(L, 1) != LUA_TSTRING)
        return luaL_error(L, "bad argument #1 (expected string, got %s); parameters (string, any)", luaL_typename(L, 1));
    if (lua_isnoneornil(L, 2))
        return luaL_error(L, "bad argument #2 (expected any, got %s); parameters (string, any)",
                          lua_isnone(L, 2) ? "none" : "nil");
    size_t n = 0;
    // The length is passed along so that a text with a zero byte inside is measured whole.
    const char* text = lua_tolstring(L, 1, &n);
    lua_pushnumber(L, ReadWidthStyle(*s, *set, std::string(text, n), L, 2));
    return 1;
}

// Helpers as plain C closures over the views' state (upvalue 1): the script calls them often, and the
// argument checks keep the binding library's wording.
template <class T>
struct HelperArg;
// Accepts a number only if it is whole and fits an int: 3.0 passes, while 3.5, 1e10, NaN and
// infinity fail. Get casts without a test of its own and relies on Check having passed.
template <>
struct HelperArg<int32_t> {
    static constexpr const char* label = "integer";
    static bool Check(lua_State* L, int at) {
        if (lua_type(L, at) != LUA_TNUMBER) return false;
        const double n = lua_tonumber(L, at);
        return n == std::floor(n) && n >= INT_MIN && n <= INT_MAX;
    }
    static int32_t Get(lua_State* L, int at) { return static_cast<int32_t>(lua_tonumber(L, at)); }
};
// Check accepts everything, so an argument that is absent or not an integer reads as empty instead
// of raising an error: ads_toward(3, "x") acts as ads_toward(3).
template <>
struct HelperArg<std::optional<int32_t>> {
    static constexpr const char* label = "optional";
    static bool Check(lua_State*, int) { return true; }
    static std::optional<int32_t> Get(lua_State* L, int at) {
        if (!HelperArg<int32_t>::Check(L, at)) return std::nullopt;
        return HelperArg<int32_t>::Get(L, at);
    }
};
template <>
struct HelperArg<double> {
    static constexpr const char* label = "number";
    static bool Check(lua_State* L, int at) { return lua_type(L, at) == LUA_TNUMBER; }
    static double Get(lua_State* L, int at) { return lua_tonumber(L, at); }
};
// The view points into Lua's own string, so it holds only while the argument is on the stack.
// CallHelper uses it up before it returns.
template <>
struct HelperArg<std::string_view> {
    static constexpr const char* label = "string";
    static bool Check(lua_State* L, int at) { return lua_type(L, at) == LUA_TSTRING; }
    static std::string_view Get(lua_State* L, int at) {
        size_t n = 0;
        const char* t = lua_tolstring(L, at, &n);
        return {t, n};
    }
};

// The helper's return type picks the overload. A yes-or-no helper has to return bool, because a
// number 0 counts as true in Lua.
inline void PushResult(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
inline void PushResult(lua_State* L, int32_t v) { lua_pushnumber(L, v); }
inline void PushResult(lua_State* L, double v) { lua_pushnumber(L, v); }

// Raises the error for the argument at position at. owns("a", 1) gives "bad argument #1 (expected
// integer, got string); parameters (integer, integer)", preceded by the script's position.
template <class... A>
[[noreturn]] void HelperArgError(lua_State* L, int at, const char* expected) {
    std::string params;
    ((params += (params.empty() ? "" : ", ") + std::string(HelperArg<A>::label)), ...);
    // An absent argument is handled apart because lua_typename would call it "no value".
    const char* got = lua_type(L, at) == LUA_TNONE ? "none" : lua_typename(L, lua_type(L, at));
    // The message goes into a fixed buffer so that nothing in it depends on heap memory when the
    // error is raised; longer texts are cut to fit.
    char message[256];
    std::snprintf(message, sizeof message, "bad argument #%d (expected %s, got %s); parameters (%s)", at, expected, got,
                  params.c_str());
    luaL_where(L, 1);
    lua_pushstring(L, message);
    // The string's memory is given back by hand, since lua_error may jump out without running the
    // destructor.
    params.clear();
    params.shrink_to_fit();
    lua_concat(L, 2);
    lua_error(L);
    // lua_error does not return; the abort keeps the promise of [[noreturn]] in the language's
    // terms.
    std::abort();
}

// Checks the arguments from left to right and stops at the first failure, leaving its 1-based
// position and expected type in bad and expected. Arguments beyond the helper's own are not looked
// at.
template <class... A, size_t... I>
bool HelperCheck(lua_State* L, int& bad, const char*& expected, std::index_sequence<I...>) {
    bool ok = true;
    ((ok = ok && (HelperArg<A>::Check(L, int(I) + 1) || ((bad = int(I) + 1), (expected = HelperArg<A>::label), false))), ...);
    return ok;
}

// The helper's argument types are deduced from the lambda's call operator. All of them are checked
// before the first is read, so the lambda runs only with arguments that passed.
template <class Fn, class R, class... A>
int CallHelper(lua_State* L, R (Fn::*)(const ScriptState&, A...) const) {
    int bad = 0;
    const char* expected = "";
    if (!HelperCheck<A...>(L, bad, expected, std::index_sequence_for<A...>{})) HelperArgError<A...>(L, bad, expected);
    const ScriptState& s = *static_cast<const ScriptState*>(lua_touserdata(L, lua_upvalueindex(1)));
    return [&]<size_t... I>(std::index_sequence<I...>) {
        // Fn{} makes the lambda afresh for this call, which the language allows only for one
        // without captures. That is why the state arrives as an argument instead.
        PushResult(L, Fn{}(s, HelperArg<A>::Get(L, int(I) + 1)...));
        return 1;
    }(std::index_sequence_for<A...>{});
}

template <class Fn>
int Helper(lua_State* L) {
    return CallHelper<Fn>(L, &Fn::operator());
}

// fn: a lambda without captures taking the views' state and the script's arguments.
template <class Fn>
void SetHelper(lua_State* L, int table, const char* name, const ScriptState* s, Fn) {
    // table must be an absolute stack index: the two pushes would shift a negative one. Lua holds
    // the state as a bare pointer and does not own it; the const that is cast away here is put
    // back in CallHelper.
    lua_pushlightuserdata(L, const_cast<ScriptState*>(s));
    lua_pushcclosure(L, &Helper<Fn>, 1);
    lua_setfield(L, table, name);
}

// Adds functions to tables that must already be in v: save, run, chapters, board and screen.
// BindUi therefore creates the empty tables first. The stack ends at the height it started from.
void RegisterHelpers(sol::table v, UiGate* gate, Tables* set) {
    lua_State* L = v.lua_state();
    v.push();
    lua_getfield(L, -1, "save");
    const int t = lua_gettop(L);
    using I = int32_t;
    using O = std::optional<int32_t>;
    const ScriptState* s = &gate->shown;
    SetHelper(L, t, "unlocked", s, [](const ScriptState& s, I i) { return s.save.Unlocked(Hold(i, 0, 8)); });
    SetHelper(L, t, "done", s, [](const ScriptState& s, I i) { return s.save.valley_wins[static_cast<size_t>(Hold(i, 0, 8))] > 0; });
    // Does not clamp: a chapter out of range gives 0, as does one whose header is not ok. A good
    // header gives at least 1, so 0 tells the script that there is no kept day.
    SetHelper(L, t, "kept_day", s, [](const ScriptState& s, I i) -> I {
        if (i < 0 || i > 8 || !s.chapterHeaders[static_cast<size_t>(i)].ok) return 0;
        return std::max(1, s.chapterHeaders[static_cast<size_t>(i)].day);
    });
    // Only the low three bits are handed out, so a stored 13 gives 5.
    SetHelper(L, t, "stars", s, [](const ScriptState& s, I i) -> I { return s.save.stars[static_cast<size_t>(Hold(i, 0, 8))] & 7; });
    // One bit per chapter: a frost of 5 answers true for chapters 0 and 2.
    SetHelper(L, t, "frost", s, [](const ScriptState& s, I i) { return ((s.save.frost >> Hold(i, 0, 8)) & 1) != 0; });
    SetHelper(L, t, "level", s, [](const ScriptState& s, I i) -> I { return s.save.level[static_cast<size_t>(Hold(i, 0, 4))]; });
    SetHelper(L, t, "next_cost", s, [](const ScriptState& s, I i) -> I { return s.save.NextCost(Hold(i, 0, 4)); });
    SetHelper(L, t, "kit_level", s, [](const ScriptState& s, I i) -> I { return s.save.kit[static_cast<size_t>(Hold(i, 0, 4))]; });
    SetHelper(L, t, "kit_open", s, [](const ScriptState& s, I i) {
        if (i < 0 || i > 4) return false;
        const auto& tools = CurrentData().kit_tools;
        if (static_cast<size_t>(i) >= tools.size()) return false;
        return s.save.Unlocked(tools[static_cast<size_t>(i)].opens);
    });
    SetHelper(L, t, "kit_tool", s, [](const ScriptState& s, I slot) -> I { return s.save.KitTool(slot); });
    // Undoes the shift made by set_kit: a stored 0 gives -1 and 1 to 5 give 0 to 4. A negative
    // stored value gives -2, which keeps it apart from the -1 of a stored 0.
    SetHelper(L, t, "kit_pick", s, [](const ScriptState& s, I slot) -> I {
        const int32_t stored = s.save.kit_pick[static_cast<size_t>(Hold(slot, 0, 10))];
        return stored < 0 ? -2 : stored - 1;
    });
    // Needs a win in chapter 7 and all three star bits of chapter i; stars of 6 are not enough.
    // Chapter 8 is false whatever its stars.
    SetHelper(L, t, "deep_open_at", s, [](const ScriptState& s, I i) {
        i = Hold(i, 0, 8);
        return s.save.valley_wins[7] > 0 && i <= 7 && (s.save.stars[static_cast<size_t>(i)] & 7) == 7;
    });
    // Kind 10 looks in the auras, and any other kind or none looks in the coats. The empty test
    // must come first: with no entries the upper bound would be -1, and the index taken from it
    // would lie far outside the table.
    SetHelper(L, t, "earned_toward", s, [](const ScriptState& s, I i, O kind) -> I {
        const GameData& d = CurrentData();
        if (kind && *kind == 10) {
            if (d.auras.empty()) return 0;
            return s.save.CountOf(d.auras[static_cast<size_t>(Hold(i, 0, static_cast<int>(d.auras.size()) - 1))].stat);
        }
        if (d.coats.empty()) return 0;
        return s.save.CountOf(d.coats[static_cast<size_t>(Hold(i, 0, static_cast<int>(d.coats.size()) - 1))].stat);
    });
    SetHelper(L, t, "ads_toward", s, [](const ScriptState& s, I i, O kind) -> I {
        const size_t at = static_cast<size_t>(Hold(i, 0, 30));
        return kind && *kind == 10 ? s.save.aura_ads[at] : s.save.ads_toward[at];
    });
    // Out-of-range indices answer false here instead of being clamped, which also keeps the shift
    // within the 32 bits. A mask of 5 means looks 0 and 2 are owned.
    SetHelper(L, t, "owns", s, [](const ScriptState& s, I kind, I i) {
        return i >= 0 && i <= 30 && ((static_cast<uint32_t>(Owned(s.save, kind)) >> i) & 1u) != 0;
    });
    SetHelper(L, t, "in_use", s, [](const ScriptState& s, I kind, I i) { return Worn(s.save, kind) == i; });
    SetHelper(L, t, "mission_tier", s, [](const ScriptState& s, I i) -> I { return s.save.mission[static_cast<size_t>(Hold(i, 0, 6))]; });
    SetHelper(L, t, "mission_stat", s, [](const ScriptState& s, I i) -> I { return s.save.MissionStat(Hold(i, 0, 6)); });
    SetHelper(L, t, "mission_ready", s, [](const ScriptState& s, I i) { return s.save.MissionReady(Hold(i, 0, 6)); });
    SetHelper(L, t, "mission_done", s, [](const ScriptState& s, I i) { return s.save.mission[static_cast<size_t>(Hold(i, 0, 6))] > 3; });
    SetHelper(L, t, "feat_done", s, [](const ScriptState& s, I i) { return ((s.save.feats >> Hold(i, 0, 15)) & 1) != 0; });
    // True for a feat that is earned but not yet claimed: with feats 6 and feats_claimed 2, feat 2
    // is ready and feat 1 is not.
    SetHelper(L, t, "feat_ready", s, [](const ScriptState& s, I i) {
        const int b = Hold(i, 0, 15);
        return ((s.save.feats >> b) & 1) != 0 && ((s.save.feats_claimed >> b) & 1) == 0;
    });
    lua_pop(L, 1);
    lua_getfield(L, -1, "run");
    SetHelper(L, lua_gettop(L), "has_gift", s, [](const ScriptState& s, std::string_view name) {
        // The position of a name is its index in perks, so the order of this list has to follow
        // that array. An unknown name gives false.
        static const char* names[4] = {"coat", "axe", "coals", "shoes"};
        for (size_t k = 0; k < 4; ++k)
            if (name == names[k]) return s.perks[k] != 0;
        return false;
    });
    lua_pop(L, 1);
    lua_getfield(L, -1, "chapters");
    SetHelper(L, lua_gettop(L), "open", s, [](const ScriptState& s, I i) { return s.ChapterOpen(i); });
    lua_pop(L, 1);
    // With the chapters table popped, the top of the stack is v itself, so lround becomes v.lround
    // and not a member of a part.
    SetHelper(L, lua_gettop(L), "lround", s, [](const ScriptState&, double x) { return LRound(x); });
    lua_pop(L, 1);

    sol::table board = v.raw_get<sol::table>("board");
    // Rows count from 1 and anything outside the list gives nil. The tab is read on each call and
    // picks both the list and the player's rank to compare with; a rank of 0 or less marks no row
    // as the player's own.
    board.set_function("row", [s](sol::this_state L, int32_t i) -> sol::object {
        const auto& rows = s->boardRows[static_cast<size_t>(std::clamp(s->boardTab, 0, 1))];
        if (i < 1 || static_cast<size_t>(i) > rows.size()) return sol::object(L, sol::lua_nil);
        const BoardRow& r = rows[static_cast<size_t>(i - 1)];
        const int32_t own = s->boardTab == 0 ? s->save.board_week_rank : s->save.board_all_rank;
        PushRow(L, r, own > 0 && r.rank == own);
        // The row is taken into a reference before it is popped, so it stays alive until it is
        // returned.
        sol::object row(L, -1);
        lua_pop(L, 1);
        return row;
    });

    v.set_function("par_text", &ParText);
    v.set_function("upgrade_short", &UpgradeShortText);
    v.set_function("fmt_temp", [gate](double x) { return UiTextArgs(*gate, "texts", "temp", {UiArg(x), UiArg(false)}); });

    v.push();
    lua_pushstring(L, "screen");
    lua_rawget(L, -2);
    lua_pushlightuserdata(L, gate);
    lua_pushlightuserdata(L, set);
    lua_pushcclosure(L, &ScreenWidth, 2);
    lua_setfield(L, -2, "width");
    lua_pop(L, 2);
}

// The gate that last installed the hook or bound a set. ReleaseUi compares against it, so a gate
// that has been replaced cannot undo the bindings of its successor.
UiGate* hookOwner = nullptr;

}  // namespace

// Starts from weight 400, size 16 and spacing 0, then overrides them from a named style or from
// the fields of a table. An unknown name, another type or a missing field leaves the defaults.
// styleIndex must not be relative to the top, since the table branch pushes values while still
// using it.
double ReadWidthStyle(UiGate& gate, Tables& set, const std::string& text, lua_State* L, int styleIndex) {
    CssText style;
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
        lua_getfield(L, styleIndex, "weight");
        // The weight must be a whole number: 550.5 is passed over and 400 stays. Size and spacing
        // take any number.
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == std::floor(lua_tonumber(L, -1)))
            style.weight = static_cast<int>(lua_tonumber(L, -1));
        lua_getfield(L, styleIndex, "px");
        if (lua_type(L, -1) == LUA_TNUMBER) style.size = lua_tonumber(L, -1);
        lua_getfield(L, styleIndex, "spacing");
        if (lua_type(L, -1) == LUA_TNUMBER) style.spacing = lua_tonumber(L, -1);
        lua_pop(L, 3);
    }
    return gate.hosts.screens.MeasureText(text, style);
}

// Takes the globals away from the scripts and frees both registry references. It can run twice,
// since luaL_unref does nothing for LUA_NOREF.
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
    // Reset so that a later unref cannot free a slot that Lua has since handed to something else.
    // Done without a Lua state too.
    set.viewRef = LUA_NOREF;
    set.actionRef = LUA_NOREF;
    set.uiBound = false;
}

// From here on each set is bound through the hook as it is created; sets that already exist are
// not touched. The hook refers to the gate, so ReleaseUi has to run before the gate is destroyed.
void InstallUiHook(UiGate& gate) {
    ScriptSetCreated = [&gate](Tables& set) { gate.BindUi(set); };
    hookOwner = &gate;
}

void ReleaseUi(UiGate& gate) {
    // A later gate that bound the sets again owns them now.
    if (hookOwner != &gate) return;
    // The hook goes before the sets are unbound, so no set created afterwards is bound to the
    // departing gate.
    ScriptSetCreated = nullptr;
    hookOwner = nullptr;
    for (auto& set : ScriptSets())
        if (set) UnbindUi(*set);
}

// Lists the keys of g. The proxy itself is empty, so the path goes through its metatable to the
// __index closure, whose second upvalue is the real action table, as BindUi pushed it. An unbound
// set gives an empty list.
std::vector<std::string> ActionNames(lua_State* L, Tables& set) {
    std::vector<std::string> names;
    if (set.actionRef == LUA_NOREF) return names;
    lua_rawgeti(L, LUA_REGISTRYINDEX, set.actionRef);
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__index");
        if (lua_getupvalue(L, -1, 2)) {
            lua_pushnil(L);
            while (lua_next(L, -2) != 0) {
                // Drops the value and leaves the key, which lua_next needs to go on. The type test
                // on the key matters as well: lua_tostring would change a numeric key in place and
                // upset the traversal.
                lua_pop(L, 1);
                if (lua_type(L, -1) == LUA_TSTRING) names.emplace_back(lua_tostring(L, -1));
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    // lua_next promises no order, so the names are sorted to make the list the same each time.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace Lua

void UiGate::BindUi(Lua::Tables& set) {
    // Set here as well as in InstallUiHook, so a gate that binds a set directly becomes the owner
    // too.
    Lua::hookOwner = this;
    sol::state_view lua(set.lua.lua_state());
    lua_State* L = lua.lua_state();
    const int top = lua_gettop(L);
    sol::table v = lua.create_table();
    // The parts are created empty before the helpers are registered, since RegisterHelpers looks
    // them up by name and writes into them.
    for (const Lua::ViewEntry& e : Lua::ViewList()) v.raw_set(e.name, lua.create_table());
    Lua::RegisterHelpers(v, this, &set);
    v.push();
    // An absolute index, because the pushes that follow would shift a relative one.
    const int vi = lua_gettop(L);
    for (const Lua::ViewEntry& e : Lua::ViewList()) {
        lua_pushstring(L, e.name);
        lua_rawget(L, vi);
        const std::string name = std::string("v.") + e.name;
        Lua::MakeView(L, -1, &shown, name.c_str(), e.fields());
        lua_pop(L, 1);
    }
    Lua::MakeView(L, vi, &shown, "v", Lua::VersionViewFields());

    sol::table actions = lua.create_table();
    Lua::RegisterActions(actions, *this, set);
    // The proxy is left empty on purpose of the lookup rules: Lua consults __index and __newindex
    // only for keys the table lacks, so each ordinary read and write on g passes through them.
    lua_createtable(L, 0, 0);  // the proxy
    const int gi = lua_gettop(L);
    lua_createtable(L, 0, 2);
    // The gate is upvalue 1 and the action table upvalue 2; ActionNames relies on that order.
    lua_pushlightuserdata(L, this);
    actions.push();
    lua_pushcclosure(L, &Lua::ActionsIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, "g is read-only (its fields are the game's primitives)");
    lua_pushcclosure(L, &Lua::ViewNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, gi);

    // Frees the references of an earlier binding so that binding a set again does not leave the
    // old tables held in the registry.
    luaL_unref(L, LUA_REGISTRYINDEX, set.viewRef);
    luaL_unref(L, LUA_REGISTRYINDEX, set.actionRef);
    // luaL_ref pops what it stores, so a copy is pushed and the original stays at its index for
    // the global below.
    lua_pushvalue(L, vi);
    set.viewRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, gi);
    set.actionRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, vi);
    lua_setglobal(L, "view");
    lua_pushvalue(L, gi);
    lua_setglobal(L, "game");
    lua_settop(L, top);
    // Set last, so an error partway through does not mark a new set as bound.
    set.uiBound = true;
}

}  // namespace Nivo
