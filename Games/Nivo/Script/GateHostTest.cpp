// The gate on its own, over a host that only records: every member of g reaches the game as one
// host operation with its arguments checked and held first, and the views read the host's records
// as they are at the moment of the read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Script/Views.h"
#include "Games/Nivo/Session/TestScripts.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Drives the gate with small pieces of Lua and compares the host operations that come out with an
// expected list. OP writes an override that appends one line of text to a log shared by the
// recorders, so the order of calls across interfaces can be checked. Records holds the values the
// views show, StateOf ties them to the gate, and the fixture joins these with the script set
// loaded last. Tests change a record or clear the log between runs, then look at the returned
// text, the log or the gate's last error.
#define OP(name, params, text) \
    void name params override { log.push_back(text); }

// The records the views show, owned by the test.
struct Records {
    // The fields are changed by tests after the gate has been built, and the views must show the
    // new values, so the gate's state has to refer to these objects and not to copies of them.
    Vorn::Games::GameSpec spec;
    Vorn::Settings::UserSettings user;
    Vorn::Settings::DisplaySettings draft, display;
    NivoSave save;
    Sim sim;
    bool simLive = false, keysInUse = true, padInUse = false, captureOn = false;
    int32_t mode = 0;
    std::string screen;
    double viewW = 800, viewH = 600;
    CardFit cardFit;
    std::array<uint8_t, 4> perks{};
    bool relightUsed = false, challengeOn = false, endlessOpenedNotice = false, roundActive = false;
    std::vector<RunTrophy> runTrophies;
    EndCard endCard;
    BonusRounds::Round round;
    std::vector<BonusRounds::Plan> bonusPlans;
    int32_t rescueSurvivor = -1, dailyGot = 0;
    bool dailyDoubled = false;
    RunHeader endlessHeader;
    std::array<RunHeader, 9> chapterHeaders{};
    double adElapsed = 0;
    bool adEndPlain = false;
    int32_t boardTab = 0;
    std::array<int32_t, 2> boardState{};
    std::array<std::vector<BoardRow>, 2> boardRows;
    int32_t settingsTab = 0, settingsRowCount = 0;
    std::string settingsNotice;
    double keepDeadline = 0;
    int32_t hearthTab = 0;
    bool sheetOpen = false;
    int32_t hearthKind = 0, hearthIndex = 0;
    std::string hearthNote;
    ChapterPick pick;
};

// One stand-in for each host interface; the recorders write one log between them, so a case sees
// the operations in the order the gate called them, whichever interface took each.
using Log = std::vector<std::string>;

// The log is held by reference and belongs to RecordingHost. ContinueRun is written out by hand
// because OP can only make void methods.
class RunRecorder final : public RunHost {
public:
    explicit RunRecorder(Log& log) : log(log) {}
    Log& log;

    OP(NewRun, (), "NewRun")
    OP(NewEndlessRun, (), "NewEndlessRun")
    bool ContinueRun(int32_t chapter) override {
        // Shows the chapter as it arrives: a call to g.continue_run() without an argument is
        // expected here as -1.
        log.push_back("ContinueRun " + std::to_string(chapter));
        return false;
    }
    OP(KeptBack, (), "KeptBack")
    OP(PlayFromTitle, (), "PlayFromTitle")
    OP(PlayChapter, (int32_t c), "PlayChapter " + std::to_string(c))
    OP(Pause, (), "Pause")
    OP(Resume, (), "Resume")
    OP(QuitRun, (), "QuitRun")
    OP(EndRun, (), "EndRun")
    OP(Act, (), "Act")
    OP(ChooseBoon, (int32_t i), "ChooseBoon " + std::to_string(i))
    OP(ChooseBoat, (int pick), "ChooseBoat " + std::to_string(pick))
    OP(CloseIntro, (), "CloseIntro")
    OP(CloseCoach, (), "CloseCoach")
    OP(Relight, (), "Relight")
};

