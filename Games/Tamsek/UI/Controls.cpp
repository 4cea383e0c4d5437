/*
 * Each control here has two halves: an ImGui item without a visible face takes mouse, focus and
 * keys, then the control paints its own look on the canvas from the result. Most go through
 * InvisibleItem; Stepper builds its own focusable row and lays two ordinary buttons over it. Along
 * the way items leave traces in shared state: the ringed control, screen rectangles by id, and
 * sound bits that pile up until TakeSoundRequests empties them. A full-screen page wraps its
 * controls in BeginScreenWindow and EndScreenWindow, which must be paired because the first leaves
 * styles pushed.
 */
#include "Games/Tamsek/UI/Controls.h"

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/Input.h"
#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek::UI {

// While false, MarkTarget stores nothing; switching it off leaves rectangles already stored in
// place.
bool RecordControls = false;

namespace {

constexpr uint32_t kWhite = IM_COL32(255, 255, 255, 255);

// Takes red, green, blue from the high byte down: 0x317D6D becomes red 0x31, green 0x7D, blue
// 0x6D, with alpha given separately.
constexpr uint32_t Rgb(uint32_t hex, uint32_t alpha = 255) {
    return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

struct SoundState {
    // Requests joined by OR: 1 for newly hovered or focused, 2 for a press, 4 for a primary press.
    uint32_t bits = 0;
    // Stays 0 until an item that sounds is hovered in the current frame; the next frame's first
    // ItemSounds call reads it before clearing it.
    ImGuiID hoveredThisFrame = 0;
    ImGuiID lastHovered = 0;
    ImGuiID lastNav = 0;
    // No ImGui frame is numbered -1, so the first call counts as a new frame.
    int frame = -1;
};
SoundState sounds;

// The focused item counts only while ImGui shows its navigation highlight, which it hides when the
// mouse takes over.
bool NavCursorOn(ImGuiID id) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    return g.NavId == id && !g.NavDisableHighlight;
}

// Enter and the keypad's Enter press the focused control as Space does (ImGui keeps Enter for
// text fields), unless the session's own keys took this press already (joining a chef, the
// shift's window): the engine's press latch is consumed here.
bool EnterOn(ImGuiID id) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // NavId is 0 when nothing has focus, so an id of 0 must be refused or it would match. An
    // active item or a text field keeps Enter for itself.
    if (id == 0 || g.NavId != id || g.ActiveId != 0 || g.IO.WantTextInput) return false;
    bool* latch = Vorn::Input::State().keyPressed;
    for (const int key : {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER}) {
        // Both tests must hold: the latch shows nobody has used this press, and IsKeyPressed
        // without repeat ignores a key held down.
        if (latch[key] && ImGui::IsKeyPressed(key, false)) {
            latch[key] = false;
            return true;
        }
    }
    return false;
}

// For a disabled item InvisibleItem clears pressed and highlighted but leaves hovered and held as
// ImGui reported them.
struct ItemResult {
    bool pressed = false;
    bool hovered = false;
    bool highlighted = false;
    bool held = false;
};

// The shared invisible item: recorded, placed, pressed through ImGui, sounded.
struct Ringed {
    // Stamp of the frame in which id was written; RingedControl ignores id once the frame has
    // moved on.
    int frame = -1;
    std::string id;
} ringed;

