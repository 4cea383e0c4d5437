// The play HUD's session side: the view the HUD reads and the calls it makes back, and the
// revive ad's request and outcome.
#include "Games/Tamsek/Session/PlayHudDraw.h"

#include "Engine/Online/Hooks.h"
#include "Games/Tamsek/Menus/KitchenLabels.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

// Turns the session into the view the play HUD draws from: values copied for this draw, and
// callbacks that capture the session by reference and act on it when the HUD calls them. The view
// dereferences the kitchen, so DrawPlay returns early without one. The revive offer moves through
// flow.reviveState: 1 is the standing offer, 2 an ad under way, 0 no offer. Watching goes from 1
// to 2, and the ad's outcome goes back to 1 or on to 0.
PlayHudView HudView(Session& s) {
    PlayHudView v{s.data, *s.sim, s.feel, s.renderer, s.recipeBook, s.recipePage, s.allOrders, s.loop.windowCountdown,
                  s.orderStripRect};
    v.clock = s.loop.clock;
    v.online = s.room.Online();
    v.localSeat = s.room.Online() == 2 ? s.room.ClientSeat() : 0;
    v.clientSlot = s.ClientSlot();
    v.localCrew = s.localCrew;
    v.onPlayScreen = s.screen == Screen::Play;
    v.hostPaused = s.room.CrewPaused();
    v.introTip = s.flow.introTip;
    v.reviveState = s.flow.reviveState;
    v.handsOnShown = s.CanPlayHandsOn();
    v.padLost = s.seatKeys.padLostPause;
    v.lostPadSeat = s.seatKeys.lostPadSeat;
    v.emoteOpen = s.seatKeys.emoteOpen;
    v.emoteSector = s.seatKeys.emoteSector;
    v.hasToast = !s.toasts.empty();
    if (v.hasToast) v.toast = s.toasts.back().text;
    v.controlMode = [&s](int seat) { return s.seats.ControlMode(seat); };
    v.lessonText = [&s] { return s.LessonText(); };
    v.pause = [&s] {
        s.paused = true;
        s.seats.ResetLocalInput();
    };
    v.nextIntroTip = [&s] { s.NextIntroTip(); };
    v.watchReviveAd = [&s] { s.WatchReviveAd(); };
    v.declineRevive = [&s] {
        // A decline counts only while the offer stands; in state 2 the ad's outcome decides
        // instead, so the shift is not finished twice.
        if (s.flow.reviveState != 1) return;
        s.flow.reviveState = 0;
        s.reviveSpent = true;
        s.FinishShift();
    };
    v.touchControls = [&s] { s.DrawTouchControls(); };
    v.kitchenLabels = [&s] { DrawKitchenLabels(s.renderer, s.data, *s.sim, false); };
    v.pointerMarks = [&s](const UI::Canvas& canvas) { s.DrawPointerMarks(canvas); };
    v.minigamePrompt = [&s](const UI::DesignFit& surface) { s.MinigamePrompt(surface); };
    v.handsOnPanels = [&s](const UI::DesignFit& surface) { s.DrawHandsOnPanels(surface); };
    v.skipPractice = [&s] { s.sim->handsOnDone = 1; };
    v.chooseTicket = [&s](int32_t seat, int32_t customer) { s.sim->chefs[size_t(seat)].ticket = customer; };
    return v;
}

void Session::DrawPlay() {
    if (!sim) return;
    playHud.Draw(HudView(*this));
}

void Session::WatchReviveAd() {
    if (flow.reviveState != 1) return;
    flow.reviveState = 2;
    // exchange returns the old flag, so sound is paused only on the change to suspended;
    // OnReviveOutcome resumes it by the same test.
    if (!loop.soundSuspended.exchange(true)) sound.Pause();
    Vorn::Ads::Show("revive", [this](Vorn::Ads::Outcome outcome) { OnReviveOutcome(int(outcome)); });
}

void Session::OnReviveOutcome(int outcome) {
    if (flow.reviveState != 2) return;
    if (loop.soundSuspended.exchange(false)) sound.Resume();
    if (outcome == Vorn::Ads::Closed) {
        // A closed ad restores the offer and leaves reviveSpent alone, so the player may still
        // watch or decline.
        flow.reviveState = 1;
        return;
    }
    flow.reviveState = 0;
    reviveSpent = true;
    flow.revived = true;
    // The kitchen may have moved on during the ad. In phase 2 with a deadline of 5000, tick 4999
    // can still be revived and tick 5000 cannot.
    const bool canRevive = sim && sim->finished && !sim->result.passed &&
                           (sim->phase == 1 || (sim->phase == 2 && sim->tick < sim->phaseDeadline));
    if (outcome == Vorn::Ads::Watched && canRevive) {
        sim->finished = 0;
        sim->hearts = 1;
        paused = false;
        AddToast("One heart back. Keep cooking!", 3);
        return;
    }
    AddToast("No ad right now.", 3);
    FinishShift();
}

}  // namespace Tamsek
