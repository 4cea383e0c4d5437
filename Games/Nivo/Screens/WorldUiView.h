#pragma once
// The world labels' pass and what it needs of the session: the run, the camera, the label
// layout, the objective, the float texts and thanks notes, the HUD's panels and a text source.
// The pass writes back what the state report reads: the guide, the edge pins and the labels drawn.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Data/Ui.h"
#include "Games/Nivo/Screens/CampView.h"
#include "Games/Nivo/Screens/CampWorldView.h"
#include "Games/Nivo/Simulation/UiArg.h"

namespace Nivo {

struct Sim;

struct WorldUiView {
    explicit WorldUiView(const Sim& s) : sim(s) {}
    const Sim& sim;
    WorldCamera camera;
    double time = 0;
    double labelScale = 1, uiSize = 1;  // the scale already holds the UI size
    LabelLayout layout;
    Objective objective;
    std::span<const ThanksNote> thanksNotes;
    std::span<const FloatText> floatTexts;
    std::span<const HudSlot> hudSlots;
    double hudTopBand = 0;  // the HUD's top band's bottom, view pixels times the UI size
    bool pointers = false;  // the guide and the edge pins show
    double insets[4] = {0, 0, 0, 0};
    std::function<std::string(const std::string& key, const std::vector<UiArg>& args)> text;  // "texts" module
};

// What the pass leaves for the state report, written into the session's own members.
struct WorldUiMarks {
    bool& guideShown;
    int32_t& edgePinCount;
    std::vector<WorldLabelHit>& hits;
};

void PaintWorldUi(Vorn::Canvas2D::Context& c, const WorldUiView& v, WorldUiMarks& marks);

// A speech bubble label at (x, y) at label scale s.
void AddBubbleLabel(Vorn::Canvas2D::Context& c, double s, std::vector<WorldLabel>& labels, double x, double y,
                    const std::string& text, const Vorn::Canvas2D::Rgba& colour);
// Begins a path with the pin shape round the origin.
void PinShape(Vorn::Canvas2D::Context& c, double angle, double tip, double radius, double halfGap, double grow);
// One edge pin at (x, y) pointing along angle; kind 1 a survivor, else a hearth.
void PaintEdgePin(Vorn::Canvas2D::Context& c, double s, double angle, double x, double y,
                  const Vorn::Canvas2D::Rgba& outline, const Vorn::Canvas2D::Rgba& body, int32_t kind);

}  // namespace Nivo
