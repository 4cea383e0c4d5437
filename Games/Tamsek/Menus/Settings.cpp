// The settings window drawn from its view: the tabs, the rows each steps, the display trial's
// countdown and the reset-progress confirm.
#include "Games/Tamsek/Menus/Settings.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Platform/Input.h"
#include "Engine/Platform/MenuNav.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// The order here is the meaning of settingsTab: the switch in Draw matches these positions by
// number, with General falling to its default case. DrawFrameAndTabs also writes the count out as
// 6 and the last index as 5, so a new tab has to be added in all three places.
constexpr std::array<const char*, 6> kTabs = {"Display", "Graphics", "Audio", "Controls", "Social", "General"};
// Width and height pairs in the order the stepper walks them. DrawDisplayTab writes the length out
// as 5 in its loop and its wrap, so both change with this list.
constexpr std::array<std::array<int, 2>, 5> kSizes = {{{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}}};
// Frames per second, where 0 is shown as "Unlimited". DrawDisplayTab counts these as 7 and wraps
// between the two ends, so a step up from 240 gives 0.
constexpr std::array<int, 7> kFrameLimits = {0, 60, 90, 120, 144, 165, 240};

// Rounds instead of truncating, because values built up from float steps can land a hair under the
// mark: 69.9999 reads 70%, where a plain cast would give 69%.
std::string Percent(float v) { return std::to_string(int(std::lround(v * 100))) + "%"; }
std::string OnOff(bool on) { return on ? "On" : "Off"; }

// Decides whether the footer offers Apply. A setting that a row can edit but that is not compared
// here would change the pending copy without the footer noticing.
bool Dirty(const Vorn::Settings::DisplaySettings& a, const Vorn::Settings::DisplaySettings& b) {
    // Brightness is compared exactly, with no tolerance, so the smallest float difference already
    // counts as a change.
    return a.mode != b.mode || a.width != b.width || a.height != b.height || a.vsync != b.vsync ||
           a.frameLimit != b.frameLimit || a.msaa != b.msaa || a.brightness != b.brightness ||
           a.softLighting != b.softLighting || a.crt != b.crt;
}

// Puts the keys' and pads' focus on the control drawn next, shown at once: SetKeyboardFocusHere
// reaches only text fields.
void FocusNext(ImGuiID id) {
    // Sets NavId at once instead of on a later frame, so DrawDisplayTrial can read the new focus
    // back a few lines after calling this. It uses the current window, so it must run between that
    // window's begin and end.
    ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
    // Has to follow SetFocusID, which can itself switch the highlight off when the last activation
    // did not come from keys or a pad.
    ImGui::GetCurrentContext()->NavDisableHighlight = false;
}

}  // namespace

// y is the top of the label, not of the row: the stepper's area starts 12 units above it and is 88
// high, so rows need at least 88 units between their y values. The Display tab's 92 leaves a gap
// of 4.
int SettingsScreen::SettingRow(UI::Canvas& canvas, const std::string& id, const std::string& label, const std::string& hint,
                        float y, const std::string& value, bool enabled) {
    const UI::ThemeSlots& t = UI::Theme;
    UI::DrawText(canvas, 350, y, label, 26, t.Ink, 485, true);
    UI::DrawText(canvas, 350, y + 36, hint, 20, t.Border, 485);
    const int step = canvas.Stepper(id, 338, y - 12, 926, 88, 870, 1204, y - 4, 48, enabled);
    // The value is localised here, so callers pass English words or plain numbers. It was built
    // before the stepper ran, so a step shows in the text on the next frame.
    canvas.CenteredText(922, y + 3, 274, UI::Localize(value), 24, enabled ? t.Accent : t.Border, true);
    // A disabled row reports 0 whatever the stepper returned, so callers need no check of their
    // own. On/off rows test just for non-zero, which makes both directions flip the value.
    return enabled ? step : 0;
}

