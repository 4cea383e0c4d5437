#pragma once
// The hearth screen's and its detail sheet's painters and what they need of the session: the
// laid-out grid and sheet, the notice, each card's texts and the item pictures.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/UI/MetaResults.h"

namespace Nivo {

struct HearthSlot {
    int32_t kind = 0, i = 0;
    std::string heading;
    double x = 0, y = 0, w = 0, h = 0;
};

struct HearthHeading {
    std::string text;
    double y = 0;
};

struct HearthSheetLayout {
    HInfo info;
    HSheetUi ui;
    bool side = false;
    ScreenRect sheet, art;
    double textX = 0, textY = 0, textW = 0;
    std::vector<std::string> bodyLines, noticeLines;
    std::string need;
};

struct HearthView {
    HearthView(Menus::Frame& f, const std::vector<HearthSlot>& s, const std::vector<HearthHeading>& h,
               const std::vector<HInfo>& i, const HearthSheetLayout& l)
        : frame(f), slots(s), headings(h), infos(i), sheet(l) {}
    Menus::Frame& frame;
    const std::vector<HearthSlot>& slots;
    const std::vector<HearthHeading>& headings;
    const std::vector<HInfo>& infos;  // one per slot
    const HearthSheetLayout& sheet;
    double artHeight = 0, clock = 0;
    int32_t embers = 0;
    std::string note;
    double noticeTime = -1;  // seconds since the notice came; below 0 none
    int32_t tab = 0;
    bool sheetOpen = false;
    HItem sheetItem;
    bool padInUse = false;
    int32_t padFamily = 0;
    // A card's texts: the cached answer, or the script asked again.
    std::function<HCardUi(const HItem& item, const HInfo& info)> cardUi;
    std::function<void(const HItem& item, double x, double y, double w, double h, bool next)> campScene;
    GlyphQueue queueGlyph;
};

// Paints the hearth, and the sheet over it when one is open; answers the notice bubble's box
// (w 0 when none shows).
ScreenRect PaintHearth(Vorn::Canvas2D::Context& canvas, const HearthView& view);
void PaintHearthSheet(Vorn::Canvas2D::Context& canvas, const HearthView& view);

// The sheet's measures, shared by its layout and its painter. A stat value is "before\tafter".
std::pair<std::string, std::string> SplitSheetStat(const std::string& value);
double SheetStatWidth(Vorn::Canvas2D::Context& canvas, const std::string& value);
bool SheetStatLabelTooLong(Vorn::Canvas2D::Context& canvas, const std::string& label, const std::string& value, double textW);
bool SheetInsideTooLong(Vorn::Canvas2D::Context& canvas, const std::string& line, double textW);
double SheetInsideWrappedLine(Vorn::Canvas2D::Context& canvas);

}  // namespace Nivo
