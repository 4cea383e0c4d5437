// The protocol every ui/menus.lua call follows: a function at a dotted path, called protected
// with g and the arguments, a table insisted on, read by a checking reader, every failure one
// Lua::Error and the stack as it was.
#include <stdexcept>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

Lua::TopGuard::~TopGuard() { lua_settop(L_, top_); }

namespace Menus {

namespace {

int Absolute(lua_State* L, int i) { return i > 0 || i <= LUA_REGISTRYINDEX ? i : lua_gettop(L) + i + 1; }

}  // namespace

void CallMenusScript(lua_State* L, int uiTable, int gTable, const std::string& path, const std::string& description,
                     const std::vector<UiArg>& args, const std::function<void(lua_State*, int)>& read) {
    uiTable = Absolute(L, uiTable);
    gTable = gTable == 0 ? 0 : Absolute(L, gTable);
    const int base = lua_gettop(L);
    Lua::TopGuard guard(L, base);
    Ui::GetPath(L, uiTable, path);
    if (!lua_isfunction(L, -1)) throw Lua::Error("no function \"" + path + "\"");
    if (gTable) lua_pushvalue(L, gTable);
    else lua_pushnil(L);
    for (const UiArg& a : args) {
        if (a.kind == 1) lua_pushboolean(L, a.flag);
        else if (a.kind == 2) lua_pushnumber(L, a.number);
        else if (a.kind == 3) lua_pushlstring(L, a.text.data(), a.text.size());
        else lua_pushnil(L);
    }
    if (lua_pcall(L, 1 + static_cast<int>(args.size()), 1, 0) != 0) {
        std::string message = "an error";
        if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) message = lua_tostring(L, -1);
        throw Lua::Error(Vorn::Scripts::TidyLuaError(message));
    }
    if (!lua_istable(L, -1)) {
        lua_pushvalue(L, -1);
        const std::string got = Lua::Field::FromTop(L, "", "").Describe();
        throw Lua::Error("ui/menus.lua: " + description + ": expected a table, got " + got);
    }
    read(L, lua_gettop(L));
}

std::runtime_error ListError() { return Lua::Error("expected the list of tabs"); }

}  // namespace Menus
}  // namespace Nivo
