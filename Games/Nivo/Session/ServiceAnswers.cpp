// What the services ask of the session: the texts, notices, sound and stats behind their calls.
#include <ctime>

#include "Games/Nivo/Session/Session.h"

namespace Nivo {

std::string Session::ServiceText(const std::string& key) { return gate.UiTextV("texts", key, false, 0); }

void Session::HoldSound(bool held) {
    if (held) sound->Pause();
    else sound->Resume();
}

void Session::NoAdNotice(const std::string& returnScreen) {
    if (returnScreen == "hearth" && screen == "hearth") {
        hearthNote = gate.UiTextV("texts", "no_ad.line", false, 0);
    } else {
        PushBanner(gate.UiTextV("texts", "no_ad.eye", false, 0), gate.UiTextV("texts", "no_ad.title", false, 0),
                   gate.UiTextV("texts", "no_ad.sub", false, 0), 0);
    }
}

void Session::AdStat(const std::string& name, const std::string& placement) {
    if (!save.stats_off) RecordStat(name, runActive ? ChapterCode() : -1, placement, 0);
}

int64_t Session::ReminderTime() const { return now >= 0 ? now : static_cast<int64_t>(std::time(nullptr)); }

}  // namespace Nivo
