// The display trial: a new window mode or windowed size is shown at once but kept only when the
// player confirms it within 15 s; until then the settings file keeps the old display. And the
// reset of the game's settings to their defaults.
#include <GLFW/glfw3.h>

#include "Engine/App/Settings.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {

constexpr double kTrialSeconds = 15;

bool NavInUse(const Session& s) { return s.keysInUse || s.padInUse; }

}  // namespace

double Session::WindowNow() const { return windowClock ? windowClock() : glfwGetTime(); }

void Session::ApplyDisplay() {
    draft.Clamp();
    // A second apply during a trial keeps the display the trial began from: that one is still
    // what the settings file holds and what a revert brings back.
    if (!settings.trial) settings.previous = display;
    const Vorn::Settings::DisplaySettings& old = settings.trial ? settings.previous : display;
    const bool trial = draft.mode != old.mode || (draft.mode != 1 && (draft.width != old.width || draft.height != old.height));
    display.mode = draft.mode;
    display.width = draft.width;
    display.height = draft.height;
    display.vsync = draft.vsync;
    display.frameLimit = draft.frameLimit;
    display.softLighting = draft.softLighting;
    display.crt = draft.crt;
    if (!trial) {
        // Back at the trial's start display: nothing is left to confirm.
        settings.trial = false;
        settingsNotice = gate.Text("notice.display_applied");
        return;
    }
    settings.trial = true;
    keepDeadline = WindowNow() + kTrialSeconds;
    ShowScreen("setKeep");
    focusIndex = 0;  // "Keep" is focused whatever pressed Apply, so Enter or A keeps
}

void Session::KeepDisplay() {
    settings.trial = false;
    draft = display;
    settingsNotice = gate.Text("notice.display_saved");
    ShowScreen("settings");
    settings.focus = NavInUse(*this) ? 1 : -1;
    settings.scrollToFocus = true;
}

bool Session::DisplayTimeout(bool timedOut) {
    if (!settings.trial) return timedOut;
    const float brightness = display.brightness;
    display = settings.previous;
    display.brightness = brightness;
    draft = display;
    settings.trial = false;
    settingsNotice = gate.Text(timedOut ? "notice.display_timeout" : "notice.display_restored");
    if (screen != "setKeep") return false;
    ShowScreen("settings");
    settings.focus = NavInUse(*this) ? 1 : -1;
    settings.scrollToFocus = true;
    return true;
}

void Session::BeginFrame(double now) {
    if (settings.trial && now >= keepDeadline) DisplayTimeout(true);
}

void Session::FollowResize() {
    if (draft.mode < 0 && display.mode >= 0) {
        draft = display;
        settings.seenW = display.width;
        settings.seenH = display.height;
    }
    if (!settings.trial && display.mode != 1 && (display.width != settings.seenW || display.height != settings.seenH) &&
        draft.width == settings.seenW && draft.height == settings.seenH) {
        draft.width = display.width;
        draft.height = display.height;
    }
    settings.seenW = display.width;
    settings.seenH = display.height;
}

void Session::ApplyAudioSettings() {
    user.Clamp();
    volume = user.volume;
    if (sound) sound->SetVolumes(user.volume, user.effectsVolume, user.ambienceVolume, user.musicVolume);
}

void Session::ResetSettings() {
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
    draft = display;
    ApplyAudioSettings();
    ShowScreen("settings");
    settingsNotice = gate.Text("notice.settings_reset");
    settings.focus = NavInUse(*this) ? 1 : -1;
    settings.scroll = 0;
}

}  // namespace Nivo
