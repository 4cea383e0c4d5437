#pragma once
// What the UI scripts' gate asks of the game that owns it: the operations behind g's primitives
// (the gate checks their arguments first), and what the views v.* show, handed to the gate once
// as read-only references to the game's records.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/App/Settings.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Saves/RunSave.h"
#include "Games/Nivo/Services/Ads.h"
#include "Games/Nivo/Services/Board.h"
#include "Games/Nivo/Simulation/Rounds.h"
#include "Games/Nivo/Simulation/Sim.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

// The chapter picked on the chapters screen: its number, the tab and its place on the tab.
struct ChapterPick {
    int32_t chapter = 0, tab = 0, slot = 0;
};

// The run's end card.
struct EndCard {
    bool won = false, shown = false;
    int32_t embers = 0, stars = 0, chapterValue = 0, stormReward = 0;
    bool deepFirst = false, firstPair = false, askReview = false;
    std::string text;
    std::vector<int32_t> coats, looks;
};

// A trophy the run earned, as the end card lists it.
struct RunTrophy {
    std::string title, sub;
    int32_t tier = 0, icon = 0;
};

// How the open card fits the screen.
struct CardFit {
    int32_t fit = 0;
    double cardWidth = 0, buttonWidth = 0;
    bool side = false;
};

// An in-run banner as ui/texts.lua's banner entries give it.
struct BannerWords {
    std::string title, sub;
    int32_t tone = 0;  // 0 none, 1 cold, 2 warn
    double seconds = 0;
    std::vector<std::string> stars;
    int32_t earned = 0;
};

// g's operations, one interface for each thing the scripts do; the gate takes each as its own
// reference (ScriptHosts) and each part of g's table reaches only the one it registers.

// Runs, the title and in-run play.
class RunHost {
public:
    virtual void NewRun() = 0;
    // A fresh endless run, its kept save dropped.
    virtual void NewEndlessRun() = 0;
    virtual bool ContinueRun(int32_t chapter) = 0;  // negative: the endless run
    // From the kept-run card back where it was opened from (the title when from nowhere).
    virtual void KeptBack() = 0;
    virtual void PlayFromTitle() = 0;
    virtual void PlayChapter(int32_t chapter) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void QuitRun() = 0;
    virtual void EndRun() = 0;

    virtual void Act() = 0;
    virtual void ChooseBoon(int32_t index) = 0;
    virtual void ChooseBoat(int pick) = 0;
    virtual void CloseIntro() = 0;
    virtual void CloseCoach() = 0;
    virtual void Relight() = 0;

protected:
    ~RunHost() = default;
};

// Navigation: screens, focus and feedback, and the reminder prompt.
class ScreenHost {
public:
    virtual void ShowScreen(const std::string& name) = 0;
    virtual void Focus(int32_t index) = 0;
    virtual void FocusId(const std::string& id) = 0;
    virtual void Cue(const std::string& name) = 0;
    virtual void Rumble(double low, double high) = 0;
    virtual void PushBanner(const std::string& key, const std::string& title, const std::string& text, bool urgent) = 0;
    virtual void ShowRunBanner(const BannerWords& banner) = 0;
    virtual double MeasureText(const std::string& text, const CssText& style) = 0;

    virtual void RemindThen(const std::string& id) = 0;
    virtual void AnswerRemind(bool yes) = 0;

protected:
    ~ScreenHost() = default;
};

// The chapters screen.
class ChapterHost {
public:
    virtual void ShowChapters() = 0;
    virtual void SelectChapter(int32_t chapter) = 0;
    virtual void ChapterTab(int32_t tab) = 0;
    virtual void MoveChapter(int32_t step) = 0;
    virtual void SetDeep(bool on) = 0;
    virtual void SetKit(int32_t slot, int32_t pick) = 0;

protected:
    ~ChapterHost() = default;
};

// Settings and display, and the switches the settings screen shows.
class SettingsHost {
public:
    virtual void OpenSettings() = 0;
    virtual void SetPrefs(const Vorn::Settings::UserSettings& user) = 0;
    virtual void ApplyAudioSettings() = 0;
    virtual void ResetSettings() = 0;
    virtual void SetDraft(const Vorn::Settings::DisplaySettings& draft) = 0;
    virtual void SetVideo(const Vorn::Settings::DisplaySettings& display) = 0;
    virtual void ApplyDisplay() = 0;
    virtual void KeepDisplay() = 0;
    virtual void RevertDisplay() = 0;
    virtual double NearestIndex(const std::vector<double>& list, double x, int32_t step) const = 0;
    virtual void SettingsFocus(int32_t index) = 0;
    virtual void LeaveCredits() = 0;
    virtual void SetStatsOff(bool off) = 0;
    virtual void RemindSwitch(bool on) = 0;

protected:
    ~SettingsHost() = default;
};

// The menus: the hearth, trophies and board screens opened and closed, claims and stats.
class MenuHost {
public:
    virtual void OpenHearth() = 0;
    virtual void OpenTrophies() = 0;
    virtual void OpenBoard() = 0;
    virtual void CloseBoard() = 0;
    virtual void BoardScope(int32_t scope) = 0;
    virtual void BoardRefresh() = 0;
    virtual void SetBoardOff(bool off) = 0;
    virtual void CloseMenu() = 0;
    virtual void Claim(const std::string& buttonId) = 0;
    virtual void CheckMetaFeats() = 0;
    virtual void CountStat(const std::string& name, const std::string& detail) = 0;

protected:
    ~MenuHost() = default;
};

