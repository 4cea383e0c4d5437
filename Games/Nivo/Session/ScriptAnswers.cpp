// The session's side of the UI scripts' gate: the operations behind g's primitives, the records
// the views show, and the session's own purchases, ad counts, reminders answer and buzzes.
#include "Games/Nivo/Session/ScriptAnswers.h"

#include <algorithm>
#include <memory>

#include "Engine/Online/Hooks.h"
#include "Engine/Platform/Input.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

// Carries out what the UI scripts ask of the session and gathers the state their views read. A
// pressed button goes through Session::Activate to the gate, the script calls members of g, and
// those end in the ScriptAnswers methods, which forward to the session s or to one of its parts,
// or change its fields directly. Changes to the save are followed by SaveProgress. The second half
// holds the session's own side of this: purchases, ad counts, the reminders answer and the buzzes,
// with small lookups that turn a kind number into a save field.
ScriptState ScriptAnswers::Shown() const {
    // Designated initializers have to follow the order in which ScriptState declares its fields,
    // so a new field goes at the matching place in both.
    return ScriptState{
        .host = *this,
        .spec = s.spec,
        .user = s.user,
        .draft = s.settingsScreen.settings.draft,
        .display = s.display,
        .save = s.save,
        .sim = s.sim,
        .simLive = s.simLive,
        .mode = s.mode,
        .screen = s.screen,
        .viewW = s.viewW,
        .viewH = s.viewH,
        .cardFit = s.cardFit,
        .keysInUse = s.keysInUse,
        .padInUse = s.padInUse,
        .captureOn = s.captureOn,
        .perks = s.perks,
        .relightUsed = s.relightUsed,
        .challengeOn = s.challengeOn,
        .runTrophies = s.runTrophies,
        .endCard = s.endCard,
        .endlessOpenedNotice = s.endlessOpenedNotice,
        .round = s.rescue.round,
        .roundActive = s.rescue.roundActive,
        .bonusPlans = s.rescue.bonusPlans,
        .rescueSurvivor = s.rescueSurvivor,
        .dailyGot = s.dailyGot,
        .dailyDoubled = s.dailyDoubled,
        .endlessHeader = s.endlessHeader,
        .chapterHeaders = s.chapterHeaders,
        .adService = s.adService,
        .adElapsed = s.adElapsed,
        .adEndPlain = s.adEndPlain,
        .boardTab = s.boardTab,
        .boardState = s.leaderboard.boardScreen.boardState,
        .boardRows = s.leaderboard.boardScreen.boardRows,
        .settingsTab = s.settingsScreen.settings.settingsTab,
        .settingsRowCount = s.settingsScreen.settings.settingsRowCount,
        .settingsNotice = s.settingsScreen.settingsNotice,
        .keepDeadline = s.settingsScreen.settings.keepDeadline,
        .hearthTab = s.hearthTab,
        .sheetOpen = s.sheetOpen,
        .hearthKind = s.hearthKind,
        .hearthIndex = s.hearthIndex,
        .hearthNote = s.hearthNote,
        .pick = s.pick,
    };
}

