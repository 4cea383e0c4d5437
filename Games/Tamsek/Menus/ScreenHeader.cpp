// The hanging sign over the full-page menus: the brand mark, the title and its line.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "Games/Tamsek/Menus/ScreenHeader.h"
#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

void DrawScreenHeader(UI::Canvas& canvas, const BrandArt& brandArt, const std::string& title,
                      const std::string& subtitle) {
    // Text is measured at screen scale and divided back into design units, the units of the sign's
    // layout.
    const float t = UI::TextSize(title, 34 * canvas.scale, 0, true).x / canvas.scale;
    const float u = UI::TextSize(subtitle, 18 * canvas.scale, 0, false).x / canvas.scale;
    // A widest line of 300 gives 466, and the text area right of x = 122 leaves 42 on each side. A
    // line of 200 would give 366 and is raised to 460.
    const float W = std::clamp(std::max(t, u) + 84 + 82, 460.0f, 1120.0f);
    canvas.HangingSign(40, 18, W, 108, true);
    UI::DrawBrandLogo(brandArt, canvas, 52, 30, 82, 0);
    canvas.CenteredText(122, 34, W - 82, title, 34, canvas.SignInk(UI::Theme.Ink), true);
    canvas.CenteredText(122, 84, W - 82, subtitle, 18, canvas.SignInk(UI::Theme.Border), false);
}

}  // namespace Tamsek
