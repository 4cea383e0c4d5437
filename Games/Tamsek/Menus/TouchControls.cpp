// The on-screen stick and hand buttons of touch play. The platform feeds the finger ids, the
// stick and the press edges; the desktop has no touch source, so there they stay at rest.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "Engine/Platform/KeyNames.h"
#include "Games/Tamsek/Menus/TouchControls.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// Turns 0xRRGGBB and a separate alpha into ImGui's packed colour: 0x317D6D with 255 gives red
// 0x31, green 0x7D, blue 0x6D, opaque.
uint32_t Rgba(uint32_t rgb, uint32_t alpha) {
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

// The two canvases of the controls, with the screen view on.
struct ControlCanvases {
    UI::Canvas left{false}, right{false};
};

// A canvas takes its placement from the global UI::View when it is made, so the anchors are set
// just before each one. Restore gives the caller's view back on return, whatever was written to it
// in between.
ControlCanvases MakeControlCanvases() {
    UI::ViewRecord view;
    view.enabled = 1;
    view.zoom = UI::Compact ? UI::CompactZoom : 1.0f;
    const UI::Restore<UI::ViewRecord> restore(UI::View, view);
    ControlCanvases c;
    // Anchor 0, 1 holds the stick to the bottom left corner, and 1, 1 below holds the hand buttons
    // to the bottom right.
    UI::View.anchorX = 0;
    UI::View.anchorY = 1;
    c.left = UI::Canvas(false);
    UI::View.anchorX = 1;
    UI::View.anchorY = 1;
    c.right = UI::Canvas(false);
    return c;
}

}  // namespace

// A chosen mode wins over the screen size: 0 is not touch even on a compact screen, 1 is touch on
// any screen, and a negative value follows Compact.
bool IsTouchMode(int32_t controlMode) { return controlMode == 1 || (controlMode < 0 && UI::Compact); }

// Maps fixed design positions through the anchored canvases to window pixels. Radii are multiplied
// by the canvas scale, so at scale 0.5 the stick's 84 becomes 42.
TouchLayoutRects TouchLayout() {
    const ControlCanvases c = MakeControlCanvases();
    TouchLayoutRects r;
    const ImVec2 stick = c.left.Map(138, 732), right = c.right.Map(1428, 714), left = c.right.Map(1266, 768);
    r.centre[0] = {stick.x, stick.y};
    r.centre[1] = {right.x, right.y};
    r.centre[2] = {left.x, left.y};
    r.radius[0] = 84 * c.left.scale;
    r.radius[1] = 70 * c.right.scale;
    r.radius[2] = 50 * c.right.scale;
    return r;
}

namespace {

void DrawRoundButton(ImDrawList* list, const UI::Canvas& canvas, Point centre, float radius, bool pressed, bool primary,
                     int glyph) {
    const UI::ThemeSlots& th = UI::Theme;
    const float s = canvas.scale;
    const ImVec2 c(centre.x, centre.y);
    list->AddCircleFilled(ImVec2(c.x, c.y + 4), radius, Rgba(0x182B27, 26), 40);
    const uint32_t face = pressed ? (primary ? Rgba(0x317D6D, 255) : Rgba(0xEFE1C5, 255)) : (primary ? th.Accent : th.Paper);
    list->AddCircleFilled(c, radius, face, 40);
    list->AddCircle(c, radius - 0.5f, primary ? th.Accent : th.Border, 40, 2 * s);
    // The pressed ring lies just outside the rim, so the face keeps its size.
    if (pressed) list->AddCircle(c, radius + 2.5f * s - 0.5f, th.Highlight, 40, 3 * s);
    // The glyph's height follows the radius and its width the length of the key's name, with a
    // floor of 1.18 heights. One letter gives 0.91 and takes the floor; two give 1.34.
    const float h = (pressed ? 0.68f : 0.74f) * radius;
    const float n = float(Vorn::Input::KeyName(glyph).size());
    const float w = std::max(0.43f * n + 0.48f, 1.18f) * h;
    Vorn::Input::DrawButtonGlyph(list, UI::TextFont(), glyph, ImVec2(c.x - w / 2, c.y - 0.58f * h), h,
                                 primary ? th.PanelFill : th.Ink);
}

}  // namespace

void DrawTouchControls(const TouchControls& t) {
    if (!t.shown || !ImGui::GetCurrentContext()) return;
    const UI::ThemeSlots& th = UI::Theme;
    const UI::Canvas window(true);
    // In the play screen's window; outside any, beneath the windows (the foreground would cover
    // the engine's interface window).
    ImDrawList* list = window.list ? window.list : ImGui::GetBackgroundDrawList();
    ControlCanvases cc = MakeControlCanvases();
    cc.left.list = cc.right.list = list;
    // These squares enclose the circles of TouchLayout in design units and must change with them.
    // The stick's centre 138, 732 and radius 84 give the corner 54, 648 and the side 168.
    cc.left.MarkTarget("ctlStick", 54, 648, 168, 168);
    cc.right.MarkTarget("ctlRight", 1358, 644, 140, 140);
    cc.right.MarkTarget("ctlLeft", 1216, 718, 100, 100);

    const TouchLayoutRects l = TouchLayout();
    const ImVec2 C(l.centre[0].x, l.centre[0].y);
    const float R = l.radius[0], ls = cc.left.scale;
    if (R >= 0.5f) {
        list->AddCircleFilled(ImVec2(C.x, C.y + 4), R, Rgba(0x182B27, 26), 40);
        list->AddCircleFilled(C, R, Rgba(0xFFFCF0, 168), 40);
    }
    if ((th.Muted & IM_COL32_A_MASK) != 0) list->AddCircle(C, R - 0.5f, th.Muted, 40, 2 * ls);
    // At full tilt the knob's centre moves 0.52 of the radius. At scale 1 that is about 44, and
    // with the knob's own 38 it reaches 82, still inside the base's 84.
    const ImVec2 K(C.x + 0.52f * R * t.stick[0], C.y + 0.52f * R * t.stick[1]);
    // A held knob shrinks to 0.94 of its size, and its face changes colour below.
    const float r = 38 * ls * (t.stickFinger ? 0.94f : 1.0f);
    list->AddCircleFilled(ImVec2(K.x, K.y + 3), r, Rgba(0x182B27, 26), 32);
    list->AddCircleFilled(K, r, t.stickFinger ? Rgba(0x317D6D, 255) : th.Accent, 32);
    list->AddCircle(K, r - 0.5f, th.Accent, 32, 2 * ls);

    DrawRoundButton(list, cc.right, l.centre[1], l.radius[1], t.rightFinger != 0, true, 47);
    DrawRoundButton(list, cc.right, l.centre[2], l.radius[2], t.leftFinger != 0, false, 48);
}

}  // namespace Tamsek