// Runs and the title.
void ScriptAnswers::NewRun() { s.NewRun(); }
void ScriptAnswers::NewEndlessRun() {
    // The kept run under -1 is dropped first. NewRun takes no arguments, so the chapter and the
    // two play flags have to be set before it.
    s.DeleteRunSave(-1);
    s.playChapter = 0;
    s.endlessPlay = true;
    s.stormPlay = false;
    s.NewRun();
}
bool ScriptAnswers::ContinueRun(int32_t chapter) { return s.ContinueRun(chapter); }
void ScriptAnswers::KeptBack() {
    // With no screen remembered, or with "kept" itself remembered, the way back is the title;
    // otherwise the card would return to itself.
    const std::string back = s.returnScreen.empty() || s.returnScreen == "kept" ? "title" : s.returnScreen;
    s.ShowScreen(back);
    s.focusIndex = 0;
}
// Tries three ways in order. A win in either valley_wins entry opens the chapters screen;
// otherwise a readable kept run of chapter 0 is continued; and if there is none, or ContinueRun
// returns false, a new run of chapter 0 starts.
void ScriptAnswers::PlayFromTitle() {
    if (s.save.valley_wins[0] > 0 || s.save.valley_wins[1] > 0) return s.chaptersScreen.ShowChapters();
    if (s.chapterHeaders[0].ok && s.ContinueRun(0)) return;
    s.playChapter = 0;
    s.endlessPlay = false;
    s.stormPlay = false;
    s.NewRun();
}
void ScriptAnswers::PlayChapter(int32_t chapter) { s.PlayChapter(chapter); }
void ScriptAnswers::Pause() { s.Pause(); }
void ScriptAnswers::Resume() { s.Resume(); }
void ScriptAnswers::QuitRun() { s.QuitRun(); }
void ScriptAnswers::EndRun() { s.EndRun(); }

// In-run play.
void ScriptAnswers::Act() { s.actRequest = true; }
void ScriptAnswers::ChooseBoon(int32_t index) { s.ChooseBoon(index); }
void ScriptAnswers::ChooseBoat(int pick) {
    // A choice counts only while a run is live and a boat is waiting for one, so a stray or
    // repeated press does nothing.
    if (s.simLive && s.sim.boat_pending) s.sim.RunBoatHooks(pick);
}
void ScriptAnswers::CloseIntro() {
    // Endless play has its own field and uses bit 1 there. Chapters use one bit each, so chapter 3
    // sets the value 8; the clamp to 0..30 keeps the shift off the sign bit.
    if (s.sim.config.endless) s.save.endless_seen |= 2;
    else s.save.intro_seen |= 1 << std::clamp(s.sim.config.chapter, 0, 30);
    s.SaveProgress();
    s.mode = 1;
    s.ShowScreen("");
    // Drops any step time left over, so play resumes from a fresh step.
    s.stepAccum = 0;
}
void ScriptAnswers::CloseCoach() {
    s.save.coached = true;
    s.SaveProgress();
    s.mode = 1;
    s.ShowScreen("");
    // The coach stood before a rescue: that rescue starts now.
    const int32_t who = s.rescueSurvivor;
    // Cleared before the rescue starts, with the survivor kept in who, so closing the coach again
    // cannot start the same rescue twice. A value of -1 means no rescue was waiting.
    s.rescueSurvivor = -1;
    if (who >= 0) s.rescue.StartRescue(who);
}
// Brings a run whose fire went out back into play. Fuel returns at half the cap, for instance 50
// of 100, and the out timer and both warnings are cleared so that they can come again if the fire
// sinks once more. relightUsed records that this was spent.
void ScriptAnswers::Relight() {
    if (!s.simLive) return;
    s.relightUsed = true;
    s.fireRelit = true;
    s.sim.result = 0;
    s.sim.fuel = s.sim.FuelCap() * 0.5;
    s.sim.out_t = 0;
    s.sim.low_warned = false;
    s.sim.out_warned = false;
    s.sim.AddEvent(6);
    s.mode = 1;
    s.ShowScreen("");
    s.stepAccum = 0;
}

// Screens, focus and feedback.
void ScriptAnswers::ShowScreen(const std::string& name) { s.ShowScreen(name); }
void ScriptAnswers::Focus(int32_t index) { s.focusIndex = index; }
void ScriptAnswers::FocusId(const std::string& id) { s.pendingFocus = id; }
void ScriptAnswers::Cue(const std::string& name) { s.Cue(name); }
void ScriptAnswers::Rumble(double low, double high) { s.Rumble(low, high); }
void ScriptAnswers::PushBanner(const std::string& key, const std::string& title, const std::string& text, bool urgent) {
    s.PushBanner(key, title, text, urgent);
}
// Copies the words and numbers into the session's own banner and marks it shown; a banner still up
// is replaced, not queued.
void ScriptAnswers::ShowRunBanner(const BannerWords& banner) {
    s.runBanner.title = banner.title;
    s.runBanner.sub = banner.sub;
    s.runBanner.tone = banner.tone;
    s.runBanner.seconds = banner.seconds;
    s.runBanner.shown = true;
    s.runBanner.stars = banner.stars;
    s.runBanner.earned = banner.earned;
}
double ScriptAnswers::MeasureText(const std::string& text, const CssText& style) { return Ui::MeasureText(s.canvas, text, style); }

