#pragma once
// The interface font and style of Dear ImGui: the regular face from the font finder at 17 pixels
// (ImGui's built-in font when none is installed), the engine's sizes and its colours over
// ImGui's dark ones. The font holds Latin, common punctuation and Arabic, so that the games'
// scripts read in the Studio's source tab.
#include <imgui.h>

namespace Vorn::Fonts {

// The glyph ranges of the interface font (ImGui's zero-ended pairs).
const ImWchar* InterfaceGlyphRanges();

// Call once after ImGui::CreateContext and ImGui::StyleColorsDark, before the GLFW back end.
void LoadImGuiFonts();
// The sizes and colours alone (LoadImGuiFonts applies them too).
void ApplyImGuiStyle();

}  // namespace Vorn::Fonts
