// Recipe-step pictures of the recipe book: board work, oven, boxing and serving. In the pixel look
// each is painted once into the pixel cache under "step:<kind>".
#include <string>

#include "Games/Tamsek/Data/Art/ArtAtlas.h"
#include "Games/Tamsek/UI/PicturePen.h"
#include "Games/Tamsek/UI/CardGrid.h"
#include "Games/Tamsek/UI/CardPictures.h"

namespace Tamsek {

// Steps 1, 3 and 4 have branches of their own; any other number, 0 and negatives included, falls
// through to the board with its handle, dish and tick.
void UI::StepArt(const UI::Canvas& canvas, int step, float x, float y, float size) {
    // The painter calls this function again, so while it runs the pixel flag must be off or baking
    // must be on; otherwise it would enter this branch once more.
    if (UI::Theme.PixelPictures && !ArtAtlas::Baking()) {
        canvas.PixelCanvas(
            "step:" + std::to_string(step), x, y, size,
            [&](UI::Canvas& c, float ox, float oy, float side) { UI::StepArt(c, step, ox, oy, side); }, false);
        return;
    }
    if (step == 3) {
        UI::UpgradeArt(canvas, "takeaway_boxes", x, y, size, true);
        return;
    }
    if (step == 4) {
        UI::UpgradeArt(canvas, "shade_awning", x, y, size, true);
        return;
    }
    const UI::ThemeSlots& t = UI::Theme;
    canvas.FillRect(x, y, size, size, t.Paper, 0.22f * size);
    const CardGrid g{canvas, x, y, size};
    if (step == 1) {
        g.Oval(24, 41, 18, 3, t.Muted);
        g.HalfDisc(24, 34, 17, 21, CardHex(0xB05C3A));
        g.Box(7, 33, 34, 6, CardHex(0x96482C), 2);
        g.HalfDisc(24, 34, 8, 17, t.Ink);
        g.Box(17, 30, 14, 4, t.Highlight, 1);
        return;
    }
    g.Oval(24, 42, 19, 3, t.Muted);
    g.Box(3, 30, 36, 9, CardHex(0xB07442), 4);
    g.Disc(42, 34.5f, 4, CardHex(0xB07442));
    // The small disc has the colour of the paper, so it reads as a hole through the handle and has
    // to follow the larger disc.
    g.Disc(42, 34.5f, 1.6f, t.Paper);
    canvas.Icon(x + 3 * g.Unit(), y + 1 * g.Unit(), "koshary", 36 * g.Unit());
    const ImVec2 tick[3] = {g.P(33, 10), g.P(37, 14), g.P(45, 5)};
    g.List()->AddPolyline(tick, 3, t.Accent, 0, g.L(3));
}

}  // namespace Tamsek
