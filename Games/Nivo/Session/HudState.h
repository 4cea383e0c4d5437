#pragma once
// The in-run HUD as laid out this frame (HudLayout.cpp; painted in Screens/HudPaint.cpp): its
// layout, the objective line shown and its alert, and what it leaves for the world labels.
#include <string>
#include <vector>

#include "Games/Nivo/Screens/CampView.h"
#include "Games/Nivo/Screens/RunScreens.h"

namespace Nivo {

struct HudState {
    Menus::HudLayout hudLayout;
    std::string objectiveShown;
    double objectiveAge = 1, objectiveAlert = 0;
    bool objectiveAlertOn = false;
    // Written by the in-run HUD before the world is drawn: its bottom in framebuffer pixels and
    // its panels, which the world labels keep clear of.
    double hudBottomPx = 0;
    std::vector<HudSlot> hudSlots;
};

}  // namespace Nivo
