// The game's text field: ImGui edits (keys, clipboard, undo, focus), and whenever the text or its
// hint holds anything beyond ASCII the engine's Unicode layout draws text, selection and caret,
// with hit-tested caret placement, arrows that move in screen order and horizontal scrolling.
#include "Games/Tamsek/UI/TextField.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/TextBoxes.h"
#include "Engine/Text/TextEngine.h"
#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek::UI {

namespace {

// Handed to Edit through ImGui's UserData. It lives on BidiInputText's stack for the length of one
// InputTextEx call; the box is in screen pixels, inside the frame padding.
struct EditBox {
    BidiFieldState* state = nullptr;
    std::string* text = nullptr;
    float left = 0, top = 0, width = 0, height = 0;
    float size = 0;
};

bool IsRtl(const Vorn::Text::TextLayout& layout) { return Vorn::Text::IsRightToLeft(layout.text); }

// ImGui edits straight in the string's storage. Resizing may move that storage, so Buf has to be
// pointed at the new data before ImGui goes on writing.
int ResizeOnly(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(size_t(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

// Runs inside InputTextEx. Resizes work as in ResizeOnly; the per-frame call comes after ImGui has
// handled mouse and keys, and replaces its caret and selection with ones found in the engine's
// layout.
int Edit(ImGuiInputTextCallbackData* data) {
    auto* box = static_cast<EditBox*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        box->text->resize(size_t(data->BufTextLen));
        data->Buf = box->text->data();
        return 0;
    }
    if (data->EventFlag != ImGuiInputTextFlags_CallbackAlways) return 0;
    BidiFieldState& st = *box->state;
    const std::string text(data->Buf, size_t(data->BufTextLen));
    // The same text, size and zero wrap as the drawing in BidiInputText, so a click is tested
    // against the glyphs on screen.
    Vorn::Text::TextLayout* layout = Vorn::Text::TextEngine::Instance().Layout(text, box->size, 0, false);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // Right-to-left text narrower than the box is pushed to its right edge: box 300, text 80,
    // shift 220. Wider text gets no shift and scrolls instead.
    const float r = IsRtl(*layout) ? std::max(0.0f, box->width - layout->width) : 0.0f;
    const bool inside = mouse.x >= box->left && mouse.x < box->left + box->width && mouse.y >= box->top &&
                        mouse.y < box->top + box->height;
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && inside) {
        // Screen to layout: take off the box and the shift, add what is scrolled away. With left
        // 20, shift 220 and no scroll, a click at x 260 falls 20 pixels into the text.
        const int caret = Utf16ToByteOffset(*layout, TextHitTest(*layout, mouse.x - box->left - r + st.scroll, mouse.y - box->top));
        st.anchor = caret;
        data->CursorPos = data->SelectionStart = data->SelectionEnd = caret;
    } else if (ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        // A drag is not tested against the box, so a selection can go on growing once the mouse
        // has left it; the anchor stays where the click put it.
        const int hit = Utf16ToByteOffset(*layout, TextHitTest(*layout, mouse.x - box->left - r + st.scroll, mouse.y - box->top));
        data->CursorPos = hit;
        data->SelectionStart = st.anchor;
        data->SelectionEnd = hit;
    } else if (!io.KeyCtrl && !io.KeyAlt) {
        // With Ctrl or Alt held this branch is skipped and ImGui's own handling of the arrows
        // stands.
        const bool leftKey = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow), true);
        const bool rightKey = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_RightArrow), true);
        if (leftKey || rightKey) {
            const float t = leftKey ? -1.0f : 1.0f;
            // Starts from last frame's caret, because ImGui has already moved data->CursorPos in
            // text order for this key press.
            const int previous = ByteToUtf16Index(text, st.cursor);
            const float from = layout->CaretPosition(previous).x;
            int best = -1;
            float bestDistance = 0;
            const int length = int(layout->text.size());
            // Looks through every caret index for the nearest one strictly on the wanted side.
            // From x 40 with the left key, carets at 30 and 52 give distances 10 and -12, so 30
            // wins. On a tie the lower index stays.
            for (int i = 0; i <= length; ++i) {
                // A low surrogate is the second half of a pair; a caret there would split the
                // character.
                if (i > 0 && i < length && layout->text[size_t(i)] >= 0xDC00 && layout->text[size_t(i)] <= 0xDFFF) continue;
                const float d = (layout->CaretPosition(i).x - from) * t;
                // Positions within half a pixel count as the same place, otherwise the caret could
                // move without any visible change.
                if (d <= 0.5f) continue;
                if (best < 0 || d < bestDistance) {
                    best = i;
                    bestDistance = d;
                }
            }
            // Without a selection, Shift extends from the old caret. With one, the earlier anchor
            // is kept, so repeated Shift+arrow grows or shrinks the same selection.
            if (st.selectionStart == st.selectionEnd) st.anchor = st.cursor;
            // At the edge of the text nothing lies further on; going back to st.cursor cancels the
            // move ImGui made.
            const int caret = best >= 0 ? Utf16ToByteOffset(*layout, best) : st.cursor;
            data->CursorPos = caret;
            data->SelectionEnd = caret;
            data->SelectionStart = io.KeyShift ? st.anchor : caret;
        }
    }
    // Kept for the next frame's arrows and for the drawing after InputTextEx. When no branch above
    // ran, as in plain typing, these are ImGui's own values.
    st.cursor = data->CursorPos;
    st.selectionStart = data->SelectionStart;
    st.selectionEnd = data->SelectionEnd;
    const float caretX = layout->CaretPosition(ByteToUtf16Index(text, st.cursor)).x;
    // Scrolls just far enough to show the caret, with 3 pixels kept free at the right. Box 300,
    // text 500, caret at 400: scroll becomes 103, and the clamp below allows up to 203. Clamping
    // last also pulls the view back after text is deleted.
    if (caretX - st.scroll > box->width - 3) st.scroll = caretX - box->width + 3;
    if (caretX - st.scroll < 0) st.scroll = caretX;
    st.scroll = std::clamp(st.scroll, 0.0f, std::max(0.0f, layout->width - box->width + 3));
    return 0;
}

}  // namespace