// Reminders.
void ScriptAnswers::RemindThen(const std::string& id) { s.remindThen = id; }
void ScriptAnswers::AnswerRemind(bool yes) { s.AnswerRemind(yes); }
void ScriptAnswers::RemindSwitch(bool on) { s.reminderService.RemindSwitch(on); }

// The chapters screen.
void ScriptAnswers::ShowChapters() { s.chaptersScreen.ShowChapters(); }
void ScriptAnswers::SelectChapter(int32_t chapter) { s.chaptersScreen.SelectChapter(chapter); }
void ScriptAnswers::ChapterTab(int32_t tab) { s.chaptersScreen.ChapterTab(tab); }
void ScriptAnswers::MoveChapter(int32_t step) { s.chaptersScreen.MoveChapter(step); }
void ScriptAnswers::SetDeep(bool on) {
    s.save.deep_on = on;
    s.SaveProgress();
}
void ScriptAnswers::SetKit(int32_t slot, int32_t pick) {
    // The slot is used as an index as it comes, so it must already be within kit_pick.
    s.save.kit_pick[static_cast<size_t>(slot)] = pick;
    s.SaveProgress();
}

// Settings and display.
void ScriptAnswers::OpenSettings() { s.settingsScreen.OpenSettings(); }
// Replaces the whole settings record in memory. Sound levels are applied by the separate
// ApplyAudioSettings.
void ScriptAnswers::SetPrefs(const Vorn::Settings::UserSettings& user) { s.user = user; }
void ScriptAnswers::ApplyAudioSettings() { s.settingsScreen.ApplyAudioSettings(); }
void ScriptAnswers::ResetSettings() { s.settingsScreen.ResetSettings(); }
// The draft and the display in force are separate records. Storing either one here does not apply
// it; that is ApplyDisplay's part.
void ScriptAnswers::SetDraft(const Vorn::Settings::DisplaySettings& draft) { s.settingsScreen.settings.draft = draft; }
void ScriptAnswers::SetVideo(const Vorn::Settings::DisplaySettings& display) { s.display = display; }
void ScriptAnswers::ApplyDisplay() { s.settingsScreen.ApplyDisplay(); }
void ScriptAnswers::KeepDisplay() { s.settingsScreen.KeepDisplay(); }
void ScriptAnswers::RevertDisplay() { s.settingsScreen.DisplayTimeout(false); }
double ScriptAnswers::NearestIndex(const std::vector<double>& list, double x, int32_t step) const {
    return s.settingsScreen.NearestIndex(list, x, step);
}
void ScriptAnswers::SettingsFocus(int32_t index) { s.settingsScreen.settings.focus = index; }
void ScriptAnswers::LeaveCredits() { s.settingsScreen.LeaveCredits(); }
void ScriptAnswers::SetStatsOff(bool off) {
    // The choice is saved in every case, but the stats object hears of it only when it exists and
    // statsHeldOff is not set, so switching stats on cannot undo that hold. Analytics takes the
    // opposite sense, enabled rather than off.
    s.save.stats_off = off;
    s.SaveProgress();
    if (!s.statsHeldOff && s.stats) s.stats->SetOff(off);
    Vorn::Analytics::SetEnabled(!off);
}

