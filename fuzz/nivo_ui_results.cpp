// The winter game's chapter card, hearth and sheet readers over outside text: the input is a
// chunk whose result is read by every reader in turn. Every fault must come back as
// Nivo::Lua::Error, never a crash, an escaping exception of another kind or a runaway read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/UI/MetaResults.h"
#include "Games/Nivo/UI/ScriptResult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sol::state lua;
    // The libraries, limits and switched-off JIT of every game state: the readers meet what the
    // game's own scripts could hand them, on the state the game runs them in.
    Vorn::Scripts::OpenSandbox(lua);
    lua_State* L = lua.lua_state();
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (luaL_loadbuffer(L, body.data(), body.size(), "result") != 0) return 0;
    {
        Vorn::Scripts::InstructionBudget budget(L, 200000);
        if (lua_pcall(L, 0, 1, 0) != 0) return 0;
    }
    if (!lua_istable(L, -1)) return 0;
    const int top = lua_gettop(L);
    const std::string root = "x(1)";
    const std::vector<std::function<void(const Nivo::Ui::ScriptResult&)>> readers = {
        [](const Nivo::Ui::ScriptResult& r) {
            Nivo::UiChapterCard card;
            Nivo::Ui::ReadChapterCard(r, card);
            if (card.art < 0 || card.art > 9 || card.stars < -1 || card.stars > 7) __builtin_trap();
        },
        [](const Nivo::Ui::ScriptResult& r) {
            std::vector<Nivo::HItem> items;
            Nivo::Ui::ReadHearthItems(r, items);
            for (const Nivo::HItem& h : items)
                if (h.kind < 0 || h.kind > 10 || (h.kind == 1 && h.i > 4)) __builtin_trap();
        },
        [](const Nivo::Ui::ScriptResult& r) {
            Nivo::HInfo info;
            Nivo::Ui::ReadHearthInfo(r, info);
            if (info.stats.size() > 8 || info.inside.size() > 8) __builtin_trap();
        },
        [](const Nivo::Ui::ScriptResult& r) {
            Nivo::HCardUi card;
            Nivo::Ui::ReadHearthCard(r, card);
        },
        [](const Nivo::Ui::ScriptResult& r) {
            Nivo::HSheetUi sheet;
            Nivo::Ui::ReadHearthSheet(r, sheet);
            if (sheet.buttons.empty() || sheet.buttons.size() > 2) __builtin_trap();
        },
    };
    for (const auto& read : readers) {
        try {
            const Nivo::Ui::ScriptResult r(L, "ui/hearth.lua", &root);
            read(r);
        } catch (const Nivo::Lua::Error&) {
        }
        lua_settop(L, top);
    }
    return 0;
}
