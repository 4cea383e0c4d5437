#pragma once
// Plain stand-ins for the interface kit's hands-on widgets (panel rectangles, the close-up, the
// cue target inside a panel and the world cue marker) until the kit draws them itself. Design
// units of the 1600 x 900 frame throughout.
#include <cstdint>

#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Simulation/Sim.h"

struct ImDrawList;

namespace Tamsek {
class Renderer;
}

namespace Tamsek::HandsOnStandIn {

// Panel `slot` of `count`: one row of up to four along the bottom, two rows for more.
UI::Rect PanelRect(int32_t slot, int32_t count);
// The point of the play area the cue aims at (its centre here).
Point SpriteFrame(const UI::Rect& area, int32_t stationValue, int64_t tick, int variant);
void DrawPanel(ImDrawList* list, const UI::DesignFit& surface, const UI::Rect& rect, const Sim& sim,
               const Station& station, int controlMode);
void DrawWorldCue(Renderer& renderer, const Sim& sim, const Station& station);

}  // namespace Tamsek::HandsOnStandIn
