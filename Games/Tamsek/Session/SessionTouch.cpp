// Touch play's side in the session: the stick and the hand buttons write the pointer seat's
// input frame, and the touch tour notes what they did.
#include <cmath>

#include "Games/Tamsek/Menus/TouchControls.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

bool Session::IsTouchMode() const { return Tamsek::IsTouchMode(profile.control_mode); }

Session::TouchLayoutRects Session::TouchLayout() const { return Tamsek::TouchLayout(); }

void Session::ReadTouchControls(bool inputEnabled) {
    TouchControls& t = touchControls;
    t.stick[0] = t.stick[1] = 0;
    t.rightPressed = t.leftPressed = false;
    const int32_t seat = PointerSeat();
    if (!(IsTouchMode() && inputEnabled && sim && !sim->finished && !recipeBook && !emoteOpen && !CanPlayHandsOn() &&
          seat >= 0 && seat < kSeats)) {
        t = {};
        return;
    }
    t.shown = true;
    t.stickFinger = t.rightFinger = t.leftFinger = 0;
    // No touch events reach this platform: the stick and the buttons stay at rest here.
    InputFrame& frame = seats.frames[size_t(seat)];
    const float sx = t.stick[0], sy = t.stick[1];
    if (std::sqrt(sx * sx + sy * sy) > 0.18f) {
        frame.moveX = (sy - sx) * 0.70710677f;
        frame.moveZ = (sx + sy) * 0.70710677f;
    }
    if (t.rightPressed) {
        frame.interact = 1;
        if (touch.started) touch.buttonPickup = true;
    }
    if (t.leftPressed) {
        frame.otherInteract = 1;
        if (touch.started) touch.leftButtonUsed = true;
    }
}

void Session::DrawTouchControls() { Tamsek::DrawTouchControls(touchControls); }

}  // namespace Tamsek