// Menus, trophies and the board.
void ScriptAnswers::OpenHearth() {
    s.OpenHearth();
    s.hearthNote.clear();
}
void ScriptAnswers::OpenTrophies() { s.trophies.OpenTrophies(); }
void ScriptAnswers::OpenBoard() { s.leaderboard.OpenBoard(); }
void ScriptAnswers::CloseBoard() { s.CloseBoard(); }
void ScriptAnswers::BoardScope(int32_t scope) {
    s.leaderboard.BoardScope(scope);
    // Counts a change of what is shown, as ShowScreen and Activate do.
    ++s.uiGeneration;
}
void ScriptAnswers::BoardRefresh() { s.leaderboard.BoardRefresh(); }
void ScriptAnswers::SetBoardOff(bool off) { s.leaderboard.SetBoardOff(off); }
void ScriptAnswers::CloseMenu() { s.CloseMenu(); }
void ScriptAnswers::Claim(const std::string& buttonId) { s.feats.Claim(buttonId); }
void ScriptAnswers::CheckMetaFeats() { s.feats.CheckMetaFeats(); }
void ScriptAnswers::CountStat(const std::string& name, const std::string& detail) { s.RecordStat(name, -1, detail, 0); }

// The hearth.
void ScriptAnswers::HearthTab(int32_t tab) {
    s.hearthTab = tab;
    // Scroll and note belong to the tab being left. The two clocks go to -1, meaning not running;
    // a purchase sets them to 0 to start them.
    s.scroll = 0;
    s.hearthNote.clear();
    s.boughtClock = -1;
    s.hearth.hearthScreen.hearthNoticeTime = -1;
}
void ScriptAnswers::OpenSheet(int32_t kind, int32_t index) {
    s.hearthKind = kind;
    s.hearthIndex = index;
    s.sheetOpen = true;
    s.hearthNote.clear();
    s.boughtClock = -1;
    s.hearth.hearthScreen.hearthNoticeTime = -1;
    // Hover and press are indexes into the buttons laid out before the sheet opened and would
    // point at the wrong ones. Focus starts on the first button only for keys or a pad; with other
    // input nothing is focused.
    s.hover = -1;
    s.pressed = -1;
    s.focusIndex = s.keysInUse || s.padInUse ? 0 : -1;
}
void ScriptAnswers::LeaveSheet() { s.LeaveSheet(); }
void ScriptAnswers::HearthBrowse(int32_t step) { s.HearthBrowse(step); }
// Sets the text alone. The notice clock is started separately, as HearthBought and TakeFreeEmbers
// do.
void ScriptAnswers::HearthNotice(const std::string& text) { s.hearthNote = text; }
void ScriptAnswers::HearthBought() {
    s.boughtClock = 0;
    s.hearth.hearthScreen.hearthNoticeTime = 0;
}
void ScriptAnswers::SetHeadOff(bool off) {
    s.save.upgrades_off = off;
    s.SaveProgress();
}
void ScriptAnswers::BuyItem(int32_t kind, int32_t index, int32_t cost) { s.BuyItem(kind, index, cost); }
bool ScriptAnswers::AdToward(int32_t index, std::optional<int32_t> kind) { return s.AdToward(index, kind); }
void ScriptAnswers::TakeFreeEmbers() { s.TakeFreeEmbers(); }

// Ads and rewards.
void ScriptAnswers::RequestAd(const std::string& placement, std::function<void()> reward) {
    // The reward is a callback handed on with the request, so nothing is paid at this point.
    s.adService.RequestAd(placement, std::move(reward));
}
void ScriptAnswers::FinishAd(bool rewarded) { s.adService.OnAdOutcome(rewarded, false); }
void ScriptAnswers::DoubleEmbers() {
    // doubledAtRun below ties the doubling to the current count of runs, which makes this check
    // refuse a second one until another run is counted.
    if (s.ResultDoubled()) return;
    // Read before the card is changed, because the same amount goes to the purse and to the
    // lifetime total.
    const int32_t e = s.endCard.embers;
    s.save.embers += e;
    s.save.embers_total += e;
    s.endCard.embers = 2 * e;
    s.doubledAtRun = s.save.runs;
    s.SaveProgress();
    s.Cue("build_pack");
    s.focusIndex = 0;
}
void ScriptAnswers::DoubleDaily() {
    // Guarded by a plain flag and not by the run count, since the daily reward does not belong to
    // a run.
    if (s.dailyDoubled) return;
    const int32_t d = s.dailyGot;
    s.save.embers += d;
    s.save.embers_total += d;
    s.dailyGot = 2 * d;
    s.dailyDoubled = true;
    s.SaveProgress();
    s.Cue("build_pack");
    s.focusIndex = 0;
}

