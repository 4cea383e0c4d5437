// The small callables the session hands to the platform's service hooks: the reminders and
// social services it plays itself for automated runs, the social account change, and the
// capture's random stream.
#include <algorithm>
#include <map>

#include "Engine/Online/Hooks.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/Gate.h"

namespace Nivo {

double Mulberry32(uint32_t& state) {
    state += 0x6D2B79F5u;
    uint32_t t = state;
    // Unsigned products wrap at 32 bits, which the mixing relies on; a wider type would give
    // another sequence.
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    // Dividing by 2^32 keeps the result in [0, 1), as the largest numerator is 4294967295.
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

// The position in the stream lives in the session, so two sources taken from here continue one
// sequence instead of each starting over.
std::function<double()> Session::CaptureRandomSource() {
    return [this] { return Mulberry32(captureRandomState); };
}

void Session::InstallSubstitutes() {
    auto arg = [this](const char* key) {
        auto it = spec.gameArgs.find(key);
        return it == spec.gameArgs.end() ? std::string() : it->second;
    };
    const std::string notify = arg("nivo.notify");
    if (notify.rfind("standin", 0) == 0) {
        auto& r = substitutes.reminders;
        r.on = true;
        // Permission 0 is undecided, 1 granted and 2 denied. Plain "standin" gives 0, so the first
        // request can be observed.
        r.permission = notify == "standin-granted" ? 1 : notify == "standin-denied" ? 2 : 0;
        Vorn::Notify table;
        table.permission = [this] { return static_cast<Vorn::Notify::Permission>(substitutes.reminders.permission); };
        table.requestPermission = [this](std::function<void(bool)> done) {
            auto& rem = substitutes.reminders;
            ++rem.requestCount;
            // Only an undecided state turns into a grant; after "standin-denied" it stays 2 and
            // done receives false. The answer arrives before this call returns.
            if (rem.permission == 0) rem.permission = 1;
            done(rem.permission == 1);
        };
        table.schedule = [this](const std::vector<Vorn::Notify::Reminder>& list) {
            // Each call replaces the whole list, so reminders left out of the new one are gone.
            substitutes.reminders.schedule = list;
            ++substitutes.reminders.scheduleCount;
            standinSchedule = list;
        };
        Vorn::Notify::Install(std::move(table));
        notifyStandin = true;
    }
    if (arg("nivo.social") == "standin") {
        auto& so = substitutes.social;
        so.on = true;
        Vorn::Online::Social table;
        table.signedIn = [] { return true; };
        table.submitScore = [this](const std::string& board, long long score) {
            substitutes.social.scores.emplace_back(board, score);
        };
        table.reportAchievement = [this](const std::string& id, double progress) {
            substitutes.social.achievements.emplace_back(id, progress);
        };
        table.show = [this] { ++substitutes.social.uiCount; };
        const std::string name = arg("nivo.social-name");
        table.serviceName = name.empty() ? "Stand-in" : name;
        Vorn::Online::Social::Install(std::move(table));
    }
    Vorn::Online::SocialChanged() = [this] {
        socialScoresSent.clear();
        socialProgressSent.clear();
    };
}

void Session::RemoveSubstitutes() {
    if (notifyStandin) Vorn::Notify::Install(Vorn::Notify{});
    if (substitutes.social.on) Vorn::Online::Social::Install(Vorn::Online::Social{});
    Vorn::Online::SocialChanged() = nullptr;
}

// The text starts with a comma because it continues an object that already has a member.
std::string Session::SubstitutesJson() const {
    const auto& r = substitutes.reminders;
    const auto& so = substitutes.social;
    std::string o = ",\"remind\":{\"on\":" + std::to_string(r.on ? 1 : 0) + ",\"asked\":" + std::to_string(save.remind_asked ? 1 : 0) +
                    ",\"off\":" + std::to_string(save.remind_off ? 1 : 0) + ",\"state\":" + std::to_string(r.permission) +
                    ",\"replaced\":" + std::to_string(r.scheduleCount) + ",\"asks\":" + std::to_string(r.requestCount) + ",\"list\":[";
    for (size_t i = 0; i < r.schedule.size(); ++i) {
        const auto& m = r.schedule[i];
        o += (i ? ",{" : "{") + std::string("\"id\":\"") + JsonEscape(m.id) + "\",\"at\":" + std::to_string(m.at) +
             ",\"title\":\"" + JsonEscape(m.title) + "\",\"body\":\"" + JsonEscape(m.body) + "\"}";
    }
    o += "]},\"social\":{\"available\":" + std::to_string(so.on ? 1 : 0) + ",\"shown\":" + std::to_string(so.uiCount) + ",\"ach\":{";
    // The service keeps the best of each submission.
    std::map<std::string, double> achievements;
    // A missing id starts at 0, so progress 40, 100, 60 is reported as 100. The map also sorts the
    // ids, keeping the output order stable.
    for (const auto& [id, progress] : so.achievements) achievements[id] = std::max(achievements[id], progress);
    std::map<std::string, long long> scores;
    for (const auto& [board, score] : so.scores) scores[board] = std::max(scores[board], score);
    bool first = true;
    for (const auto& [id, progress] : achievements) {
        o += (first ? "\"" : ",\"") + JsonEscape(id) + "\":" + JsonNumber(progress);
        first = false;
    }
    o += "},\"scores\":{";
    first = true;
    for (const auto& [board, score] : scores) {
        o += (first ? "\"" : ",\"") + JsonEscape(board) + "\":" + std::to_string(score);
        first = false;
    }
    return o + "}}";
}

}  // namespace Nivo
