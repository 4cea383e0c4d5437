// The small callables handed to the platform's service hooks: the reminders and social
// services played for automated runs, and the social account change.
#include <algorithm>
#include <map>

#include "Games/Nivo/Services/Json.h"
#include "Games/Nivo/Services/Substitutes.h"

namespace Nivo {

// Fills the platform's reminder and social hook tables with callables that record every call in
// this object, when the game arguments ask for it, and later reports those records as JSON.
// InstallSubstitutes must run first; its callables hold a bare pointer to this object, so
// RemoveSubstitutes has to replace the tables before the object goes away. The same records serve
// as the substitutes' state, so changing a field between calls changes what the platform is told.
void ServiceSubstitutes::InstallSubstitutes(const std::map<std::string, std::string>& gameArgs,
                                            std::function<void()> socialChanged) {
    auto arg = [&gameArgs](const char* key) {
        auto it = gameArgs.find(key);
        return it == gameArgs.end() ? std::string() : it->second;
    };
    const std::string notify = arg("nivo.notify");
    // A prefix test, so "standin-granted" starts at 1, "standin-denied" at 2, and plain "standin"
    // or any other ending at 0.
    if (notify.rfind("standin", 0) == 0) {
        auto& r = reminders;
        r.on = true;
        r.permission = notify == "standin-granted" ? 1 : notify == "standin-denied" ? 2 : 0;
        Vorn::Notify table;
        table.permission = [this] { return static_cast<Vorn::Notify::Permission>(reminders.permission); };
        table.requestPermission = [this](std::function<void(bool)> done) {
            auto& rem = reminders;
            ++rem.requestCount;
            // Asking turns only 0 into 1. A refusal (2) stays and answers false, and done runs
            // before this call returns.
            if (rem.permission == 0) rem.permission = 1;
            done(rem.permission == 1);
        };
        table.schedule = [this](const std::vector<Vorn::Notify::Reminder>& list) {
            // Each call replaces the whole list, so an empty one clears it; the count appears in
            // the report as "replaced".
            reminders.schedule = list;
            ++reminders.scheduleCount;
        };
        Vorn::Notify::Install(std::move(table));
        notifyStandin = true;
    }
    if (arg("nivo.social") == "standin") {
        auto& so = social;
        so.on = true;
        Vorn::Online::Social table;
        table.signedIn = [] { return true; };
        table.submitScore = [this](const std::string& board, long long score) {
            social.scores.emplace_back(board, score);
        };
        table.reportAchievement = [this](const std::string& id, double progress) {
            social.achievements.emplace_back(id, progress);
        };
        table.show = [this] { ++social.uiCount; };
        const std::string name = arg("nivo.social-name");
        table.serviceName = name.empty() ? "Stand-in" : name;
        Vorn::Online::Social::Install(std::move(table));
    }
    // Set whether or not a substitute was installed.
    Vorn::Online::SocialChanged() = std::move(socialChanged);
}

void ServiceSubstitutes::RemoveSubstitutes() {
    // Takes away only tables installed here, leaving hooks that came from elsewhere in place.
    if (notifyStandin) Vorn::Notify::Install(Vorn::Notify{});
    if (social.on) Vorn::Online::Social::Install(Vorn::Online::Social{});
    Vorn::Online::SocialChanged() = nullptr;
}

// The text starts with a comma and leaves the outer object open, so it must follow an earlier
// member.
std::string ServiceSubstitutes::SubstitutesJson(const NivoSave& save) const {
    const auto& r = reminders;
    const auto& so = social;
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
    // A new key starts at 0, so 0.4, 1, 0.6 gives 1, and a board with only negative scores reports
    // 0.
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
    // Closes "scores" and then "social".
    return o + "}}";
}

}  // namespace Nivo
