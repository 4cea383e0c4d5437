#pragma once
// Nivo::Session: the winter camp game as the shell's IGame. One object runs the title camp, the
// runs, the cards over them, sound, reports and the automation options.
//
//   Session.cpp        construction, options, IGame slots, suspend and resume, the comeback check
//   SessionFrame.cpp   Update, the fixed step, the ambience, RenderWorld's order
//   SessionReport.cpp  the run report line, the end summary and the trace lines
//   RunFlow.cpp        chapters, starting, continuing, pausing, quitting and ending runs
//   Seam.cpp           the screens' and the UI binding's least forms (the title camp, world draw)
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"
#include "Engine/Canvas2D/Context.h"
#include "Engine/Online/Hooks.h"
#include "Games/Nivo/Data/Progress.h"
#include "Games/Nivo/Data/RunConfig.h"
#include "Games/Nivo/Screens/Pictures.h"
#include "Games/Nivo/Session/RunSave.h"
#include "Games/Nivo/Simulation/Rounds.h"
#include "Games/Nivo/Session/Sound.h"
#include "Games/Nivo/Simulation/Sim.h"
#include "Games/Nivo/Simulation/UiArg.h"

namespace Nivo {

namespace Lua {
struct Tables;
// reminders.lua's schedule for a save at a time; empty, with a line on standard output, on any
// failure.
std::vector<Vorn::Notify::Reminder> ReminderList(const NivoSave& save, int64_t time);
}

// A queued banner or toast; the screens draw them.
struct Notice {
    std::string key, title, text;
    int32_t tone = 0;
    int32_t icon = 0;
    double at = 0;
};

class Session : public IGame {
public:
    using GameSpec = Vorn::Games::GameSpec;

    // The factory for the id "nivo": points the scripts at the game's folder (reloading when a
    // set from another folder is loaded) and makes the session.
    static std::unique_ptr<IGame> CreateSession(bool audio, const GameSpec& spec, const std::string& savePath);

    Session(bool audio, GameSpec spec, const std::string& savePath);
    ~Session() override;

    // IGame
    Vorn::Settings::DisplaySettings GetDisplaySettings() override;
    std::string TitleSuffix() override;
    std::string ReadyText() override;
    void ApplySettings(const Vorn::Settings::UserSettings& settings) override;
    Vorn::Settings::UserSettings GetSettings() override;
    bool IsPaused() override;
    void SetPaused(GLFWwindow* window, bool paused) override;
    void HandleKeys(GLFWwindow* window) override;
    Vorn::Input::PlayerInput TourInput(int tourKind, int frame) override;
    void Update(float dt, const Vorn::Input::PlayerInput& input, bool active) override;
    void RenderWorld(int width, int height) override;
    void DrawUi() override;
    void DrawDebugRows() override;
    void ReportRun() override;
    void OnSuspend() override;
    void OnResume() override;
    std::string TakeScreenshotPath() override;

    // The frame's parts.
    void UpdateStep(double dt);
    void StepSim(double dt);
    SimInput PlayerInput();
    SoundScene Ambience() const;
    void ReloadScripts(double dt, bool force);
    void RulesFailed(const std::string& message);
    bool BuildSim(int32_t seed, const RunConfig& config);
    void ShowCard(const std::string& name);
    void CheckComeback();
    bool SaveProgress();
    // In [0, 1): a fixed 32-bit mixer in deterministic mode, else the session's twister.
    double Random();

