#pragma once
// The settings screen's own state: its hit zones, a frame of keys and pad over it, and the
// layout, display trial and pointer it keeps; and the readers of ui/settings.lua's tabs and rows.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Platform/DisplaySettings.h"
#include "Games/Nivo/Screens/SettingsView.h"
#include "Games/Nivo/UI/ScriptResult.h"

struct lua_State;

namespace Nivo {

// rows(v, tab)'s result at the stack top read into rows (emptied first); throws Lua::Error naming
// ui/settings.lua, the label and the field.
void ReadSettingsRows(lua_State* L, const std::string& label, std::vector<SetRow>& rows);
// The tabs value at the stack top: a list of 1 to 8 tables {name, icon, short}.
void ReadSettingsTabs(lua_State* L, std::vector<UiTabName>& tabs);

// A pressable zone of the settings screen (UI units).
struct SettingsZone {
    std::string id;
    double x = 0, y = 0, w = 0, h = 0;
    bool inList = false;
};
// One frame of keys and pad over the settings screen.
struct SettingsNav {
    bool step = false, backwards = false, activate = false, up = false, down = false, left = false, right = false;
    bool previous = false, next = false, back = false;
};
// The layout (focus, scroll, rows, panel, tabs) is what the painter draws from.
struct SettingsState : SettingsLayout {
    // What the scripts' views read: the display settings being edited, the open tab, the row
    // count and when an applied window change reverts unless kept.
    Vorn::Settings::DisplaySettings draft;
    int32_t settingsTab = 0, settingsRowCount = 0;
    double keepDeadline = 0;
    std::string returnScreen;
    std::string returnFocus;  // the button that opened the settings, focused again when they close
    bool scrollToFocus = false;
    // The display trial.
    Vorn::Settings::DisplaySettings previous;
    bool trial = false;
    int32_t seenW = 0, seenH = 0;
    std::vector<SettingsZone> zones;
    // Pointer.
    int32_t hover = -1, pressed = -1;
    double pressY = 0, scrollAtPress = 0;
    bool dragging = false, pressInList = false, heldLast = false;
};

}  // namespace Nivo