// PushBanner leaves its third argument, the message, out of the log, so g.notice('k', 'T', 'text')
// is recorded as "PushBanner k T". A test that needs the message of a script error reads
// gate.lastUiError. MeasureText logs nothing and answers the length times the size, which gives a
// width that can be worked out by hand.
class ScreenRecorder final : public ScreenHost {
public:
    explicit ScreenRecorder(Log& log) : log(log) {}
    Log& log;

    OP(ShowScreen, (const std::string& n), "ShowScreen " + n)
    OP(Focus, (int32_t i), "Focus " + std::to_string(i))
    OP(FocusId, (const std::string& id), "FocusId " + id)
    OP(Cue, (const std::string& n), "Cue " + n)
    OP(Rumble, (double low, double high), "Rumble " + std::to_string(low) + " " + std::to_string(high))
    OP(PushBanner, (const std::string& key, const std::string& title, const std::string&, bool urgent),
       "PushBanner " + key + " " + title + (urgent ? " urgent" : ""))
    OP(ShowRunBanner, (const BannerWords& b), "ShowRunBanner " + b.title)
    double MeasureText(const std::string& text, const CssText& style) override { return text.size() * style.size; }
    OP(RemindThen, (const std::string& id), "RemindThen " + id)
    OP(AnswerRemind, (bool yes), std::string("AnswerRemind ") + (yes ? "yes" : "no"))
};

// Indices are written down exactly as received. When g.chapter_tab(5) is logged as "ChapterTab 1",
// the value was therefore held to its range before it reached the host.
class ChapterRecorder final : public ChapterHost {
public:
    explicit ChapterRecorder(Log& log) : log(log) {}
    Log& log;

    OP(ShowChapters, (), "ShowChapters")
    OP(SelectChapter, (int32_t c), "SelectChapter " + std::to_string(c))
    OP(ChapterTab, (int32_t t), "ChapterTab " + std::to_string(t))
    OP(MoveChapter, (int32_t s), "MoveChapter " + std::to_string(s))
    OP(SetDeep, (bool on), std::string("SetDeep ") + (on ? "on" : "off"))
    OP(SetKit, (int32_t slot, int32_t pick), "SetKit " + std::to_string(slot) + " " + std::to_string(pick))
};

class SettingsRecorder final : public SettingsHost {
public:
    explicit SettingsRecorder(Log& log) : log(log) {}
    Log& log;

    // The first literal is wrapped in std::string because OP pastes the whole expression into
    // push_back, and two C strings cannot be joined with +.
    OP(RemindSwitch, (bool on), std::string("RemindSwitch ") + (on ? "on" : "off"))
    OP(OpenSettings, (), "OpenSettings")
    void SetPrefs(const Vorn::Settings::UserSettings& u) override {
        // Logs one field a case changes and one it leaves alone, to show that the rest of the
        // settings come through. std::to_string prints six decimals, so a volume of 0.5 reads
        // "0.500000".
        log.push_back("SetPrefs " + std::to_string(u.touchStick) + " " + std::to_string(u.volume));
    }
    OP(ApplyAudioSettings, (), "ApplyAudioSettings")
    OP(ResetSettings, (), "ResetSettings")
    void SetDraft(const Vorn::Settings::DisplaySettings& d) override {
        // Width and height are logged together so that a change to one also shows whether the
        // other was kept.
        log.push_back("SetDraft " + std::to_string(d.width) + "x" + std::to_string(d.height));
    }
    void SetVideo(const Vorn::Settings::DisplaySettings& d) override {
        log.push_back("SetVideo " + std::to_string(d.mode) + (d.vsync ? " vsync" : ""));
    }
    OP(ApplyDisplay, (), "ApplyDisplay")
    OP(KeepDisplay, (), "KeepDisplay")
    OP(RevertDisplay, (), "RevertDisplay")
    double NearestIndex(const std::vector<double>& list, double x, int32_t) const override {
        // Not a nearest index but a sum that proves both the list and x arrived: three entries and
        // 0.5 give 3.5. The third argument is ignored.
        return static_cast<double>(list.size()) + x;
    }
    OP(SettingsFocus, (int32_t i), "SettingsFocus " + std::to_string(i))
    OP(LeaveCredits, (), "LeaveCredits")
    OP(SetStatsOff, (bool off), std::string("SetStatsOff ") + (off ? "off" : "on"))
};