// Rescue and daily games.
void ScriptAnswers::CloseBonus(bool take) { s.rescue.CloseBonus(take); }
void ScriptAnswers::RetryRescue() { s.rescue.RetryRescue(); }
void ScriptAnswers::LeaveRescue() { s.rescue.LogsMelted(); }
void ScriptAnswers::InstantRescue() { s.rescue.InstantRescue(); }
void ScriptAnswers::ShowBonusEnd() {
    s.mode = 5;
    s.ShowScreen("bonusEnd");
}
void ScriptAnswers::StartDaily() { s.StartDaily(); }
void ScriptAnswers::ReplayBonus() {
    // Hands StartBonus a Plan built from the round's own, so the argument does not refer into the
    // round that is being replaced. With no plans there is nothing to replay.
    if (!s.rescue.bonusPlans.empty()) s.rescue.StartBonus(BonusRounds::Plan(s.rescue.round.plan));
}
void ScriptAnswers::DailyToTitle() {
    // The round is ended before the title is shown, so the title does not appear with a round
    // still active.
    s.rescue.roundActive = false;
    s.mode = 0;
    s.ShowScreen("title");
    s.focusIndex = 0;
}

// What the views compute from the game.
int32_t ScriptAnswers::Today() const { return s.Today(); }
double ScriptAnswers::WindowNow() const { return s.settingsScreen.WindowNow(); }
bool ScriptAnswers::ResultDoubled() const { return s.ResultDoubled(); }
int32_t ScriptAnswers::RescueCost() const { return s.rescue.RescueCost(); }
bool ScriptAnswers::ChapterOpen(int32_t chapter) const { return s.ChapterOpen(chapter); }

namespace {

// Finds the mask of owned looks for a kind; bit i set means look i is owned. A null result tells
// the caller that the kind has no such mask, as with head starts (0) and kit tools (1).
int32_t* OwnedSet(NivoSave& save, int32_t kind) {
    switch (kind) {
        case 2: return &save.fires;
        case 3: return &save.cabins;
        case 4: return &save.banners;
        case 5: return &save.coats;
        case 6: return &save.hats;
        case 10: return &save.auras;
        default: return nullptr;
    }
}

// Finds the field holding the look in use. It has to list the same kinds as OwnedSet, because
// BuyItem tests only OwnedSet and then writes through this pointer.
int32_t* Worn(NivoSave& save, int32_t kind) {
    switch (kind) {
        case 2: return &save.fire;
        case 3: return &save.cabin;
        case 4: return &save.banner;
        case 5: return &save.coat;
        case 6: return &save.hat;
        case 10: return &save.aura;
        default: return nullptr;
    }
}

// An index outside the list counts as a tool with no levels.
int32_t ToolLevels(int32_t tool) {
    const auto& tools = CurrentData().kit_tools;
    return tool >= 0 && static_cast<size_t>(tool) < tools.size() ? static_cast<int32_t>(tools[static_cast<size_t>(tool)].levels.size()) : 0;
}

// Returns 0 for an index outside the list, which makes BuyItem refuse it, since no stored level is
// below 0.
int32_t HeadStartLevels(int32_t i) {
    const auto& h = CurrentData().head_starts;
    return i >= 0 && static_cast<size_t>(i) < h.size() ? h[static_cast<size_t>(i)].levels : 0;
}

}  // namespace