// Call this before painting, since the caller picks its colours from the result. The calls after
// ButtonEx all ask about the last item, so no other item may be submitted between them.
ItemResult InvisibleItem(const Canvas& c, const std::string& id, float x, float y, float w, float h, bool sound,
                         bool primary, bool borderPush, bool enabled = true) {
    c.MarkTarget(id, x, y, w, h);
    ImGui::SetCursorScreenPos(c.Map(x, y));
    const ImVec4 clear(0, 0, 0, 0);
    ImGui::PushStyleColor(ImGuiCol_Button, clear);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, clear);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, clear);
    if (borderPush) ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    if (!enabled) ImGui::BeginDisabled();
    ItemResult r;
    // ImGui reads a size of 0 as automatic and a negative one as measured from the right edge, so
    // each side is held to at least one pixel. The "##" prefix gives the item its id without
    // showing text.
    r.pressed = ImGui::ButtonEx(("##" + id).c_str(), ImVec2(std::max(1.0f, w * c.scale), std::max(1.0f, h * c.scale)));
    // Asked only when ImGui reports no press, so a click does not also use up a waiting Enter.
    if (!r.pressed && enabled) r.pressed = EnterOn(ImGui::GetItemID());
    r.hovered = ImGui::IsItemHovered();
    r.held = ImGui::IsItemActive();
    r.highlighted = r.hovered || NavCursorOn(ImGui::GetItemID());
    if (NavCursorOn(ImGui::GetItemID())) ringed = {ImGui::GetFrameCount(), id};
    if (r.hovered && enabled) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (sound && enabled) ItemSounds(r.pressed, primary);
    if (!enabled) {
        ImGui::EndDisabled();
        // Focus can still rest on a disabled item, so the highlight is cleared here rather than
        // left to each caller.
        r.pressed = false;
        r.highlighted = false;
    }
    if (borderPush) ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    return r;
}

// The size is 0.56 of the height, capped at 25: a height of 40 gives 22.4, a height of 50 would
// give 28 and is cut to 25. A label too wide for its room is then shrunk to fit.
void ButtonLabel(const Canvas& c, float x, float y, float w, float h, const std::string& label, float padding, float shift,
                 bool light, bool enabled) {
    if (label.empty()) return;
    float t = std::min(0.56f * h, 25.0f);
    std::string prompted = Prompted(label);
    // Direction is settled before EmbedLatinRun receives the string, so whatever that call changes
    // cannot sway it.
    const bool rtl = !IsAscii(prompted) && Vorn::Text::IsRightToLeft(Vorn::Text::Utf8ToUtf16(prompted, false));
    EmbedLatinRun(prompted);
    ImVec2 m = MeasureText(TitleFont(), t * c.scale, prompted, 0, true);
    const float room = (w - padding) * c.scale;
    if (m.x > room && m.x > 0) {
        // A text 250 pixels wide in a room of 200 is scaled by 0.8, taking 22.4 to 17.92. It is
        // measured again because the centring below needs the new height.
        t *= room / m.x;
        m = MeasureText(TitleFont(), t * c.scale, prompted, 0, true);
    }
    const float nudge = Language == 1 || rtl ? 0.16f * t : 0.0f;
    uint32_t colour = light ? Theme.PanelFill : Theme.Ink;
    if (!enabled) colour = Alpha(colour, light ? 150 : 140);
    // The measured height is in pixels and the box in design units, hence the division: height 50,
    // scale 2 and a 60 pixel text leave (50 - 30) / 2 = 10 above it.
    c.CenteredShown(x, y + shift + (h - m.y / c.scale) / 2 - nudge, w, prompted, m, t, colour, true);
}

}  // namespace

// Built on first use and returned by reference, so callers work on the one shared map. Marking an
// id again replaces its rectangle.
std::unordered_map<std::string, ControlRect>& NamedControls() {
    static std::unordered_map<std::string, ControlRect> map;
    return map;
}

std::string RingedControl() {
    // The context is tested first because GetFrameCount needs one. The answer is empty until the
    // ringed item has been submitted in the current frame.
    return ImGui::GetCurrentContext() && ringed.frame == ImGui::GetFrameCount() ? ringed.id : std::string();
}

