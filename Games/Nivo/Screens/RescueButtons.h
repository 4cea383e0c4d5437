#pragma once
// The two buttons at the foot of a rescue game: "insta" frees the survivor at once, and
// "bathRestart" starts a bath game over. The session fills in what the foot shows; the buttons
// come back so that pointer, keys and pad reach them by id.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Screens/Menus.h"

namespace Nivo {

// What the foot of a rescue game needs of the session.
struct RescueFoot {
    bool insta = false, restart = false;  // which buttons show
    bool pulse = false;                   // the restart button calls for attention (the water is stuck)
    double W = 0, H = 0, ratio = 1, clock = 0;
    double insets[4] = {0, 0, 0, 0};
    bool focusNav = false, padInUse = false;
    int32_t padFamily = 0, hover = -1, focusIndex = -1, pressed = -1;
    std::function<std::string(const char* key)> text;  // a text of the "texts" UI module
    GlyphQueue queueGlyph;
};

// The foot's buttons, laid out for the view.
std::vector<Menus::Button> RescueFootButtons(const RescueFoot& foot);
// Draws the laid-out buttons with their pad hints.
void DrawRescueFoot(Vorn::Canvas2D::Context& canvas, const RescueFoot& foot, const std::vector<Menus::Button>& buttons);

}  // namespace Nivo