// The store and ads: the hearth's tabs, sheets and purchases, and rewarded ads.
class StoreHost {
public:
    virtual void HearthTab(int32_t tab) = 0;
    virtual void OpenSheet(int32_t kind, int32_t index) = 0;
    virtual void LeaveSheet() = 0;
    virtual void HearthBrowse(int32_t step) = 0;
    virtual void HearthNotice(const std::string& text) = 0;
    virtual void HearthBought() = 0;
    virtual void SetHeadOff(bool off) = 0;
    // Wears look index of a kind that has one worn (the gate has checked both).
    virtual void Wear(int32_t kind, int32_t index) = 0;
    virtual void BuyItem(int32_t kind, int32_t index, int32_t cost) = 0;
    virtual bool AdToward(int32_t index, std::optional<int32_t> kind) = 0;
    virtual void TakeFreeEmbers() = 0;

    virtual void RequestAd(const std::string& placement, std::function<void()> reward) = 0;
    virtual void FinishAd(bool rewarded) = 0;
    virtual void DoubleEmbers() = 0;
    virtual void DoubleDaily() = 0;

protected:
    ~StoreHost() = default;
};

// The ends of the rescue and daily games.
class BonusHost {
public:
    virtual void CloseBonus(bool take) = 0;
    virtual void RetryRescue() = 0;
    virtual void LeaveRescue() = 0;
    virtual void InstantRescue() = 0;
    virtual void ShowBonusEnd() = 0;
    virtual void StartDaily() = 0;
    virtual void ReplayBonus() = 0;
    virtual void DailyToTitle() = 0;

protected:
    ~BonusHost() = default;
};

// The records shown: what the views compute from the game.
class ShownHost {
public:
    virtual int32_t Today() const = 0;
    virtual double WindowNow() const = 0;
    virtual bool ResultDoubled() const = 0;
    virtual int32_t RescueCost() const = 0;
    virtual bool ChapterOpen(int32_t chapter) const = 0;

protected:
    ~ShownHost() = default;
};

// The operations the gate takes, one reference to each interface: each its own object, or one
// object answering them all handed over whole.
struct ScriptHosts {
    RunHost& runs;
    ScreenHost& screens;
    ChapterHost& chapters;
    SettingsHost& settings;
    MenuHost& menus;
    StoreHost& store;
    BonusHost& bonus;

    ScriptHosts(RunHost& runs, ScreenHost& screens, ChapterHost& chapters, SettingsHost& settings, MenuHost& menus,
                StoreHost& store, BonusHost& bonus)
        : runs(runs), screens(screens), chapters(chapters), settings(settings), menus(menus), store(store), bonus(bonus) {}
    template <class All>
        requires(!std::is_same_v<All, ScriptHosts>)
    ScriptHosts(All& all)  // NOLINT(google-explicit-constructor): one object answering every part
        : runs(all), screens(all), chapters(all), settings(all), menus(all), store(all), bonus(all) {}
};

// What the views show: the game's records, read only, and the host for what they compute.
struct ScriptState {
    const ShownHost& host;
    const Vorn::Games::GameSpec& spec;
    const Vorn::Settings::UserSettings& user;
    const Vorn::Settings::DisplaySettings& draft;
    const Vorn::Settings::DisplaySettings& display;
    const NivoSave& save;
    const Sim& sim;
    const bool& simLive;
    const int32_t& mode;
    const std::string& screen;
    const double& viewW;
    const double& viewH;
    const CardFit& cardFit;
    const bool& keysInUse;
    const bool& padInUse;
    const bool& captureOn;
    // The run, its end and its rescue games.
    const std::array<uint8_t, 4>& perks;
    const bool& relightUsed;
    const bool& challengeOn;
    const std::vector<RunTrophy>& runTrophies;
    const EndCard& endCard;
    const bool& endlessOpenedNotice;
    const BonusRounds::Round& round;
    const bool& roundActive;
    const std::vector<BonusRounds::Plan>& bonusPlans;
    const int32_t& rescueSurvivor;
    const int32_t& dailyGot;
    const bool& dailyDoubled;
    const RunHeader& endlessHeader;
    const std::array<RunHeader, 9>& chapterHeaders;
    // Ads and the board.
    const AdService& adService;
    const double& adElapsed;
    const bool& adEndPlain;
    const int32_t& boardTab;
    const std::array<int32_t, 2>& boardState;
    const std::array<std::vector<BoardRow>, 2>& boardRows;
    // The settings, hearth and chapters screens.
    const int32_t& settingsTab;
    const int32_t& settingsRowCount;
    const std::string& settingsNotice;
    const double& keepDeadline;
    const int32_t& hearthTab;
    const bool& sheetOpen;
    const int32_t& hearthKind;
    const int32_t& hearthIndex;
    const std::string& hearthNote;
    const ChapterPick& pick;

    int32_t Today() const { return host.Today(); }
    double WindowNow() const { return host.WindowNow(); }
    bool ResultDoubled() const { return host.ResultDoubled(); }
    int32_t RescueCost() const { return host.RescueCost(); }
    bool ChapterOpen(int32_t chapter) const { return host.ChapterOpen(chapter); }
};

}  // namespace Nivo
