// Rich presence: the scripts' activity table handed to the Discord client, and accepted joins.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>

#include "Engine/Online/DiscordGeneral.h"
#include "Games/Ferrant/Session/Session.h"

namespace Ferrant {

namespace {

// Nothing is converted: a missing key, or a number such as app = 123, gives an empty string.
std::string Field(const sol::table& t, const char* key) {
    sol::object v = t[key];
    return v.get_type() == sol::type::string ? v.as<std::string>() : "";
}

// Cuts towards zero, so 1700000000.7 gives 1700000000. Missing, non-numeric, infinite and NaN
// values give 0, as does anything from 9e15 up, which keeps the cast in range.
long long Whole(const sol::table& t, const char* key) {
    sol::object v = t[key];
    if (v.get_type() != sol::type::number) return 0;
    const double d = v.as<double>();
    return std::isfinite(d) && std::fabs(d) < 9e15 ? static_cast<long long>(std::trunc(d)) : 0;
}

}  // namespace

// Any value but a table, nil included, means "clear": the activity stays empty and is published as
// not shown.
void Session::SetPresence(sol::object value) {
    const bool given = value.get_type() == sol::type::table;
    Presence::Activity activity;
    std::string app;
    if (given) {
        sol::table t = value.as<sol::table>();
        app = Field(t, "app");
        activity.details = Field(t, "details");
        activity.state = Field(t, "state");
        activity.largeImage = Field(t, "large");
        activity.largeImageText = Field(t, "large_text");
        activity.smallImage = Field(t, "small");
        activity.smallImageText = Field(t, "small_text");
        activity.partyId = Field(t, "party_id");
        activity.joinSecret = Field(t, "join_secret");
        activity.startTime = Whole(t, "start");
        // Clamped before narrowing, so 5e9 becomes 2147483647 and doesn't wrap.
        activity.partySize = int(std::clamp<long long>(Whole(t, "party_size"), INT32_MIN, INT32_MAX));
        activity.partyCapacity = int(std::clamp<long long>(Whole(t, "party_max"), INT32_MIN, INT32_MAX));
        sol::object buttons = t["buttons"];
        if (buttons.get_type() == sol::type::table) {
            sol::table list = buttons.as<sol::table>();
            // Only entries 1 and 2 are read. A bad first entry is skipped and the second still
            // counts.
            for (int i = 1; i <= 2; ++i) {
                sol::object b = list[i];
                if (b.get_type() != sol::type::table) continue;
                Presence::Button button{Field(b.as<sol::table>(), "label"), Field(b.as<sol::table>(), "url")};
                if (!button.label.empty() && !button.link.empty()) activity.buttons.push_back(button);
            }
        }
        if (Option("ferrant.discord-log") == "1") {
            const std::string json = Presence::ActivityJson(activity);
            // Scripts may call this repeatedly, so only a changed activity is logged. Clearing
            // leaves the remembered text alone, so the same activity set again after a clear isn't
            // logged either.
            if (json != lastPresenceJson) {
                lastPresenceJson = json;
                std::printf("FERRANT_RPC: %s\n", json.c_str());
                std::fflush(stdout);
            }
        }
    }
    // An iconified window shows nobody anything; a hidden test window still counts as shown.
    GLFWwindow* window = glfwGetCurrentContext();
    // With no current window the activity counts as shown.
    const bool shown = given && !(window && glfwGetWindowAttrib(window, GLFW_ICONIFIED));
    if (!presence) {
        if (!shown) return;  // nothing to clear before the first activity
        presence = std::make_unique<Presence>(presenceBases.empty() ? Vorn::Discord::DefaultPipeBases() : presenceBases);
    }
    // Also reached with shown false once a Presence exists; that is how an earlier activity is
    // taken down.
    presence->Publish(app, activity, shown);
    // Discord answers later, so a complaint printed here may belong to an earlier call.
    const std::string complaint = presence->TakeError();
    if (!complaint.empty()) {
        std::printf("FERRANT: Discord would not show it: %s\n", complaint.c_str());
        std::fflush(stdout);
    }
}

// Before the first shown activity there is no Presence, and the answer is empty.
std::string Session::TakePresenceJoin() { return presence ? presence->TakeJoinSecret() : ""; }

}  // namespace Ferrant
