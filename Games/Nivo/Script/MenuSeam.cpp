// The meta screens' calls into their UI modules through the UI gate.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

// Runs one function of a UI script module and hands its results to the caller's reader. The call
// goes through CallUiScript: the function named by entry gets the set's view table first, then
// whatever pushArgs adds. A missing function or a Lua error leaves the callback as a Lua::Error,
// so read sees only the results of a call that succeeded.
bool UiGate::MetaCall(const char* module, const std::string& entry, const std::string& label,
                       const std::function<int(lua_State*)>& pushArgs, int results,
                       const std::function<void(lua_State*, int first)>& read) {
    return CallUiScript(module, label, [&](Lua::Tables& set, int table) {
        lua_State* L = set.lua.lua_state();
        const int base = lua_gettop(L);
        Ui::GetPath(L, table, entry);
        if (!lua_isfunction(L, -1)) throw Lua::Error("no function \"" + entry + "\"");
        lua_rawgeti(L, LUA_REGISTRYINDEX, set.viewRef);
        const int args = pushArgs ? pushArgs(L) : 0;
        if (lua_pcall(L, 1 + args, results, 0) != 0) {
            std::string message = "an error";
            // An error value can be a table or nil, for which lua_tostring may give a null
            // pointer; the default text stands then.
            if (lua_type(L, -1) == LUA_TSTRING) message = lua_tostring(L, -1);
            throw Lua::Error(Vorn::Scripts::TidyLuaError(message));
        }
        read(L, base + 1);
    });
}

}  // namespace Nivo
