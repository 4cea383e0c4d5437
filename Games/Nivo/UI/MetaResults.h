#pragma once
// What the chapters, trophies and hearth scripts answer: one chapter card, a feat chip, the hearth's
// items and each item's facts, card and detail sheet. The readers are strict: every failure
// throws Lua::Error naming the file and the place, and leaves what was read so far in the output.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/UI/ScreenItems.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

namespace MetaColour {
using Rgba = Vorn::Canvas2D::Rgba;
inline Rgba Black() { return Rgba::Floats(0, 0, 0, 1); }
}  // namespace MetaColour

struct UiChapterCard {
    int art = 0;
    bool storm = false, deep = false, locked = false, ring = false, chipTick = false, frost = false;
    MetaColour::Rgba ringColor = MetaColour::Black(), chipColor = MetaColour::Black(), eyebrowColor = MetaColour::Black(),
         statusColor = MetaColour::Black(), starNoteColor = MetaColour::Black();
    std::string chip, eyebrow, name, line, status, embers, starNote, play;
    int statusIcon = 0, playIcon = 0;
    int stars = -1;  // -1: no stars row
    std::string deepSwitch, deepReason, deepReasonShort, kit, note;
    int kitIcon = 0;
    bool kitOn = false;
    std::string board, statusShort, starNoteShort, noteShort;
};

struct InsideRow {
    std::string line, title;
    int icon = 0;
};

struct HInfo {
    std::string eyebrow, name, status, desc, lockText, price;
    int cost = 0, lv = 0, maxLv = 0, adsDone = 0, adsNeed = 0, earnDone = 0, earnNeed = 0;
    bool owned = false, inUse = false, locked = false, max = false;
    std::vector<std::pair<std::string, std::string>> stats;  // label, value (a tab before an after-value)
    std::vector<InsideRow> inside;
};

struct HCardUi {
    std::string chip;
    int icon = 0;
    MetaColour::Rgba fill = MetaColour::Black(), ink = MetaColour::Black();
    bool price = false, cornerWine = false;
    std::string corner, sub, bannerName, bannerOnce, bannerYours, bannerPrice;
};

struct HSheetUi {
    std::vector<Menus::Button> buttons;
    std::string need, status, now, after, trying, close, prev, next;
};

namespace Ui {
class ScriptResult;

void ReadChapterCard(const ScriptResult& r, UiChapterCard& out);
// chip, icon, fill, ink into the four outputs.
void ReadFeatChip(const ScriptResult& r, std::string& chip, int& icon, Vorn::Canvas2D::Rgba& fill, Vorn::Canvas2D::Rgba& ink);
// Appends each entry before checking a kit tool's index, so a failing entry stays in the list.
void ReadHearthItems(const ScriptResult& r, std::vector<HItem>& out);
void ReadHearthInfo(const ScriptResult& r, HInfo& out);
void ReadHearthCard(const ScriptResult& r, HCardUi& out);
void ReadHearthSheet(const ScriptResult& r, HSheetUi& out);
// The fresh info table the card and sheet calls receive, pushed on L.
void PushInfoTable(lua_State* L, const HInfo& info);
// The toast's two results from index first: title and line, both required strings.
void ReadToastWords(lua_State* L, int first, std::string& title, std::string& line);

// The toast icons: feats past 15 take the last feat's, milestones are held to 0..6.
int FeatToastIcon(int feat);
int MilestoneToastIcon(int milestone);

}  // namespace Ui
}  // namespace Nivo