// The kind must be one Worn lists and the index one its list has. Neither they nor ownership are
// checked here, so the caller has to settle them first.
void ScriptAnswers::Wear(int32_t kind, int32_t index) {
    *Worn(s.save, kind) = index;
    s.SaveProgress();
}

void Session::ShowScreen(const std::string& name) {
    // The card changes first; hover and press then go, as they are indexes into the old card's
    // buttons.
    ShowCard(name);
    hover = -1;
    pressed = -1;
    ++uiGeneration;
}

// Every refusal comes before the embers are taken, so a refused purchase leaves the save, the cue
// log and the clock as they were.
void Session::BuyItem(int32_t kind, int32_t index, int32_t cost) {
    // A negative cost would add embers. A cost equal to the embers is allowed: with 50 held, 50
    // passes and 51 does not.
    if (cost < 0 || cost > save.embers) return;
    // Head starts and kit tools have five slots and the index is pulled into them, so 9 means 4.
    // Looks are refused below instead, because a clamped index would sell a different look.
    if (kind == 0 || kind == 1) index = std::clamp(index, 0, 4);
    if (kind == 0) {
        if (save.level[static_cast<size_t>(index)] >= HeadStartLevels(index)) return;
    } else if (OwnedSet(save, kind)) {
        if (index < 0 || index >= LookCount(kind)) return;
    }
    save.embers -= cost;
    if (kind == 0) {
        ++save.level[static_cast<size_t>(index)];
    } else if (kind == 1) {
        int32_t& level = save.kit[static_cast<size_t>(index)];
        // Raises the level by one but never past the tool's last.
        level = std::min(level + 1, ToolLevels(index));
    } else if (int32_t* owned = OwnedSet(save, kind)) {
        *owned = static_cast<int32_t>(static_cast<uint32_t>(*owned) | (1u << index));
        *Worn(save, kind) = index;
    }
    SaveProgress();
    Cue("build_pack");
    boughtClock = 0;
}

// Counts one watched ad toward a look and returns true only for the ad that wins it. The lambda
// serves coats and auras alike, given the list, the ad counts, the owned mask and the worn field
// of the kind.
bool Session::AdToward(int32_t index, std::optional<int32_t> kind) {
    bool owned = false;
    const GameData& d = CurrentData();
    auto count = [&](const auto& looks, std::array<int32_t, kLookSlots>& ads, int32_t& mask, int32_t& worn) {
        // The index is held against both the list and the fixed count array, which may differ in
        // length.
        if (index < 0 || static_cast<size_t>(index) >= looks.size() || index >= kLookSlots) return;
        const auto& look = looks[static_cast<size_t>(index)];
        // Looks earned some other way, and looks already owned, keep their count unchanged.
        if (look.earn != LookEarn::ads || ((static_cast<uint32_t>(mask) >> index) & 1u)) return;
        int32_t& n = ads[static_cast<size_t>(index)];
        ++n;
        // For ad looks, value is the number of ads needed. With 3, the first two calls return
        // false, and the third sets the owned bit, wears the look and returns true.
        if (n >= look.value) {
            worn = index;
            mask = static_cast<int32_t>(static_cast<uint32_t>(mask) | (1u << index));
            owned = true;
        }
    };
    // Every kind but 10, and no kind at all, means a coat.
    if (kind && *kind == 10) count(d.auras, save.aura_ads, save.auras, save.aura);
    else count(d.coats, save.ads_toward, save.coats, save.coat);
    SaveProgress();
    boughtClock = 0;
    return owned;
}

