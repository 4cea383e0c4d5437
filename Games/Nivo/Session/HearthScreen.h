#pragma once
// The hearth screen and its detail sheet: the tabs from ui/hearth.lua, the cards laid out in a
// scrolling grid and cached, the sheet's layout and the free-embers reward (HearthScreen.cpp; painted
// in Games/Nivo/Screens: HearthView.cpp, HearthSheet.cpp).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Screens/HearthView.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Session/ScreenKit.h"
#include "Games/Nivo/Session/MetaScreens.h"
#include "Games/Nivo/UI/ScriptResult.h"

struct lua_State;

namespace Nivo {

// What the hearth screen sees of the session: the frame and canvas it lays out and paints on,
// the scripts' gate, the save its free embers are paid into, the tab and the item the sheet
// shows, the note under the cards, the scroll it sets, the clock and the input in use, and the
// calls for what it asks or does beyond them.
struct HearthSessionView {
    ScreenKit kit;
    NivoSave& save;
    const int32_t& hearthTab;
    const int32_t& hearthKind;
    const int32_t& hearthIndex;
    const bool& sheetOpen;
    std::string& hearthNote;
    double& scroll;
    double& scrollLimit;
    ScreenRect& scrollView;
    ScreenRect& sheetRect;
    const double& frameDt;
    std::function<int32_t()> today;
    std::function<bool()> saveProgress;
    std::function<void(const std::string& name)> cue;
    std::function<void(const HItem& item, double x, double y, double w, double h, bool next)> drawCampScene;
};

class HearthScreen {
public:
    explicit HearthScreen(HearthSessionView view) : session(std::move(view)) {}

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
    HearthSessionView session;
};

}  // namespace Nivo
