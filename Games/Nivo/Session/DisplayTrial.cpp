// The display trial: a new window mode or windowed size is shown at once but kept only when the
// player confirms it within 15 s; until then the settings file keeps the old display. And the
// reset of the game's settings to their defaults.
#include <GLFW/glfw3.h>

#include "Engine/App/Settings.h"
#include "Games/Nivo/Session/SettingsScreen.h"

namespace Nivo {

namespace {

constexpr double kTrialSeconds = 15;

}  // namespace

double SettingsScreen::WindowNow() const { return windowClock ? windowClock() : glfwGetTime(); }

void SettingsScreen::ApplyDisplay() {
    Vorn::Settings::DisplaySettings& display = s.display;
    settings.draft.Clamp();
    // A second apply during a trial keeps the display the trial began from: that one is still
    // what the settings file holds and what a revert brings back.
    if (!settings.trial) settings.previous = display;
    const Vorn::Settings::DisplaySettings& old = settings.trial ? settings.previous : display;
    const bool trial = settings.draft.mode != old.mode || (settings.draft.mode != 1 && (settings.draft.width != old.width || settings.draft.height != old.height));
    display.mode = settings.draft.mode;
    display.width = settings.draft.width;
    display.height = settings.draft.height;
    display.vsync = settings.draft.vsync;
    display.frameLimit = settings.draft.frameLimit;
    display.softLighting = settings.draft.softLighting;
    display.crt = settings.draft.crt;
    if (!trial) {
        // Back at the trial's start display: nothing is left to confirm.
        settings.trial = false;
        settingsNotice = s.kit.gate.Text("notice.display_applied");
        return;
    }
    settings.trial = true;
    settings.keepDeadline = WindowNow() + kTrialSeconds;
    s.showScreen("setKeep");
    s.focus(0);  // "Keep" is focused whatever pressed Apply, so Enter or A keeps
}

void SettingsScreen::KeepDisplay() {
    settings.trial = false;
    settings.draft = s.display;
    settingsNotice = s.kit.gate.Text("notice.display_saved");
    s.showScreen("settings");
    settings.focus = NavInUse() ? 1 : -1;
    settings.scrollToFocus = true;
}

bool SettingsScreen::DisplayTimeout(bool timedOut) {
    if (!settings.trial) return timedOut;
    Vorn::Settings::DisplaySettings& display = s.display;
    const float brightness = display.brightness;
    display = settings.previous;
    display.brightness = brightness;
    settings.draft = display;
    settings.trial = false;
    settingsNotice = s.kit.gate.Text(timedOut ? "notice.display_timeout" : "notice.display_restored");
    if (s.screen != "setKeep") return false;
    s.showScreen("settings");
    settings.focus = NavInUse() ? 1 : -1;
    settings.scrollToFocus = true;
    return true;
}

void SettingsScreen::FollowResize() {
    const Vorn::Settings::DisplaySettings& display = s.display;
    if (settings.draft.mode < 0 && display.mode >= 0) {
        settings.draft = display;
        settings.seenW = display.width;
        settings.seenH = display.height;
    }
    if (!settings.trial && display.mode != 1 && (display.width != settings.seenW || display.height != settings.seenH) &&
        settings.draft.width == settings.seenW && settings.draft.height == settings.seenH) {
        settings.draft.width = display.width;
        settings.draft.height = display.height;
    }
    settings.seenW = display.width;
    settings.seenH = display.height;
}

void SettingsScreen::ApplyAudioSettings() {
    Vorn::Settings::UserSettings& user = s.user;
    user.Clamp();
    s.applyVolumes();
}

void SettingsScreen::ResetSettings() {
    Vorn::Settings::UserSettings& user = s.user;
    Vorn::Settings::DisplaySettings& display = s.display;
    const Vorn::Settings::UserSettings d = Vorn::Settings::DefaultsFor("nivo");
    user.volume = d.volume;
    user.ambienceVolume = d.ambienceVolume;
    user.musicVolume = d.musicVolume;
    user.effectsVolume = d.effectsVolume;
    user.viewZoom = d.viewZoom;
    user.uiScale = d.uiScale;
    user.screenShake = d.screenShake;
    user.touchStickSize = d.touchStickSize;
    user.reducedEffects = d.reducedEffects;
    user.guides = d.guides;
    user.vibration = d.vibration;
    user.touchStickRight = d.touchStickRight;
    user.touchStick = d.touchStick;
    display.vsync = d.display.vsync;
    display.frameLimit = d.display.frameLimit;
    display.brightness = d.display.brightness;
    settings.draft = display;
    ApplyAudioSettings();
    s.showScreen("settings");
    settingsNotice = s.kit.gate.Text("notice.settings_reset");
    settings.focus = NavInUse() ? 1 : -1;
    settings.scroll = 0;
}

}  // namespace Nivo
