// The meta screens' calls into their UI modules (through the UI gate) and the words of a trophy
// toast.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/Gate.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

// Calls a named script function with the bound view as its first argument, then lets a reader
// check and take the results. The trophy toast and the feat chip are both built on this call:
// their readers throw on a wrong type, and a false return makes them fall back to words or colours
// of their own. Lookup and call failures are thrown as Lua errors inside the gate's callback too.
// The chapter swipe at the end stands apart and uses no script.
bool Session::MetaCall(const char* module, const std::string& entry, const std::string& label,
                       const std::function<int(lua_State*)>& pushArgs, int results,
                       const std::function<void(lua_State*, int first)>& read) {
    return CallUiScript(module, label, [&](Lua::Tables& set, int table) {
        lua_State* L = set.lua.lua_state();
        // Taken before the function is pushed. The call replaces function and arguments with its
        // results, so the first one lands at base + 1.
        const int base = lua_gettop(L);
        Ui::GetPath(L, table, entry);
        if (!lua_isfunction(L, -1)) throw Lua::Error("no function \"" + entry + "\"");
        lua_rawgeti(L, LUA_REGISTRYINDEX, set.viewRef);
        // Must return exactly how many values it pushed, since the view is counted separately in
        // the call. Missing results arrive as nil, which the readers' type checks reject.
        const int args = pushArgs ? pushArgs(L) : 0;
        if (lua_pcall(L, 1 + args, results, 0) != 0) {
            std::string message = "an error";
            // An error value that is not a string keeps the general wording.
            if (lua_type(L, -1) == LUA_TSTRING) message = lua_tostring(L, -1);
            throw Lua::Error(Vorn::Scripts::TidyLuaError(message));
        }
        read(L, base + 1);
    });
}

// A feat of 0 or more selects a feat and milestone is ignored; a negative one selects the
// milestone, whose script also receives the value.
void Session::TrophyToast(int32_t milestone, int32_t value, int32_t feat) {
    static const int featIcons[16] = {12, 22, 24, 14, 28, 29, 16, 7, 3, 27, 9, 15, 7, 20, 11, 8};
    static const int milestoneIcons[7] = {9, 24, 11, 19, 8, 15, 7};
    if (progressGuard) return;
    const TrophyData& data = NewestScripts().trophies;
    const bool isFeat = feat >= 0;
    // Only trophies that exist are announced.
    if (isFeat ? feat >= static_cast<int32_t>(data.feats.size())
               : milestone < 0 || milestone >= static_cast<int32_t>(data.milestones.size()))
        return;
    std::string title, line;
    const bool ok = MetaCall(
        "menus", isFeat ? "toasts.feat" : "toasts.milestone", isFeat ? "toasts.feat" : "toasts.milestone",
        [&](lua_State* L) {
            lua_pushnumber(L, isFeat ? feat : milestone);
            if (isFeat) return 1;
            lua_pushnumber(L, value);
            return 2;
        },
        2,
        [&](lua_State* L, int first) {
            // Both results are checked before either is stored, so a failure leaves no half-filled
            // toast. The strict type test also turns away numbers, which lua_tostring would
            // convert.
            for (int k = 0; k < 2; ++k)
                if (lua_type(L, first + k) != LUA_TSTRING)
                    throw Lua::Error(std::string("ui/menus.lua: toasts ") + (k ? "line" : "title") +
                                     ": expected a string, got " + luaL_typename(L, first + k));
            title = lua_tostring(L, first);
            line = lua_tostring(L, first + 1);
        });
    if (!ok) {
        title = isFeat ? data.feats[static_cast<size_t>(feat)].name : data.milestones[static_cast<size_t>(milestone)].name;
        line.clear();
    }
    // Entries beyond the icon tables share the last icon: feat 20 uses index 15. A feat is already
    // known to be 0 or more here, so it needs only the upper bound.
    const int icon = isFeat ? featIcons[std::min(feat, 15)] : milestoneIcons[std::clamp(milestone, 0, 6)];
    const size_t before = toasts.size();
    PushToast("", title, line, icon);
    // PushToast may drop the toast, and back() would then be an earlier one or not exist. The
    // value is set only if the list grew, with -1 for a feat.
    if (toasts.size() > before) toasts.back().value = isFeat ? -1 : value;
}

Session::UiChip Session::FeatChipUi(int32_t feat) {
    UiChip out;
    const std::string label = "trophies.feat(" + std::to_string(feat) + ")";
    const bool ok = MetaCall(
        "menus", "trophies.feat", "trophies.feat",
        [&](lua_State* L) {
            lua_pushnumber(L, feat);
            return 1;
        },
        1,
        [&](lua_State* L, int) {
            const Lua::Field f = Lua::Field::FromTop(L, "ui/menus.lua", label);
            if (!f.IsTable()) throw Lua::Error("ui/menus.lua: " + label + ": expected a table, got " + f.Describe());
            f.AllowOnly({"chip", "icon", "fill", "ink"});
            // Filled apart and moved out only once every field has passed, so a bad colour cannot
            // leave a partly read chip.
            UiChip chip;
            chip.chip = f.Get("chip").String();
            const Lua::Field icon = f.Get("icon");
            chip.icon = Ui::IconByName(icon.String());
            if (chip.icon < 0) icon.Fail("expected an icon name, got \"" + icon.String() + "\"");
            for (auto [key, into] : {std::pair{"fill", &chip.fill}, std::pair{"ink", &chip.ink}}) {
                const Lua::Field colour = f.Get(key);
                if (!Ui::ColorByName(colour.String(), *into)) colour.Fail("expected a colour, got \"" + colour.String() + "\"");
            }
            out = std::move(chip);
        });
    // A failed call still yields a chip that can be drawn: a question mark, icon 0 and fixed
    // colours.
    if (!ok) {
        out.chip = "?";
        out.icon = 0;
        out.fill = Ui::Cream;
        out.ink = Ui::Terra;
    }
    return out;
}

void Session::PressChapterPlay(int32_t kind, double, double) {
    // A sideways swipe over the cards steps to the neighbouring chapter.
    if (kind == 2 && chapterDrag.active && std::fabs(chapterDrag.offset) > 40) MoveChapter(chapterDrag.offset < 0 ? 1 : -1);
    // Cleared after the offset has been read, whether or not the swipe was long enough. An offset
    // of -55 steps by 1 and 55 by -1, while exactly 40 does not move.
    if (kind == 2) chapterDrag = {};
}

}  // namespace Nivo
