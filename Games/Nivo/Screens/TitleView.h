#pragma once
// The title screen's painter and what it needs of the session: the title's layout and script
// texts, the menu frame with its buttons and focus, the view size and insets, and a glyph queue
// for pad hints.
#include <cstdint>
#include <functional>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Screens/RunScreens.h"

namespace Nivo {

struct TitleView {
    TitleView(const Menus::TitleLayout& l, const Menus::UiTitle& t, const Menus::Frame& f) : layout(l), title(t), menus(f) {}
    const Menus::TitleLayout& layout;
    const Menus::UiTitle& title;
    const Menus::Frame& menus;
    double W = 0, H = 0, ratio = 1, clock = 0;
    double insets[4] = {0, 0, 0, 0};
    bool padInUse = false;
    int32_t padFamily = 0;
    GlyphQueue queueGlyph;
};

void PaintTitle(Vorn::Canvas2D::Context& canvas, const TitleView& view);

}  // namespace Nivo