    // Run flow (RunFlow.cpp). Chapters 0..7 story, 8 bonus, 9 endless, 10 the weekly storm.
    bool ChapterOpen(int32_t chapter) const;
    std::vector<int32_t> ChapterList(int32_t tab) const;
    int32_t ChapterSlot(int32_t chapter) const;
    void SelectChapter(int32_t chapter);
    void ShowChapters();
    void MoveChapter(int32_t step);
    void ChapterTab(int32_t tab);
    bool ChapterAdUnlock(int32_t chapter) const;
    void PlayChapter(int32_t chapter);
    void OpenBonusChapter(int32_t chapter);
    void NewRun();
    bool ContinueRun(int32_t chapter);  // negative: the endless run
    void SaveRunOnLeave();
    void DeleteRunSave(int32_t chapter);  // negative: the endless run
    void RefreshRunHeaders();
    void Pause();
    void Resume();
    void QuitRun();
    void StartDaily();
    void ChooseBoon(int32_t index);
    int32_t Today() const;
    void EndRun();
    int32_t StarMask() const;
    std::string RunModeName() const;
    int32_t ChapterCode() const;
    void OpenScreenOption(const std::string& name);
    // Small services the run flow leans on.
    void Cue(const std::string& name);
    void RecordStat(const std::string& name, int32_t chapter, const std::string& mode, int32_t value);
    // Ads and reminders (Ads.cpp, Reminders.cpp).
    void RequestAd(const std::string& placement, std::function<void()> reward);
    void OnAdOutcome(bool rewarded, bool noAd);
    std::function<void(Vorn::Ads::Outcome)> OnSessionThreadOutcome();
    void ScheduleReminders();
    bool RemindersAllowed() const;
    void RemindSwitch(bool on);
    // A platform completion: dropped once the session is gone, queued to the next Update when it
    // comes from another thread.
    std::function<void()> OnSessionThread(std::function<void()> call);
    void RunQueuedCompletions();
    void AddBurst(double x, double y, double size, int32_t count, int32_t kind, uint32_t colour);
    void StartBonus(const BonusRounds::Plan& plan);

    // Rescue games (Rescue.cpp: the flow; RescueInput.cpp: keys, pad, pointer and the bot;
    // RescueFrame.cpp, RescuePins.cpp, RescueRun.cpp, RescueBath.cpp, RescueNails.cpp: drawing).
    void StartRescue(int32_t survivor);
    void ReportRescueResult();
    void EndBonus();
    void CloseBonus(bool take);
    void RetryRescue();
    void InstantRescue();
    void LogsMelted();
    void PlayBonusCue(BonusRounds::Cue cue);
    int32_t RescueCost() const;
    void BonusTick(double dt);
    bool RescueActivate(const std::string& id);
    void OpenRescueScreen(bool failed, int32_t chapter);
    void CountRescueStat(const std::string& name, double hardness, int32_t chapterSlot);
    int32_t RescueChapterSlot() const;
    std::string RescueText(const std::string& key, const std::vector<UiArg>& args);
    void RescueBanner(const std::string& key, const std::vector<UiArg>& args);
    void BonusInput(double dt);
    void BonusPointer(double x, double y);
    void BonusDrag(double x, double y);
    void BonusSelect(int32_t direction);
    void NailsInput();
    bool BonusBot();
    void RescueKeys(GLFWwindow* window);
    void AutoRescue(double dt);
    double UiScale() const;
    void RenderRescue(double t);
    std::string RescueEyebrow(const std::string& levelEyebrow);
    double DrawRescueHeader(const std::string& eyebrow, const std::string& title,
                            const std::function<void(double, double)>& right);
    double DrawRescueStatus(double y);
    void DrawRescueKeys(double x, double y, bool bath);
    void DrawKeyHints(double x, double y, int32_t hint, const std::string& first, const std::string& second);
    void RenderPins(double t);
    void RenderRun(double t);
    void RenderCarve(double t);
    void RenderNails(double t);
    void PaintBathSoil(const std::vector<uint8_t>& marked);

    BonusRounds::Round round;
    double bonusClock = 0;
    bool winCuePlayed = false, resultCounted = false, instaClosing = false;
    std::vector<BonusRounds::Plan> rescuePlans;
    std::vector<uint8_t> rescuePlanned;
    int32_t plannedRescues = 0;
    int32_t dailyReward = 0, rescuesFailed = 0, rescuesWonTotal = 0;
    int32_t hapticCount = 0, activePad = -1;
    bool hapticsOn = true;
    struct BoardView {
        double scale = 1, x = 0, y = 0, lane = 1;
        bool valid = false;
    } boardView, bathView;
    int32_t pinFocus = -1;
    bool pointerDown = false, digHeld = false, pressArmed = false;
    double pointerLastX = 0, pointerLastY = 0;
    std::array<bool, 4> rescuePadLast{};  // the pad's left, right, up, down on the last frame
    bool rescuePressLast = false, rescueInstaLast = false, rescueRestartLast = false;
    double rescueBotWait = 0;
    double bannerFraction = 0, lowerCard = 0;
    bool noBanner = false;
    int32_t inputKind = 0;  // 0 keys, 1 pointer, 2 pad
    struct SoilPicture {
        int32_t image = -1;
        std::vector<uint8_t> pixels;
        bool repaintAll = true;
    } soil;
    std::vector<std::string> bannerLog;  // rescue banners: key and its arguments, for checks

