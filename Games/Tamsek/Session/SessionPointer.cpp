// Point-and-click play on the session: the view pointer play reads, and the members that hand
// it over (the walk itself lies in Games/Tamsek/Menus/PointerPlay.cpp).
#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ScreenViews.h"

namespace Tamsek {

// Gathers the session's state into a view for each pointer call and forwards the call to the
// pointer object, which keeps the walk between calls. The view borrows the kitchen, data and
// renderer by address, so it is built anew each time and must not outlive the session. Calls that
// may show a message get theirs from ToastingView, which adds the callback.
PointerPlayView PointerView(const Session& s) {
    PointerPlayView view;
    view.sim = s.sim.get();
    view.data = &s.data;
    view.renderer = &s.renderer;
    view.seat = s.KeyboardChefSeat();
    // On a guest the chef is the one in its slot of the room, while seat stays the local seat
    // whose input frame PointerMove fills.
    view.chef = s.room.Online() == 2 ? s.ClientSlot() : view.seat;
    view.pointerOn = s.profile.point_click || Vorn::Input::TouchPointer;
    view.touchMode = s.IsTouchMode();
    view.recipeBook = s.recipeBook;
    view.busyElsewhere = s.seatKeys.emoteOpen || s.CanPlayHandsOn();
    view.fixedStep = s.tours.touch.started || s.spec.fixedStep;
    view.clock = s.loop.clock;
    view.orderStrip = s.orderStripRect;
    return view;
}

namespace {

// The view of the calls that may toast "Cannot reach that spot".
PointerPlayView ToastingView(Session& session) {
    PointerPlayView view = PointerView(session);
    view.toast = [&session](const std::string& text, float seconds) { session.AddToast(text, seconds); };
    return view;
}

}  // namespace

bool Session::PointerPath(Point a, Point b) const { return pointer.Path(PointerView(*this), a, b); }

std::vector<Point> Session::PointerRoute(Point from, Point to) const {
    return pointer.Route(PointerView(*this), from, to);
}

PointerPick Session::PointerPick(Point at) const { return pointer.Pick(PointerView(*this), at); }

bool Session::SetPointerTarget(const Tamsek::PointerPick& pick, bool leftHand) {
    return pointer.SetTarget(ToastingView(*this), pick, leftHand);
}

bool Session::PointerTargetAllowed(const Chef& chef) const { return pointer.TargetAllowed(PointerView(*this), chef); }

void Session::PointerMove(float dt) {
    const PointerPlayView view = PointerView(*this);
    if (!pointer.walk.active || !sim) return;
    // Without a valid seat there is no input frame to steer, so the walk is ended, not kept for
    // later. The test also has to precede the index below, where a negative seat would become a
    // huge size_t.
    if (view.seat < 0 || view.seat >= kSeats) {
        pointer.walk = {};
        return;
    }
    pointer.Move(view, seats.frames[size_t(view.seat)], dt);
}

void Session::PointerClick(bool inputEnabled) { pointer.Click(ToastingView(*this), inputEnabled); }

void Session::PointerPress(const Tamsek::PointerPick& pick, Point at, float scale, float dt, bool down) {
    pointer.Press(ToastingView(*this), pick, at, scale, dt, down);
}

void Session::DrawGroundRing(const UI::Canvas& canvas, Point centre, float size, uint32_t colour) const {
    pointer.DrawGroundRing(PointerView(*this), canvas, centre, size, colour);
}

void Session::DrawPointerMarks(const UI::Canvas& canvas) { pointer.DrawMarks(PointerView(*this), canvas); }

}  // namespace Tamsek
