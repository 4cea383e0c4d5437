// The meta screens' calls into their UI modules (through the UI gate), and the least forms of the
// menu top bar with its back button and ember counter until the menu chrome arrives.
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

bool Session::MetaCall(const char* module, const std::string& entry, const std::string& label,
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
            if (lua_type(L, -1) == LUA_TSTRING) message = lua_tostring(L, -1);
            throw Lua::Error(Vorn::Scripts::TidyLuaError(message));
        }
        read(L, base + 1);
    });
}

double Session::LayoutBackButton(const std::string&) {
    const double bar = 56;
    UiButton back;
    back.id = "back";
    back.x = insets[3] + 12;
    back.y = insets[0] + 8;
    back.w = 96;
    back.h = bar - 16;
    layout.push_back(back);
    return insets[0] + bar;
}

Session::Rect Session::EmberCounter() const {
    Rect r;
    r.h = 32;
    r.w = 96;
    r.x = viewW - insets[1] - 12 - r.w;
    r.y = insets[0] + (56 - r.h) / 2;
    return r;
}

void Session::DrawTopBar() {
    using Vorn::Canvas2D::Paint;
    // A plain backdrop stands for the menu frame's until it is drawn there.
    canvas.SetFillStyle(Paint::Solid(Ui::HexColour("E9EFF3")));
    canvas.FillRect(0, 0, viewW, viewH);
    canvas.SetFillStyle(Paint::Solid(Ui::Cream));
    canvas.FillRect(0, 0, viewW, topBarBottom);
    for (const UiButton& b : layout)
        if (b.id == "back") {
            Ui::ButtonLook look;
            look.icon = Ui::IconBack;
            Ui::Button(canvas, b.x, b.y, b.w, b.h, "Back", look);
        }
    const Rect pill = EmberCounter();
    Ui::EmberPill(canvas, pill.x + pill.w, pill.y + pill.h / 2, save.embers, pill.h);
}

}  // namespace Nivo
