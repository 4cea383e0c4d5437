#pragma once
// The text pipeline of every kitchen-game screen: translation for display, control phrases
// rewritten into button glyphs for the device in use, Latin runs embedded left to right inside
// Arabic, then the atlas font for pure ASCII and the engine's Unicode layout for anything else
// (measuring follows the same rule, so measuring and drawing agree).
//
// Glyphs travel inside text as U+E100 + code. Process-wide state, main thread only.
#include <cstdint>
#include <string>

#include <imgui.h>

#include "Games/Tamsek/UI/Canvas.h"

namespace Vorn::Text {
struct TextLayout;
}

namespace Tamsek::UI {

extern int Language;       // 1 Arabic, anything else English
extern int ControlFamily;  // 0 keyboard, 1 Xbox, 2 PlayStation, 3 other pad, 4 touch
extern int PadFamily;      // 1 to 3: the pads' family while the keyboard is active

void SetControlFamily(int family);
// The fonts in use (never null inside an ImGui frame).
ImFont* TextFont();
ImFont* TitleFont();

// U+E100 + code as UTF-8.
std::string Glyph(int code);
bool IsAscii(const std::string& text);

std::string Localize(const std::string& text);
std::string ResolveControlPrompts(const std::string& text, int family, int padFamily);
// The prompted text: ResolveControlPrompts(Localize(text), ControlFamily, PadFamily).
std::string Prompted(const std::string& text);
void EmbedLatinRun(std::string& text);
std::string LabelWithHint(const std::string& text, int code);

ImVec2 MeasureText(ImFont* font, float size, const std::string& text, float wrap, bool bold);
void DrawTextRun(ImDrawList* list, ImFont* font, float size, ImVec2 position, uint32_t colour, const std::string& text,
                 float wrap, bool bold);
void DrawLayoutTexture(ImDrawList* list, Vorn::Text::TextLayout& layout, ImVec2 position, uint32_t colour, ImFont* font);
ImVec2 TextSize(const std::string& text, float size, float wrap, bool title);
ImVec2 WrappedTextSize(const std::string& text, float size, float wrap, bool bold);

void DrawText(const Canvas& canvas, float x, float y, const std::string& text, float size, uint32_t colour,
              float wrap = 0, bool title = false);
// A plate of `fill` under a text that would otherwise stand on a busy backdrop (the brick wall,
// the street): the box the text takes at (x, y), padded, with a soft shadow. Returns `ink` made
// readable on the plate. `prompted` false measures the text as given (Canvas::Text).
uint32_t TextPlate(const Canvas& canvas, float x, float y, const std::string& text, float size, float wrap, bool title,
                   uint32_t fill, uint32_t ink, bool prompted = true);
// The dark wood plate for light text on the backdrop.
inline constexpr uint32_t kDarkPlate = IM_COL32(0x2E, 0x1E, 0x14, 0xEB);
void HudText(const Canvas& canvas, float x, float y, const std::string& text, float size, uint32_t colour,
             float wrap = 0, bool bold = false);
void TooltipText(const std::string& text, float size);
void Tooltip(const std::string& text, float size);

}  // namespace Tamsek::UI
