#pragma once
// The settings screen's painter and what it needs of the session: the laid-out panel, tabs and
// rows, what the pointer is over, the devices in use and a glyph queue for key and pad hints.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

// One row of the settings screen's current tab, as ui/settings.lua's rows gives it; the layout
// fills the lines, the place and the flags.
struct SetRow {
    enum Kind : int32_t { Stepper = 0, Switch = 1, Primary = 2, Secondary = 3, Note = 4 };
    std::string id, label, hint, value;
    Kind kind = Stepper;
    bool enabled = true, dec = true, inc = true;
    std::vector<std::string> labelLines, hintLines;
    double y = 0, height = 0, valueWidth = 0;
    bool stacked = false, overflow = false;
};

// What the layout works out each frame and the painter draws.
struct SettingsLayout {
    int32_t focus = -1;  // -1 none, 0 the tab bar, 1..N a row, N + 1 done
    double scroll = 0;
    std::vector<SetRow> rows;
    bool compact = false, shortRoom = false;
    double panelX = 0, panelY = 0, panelW = 0, panelH = 0, contentX = 0, contentW = 0;
    double tabsY = 0, tabH = 0, listTop = 0, viewH = 0, maxScroll = 0, sideMargin = 0, rowMargin = 0;
    double doneX = 0, doneY = 0, doneW = 0, doneH = 0;
    std::vector<ScreenRect> tabRects;
    std::vector<UiTabName> tabs;
    std::string title, back;
};

struct SettingsView {
    SettingsView(Menus::Frame& f, const SettingsLayout& l) : frame(f), layout(l) {}
    Menus::Frame& frame;
    const SettingsLayout& layout;
    std::string hoverId;  // the zone under the pointer, "" none
    int32_t tab = 0;
    bool keysInUse = false, padInUse = false, touch = false;
    int32_t padFamily = 0;
    GlyphQueue queueGlyph;
};

void PaintSettings(Vorn::Canvas2D::Context& canvas, const SettingsView& view);

// The text styles the layout and the painter share, and where a row's value sits.
struct SettingsStyles {
    CssText label, hint, note, tab, value;
};
const SettingsStyles& SettingsText();
double SettingsValueTop(const SetRow& r, double top, double margin, double textBlock);

}  // namespace Nivo