// Hands out a copy, which stays valid when the map changes later.
std::optional<ControlRect> FindControl(const std::string& id) {
    auto& map = NamedControls();
    auto it = map.find(id);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

void Canvas::MarkTarget(const std::string& id, float x, float y, float w, float h) const {
    if (!RecordControls) return;
    // Stored as left, top, right, bottom in pixels: with scale 2 and offset 10, x 5 and width 20
    // give left 20 and right 60.
    NamedControls()[id] = {scale * x + offsetX, scale * y + offsetY, (x + w) * scale + offsetX, (y + h) * scale + offsetY};
}

void ItemSounds(bool pressed, bool primary) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // The first call in a frame closes the previous one. If nothing was hovered then, lastHovered
    // is forgotten, so leaving an item and coming back sounds again, while resting on it sounds
    // once.
    if (g.FrameCount != sounds.frame) {
        sounds.frame = g.FrameCount;
        if (sounds.hoveredThisFrame == 0) sounds.lastHovered = 0;
        sounds.hoveredThisFrame = 0;
    }
    const ImGuiID id = ImGui::GetItemID();
    if (ImGui::IsItemHovered()) {
        sounds.hoveredThisFrame = id;
        if (id != sounds.lastHovered) {
            sounds.lastHovered = id;
            sounds.bits |= 1u;
        }
    }
    const bool navActive = (ImGui::GetIO().ConfigFlags & (ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad)) != 0;
    if (navActive && NavCursorOn(id) && id != sounds.lastNav) {
        sounds.lastNav = id;
        // The new focus is remembered even when silent: a mouse click moves focus too, and would
        // otherwise add a hover sound to its press.
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) sounds.bits |= 1u;
    }
    if (pressed) sounds.bits |= primary ? 4u : 2u;
}

// Reading empties the requests, so a second call returns 0 until another item asks.
uint32_t TakeSoundRequests() {
    const uint32_t bits = sounds.bits;
    sounds.bits = 0;
    return bits;
}

// Reduces the bits to one sound, presses before hover: 5 (hover and primary press) gives 4, and 1
// gives 0 when hoverAllowed is false.
uint32_t MenuSound(uint32_t bits, bool hoverAllowed) {
    if (bits & 4u) return 4u;
    if (bits & 2u) return 2u;
    if ((bits & 1u) && hoverAllowed) return 1u;
    return 0u;
}

bool Canvas::Button(const std::string& id, float x, float y, float w, float h, bool selected) const {
    const ItemResult r = InvisibleItem(*this, id, x, y, w, h, true, false, true);
    const SkinSprite& note = Sprite("note");
    if (SkinReady(note)) {
        DrawSkinSprite(note, x, y, w, h, selected || r.highlighted ? Rgb(0xFFF4D6) : kWhite);
        if (selected) StrokeRect(x + 2, y + 2, w - 4, h - 4, Theme.Accent, 6, 3);
        if (r.highlighted) StrokeRect(x - 3, y - 3, w + 6, h + 6, Theme.Highlight, 8, 3);
        return r.pressed;
    }
    uint32_t fill;
    if (!selected) fill = r.highlighted ? Theme.HoverFill : Theme.PanelFill;
    else fill = Theme.PixelStyle ? Theme.HoverFill : Rgb(0xE5EFE2);
    Panel(x, y, w, h, fill);
    // Only an unselected button in the pixel style goes without this stroke. A selected one there
    // is inset by 3, so a width of 100 is outlined at 94.
    if (!(Theme.PixelStyle && !selected)) {
        const float inset = Theme.PixelStyle ? 3.0f : 0.0f;
        StrokeRect(x + inset, y + inset, w - 2 * inset, h - 2 * inset, selected ? Theme.Accent : Theme.Border, 16, 2);
    }
    if (r.highlighted) StrokeRect(x, y, w, h, Theme.Highlight, 16, 3);
    return r.pressed;
}

