// Rewarded ads: one at a time, through the platform's ad service or the in-game "adbreak" card.
#include "Games/Nivo/Services/Ads.h"

namespace Nivo {

// Runs one rewarded ad from request to payout. RequestAd stores the reward and the screen to
// return to, then uses the platform's ad hook if one is set, or else the card. OnAdOutcome settles
// it once; adPending makes further requests and late or repeated outcomes do nothing.
void AdService::RequestAd(const std::string& placement, std::function<void()> reward) {
    if (adPending) return;
    ++adsRequested;
    adRequests.push_back(placement);
    adPlacement = placement;
    adReward = std::move(reward);
    adReturn = host_.ShownScreen();
    adPending = true;
    host_.Cue("ui_tap");
    if (Vorn::Ads::Instance().show) {
        ++ads.shown;
        host_.HoldSound(true);
        Vorn::Ads::Show(placement, OnSessionThreadOutcome());
        return;
    }
    host_.ShowCard("adbreak");
}

std::function<void(Vorn::Ads::Outcome)> AdService::OnSessionThreadOutcome() {
    // The session-thread callback takes no arguments, so the outcome travels in a cell both
    // lambdas share.
    auto shared = std::make_shared<Vorn::Ads::Outcome>(Vorn::Ads::Closed);
    std::function<void()> apply = completions_.OnSessionThread([this, shared] {
        host_.HoldSound(false);
        OnAdOutcome(*shared == Vorn::Ads::Watched, *shared == Vorn::Ads::Unavailable);
    });
    return [shared, apply](Vorn::Ads::Outcome outcome) {
        *shared = outcome;
        apply();
    };
}

void AdService::OnAdOutcome(bool rewarded, bool noAd) {
    if (!adPending) return;
    if (noAd) {
        // With no ad to be had, these two placements still pay out.
        if (adPlacement == "resume" || adPlacement == "unlock") {
            rewarded = true;
        } else {
            host_.NoAdNotice(adReturn);
        }
    }
    adPending = false;
    // The reward is taken out and adPending cleared first, so a reward may itself request an ad.
    std::function<void()> reward = std::move(adReward);
    adReward = nullptr;
    host_.AdStat(rewarded ? "ad_rewarded" : "ad_closed", adPlacement);
    if (rewarded) ++ads.rewarded;
    else ++ads.closed;
    const std::string& screen = host_.ShownScreen();
    if (screen == "adbreak" || screen != adReturn) host_.ShowCard(adReturn);
    if (rewarded && reward) reward();
}

}  // namespace Nivo
