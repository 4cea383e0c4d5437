// The kitchen layout editor drawn from its view: the pad, stick and mouse edits of the layout,
// the tools panel and the axis handles over the selected station.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Data/KitchenGeometry.h"
#include "Games/Tamsek/Menus/LayoutEditor.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

constexpr float kPi = 3.14159265358979f;

// A def outside the station table counts as a window too, so a placement with no known kind is
// left fixed rather than looked up. The range tests come first because the last test indexes the
// table.
bool IsWindow(const DataSet& data, const StationPlacement& p) {
    return p.def < 0 || size_t(p.def) >= data.stations.size() || data.stations[size_t(p.def)].kind == StationKind::Service;
}

}  // namespace

// Turning, stick slides, mouse drags and the painted handles all go through this test. It is false
// for no selection (-1), for an index past the list, and for the serving window, which can be
// selected but stays where it is.
bool LayoutEditor::SelectionMovable(const DataSet& data) const {
    return selectedIndex >= 0 && size_t(selectedIndex) < editedKitchen.stations.size() &&
           !IsWindow(data, editedKitchen.stations[size_t(selectedIndex)]);
}

// The new angle is tested before it is written, so a refused turn leaves the placement as it was
// and only shows the toast. Facing grows by a quarter turn each time and isn't wrapped: 0, 1.57,
// 3.14, 4.71, 6.28.
void LayoutEditor::Turn(const LayoutEditorView& v) {
    if (!SelectionMovable(v.data)) return;
    StationPlacement& p = editedKitchen.stations[size_t(selectedIndex)];
    const float angle = p.facing + kPi / 2;
    if (CanPlaceStation(editedKitchen, editedKitchen.stations, size_t(selectedIndex), p.x, p.y, angle)) {
        p.facing = angle;
        arrangeDirty = true;
        // The push comes before the reachability question, which is put to the preview and would
        // otherwise be answered for the old angle. A turn that fits but cuts off the patio stays
        // in the layout, and arrangeBlocked then withholds keeping it.
        v.pushToSim();
        arrangeBlocked = arrangeSim && !arrangeSim->IsPatioReachable();
    } else {
        v.toast("Leave room to stand at the station.", 2.0f);
    }
}

// Ends mouse drags and stick slides alike. The blocked test needs dragIndex, so the whole grabbed
// placement is put back before the indices are cleared, and the push comes last so that the
// preview shows the restored spot.
void LayoutEditor::EndDrag(const LayoutEditorView& v) {
    if (arrangeBlocked && dragIndex >= 0 && size_t(dragIndex) < editedKitchen.stations.size())
        editedKitchen.stations[size_t(dragIndex)] = grabbed;
    dragIndex = activeHandle = -1;
    arrangeBlocked = false;
    v.pushToSim();
}

// The station is moved even to a spot that is blocked, so the player sees it there. Only
// arrangeBlocked records the verdict, and EndDrag undoes the move if it still holds on release.
void LayoutEditor::DragTo(const LayoutEditorView& v, Point floor) {
    if (dragIndex < 0 || size_t(dragIndex) >= editedKitchen.stations.size()) return;
    StationPlacement& p = editedKitchen.stations[size_t(dragIndex)];
    // Taking off the grab offset keeps the station from jumping to the cursor. Pressed at 3.4 on a
    // station at 3.0, the offset is 0.4; a cursor at 3.55 then gives 3.15, times 4 is 12.6,
    // rounded 13, so x becomes 3.25.
    float x = std::round((floor.x - layoutGrab.x) * 4) * 0.25f, y = std::round((floor.y - layoutGrab.y) * 4) * 0.25f;
    // The locked axis returns to its value at the grab, not to wherever an earlier step of the
    // drag left it.
    if (editMode == 1) y = grabbed.y;
    if (editMode == 2) x = grabbed.x;
    p.x = x;
    p.y = y;
    arrangeDirty = true;
    bool blocked = !CanPlaceStation(editedKitchen, editedKitchen.stations, size_t(dragIndex), x, y, p.facing);
    // A chef blocks a square reaching 0.7 each way from the station's centre. Both axes must be
    // inside it, and inactive chefs don't count.
    if (v.sim)
        for (const Chef& c : v.sim->chefs)
            if (c.active && std::fabs(c.position.x - x) < 0.7f && std::fabs(c.position.y - y) < 0.7f) blocked = true;
    v.pushToSim();
    if (arrangeSim && !arrangeSim->IsPatioReachable()) blocked = true;
    arrangeBlocked = blocked;
}

