#pragma once
// The hanging sign at the top of a full-page menu.
#include <string>

namespace Tamsek {

struct BrandArt;
namespace UI {
class Canvas;
}

void DrawScreenHeader(UI::Canvas& canvas, const BrandArt& brandArt, const std::string& title,
                      const std::string& subtitle);

}  // namespace Tamsek
