// The picture fixtures' sheets: every dish, food and vessel picture, or one page of trophy
// pictures, over the whole window.
#include <imgui.h>

#include <string>

#include "Games/Tamsek/Menus/Sheets.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/UI/Controls.h"

namespace Tamsek {

void DrawTrophySheet(const std::vector<AchievementDef>& trophies, int trophySheetPage, const TrophySheetArt& art) {
    UI::BeginScreenWindow("##tamsek_trophy_sheet", true);
    UI::Canvas canvas(true);
    canvas.FillScreen(UI::Theme.PanelFill);
    for (int i = 0; i < 21; ++i) {
        const size_t a = size_t(21) * size_t(trophySheetPage) + size_t(i);
        if (a >= trophies.size()) break;
        const AchievementDef& trophy = trophies[a];
        const float ox = 256 * float(i % 7), oy = 256 * float(i / 7);
        canvas.FillRect(ox, oy, 256, 256, UI::Theme.PanelFill);
        art(canvas, trophy, ox + 20, oy + 20);
    }
    UI::EndScreenWindow();
}

void FoodSheet::Draw(const DataSet& data) {
    UI::BeginScreenWindow("##tamsek_food_sheet", true);
    UI::Canvas canvas(true);
    canvas.FillScreen(UI::Theme.PanelFill);
    // The paper squares, the pictures and the names each go to a channel of their own, so that
    // the font's draws are not cut between each picture's texture: one draw for all the papers,
    // one per picture, one for all the names. No cell overlaps another, so the order across
    // cells does not show.
    canvas.list->ChannelsSplit(3);
    sheetX = 40;
    sheetY = 30;
    for (const RecipeDef& r : data.recipes) DrawSheetCell(canvas, 0, r.id, r.name);
    sheetX = 1600;
    for (const ComponentDef& c : data.components) DrawSheetCell(canvas, 1, c.id, c.name);
    sheetX = 1600;
    for (const ContainerDef& c : data.containers) DrawSheetCell(canvas, 2, c.id, c.name);
    canvas.list->ChannelsMerge();
    UI::EndScreenWindow();
}

void FoodSheet::DrawSheetCell(const UI::Canvas& canvas, int kind, const std::string& item, const std::string& name) {
    if (sheetX > 1460) {
        sheetX = 40;
        sheetY += 146;
    }
    const bool split = canvas.list->_Splitter._Count >= 3;
    canvas.FillRect(sheetX, sheetY, 96, 96, UI::Theme.Paper, 20);
    if (split) canvas.list->ChannelsSetCurrent(1);
    if (kind == 0) canvas.Icon(sheetX, sheetY, item, 96);
    else if (kind == 1) canvas.Food(sheetX, sheetY, item, 96);
    else canvas.Vessel(sheetX, sheetY, item, 96);
    if (split) canvas.list->ChannelsSetCurrent(2);
    canvas.CenteredText(sheetX - 24, sheetY + 100, 144, name, 16, UI::Theme.Ink, false);
    if (split) canvas.list->ChannelsSetCurrent(0);
    sheetX += 146;
}

}  // namespace Tamsek