// Elements of an unordered_map keep their address when it grows, so EditBox may hold a pointer to
// one.
std::unordered_map<ImGuiID, BidiFieldState>& BidiFields() {
    static std::unordered_map<ImGuiID, BidiFieldState> fields;
    return fields;
}

// A hit on the trailing half of a character gives the index after it: position 4, length 2 becomes
// 6.
int TextHitTest(const Vorn::Text::TextLayout& layout, float x, float y) {
    const Vorn::Text::PointHit hit = layout.HitTestPoint(x + layout.left, y + layout.top);
    const int index = hit.textPosition + (hit.isTrailingHit ? hit.length : 0);
    return std::clamp(index, 0, int(layout.text.size()));
}

// One range can give several rectangles, since text that is contiguous in memory may be split on
// screen where directions mix.
std::vector<Vorn::Text::RangeRect> TextRangeRects(const Vorn::Text::TextLayout& layout, int start, int length) {
    std::vector<Vorn::Text::RangeRect> rects = layout.HitTestTextRange(start, length);
    for (Vorn::Text::RangeRect& r : rects) {
        r.left -= layout.left;
        r.top -= layout.top;
    }
    return rects;
}

// Re-encodes the prefix and counts its bytes, so the result fits the caller's string only if that
// string is encoded the same way; BidiInputText sees to it before editing.
int Utf16ToByteOffset(const Vorn::Text::TextLayout& layout, int index) {
    index = std::clamp(index, 0, int(layout.text.size()));
    return int(Vorn::Text::Utf16ToUtf8(std::u16string_view(layout.text).substr(0, size_t(index))).size());
}

int ByteToUtf16Index(const std::string& text, int offset) {
    size_t o = size_t(std::clamp(offset, 0, int(text.size())));
    while (o > 0 && o < text.size() && (static_cast<unsigned char>(text[o]) & 0xC0) == 0x80) --o;
    return int(Vorn::Text::Utf8ToUtf16(std::string_view(text).substr(0, o), false).size());
}