class MenuRecorder final : public MenuHost {
public:
    explicit MenuRecorder(Log& log) : log(log) {}
    Log& log;

    OP(OpenHearth, (), "OpenHearth")
    OP(OpenTrophies, (), "OpenTrophies")
    OP(OpenBoard, (), "OpenBoard")
    OP(CloseBoard, (), "CloseBoard")
    OP(BoardScope, (int32_t s), "BoardScope " + std::to_string(s))
    OP(BoardRefresh, (), "BoardRefresh")
    OP(SetBoardOff, (bool off), std::string("SetBoardOff ") + (off ? "off" : "on"))
    OP(CloseMenu, (), "CloseMenu")
    OP(Claim, (const std::string& id), "Claim " + id)
    OP(CheckMetaFeats, (), "CheckMetaFeats")
    OP(CountStat, (const std::string& n, const std::string& d), "CountStat " + n + " " + d)
};

// Two methods do more than log. AdToward spells an absent kind as "none", so it cannot be confused
// with kind 0, and RequestAd keeps the reward for the test to run.
class StoreRecorder final : public StoreHost {
public:
    explicit StoreRecorder(Log& log) : log(log) {}
    Log& log;

    OP(HearthTab, (int32_t t), "HearthTab " + std::to_string(t))
    OP(OpenSheet, (int32_t k, int32_t i), "OpenSheet " + std::to_string(k) + " " + std::to_string(i))
    OP(LeaveSheet, (), "LeaveSheet")
    OP(HearthBrowse, (int32_t s), "HearthBrowse " + std::to_string(s))
    OP(HearthNotice, (const std::string& t), "HearthNotice " + t)
    OP(HearthBought, (), "HearthBought")
    OP(SetHeadOff, (bool off), std::string("SetHeadOff ") + (off ? "off" : "on"))
    OP(Wear, (int32_t k, int32_t i), "Wear " + std::to_string(k) + " " + std::to_string(i))
    OP(BuyItem, (int32_t k, int32_t i, int32_t c), "BuyItem " + std::to_string(k) + " " + std::to_string(i) + " " + std::to_string(c))
    bool AdToward(int32_t index, std::optional<int32_t> kind) override {
        log.push_back("AdToward " + std::to_string(index) + " " + (kind ? std::to_string(*kind) : "none"));
        return true;
    }
    OP(TakeFreeEmbers, (), "TakeFreeEmbers")
    void RequestAd(const std::string& placement, std::function<void()> reward) override {
        log.push_back("RequestAd " + placement);
        // The reward is stored and not called, so a test can fire it later, outside the script
        // call that asked for the ad. A second request replaces the first.
        pendingReward = std::move(reward);
    }
    OP(FinishAd, (bool rewarded), std::string("FinishAd ") + (rewarded ? "rewarded" : "not"))
    OP(DoubleEmbers, (), "DoubleEmbers")
    OP(DoubleDaily, (), "DoubleDaily")
    std::function<void()> pendingReward;
};

class BonusRecorder final : public BonusHost {
public:
    explicit BonusRecorder(Log& log) : log(log) {}
    Log& log;

    OP(CloseBonus, (bool take), std::string("CloseBonus ") + (take ? "take" : "leave"))
    OP(RetryRescue, (), "RetryRescue")
    OP(LeaveRescue, (), "LeaveRescue")
    OP(InstantRescue, (), "InstantRescue")
    OP(ShowBonusEnd, (), "ShowBonusEnd")
    OP(StartDaily, (), "StartDaily")
    OP(ReplayBonus, (), "ReplayBonus")
    OP(DailyToTitle, (), "DailyToTitle")
};

