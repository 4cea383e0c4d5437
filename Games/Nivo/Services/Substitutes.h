#pragma once
// The reminders and social services the game plays itself for automated runs, handed to the
// platform's service hooks, and the social account change.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Online/Hooks.h"
#include "Games/Nivo/Data/NivoSave.h"

namespace Nivo {

struct ServiceSubstitutes {
    struct {
        bool on = false;
        int32_t permission = 0;  // 0 not asked, 1 granted, 2 refused
        std::vector<Vorn::Notify::Reminder> schedule;
        int32_t scheduleCount = 0, requestCount = 0;
    } reminders;
    struct {
        bool on = false;
        int32_t uiCount = 0;
        // Every submission in order; the service keeps the best of each.
        std::vector<std::pair<std::string, double>> achievements;
        std::vector<std::pair<std::string, long long>> scores;
        long long BestScore(const std::string& board) const {
            long long best = 0;
            for (const auto& [b, v] : scores)
                if (b == board) best = std::max(best, v);
            return best;
        }
    } social;
    bool notifyStandin = false;

    // The stand-ins the game arguments name (nivo.notify=standin..., nivo.social=standin with
    // nivo.social-name); socialChanged runs when the social account changes.
    void InstallSubstitutes(const std::map<std::string, std::string>& gameArgs, std::function<void()> socialChanged);
    void RemoveSubstitutes();
    // ,"remind":{...},"social":{...} for the state report.
    std::string SubstitutesJson(const NivoSave& save) const;
};

}  // namespace Nivo
