/*
 * Keeps the web requests of scripts until they are collected, makes random ids and passes
 * achievements on. StartFetch puts a future into the shared Requests map under a new id, and
 * TakeFetched removes it once its reply is ready, which frees the place.
 */
#include "Engine/Online/OnlineTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "Engine/Online/Hooks.h"
#include "Engine/Online/Steam.h"

namespace Vorn::Online {

std::optional<int> StartFetch(Requests& requests, const std::string& url, const std::string& body) {
    // Finished replies that nobody has collected count towards the limit too.
    if (!Vorn::Http::IsAllowedUrl(url) || requests.pending.size() >= kMaxPendingRequests) return std::nullopt;
    const int id = ++requests.lastId;
    requests.pending.emplace(id, Vorn::Http::Fetch(url, body));
    return id;
}

Fetched TakeFetched(Requests& requests, int id) {
    Fetched result;
    auto it = requests.pending.find(id);
    if (it == requests.pending.end()) return result;
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        result.running = true;
        return result;
    }
    // The entry is erased before get, which may throw, so a failed request also frees its place
    // and yields an empty reply.
    std::future<Vorn::Http::Reply> done = std::move(it->second);
    requests.pending.erase(it);
    try {
        result.reply = done.get();
    } catch (...) {
        result.reply = {};
    }
    return result;
}

std::string RandomId() {
    std::random_device source;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        // Eight digits and the terminating zero; four parts make 32 digits.
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
        id += part;
    }
    return id;
}

bool ReportAchievement(const std::string& id, std::optional<double> percent, const std::string& prefix) {
    if (id.empty()) return false;
    const double amount = std::clamp(percent.value_or(100.0), 0.0, 100.0);
    // Steam hears of full completion alone, while the social hook also gets partial amounts.
    if (amount == 100.0 && Vorn::Steam::Connected()) Vorn::Steam::QueueAchievement(id);
    const Social& social = Social::Instance();
    if (!prefix.empty() && social.reportAchievement) social.reportAchievement(prefix + id, amount);
    if (Vorn::Steam::Connected()) return true;
    return social.signedIn ? social.signedIn() : false;
}

}  // namespace Vorn::Online