// The reset-progress confirm: what is cleared and what stays, keep or reset.
void SettingsScreen::DrawResetConfirm(UI::Canvas& canvas, const SettingsView& v) {
    const UI::ThemeSlots& t = UI::Theme;
    canvas.Panel(400, 206, 800, 478, t.PanelFill);
    UI::DrawText(canvas, 438, 240, "Start over?", 38, t.Ink, 724, true);
    UI::DrawText(canvas, 438, 305,
                 "This clears campaign stars, upgrades, records, kitchen layouts, and tutorial progress. Your "
                 "current shift will end.",
                 25, t.Ink, 724);
    UI::DrawText(canvas, 438, 426,
                 "Your chef, trophies, controls, language, audio, and display settings stay as they are.", 23,
                 t.Accent, 724);
    // The General tab empties the status before it opens this dialog, so text here was set while
    // the dialog was open.
    if (!settingsStatus.empty()) UI::DrawText(canvas, 438, 507, settingsStatus, 21, t.Alert, 724);
    // A one-shot request, made directly before the button it is meant for. Left set, it would pull
    // the focus back to "Keep progress" on each frame and the other button could not be reached.
    if (confirmFocus) {
        ImGui::SetKeyboardFocusHere();
        confirmFocus = false;
    }
    // The status is cleared along with the dialog, or its text would turn up again in the settings
    // footer.
    if (UI::Button(canvas, "keepProgress", 438, 585, 350, 60, "Keep progress", true)) {
        resetConfirm = false;
        settingsStatus.clear();
    }
    // resetConfirm is left set here, so the dialog goes on being drawn until the owner of the
    // callback clears it.
    if (UI::Button(canvas, "confirmResetProgress", 812, 585, 350, 60, "Reset progress", false)) v.resetProgress();
}

// The display trial: keep the new display settings or revert, before the countdown reverts them.
void SettingsScreen::DrawDisplayTrial(UI::Canvas& canvas, const SettingsView& v) {
    const UI::ThemeSlots& t = UI::Theme;
    const int fbw = v.framebufferWidth, fbh = v.framebufferHeight;
    canvas.Panel(410, 254, 780, 368, t.PanelFill);
    canvas.CenteredText(440, 287, 720, UI::Localize("Keep these display settings?"), 37, t.Ink, true);
    canvas.CenteredText(440, 356, 720,
                        UI::Localize(v.display.mode == 1 ? "Borderless fullscreen" : "Windowed") + "  /  " +
                            std::to_string(fbw) + " x " + std::to_string(fbh),
                        25, t.Accent, true);
    // Rounded up, so the last part of a second still reads 1: with a deadline of 115 and a clock
    // at 100.4, 14.6 becomes 15. The lower bound holds the text at 0 once the deadline has passed.
    // This is display alone; no revert is triggered from this function.
    const double left = std::max(0.0, std::ceil(trialDeadline - v.now));
    canvas.CenteredText(440, 410, 720,
                        UI::Localize("Restoring your previous display in ") + std::to_string(int(left)) +
                            UI::Localize(" seconds."),
                        23, t.Ink);
    // The dialog opens on "Keep changes", so Enter, Space or A keep and Esc or B revert.
    const ImGuiID keepId = ImGui::GetID("##keepVideo"), revertId = ImGui::GetID("##revertVideo");
    // The two ids are hashed with the window's current ID stack, so they have to be taken at the
    // same level as the buttons and spelled as the buttons' own ids, or neither the focus nor the
    // pad press below would find its target.
    if (trialFocus) {
        FocusNext(keepId);
        trialFocus = false;
    }
    // Read after FocusNext, so on the trial's first frame this is already keepId and a pad press
    // on that frame keeps the settings.
    const ImGuiID focused = ImGui::GetCurrentContext()->NavId;
    bool keep = UI::Button(canvas, "keepVideo", 458, 499, 326, 64, "Keep changes", true);
    bool revert = UI::Button(canvas, "revertVideo", 802, 499, 340, 64, "Revert", false);
    // ImGui's own pad reading knows only the first joystick's raw buttons.
    if (padConfirm && !keep && !revert) {
        // Reached just when neither button reported a press, so one press is not handled twice. If
        // the focus is on neither button, both stay false and the pad press does nothing.
        keep = focused == keepId;
        revert = focused == revertId;
    }
    // At most one callback runs in a frame, and keep wins if both are set. The view's callbacks
    // must be filled in: calling an empty std::function throws.
    if (keep) v.keep();
    else if (revert) v.revert();
}

