#pragma once
// Pointer and touch play as one object: the click walk, the touch hold, the highlight under the
// pointer and the touch controls' state. It reads the kitchen, the camera and the driven seat
// from a view the session fills each frame, and writes only the input frame it is handed.
//
// Floor points are (x, y) in metres, as the Sim's; pointer points are window pixels. Main thread
// only; the Sim is read, never changed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Menus/Pointer.h"
#include "Games/Tamsek/Menus/TouchControls.h"

namespace Tamsek {

class Renderer;
struct DataSet;
namespace UI {
class Canvas;
}

// What pointer play reads of the session, and the one call it makes back.
struct PointerPlayView {
    const Sim* sim = nullptr;
    const DataSet* data = nullptr;      // the chef radius and walking speed
    const Renderer* renderer = nullptr; // the camera and viewport of the kitchen view
    int32_t seat = -1;                  // the seat whose frame the pointer writes
    int32_t chef = -1;                  // the chef it drives
    bool pointerOn = false;             // point and click chosen, or a touch pointer
    bool touchMode = false;
    bool recipeBook = false;            // the recipe book is open
    bool busyElsewhere = false;         // the emote wheel is open or a hands-on close-up plays
    bool fixedStep = false;             // a hidden, scripted or frame-counted run: 1/60 s a frame
    float clock = 0;                    // the session clock, for the walk mark's pulse
    UI::PixelRect orderStrip;           // the order strip's last rectangle in pixels
    std::function<void(const std::string& text, float seconds)> toast;
};

class PointerPlay {
public:
    bool ChefValid(const PointerPlayView& view) const;
    bool Path(const PointerPlayView& view, Point a, Point b) const;
    std::vector<Point> Route(const PointerPlayView& view, Point from, Point to) const;
    PointerPick Pick(const PointerPlayView& view, Point pointer) const;
    bool SetTarget(const PointerPlayView& view, const PointerPick& pick, bool leftHand);
    bool TargetAllowed(const PointerPlayView& view, const Chef& chef) const;
    // True when the pixel lies on the interface rather than on the kitchen.
    bool OverInterface(const PointerPlayView& view, Point pixel) const;
    void Click(const PointerPlayView& view, bool inputEnabled);
    void Press(const PointerPlayView& view, const PointerPick& pick, Point pointer, float scale, float dt, bool down);
    void Move(const PointerPlayView& view, InputFrame& frame, float dt);
    // The touch stick and hand buttons into `frame` (none when it is null).
    void ReadTouch(const PointerPlayView& view, bool inputEnabled, InputFrame* frame);
    void DrawMarks(const PointerPlayView& view, const UI::Canvas& canvas) const;
    void DrawGroundRing(const PointerPlayView& view, const UI::Canvas& canvas, Point centre, float size,
                        uint32_t colour) const;

    PointerWalk walk;
    PointerHighlight highlight;
    PointerHold hold;
    TouchControls controls;
    uint8_t buttons = 0;          // the mouse buttons held (1 left, 2 right), shared with the layout editor
    uint8_t previousButtons = 0;  // the mouse buttons of the frame before
};

}  // namespace Tamsek
