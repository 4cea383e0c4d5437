#pragma once
// The in-run HUD's painter and what it needs of the session: this frame's layout, a few facts
// of the run, the banner, the HUD buttons with their focus, and a glyph queue for key hints.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Screens/RunScreens.h"

namespace Nivo {

struct HudView {
    explicit HudView(const Menus::HudLayout& l, const std::vector<Menus::Button>& b) : layout(l), buttons(b) {}
    const Menus::HudLayout& layout;
    const std::vector<Menus::Button>& buttons;
    double scale = 1, ratio = 1;
    // The run.
    int32_t tool = 0;
    bool night = false;
    double temperature = 0, phaseProgress = 0;  // the phase's share gone, 0..1
    bool running = false;                       // a run plays with no screen over it
    double objectivePop = 1;                    // the objective box's scale as a new objective arrives
    struct Banner {
        int32_t tone = 0;  // 0 none, 1 cold, 2 warn
        std::vector<std::string> stars;
        int32_t earned = 0;  // a bit per earned star
    } banner;
    // Focus and devices.
    bool keysInUse = false, padInUse = false;
    int32_t padFamily = 0, hover = -1, focusIndex = -1, pressed = -1;
    GlyphQueue queueGlyph;
};

void PaintHud(Vorn::Canvas2D::Context& canvas, const HudView& view);

}  // namespace Nivo