// The frame, the sign and the tabs (a bumper's tab takes the focus), with the bumpers' hints.
void SettingsScreen::DrawFrameAndTabs(UI::Canvas& canvas, const SettingsView& v) {
    const UI::ThemeSlots& t = UI::Theme;
    canvas.Panel(300, 70, 1000, 765, t.PanelFill);
    canvas.HangingSign(540, 26, 520, 140, true);
    canvas.CenteredText(540, 46, 520, UI::Localize("Settings"), 40, canvas.SignInk(t.Ink), true);
    canvas.CenteredText(540, 108, 520, UI::Localize("Make yourself comfortable."), 20, canvas.SignInk(t.Border));

    // An index outside 0 to 5 falls back to Display before anything uses it, including the switch
    // in Draw that runs after this method.
    if (settingsTab < 0 || settingsTab > 5) settingsTab = 0;
    // Six tabs and five gaps of 12 share 912 units: (912 - 60) / 6 = 142. Tabs start 154 apart
    // from x 344, so the last runs from 1114 to 1256.
    const float tabW = (912 - 12 * 5) / 6.0f;
    for (int k = 0; k < 6; ++k) {
        const float x = 344 + float(k) * (tabW + 12);
        // Must come before the button is submitted, as the request goes to the next item, and is
        // cleared so the player can move the focus away afterwards.
        if (k == settingsTab && settingsTabByPad) {
            ImGui::SetKeyboardFocusHere();
            settingsTabByPad = false;
        }
        const bool tab = canvas.SpriteButton("settingsTab" + std::to_string(k), x, 206, tabW, 54, k == settingsTab);
        if (k == settingsTab) ImGui::SetItemDefaultFocus();  // marks the tab just submitted
        if (k == settingsTab) Vorn::MenuNav::FocusOnOpen();
        // Takes effect in the middle of the loop: this tab's text and the tabs after it already
        // use the new selection, and Draw shows the new tab's rows in the same frame.
        if (tab) settingsTab = k;
        canvas.CenteredText(x, 220, tabW, UI::Localize(kTabs[size_t(k)]), 21, k == settingsTab ? t.PanelFill : t.Ink,
                            true);
    }
    if (UI::ControlFamily >= 1 && UI::ControlFamily <= 3) {
        UI::DrawText(canvas, 308, 223, "Q / LB", 22, t.Accent);
        UI::DrawText(canvas, 1262, 223, "E / RB", 22, t.Accent);
    }
}

// Display: window mode and size, VSync, the frame-rate limit.
void SettingsScreen::DrawDisplayTab(UI::Canvas& canvas, const SettingsView& v) {
    // A reference to the screen's pending copy. The rows on this tab write there and leave
    // v.display alone, so nothing changes on the display until Apply.
    Vorn::Settings::DisplaySettings& p = pendingDisplay;
    const bool borderless = p.mode == 1;
    if (SettingRow(canvas, "windowMode", "Window mode", "Fullscreen uses your desktop's native resolution.", 304,
                   borderless ? "Borderless fullscreen" : "Windowed", true))
        p.mode = borderless ? 0 : 1;
    // The mode is read afresh from p, not from the borderless flag taken above, so switching to
    // fullscreen disables this row in the same frame.
    if (const int step = SettingRow(canvas, "windowSize", "Window resolution",
                                    "Larger windows are fitted to your desktop.", 396,
                                    p.mode == 1 ? "Display (native)"
                                                : std::to_string(p.width) + " x " + std::to_string(p.height),
                                    p.mode != 1)) {
        // A size that is not in the list counts as the first entry: from 1000 x 700, one step up
        // gives 1600 x 900 and one step down wraps to 3840 x 2160.
        int index = 0;
        for (int i = 0; i < 5; ++i)
            if (kSizes[size_t(i)][0] == p.width && kSizes[size_t(i)][1] == p.height) index = i;
        // In C++ the remainder of a negative number is negative or zero, so 5 is added and the
        // remainder taken again: index 0 with step -1 gives -1, then 4, the last entry.
        index = ((index + step) % 5 + 5) % 5;
        p.width = kSizes[size_t(index)][0];
        p.height = kSizes[size_t(index)][1];
    }
    if (SettingRow(canvas, "vsync", "VSync", "Match your display refresh to reduce tearing.", 488, OnOff(p.vsync),
                   true))
        p.vsync = !p.vsync;
    if (const int step = SettingRow(canvas, "frameLimit", "Frame-rate limit",
                                    "VSync may set a lower limit when it is on.", 580,
                                    p.frameLimit == 0 ? "Unlimited" : std::to_string(p.frameLimit) + " FPS",
                                    true)) {
        // As with the sizes, an unlisted limit is treated as index 0, so a step up from 75 goes to
        // 60.
        int index = 0;
        for (int i = 6; i >= 0; --i)
            if (kFrameLimits[size_t(i)] == p.frameLimit) index = i;
        p.frameLimit = kFrameLimits[size_t(((index + step) % 7 + 7) % 7)];
    }
}

