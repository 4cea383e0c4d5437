// The settings screen's contract with ui/settings.lua: its tabs and rows read strictly, a row
// stepped through the script, the tab switch, and opening and closing the screen.
#include <algorithm>
#include <iostream>

#include "Engine/Scripting/LuaText.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/SettingsScreen.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

namespace {

// Names the script in error texts, so that a script writer can tell which file returned the bad
// value.
constexpr const char* kFile = "ui/settings.lua";

// An unknown word also returns Stepper, only because something must be returned, so the caller has
// to look at known before using the kind.
SetRow::Kind KindOf(const std::string& word, bool& known) {
    known = true;
    if (word == "stepper") return SetRow::Stepper;
    if (word == "switch") return SetRow::Switch;
    if (word == "primary") return SetRow::Primary;
    if (word == "secondary") return SetRow::Secondary;
    if (word == "note") return SetRow::Note;
    known = false;
    return SetRow::Stepper;
}

// Calls the function on top with n arguments below it, one result; a Lua error becomes a
// Lua::Error with the tidied text.
void Call(lua_State* L, int args) {
    // lua_pcall wants the function pushed first and its arguments above it. It replaces them with
    // a single result, or with the error value when it fails. Lua can raise any value as an error,
    // so a value that is not a string gets a fixed text.
    if (lua_pcall(L, args, 1, 0) != 0) {
        std::string text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "an error";
        throw Lua::Error(Vorn::Scripts::TidyLuaError(std::move(text)));
    }
}

}  // namespace

SetRow SettingsScreen::ReadSettingsRow(const Ui::ScriptResult& r) {
    r.Fields({"id", "label", "hint", "value", "kind", "enabled", "dec", "inc"});
    SetRow row;
    // Only id and label have no fallback. A row of just those two becomes an enabled stepper with
    // empty hint and value and both of its directions open.
    r.String(row.id, "id");
    r.String(row.label, "label");
    r.String(row.hint, "hint", "");
    r.String(row.value, "value", "");
    std::string kind;
    r.String(kind, "kind", "stepper");
    bool known = false;
    row.kind = KindOf(kind, known);
    // Without this a misspelled kind would quietly show up as a stepper.
    if (!known) r.Fail("expected stepper, switch, primary, secondary or note", "kind");
    row.enabled = r.Bool("enabled", true);
    row.dec = r.Bool("dec", true);
    row.inc = r.Bool("inc", true);
    return row;
}

// Expects the script's result on top of the Lua stack and leaves it there. The label, such as
// "rows(2)", goes into the error texts.
void ReadSettingsRows(lua_State* L, const std::string& label, std::vector<SetRow>& rows) {
    rows.clear();
    if (!lua_istable(L, -1))
        throw Lua::Error(std::string(kFile) + ": " + label + ": expected a table, got " + luaL_typename(L, -1));
    const Ui::ScriptResult root(L, kFile, &label);
    const int64_t n = root.List(0, Ui::kUnbounded);
    for (int64_t i = 1; i <= n; ++i) {
        const int position = static_cast<int>(i);
        // Lua lists count from 1, and the same position is passed on so that an error can name the
        // row at fault.
        lua_rawgeti(L, root.Index(), position);
        if (!lua_istable(L, -1)) root.Fail("expected a table, got " + std::string(luaL_typename(L, -1)), nullptr, position);
        rows.push_back(SettingsScreen::ReadSettingsRow(Ui::ScriptResult(root, nullptr, position)));
        // Each row table is popped before the next is fetched, so the stack does not grow with the
        // length of the list.
        lua_pop(L, 1);
    }
}

void ReadSettingsTabs(lua_State* L, std::vector<UiTabName>& tabs) {
    tabs.clear();
    if (!lua_istable(L, -1)) throw Lua::Error("expected the list of tabs");
    const std::string label = "tabs";
    const Ui::ScriptResult root(L, kFile, &label);
    // The bounds ask for one to eight tabs, whereas the list of rows may be empty and has no upper
    // limit.
    const int64_t n = root.List(1, 8);
    for (int64_t i = 1; i <= n; ++i) root.TabName(static_cast<int>(i), tabs);
}

std::vector<UiTabName> SettingsScreen::SetTabsUi() {
    std::vector<UiTabName> tabs;
    s.kit.gate.CallUiScript("settings", "tabs", [&](Lua::Tables& set, int table) {
        lua_State* L = set.lua.lua_state();
        lua_getfield(L, table, "tabs");
        ReadSettingsTabs(L, tabs);
    });
    // The list returned is never empty, even when the script fails. SelectSettingsTab relies on
    // this, since it divides by the number of tabs.
    if (tabs.empty()) tabs.push_back({"Settings", Ui::IconByName("gear"), ""});
    return tabs;
}

std::vector<UiTabName> SettingsScreen::SettingsTabNames() { return SetTabsUi(); }

