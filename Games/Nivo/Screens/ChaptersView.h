#pragma once
// The chapters screen's painter and what it needs of the session: the laid-out carousel, the
// chapter list and where the carousel stands, a few facts of the progress, each card's texts and
// the chapter pictures.
#include <cstdint>
#include <functional>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/UI/MetaResults.h"

namespace Nivo {

struct ChaptersLayout {
    int32_t selected = 0, tab = 0;
    bool swiping = false, sideArt = false, shortView = false;
    double swipeStartX = 0, swipeDx = 0, swipeTime = 0;
    double cardX = 0, cardY = 0, cardW = 0, cardH = 0, artH = 0, slide = 0, top = 0, pagerY = 0, pagerStep = 20;
    double cardAnim = -1;
    int32_t arrows = 0;  // 0 beside the card, 1 below it, 2 none
    ScreenRect reason;   // the deep reason bubble drawn this frame (w 0: none)
};

struct ChaptersView {
    ChaptersView(Menus::Frame& f, const ChaptersLayout& l, const std::vector<int32_t>& c) : frame(f), layout(l), list(c) {}
    Menus::Frame& frame;
    const ChaptersLayout& layout;
    const std::vector<int32_t>& list;  // the tab's chapters in their order
    int32_t slot = 0;                  // the selected chapter's place in the list
    double position = 0;               // where the carousel stands, in places
    int32_t nextUp = -1;               // the first open chapter not won, -1 none
    bool stormNew = false, deepOn = false;
    double clock = 0;
    bool padInUse = false;
    int32_t padFamily = 0;
    std::function<UiChapterCard(int32_t chapter)> card;
    std::function<bool(int32_t chapter)> adUnlock, open;
    std::function<void(int picture, double x, double y, double w, double h, double t)> art;
    GlyphQueue queueGlyph;
};

// Paints the chapters screen; answers the deep reason bubble's box (w 0 when none shows).
ScreenRect PaintChapters(Vorn::Canvas2D::Context& canvas, const ChaptersView& view);

// The storm card's lightning wash at time t: strong, weak, strong, then nothing till the next cycle.
double StormCardFlash(double t);

}  // namespace Nivo