// Graphics: anti-aliasing where the driver has it, brightness, lighting, the CRT filter.
void SettingsScreen::DrawGraphicsTab(UI::Canvas& canvas, const SettingsView& v) {
    const UI::ThemeSlots& t = UI::Theme;
    const int fbw = v.framebufferWidth, fbh = v.framebufferHeight;
    Vorn::Settings::DisplaySettings& p = pendingDisplay;
    const int maxSamples = v.maxSamples;
    // Off is in the list from the start, so it is not empty and the wrap below cannot divide by
    // zero. A driver limit of 4 gives 0, 2, 4; a limit under 2 leaves Off alone and the row is
    // dropped.
    std::vector<int> choices = {0};
    for (int n : {2, 4, 8})
        if (n <= maxSamples) choices.push_back(n);
    // Four rows are set closer, as on the Display tab, so the last row's focus outline stays clear
    // of the status line under the rows; three keep their spacing and the information block.
    const bool antialias = choices.size() >= 2;
    // With anti-aliasing the rows sit at 304, 396, 488 and 580; without it at 304, 410 and 516,
    // with the resolution block starting at 614.
    const float gap = antialias ? 92 : 106;
    float y = 304;
    if (antialias) {
        if (const int step = SettingRow(canvas, "antialias", "Anti-aliasing",
                                        "Smooth object edges while keeping text sharp.", y,
                                        p.msaa == 0 ? "Off" : std::to_string(p.msaa) + "x MSAA", true)) {
            // A pending sample count above the driver's limit is not found and counts as Off. With
            // 8 pending and a limit of 4, the row reads "8x MSAA" until it is stepped, and a step
            // up then gives 2.
            const auto at = std::find(choices.begin(), choices.end(), p.msaa);
            const int index = at == choices.end() ? 0 : int(at - choices.begin());
            const int n = int(choices.size());
            p.msaa = choices[size_t(((index + step) % n + n) % n)];
        }
        y += gap;
    }
    // Stops at 70% and 130% instead of wrapping as the list rows do. The value is part of the
    // pending copy, so it too waits for Apply.
    if (const int step = SettingRow(canvas, "brightness", "Brightness",
                                    "Adjust the scene lighting; menus stay readable.", y, Percent(p.brightness), true))
        p.brightness = std::clamp(p.brightness + 0.05f * float(step), 0.7f, 1.3f);
    if (SettingRow(canvas, "lighting", "Lighting", "Soft shadows give the kitchen depth; Flat is faster.", y + gap,
                   p.softLighting ? "Soft shadows" : "Flat", true))
        p.softLighting = !p.softLighting;
    const float crt = y + 2 * gap;
    if (SettingRow(canvas, "crt", "CRT filter", "Scanlines and a soft glow, like an old television.", crt, OnOff(p.crt),
                   true))
        p.crt = !p.crt;
    if (!antialias) {
        UI::DrawText(canvas, 350, crt + 98, "Render resolution", 26, t.Ink, 485, true);
        canvas.CenteredText(922, crt + 101, 274,
                            std::to_string(fbw) + " x " + std::to_string(fbh) + "  /  " + UI::Localize("Native"),
                            24, t.Accent, true);
        UI::DrawText(canvas, 350, crt + 134, "The scene always matches your window or display resolution.", 20,
                     t.Border, 850);
    }
}

