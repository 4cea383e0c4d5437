// The winter game's title reader over outside text: the input is the body of a title function,
// called through the menus protocol and read into the title record. Every fault must come back
// as Nivo::Lua::Error with the stack as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Screens/RunScreens.h"
#include "Games/Nivo/UI/ScriptResult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Nivo::Lua::Tables set;
    lua_State* L = set.lua.lua_state();
    const std::string body(reinterpret_cast<const char*>(data), size);
    lua_newtable(L);
    if (luaL_loadbuffer(L, body.data(), body.size(), "title") != 0) {
        lua_settop(L, 0);
        return 0;
    }
    lua_setfield(L, -2, "title");
    Nivo::Menus::UiTitle title;
    try {
        Vorn::Scripts::InstructionBudget budget(L, 2000000);
        Nivo::Menus::CallMenusScript(L, 1, 0, "title", "title()", {}, [&](lua_State* S, int at) {
            static const std::string root = "title()";
            lua_pushvalue(S, at);
            const Nivo::Ui::ScriptResult r(S, "ui/menus.lua", &root);
            Nivo::Menus::ReadTitle(r, title);
        });
    } catch (const Nivo::Lua::Error&) {
    }
    if (lua_gettop(L) != 1) __builtin_trap();
    if (title.tiles.size() > 6) __builtin_trap();
    lua_settop(L, 0);
    return 0;
}
