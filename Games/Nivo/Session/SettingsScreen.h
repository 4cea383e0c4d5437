#pragma once
// The settings screen as a part the session owns: its tabs and rows read from ui/settings.lua
// (SettingsRows.cpp), its layout, drawing and input (Settings.cpp; painted in
// Games/Nivo/Screens/SettingsScreen.cpp), stepping through a fixed list (SettingsStep.cpp), and
// the display trial and the reset (DisplayTrial.cpp). Its state is in SettingsState.h.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Games/Nivo/Session/SettingsState.h"
#include "Games/Nivo/Simulation/UiArg.h"

namespace Nivo {

class Session;

class SettingsScreen {
public:
    explicit SettingsScreen(Session& session) : s(session) {}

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

private:
    Session& s;
};

}  // namespace Nivo