// Audio: the master, ambience and music volumes.
void SettingsScreen::DrawAudioTab(UI::Canvas& canvas, const SettingsView& v) {
    // The view is const, but its reference members still write through to the session's own
    // values, so the audio rows act at once and have no pending copy.
    if (const int s = SettingRow(canvas, "masterVolume", "Master volume", "All sounds, voices, ambience, and music.",
                                 304, Percent(v.volume), true))
        v.volume = std::clamp(v.volume + 0.1f * float(s), 0.0f, 1.0f);
    if (const int s = SettingRow(canvas, "ambientVolume", "Kitchen ambience", "Room tone, simmering, and sizzling.",
                                 408, Percent(v.ambienceVolume), true))
        v.ambienceVolume = std::clamp(v.ambienceVolume + 0.1f * float(s), 0.0f, 1.0f);
    if (const int s = SettingRow(canvas, "musicVolume", "Music", "Morning at the Window. Softens during speech.",
                                 512, Percent(v.musicVolume), true))
        v.musicVolume = std::clamp(v.musicVolume + 0.1f * float(s), 0.0f, 1.0f);
    // Runs on each frame this tab is drawn, not just after a step, so the callback has to be cheap
    // to repeat. The ambience and music values have no such call here.
    v.setMasterVolume(v.volume);
}

// Controls: the control mode on touch, zoom, angle, point and click, the camera reset.
void SettingsScreen::DrawControlsTab(UI::Canvas& canvas, const SettingsView& v) {
    // Picks which of two rows appears: "Control mode" at the top when this is true, "Point and
    // click" at the bottom when it is not.
    const bool modeRow = UI::Compact || Vorn::Input::State().touchMode || Vorn::Input::TouchPointer;
    // The test on modeRow comes first and short-circuits, so when it is false the row is not even
    // drawn.
    if (modeRow && SettingRow(canvas, "controlMode", "Control mode",
                              "Point and click taps where to go. Controls adds a stick and hand buttons.", 304,
                              v.touchMode ? "Controls" : "Point and click", true))
        v.switchControlMode();
    // Both layouts end up with three rows at 304, 412 and 520, which leaves the reset button at
    // 620 clear of the last one.
    const float a = modeRow ? 412 : 304;
    // The reset value of 1.12 is not on a 0.05 step from either end: stepping up gives 1.17, 1.22,
    // 1.27 and 1.32, then clamps to 1.35, and the way back down is 1.30, 1.25 and so on. Exactly
    // 1.12 comes back with the reset button.
    if (const int s = SettingRow(canvas, "cameraZoom", "Kitchen zoom", "A closer look at your food and work surfaces.",
                                 a, Percent(v.viewZoom), true))
        v.viewZoom = std::clamp(v.viewZoom + 0.05f * float(s), 0.85f, 1.35f);
    // The three words cover more than three positions, so a step need not change the text: 1.0 to
    // 0.9 turns "Classic" into "Lower", while 0.9 to 0.8 still reads "Lower".
    if (const int s = SettingRow(canvas, "cameraTilt", "Viewing angle",
                                 "Lower or raise your view. Movement stays screen-relative.", a + 108,
                                 v.viewTilt < 0.95f ? "Lower" : v.viewTilt > 1.1f ? "Higher" : "Classic", true))
        v.viewTilt = std::clamp(v.viewTilt + 0.1f * float(s), 0.8f, 1.3f);
    if (!modeRow && SettingRow(canvas, "pointClick", "Point and click",
                               "Click to walk and finish one action. Right click uses the left hand; on the "
                               "floor it cancels.",
                               a + 216, OnOff(v.pointClick), true))
        v.togglePointClick();
    // Writes through the view's references, so the reset needs no Apply and leaves the control
    // mode and point and click as they were.
    if (UI::Button(canvas, "cameraReset", 867, 620, 385, 50, "Reset camera", false)) {
        v.viewZoom = 1.12f;
        v.viewTilt = 1.0f;
    }
}