bool BidiInputText(const char* id, const std::string& hint, std::string& text, float size, uint32_t colour) {
    // The screens put texts into their fields (a name drawn by lot, an address cleared): a field
    // taken up again starts from the text it shows, with no undo of typing into another.
    Vorn::Ui::ForgetIdleTextBox();
    // Rewrites the text with the encoder Utf16ToByteOffset counts with, so byte offsets agree with
    // the buffer.
    if (!IsAscii(text)) text = Vorn::Text::Utf16ToUtf8(Vorn::Text::Utf8ToUtf16(text, false));
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    EditBox box;
    box.text = &text;
    box.left = cursor.x + style.FramePadding.x;
    box.top = cursor.y + style.FramePadding.y;
    box.width = ImGui::CalcItemWidth() - 2 * style.FramePadding.x;
    box.height = 1.7f * size;
    box.size = size;
    // The id InputTextEx derives from the same label, so the state belongs to that item. The first
    // use creates a default entry.
    box.state = &BidiFields()[ImGui::GetID(id)];

    // Decided anew each frame from the text before editing: the first Arabic letter typed switches
    // to engine drawing one frame later. On this path the stored state is not updated.
    if (IsAscii(text) && IsAscii(hint))
        return ImGui::InputTextEx(id, hint.c_str(), text.data(), int(text.capacity()) + 1, ImVec2(0, 0),
                                  ImGuiInputTextFlags_CallbackResize, ResizeOnly, &text);

    // ImGui still draws its text, selection and caret; clear colours hide them beneath the
    // engine's.
    const ImVec4 clear(0, 0, 0, 0);
    ImGui::PushStyleColor(ImGuiCol_Text, clear);
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, clear);
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, clear);
    const bool edited = ImGui::InputTextEx(id, nullptr, text.data(), int(text.capacity()) + 1, ImVec2(0, 0),
                                           ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways, Edit,
                                           &box);
    // These ask about the last item, so they must come before any other item is submitted.
    const bool active = ImGui::IsItemActive();
    const ImVec2 itemMax = ImGui::GetItemRectMax();
    ImGui::PopStyleColor(3);

    BidiFieldState& st = *box.state;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(ImVec2(box.left, box.top), ImVec2(itemMax.x - style.FramePadding.x, itemMax.y), true);
    const bool empty = text.empty();
    // Stays null when this frame's edit emptied a field that has no hint; nothing is drawn then.
    Vorn::Text::TextLayout* layout = nullptr;
    if (!empty || !hint.empty())
        layout = Vorn::Text::TextEngine::Instance().Layout(empty ? hint : text, size, 0, false);
    if (!active) st.scroll = 0;
    if (layout) {
        // Must match the shift in Edit, or clicks would miss the drawn glyphs.
        const float r = IsRtl(*layout) ? std::max(0.0f, box.width - layout->width) : 0.0f;
        const float X = box.left - st.scroll + r, Y = box.top - 0.14f * size;
        st.originX = X;
        if (active && st.selectionStart != st.selectionEnd && !empty) {
            // A backward selection has its start after its end, hence min and max.
            const int a = ByteToUtf16Index(text, std::min(st.selectionStart, st.selectionEnd));
            const int b = ByteToUtf16Index(text, std::max(st.selectionStart, st.selectionEnd));
            for (const Vorn::Text::RangeRect& rect : TextRangeRects(*layout, a, b - a))
                list->AddRectFilled(ImVec2(X + rect.left, Y + rect.top), ImVec2(X + rect.left + rect.width, Y + rect.top + rect.height),
                                    IM_COL32(0x25, 0x68, 0x5E, 65));
        }
        DrawLayoutTexture(list, *layout, ImVec2(X, Y), empty ? IM_COL32(0x6F, 0x78, 0x6B, 200) : colour, TextFont());
        if (active && std::fmod(float(FrameClock()), 1.05f) < 0.7f && (colour & IM_COL32_A_MASK) != 0) {
            float cx, cy;
            // Over a right-to-left hint the caret waits at the right edge, where such text will
            // begin.
            if (empty && IsRtl(*layout)) {
                cx = box.left + box.width;
                cy = Y;
            } else {
                // The drawn layout may be the hint's, so the caret is placed by the text's own.
                Vorn::Text::TextLayout* own = Vorn::Text::TextEngine::Instance().Layout(text, size, 0, false);
                const ImVec2 c = own->CaretPosition(ByteToUtf16Index(text, st.cursor));
                cx = X + c.x;
                cy = Y + c.y;
            }
            list->AddLine(ImVec2(cx + 0.5f, cy + 2 + 0.5f), ImVec2(cx + 0.5f, cy + 1.25f * size + 0.5f), colour, 1.5f);
        }
    }
    list->PopClipRect();
    return edited;
}

bool Canvas::InputField(const std::string& name, float x, float y, float w, std::string& text, const std::string& hint) const {
    ImGui::SetCursorScreenPos(Map(x, y));
    ImGui::SetNextItemWidth(w * scale);
    ImFont* font = TextFont();
    ImGui::PushFont(font);
    // Makes ImGui's own ASCII drawing 26 * scale pixels high, the size handed to BidiInputText, so
    // switching renderer keeps the size.
    ImGui::SetWindowFontScale(26 * scale / font->FontSize);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::ColorConvertU32ToFloat4(Theme.Paper));
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(Theme.Ink));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(Theme.Muted));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, ImGui::ColorConvertU32ToFloat4(IM_COL32(0x25, 0x68, 0x5E, 65)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10 * scale);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, scale);
    // BidiInputText reads this padding from the style to place its box, so it has to be pushed
    // before the call.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12 * scale, 10 * scale));
    const bool edited = BidiInputText(("##" + name).c_str(), Localize(hint), text, 26 * scale, Theme.Ink);
    // The screens hide ImGui's own focus frame: a field the keys or the pad rest on gets the ring
    // the buttons get, until it is being typed in.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // Drawing adds no items, so the last item is still the field.
    if (g.NavId == ImGui::GetItemID() && !g.NavDisableHighlight && !ImGui::IsItemActive()) {
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddRect(ImVec2(lo.x - 3 * scale, lo.y - 3 * scale), ImVec2(hi.x + 3 * scale, hi.y + 3 * scale),
                                            Theme.Highlight, 12 * scale, 0, 3 * scale);
    }
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(4);
    ImGui::SetWindowFontScale(1);
    ImGui::PopFont();
    return edited;
}

}  // namespace Tamsek::UI