bool Button(const Canvas& c, const std::string& id, float x, float y, float w, float h, const std::string& label,
            bool primary, bool enabled) {
    const ItemResult r = InvisibleItem(c, id, x, y, w, h, true, primary, true, enabled);
    const bool lit = r.highlighted && enabled;
    uint32_t face;
    if (!enabled) face = Theme.Muted;
    else if (!primary) face = lit ? Theme.HoverFill : Theme.Paper;
    else face = lit ? Rgb(0x317D6D) : Theme.Accent;

    const SkinSprite& sprite = Sprite(primary ? "button_primary" : "button");
    if (SkinReady(sprite)) {
        // While held, the face drops by one skin pixel, converted to design units; the label gets
        // the same shift so both move together.
        const float d = enabled && r.held ? c.SkinPixel() / c.scale : 0.0f;
        if (lit) c.StrokeRect(x - 3, y - 3, w + 6, h + 6, Theme.Highlight, 10, 3);
        c.DrawSkinSprite(sprite, x, y + d, w, h, !enabled ? Rgb(0xA09C96) : (lit ? Rgb(0xFFFAEC) : Rgb(0xEEE8DE)));
        ButtonLabel(c, x, y, w, h, label, 28, d - 2, primary, enabled);
        return r.pressed;
    }
    if (Theme.PixelStyle) {
        // Painted from back to front: shadow, outline, rim, face, then a light line at the top and
        // a dark band at the bottom. Reordering these would cover the inner layers.
        c.FillRect(x, y + 3, w, h, Rgb(0x281A12, 70), 10);
        c.FillRect(x, y, w, h, Theme.PanelOutline, 10);
        c.FillRect(x + 2, y + 2, w - 4, h - 4, enabled && !primary ? Rgb(0xA86A3C) : face, 9);
        c.FillRect(x + 4, y + 4, w - 8, h - 9, face, 7);
        c.FillRect(x + 7, y + 5, w - 14, 1.5f, IM_COL32(255, 255, 255, 70), 1);
        c.FillRect(x + 5, y + h - 8, w - 10, 3, Rgb(0x3C2414, 55), 2);
    } else {
        c.RoundRectPair({x, y, w, h, face, 12, 0, false},
                        {x, y, w, h, enabled && primary ? Theme.Accent : Theme.Border, 12, 2, true});
    }
    if (lit) c.StrokeRect(x, y, w, h, Theme.Highlight, 12, 3);
    ButtonLabel(c, x, y, w, h, label, 20, 0, primary && enabled, enabled);
    return r.pressed;
}

bool Canvas::SelectButton(const std::string& id, float x, float y, float w, float h, bool selected, bool muted) const {
    const ItemResult r = InvisibleItem(*this, id, x, y, w, h, true, false, true);
    FillRect(x + 4, y + 6, w, h, WithAlpha(selected ? 90 : 60), 4);
    // Only the picture rises by 6 when selected; the item and the shadow stay at y, so the
    // clickable area does not move.
    const float top = selected ? y - 6 : y;
    const uint32_t face = muted ? BlendColor(Theme.PanelFill, Theme.Muted, 0.35f) : (selected ? Rgb(0xFFFAE8) : Theme.PanelFill);
    const SkinSprite& note = Sprite("note");
    if (SkinReady(note)) {
        DrawSkinSprite(note, x, top, w, h, muted ? Rgb(0xCDC4B8) : kWhite);
    } else {
        FillRect(x, top, w, h, face, 3);
        FillRect(x, top + h - 8, w, 8, BlendColor(face, Theme.Muted, 0.4f), 3);
    }
    if (selected) StrokeRect(x - 2, top - 2, w + 4, h + 4, Theme.Accent, 6, 4);
    // Lies 4 units outside the selection ring, so a card both selected and highlighted shows the
    // two rings side by side.
    if (r.highlighted) StrokeRect(x - 6, top - 6, w + 12, h + 12, Theme.Highlight, 8, 3);
    Badge(x + w / 2, top + 16, selected ? Theme.Accent : Theme.Alert);
    return r.pressed;
}

bool Canvas::SpriteButton(const std::string& id, float x, float y, float w, float h, bool selected) const {
    const SkinSprite& sprite = Sprite(selected ? "tab_active" : "tab");
    // Checked before any item is submitted, because UI::Button makes its own item with the same
    // id. Here selected is passed on as primary.
    if (!(Theme.SkinEnabled && SkinReady(sprite))) return UI::Button(*this, id, x, y, w, h, "", selected, true);
    const ItemResult r = InvisibleItem(*this, id, x, y, w, h, true, false, false);
    DrawSkinSprite(sprite, x, y, w, h, kWhite);
    if (r.highlighted) StrokeRect(x - 3, y - 3, w + 6, h + 6, Theme.Highlight, 8, 3);
    return r.pressed;
}

// Neither paints nor sounds; the caller draws from highlighted, which may be null.
bool Canvas::HitArea(const std::string& id, float x, float y, float w, float h, bool* highlighted) const {
    const ItemResult r = InvisibleItem(*this, id, x, y, w, h, false, false, true);
    if (highlighted) *highlighted = r.highlighted;
    return r.pressed;
}

