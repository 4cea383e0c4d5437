// The play HUD's session side: the view the HUD reads and the calls it makes back, and the
// revive ad's request and outcome.
#include "Games/Tamsek/Play/PlayHudScreen.h"

#include "Engine/Online/Hooks.h"
#include "Games/Tamsek/Menus/KitchenLabels.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

PlayHudView Session::HudView() {
    PlayHudView v{data, *sim, feel, renderer, recipeBook, recipePage, allOrders, loop.windowCountdown, orderStripRect};
    v.clock = loop.clock;
    v.online = online;
    v.localSeat = online == 2 ? clientSeat : 0;
    v.clientSlot = ClientSlot();
    v.localCrew = localCrew;
    v.onPlayScreen = screen == Screen::Play;
    v.hostPaused = client.paused;
    v.introTip = flow.introTip;
    v.reviveState = flow.reviveState;
    v.handsOnShown = CanPlayHandsOn();
    v.padLost = seatKeys.padLostPause;
    v.lostPadSeat = seatKeys.lostPadSeat;
    v.emoteOpen = seatKeys.emoteOpen;
    v.emoteSector = seatKeys.emoteSector;
    v.hasToast = !toasts.empty();
    if (v.hasToast) v.toast = toasts.back().text;
    v.controlMode = [this](int seat) { return seats.ControlMode(seat); };
    v.lessonText = [this] { return LessonText(); };
    v.pause = [this] {
        paused = true;
        seats.ResetLocalInput();
    };
    v.nextIntroTip = [this] { NextIntroTip(); };
    v.watchReviveAd = [this] { WatchReviveAd(); };
    v.declineRevive = [this] {
        if (flow.reviveState != 1) return;
        flow.reviveState = 0;
        reviveSpent = true;
        FinishShift();
    };
    v.touchControls = [this] { DrawTouchControls(); };
    v.kitchenLabels = [this] { DrawKitchenLabels(renderer, data, *sim, false); };
    v.pointerMarks = [this](const UI::Canvas& canvas) { DrawPointerMarks(canvas); };
    v.minigamePrompt = [this](const UI::DesignFit& surface) { MinigamePrompt(surface); };
    v.handsOnPanels = [this](const UI::DesignFit& surface) { DrawHandsOnPanels(surface); };
    return v;
}

void Session::DrawPlay() {
    if (!sim) return;
    playHud.Draw(HudView());
}

void Session::WatchReviveAd() {
    if (flow.reviveState != 1) return;
    flow.reviveState = 2;
    if (!loop.soundSuspended.exchange(true)) sound.Pause();
    Vorn::Ads::Show("revive", [this](Vorn::Ads::Outcome outcome) { OnReviveOutcome(int(outcome)); });
}

void Session::OnReviveOutcome(int outcome) {
    if (flow.reviveState != 2) return;
    if (loop.soundSuspended.exchange(false)) sound.Resume();
    if (outcome == Vorn::Ads::Closed) {
        flow.reviveState = 1;
        return;
    }
    flow.reviveState = 0;
    reviveSpent = true;
    flow.revived = true;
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
