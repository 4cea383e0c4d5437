// The winter game's settings readers over outside text: the input is a Lua chunk whose result is
// read once as rows() gives them and once as the tabs list. Every fault must come back as
// Nivo::Lua::Error with the stack as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Session/Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sol::state lua;
    // The libraries, limits and switched-off JIT of every game state: the readers meet what the
    // game's own scripts could hand them, on the state the game runs them in.
    Vorn::Scripts::OpenSandbox(lua);
    lua_State* L = lua.lua_state();
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (luaL_loadbuffer(L, body.data(), body.size(), "rows") != 0) return 0;
    {
        Vorn::Scripts::InstructionBudget budget(L, 2000000);
        if (lua_pcall(L, 0, 1, 0) != 0) return 0;
    }
    const int top = lua_gettop(L);
    std::vector<Nivo::SetRow> rows;
    std::vector<Nivo::UiTabName> tabs;
    try {
        Nivo::ReadSettingsRows(L, "rows(0)", rows);
    } catch (const Nivo::Lua::Error&) {
    }
    lua_settop(L, top);
    try {
        Nivo::ReadSettingsTabs(L, tabs);
    } catch (const Nivo::Lua::Error&) {
    }
    lua_settop(L, top);
    for (const Nivo::SetRow& r : rows)
        if (r.kind < Nivo::SetRow::Stepper || r.kind > Nivo::SetRow::Note) __builtin_trap();
    if (tabs.size() > 8) __builtin_trap();
    return 0;
}
