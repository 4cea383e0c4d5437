#pragma once
// What the services ask of the game that owns them: a cue, a card, a text from the script set,
// the progress file written, the screen shown, the notices of the settings and the sound paused.
#include <cstdint>
#include <string>

namespace Nivo {

class ServiceHost {
public:
    virtual void Cue(const std::string& name) = 0;
    virtual void ShowCard(const std::string& name) = 0;
    virtual bool SaveProgress() = 0;
    // The screen or card shown now.
    virtual const std::string& ShownScreen() const = 0;
    // texts.lua's line for key, with no arguments.
    virtual std::string ServiceText(const std::string& key) = 0;
    virtual void SetSettingsNotice(const std::string& text) = 0;
    // A platform ad takes over the sound while it plays.
    virtual void HoldSound(bool held) = 0;
    // No ad was there to watch: a note on the hearth it was asked from, else a banner.
    virtual void NoAdNotice(const std::string& returnScreen) = 0;
    // An ad's stat (kept from nobody who turned stats off).
    virtual void AdStat(const std::string& name, const std::string& placement) = 0;
    // The time reminders are scheduled from (Unix seconds).
    virtual int64_t ReminderTime() const = 0;
    // A capture run leaves the platform's reminders alone.
    virtual bool Capturing() const = 0;

protected:
    ~ServiceHost() = default;
};

}  // namespace Nivo
