#pragma once
// Control-prompt glyphs: key caps, pad face buttons and small pictograms, drawn with ImGui draw
// lists so they scale with any text size. Glyph codes 0..50 also appear inside text as U+E100 + code.
//
//   KeyName / KeyCapWidth / GlyphHeight   the label and box size of a glyph code
//   ControllerFamily / PadGlyphIndex      which face-button glyphs suit a controller
//   DrawButtonGlyph                       draws one glyph into a draw list
#include <cstdint>
#include <string>

struct ImDrawList;
struct ImFont;
struct ImVec2;

namespace Vorn::Input {

constexpr int GlyphCodeCount = 51;
constexpr char32_t GlyphCodePointBase = 0xE100;

// The label of a glyph code ("E", "Esc", "A", ...), empty for pictograms and unknown codes.
std::string KeyName(int code);
// Box width at text size s: max(0.43 n + 0.48, 1.18) s for a label of n characters.
float KeyCapWidth(int code, float size);
// Box height at text size s: 1.16 s.
float GlyphHeight(float size);

enum : int { FamilyXbox = 1, FamilyPlayStation = 2, FamilyOther = 3 };
// 1 Xbox-like, 2 PlayStation-like, 3 other, from a joystick name.
int ControllerFamily(std::string name);
// Glyph code of face button 0 south, 1 east, 2 west, 3 north (GLFW's A, B, X, Y) for a family.
int PadGlyphIndex(int family, int button);

// Draws glyph `code` with its box's top-left at `pos`, for text size `size`, in `color`
// (ImGui's packed colour). `font` may be null: the draw list's shared font is used.
void DrawButtonGlyph(ImDrawList* list, ImFont* font, int code, const ImVec2& pos, float size, uint32_t color);

}  // namespace Vorn::Input
