#pragma once
// The settings window: six tabs, the 15-second display trial and the reset-progress confirm.
// Display and graphics edit a pending copy that only "Apply changes" puts in force; the screen
// holds that copy and the trial, and the session hands it the values it edits and takes its
// calls back.
#include <cstdint>
#include <functional>
#include <string>

#include "Engine/Platform/DisplaySettings.h"

namespace Tamsek {

namespace UI {
class Canvas;
}

struct SettingsView {
    const Vorn::Settings::DisplaySettings& display;  // in force (during a trial: the new one)
    bool overPlay = false;         // over the running kitchen: a dark veil instead of the dim
    int framebufferWidth = 0, framebufferHeight = 0;
    double now = 0;                // the engine clock, for the trial's countdown
    int maxSamples = 0;            // the driver's MSAA limit, asked only on the graphics tab
    const std::string& saveError;  // the engine's last settings save failure
    // The values the audio, camera and language rows step in place.
    float& volume;
    float& ambienceVolume;
    float& musicVolume;
    float& viewZoom;
    float& viewTilt;
    int32_t& language;
    bool touchMode = false;        // "Controls" rather than "Point and click"
    bool pointClick = false;
    const bool& discordPresence;  // read again after its toggle
    bool discordConfigured = false;  // the game's Discord application id is valid
    int discordStatus = 0;           // the presence link's state (3 connected, 4 reconnecting)
    bool inRoom = false;             // an online room is open: no reset
    std::function<void(float)> setMasterVolume;
    // Each toggles the profile's choice and saves it, putting the outcome in the status line.
    std::function<void()> switchControlMode, togglePointClick, toggleDiscord;
    std::function<void()> resetProgress, keep, revert, back, apply;
};

struct SettingsScreen {
    bool settingsModal = false;
    bool displayTrial = false;
    bool resetConfirm = false;
    Vorn::Settings::DisplaySettings pendingDisplay, previousDisplay;
    double trialDeadline = 0;
    std::string settingsStatus;
    bool pausedBeforeSettings = false;  // the shift's pause before the settings paused it
    int32_t settingsTab = 0;
    bool settingsTabByPad = false;  // a bumper changed the tab: its button takes the focus
    bool confirmFocus = false;      // the reset confirm just opened: its first button takes the focus
    bool trialFocus = false;        // the display trial just began: "Keep changes" takes the focus
    bool padConfirm = false;        // a pad's A went down this frame: it presses the focused trial button

    void Draw(const SettingsView& view);
    // Draw's parts: the two dialogs, the frame with its tabs, one for each tab, the footer.
    void DrawResetConfirm(UI::Canvas& canvas, const SettingsView& view);
    void DrawDisplayTrial(UI::Canvas& canvas, const SettingsView& view);
    void DrawFrameAndTabs(UI::Canvas& canvas, const SettingsView& view);
    void DrawDisplayTab(UI::Canvas& canvas, const SettingsView& view);
    void DrawGraphicsTab(UI::Canvas& canvas, const SettingsView& view);
    void DrawAudioTab(UI::Canvas& canvas, const SettingsView& view);
    void DrawControlsTab(UI::Canvas& canvas, const SettingsView& view);
    void DrawSocialTab(UI::Canvas& canvas, const SettingsView& view);
    void DrawGeneralTab(UI::Canvas& canvas, const SettingsView& view);
    void DrawFooter(UI::Canvas& canvas, const SettingsView& view);
    // One setting row: label, hint and a stepper with the value; the step taken (0 when disabled).
    static int SettingRow(UI::Canvas& canvas, const std::string& id, const std::string& label, const std::string& hint,
                          float y, const std::string& value, bool enabled);
};

}  // namespace Tamsek