// Fixed answers, none of them logged. The cost of 7 and the limit of chapters 0 and 1 are the
// values the view test expects to read back.
class ShownAnswers final : public ShownHost {
public:
    int32_t Today() const override { return 20000; }
    double WindowNow() const override { return 100; }
    bool ResultDoubled() const override { return false; }
    int32_t RescueCost() const override { return 7; }
    bool ChapterOpen(int32_t chapter) const override { return chapter < 2; }
};

// Every interface the gate takes, over the one log.
struct RecordingHost {
    // Must stay the first member: members are built in the order they are declared, and the
    // recorders below bind to it. A copy of this struct would have recorders that still write to
    // the original's log.
    Log log;
    RunRecorder runs{log};
    ScreenRecorder screens{log};
    ChapterRecorder chapters{log};
    SettingsRecorder settings{log};
    MenuRecorder menus{log};
    StoreRecorder store{log};
    BonusRecorder bonus{log};
    ShownAnswers shown;

    // The gate calls back into these same recorders, so this object has to outlive any gate made
    // from it.
    ScriptHosts Hosts() { return ScriptHosts(runs, screens, chapters, settings, menus, store, bonus); }
};
#undef OP

ScriptState StateOf(Records& r, const ShownHost& host, const AdService& ads) {
    // Designated initialisers must follow the order in which ScriptState declares its fields, so a
    // new field goes in at its matching place and not simply at the end.
    return ScriptState{
        .host = host, .spec = r.spec, .user = r.user, .draft = r.draft, .display = r.display, .save = r.save,
        .sim = r.sim, .simLive = r.simLive, .mode = r.mode, .screen = r.screen, .viewW = r.viewW,
        .viewH = r.viewH, .cardFit = r.cardFit, .keysInUse = r.keysInUse, .padInUse = r.padInUse,
        .captureOn = r.captureOn, .perks = r.perks, .relightUsed = r.relightUsed, .challengeOn = r.challengeOn,
        .runTrophies = r.runTrophies, .endCard = r.endCard, .endlessOpenedNotice = r.endlessOpenedNotice,
        .round = r.round, .roundActive = r.roundActive, .bonusPlans = r.bonusPlans,
        .rescueSurvivor = r.rescueSurvivor, .dailyGot = r.dailyGot, .dailyDoubled = r.dailyDoubled,
        .endlessHeader = r.endlessHeader, .chapterHeaders = r.chapterHeaders, .adService = ads,
        .adElapsed = r.adElapsed, .adEndPlain = r.adEndPlain, .boardTab = r.boardTab,
        .boardState = r.boardState, .boardRows = r.boardRows, .settingsTab = r.settingsTab,
        .settingsRowCount = r.settingsRowCount, .settingsNotice = r.settingsNotice,
        .keepDeadline = r.keepDeadline, .hearthTab = r.hearthTab, .sheetOpen = r.sheetOpen,
        .hearthKind = r.hearthKind, .hearthIndex = r.hearthIndex, .hearthNote = r.hearthNote, .pick = r.pick,
    };
}

// The ad service wants a host of its own; it is never asked here.
class QuietServices final : public ServiceHost {
public:
    void Cue(const std::string&) override {}
    void ShowCard(const std::string&) override {}
    bool SaveProgress() override { return true; }
    // The interface answers by reference, so the string is a member; a local would be gone by the
    // time the caller read it.
    const std::string& ShownScreen() const override { return screen; }
    std::string ServiceText(const std::string&) override { return {}; }
    void SetSettingsNotice(const std::string&) override {}
    void HoldSound(bool) override {}
    void NoAdNotice(const std::string&) override {}
    void AdStat(const std::string&, const std::string&) override {}
    int64_t ReminderTime() const override { return 0; }
    bool Capturing() const override { return false; }
    std::string screen;
};

class GateHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to be set before EnsureScripts, which is given no path of its own.
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        // The last set is the one CallUiScript tries first. The pointer is borrowed from the list
        // of sets, and back() needs that list not to be empty.
        set = Lua::ScriptSets().back().get();
        gate.BindUi(*set);
        L = set->lua.lua_state();
    }
    // The script sets outlive the fixture while the gate is one of its members. TearDown runs
    // before members are destroyed, so the binding is released while the gate still exists.
    void TearDown() override { Lua::ReleaseUi(gate); }
    std::string Run(const std::string& code) { return Nivo::Testing::RunWithGameAndView(L, code); }

    // The order of these members matters. ads is built from services and completions, and gate
    // from host, records and ads, so each must be declared before its user; destruction then runs
    // the other way, with the gate going before what it uses.
    Records records;
    RecordingHost host;
    QuietServices services;
    Completions completions;
    AdService ads{services, completions};
    UiGate gate{host.Hosts(), StateOf(records, host.shown, ads)};
    Lua::Tables* set = nullptr;
    lua_State* L = nullptr;
};

TEST_F(GateHostTest, EachPrimitiveIsOneOperationWithItsArgumentsHeld) {
    // Out-of-range arguments meet two treatments. Some drop the call: play_chapter(11) and
    // choose_boon(4) log nothing. Others are held to the nearest end: hearth_tab(9) becomes 4 and
    // set_kit(14, 7) becomes 10 and 5. Boons count from 1 in Lua and from 0 in the host, so
    // choose_boon(2) arrives as 1. Fractions are cut, 2.9 to 2, and 1e12 stops at the largest
    // 32-bit integer, 2147483647.
    const struct {
        const char* call;
        std::vector<std::string> operations;
    } cases[] = {
        {"g.play_chapter(3)", {"PlayChapter 3"}},
        {"g.play_chapter(11)", {}},
        {"g.play_chapter(-1)", {}},
        {"g.choose_boon(2)", {"ChooseBoon 1"}},
        {"g.choose_boon(4)", {}},
        {"g.choose_boat('survivor')", {"ChooseBoat 1"}},
        {"g.choose_boat('sledge')", {"ChooseBoat 2"}},
        {"g.chapter_tab(5)", {"ChapterTab 1"}},
        {"g.chapter_card(12)", {"SelectChapter 9"}},
        {"g.set_kit(14, 7)", {"SetKit 10 5"}},
        {"g.set_kit(-2, -1)", {"SetKit 0 0"}},
        {"g.hearth_tab(-3)", {"HearthTab 0"}},
        {"g.hearth_tab(9)", {"HearthTab 4"}},
        {"g.board_scope(0)", {}},
        {"g.board_scope(3)", {"BoardScope 1"}},
        {"g.use(99, -1)", {}},
        {"g.new_run()", {"NewEndlessRun"}},
        {"g.continue_run()", {"ContinueRun -1"}},
        {"g.revert_video()", {"RevertDisplay"}},
        {"g.leave_rescue()", {"LeaveRescue"}},
        {"g.count_stat('shared', 'x')", {"CountStat shared x"}},
        {"g.notice('k', 'T', 'text')", {"PushBanner k T"}},
        {"g.send_worker(1)", {}},
        {"g.bonus_lost('a', 'b')", {}},
        {"g.set_pref('stick', 2.9)", {"SetPrefs 2 0.500000"}},
        {"g.set_draft('window_w', 1e12)", {"SetDraft 2147483647x720"}},
        {"g.set_video('vsync', true)", {"SetVideo 2 vsync"}},
        {"return g.step({1, 2, 3}, 0.5, 1)", {}},
    };
    // The changed setting lands on a copy of the record; the rest of it is kept.
    records.user.volume = 0.5f;
    // This height returns as the 720 in "2147483647x720", and the mode below as the 2 in "SetVideo
    // 2 vsync". The recorders never write back to the records, so one case cannot alter the
    // starting values of the next.
    records.draft.height = 720;
    records.display.mode = 2;
    for (const auto& c : cases) {
        host.log.clear();
        const std::string out = Run(c.call);
        // rfind with position 0 looks at the start of the text and nowhere else, so a result that
        // mentions "error" further on would still pass.
        EXPECT_EQ(out.rfind("error", 0), std::string::npos) << c.call << ": " << out;
        // Compares the whole list, so an extra, missing or reordered operation fails the case, and
        // an empty list means no recorder logged anything.
        EXPECT_EQ(host.log, c.operations) << c.call;
    }
    // g.step answers with the host's own answer.
    EXPECT_EQ(Run("return g.step({1, 2, 3}, 0.5, 1)"), "3.5");
}

