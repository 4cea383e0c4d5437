#pragma once
// Rewarded ads: one at a time, through the platform's ad service or the in-game "adbreak" card.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Online/Hooks.h"
#include "Games/Nivo/Services/Completions.h"
#include "Games/Nivo/Services/Host.h"

namespace Nivo {

class AdService {
public:
    AdService(ServiceHost& host, Completions& completions) : host_(host), completions_(completions) {}

    void RequestAd(const std::string& placement, std::function<void()> reward);
    void OnAdOutcome(bool rewarded, bool noAd);
    std::function<void(Vorn::Ads::Outcome)> OnSessionThreadOutcome();

    bool adPending = false;
    std::string adPlacement, adReturn;
    std::function<void()> adReward;
    int32_t adsRequested = 0;
    std::vector<std::string> adRequests;
    struct AdTally {
        int32_t shown = 0, rewarded = 0, closed = 0;
    } ads;

private:
    ServiceHost& host_;
    Completions& completions_;
};

}  // namespace Nivo
