// The World tab's overlay on the game view: ground grid, object rings, the selected object's gizmo
// and label, and the mouse (zoom, pan, pick, drag). It knows the host's camera only through the
// Bridge's two projections; a moved object reaches the host once, when the drag ends.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "Engine/Editor/Studio.h"

namespace Vorn::Editor {

namespace {

// The low alpha keeps the grid faint: 32 of 255 over black gives about (5, 13, 12).
const ImU32 kGridColour = IM_COL32(37, 104, 94, 32);
const ImU32 kRingColour = IM_COL32(37, 104, 94, 180);
const ImU32 kSelectedColour = IM_COL32(222, 167, 75, 255);
const ImU32 kAxisX = IM_COL32(187, 83, 54, 255);
const ImU32 kAxisY = IM_COL32(37, 104, 94, 255);
const ImU32 kAxisZ = IM_COL32(222, 167, 75, 255);
const ImU32 kLabelColour = IM_COL32(39, 57, 54, 255);

// Calls the projection unchecked; SceneOverlay returns early when the host has not set it.
ImVec2 ToScreen(const Bridge& bridge, float x, float y, float z) {
    const auto [sx, sy] = bridge.worldToScreen(x, y, z);
    return ImVec2(sx, sy);
}

// Line ends sit on pixel centres.
void Line(ImDrawList* list, ImVec2 a, ImVec2 b, ImU32 colour, float thickness) {
    list->AddLine(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(b.x + 0.5f, b.y + 0.5f), colour, thickness);
}

// Rounds to the nearest multiple of the step: 1.13 with step 0.25 is 4.52 steps, so 5 steps, 1.25.
// A step of zero or less turns snapping off.
float Snapped(float value, float step) {
    return step > 0 ? static_cast<float>(std::round(static_cast<double>(value) / step) * step) : value;
}

}  // namespace

// Draws grid and rings, then takes the mouse, then draws the gizmo and ends a finished drag. A
// click therefore shows its gizmo in the same frame, while the ring changes colour in the next.
void Studio::SceneOverlay(Bridge& bridge) {
    if (!bridge.worldToScreen || !bridge.screenToGround) return;
    const float s = scale;
    ImGuiIO& io = ImGui::GetIO();
    const PixelRect view = GameViewRect(io.DisplaySize.x, io.DisplaySize.y);
    // The foreground list lies above every window, so the clip rectangle is what keeps the overlay
    // off the panels. It must be popped before the function ends.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->PushClipRect(ImVec2(view.x, view.y), ImVec2(view.x + view.width, view.y + view.height), true);

    if (showGrid)
        for (int i = -30; i <= 40; ++i) {
            const float f = static_cast<float>(i);
            Line(list, ToScreen(bridge, f, -30, 0.025f), ToScreen(bridge, f, 40, 0.025f), kGridColour, 1);
            Line(list, ToScreen(bridge, -30, f, 0.025f), ToScreen(bridge, 40, f, 0.025f), kGridColour, 1);
        }

    const int count = static_cast<int>(bridge.entities.size());
    for (int i = 0; i < count; ++i) {
        const Entity& e = bridge.entities[static_cast<size_t>(i)];
        const float radius = (i == selection ? 11 : 4) * s;
        // Reached at small scales: an unselected ring falls below half a pixel once the scale is
        // under 0.125.
        if (radius < 0.5f) continue;
        list->AddCircle(ToScreen(bridge, e.position[0], e.position[1], e.position[2]), radius,
                        i == selection ? kSelectedColour : kRingColour, 12, 2 * s);
    }

    const ImVec2 mouse = io.MousePos;
    const bool inside = mouse.x > view.x && mouse.x < view.x + view.width && mouse.y > view.y &&
                        mouse.y < view.y + view.height;
    // WantCaptureMouse is set while an ImGui window has the mouse, so a window over the view takes
    // the wheel and clicks for itself.
    if (inside && !io.WantCaptureMouse) {
        zoom = std::clamp(zoom + io.MouseWheel * 0.08f, 0.45f, 2.5f);
        if (ImGui::IsMouseDragging(ImGuiMouseButton_Middle)) {
            // Projects the mouse before and after this frame's movement. Adding old minus new
            // makes the ground follow the mouse: 50 pixels to the right at 100 pixels a unit
            // changes pan by -0.5.
            const auto [x1, y1] = bridge.screenToGround(mouse.x, mouse.y);
            const auto [x0, y0] = bridge.screenToGround(mouse.x - io.MouseDelta.x, mouse.y - io.MouseDelta.y);
            pan[0] += x0 - x1;
            pan[1] += y0 - y1;
        }
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            // Cleared first, so a click with nothing in reach deselects. The starting distance is
            // the reach, 35 pixels at scale 1.
            selection = -1;
            float best = 35 * s;
            for (int i = 0; i < count; ++i) {
                const Entity& e = bridge.entities[static_cast<size_t>(i)];
                const ImVec2 p = ToScreen(bridge, e.position[0], e.position[1], e.position[2]);
                const float d = std::hypot(p.x - mouse.x, p.y - mouse.y);
                if (d < best) {  // strictly closer: the first in list order wins a tie
                    best = d;
                    selection = i;
                }
            }
            if (selection >= 0) {
                dragging = true;
                dragMoved = false;
                // A copy, so the drag is measured from where the object stood at the press, even
                // if the host changes its list meanwhile.
                dragEntity = bridge.entities[static_cast<size_t>(selection)];
                const auto [gx, gy] = bridge.screenToGround(mouse.x, mouse.y);
                // The ground point under the mouse, not the object's centre: only the offset from
                // it is applied, so an object grabbed off centre does not jump.
                grabPoint[0] = gx;
                grabPoint[1] = gy;
            }
        }
    }