bool SettingsScreen::CallSettingsScript(const std::string& entry, const std::string& label, const std::vector<UiArg>& args,
                                        std::vector<SetRow>& rows) {
    return s.kit.gate.CallUiScript("settings", label, [&](Lua::Tables& set, int table) {
        rows.clear();
        lua_State* L = set.lua.lua_state();
        // The entry is the name of the Lua function to call, while the label only describes the
        // call in messages.
        lua_getfield(L, table, entry.c_str());
        if (!lua_isfunction(L, -1)) throw Lua::Error("no function \"" + entry + "\"");
        lua_rawgeti(L, LUA_REGISTRYINDEX, set.viewRef);
        // The view is always the first argument, which is the 1 in the sum. For rows(2) the
        // function gets the view and the tab number, two arguments in all.
        Call(L, 1 + Ui::PushArgs(L, args.data(), static_cast<int>(args.size())));
        ReadSettingsRows(L, label, rows);
    });
}

std::vector<SetRow> SettingsScreen::SettingsRows() {
    std::vector<SetRow> rows;
    // The success flag is not used: a script that fails before giving any rows leaves the list
    // empty, and the screen shows no rows.
    CallSettingsScript("rows", "rows(" + std::to_string(settings.settingsTab) + ")", {UiArg(settings.settingsTab)}, rows);
    return rows;
}

void SettingsScreen::SettingsStep(const std::string& row, int32_t delta) {
    // Taken before the call, so that a change afterwards shows that the script ran an action.
    const int32_t counter = s.kit.gate.actionCounter;
    bool handled = false;
    const bool answered = s.kit.gate.CallUiScript("settings", "step(" + row + ")", [&](Lua::Tables& set, int table) {
        lua_State* L = set.lua.lua_state();
        lua_getfield(L, table, "step");
        Ui::ExpectFunction(L, -1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, set.actionRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, set.viewRef);
        lua_pushlstring(L, row.data(), row.size());
        lua_pushnumber(L, delta);
        Call(L, 4);
        // By Lua's rules only nil and false count as not handled; a returned 0 is true.
        handled = lua_toboolean(L, -1) != 0;
    });
    // A step counts as missing only when the script answered, returned nothing true and ran no
    // action. A step that acts but forgets its return value therefore causes no message.
    if (answered && !handled && s.kit.gate.actionCounter == counter)
        std::cout << "NIVO ui: Settings has no step for the row \"" << row << "\" (ui/settings.lua)" << std::endl;
}

void SettingsScreen::SelectSettingsTab(int32_t index) {
    const int32_t n = static_cast<int32_t>(SettingsTabNames().size());
    // Wraps in both directions. C++ keeps the sign in a remainder, so n is added before the second
    // one: with 4 tabs, -1 becomes 3 and 4 becomes 0.
    settings.settingsTab = ((index % n) + n) % n;
    settings.scroll = 0;
    settingsNotice.clear();
    settings.hover = -1;
    // Row focus counts from 1, and the new tab may have fewer rows, so a focused row moves to the
    // first one. A focus of 0 or -1 is left as it is.
    if (settings.focus > 0) settings.focus = 1;
    settings.scrollToFocus = true;
    s.cue("ui_tap");
}

void SettingsScreen::OpenSettings() {
    // The screens reached from settings lead back to it, so they keep the way out it had.
    const std::string& screen = s.screen;
    if (screen != "settings" && screen != "setKeep" && screen != "setReset" && screen != "credits") {
        // With no screen open, mode 2 leads back to the pause screen and other modes to the title.
        settings.returnScreen = !screen.empty() ? screen : s.mode == 2 ? "pause" : "title";
        // The button that led here is remembered so that CloseSettings can put the focus back on
        // it. The callback may be unset, and then the name stays empty.
        settings.returnFocus = s.lastPressed ? s.lastPressed() : std::string();
    }
    settings.draft = s.display;
    settings.seenW = s.display.width;
    settings.seenH = s.display.height;
    settingsNotice.clear();
    settings.scroll = 0;
    settings.hover = settings.pressed = -1;
    settings.dragging = false;
    s.showScreen("settings");
    settings.focus = NavInUse() ? 1 : -1;
    settings.scrollToFocus = true;
}

void SettingsScreen::CloseSettings() {
    // Done while settings is still the current screen, before the way back is taken.
    if (settings.trial) DisplayTimeout(false);
    s.showScreen(settings.returnScreen.empty() ? "title" : settings.returnScreen);
    // With no remembered button the focus goes to the one called "settings".
    if (NavInUse()) s.focusLater(settings.returnFocus.empty() ? "settings" : settings.returnFocus);
}

void SettingsScreen::LeaveCredits() {
    s.showScreen("settings");
    settings.focus = -1;
    if (NavInUse()) {
        const std::vector<SetRow> rows = SettingsRows();
        // Finds the credits row by its id, because its place depends on the tab's rows. At index 2
        // it gets focus 3, and if the tab has no such row the focus stays at -1.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == "credits") settings.focus = static_cast<int32_t>(i) + 1;
    }
    settings.scrollToFocus = true;
}

std::string SettingsScreen::SettingsIdAfter(const std::string& id, const std::string& prefix) {
    // For the id "tab:2" and the prefix "tab:" this gives "2". An id that equals the prefix and
    // one that does not start with it both give an empty string, so a caller cannot tell the two
    // apart.
    return id.rfind(prefix, 0) == 0 ? id.substr(prefix.size()) : std::string();
}

}  // namespace Nivo