    // Keys, pad and pointer over the screens (Navigation.cpp).
    struct NavInput {
        bool tab = false, shift = false, confirm = false, back = false, previous = false, next = false;
        bool left = false, right = false, up = false, down = false, padSouth = false;
    };
    void BackPress(bool escapeOnly);
    void PadNav(GLFWwindow* window);
    void Navigate(const NavInput& in);
    void PointerNav(GLFWwindow* window);
    void PointerStep(bool down, bool hasPointer, double px, double py, double wheel);
    int32_t HitButton(double px, double py) const;
    int32_t NeighbourButton(int32_t from, int32_t dx, int32_t dy) const;
    bool InScrollView(double px, double py) const;
    // The screens' and UI binding's least forms (Seam.cpp).
    void Activate(const std::string& id);
    void CloseMenu();
    void CloseBoard();
    void CloseSettings();
    void LeaveSheet();
    void OpenSettings();

    // Reports.
    void EndSummary();
    void StateJson();
    std::string ProgressLine() const;
    std::string ResultText() const;
    std::string PerkDigits() const;

    // The screens and UI binding in their least form (Seam.cpp).
    void BindUi(Lua::Tables& set);
    bool CallUiScript(const std::string& table, const std::string& path, const std::function<bool()>& call);
    std::string UiTextV(const std::string& table, const std::string& key, bool flag, int32_t args);
    bool InitGraphics();
    void SetViewport(int width, int height);
    void StartGame(int32_t seed, bool attract, const RunConfig& config);
    void BuildTitleCamp();
    void StepTitleCamp(double dt);
    void HandleSimEvents();
    void UpdateCamera(double dt);
    void DrawMenus();
    void DrawHud(double dt);
    void DrawWorld();
    void DrawPauseScreen();
    void DrawMenuScreens();
    void DrawNotices(double dt);
    void PushBanner(const std::string& key, const std::string& title, const std::string& text, int32_t tone);
    void PushToast(const std::string& key, const std::string& title, const std::string& text, int32_t icon);
    double Darkness() const;
    double UiZoom() const;
    // The notice box's height at the top of the screen (0 while no notice layout exists).
    double NoticeHeight() const;

    // Pictures (Pictures.cpp).
    using HItem = ::Nivo::HItem;
    void DrawMedal();
    void DrawChapterArt(int chapter, double x, double y, double w, double h, double t);
    void DrawPiece(double x, double y, double scale, const std::function<void()>& piece);
    void DrawCampScene(const HItem& item, double x, double y, double w, double h, bool next);