// Returns -1, 0 or 1 for the step wanted. The arrows are buttons named id + "prev" and id +
// "next", so they are recorded under those names.
int Canvas::Stepper(const std::string& id, float x, float y, float w, float h, float prevX, float nextX, float arrowY,
                    float s, bool enabled) const {
    ImGui::SetCursorScreenPos(Map(x, y));
    if (!enabled) ImGui::BeginDisabled();
    // The row covers the arrows' ground, so it must allow overlap for buttons submitted later to
    // receive the mouse.
    ImGui::InvisibleButton(("##" + id + "Row").c_str(), ImVec2(std::max(1.0f, w * scale), std::max(1.0f, h * scale)),
                           ImGuiButtonFlags_AllowItemOverlap);
    ImGui::SetItemAllowOverlap();
    const ImGuiID row = ImGui::GetItemID();
    const bool focused = NavCursorOn(row);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // Activating the focused row by key or gamepad steps forward; a mouse click on the row itself
    // is not read here.
    int k = enabled && (g.NavActivatePressedId == row || EnterOn(row)) ? 1 : 0;
    if (focused && enabled) {
        // The row keeps Left and Right for itself: navigation must not move away on them.
        const bool left = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow), true) ||
                          ImGui::IsNavInputTest(ImGuiNavInput_DpadLeft, ImGuiInputReadMode_Repeat);
        const bool right = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_RightArrow), true) ||
                           ImGui::IsNavInputTest(ImGuiNavInput_DpadRight, ImGuiInputReadMode_Repeat);
        if (g.NavMoveDir == ImGuiDir_Left || g.NavMoveDir == ImGuiDir_Right) ImGui::NavMoveRequestCancel();
        if (left) k = -1;
        if (right) k = 1;
    }
    if (!enabled) ImGui::EndDisabled();

    // Keeps the arrows out of navigation, so focus stays on the row and Left and Right change the
    // value.
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
    const bool prev = UI::Button(*this, id + "prev", prevX, arrowY, s, s, "", false, enabled);
    Chevron(prevX + s / 2, arrowY + s / 2, 0.22f * s, -1, enabled ? Theme.Ink : Theme.Border);
    const bool next = UI::Button(*this, id + "next", nextX, arrowY, s, s, "", false, enabled);
    Chevron(nextX + s / 2, arrowY + s / 2, 0.22f * s, 1, enabled ? Theme.Ink : Theme.Border);
    ImGui::PopItemFlag();

    if (focused && enabled) StrokeRect(x, y, w, h, Theme.Highlight, 12, 3);
    if (!enabled) return 0;
    // A click on an arrow outranks the keys, which were gathered in k.
    if (next) return 1;
    if (prev) return -1;
    return k;
}

// Styles are pushed before Begin because ImGui reads padding and border size there.
// EndScreenWindow must follow even when this returns false.
bool BeginScreenWindow(const char* id, bool noNav) {
    // A positive override width replaces the whole display area, position included.
    const bool over = ViewportOverride.width > 0;
    ImGui::SetNextWindowPos(over ? ImVec2(ViewportOverride.x, ViewportOverride.y) : ImVec2(0, 0), ImGuiCond_Always,
                            ImVec2(0, 0));
    ImGui::SetNextWindowSize(over ? ImVec2(ViewportOverride.width, ViewportOverride.height) : ImGui::GetIO().DisplaySize,
                             ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // ImGui's own focus frame is made transparent, since the controls draw their own rings.
    ImGui::PushStyleColor(ImGuiCol_NavHighlight, ImVec4(0, 0, 0, 0));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoSavedSettings;
    if (noNav) flags |= ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    return ImGui::Begin(id, nullptr, flags);
}

void EndScreenWindow() {
    ImGui::End();
    ImGui::PopStyleColor();
    // The counts must match BeginScreenWindow: one colour and two style variables.
    ImGui::PopStyleVar(2);
}

}  // namespace Tamsek::UI
