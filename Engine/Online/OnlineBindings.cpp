// The online script table: each function checks its arguments, calls the logic in
// OnlineTable.cpp or PlayerIdentity.cpp and builds its result.
#include <cmath>
#include <limits>

#include "Engine/Online/Hooks.h"
#include "Engine/Online/OnlineTable.h"
#include "Engine/Online/PlayerIdentity.h"
#include "Engine/Online/Steam.h"

namespace Vorn::Online {

namespace {

// Gives nil the same C++ type as a table, so that one function can return either.
sol::object Nil(lua_State* L) { return sol::make_object(L, sol::lua_nil); }

// Ids outside int's range were never issued.
int RequestId(double number) {
    // The test is negated so that NaN, for which every comparison is false, also ends in 0;
    // converting such a value to int would be undefined. StartFetch counts from 1, so 0 finds
    // nothing. A fraction is cut off: 99.7 asks for 99.
    if (!(std::fabs(number) < static_cast<double>(std::numeric_limits<int>::max()))) return 0;
    return static_cast<int>(number);
}

}  // namespace

void Bind(sol::table table, Requests& requests, const std::string& achievementPrefix) {
    Requests* pending = &requests;

    table.set_function("fetch", [pending](const std::string& url, std::optional<std::string> body) -> std::optional<int> {
        // A refused request reaches the script as nil. A missing body becomes an empty string.
        return StartFetch(*pending, url, body.value_or(std::string()));
    });

    table.set_function("fetched", [pending](sol::this_state s, double id) -> sol::object {
        Fetched got = TakeFetched(*pending, RequestId(id));
        // Nil means ask again later. An unknown or already collected id gives a table with ok
        // false and status 0.
        if (got.running) return Nil(s);
        sol::table result = sol::table::create(s);
        result.set("ok", got.reply.ok, "status", static_cast<int>(got.reply.status), "text", got.reply.body);
        return result;
    });

    table.set_function("random_id", [] { return RandomId(); });

    // The only way the sign-in ticket reaches a script.
    table.set_function("account", [](sol::this_state s) -> sol::object {
        Account account = PlatformIdentity();
        if (account.platform.empty()) return Nil(s);
        sol::table result = sol::table::create(s);
        result.set("via", account.platform, "name", account.name);
        // Without a ticket the field stays unset, so the script reads nil, not an empty string.
        if (!account.ticket.empty()) result.set("ticket", account.ticket);
        return result;
    });

    // The prefix is captured by copy, because the function lives on after Bind returns.
    table.set_function("achieve", [achievementPrefix](const std::string& id, std::optional<double> percent) {
        return ReportAchievement(id, percent, achievementPrefix);
    });

    table.set_function("steam_running", [] { return Vorn::Steam::Connected(); });
    // The hooks are looked up at each call, so a later Social::Install takes effect without
    // binding again.
    table.set_function("social_available", [] { return static_cast<bool>(Social::Instance().show); });
    table.set_function("social_service", [] { return Social::Instance().serviceName; });
    table.set_function("social_show", [] {
        if (Social::Instance().show) Social::Instance().show();
    });
    table.set("os", kPlatformName);
}

}  // namespace Vorn::Online