    GameSpec spec;
    Sim sim;
    bool simLive = false;
    bool titleCamp = false;
    AutoPlan bot;
    int32_t mode = 0;
    bool roundActive = false;
    double stepAccum = 0;
    static constexpr double kStep = 1.0 / 60.0;
    bool rescuePending = false;
    double rescueDelay = 0;
    int32_t rescueSurvivor = -1;
    int32_t today = -1;
    int64_t now = -1;
    int32_t seedOverride = 0;
    std::string medal;
    Vorn::Canvas2D::Context canvas;
    bool graphicsReady = false;
    std::array<int, 4> fonts{-1, -1, -1, -1};
    double viewW = 1.0, viewH = 1.0, ratio = 1.0;
    double insets[4] = {0, 0, 0, 0};
    int32_t fbW = 0, fbH = 0;
    double clock = 0, prevClock = 0, frameDt = 0;
    std::mt19937 rng{std::random_device{}()};
    bool deterministic = false;
    uint32_t randomState = 0;
    std::string screen, returnScreen;
    int32_t focusIndex = -1;
    std::string pendingFocus;
    int32_t screenSerial = 0;
    std::vector<Notice> toasts, banners;
    bool rulesFailed = false;
    std::string rulesError, lastScriptError;
    int32_t reloads = 0;
    std::set<std::string> shownErrors;
    NivoSave save;
    std::string savePath;
    std::filesystem::path privateDir;  // automation's own save folder, removed with the session
    bool quiet = false;
    bool gift = false;
    Vorn::Settings::UserSettings user;
    std::unique_ptr<Sound::Front> sound;
    double cameraX = 0, cameraY = 0;
    bool glyphZoom = false;
    double dprOverride = 0;
    bool hud = true;
    bool paused = false;
    bool boatOnce = false, boonOnce = false;
    // automation
    bool autoplay = false;
    double autoplayUntil = 1e18;
    bool captureOn = false, captureHold = false;
    bool controllerCheck = false, lifecycleCheck = false, volcanoCheck = false;
    std::string reportPath;
    std::ofstream trace;
    int32_t shotEvery = 0;
    std::string shotDir = ".";
    std::string pendingShot;
    std::string audioRecord;
    int32_t frame = 0;
    int32_t suspends = 0, resumes = 0;
    std::array<uint8_t, 4> perks{};  // coat, axe, coals, shoes
    std::map<std::string, int32_t> eventCounts;
    struct RescueTally {
        int32_t games = 0, won = 0, lost = 0, retries = 0, insta = 0, baths = 0, bathEmbers = 0, nailBoards = 0;
    } rescues;
    // Navigation state: the laid-out buttons of the open screen, its scroll view and focus.
    struct UiButton {
        std::string id;
        double x = 0, y = 0, w = 0, h = 0;
        bool inert = false, scrolls = false;
    };
    std::vector<UiButton> layout;
    struct Rect {
        double x = 0, y = 0, w = 0, h = 0;
        bool Holds(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    } scrollView, sheetRect;
    double scroll = 0, scrollLimit = 0, rowStep = 40;
    bool sheetOpen = false;
    int32_t boardTab = 0, hearthTab = 0, sheetStep = 0;
    bool setFocus = false;
    bool keysInUse = false, padInUse = false;
    int32_t hover = -1, pressed = -1;
    bool pointerWasDown = false, scrollDrag = false, scrollMoved = false, pressOutsideSheet = false;
    double dragAnchorX = 0, dragAnchorY = 0, dragScroll = 0;
    std::array<bool, 10> padLast{};  // south, east, north, up, down, left, right, lb, rb, back
    bool padBackPress = false, padBackLast = false;
    std::string padName;
    int32_t padFamily = 0;
    bool debugWindow = false;
    std::vector<std::string> activated;

    // Run flow state.
    struct ChapterPick {
        int32_t chapter = 0, tab = 0, slot = 0;
    } pick;
    int32_t playChapter = 0;
    bool endlessPlay = false, stormPlay = false;
    bool runActive = false;
    bool attract = false;  // the demo camp that plays itself; the title camp behind the menus is not one
    bool noSave = false;
    bool statsSent = false;
    bool introRescue = false;
    int32_t returnMode = 0;
    bool pauseFromRound = false;
    RunHeader endlessHeader;
    std::array<RunHeader, 9> chapterHeaders{};
    RunCarry carry;
    int32_t rescueCount = 0, seedCounter = 0;
    int32_t goalShown = -1;
    std::string saveError;
    bool endlessOpenedNotice = false;
    struct EndCard {
        bool won = false, shown = false;
        int32_t embers = 0, stars = 0, chapterValue = 0, stormReward = 0;
        bool deepFirst = false, firstPair = false, askReview = false;
        std::string text;
        std::vector<int32_t> coats, looks;
    } endCard;
    struct StatEvent {
        std::string name;
        int32_t chapter = 0;
        std::string mode;
        int32_t value = 0;
    };
    std::vector<StatEvent> statEvents;
    std::vector<std::string> cueLog;
    struct Burst {
        double x = 0, y = 0, size = 0;
        int32_t count = 0, kind = 0;
        double age = 0;
        uint32_t colour = 0;
    };
    std::vector<Burst> bursts;
    std::vector<BonusRounds::Plan> bonusPlans;
    std::vector<std::string> adRequests;
    int32_t reviewAsked = 0;
    bool notifyStandin = false;
    std::vector<Vorn::Notify::Reminder> standinSchedule;
    bool adPending = false;
    std::string adPlacement, adReturn, settingsNotice, hearthNote;
    std::function<void()> adReward;
    int32_t adsRequested = 0;
    struct Completions;
    std::shared_ptr<Completions> completions;
    struct AdTally {
        int32_t shown = 0, rewarded = 0, closed = 0;
    } ads;
};

// Text escaped for a JSON string.
std::string JsonEscape(const std::string& text);
// A number for JSON: null when it is not finite.
std::string JsonNumber(double value);

}  // namespace Nivo
