/*
 * Gives the UI scripts' calls one landing place: eight host interfaces are implemented by a single
 * object, and its work is done on one Session. A caller holding just one of those interfaces, such
 * as RunHost or MenuHost, still reaches the same object and therefore the same session. The
 * object's only member is the reference to that session, so it keeps no records of its own between
 * calls. Shown() goes the other way and hands the session's records to the views as a ScriptState.
 * The session has to outlive this object.
 */
#pragma once
// The session's answers to the UI scripts' gate: g's operations on the session and the records
// the views show (ScriptAnswers.cpp).
#include "Games/Nivo/Script/Host.h"

namespace Nivo {

// A forward declaration is enough because the class holds a reference; code that reaches into the
// session needs the full type.
class Session;

// Each host method is marked override, so a changed signature in a host interface stops the build
// here until both sides agree. The class is final, so nothing can sit between a host call and the
// code that answers it.
class ScriptAnswers final : public RunHost,
                            public ScreenHost,
                            public ChapterHost,
                            public SettingsHost,
                            public MenuHost,
                            public StoreHost,
                            public BonusHost,
                            public ShownHost {
public:
    explicit ScriptAnswers(Session& session) : s(session) {}
    // The session's records as the views read them.
    ScriptState Shown() const;

    // Runs and the title.
    void NewRun() override;
    void NewEndlessRun() override;
    bool ContinueRun(int32_t chapter) override;
    void KeptBack() override;
    void PlayFromTitle() override;
    void PlayChapter(int32_t chapter) override;
    void Pause() override;
    void Resume() override;
    void QuitRun() override;
    void EndRun() override;

    // In-run play.
    void Act() override;
    void ChooseBoon(int32_t index) override;
    void ChooseBoat(int pick) override;
    void CloseIntro() override;
    void CloseCoach() override;
    void Relight() override;

    // Screens, focus and feedback.
    void ShowScreen(const std::string& name) override;
    void Focus(int32_t index) override;
    void FocusId(const std::string& id) override;
    void Cue(const std::string& name) override;
    void Rumble(double low, double high) override;
    void PushBanner(const std::string& key, const std::string& title, const std::string& text, bool urgent) override;
    void ShowRunBanner(const BannerWords& banner) override;
    double MeasureText(const std::string& text, const CssText& style) override;

    // Reminders.
    void RemindThen(const std::string& id) override;
    void AnswerRemind(bool yes) override;
    void RemindSwitch(bool on) override;

    // The chapters screen.
    void ShowChapters() override;
    void SelectChapter(int32_t chapter) override;
    void ChapterTab(int32_t tab) override;
    void MoveChapter(int32_t step) override;
    void SetDeep(bool on) override;
    void SetKit(int32_t slot, int32_t pick) override;

    // Settings and display.
    void OpenSettings() override;
    void SetPrefs(const Vorn::Settings::UserSettings& user) override;
    void ApplyAudioSettings() override;
    void ResetSettings() override;
    // Takes the same type as SetVideo, so the compiler will not notice if a draft and a display
    // are swapped at a call.
    void SetDraft(const Vorn::Settings::DisplaySettings& draft) override;
    void SetVideo(const Vorn::Settings::DisplaySettings& display) override;
    void ApplyDisplay() override;
    void KeepDisplay() override;
    void RevertDisplay() override;
    double NearestIndex(const std::vector<double>& list, double x, int32_t step) const override;
    void SettingsFocus(int32_t index) override;
    void LeaveCredits() override;
    void SetStatsOff(bool off) override;

    // Menus, trophies and the board.
    void OpenHearth() override;
    void OpenTrophies() override;
    void OpenBoard() override;
    void CloseBoard() override;
    void BoardScope(int32_t scope) override;
    void BoardRefresh() override;
    void SetBoardOff(bool off) override;
    void CloseMenu() override;
    void Claim(const std::string& buttonId) override;
    void CheckMetaFeats() override;
    void CountStat(const std::string& name, const std::string& detail) override;

    // The hearth.
    void HearthTab(int32_t tab) override;
    void OpenSheet(int32_t kind, int32_t index) override;
    void LeaveSheet() override;
    void HearthBrowse(int32_t step) override;
    void HearthNotice(const std::string& text) override;
    void HearthBought() override;
    void SetHeadOff(bool off) override;
    void Wear(int32_t kind, int32_t index) override;
    void BuyItem(int32_t kind, int32_t index, int32_t cost) override;
    // kind may be empty, so a call can name an index alone; the implementation must test it before
    // reading its value.
    bool AdToward(int32_t index, std::optional<int32_t> kind) override;
    void TakeFreeEmbers() override;

    // Ads and rewards.
    void RequestAd(const std::string& placement, std::function<void()> reward) override;
    // RequestAd returns nothing, so an ad's outcome cannot come back from that call; it arrives
    // here as a flag.
    void FinishAd(bool rewarded) override;
    void DoubleEmbers() override;
    void DoubleDaily() override;

    // Rescue and daily games.
    void CloseBonus(bool take) override;
    void RetryRescue() override;
    void LeaveRescue() override;
    void InstantRescue() override;
    void ShowBonusEnd() override;
    void StartDaily() override;
    void ReplayBonus() override;
    void DailyToTitle() override;

    // What the views compute from the game.
    int32_t Today() const override;
    double WindowNow() const override;
    bool ResultDoubled() const override;
    int32_t RescueCost() const override;
    bool ChapterOpen(int32_t chapter) const override;


private:
    // A reference cannot be pointed elsewhere, so the object serves one session for life and
    // cannot be assigned. The const methods do not make the session const: through s they could
    // still change it, and keeping them free of side effects is up to their code.
    Session& s;
};

}  // namespace Nivo