    // The host supplies the list, so a selection kept from an earlier frame may lie past its end.
    if (selection >= 0 && selection < count) {
        const Entity& shownFrom = dragging ? dragEntity : bridge.entities[static_cast<size_t>(selection)];
        // Stays set once three scaled pixels are passed. On the release frame the button is up and
        // IsMouseDragging is false, so the flag has to remember that the object moved.
        if (dragging && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 3 * s)) dragMoved = true;
        Entity moved = shownFrom;
        if (dragging && dragMoved) {
            const auto [gx, gy] = bridge.screenToGround(mouse.x, mouse.y);
            // Measured from the grab point each time instead of summed per frame, so snapping
            // errors do not build up.
            float dx = gx - grabPoint[0], dy = gy - grabPoint[1];
            // Axis 1 leaves movement in X, 2 in Y; other values leave both free.
            if (axis == 1) dy = 0;
            if (axis == 2) dx = 0;
            // The height stays as it was: the drag moves on the ground only.
            moved.position[0] = Snapped(shownFrom.position[0] + dx, snap);
            moved.position[1] = Snapped(shownFrom.position[1] + dy, snap);
        }
        const float* p = moved.position;
        const ImVec2 at = ToScreen(bridge, p[0], p[1], p[2]);
        Line(list, at, ToScreen(bridge, p[0] + 1, p[1], p[2]), kAxisX, 4 * s);
        Line(list, at, ToScreen(bridge, p[0], p[1] + 1, p[2]), kAxisY, 4 * s);
        Line(list, at, ToScreen(bridge, p[0], p[1], p[2] + 1), kAxisZ, 4 * s);
        list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(at.x + 12 * s, at.y - 24 * s), kLabelColour,
                      moved.label.c_str());
        // Comes after the new position is worked out, so the host gets the place where the mouse
        // was let go. A plain click ends the drag without a call.
        if (dragging && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            dragging = false;
            if (dragMoved) CallBridge([&] { bridge.transformEntity(moved); }, true);
        }
    } else if (dragging && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        dragging = false;  // the host dropped the object mid-drag: nothing to hand back
    }

    list->PopClipRect();
}

}  // namespace Vorn::Editor