// Social: Discord presence and its status.
void SettingsScreen::DrawSocialTab(UI::Canvas& canvas, const SettingsView& v) {
    const UI::ThemeSlots& t = UI::Theme;
    if (SettingRow(canvas, "discordPresence", "Discord Rich Presence", "Show your kitchen and crew size on Discord.",
                   304, OnOff(v.discordPresence), true))
        v.toggleDiscord();
    UI::DrawText(canvas, 350, 426, "Activity sharing", 26, t.Ink, 850, true);
    std::string status = "Off";
    // discordPresence is a reference, so a toggle made by the row above can already show in this
    // status in the same frame. The checks run from general to specific: switched off, then not
    // set up, then the link's state, with states other than 3 and 4 asking for the desktop app.
    if (v.discordPresence) {
        const int state = v.discordStatus;
        if (!v.discordConfigured)
            status = "Available after the game's Discord setup";
        else if (state == 3) status = "Connected to Discord";
        else if (state == 4) status = "Reconnecting to Discord";
        else status = "Open the Discord desktop app to share activity";
    }
    UI::DrawText(canvas, 350, 471, status, 24, t.Accent, 850);
    UI::DrawText(canvas, 350, 540,
                 "Shares your activity and crew size. Open Vornet lobbies also share a joinable room code with "
                 "Discord. No server addresses or player names.",
                 23, t.Border, 850);
    // No ad service on this platform, so the privacy choices never show.
    UI::DrawText(canvas, 350, 628, "You can turn this off at any time.", 22, t.Border, 850);
}

// General: the language, and the reset of progress.
void SettingsScreen::DrawGeneralTab(UI::Canvas& canvas, const SettingsView& v) {
    const UI::ThemeSlots& t = UI::Theme;
    UI::DrawText(canvas, 350, 296, "Choose your language", 28, t.Ink, 850, true);
    // The highlight treats each language value except 1 as English, so an unexpected number still
    // marks one of the two buttons.
    const bool english = UI::Button(canvas, "english", 350, 348, 410, 62, "English", UI::Language != 1);
    // Both copies are written together: the session's value through the view, and the one the
    // interface reads. Setting one alone would let them disagree.
    if (english) v.language = UI::Language = 0;
    if (UI::Button(canvas, "arabic", 784, 348, 410, 62, "العربية", !english && UI::Language == 1))
        v.language = UI::Language = 1;
    UI::DrawText(canvas, 350, 428,
                 "Menus, recipes, and tutorials change immediately. Everyone in a room can choose their own.", 22,
                 t.Border, 850);
    canvas.FillRect(350, 512, 900, 2, t.Muted);
    UI::DrawText(canvas, 350, 536, "Your progress", 28, t.Ink, 560, true);
    UI::DrawText(canvas, 350, 578,
                 "Clear stars, upgrades and records to play the campaign from the start. Your chef and settings "
                 "stay.",
                 22, t.Border, 560);
    if (UI::Button(canvas, "resetProgress", 950, 548, 300, 54, "Reset progress", false)) {
        // The refusal is put in the status line, which the footer shows just when there is no save
        // error and no unapplied display change.
        if (v.inRoom) {
            settingsStatus = "Leave the online room before resetting progress.";
        } else {
            settingsStatus.clear();
            // Draw has already passed its check for the dialog, so this frame still finishes with
            // the tab and footer, and the confirm replaces them from the next one. confirmFocus is
            // used up on that first frame.
            resetConfirm = true;
            confirmFocus = true;
        }
    }
}

