#pragma once
// The hearth screen and its detail sheet: the tabs from ui/hearth.lua, the cards laid out in a
// scrolling grid and cached, the sheet's layout and the free-embers reward (HearthScreen.cpp; painted
// in Games/Nivo/Screens: HearthView.cpp, HearthSheet.cpp).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Games/Nivo/Screens/HearthView.h"
#include "Games/Nivo/Session/MetaScreens.h"
#include "Games/Nivo/UI/ScriptResult.h"

struct lua_State;

namespace Nivo {

class Session;

class HearthScreen {
public:
    explicit HearthScreen(Session& owner) : session(owner) {}

    using HearthSlot = Nivo::HearthSlot;
    using HearthHeading = Nivo::HearthHeading;
    using SheetLayout = HearthSheetLayout;
    HearthScreenState hearthScreen;
    int32_t changeCount = 0;  // raised by saves and screen changes; the hearth cache compares it
    void HearthTabs(lua_State* L, int table, std::vector<UiTabName>& tabs);
    void LayoutHearth();
    void DrawHearth();
    void OnFreeEmbers();
    void LayoutSheet();
    static std::pair<std::string, std::string> SplitStatValue(const std::string& value);
    bool StatLabelTooLong(const std::string& label, const std::string& value, double textW);
    bool InsideTextTooLong(const std::string& line, double textW);

private:
    Session& session;
};

}  // namespace Nivo
