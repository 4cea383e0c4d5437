#pragma once
// The play screens' card pictures: upgrade cards, recipe-step cards and the help page's strip.
// In the pixel look each card is painted once into the pixel cache.
#include <string>

#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek::UI {

// Step 0 board work, 1 oven, 3 boxing, 4 serving (any other: the board).
void StepArt(const Canvas& canvas, int step, float x, float y, float size);
// An upgrade's card; badge false draws it plain.
void UpgradeArt(const Canvas& canvas, const std::string& id, float x, float y, float size, bool badge);
// The help page's strip of three pictures with arrows between them, centred at x on the line y.
void DrawUpgradeStrip(const Canvas& canvas, int page, float x, float y);

}  // namespace Tamsek::UI
