#pragma once
// The hearth item pictures (HearthPreview.cpp): one item painted into its card with the camp
// painters on the canvas.
#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/UI/ScreenItems.h"

namespace Nivo {

struct NivoSave;

// One hearth item into (x, y, w, h); with next, upgrades and tools one level on (never past
// their last). The canvas state and the art's look switches are left as found.
void DrawCampScene(Vorn::Canvas2D::Context& c, const NivoSave& save, const HItem& item, double x, double y, double w, double h,
                   bool next, double t, bool reduced);

}  // namespace Nivo