// The order matters: picking comes first, then the stick slide, the pad's buttons and last the
// mouse, so each part sees the selection and drag state the one before it left. It returns true
// only after v.end(true), and the caller must then stop using the editor for this frame.
bool LayoutEditor::Input(const LayoutEditorView& v) {
    const uint32_t pressed = v.padPressed;
    auto button = [&](int b) { return (pressed >> b) & 1u; };
    const size_t count = editedKitchen.stations.size();
    // The keys the pad hint names stand in for the pad: Q and E pick, W, A, S and D slide.
    Vorn::Input::InputState& keys = Vorn::Input::State();
    // Reads a key press and clears it, so one press picks one station. Both keys are taken even
    // when the pick below is refused.
    auto take = [&](int key) {
        const bool was = keys.keyPressed[key];
        keys.keyPressed[key] = false;
        return was;
    };
    const bool q = take(GLFW_KEY_Q), e = take(GLFW_KEY_E);
    const bool lb = button(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER) || q, rb = button(GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER) || e;
    // Pressing both directions at once cancels out, and the selection can't change under a running
    // drag.
    if (lb != rb && dragIndex < 0 && count > 0) {
        const int32_t step = rb ? 1 : -1;
        // With nothing selected the start lies just outside the list, so the first step lands on 0
        // going right or on count - 1 going left. Adding count before the remainder keeps it from
        // going negative: with 5 stations, 0 - 1 + 5 gives 4. If every station is a window, the
        // tries run out and the selection stays.
        int32_t at = selectedIndex < 0 ? (rb ? -1 : int32_t(count)) : selectedIndex;
        for (size_t tries = 0; tries < count; ++tries) {
            at = int32_t((at + step + int32_t(count)) % int32_t(count));
            if (!IsWindow(v.data, editedKitchen.stations[size_t(at)])) {
                selectedIndex = at;
                break;
            }
        }
    }

    // The pad whose left stick is pushed furthest steers; the others are ignored for this frame.
    Point stick{0, 0};
    float length = 0;
    for (int pad = 0; pad < Vorn::Pads::SlotCount; ++pad) {
        GLFWgamepadstate st;
        if (!Vorn::Pads::GamepadState(pad, &st)) continue;
        const Point v{st.axes[GLFW_GAMEPAD_AXIS_LEFT_X], st.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]};
        const float l = std::sqrt(v.x * v.x + v.y * v.y);
        if (l > length) {
            length = l;
            stick = v;
        }
    }
    // Opposite keys cancel to zero. Two keys together are scaled back to length 1, so a diagonal
    // is no faster than a single key, and held keys override the stick.
    const Point slide{float(keys.keyDown[GLFW_KEY_D]) - float(keys.keyDown[GLFW_KEY_A]),
                      float(keys.keyDown[GLFW_KEY_S]) - float(keys.keyDown[GLFW_KEY_W])};
    if (slide.x != 0 || slide.y != 0) {
        const float l = std::sqrt(slide.x * slide.x + slide.y * slide.y);
        stick = {slide.x / l, slide.y / l};
        length = 1;
    }
    // The cap limits a slow frame to 2.6 * 0.1 = 0.26 tile of travel at full deflection.
    const float dt = std::min(0.1f, UI::FrameSeconds());
    if (length > 0.25f && SelectionMovable(v.data)) {
        // The first frame of a slide saves the placement for EndDrag and starts an unsnapped
        // position. Steps are a few hundredths of a tile, so adding them to the snapped spot would
        // round back to the start every time. A set activeHandle marks the slide as the stick's
        // and shuts out the mouse part below.
        if (activeHandle < 0) {
            dragIndex = activeHandle = selectedIndex;
            grabbed = editedKitchen.stations[size_t(selectedIndex)];
            layoutStick = {grabbed.x, grabbed.y};
            editMode = 0;
        }
        const float l = std::min(length, 1.0f);
        // Turns screen directions by 45 degrees into floor axes. Right alone gives (-0.71, 0.71),
        // while right and down together at unit length give (0, 1), a move along y only. Since the
        // stick is multiplied by its own length, half deflection moves at a quarter of full speed.
        layoutStick.x += (stick.y * l - stick.x * l) * 0.70710677f * 2.6f * dt;
        layoutStick.y += (stick.x * l + stick.y * l) * 0.70710677f * 2.6f * dt;
        v.preview(layoutStick.x, layoutStick.y);
    } else if (activeHandle >= 0) {
        EndDrag(v);
    }
    if (selectedIndex >= 0 && activeHandle < 0 && button(GLFW_GAMEPAD_BUTTON_Y)) Turn(v);
    if (activeHandle < 0 && button(GLFW_GAMEPAD_BUTTON_BACK)) House(v);
    if (button(GLFW_GAMEPAD_BUTTON_A) && dragIndex < 0 && !arrangeBlocked) {
        v.end(true);
        return true;
    }

    // The mouse part asks ImGui about hovered items, so it is skipped without a context, and also
    // while a stick slide is running.
    if (activeHandle < 0 && ImGui::GetCurrentContext()) {
        const Vorn::Input::InputState& in = Vorn::Input::State();
        const glm::vec2 pixel(float(in.cursorX * in.cursorScaleX), float(in.cursorY * in.cursorScaleY));
        const UI::Canvas canvas(false);
        const float dx = (pixel.x - canvas.offsetX) / canvas.scale, dy = (pixel.y - canvas.offsetY) / canvas.scale;
        // The floor area in canvas units: left of the tools panel at 1240, below the title panel
        // and above the bottom buttons. It limits only where a drag starts, not where it goes.
        const bool over = dx < 1210 && dy > 150 && dy < 780;
        const bool down = in.mouseDown[0];
        // A click is the frame in which the button goes down, so the held bit must be compared
        // before the next line updates it.
        const bool click = down && !(v.pointerButtons & 1) && !ImGui::IsAnyItemHovered() && !ImGui::IsAnyItemActive();
        v.pointerButtons = uint8_t((v.pointerButtons & ~1u) | (down ? 1u : 0u));
        if (dragIndex >= 0) {
            if (!down) EndDrag(v);
            else {
                const glm::vec2 f = v.renderer.ScreenToGround(pixel, 0);
                DragTo(v, {f.x, f.y});
            }
        } else if (click && over) {
            editMode = 0;
            bool handle = false;
            if (selectedIndex >= 0 && size_t(selectedIndex) < editedKitchen.stations.size()) {
                const StationPlacement& p = editedKitchen.stations[size_t(selectedIndex)];
                // These points must match the ones Draw paints. The pick radius of 22 is wider
                // than the painted 12, and teal is tested first, so it wins where both are in
                // reach.
                const glm::vec2 red = v.renderer.WorldToScreen(glm::vec3(p.x + 1.25f, p.y, 1.62f));
                const glm::vec2 teal = v.renderer.WorldToScreen(glm::vec3(p.x, p.y + 1.25f, 1.62f));
                const float reach = 22 * canvas.scale;
                if (glm::distance(teal, pixel) <= reach) editMode = 2;
                else if (glm::distance(red, pixel) <= reach) editMode = 1;
                handle = editMode != 0;
            }
            // A hit on a handle keeps the selection. Otherwise the nearest station within 65
            // canvas units is picked, and a click on bare floor clears the selection.
            if (!handle) {
                float best = 65 * canvas.scale;
                int32_t found = -1;
                for (size_t i = 0; i < editedKitchen.stations.size(); ++i) {
                    const StationPlacement& p = editedKitchen.stations[i];
                    const float d = glm::distance(v.renderer.WorldToScreen(glm::vec3(p.x, p.y, 0.65f)), pixel);
                    if (d <= best) {
                        best = d;
                        found = int32_t(i);
                    }
                }
                selectedIndex = found;
            }
            if (SelectionMovable(v.data)) {
                dragIndex = selectedIndex;
                grabbed = editedKitchen.stations[size_t(selectedIndex)];
                const glm::vec2 f = v.renderer.ScreenToGround(pixel, 0);
                layoutGrab = {f.x - grabbed.x, f.y - grabbed.y};
            }
        }
    }
    if (selectedIndex >= 0 && Vorn::Input::State().keyPressed[GLFW_KEY_R]) {
        Vorn::Input::State().keyPressed[GLFW_KEY_R] = false;
        Turn(v);
    }
    return false;
}