// The footer: the save error, the apply reminder or the status, and Back and Apply.
void SettingsScreen::DrawFooter(UI::Canvas& canvas, const SettingsView& v) {
    const UI::ThemeSlots& t = UI::Theme;
    // Worked out after the tab's rows have run, so a step made this frame already changes the
    // message and enables or disables Apply.
    const bool dirty = Dirty(pendingDisplay, v.display);
    // One line serves four messages, and the first that applies hides the rest: save error,
    // unapplied changes, status, then the standing hint.
    if (!v.saveError.empty()) UI::DrawText(canvas, 350, 690, "Save failed: " + v.saveError, 21, t.Alert, 875);
    else if (dirty) UI::DrawText(canvas, 350, 690, "Apply your display and graphics changes when ready.", 21, t.Border, 875);
    else if (!settingsStatus.empty()) UI::DrawText(canvas, 350, 690, settingsStatus, 21, t.Border, 875);
    else UI::DrawText(canvas, 350, 690, "Audio and camera save automatically. Display changes need Apply.", 21, t.Border, 875);

    // When Back is pressed, Apply is not submitted at all that frame, so the two callbacks cannot
    // both run. The pending copy is not discarded here; that is up to the owner.
    if (UI::Button(canvas, "settingsBack", 344, 752, 270, 54, "Back", false)) v.back();
    else if (UI::Button(canvas, "applyVideo", 964, 752, 288, 54, "Apply changes", true, dirty)) v.apply();
}

// Shows one of three things: the reset confirm, the display trial, or the tabbed settings. The
// owner must fill pendingDisplay from the settings in force before opening the screen, as nothing
// here copies them and the footer would otherwise report changes nobody made.
void SettingsScreen::Draw(const SettingsView& v) {
    UI::BeginScreenWindow("##tamsek_settings", false);
    const UI::ThemeSlots& t = UI::Theme;
    {
        // The backdrop has a canvas of its own, gone before the one for the panels is built, so it
        // does not use the capped zoom set up below.
        UI::Canvas plain(true);
        if (v.overPlay) {
            const ImVec2 d = ImGui::GetIO().DisplaySize;
            // The colour is packed with alpha in the top byte: the mask drops the theme's alpha
            // and 190 takes its place, about 75% opaque.
            plain.list->AddRectFilled(ImVec2(0, 0), d, (t.Shadow & 0x00FFFFFFu) | (190u << 24));
        } else {
            plain.Dim(t.DimColour, 1);
        }
    }
    UI::Canvas canvas = [] {
        // The replacement view exists just inside this lambda, so the canvas is built under it and
        // the rest of the drawing runs after it has gone. The zoom is capped: a CompactZoom of 1.4
        // becomes 1.0259434, while 0.9 stays 0.9.
        UI::Restore<UI::ViewRecord> view(UI::View, UI::ViewRecord{1, 0.5f, 0.5f, 0, 0, std::min(UI::CompactZoom, 1.0259434f)});
        return UI::Canvas(true);
    }();

    // Tested before the trial, so the confirm wins if both flags are set. An early return keeps
    // the tabs and footer from being submitted, so keys and pads cannot reach them behind a
    // dialog.
    if (resetConfirm) {
        DrawResetConfirm(canvas, v);
        UI::EndScreenWindow();
        return;
    }
    if (displayTrial) {
        DrawDisplayTrial(canvas, v);
        // The window opened at the top has to be ended on each way out of this method; a new early
        // return needs this call as well.
        UI::EndScreenWindow();
        return;
    }
    DrawFrameAndTabs(canvas, v);
    // Relies on DrawFrameAndTabs having run first, as that puts the index in range and applies a
    // tab press from this frame. The default case is tab 5.
    switch (settingsTab) {
        case 0: DrawDisplayTab(canvas, v); break;
        case 1: DrawGraphicsTab(canvas, v); break;
        case 2: DrawAudioTab(canvas, v); break;
        case 3: DrawControlsTab(canvas, v); break;
        case 4: DrawSocialTab(canvas, v); break;
        default: DrawGeneralTab(canvas, v); break;
    }
    // Comes after the tab because it compares the pending settings that the rows may just have
    // changed.
    DrawFooter(canvas, v);
    UI::EndScreenWindow();
}

}  // namespace Tamsek