TEST_F(GateHostTest, BadArgumentsReachNoOperation) {
    // These calls must raise an error, unlike the out-of-range ones that are quietly dropped:
    // play_chapter(2.5) fails where play_chapter(11) does nothing. The cases cover unknown names,
    // a nil or absent value, a fraction and a missing member of g.
    for (const char* call : {"g.set_pref('nosuch', 1)", "g.set_pref('volume', nil)", "g.set_draft('depth', 1)",
                             "g.set_video('window_w')", "g.play_chapter(2.5)", "g.step_window_size({1}, 0)",
                             "g.nosuch()"}) {
        host.log.clear();
        // Run returns a failed script's error as text beginning with "error", so the match has to
        // be at position 0.
        EXPECT_EQ(Run(call).rfind("error", 0), 0u) << call;
        EXPECT_TRUE(host.log.empty()) << call << ": " << ::testing::PrintToString(host.log);
    }
}

TEST_F(GateHostTest, ViewsReadTheRecordsAtEachRead) {
    // The same gate is read twice with changed records in between. A view that kept its first
    // answer would still say "12 hearth" the second time.
    records.save.embers = 12;
    records.screen = "hearth";
    EXPECT_EQ(Run("return v.save.embers .. ' ' .. v.screen.id"), "12 hearth");
    records.save.embers = 40;
    records.screen = "board";
    EXPECT_EQ(Run("return v.save.embers .. ' ' .. v.screen.id"), "40 board");
    // What the views compute comes from the host.
    EXPECT_EQ(Run("return v.bonus.cost .. ' ' .. tostring(v.chapters.open(1)) .. ' ' .. tostring(v.chapters.open(2))"),
              "7 true false");
    // Three characters at 10 px give 30 by the recorder's length times size, which shows that both
    // the text and the style reach the host.
    EXPECT_EQ(Run("return v.screen.width('abc', {px = 10})"), "30");
    // The close_menu primitive reads the screen shown now.
    host.log.clear();
    // The screen is still "board" from the step above, so this closes the board. After the change
    // to "trophies" the same primitive gives CloseMenu.
    Run("g.close_menu()");
    records.screen = "trophies";
    Run("g.close_menu()");
    EXPECT_EQ(host.log, (std::vector<std::string>{"CloseBoard", "CloseMenu"}));
}

TEST_F(GateHostTest, AnAdRewardsErrorIsTheGatesReport) {
    host.log.clear();
    // The function raises an error but must not run yet: the log holds the request alone.
    Run("g.request_ad('embers', function() error('no reward') end)");
    ASSERT_EQ(host.log, (std::vector<std::string>{"RequestAd embers"}));
    // Stops the test here if no reward was kept, since calling an empty std::function throws.
    ASSERT_TRUE(host.store.pendingReward);
    host.log.clear();
    // Runs the Lua function after the script that passed it has returned, so no protected call of
    // that script can catch the error; the gate has to.
    host.store.pendingReward();
    // An ASSERT and not an EXPECT, because the next check reads the first entry, which must exist.
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0], "PushBanner SCRIPT ERROR A UI script failed urgent");
    // The banner's logged line leaves out the message, so its wording is checked through
    // lastUiError: first where the error came from, then the script's own text.
    EXPECT_NE(gate.lastUiError.find("an ad's reward: "), std::string::npos) << gate.lastUiError;
    EXPECT_NE(gate.lastUiError.find("no reward"), std::string::npos) << gate.lastUiError;
}

}  // namespace
}  // namespace Nivo
