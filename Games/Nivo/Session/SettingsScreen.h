#pragma once
// The settings screen as a part the session owns: its tabs and rows read from ui/settings.lua
// (SettingsRows.cpp), its layout, drawing and input (SettingsScreen.cpp; painted in
// Games/Nivo/Screens/SettingsView.cpp), stepping through a fixed list (SettingsStep.cpp), and
// the display trial and the reset (DisplayTrial.cpp). Its state is in SettingsState.h.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/App/Settings.h"
#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Session/ScreenKit.h"
#include "Games/Nivo/Session/SettingsState.h"
#include "Games/Nivo/Simulation/UiArg.h"

namespace Nivo {

// What the settings screen sees of the session: the frame and canvas it lays out and paints on,
// the scripts' gate, the input in use, the screen shown, the display and settings it edits, and
// the calls for what it changes beyond them.
struct SettingsSessionView {
    ScreenKit kit;
    const std::string& screen;
    const int32_t& mode;
    Vorn::Settings::DisplaySettings& display;
    Vorn::Settings::UserSettings& user;
    std::function<void(const std::string& name)> cue, showScreen;
    // The menu focus: its index now, or a button's id to focus once the screen is laid out.
    std::function<void(int32_t index)> focus;
    std::function<void(const std::string& id)> focusLater;
    // The button last pressed: the one that opened the settings.
    std::function<std::string()> lastPressed;
    // The pointer took over from keys and pad.
    std::function<void()> pointerUsed;
    // The volumes of user handed to the sound.
    std::function<void()> applyVolumes;
};

class SettingsScreen {
public:
    explicit SettingsScreen(SettingsSessionView view) : s(std::move(view)) {}

    SettingsState settings;
    std::vector<UiTabName> SetTabsUi();
    std::vector<UiTabName> SettingsTabNames();
    std::vector<SetRow> SettingsRows();
    // settings.<entry>(v, args...) through the UI gate, its list read into rows; false when no set
    // answered.
    bool CallSettingsScript(const std::string& entry, const std::string& label, const std::vector<UiArg>& args,
                            std::vector<SetRow>& rows);
    // One row table of that list (the reader's field checks and defaults).
    static SetRow ReadSettingsRow(const Ui::ScriptResult& row);
    void SettingsStep(const std::string& row, int32_t delta);
    // The nearest entry of a list, then stepped (0: the next, wrapping; else held to the ends).
    // g.step's body.
    double NearestIndex(const std::vector<double>& list, double x, int32_t step) const;
    void SelectSettingsTab(int32_t index);
    void OpenSettings();
    void CloseSettings();
    void LeaveCredits();

    // The display trial and the reset.
    void ApplyDisplay();
    void KeepDisplay();
    bool DisplayTimeout(bool timedOut);
    void ResetSettings();
    void FollowResize();
    void ApplyAudioSettings();
    // The window clock; tests set a clock of their own.
    std::function<double()> windowClock;
    double WindowNow() const;

    // Layout, drawing and input.
    void LayoutSettings();
    void DrawSettings();
    void PressSettings(const std::string& id);
    static std::string SettingsIdAfter(const std::string& id, const std::string& prefix);
    void SettingsHit(bool held, bool inside, double x, double y, double wheel);
    int32_t SettingsZoneAt(double x, double y) const;
    void SettingsPadNav(const SettingsNav& nav);
    void SettingsMoveFocus(int32_t direction);
    // The settings part of the trace line.
    std::string SettingsJson() const;

    // The line under the rows: what the last apply, reset, or a reminder's answer did.
    std::string settingsNotice;

private:
    bool NavInUse() const { return s.kit.keysInUse || s.kit.padInUse; }

    SettingsSessionView s;
};

}  // namespace Nivo
