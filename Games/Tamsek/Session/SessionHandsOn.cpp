// Hands-on close-ups' session side: the view the close-ups read, and the session's slots that
// call them.
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ScreenViews.h"

namespace Tamsek {

// Builds a fresh view for each call. It borrows the Sim and the renderer, and controlMode holds a
// reference to the session, so use it at once and do not store it.
HandsOn::CloseUpsView HandsOnView(const Session& s) {
    HandsOn::CloseUpsView v{s.data, s.sim.get(), &s.renderer};
    v.online = s.room.Online();
    v.clientSeat = s.room.JoinedSeat();
    v.localCrew = s.localCrew;
    v.keyboardSeat = s.seats.keyboardSeat;
    v.recipeBook = s.recipeBook;
    v.emoteOpen = s.seatKeys.emoteOpen;
    v.padLost = s.seatKeys.padLostPause;
    v.hostPaused = s.room.CrewPaused();
    v.controlMode = [&s](int seat) { return s.seats.ControlMode(seat); };
    return v;
}

void Session::AssignHandsOnSlots() { closeUps.AssignSlots(HandsOnView(*this)); }

bool Session::CanPlayHandsOn() const { return closeUps.CanPlay(HandsOnView(*this)); }

void Session::HandsOnPointer(bool enabled) {
    HandsOn::CloseUpsView v = HandsOnView(*this);
    // HandsOnView reads a const Session and leaves frames unset. It is added here because Pointer
    // writes cue input into the seats' frames.
    v.frames = &seats.frames;
    closeUps.Pointer(v, enabled);
}

void Session::DrawHandsOnPanels(const UI::DesignFit& surface) {
    HandsOn::CloseUpsView v = HandsOnView(*this);
    v.frames = &seats.frames;
    closeUps.DrawPanels(v, surface);
}

void Session::MinigamePrompt(const UI::DesignFit& surface) { closeUps.Prompt(HandsOnView(*this), surface); }

}  // namespace Tamsek