// The indices are dropped with the old list, so no drag goes on with a station from before the
// reset. The reset itself counts as a change to save.
void LayoutEditor::House(const LayoutEditorView& v) {
    editedKitchen.stations = authoredKitchen.stations;
    arrangeDirty = true;
    selectedIndex = dragIndex = activeHandle = -1;
    arrangeBlocked = false;
    v.pushToSim();
}

// Input runs first, so the marker and the panel show this frame's state. If it closed the editor,
// nothing more is drawn.
void LayoutEditor::Draw(const LayoutEditorView& v) {
    if (Input(v)) return;
    v.renderer.markedStation = selectedIndex;
    v.renderer.markerAlt = arrangeBlocked;
    const UI::ThemeSlots& t = UI::Theme;
    if (!UI::BeginScreenWindow("##tamsek_layout", false)) {
        UI::EndScreenWindow();
        return;
    }
    const UI::Canvas c(true);
    const bool pad = UI::ControlFamily >= 1 && UI::ControlFamily <= 3;
    const int family = UI::ControlFamily;
    c.Panel(24, 22, 1150, 96, t.PanelFill);
    UI::DrawText(c, 48, 35, "Make room for your rhythm", 32, t.Ink, 1100, true);
    UI::DrawText(c, 48, 78,
                 pad ? "Q / LB  E / RB: pick a station.   WASD / stick: slide it.   R / Y: turn it."
                     : "Select a station. Drag its handles, move it on the floor, or turn it with R.",
                 22, t.Border, 1095);

    c.Panel(1240, 154, 336, 597, t.PanelFill);
    UI::DrawText(c, 1262, 178, "Kitchen tools", 29, t.Ink, 280, true);
    std::string name = "Pick a station in the kitchen.";
    if (selectedIndex >= 0 && size_t(selectedIndex) < editedKitchen.stations.size()) {
        const StationPlacement& p = editedKitchen.stations[size_t(selectedIndex)];
        if (p.def >= 0 && size_t(p.def) < v.data.stations.size()) name = v.data.stations[size_t(p.def)].name;
    }
    UI::DrawText(c, 1262, 239, name, 25, t.Accent, 278, true);
    UI::DrawText(c, 1262, 309, "Drag red / teal handles to move on one axis. Stations snap to a quarter tile.", 23,
                 t.Border, 274);
    if (UI::Button(c, "rotate3d", 1262, 450, 292, 54, "Turn  /  R / Y", false, selectedIndex >= 0)) Turn(v);
    auto hint = [&](const char* text, int ps, int xbox, int other) {
        if (!pad) return std::string(text);
        return UI::LabelWithHint(text, family == 2 ? ps : family == 1 ? xbox : other);
    };
    if (UI::Button(c, "layoutReset", 1262, 524, 292, 54, hint("House layout", 32, 23, 23), false)) House(v);
    UI::DrawText(c, 1262, 610,
                 arrangeBlocked ? "Blocked placement. Release to snap back."
                                : "The serving window stays fixed. This kitchen keeps your arrangement on later days.",
                 22, arrangeBlocked ? t.Alert : t.Border, 277);
    // Once a button has called v.end, the rest of the drawing is skipped so that end isn't called
    // twice in a frame. The window is still ended below.
    bool closed = false;
    if (UI::Button(c, "layoutDiscard", 48, 814, 305, 58, hint("Discard changes", 25, 16, 34), false)) {
        v.end(false);
        closed = true;
    }
    if (!closed && UI::Button(c, "layoutKeep", 1180, 814, 370, 58, hint("Keep this kitchen", 24, 15, 33), true,
                              !arrangeBlocked)) {
        v.end(true);
        closed = true;
    }
    if (!closed) {
        const char* footer = arrangeDirty                      ? "Changes are waiting to be saved."
                             : v.fromPlay ? "Kitchen paused. Take your time."
                                                             : "Arrange it before the first guest.";
        UI::DrawText(c, 390, 831, footer, 23, t.PanelFill, 738);
        if (SelectionMovable(v.data)) {
            // The axis handles over the selected station.
            const StationPlacement& p = editedKitchen.stations[size_t(selectedIndex)];
            const glm::vec2 red = v.renderer.WorldToScreen(glm::vec3(p.x + 1.25f, p.y, 1.62f));
            const glm::vec2 teal = v.renderer.WorldToScreen(glm::vec3(p.x, p.y + 1.25f, 1.62f));
            c.list->AddCircleFilled(ImVec2(red.x, red.y), 12 * c.scale, IM_COL32(0xD6, 0x48, 0x3C, 255), 20);
            c.list->AddCircleFilled(ImVec2(teal.x, teal.y), 12 * c.scale, IM_COL32(0x31, 0x9D, 0x8D, 255), 20);
        }
    }
    UI::EndScreenWindow();
}

}  // namespace Tamsek
