// Touch play's side in the session: the stick and the hand buttons write the pointer seat's
// input frame, and the touch tour notes what they did.
#include "Games/Tamsek/Menus/TouchControls.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ScreenViews.h"

namespace Tamsek {

bool Session::IsTouchMode() const { return Tamsek::IsTouchMode(profile.control_mode); }

TouchLayoutRects Session::TouchLayout() const { return Tamsek::TouchLayout(); }

void Session::ReadTouchControls(bool inputEnabled) {
    const PointerPlayView view = PointerView(*this);
    const bool seated = view.seat >= 0 && view.seat < kSeats;
    pointer.ReadTouch(view, inputEnabled, seated ? &seats.frames[size_t(view.seat)] : nullptr);
    if (!tours.touch.started) return;
    if (pointer.controls.rightPressed) tours.touch.buttonPickup = true;
    if (pointer.controls.leftPressed) tours.touch.leftButtonUsed = true;
}

void Session::DrawTouchControls() { Tamsek::DrawTouchControls(pointer.controls); }

}  // namespace Tamsek
