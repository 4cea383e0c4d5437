#pragma once
// The labels that hang over the 3D kitchen during a shift: station states, the tick or cross
// over the station a chef is about to use, incident prompts, table and return prompts, the
// guests' order tickets with their tooltips, thank-you bubbles and the chefs' seat badges. Drawn
// into the main viewport's background list after the 3D pass, so the HUD and menus lie on top;
// labels placed earlier in a frame keep their place (Games/Tamsek/UI/Labels.h).
//
// Main thread only, inside the ImGui frame of the play screen.
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Tamsek/Simulation/Sim.h"

struct ImDrawList;

namespace Tamsek {

struct Renderer;

namespace UI {
class Canvas;
}

// One entry of an order ticket: lines of the same recipe, size, modifiers and packaging.
struct TicketEntry {
    int32_t recipe = 0, size = 0, mods = 0;
    bool packaged = false;
    int32_t count = 0;
};
// The unserved lines of an order grouped in first-seen order.
std::vector<TicketEntry> TicketLines(const std::vector<OrderLine>& lines);
inline std::vector<TicketEntry> CustomerBubbleGroups(const Customer& customer) { return TicketLines(customer.lines); }

// A ticket's size in design units for its entry count.
struct TicketSize {
    float width = 0, height = 0;
};
TicketSize TicketSizeFor(size_t entries, bool goalGuest);

// Whole seconds left on a cooking station as the labels show them: max(0, 1 + trunc(left / 120)).
int64_t SecondsLeft(int64_t deadline, int64_t tick);

// What a chef holding an item would get at the station: 1 tick, 0 cross, -1 nothing to show.
int32_t StationVerdict(const Sim& sim, const Chef& chef, const Station& station);

// Draws this frame's labels. The flag does not change the drawing.
void DrawKitchenLabels(const Renderer& renderer, const DataSet& data, const Sim& sim, bool flag);
// One text bubble over a world point (x, y on the floor, height).
void DrawWorldLabel(const Renderer& renderer, float x, float y, float height, const std::string& text, uint32_t colour,
                    bool emphasised);
// The pixel-style speech bubble over a pixel rectangle.
void DrawLabelBubble(ImDrawList* list, float x0, float y0, float x1, float y1, uint32_t fill);
// A tick (verdict > 0) or a cross in a size x size square at (x, y) of the canvas.
void DrawVerdictMark(int32_t verdict, const UI::Canvas& canvas, float x, float y, float size, bool flat);

// When set, the texts of the world labels drawn (and "gauge N" for a power-cut gauge of N pips)
// are appended in drawing order, so tours and checks can read what the kitchen says.
extern std::vector<std::string>* LabelRecord;

// The labels' scale factor of this frame's window.
float LabelScale();

}  // namespace Tamsek
