#pragma once
// The game's bidirectional text field and the layout helpers it uses.
//
//   BidiInputText       ImGui editing; engine drawing whenever the text or hint is not ASCII
//   Canvas::InputField  the styled field of the screens (Canvas.h)
//   TextHitTest / TextRangeRects / Utf16ToByteOffset / ByteToUtf16Index
//
// The per-field state lives for the session, keyed by the field's ImGui id. Main thread only.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "Engine/Text/LineLayout.h"

namespace Vorn::Text {
struct TextLayout;
}

namespace Tamsek::UI {

struct BidiFieldState {
    int cursor = 0;  // byte offsets into the UTF-8 text
    int selectionStart = 0;
    int selectionEnd = 0;
    int anchor = 0;
    float scroll = 0;   // horizontal scroll in pixels
    float originX = 0;  // where the text was last drawn (pixels)
};
std::unordered_map<ImGuiID, BidiFieldState>& BidiFields();

// id: the ImGui label ("##" + name); returns what ImGui's text input returns.
bool BidiInputText(const char* id, const std::string& hint, std::string& text, float size, uint32_t colour);

// Caret index (UTF-16) of a point relative to the layout's text origin.
int TextHitTest(const Vorn::Text::TextLayout& layout, float x, float y);
// Rectangles of a UTF-16 range relative to the text origin.
std::vector<Vorn::Text::RangeRect> TextRangeRects(const Vorn::Text::TextLayout& layout, int start, int length);
// UTF-8 length of the layout text's first index UTF-16 units.
int Utf16ToByteOffset(const Vorn::Text::TextLayout& layout, int index);
// Offset clamped and moved back to a character start, then the UTF-16 length of the prefix.
int ByteToUtf16Index(const std::string& text, int offset);

}  // namespace Tamsek::UI
