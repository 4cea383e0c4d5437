#pragma once
// The session's answers to the services (ServiceAnswers.cpp): cues, cards, texts, the progress
// file, the screen shown, notices, the sound held and the stats behind their calls.
#include "Games/Nivo/Services/Host.h"

namespace Nivo {

class Session;

class ServiceAnswers final : public ServiceHost {
public:
    explicit ServiceAnswers(Session& session) : s(session) {}

    void Cue(const std::string& name) override;
    void ShowCard(const std::string& name) override;
    bool SaveProgress() override;
    const std::string& ShownScreen() const override;
    std::string ServiceText(const std::string& key) override;
    void SetSettingsNotice(const std::string& text) override;
    void HoldSound(bool held) override;
    void NoAdNotice(const std::string& returnScreen) override;
    void AdStat(const std::string& name, const std::string& placement) override;
    int64_t ReminderTime() const override;
    bool Capturing() const override;

private:
    Session& s;
};

}  // namespace Nivo
