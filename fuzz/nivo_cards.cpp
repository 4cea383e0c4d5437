// The winter game's card reader over outside text: the input is the body of a card function,
// run on a fresh script set and read into items and buttons. Every fault must come back as
// Nivo::Lua::Error with the stack as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Screens/Menus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Vorn::Canvas2D::Context canvas;  // no faces: every text measures 0
    Nivo::Lua::Tables set;
    for (const char* name : {"title", "eyebrow", "goal", "hint"}) set.ui.styles[name] = Nivo::CardStyle{};
    set.ui.styles["bad"].color = "nosuch";
    lua_State* L = set.lua.lua_state();
    const std::string body(reinterpret_cast<const char*>(data), size);
    lua_newtable(L);
    if (luaL_loadbuffer(L, body.data(), body.size(), "card") != 0) {
        lua_settop(L, 0);
        return 0;
    }
    lua_setfield(L, -2, "x");
    std::vector<Nivo::CardItem> items;
    std::vector<Nivo::Menus::UiBtn> buttons;
    Nivo::UiCardFlags flags;
    Nivo::Menus::CardRead how;
    how.canvas = &canvas;
    how.set = &set;
    how.width = 300;
    try {
        Vorn::Scripts::InstructionBudget budget(L, 2000000);
        Nivo::Menus::CardFromScript(L, 1, 0, "x", how, items, buttons, flags);
    } catch (const Nivo::Lua::Error&) {
    }
    if (lua_gettop(L) != 1) __builtin_trap();
    for (const Nivo::CardItem& item : items)
        if (item.kind < 0 || item.kind > 11 || item.height < 0) __builtin_trap();
    lua_settop(L, 0);
    return 0;
}
