#pragma once
// The online functions a game offers its scripts: web requests, a random id, the player's account,
// achievements and the social service. The logic is here; Bind (OnlineBindings.cpp) adds it to a
// Lua table.
//
//   Requests      the pending web requests of one script table (must outlive the Lua state)
//   StartFetch    a request when the address is allowed and fewer than 8 are pending
//   TakeFetched   a finished request's reply, once
//   RandomId      32 lower-case hex digits from the system's random source
//   ReportAchievement  Steam (at 100 %) and the social service's achievement hook
//   Bind          fetch, fetched, random_id, account, achieve, steam_running, social_*, os
#include <future>
#include <map>
#include <optional>
#include <string>

#include "Engine/Online/Http.h"
#include "Engine/Scripting/Sol.h"

namespace Vorn::Online {

inline constexpr int kMaxPendingRequests = 8;
// What scripts see as the online table's `os`.
inline constexpr const char* kPlatformName = "linux";

struct Requests {
    std::map<int, std::future<Vorn::Http::Reply>> pending;
    int lastId = 0;
};

// The new request's id (from 1, never reused), or nothing when refused.
std::optional<int> StartFetch(Requests& requests, const std::string& url, const std::string& body);

struct Fetched {
    bool running = false;      // still in flight: nothing else is meaningful
    Vorn::Http::Reply reply;   // ok false, status 0 for an id that is not pending
};
// Never waits.
Fetched TakeFetched(Requests& requests, int id);

std::string RandomId();

// percent: absent means 100; clamped into 0..100. True when Steam is connected, else the social
// service's signed-in answer, else false.
bool ReportAchievement(const std::string& id, std::optional<double> percent, const std::string& prefix);

void Bind(sol::table table, Requests& requests, const std::string& achievementPrefix);

}  // namespace Vorn::Online