void Session::TakeFreeEmbers() {
    const int32_t day = Today();
    // The stored count holds only for the day it was made on; on another day it reads as 0, so no
    // reset is needed at midnight. With 3 a day and 2 used today, one is left.
    const int32_t used = save.free_day == day ? save.free_used : 0;
    if (LiveFreeEmbers().per_day - used > 0) {
        // The placement is "short" only from an open sheet of a kind other than 8. The embers are
        // left to OnFreeEmbers, which runs as the ad's reward.
        adService.RequestAd(sheetOpen && hearthKind != 8 ? "short" : "embers", [this] { hearth.OnFreeEmbers(); });
    } else {
        hearthNote = gate.Text("notice.free_none");
        hearth.hearthScreen.hearthNoticeTime = 0;
    }
}

void Session::AnswerRemind(bool yes) {
    save.remind_asked = true;
    save.remind_off = !yes;
    SaveProgress();
    // The player's yes is saved above before the system is asked, and permission is requested only
    // if it is not granted yet.
    if (yes && Vorn::Notify::GetPermission() != Vorn::Notify::Granted) {
        // Shared by both lambdas below and alive after this method returns, since the reply may
        // come later. It carries the reply to an answer callback that takes no argument.
        auto granted = std::make_shared<bool>(false);
        std::function<void()> answer = completions.OnSessionThread([this, granted] {
            // A refusal turns the saved yes back into off. This comes before ScheduleReminders, so
            // that the scheduling follows the final answer.
            if (!*granted) {
                save.remind_off = true;
                SaveProgress();
            }
            reminderService.ScheduleReminders();
        });
        // The result is written before answer is called, because answer reads it.
        Vorn::Notify::RequestPermission([granted, answer](bool ok) {
            *granted = ok;
            answer();
        });
    } else {
        reminderService.ScheduleReminders();
    }
    // Taken and cleared before anything is pressed, so the remembered button is used once and the
    // press may set a new one. The screen moves on without waiting for a permission reply.
    const std::string id = remindThen;
    remindThen.clear();
    ShowScreen("end");
    if (!id.empty()) {
        // Makes Activate leave out its tap sound this once; Activate clears the flag itself.
        skipNextTap = true;
        Activate(id);
    } else {
        focusIndex = 0;
    }
}

void Session::Haptic(int32_t strength) {
    if (!user.vibration) return;
    if (strength == 0) {
        // Light ticks at most every 0.1 s (a tick remembered in the future does not hold them back).
        if (clock - haptics.lastLightTick < 0.1 && clock >= haptics.lastLightTick) return;
        haptics.lastLightTick = clock;
        ++haptics.lightTicks;
    }
    // Counts the buzzes asked for, including those held back just below; hapticsSent lists only
    // those passed on.
    ++haptics.hapticCount;
    // A held on-screen stick is the finger on the glass: no buzz under it.
    if (padInUse || stick.held) return;
    strength = std::clamp(strength, 0, 2);
    haptics.hapticsSent.push_back(strength);
    Vorn::Input::Haptic(strength);
}

void Session::Rumble(double low, double high) {
    if (!user.vibration) return;
    const double most = std::max(low, high);
    // The stronger motor alone picks the step: 0.6 and up gives 2, 0.3 and up gives 1, less gives
    // 0. The 0.1 s limit of Haptic does not apply to these.
    const int32_t strength = most >= 0.6 ? 2 : most >= 0.3 ? 1 : 0;
    ++haptics.hapticCount;
    if (padInUse || stick.held) return;
    haptics.hapticsSent.push_back(strength);
    Vorn::Input::Haptic(strength);
}

void Session::Activate(const std::string& id) {
    activated.push_back(id);
    // The flag holds for one press only and is cleared whether or not a sound was due.
    if (!skipNextTap) Cue("ui_tap");
    skipNextTap = false;
    lastPressed = id;
    ++uiGeneration;
    // Raises uiGeneration again when the method ends, after the script has run. The count thus
    // changes both before the press and after whatever the press altered, even if Press leaves by
    // an exception.
    struct Bump {
        uint32_t& n;
        ~Bump() { ++n; }
    } bump{uiGeneration};
    gate.Press(id);
}

}  // namespace Nivo
