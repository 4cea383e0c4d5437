// Rewarded ads: one at a time, through the platform's ad service or the in-game "adbreak" card.
#include "Engine/Online/Hooks.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

// Holds a single ad request from its start to its outcome: the placement, reward and screen to
// return to are kept while adPending is set, and a request made meanwhile is dropped with its
// reward. Both the platform's service and the card end in OnAdOutcome.
void Session::RequestAd(const std::string& placement, std::function<void()> reward) {
    if (adPending) return;
    ++adsRequested;
    adRequests.push_back(placement);
    adPlacement = placement;
    adReward = std::move(reward);
    adReturn = screen;
    adPending = true;
    Cue("ui_tap");
    if (Vorn::Ads::Instance().show) {
        ++ads.shown;
        sound->Pause();
        Vorn::Ads::Show(placement, OnSessionThreadOutcome());
        return;
    }
    ShowCard("adbreak");
}

std::function<void(Vorn::Ads::Outcome)> Session::OnSessionThreadOutcome() {
    // The session-thread callable takes no argument, so the outcome travels in this shared slot,
    // written before apply is called.
    auto shared = std::make_shared<Vorn::Ads::Outcome>(Vorn::Ads::Closed);
    std::function<void()> apply = OnSessionThread([this, shared] {
        sound->Resume();
        OnAdOutcome(*shared == Vorn::Ads::Watched, *shared == Vorn::Ads::Unavailable);
    });
    return [shared, apply](Vorn::Ads::Outcome outcome) {
        *shared = outcome;
        apply();
    };
}

void Session::OnAdOutcome(bool rewarded, bool noAd) {
    if (!adPending) return;
    if (noAd) {
        // These two placements pay even without an ad; others show a notice and count as closed.
        if (adPlacement == "resume" || adPlacement == "unlock") {
            rewarded = true;
        } else if (adReturn == "hearth" && screen == "hearth") {
            hearthNote = UiTextV("texts", "no_ad.line", false, 0);
        } else {
            PushBanner(UiTextV("texts", "no_ad.eye", false, 0), UiTextV("texts", "no_ad.title", false, 0),
                       UiTextV("texts", "no_ad.sub", false, 0), 0);
        }
    }
    adPending = false;
    // Moved out and run last, with adPending already false, so a reward may itself request another
    // ad.
    std::function<void()> reward = std::move(adReward);
    adReward = nullptr;
    if (!save.stats_off) RecordStat(rewarded ? "ad_rewarded" : "ad_closed", runActive ? ChapterCode() : -1, adPlacement, 0);
    if (rewarded) ++ads.rewarded;
    else ++ads.closed;
    if (screen == "adbreak" || screen != adReturn) ShowCard(adReturn);
    if (rewarded && reward) reward();
}

}  // namespace Nivo
