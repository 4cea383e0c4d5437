#pragma once
// What each screen part of the session draws and lays out with: the menu frame, the canvas, the
// scripts' gate, the session's clock, the input in use and the queue the key and pad glyphs go to.
#include <cstdint>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Script/Gate.h"

namespace Nivo {

struct ScreenKit {
    Menus::Frame& menus;
    Vorn::Canvas2D::Context& canvas;
    UiGate& gate;
    const double& clock;
    const bool& keysInUse;
    const bool& padInUse;
    const int32_t& padFamily;
    GlyphQueue glyphs;
};

}  // namespace Nivo
