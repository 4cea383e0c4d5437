#pragma once
// The records of the in-run HUD and the title screen: what the HUD's layout pass works out each
// frame for its painter, the title script's texts and tiles, and the title's layout with the
// title camp's animation state.
//
//   Session/HudState.cpp    the HUD's layout pass (HudState::LayoutHud)
//   HudPaint.cpp            the HUD's painter (Session::DrawHud)
//   RescueButtons.cpp       the insta and start-over buttons over a rescue game
//   Session/TitleCamp.cpp   the living camp behind the title
//   Session/TitleScreen.cpp title()'s reader and the title's layout
//   TitleView.cpp           the title's painter
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {
struct Sim;
struct RunConfig;
namespace Ui {
class ScriptResult;
}
}  // namespace Nivo

namespace Nivo::Menus {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

// The in-run HUD as laid out this frame (UI units).
struct HudLayout {
    bool laidOut = false, wide = false;
    Box status;
    std::string phaseText, tempText;
    CssText phaseStyle, tempStyle;
    double phaseIcon = 0, tempIcon = 0, ascent = 0, textBlock = 0, statusContent = 0, toolRadius = 0;
    bool tempIconShown = false, toolShown = false;
    int preset = 0;
    Box people;
    std::string peopleText;
    CssText peopleStyle;
    double peopleIcon = 0, pauseSize = 0, peopleRow = 0;
    Box objective;
    std::string objective1, objective2;
    CssText objectiveStyle;
    double objectiveIcon = 0, objectiveAlert = 0;
    Box chip;
    std::string chipText;
    CssText chipStyle;
    int chipIcon = 0;
    bool chipDone = false;
    double chipIconSize = 0;
    std::vector<std::string> bannerTitle, bannerText;
    CssText bannerTitleStyle, bannerTextStyle;
    double bannerW = 0, bannerH = 0, bannerTextW = 0, bannerX = 0, bannerY = 0, bannerShown = 0, bannerPop = 1;
    CssText starsStyle;
    double starsRow = 0, starSize = 0;
    bool starsOverlong = false;
    double noticeY = -1, bottom = 0, stackHidden = 0;
    int building = -1, workersHere = 0, workersFree = 0;
    // The pass's own measures: the room between the top row's panels, the stack's ends and the
    // front notice's full size.
    double left = 0, top = 0, leftBound = 0, rightBound = 0, room = 0, topBottom = 0, stackTop = 0, stackBottom = 0;
    double noticeW = 0, noticeH = 0;
    bool collides = false, noticeShows = false;
};

struct UiTitleTile {
    std::string id, label, sub, badge;
    int icon = 0;
    Vorn::Canvas2D::Rgba ink = Vorn::Canvas2D::Rgba::Floats(0, 0, 0, 1);
    bool hot = false, disabled = false;
};

struct UiTitle {
    std::string play, tagline, thanks, footer, endlessLabel, endlessBadge;
    std::vector<UiTitleTile> tiles;
};

struct TitleLayout {
    double titleY = 0, titleSize = 58, blockH = 0, taglineY = 0;
    double panelX = 0, panelY = 0, panelW = 0, panelH = 0;
    bool wide = false;
    double cameraX = 0, cameraY = 0;
    // The title camp.
    int treeA = 0, treeB = 0, chopper = 8, carrier = 9;
    double clock = 0, pause = 0;
};

// title()'s table into the record, which keeps what was read before a reader error.
void ReadTitle(const Ui::ScriptResult& result, UiTitle& out);
// A run built for the title camp; false, leaving target alone, when the rules fail to set it up.
bool TryBuildCampSim(Sim& target, const RunConfig& config);

}  // namespace Nivo::Menus
