// Hands-on close-ups' session side: the view the close-ups read, and the session's slots that
// call them.
#include "Games/Tamsek/Menus/CloseUps.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

HandsOn::CloseUpsView Session::HandsOnView() const {
    HandsOn::CloseUpsView v{data, sim.get(), &renderer};
    v.online = online;
    v.clientSeat = client.seat;
    v.localCrew = localCrew;
    v.keyboardSeat = seats.keyboardSeat;
    v.recipeBook = recipeBook;
    v.emoteOpen = seatKeys.emoteOpen;
    v.padLost = seatKeys.padLostPause;
    v.hostPaused = client.paused;
    v.controlMode = [this](int seat) { return seats.ControlMode(seat); };
    return v;
}

void Session::AssignHandsOnSlots() { closeUps.AssignSlots(HandsOnView()); }

bool Session::CanPlayHandsOn() const { return closeUps.CanPlay(HandsOnView()); }

void Session::HandsOnPointer(bool enabled) {
    HandsOn::CloseUpsView v = HandsOnView();
    v.frames = &seats.frames;
    closeUps.Pointer(v, enabled);
}

void Session::DrawHandsOnPanels(const UI::DesignFit& surface) {
    HandsOn::CloseUpsView v = HandsOnView();
    v.frames = &seats.frames;
    closeUps.DrawPanels(v, surface);
}

void Session::MinigamePrompt(const UI::DesignFit& surface) { closeUps.Prompt(HandsOnView(), surface); }

}  // namespace Tamsek
