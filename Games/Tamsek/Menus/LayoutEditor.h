#pragma once
// The kitchen layout editor's screen: pick, slide and turn stations by mouse, pad or R, with
// every change shown in a preview copy of the kitchen at once. The editor holds the edited
// layout and its drag; the session builds the preview and keeps or discards the result.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Menus/Screen.h"
#include "Games/Tamsek/Rendering/Renderer.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

struct LayoutEditorView {
    const DataSet& data;
    Renderer& renderer;       // the kitchen's projection, and the marked station it draws
    const Sim* sim = nullptr;  // the live kitchen: its chefs block a drop
    uint32_t padPressed = 0;   // gamepad buttons newly pressed on any pad this frame
    bool fromPlay = false;     // opened from a paused shift
    uint8_t& pointerButtons;   // mouse buttons held (1 left), shared with pointer play
    std::function<void()> pushToSim;                  // show the edited layout in the preview
    std::function<void(float x, float z)> preview;    // move the selection to a floor spot
    std::function<void(bool keep)> end;               // keep or discard, and leave the editor
    std::function<void(const std::string&, float)> toast;
};

struct LayoutEditor {
    int32_t editMode = 0;  // 0 free, 1 along x only, 2 along z only
    std::string arrangeKitchen;
    std::unique_ptr<Sim> arrangeSim;
    Kitchen authoredKitchen, editedKitchen;
    StationPlacement grabbed;
    int32_t dragIndex = -1, selectedIndex = -1, activeHandle = -1;
    bool arrangeDirty = false, arrangeBlocked = false;
    Point layoutGrab, layoutStick;  // floor point under the mouse minus the placement; the stick's unsnapped spot
    Screen returnTo = Screen::Lobby;  // where the session goes when the editor closes

    // The screen's input; true when it closed the editor.
    bool Input(const LayoutEditorView& view);
    void Draw(const LayoutEditorView& view);
    bool SelectionMovable(const DataSet& data) const;
    void Turn(const LayoutEditorView& view);
    // Back to the house layout.
    void House(const LayoutEditorView& view);
    void EndDrag(const LayoutEditorView& view);
    void DragTo(const LayoutEditorView& view, Point floor);
};

}  // namespace Tamsek
