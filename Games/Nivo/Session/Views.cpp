// The field lists of the views and the metatables that serve them.
#include "Games/Nivo/Session/Views.h"

#include <cmath>
#include <cstring>

#include <GLFW/glfw3.h>

#include "Engine/Online/Hooks.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo::Lua {

namespace {

// Lets Lua scripts read the session through read-only views. MakeView hangs a metatable on a
// table, after which a script's read lands in ViewIndex, which finds the field's entry by name and
// runs its getter on the Session, so a value is worked out afresh at each read. A getter leaves
// its result on top of the Lua stack, mostly through the small push helpers. The field lists are
// function-local statics that must stay put once built, because the metatables keep raw pointers
// to their entries. ActionsIndex serves the table of primitives in a similar way and counts the
// look-ups.
void B(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
void N(lua_State* L, double v) { lua_pushnumber(L, v); }
// Passes the length along, so text holding a zero byte reaches Lua whole.
void S(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
// A null pointer becomes nil. The getters below rely on this: they choose a text with a chain of
// conditions that ends in nullptr and pass the result straight here.
void S(lua_State* L, const char* v) {
    if (v) lua_pushstring(L, v);
    else lua_pushnil(L);
}
// A name of a list, or nil when the index is outside it or the name is missing.
template <class List>
void NameOr(lua_State* L, const List& list, int32_t i) {
    // The tests run left to right, so the element is read only once the index is known to lie
    // inside the list. An index of -1, used for "none", stops at the first test.
    if (i < 0 || static_cast<size_t>(i) >= list.size() || !list[static_cast<size_t>(i)].id) {
        lua_pushnil(L);
        return;
    }
    lua_pushstring(L, list[static_cast<size_t>(i)].id);
}

const NightData& RunNights(Session& s) {
    // The run's rules come from the newest set as well; its data is the newest set's data.
    return NewestScripts().nights;
}

// Weeks turn over where day + 3 is a multiple of 7: days 4 to 10 give week 1, and day 11 starts
// week 2. The save view's days_left uses the same offset, giving 7 on day 4 and 1 on day 10, so
// the two must change together.
int32_t Week(int32_t day) { return (day + 3) / 7; }

// Compares the settings being edited with the live ones. In mode 1 the width and height are left
// out, so a draft that differs only in size counts as unchanged there. Brightness takes no part in
// the comparison.
bool DraftChanged(const Vorn::Settings::DisplaySettings& d, const Vorn::Settings::DisplaySettings& live) {
    if (d.mode != live.mode) return true;
    if (d.mode != 1 && (d.width != live.width || d.height != live.height)) return true;
    return d.vsync != live.vsync || d.frameLimit != live.frameLimit || d.crt != live.crt;
}

// Pushes one table of names, taken from the auras or from the coats. Slot k + 1 belongs to
// indices[k], so an index outside the data or an entry without a name leaves its slot nil and does
// not shift the later names down.
void PushNames(lua_State* L, const std::vector<int32_t>& indices, bool auras) {
    const GameData& data = CurrentData();
    lua_createtable(L, static_cast<int>(indices.size()), 0);
    for (size_t k = 0; k < indices.size(); ++k) {
        const int32_t i = indices[k];
        const char* name = nullptr;
        if (auras) {
            if (i >= 0 && static_cast<size_t>(i) < data.auras.size()) name = data.auras[static_cast<size_t>(i)].name;
        } else if (i >= 0 && static_cast<size_t>(i) < data.coats.size()) {
            name = data.coats[static_cast<size_t>(i)].name;
        }
        if (!name) continue;
        // The push puts the name above the table, hence -2 on the next line. The store pops the
        // name again, so the table is back on top for the next round and for the caller.
        lua_pushstring(L, name);
        lua_rawseti(L, -2, static_cast<int>(k + 1));
    }
}

// The board fields that depend on the leaderboard ask this first, so capture mode and the player's
// own switch silence them alike.
bool BoardOn(Session& s) { return !s.captureOn && s.save.board_off == 0; }

// Counts the set bits. Each round clears the lowest one, so the loop runs once per set bit: 6
// (binary 110) becomes 4, then 0, and n ends at 2. The unsigned copy keeps the subtraction well
// defined for negative input too.
int32_t Bits(int32_t v) {
    int32_t n = 0;
    for (uint32_t u = static_cast<uint32_t>(v); u; u &= u - 1) ++n;
    return n;
}

}  // namespace

// ---- the metatables ----

int ViewIndex(lua_State* L) {
    // Upvalue 4 maps each field name to its list entry: one hash look-up.
    lua_pushvalue(L, 2);
    // Swaps the copied key for the entry stored under it, or for nil. Nil is no userdata, so the
    // test below gets a null pointer and an unknown name falls through to the error.
    lua_rawget(L, lua_upvalueindex(4));
    if (const ViewField* field = static_cast<const ViewField*>(lua_touserdata(L, -1))) {
        // The entry comes off first, so the getter starts with just the two call arguments on the
        // stack.
        lua_pop(L, 1);
        // A getter has to push at least one value on every path, early returns included, since
        // return 1 hands Lua whatever is on top. One that pushed nothing would give the script its
        // own key back.
        field->get(L, *static_cast<Session*>(lua_touserdata(L, lua_upvalueindex(1))));
        return 1;
    }
    const char* view = lua_tostring(L, lua_upvalueindex(3));
    // Only a real string is converted. lua_tostring would turn a number key into a string in place
    // and give null for a table or a boolean, which must not reach the %s below.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    lua_pushfstring(L, "%s has no field '%s' (docs/SCRIPTING.md lists the view's fields)", view, key);
    // A misspelt field stops the script with a message where a plain table would quietly yield
    // nil. lua_error does not come back; the return only gives the function its value.
    return lua_error(L);
}

// Lua calls this when a script assigns to a key the view's table does not hold. The message is
// upvalue 1, built once by MakeView, so nothing has to be formatted here.
int ViewNewIndex(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return lua_error(L);
}

// Upvalue 2 is the table of primitives, keyed by name. A name it holds gives its value, and any
// other raises an error that quotes the key.
int ActionsIndex(lua_State* L) {
    Session* s = static_cast<Session*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    if (!lua_isnil(L, -1)) {
        // The count goes up when the primitive is fetched, not when it is called. A script that
        // stores the function in a local and calls it five times adds one, while writing it out
        // through g five times adds five.
        ++s->actionCounter;
        return 1;
    }
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    lua_pushfstring(L, "g has no primitive '%s' (docs/SCRIPTING.md lists them)", key);
    return lua_error(L);
}

// Turns the table at index into a view and leaves the stack as it found it. Lua consults __index
// and __newindex only for keys the table itself lacks, so the table has to stay empty. The session
// and the field list are kept as bare pointers that Lua does not own: both must outlive the table,
// and the list must not grow or move.
void MakeView(lua_State* L, int index, Session* session, const char* name, const ViewFields& fields) {
    // A negative index counts from the top and would point elsewhere after the pushes below, so it
    // is made absolute: with three values on the stack, -1 becomes 3. Pseudo-indices such as the
    // registry are not stack positions and stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + 1 + index;
    lua_createtable(L, 0, 2);
    lua_pushlightuserdata(L, session);
    lua_pushlightuserdata(L, const_cast<ViewFields*>(&fields));
    lua_pushstring(L, name);
    // This table becomes upvalue 4, the map from field name to entry. It is filled once here, so a
    // read costs one look-up however long the list is. If a name stood in the list twice, the
    // later entry would win.
    lua_createtable(L, 0, static_cast<int>(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        lua_pushlightuserdata(L, const_cast<ViewField*>(&fields[i]));
        lua_setfield(L, -2, fields[i].name);
    }
    // Takes the four values pushed above off the stack as upvalues 1 to 4, in the order they were
    // pushed: session, list, name, map. ViewIndex reads them by number, so reordering the pushes
    // means changing it as well.
    lua_pushcclosure(L, &ViewIndex, 4);
    lua_setfield(L, -2, "__index");
    lua_pushfstring(L, "%s is read-only (the game's actions are g's)", name);
    lua_pushcclosure(L, &ViewNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, index);
}

// ---- the field lists ----

const ViewFields& ScreenViewFields() {
    // Built at the first call and kept for the life of the program, which gives MakeView the
    // stable addresses it needs. landscape and narrow share the 1.15 ratio and so exclude each
    // other: a view 290 wide and 250 high is over 287.5, hence landscape and not narrow, though
    // its width is under 300.
    static const ViewFields f = {
        {"id", [](lua_State* L, Session& s) { S(L, s.screen); }},
        {"w", [](lua_State* L, Session& s) { N(L, s.viewW); }},
        {"h", [](lua_State* L, Session& s) { N(L, s.viewH); }},
        {"short", [](lua_State* L, Session& s) { B(L, s.viewH <= 560); }},
        {"landscape", [](lua_State* L, Session& s) { B(L, s.viewW > s.viewH * 1.15); }},
        {"fit", [](lua_State* L, Session& s) { N(L, s.cardFit.fit); }},
        {"card_width", [](lua_State* L, Session& s) { N(L, s.cardFit.cardWidth); }},
        {"button_width", [](lua_State* L, Session& s) { N(L, s.cardFit.buttonWidth); }},
        {"side", [](lua_State* L, Session& s) { B(L, s.cardFit.side); }},
        {"narrow", [](lua_State* L, Session& s) { B(L, s.viewW < 300 && s.viewW <= s.viewH * 1.15); }},
        {"keyboard", [](lua_State* L, Session& s) { B(L, s.keysInUse); }},
        {"pad", [](lua_State* L, Session& s) {
             // The start argument nivo.pad set to "1" makes the scripts act as if a pad were in
             // use, even when none has been touched.
             auto it = s.spec.gameArgs.find("nivo.pad");
             B(L, s.padInUse || (it != s.spec.gameArgs.end() && it->second == "1"));
         }},
        {"mobile", [](lua_State* L, Session&) { B(L, false); }},
        {"always_synced", [](lua_State* L, Session&) { B(L, false); }},
    };
    return f;
}

// Fields such as day and night read s.sim whether or not a run is live, so a script needs has_game
// to know whether they mean anything. in_run is narrower: it turns false as soon as the run has a
// result, while has_game can still be true. pads_total and pads_left call into the simulation only
// when it is live and give 0 otherwise.
const ViewFields& RunViewFields() {
    static const ViewFields f = {
        {"has_game", [](lua_State* L, Session& s) { B(L, s.simLive); }},
        {"in_run", [](lua_State* L, Session& s) { B(L, s.simLive && s.sim.result == 0); }},
        {"chapter", [](lua_State* L, Session& s) { N(L, s.sim.config.chapter); }},
        {"endless", [](lua_State* L, Session& s) { B(L, s.sim.config.endless); }},
        {"storm", [](lua_State* L, Session& s) { B(L, s.sim.config.storm != 0); }},
        {"deep", [](lua_State* L, Session& s) { B(L, s.sim.config.deep); }},
        {"no_day", [](lua_State* L, Session& s) { B(L, s.sim.params.no_day); }},
        {"lantern", [](lua_State* L, Session& s) { B(L, s.sim.params.lantern); }},
        {"coal", [](lua_State* L, Session& s) { B(L, s.sim.params.coal); }},
        {"phase", [](lua_State* L, Session& s) { S(L, s.sim.phase == 1 ? "night" : "day"); }},
        {"day", [](lua_State* L, Session& s) { N(L, s.sim.day); }},
        {"night", [](lua_State* L, Session& s) { N(L, s.sim.night); }},
        {"nights", [](lua_State* L, Session& s) { N(L, s.sim.counters.nights); }},
        {"rescued", [](lua_State* L, Session& s) { N(L, s.sim.counters.rescued); }},
        {"survivors", [](lua_State* L, Session& s) { N(L, static_cast<double>(s.sim.survivors.size())); }},
        {"home", [](lua_State* L, Session& s) {
             int32_t n = 0;
             // Each comparison adds 1 or 0, so this counts the survivors in any of the four listed
             // states. A new state that should count as home has to be added here.
             for (const Survivor& v : s.sim.survivors)
                 n += v.state == SurvivorState::to_hut || v.state == SurvivorState::inside ||
                      v.state == SurvivorState::to_seat || v.state == SurvivorState::worker;
             N(L, n);
         }},
        {"gifts", [](lua_State* L, Session& s) {
             int32_t n = 0;
             for (uint8_t p : s.perks) n += p != 0;
             N(L, n);
         }},
        {"pads_total", [](lua_State* L, Session& s) { N(L, s.simLive ? s.sim.PadsTotal() : 0); }},
        {"pads_left", [](lua_State* L, Session& s) { N(L, s.simLive ? s.sim.PadsLeft() : 0); }},
        {"deliveries", [](lua_State* L, Session& s) { N(L, s.sim.deliveries); }},
        {"stack", [](lua_State* L, Session& s) { N(L, s.sim.player.stack); }},
        {"boat_survivor", [](lua_State* L, Session& s) {
             // A negative value has to leave here, because the cast to size_t below would turn it
             // into a huge number and the remainder would pick an arbitrary name.
             if (!s.sim.boat_pending || s.sim.boat_value < 0) return lua_pushnil(L);
             const GameData& d = CurrentData();
             // Endless play has no chapter of its own. The -1 fails the range test below and sends
             // it to the pooled names.
             const int32_t c = s.sim.config.endless ? -1 : s.sim.config.chapter;
             const char* name = nullptr;
             if (c >= 0 && static_cast<size_t>(c) < d.survivor_names.size() && !d.survivor_names[static_cast<size_t>(c)].empty()) {
                 const auto& names = d.survivor_names[static_cast<size_t>(c)];
                 // The remainder wraps the value round the chapter's list: value 7 with five names
                 // gives index 2. The test above has ruled out an empty list, which would mean
                 // dividing by zero.
                 name = names[static_cast<size_t>(s.sim.boat_value) % names.size()];
             } else {
                 // Joins the chapters' lists in order and picks from the whole. This serves
                 // endless play, and also a chapter that has no list or an empty one. If there are
                 // no names at all, name stays null and the field reads nil.
                 std::vector<const char*> all;
                 for (const auto& list : d.survivor_names) all.insert(all.end(), list.begin(), list.end());
                 if (!all.empty()) name = all[static_cast<size_t>(s.sim.boat_value) % all.size()];
             }
             S(L, name);
         }},
        {"next_tool", [](lua_State* L, Session& s) {
             int32_t survivor = -1, tool = 0;
             if (s.sim.boat_pending) tool = s.sim.boat_value;
             (void)survivor;
             // Values other than 1, 2 and 4 give nil, as does having no boat pending, which leaves
             // tool at 0.
             S(L, tool == 1 ? "axes" : tool == 2 ? "coats" : tool == 4 ? "sledges" : nullptr);
         }},
        {"relight_used", [](lua_State* L, Session& s) { B(L, s.relightUsed); }},
        {"tool", [](lua_State* L, Session& s) { N(L, s.sim.config.tool); }},
        {"tool_level", [](lua_State* L, Session& s) {
             const int32_t t = s.sim.config.tool;
             // The level comes from the save, for the tool the run was set up with. A tool number
             // outside 0 to 4 reads as level 0 and never indexes the kit.
             N(L, t >= 0 && t < 5 ? s.save.kit[static_cast<size_t>(t)] : 0);
         }},
        {"spring", [](lua_State* L, Session& s) { B(L, s.sim.spring); }},
        {"challenge_on", [](lua_State* L, Session& s) { B(L, s.challengeOn); }},
        {"bitten", [](lua_State* L, Session& s) { N(L, s.sim.counters.bitten); }},
        {"raids", [](lua_State* L, Session& s) { N(L, s.sim.counters.raids); }},
        {"plunges", [](lua_State* L, Session& s) { N(L, s.sim.counters.plunges); }},
        {"lantern_out", [](lua_State* L, Session& s) { N(L, s.sim.counters.lantern_out); }},
        {"buried", [](lua_State* L, Session& s) { N(L, s.sim.counters.buried); }},
        {"storm_freezes", [](lua_State* L, Session& s) { N(L, s.sim.counters.frozen); }},
        {"goal", [](lua_State* L, Session& s) { NameOr(L, RunNights(s).goals, s.sim.goal); }},
        {"goal_target", [](lua_State* L, Session& s) { N(L, s.sim.goal_target); }},
        {"goal_result", [](lua_State* L, Session& s) {
             // Three answers: nil while the result is negative, "missed" for 0 and "met" for
             // anything above.
             if (s.sim.goal_result < 0) lua_pushnil(L);
             else S(L, s.sim.goal_result == 0 ? "missed" : "met");
         }},
        {"goals_met", [](lua_State* L, Session& s) { N(L, s.sim.goals_met); }},
        {"goals_set", [](lua_State* L, Session& s) { N(L, s.sim.goals_set); }},
        {"boons", [](lua_State* L, Session& s) {
             const auto& boons = RunNights(s).boons;
             lua_createtable(L, static_cast<int>(s.sim.boons_taken.size()), 0);
             int k = 0;
             for (int32_t b : s.sim.boons_taken) {
                 // Counts up even when NameOr pushes nil, so a boon the data doesn't know leaves a
                 // gap and the others keep their place in the order taken.
                 ++k;
                 NameOr(L, boons, b);
                 lua_rawseti(L, -2, k);
             }
         }},
        {"offer", [](lua_State* L, Session& s) {
             // The table is pushed before the early return, so a script gets an empty table when
             // no boon is pending and can index it without testing for nil first.
             lua_createtable(L, 3, 0);
             if (!s.sim.boon_pending) return;
             const auto& boons = RunNights(s).boons;
             for (int k = 0; k < 3; ++k) {
                 NameOr(L, boons, s.sim.boon_offer[static_cast<size_t>(k)]);
                 lua_rawseti(L, -2, k + 1);
             }
         }},
        {"boon_pending", [](lua_State* L, Session& s) { B(L, s.sim.boon_pending); }},
        {"hardship", [](lua_State* L, Session& s) { NameOr(L, RunNights(s).hardships, s.sim.hardship); }},
        {"hard_next", [](lua_State* L, Session& s) { NameOr(L, RunNights(s).hardships, s.sim.hard_next); }},
        {"trophies", [](lua_State* L, Session& s) {
             lua_createtable(L, static_cast<int>(s.runTrophies.size()), 0);
             int k = 0;
             for (const Session::RunTrophy& t : s.runTrophies) {
                 // One table per trophy. Each lua_setfield pops the value just pushed, so the row
                 // is on top again when lua_rawseti stores it in the outer list and pops it.
                 lua_createtable(L, 0, 4);
                 S(L, t.title);
                 lua_setfield(L, -2, "title");
                 S(L, t.sub);
                 lua_setfield(L, -2, "sub");
                 N(L, t.tier);
                 lua_setfield(L, -2, "tier");
                 S(L, Ui::IconNameOf(t.icon));
                 lua_setfield(L, -2, "icon");
                 lua_rawseti(L, -2, ++k);
             }
         }},
    };
    return f;
}

// Reads what the end card holds. Its stars are a bit set, and the script gets the number of set
// bits: a value of 5 (binary 101) counts as two stars.
const ViewFields& ResultViewFields() {
    static const ViewFields f = {
        {"shown", [](lua_State* L, Session& s) { B(L, s.endCard.shown); }},
        {"win", [](lua_State* L, Session& s) { B(L, s.endCard.won); }},
        {"embers", [](lua_State* L, Session& s) { N(L, s.endCard.embers); }},
        {"stars", [](lua_State* L, Session& s) { N(L, Bits(s.endCard.stars)); }},
        // The run end keeps no record of the chapter's stars before the run yet.
        {"stars_before", [](lua_State* L, Session&) { N(L, 0); }},
        {"storm", [](lua_State* L, Session& s) { N(L, s.endCard.stormReward); }},
        {"frost", [](lua_State* L, Session& s) { B(L, s.endCard.deepFirst); }},
        {"unlocked", [](lua_State* L, Session& s) { S(L, s.endCard.text); }},
        {"doubled", [](lua_State* L, Session& s) { B(L, s.ResultDoubled()); }},
        {"endless_opened", [](lua_State* L, Session& s) { B(L, s.endlessOpenedNotice); }},
        {"coats", [](lua_State* L, Session& s) { PushNames(L, s.endCard.coats, false); }},
        {"auras", [](lua_State* L, Session& s) { PushNames(L, s.endCard.looks, true); }},
    };
    return f;
}

namespace {
// The newest plan is the last one in the list, or null before there is one. The pointer leads into
// the vector, so it must not be kept past a change to the plans; the getters use it at once.
const BonusRounds::Plan* CurrentPlan(Session& s) { return s.rescue.bonusPlans.empty() ? nullptr : &s.rescue.bonusPlans.back(); }
// A rescue round is playing or its result card is up.
bool HasRound(Session& s) { return s.rescue.roundActive && (s.mode == 4 || s.mode == 5); }
}  // namespace

// Fields that read the round go through HasRound and fall back to false or an empty text, so an
// earlier round's result does not show once its card is gone. Those that read the plan go through
// CurrentPlan and must cope with null. done needs at least one plan, which keeps it false before
// the first round.
const ViewFields& BonusViewFields() {
    static const ViewFields f = {
        {"active", [](lua_State* L, Session& s) { B(L, s.rescue.roundActive); }},
        {"type", [](lua_State* L, Session& s) {
             const BonusRounds::Plan* p = CurrentPlan(s);
             // Without a plan the kind counts as 1, so the field reads "run" and never nil. Kinds
             // other than 0, 2 and 3 read the same.
             const int32_t k = p ? p->kind : 1;
             S(L, k == 0 ? "pins" : k == 2 ? "bath" : k == 3 ? "nails" : "run");
         }},
        {"done", [](lua_State* L, Session& s) { B(L, !s.rescue.roundActive && !s.rescue.bonusPlans.empty()); }},
        {"success", [](lua_State* L, Session& s) { B(L, HasRound(s) && s.rescue.round.has_result && s.rescue.round.won); }},
        {"msg", [](lua_State* L, Session& s) { S(L, HasRound(s) ? s.rescue.round.result_text.c_str() : ""); }},
        {"why", [](lua_State* L, Session& s) { S(L, HasRound(s) ? s.rescue.round.outcome.c_str() : ""); }},
        {"logs", [](lua_State* L, Session& s) {
             const BonusRounds::Plan* p = CurrentPlan(s);
             N(L, p ? p->logs : 0);
         }},
        // A clock that ran out leaves the survivor frozen.
        {"timed_out", [](lua_State* L, Session& s) {
             B(L, HasRound(s) && s.rescue.round.has_result && !s.rescue.round.won && s.rescue.round.outcome == "frozen");
         }},
        {"surv", [](lua_State* L, Session& s) { N(L, HasRound(s) ? s.rescue.round.plan.survivor : s.rescueSurvivor); }},
        {"plan_perk", [](lua_State* L, Session& s) {
             const BonusRounds::Plan* p = CurrentPlan(s);
             const int32_t g = p ? p->gift : 0;
             // Gift numbers 1 to 4 have names. A plan without a gift, or no plan at all, gives
             // nil.
             S(L, g == 1 ? "coat" : g == 2 ? "axe" : g == 3 ? "coals" : g == 4 ? "shoes" : nullptr);
         }},
        {"daily_got", [](lua_State* L, Session& s) { N(L, s.dailyGot); }},
        {"daily_doubled", [](lua_State* L, Session& s) { B(L, s.dailyDoubled); }},
        {"restart_shown", [](lua_State* L, Session& s) {
             const BonusRounds::Plan* p = CurrentPlan(s);
             // The restart is offered only while a bath is being played and hasn't ended. A
             // pending advert, an open screen or capture mode hides it, so it can't appear over
             // any of them.
             B(L, s.mode == 4 && s.rescue.roundActive && p && s.rescue.round.kind == BonusRounds::kBath && !s.rescue.round.ended && !s.adService.adPending &&
                      s.screen.empty() && !s.captureOn);
         }},
        // The bath's water stands still: it needs a new channel or a fresh start.
        {"stuck", [](lua_State* L, Session& s) {
             B(L, s.rescue.roundActive && s.rescue.round.kind == BonusRounds::kBath && !s.rescue.round.ended && s.rescue.round.bath.flowing &&
                      s.rescue.round.still_time > 1.5);
         }},
        {"insta_shown", [](lua_State* L, Session& s) {
             // Needs a round with a survivor at stake, which a number of 0 or more stands for.
             // Unlike restart_shown it holds for any kind of round.
             B(L, s.mode == 4 && s.rescue.roundActive && s.rescue.round.plan.survivor >= 0 && !s.adService.adPending && s.screen.empty() &&
                      !s.captureOn);
         }},
        {"cost", [](lua_State* L, Session& s) { N(L, s.rescue.RescueCost()); }},
    };
    return f;
}

// Some fields correct a stored value as it is read and leave the save alone. streak_now is one:
// with daily_last at 9 the streak still stands on day 10, when today's round can extend it, but
// reads 0 on day 11, while daily_streak keeps giving the stored number.
const ViewFields& SaveViewFields() {
    static const ViewFields f = {
        {"embers", [](lua_State* L, Session& s) { N(L, s.save.embers); }},
        {"stats_off", [](lua_State* L, Session& s) { B(L, s.save.stats_off); }},
        {"head_off", [](lua_State* L, Session& s) { B(L, s.save.upgrades_off); }},
        {"head_starts_owned", [](lua_State* L, Session& s) {
             bool any = false;
             for (int32_t l : s.save.level) any = any || l > 0;
             B(L, any);
         }},
        {"deep_on", [](lua_State* L, Session& s) { B(L, s.save.deep_on); }},
        {"deep", [](lua_State* L, Session& s) {
             bool full = false;
             for (int c = 0; c < 8; ++c) full = full || (s.save.stars[static_cast<size_t>(c)] & 7) == 7;
             // Asks for three things at once: the switch is on, the chapter at index 7 has been
             // won, and at least one of the eight chapters has all three low star bits set. Stars
             // of 7 pass the mask and 5 (binary 101) do not. deep_open asks for the win alone.
             B(L, s.save.deep_on && s.save.valley_wins[7] > 0 && full);
         }},
        {"deep_open", [](lua_State* L, Session& s) { B(L, s.save.valley_wins[7] > 0); }},
        {"endless_unlocked", [](lua_State* L, Session& s) { B(L, s.save.valley_wins[0] > 0); }},
        {"endless_best", [](lua_State* L, Session& s) { N(L, s.save.endless_best); }},
        {"kept_night", [](lua_State* L, Session& s) { N(L, s.endlessHeader.ok ? std::max(1, s.endlessHeader.night) : 0); }},
        {"kept_people", [](lua_State* L, Session& s) { N(L, s.endlessHeader.people); }},
        {"daily_streak", [](lua_State* L, Session& s) { N(L, s.save.daily_streak); }},
        {"kept_last", [](lua_State* L, Session& s) {
             // The answer is a chapter index, so 0 is a real chapter and "none" has to be -1. A
             // win in either of the first two chapters turns it to -1, even if the first chapter's
             // header is still good.
             N(L, s.save.valley_wins[0] == 0 && s.save.valley_wins[1] == 0 && s.chapterHeaders[0].ok ? 0 : -1);
         }},
        {"kept_last_day", [](lua_State* L, Session& s) { N(L, std::max(1, s.chapterHeaders[0].day)); }},
        {"gift_next", [](lua_State* L, Session& s) {
             const auto& gifts = NewestScripts().rescues.gifts;
             const int32_t i = s.save.gifts;
             // The save's gifts value doubles as the index of the next entry. Once it has run past
             // the list there is nothing left to announce, and the field reads 0.
             N(L, i >= 0 && static_cast<size_t>(i) < gifts.size() ? gifts[static_cast<size_t>(i)] : 0);
         }},
        {"gifts", [](lua_State* L, Session& s) { N(L, s.save.gifts); }},
        {"endless_goals", [](lua_State* L, Session& s) { N(L, s.save.endless_goals); }},
        {"endless_new", [](lua_State* L, Session& s) { B(L, s.save.valley_wins[0] > 0 && (s.save.endless_seen & 2) == 0); }},
        {"daily_best", [](lua_State* L, Session& s) { N(L, s.save.daily_best); }},
        {"daily_done", [](lua_State* L, Session& s) { B(L, s.save.daily_last == s.Today()); }},
        {"streak_now", [](lua_State* L, Session& s) { N(L, s.save.daily_last < s.Today() - 1 ? 0 : s.save.daily_streak); }},
        {"storm_open", [](lua_State* L, Session& s) { B(L, s.save.StoryChaptersWon() >= StormThreshold()); }},
        {"storm_done", [](lua_State* L, Session& s) { B(L, s.save.storm_won == Week(s.Today())); }},
        {"chapters_done", [](lua_State* L, Session& s) { N(L, s.save.StoryChaptersWon()); }},
        {"ready_upgrades", [](lua_State* L, Session& s) {
             // Works on a copy of the purse and buys in the order offered, stopping at the first
             // price it can't meet, even if a later one is lower. With 100 embers and offers of
             // 30, 50 and 40, the first two leave 20, the third fails, and the answer is 2.
             int64_t embers = s.save.embers;
             int32_t n = 0;
             for (int32_t cost : s.save.UpgradeOffers()) {
                 if (cost > embers) break;
                 embers -= cost;
                 ++n;
             }
             N(L, n);
         }},
        {"trophies_ready", [](lua_State* L, Session& s) {
             // Feats earned but not yet claimed, in the low 16 bits, plus the milestones ready to
             // claim. Feats of binary 0111 with 0001 claimed leave 0110, which counts 2.
             N(L, Bits(s.save.feats & ~s.save.feats_claimed & 0xFFFF) + s.save.MissionsReady());
         }},
        {"trophies_earned", [](lua_State* L, Session& s) { N(L, s.save.MissionTier() + Bits(s.save.feats & 0xFFFF)); }},
        {"trophies_total", [](lua_State* L, Session&) { N(L, 44); }},
        {"tot_rescued", [](lua_State* L, Session& s) { N(L, s.save.total_rescued); }},
        {"tot_built", [](lua_State* L, Session& s) { N(L, s.save.total_built); }},
        {"tot_nights", [](lua_State* L, Session& s) { N(L, s.save.total_nights); }},
        {"tot_chopped", [](lua_State* L, Session& s) { N(L, s.save.total_chopped); }},
        {"next_chapter", [](lua_State* L, Session& s) { N(L, s.save.FirstOpenUnwon()); }},
        {"baths3", [](lua_State* L, Session& s) { N(L, s.save.baths3); }},
        {"pin_wins", [](lua_State* L, Session& s) { N(L, s.save.pin_wins); }},
        {"free_left", [](lua_State* L, Session& s) {
             // The used count belongs to free_day. On any other day it is taken as 0, so the
             // allowance is full again without the save having to be reset: 3 a day with 2 used
             // leaves 1 today and 3 tomorrow.
             const int32_t used = s.save.free_day == s.Today() ? s.save.free_used : 0;
             N(L, LiveFreeEmbers().per_day - used);
         }},
        {"days_left", [](lua_State* L, Session& s) { N(L, 7 - (s.Today() + 3) % 7); }},
        {"coat", [](lua_State* L, Session& s) { N(L, s.save.coat); }},
        {"hat", [](lua_State* L, Session& s) { N(L, s.save.hat); }},
        {"aura", [](lua_State* L, Session& s) { N(L, s.save.aura); }},
        {"total_stars", [](lua_State* L, Session& s) { N(L, s.save.TotalStars()); }},
        {"gated", [](lua_State* L, Session& s) { N(L, s.save.NextStoryChapter()); }},
        {"kit_any", [](lua_State* L, Session& s) {
             bool any = false;
             // True as soon as one entry of the kit has a level above 0.
             for (int32_t l : s.save.kit) any = any || l > 0;
             B(L, any);
         }},
        {"storm", [](lua_State* L, Session& s) {
             // The call runs on a copy, so anything it changes in that object does not reach the
             // session's save merely because a script read a field.
             NivoSave copy = s.save;
             const WeeklyStormInfo w = copy.WeeklyStorm(s.Today());
             lua_createtable(L, 0, 3);
             N(L, w.chapter);
             lua_setfield(L, -2, "chapter");
             N(L, w.reward);
             lua_setfield(L, -2, "reward");
             // Three plain numbers in a fixed order: the two hardships first, then the boon in
             // slot 3. They are indices, not the names the run view gives, so a script has to know
             // which slot holds which kind.
             lua_createtable(L, 3, 0);
             N(L, w.hardships[0]);
             lua_rawseti(L, -2, 1);
             N(L, w.hardships[1]);
             lua_rawseti(L, -2, 2);
             N(L, w.boon);
             lua_rawseti(L, -2, 3);
             lua_setfield(L, -2, "mods");
         }},
    };
    return f;
}

// ready and left share the 5 second mark and must change together. After 3.2 seconds left rounds
// 1.8 up to 2. It reaches 0 at 5 seconds, the moment ready turns true, so the countdown never
// shows 0 early.
const ViewFields& AdViewFields() {
    static const ViewFields f = {
        {"active", [](lua_State* L, Session& s) { B(L, s.adService.adPending); }},
        {"placement", [](lua_State* L, Session& s) { S(L, s.adService.adPlacement); }},
        {"ready", [](lua_State* L, Session& s) { B(L, s.adElapsed >= 5); }},
        {"left", [](lua_State* L, Session& s) { N(L, std::max(0.0, std::ceil(5 - s.adElapsed))); }},
        {"end_plain", [](lua_State* L, Session& s) { B(L, s.adEndPlain); }},
    };
    return f;
}

const ViewFields& StoreViewFields() {
    static const ViewFields f = {
        {"privacy_required", [](lua_State* L, Session&) {
             const Vorn::Ads& a = Vorn::Ads::Instance();
             // Both hooks are tested for being set before the first one is called. The order
             // matters, because calling an empty function object would throw.
             B(L, a.privacyOptionsRequired && a.showPrivacyOptions && a.privacyOptionsRequired());
         }},
        {"can_review", [](lua_State* L, Session& s) { B(L, Vorn::Store::Instance().requestReview && !s.captureOn); }},
        {"can_rate", [](lua_State* L, Session& s) { B(L, Vorn::Store::Instance().openRatingPage && !s.captureOn); }},
    };
    return f;
}

const ViewFields& RemindViewFields() {
    static const ViewFields f = {
        {"available", [](lua_State* L, Session&) { B(L, Vorn::Notify::Available()); }},
        {"on", [](lua_State* L, Session& s) {
             // Reminders count as on only if the player has been asked, has not switched them off
             // and the system grants permission. Withdrawing the permission in the system
             // therefore turns this false with no change to the save.
             B(L, Vorn::Notify::Available() && s.save.remind_asked && !s.save.remind_off &&
                      Vorn::Notify::GetPermission() == Vorn::Notify::Granted);
         }},
        {"askable", [](lua_State* L, Session& s) {
             // Only an outright denial blocks the question, so an undecided or already granted
             // permission still allows it. This can't be true together with on, since the two need
             // opposite values of remind_asked.
             B(L, Vorn::Notify::Available() && !s.save.remind_asked && !s.captureOn &&
                      Vorn::Notify::GetPermission() != Vorn::Notify::Denied);
         }},
    };
    return f;
}

const ViewFields& SocialViewFields() {
    // The cast is spelled out because a hook that converts to bool only explicitly would not pass
    // as a plain argument to B.
    static const ViewFields f = {
        {"available", [](lua_State* L, Session&) { B(L, static_cast<bool>(Vorn::Online::Social::Instance().show)); }},
        {"service", [](lua_State* L, Session&) { S(L, Vorn::Online::Social::Instance().serviceName); }},
    };
    return f;
}

namespace {
// The result indexes boardState and boardRows, so it is held to 0 or 1 whatever the tab says. 0 is
// the weekly board and 1 the all-time one, as OwnRank shows.
int32_t Scope(Session& s) { return std::clamp(s.boardTab, 0, 1); }
}  // namespace

// Leaves one new table on top of the stack. The row doesn't know whose it is, so the caller says
// so through you.
void PushRow(lua_State* L, const BoardRow& row, bool you) {
    lua_createtable(L, 0, 5);
    N(L, row.rank);
    lua_setfield(L, -2, "rank");
    N(L, row.nights);
    lua_setfield(L, -2, "nights");
    N(L, row.people);
    lua_setfield(L, -2, "people");
    B(L, you);
    lua_setfield(L, -2, "you");
    S(L, row.name);
    lua_setfield(L, -2, "name");
}

namespace {
int32_t OwnRank(Session& s) { return Scope(s) == 0 ? s.save.board_week_rank : s.save.board_all_rank; }
}  // namespace

const ViewFields& BoardViewFields() {
    static const ViewFields f = {
        {"available", [](lua_State* L, Session& s) { B(L, !s.captureOn && kBoardUrl[0] != '\0'); }},
        {"on", [](lua_State* L, Session& s) { B(L, BoardOn(s)); }},
        {"scope", [](lua_State* L, Session& s) { N(L, Scope(s)); }},
        {"state", [](lua_State* L, Session& s) {
             // Comes before the stored state, so a board that is switched off reads "offline" even
             // if rows were loaded earlier.
             if (!BoardOn(s)) return S(L, "offline");
             const int32_t st = s.boardState[static_cast<size_t>(Scope(s))];
             // State 3 also reads "offline", so a script can't tell it from a board that is
             // switched off by this field alone. Numbers other than 1, 2 and 3 read "idle".
             S(L, st == 2 ? "ready" : st == 1 ? "loading" : st == 3 ? "offline" : "idle");
         }},
        {"count", [](lua_State* L, Session& s) { N(L, static_cast<double>(s.boardRows[static_cast<size_t>(Scope(s))].size())); }},
        {"players", [](lua_State* L, Session& s) { N(L, static_cast<double>(s.boardRows[static_cast<size_t>(Scope(s))].size())); }},
        {"left", [](lua_State* L, Session& s) {
             const int64_t now = static_cast<int64_t>(std::time(nullptr));
             // Seconds until the stored end of the week, held at 0 once it has passed.
             N(L, static_cast<double>(std::max<int64_t>(0, s.save.board_week_ends - now)));
         }},
        {"week_rank", [](lua_State* L, Session& s) {
             const int64_t now = static_cast<int64_t>(std::time(nullptr));
             // The saved rank belongs to the week it was given in. When that week's end has passed
             // it reads 0, though the save still holds the old number.
             N(L, BoardOn(s) && s.save.board_week_ends > now ? s.save.board_week_rank : 0);
         }},
        {"all_rank", [](lua_State* L, Session& s) { N(L, BoardOn(s) ? s.save.board_all_rank : 0); }},
        {"name", [](lua_State* L, Session&) { S(L, "Camper"); }},
        {"you", [](lua_State* L, Session& s) {
             const int32_t rank = OwnRank(s);
             // Finds the player's row by rank among the rows held for the current tab. It gives
             // nil when the board is off, when there is no rank yet, or when the rank is not among
             // those rows, so scripts must allow for a ranked player without a row.
             if (BoardOn(s) && rank > 0)
                 for (const BoardRow& r : s.boardRows[static_cast<size_t>(Scope(s))])
                     if (r.rank == rank) return PushRow(L, r, true);
             lua_pushnil(L);
         }},
    };
    return f;
}

// Every field reads the user's settings directly, so a change made on the settings screen shows at
// the script's next read.
const ViewFields& PrefsViewFields() {
    static const ViewFields f = {
        {"volume", [](lua_State* L, Session& s) { N(L, s.user.volume); }},
        {"effects", [](lua_State* L, Session& s) { N(L, s.user.effectsVolume); }},
        {"ambience", [](lua_State* L, Session& s) { N(L, s.user.ambienceVolume); }},
        {"music", [](lua_State* L, Session& s) { N(L, s.user.musicVolume); }},
        {"zoom", [](lua_State* L, Session& s) { N(L, s.user.viewZoom); }},
        {"ui_scale", [](lua_State* L, Session& s) { N(L, s.user.uiScale); }},
        {"shake", [](lua_State* L, Session& s) { N(L, s.user.screenShake); }},
        {"reduced", [](lua_State* L, Session& s) { B(L, s.user.reducedEffects); }},
        {"guides", [](lua_State* L, Session& s) { B(L, s.user.guides); }},
        {"vibration", [](lua_State* L, Session& s) { B(L, s.user.vibration); }},
        {"stick", [](lua_State* L, Session& s) { N(L, s.user.touchStick); }},
        {"stick_size", [](lua_State* L, Session& s) { N(L, s.user.touchStickSize); }},
        {"stick_right", [](lua_State* L, Session& s) { B(L, s.user.touchStickRight); }},
    };
    return f;
}

// One list of fields for two members of the Session, so draft and display offer scripts the same
// names and can't drift apart. The argument is a member's name, pasted after "s.", and a field
// added here appears in both views.
#define NIVO_DISPLAY_FIELDS(member)                                                                 \
    {"window_mode", [](lua_State* L, Session& s) { N(L, s.member.mode); }},                        \
        {"window_w", [](lua_State* L, Session& s) { N(L, s.member.width); }},                      \
        {"window_h", [](lua_State* L, Session& s) { N(L, s.member.height); }},                     \
        {"vsync", [](lua_State* L, Session& s) { B(L, s.member.vsync); }},                         \
        {"frame_limit", [](lua_State* L, Session& s) { N(L, s.member.frameLimit); }},              \
        {"brightness", [](lua_State* L, Session& s) { N(L, s.member.brightness); }},

// The settings as edited but not yet applied; the video view gives the live ones. DraftChanged
// weighs the same two members against each other.
const ViewFields& DraftViewFields() {
    static const ViewFields f = {NIVO_DISPLAY_FIELDS(draft)};
    return f;
}

const ViewFields& VideoViewFields() {
    static const ViewFields f = {NIVO_DISPLAY_FIELDS(display)};
    return f;
}
#undef NIVO_DISPLAY_FIELDS

const ViewFields& SettingsViewFields() {
    static const ViewFields f = {
        {"tab", [](lua_State* L, Session& s) { N(L, s.settingsTab); }},
        {"notice", [](lua_State* L, Session& s) { S(L, s.settingsNotice); }},
        {"row_count", [](lua_State* L, Session& s) { N(L, s.settingsRowCount); }},
        {"keep_left", [](lua_State* L, Session& s) {
             // Rounds up, so the countdown shows 8 with 7.7 seconds to go. Past the deadline the
             // value is 0 or negative, and the next line turns it into 0.
             const double left = std::ceil(s.keepDeadline - s.WindowNow());
             N(L, left < 1 ? 0 : left);
         }},
    };
    return f;
}

// These come from the session's own screen state, not from the save, so they tell what is selected
// and not what the player owns.
const ViewFields& HearthViewFields() {
    static const ViewFields f = {
        {"tab", [](lua_State* L, Session& s) { N(L, s.hearthTab); }},
        {"sheet", [](lua_State* L, Session& s) { B(L, s.sheetOpen); }},
        {"sel_kind", [](lua_State* L, Session& s) { N(L, s.hearthKind); }},
        {"sel_i", [](lua_State* L, Session& s) { N(L, s.hearthIndex); }},
        {"notice", [](lua_State* L, Session& s) { S(L, s.hearthNote); }},
    };
    return f;
}

// storm_card is the index, counted from 0, of the storm's card. count is 10 until enough chapters
// are won and 11 from then on, so index 10 exists only once the storm is open. The save view's
// storm_open makes the same comparison and has to stay in step.
const ViewFields& ChaptersViewFields() {
    static const ViewFields f = {
        {"index", [](lua_State* L, Session& s) { N(L, s.pick.chapter); }},
        {"storm_card", [](lua_State* L, Session&) { N(L, 10); }},
        {"count", [](lua_State* L, Session& s) { N(L, s.save.StoryChaptersWon() < StormThreshold() ? 10 : 11); }},
        {"tab", [](lua_State* L, Session& s) { N(L, s.pick.tab); }},
        {"main", [](lua_State* L, Session&) { N(L, 8); }},
    };
    return f;
}

const ViewFields& TrophiesViewFields() {
    static const ViewFields f = {
        {"next_up", [](lua_State* L, Session& s) {
             const auto& missions = NewestScripts().trophies.milestones;
             int best = -1, bestTier = 0, bestStat = 0, bestGoal = 0;
             // Starts below any real fraction, so a milestone with no progress yet, at fraction 0,
             // can still be chosen.
             double bestFrac = -1;
             for (size_t i = 0; i < missions.size(); ++i) {
                 const int32_t stat = s.save.MissionStat(static_cast<int32_t>(i));
                 int tier = -1;
                 // Takes the first goal above the stat as the tier being worked on, which relies
                 // on the goals rising. With a stat of 30 and goals of 10, 25, 50 and 100, tier is
                 // 2, counted from 0, and the fraction is 30 / 50, or 0.6.
                 for (int t = 0; t < 4; ++t)
                     if (missions[i].goals[static_cast<size_t>(t)] > stat) {
                         tier = t;
                         break;
                     }
                 // All four goals are reached, so this milestone has nothing left to aim for.
                 if (tier < 0) continue;
                 const int32_t goal = missions[i].goals[static_cast<size_t>(tier)];
                 const double frac = goal != 0 ? static_cast<double>(stat) / goal : 0;
                 // The milestone nearest to its next goal wins. The strict comparison lets the
                 // earlier one stand on a tie.
                 if (frac > bestFrac) {
                     bestFrac = frac;
                     best = static_cast<int>(i);
                     bestTier = tier;
                     bestStat = stat;
                     bestGoal = goal;
                 }
             }
             // Nil tells the script that every milestone is complete, or that there are none.
             if (best < 0) return lua_pushnil(L);
             lua_createtable(L, 0, 5);
             N(L, best);
             lua_setfield(L, -2, "index");
             N(L, bestTier);
             lua_setfield(L, -2, "tier");
             N(L, bestStat);
             lua_setfield(L, -2, "stat");
             N(L, bestGoal);
             lua_setfield(L, -2, "goal");
             N(L, bestFrac);
             lua_setfield(L, -2, "frac");
         }},
    };
    return f;
}

// ViewList has no entry for this list, so code that walks ViewList won't meet it and has to call
// this function by name.
const ViewFields& VersionViewFields() {
    static const ViewFields f = {
        {"capture", [](lua_State* L, Session& s) { B(L, s.captureOn); }},
        {"draft_changed", [](lua_State* L, Session& s) { B(L, DraftChanged(s.draft, s.display)); }},
        {"version", [](lua_State* L, Session&) { S(L, "0.8.3"); }},
        {"vorn_version", [](lua_State* L, Session&) { S(L, "0.5.0"); }},
    };
    return f;
}

// Pairs each view's name with the function that returns its fields, not with the fields
// themselves, so a list is built only when its function is first called. A new view needs a line
// here to be found by code that walks the list.
const std::vector<ViewEntry>& ViewList() {
    static const std::vector<ViewEntry> list = {
        {"screen", &ScreenViewFields},     {"run", &RunViewFields},       {"result", &ResultViewFields},
        {"bonus", &BonusViewFields},       {"save", &SaveViewFields},     {"ad", &AdViewFields},
        {"store", &StoreViewFields},       {"remind", &RemindViewFields}, {"social", &SocialViewFields},
        {"board", &BoardViewFields},       {"prefs", &PrefsViewFields},   {"draft", &DraftViewFields},
        {"video", &VideoViewFields},       {"settings", &SettingsViewFields}, {"hearth", &HearthViewFields},
        {"chapters", &ChaptersViewFields}, {"trophies", &TrophiesViewFields},
    };
    return list;
}

}  // namespace Nivo::Lua
