// The chapter card, feat chip and hearth questions to ui/menus.lua and ui/hearth.lua, with the
// stand-by answers for when no script set answers.
#include <algorithm>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/UI/MetaResults.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

namespace {

// Asks the menu and hearth scripts for what cards, chips and sheets show, and turns their answer
// tables into plain structs. Each question builds a label for error messages, enters the module
// through CallUiScript, pushes its arguments and lets a Ui::Read function fill the result. A false
// return from CallUiScript means no usable answer, and most questions then fill in a stand-by that
// can still be drawn. An info answer from HearthInfo has the form that the card and sheet
// questions take as input.
std::string Label(const char* entry, int a) { return std::string(entry) + "(" + std::to_string(a) + ")"; }
// Label("card", 2, 5) gives "card(2, 5)".
std::string Label(const char* entry, int a, int b) {
    return std::string(entry) + "(" + std::to_string(a) + ", " + std::to_string(b) + ")";
}

}  // namespace

UiChapterCard UiGate::ChapterCardUi(int32_t chapter) {
    UiChapterCard out;
    const std::string label = Label("chapters.card", chapter);
    const bool ok = CallUiScript("menus", label, [&](Lua::Tables& set, int module) {
        // Starting from a fresh card on each run of the callback keeps fields of an attempt that
        // stopped midway out of the next one.
        out = UiChapterCard{};
        Lua::CallUiTable(
            set, module, "chapters.card", label, "ui/menus.lua",
            [&](lua_State* L) {
                lua_pushnumber(L, chapter);
                // The number returned must match the values pushed, here one, since it tells the
                // call how many arguments lie on the stack.
                return 1;
            },
            [&](const Ui::ScriptResult& r) { Ui::ReadChapterCard(r, out); });
    });
    // The stand-by card is locked and carries the script's error as its line, so the failure can
    // be read on the screen itself.
    if (!ok) {
        out.name = "Script error";
        out.line = lastUiError;
        out.play = "Locked";
        out.playIcon = Ui::IconLock;
        out.eyebrowColor = Ui::Terra;
        out.statusColor = Ui::Muted;
        out.locked = true;
    }
    return out;
}

// The chip's text, icon and two colours are read straight into the four fields of the result; the
// stand-by below sets the same four.
UiChip UiGate::FeatChipUi(int32_t feat) {
    UiChip out;
    const std::string label = Label("trophies.feat", feat);
    const bool ok = CallUiScript("menus", label, [&](Lua::Tables& set, int module) {
        Lua::CallUiTable(
            set, module, "trophies.feat", label, "ui/menus.lua",
            [&](lua_State* L) {
                lua_pushnumber(L, feat);
                return 1;
            },
            [&](const Ui::ScriptResult& r) { Ui::ReadFeatChip(r, out.chip, out.icon, out.fill, out.ink); });
    });
    if (!ok) {
        out.chip = "?";
        out.icon = Ui::IconNone;
        out.fill = Ui::Cream;
        out.ink = Ui::Terra;
    }
    return out;
}

// Unlike the other questions this one ignores the success flag and has no stand-by: if the
// callback never runs, the list stays empty.
std::vector<HItem> UiGate::HearthItems(int32_t tab) {
    std::vector<HItem> out;
    const std::string label = Label("items", tab);
    CallUiScript("hearth", label, [&](Lua::Tables& set, int module) {
        out.clear();
        Lua::CallUiTable(
            set, module, "items", label, "ui/hearth.lua",
            [&](lua_State* L) {
                lua_pushnumber(L, tab);
                return 1;
            },
            [&](const Ui::ScriptResult& r) { Ui::ReadHearthItems(r, out); });
    });
    return out;
}

// An item is known to the script by its kind and its index i, which are the two arguments and also
// the two numbers in the label.
HInfo UiGate::HearthInfo(const HItem& item) {
    HInfo out;
    const std::string label = Label("info", item.kind, item.i);
    const bool ok = CallUiScript("hearth", label, [&](Lua::Tables& set, int module) {
        out = HInfo{};
        Lua::CallUiTable(
            set, module, "info", label, "ui/hearth.lua",
            [&](lua_State* L) {
                lua_pushnumber(L, item.kind);
                lua_pushnumber(L, item.i);
                return 2;
            },
            [&](const Ui::ScriptResult& r) { Ui::ReadHearthInfo(r, out); });
    });
    if (!ok) {
        out.name = "Script error";
        // The error goes into both the description and the lock text, so it is there whichever of
        // the two gets drawn.
        out.desc = out.lockText = lastUiError;
        out.locked = true;
    }
    return out;
}

// The caller supplies info, which goes to the script as a table after kind and i; that makes three
// arguments.
HCardUi UiGate::HearthCardUi(const HItem& item, const HInfo& info) {
    HCardUi out;
    const std::string label = Label("card", item.kind, item.i);
    const bool ok = CallUiScript("hearth", label, [&](Lua::Tables& set, int module) {
        out = HCardUi{};
        Lua::CallUiTable(
            set, module, "card", label, "ui/hearth.lua",
            [&](lua_State* L) {
                lua_pushnumber(L, item.kind);
                lua_pushnumber(L, item.i);
                Ui::PushInfoTable(L, info);
                return 3;
            },
            [&](const Ui::ScriptResult& r) { Ui::ReadHearthCard(r, out); });
    });
    if (!ok) {
        out.chip = "?";
        out.fill = Ui::Cream;
        out.ink = Ui::Terra;
    }
    return out;
}

HSheetUi UiGate::HearthSheetUi(const HItem& item, const HInfo& info) {
    HSheetUi out;
    const std::string label = Label("sheet", item.kind, item.i);
    const bool ok = CallUiScript("hearth", label, [&](Lua::Tables& set, int module) {
        out = HSheetUi{};
        Lua::CallUiTable(
            set, module, "sheet", label, "ui/hearth.lua",
            [&](lua_State* L) {
                lua_pushnumber(L, item.kind);
                lua_pushnumber(L, item.i);
                Ui::PushInfoTable(L, info);
                return 3;
            },
            [&](const Ui::ScriptResult& r) { Ui::ReadHearthSheet(r, out); });
    });
    // The stand-by adds a Close button with the id sheetClose and puts the error in the status, so
    // the sheet isn't left blank.
    if (!ok) {
        Menus::Button close;
        close.id = "sheetClose";
        close.label = "Close";
        close.primary = close.disabled = true;
        close.icon = close.iconOff = Ui::IconNone;
        out.buttons.push_back(std::move(close));
        out.status = lastUiError;
    }
    return out;
}

}  // namespace Nivo
