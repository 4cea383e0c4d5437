// What the services ask of the session: the texts, notices, sound and stats behind their calls.
#include <ctime>

#include "Games/Nivo/Session/ServiceAnswers.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

void ServiceAnswers::Cue(const std::string& name) { s.Cue(name); }
void ServiceAnswers::ShowCard(const std::string& name) { s.ShowCard(name); }
bool ServiceAnswers::SaveProgress() { return s.SaveProgress(); }
const std::string& ServiceAnswers::ShownScreen() const { return s.screen; }
std::string ServiceAnswers::ServiceText(const std::string& key) { return s.gate.UiTextV("texts", key, false, 0); }
void ServiceAnswers::SetSettingsNotice(const std::string& text) { s.settingsScreen.settingsNotice = text; }

void ServiceAnswers::HoldSound(bool held) {
    if (held) s.sound->Pause();
    else s.sound->Resume();
}

void ServiceAnswers::NoAdNotice(const std::string& returnScreen) {
    if (returnScreen == "hearth" && s.screen == "hearth") {
        s.hearthNote = s.gate.UiTextV("texts", "no_ad.line", false, 0);
    } else {
        s.PushBanner(s.gate.UiTextV("texts", "no_ad.eye", false, 0), s.gate.UiTextV("texts", "no_ad.title", false, 0),
                     s.gate.UiTextV("texts", "no_ad.sub", false, 0), 0);
    }
}

void ServiceAnswers::AdStat(const std::string& name, const std::string& placement) {
    if (!s.save.stats_off) s.RecordStat(name, s.runActive ? s.ChapterCode() : -1, placement, 0);
}

int64_t ServiceAnswers::ReminderTime() const {
    return s.now >= 0 ? s.now : static_cast<int64_t>(std::time(nullptr));
}

bool ServiceAnswers::Capturing() const { return s.captureOn; }

}  // namespace Nivo
