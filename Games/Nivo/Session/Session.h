#pragma once
// Nivo::Session: the winter camp game as the shell's IGame. It keeps the engine's slots, the
// mode switch and the frame's order, and owns the parts that do the rest:
//
//   rescue          the four rescue games (Games/Nivo/Rescue), asking through bonusAnswers
//   gate            the UI scripts' gate (Games/Nivo/Script), asking through scriptAnswers
//   adService, reminderService, stats, substitutes   the services (Games/Nivo/Services),
//                   asking through serviceAnswers
//   feats, leaderboard   feats, milestones, toasts and social scores (Feats.h) and the board
//                   (Leaderboard.h), asking through serviceAnswers
//   settingsScreen, title, chaptersScreen, trophies, hearth   the settings screen and the display
//                   trial, the title and its camp, the chapters, trophies and hearth screens
//   hudState        where the in-run HUD's pieces and buttons go (HudState.h)
//                   (each in its own header, made with a view of what it reads and the calls for
//                   what it changes: PartViews.cpp)
//   driver          automation that plays the session from outside (Games/Nivo/Automation)
//
// Its state is one record, SessionState (SessionState.h; stats and substitutes are in it), kept
// as a private base, and the three answers and the driver are private too: what stays public
// are its operations, the given spec and the other parts above, each with a face of its own.
//
// The session's own members are defined in Session.cpp (construction, options, slots, suspend
// and resume), SessionFrame.cpp (BeginFrame, Update and the fixed step), SessionReport.cpp
// (reports and traces), RunFlow.cpp (starting, saving, pausing and ending runs), CampSession.cpp,
// CampEvents.cpp and CampDraw.cpp (the play view), MenuFrame.cpp and Navigation.cpp (the menu
// frame, focus and pointer, CloseBoard), ScriptAnswers.cpp, BonusAnswers.cpp and
// ServiceAnswers.cpp (g's operations and the parts' questions), PartViews.cpp, Glyphs.cpp,
// Pictures.cpp, Seam.cpp and Sound.cpp. The painters in Games/Nivo/Screens see the session only
// through the views they declare.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Rescue/Game.h"
#include "Games/Nivo/Saves/RunSave.h"
#include "Games/Nivo/Screens/CampView.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Screens/RunScreens.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Services/Ads.h"
#include "Games/Nivo/Services/Completions.h"
#include "Games/Nivo/Services/Json.h"
#include "Games/Nivo/Services/Reminders.h"
#include "Games/Nivo/Services/Stats.h"
#include "Games/Nivo/Services/Substitutes.h"
#include "Games/Nivo/Simulation/Rounds.h"
#include "Games/Nivo/Session/BonusAnswers.h"
#include "Games/Nivo/Session/CampSights.h"
#include "Games/Nivo/Session/ChaptersScreen.h"
#include "Games/Nivo/Session/Driver.h"
#include "Games/Nivo/Session/Feats.h"
#include "Games/Nivo/Session/Glyphs.h"
#include "Games/Nivo/Session/HearthScreen.h"
#include "Games/Nivo/Session/HudState.h"
#include "Games/Nivo/Session/Leaderboard.h"
#include "Games/Nivo/Session/LiteWatch.h"
#include "Games/Nivo/Session/Navigation.h"
#include "Games/Nivo/Session/Overlays.h"
#include "Games/Nivo/Session/RunRecords.h"
#include "Games/Nivo/Session/ScriptAnswers.h"
#include "Games/Nivo/Session/ServiceAnswers.h"
#include "Games/Nivo/Session/SessionState.h"
#include "Games/Nivo/Session/SettingsScreen.h"
#include "Games/Nivo/Session/Sound.h"
#include "Games/Nivo/Session/TitleScreen.h"
#include "Games/Nivo/Session/TrophiesScreen.h"
#include "Games/Nivo/Simulation/Sim.h"
#include "Games/Nivo/Simulation/UiArg.h"
#include "Games/Nivo/UI/MetaResults.h"

namespace Nivo {

class Drivers;

class Session : public IGame, private SessionState {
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
    // The camp is played with a free cursor: every screen and card is pressed with it.
    bool CapturesMouse() override { return false; }
    void ReportRun() override;
    void OnSuspend() override;
    void OnResume() override;
    std::string TakeScreenshotPath() override;
    std::string ProbeUi() override;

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
    // The same for what decides a run (run seeds, rescue games), on a stream of its own: the
    // presentation's draws (particles, sparks) depend on what the window shows.
    double PlayRandom();

    // Run flow (RunFlow.cpp). Chapters 0..7 story, 8 bonus, 9 endless, 10 the weekly storm.
    bool ChapterOpen(int32_t chapter) const;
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
    void HearthOptions();
    void SkipTo(double until, bool botPicks);
    void CameraAtHearth();
    void ShowTestToasts();
    // Small services the run flow leans on.
    void Cue(const std::string& name);
    void RecordStat(const std::string& name, int32_t chapter, const std::string& mode, int32_t value);
    void AddBurst(double x, double y, double r0, double r1, double duration, const Vorn::Canvas2D::Rgba& colour);
    void AddFloatText(double x, double y, const std::string& text, const Vorn::Canvas2D::Rgba& colour);
    void Haptic(int32_t strength);
    void Rumble(double low, double high);

    // The rescue games (Games/Nivo/Rescue): the round, the plans and the flow of the four games,
    // and the session's answers to them (BonusAnswers.cpp), which only the session hands out.
private:
    BonusAnswers bonusAnswers{*this};
public:
    RescueGame rescue{bonusAnswers};
    double UiScale() const;  // the rescue screens' scale of the view

    // Keys, pad and pointer over the screens (Navigation.cpp).
    void BackPress(bool escapeOnly);
    void PadNav(GLFWwindow* window);
    void Navigate(const NavInput& in);
    void PointerNav(GLFWwindow* window);
    void PointerStep(bool down, bool hasPointer, double px, double py, double wheel);
    int32_t HitButton(double px, double py) const;
    int32_t NeighbourButton(int32_t from, int32_t dx, int32_t dy) const;
    bool InScrollView(double px, double py) const;
    void Activate(const std::string& id);
    void CloseMenu();
    void LeaveChapters();
    void CloseBoard();
    void LeaveSheet();

    // Reports.
    void EndSummary();
    void StateJson();
    std::string ProgressLine() const;
    std::string ResultText() const;
    std::string PerkDigits() const;

    // The UI scripts' gate (Games/Nivo/Script), and the session's answers to it
    // (ScriptAnswers.cpp): the operations behind g's primitives and the records the views show.
private:
    ScriptAnswers scriptAnswers{*this};
public:
    UiGate gate{scriptAnswers, scriptAnswers.Shown()};
    // The game's own handling behind g's primitives.
    void ShowScreen(const std::string& name);
    void BuyItem(int32_t kind, int32_t index, int32_t cost);
    bool AdToward(int32_t index, std::optional<int32_t> kind);
    void TakeFreeEmbers();
    void AnswerRemind(bool yes);
    bool InitGraphics();
    void SetViewport(int width, int height);
    void StartGame(int32_t seed, bool attract, const RunConfig& config);
    void HandleSimEvents();
    void UpdateCamera(double dt);
    void DrawMenus();
    void DrawHud();
    void DrawWorld();
    void DrawPauseScreen();
    void DrawMenuScreens();
    void DrawNotices(double dt);
    void PushBanner(const std::string& key, const std::string& title, const std::string& text, bool urgent);
    void PushToast(const std::string& key, const std::string& title, const std::string& text, int32_t icon);
    double Darkness() const;
    double UiZoom() const;
    // The view in UI units: the framebuffer over the canvas scale (the zoom included).
    double UiW() const { return ratio > 0 ? fbW / ratio : viewW; }
    double UiH() const { return ratio > 0 ? fbH / ratio : viewH; }
    void LayoutFromButtons();
    TitleScreen title{TitleSees()};  // the title and its camp (TitleScreen.h)
    // The in-run HUD laid out and the rescue foot buttons (HudState.h and .cpp; painted in
    // Games/Nivo/Screens: HudPaint.cpp, RescueButtons.cpp).
    HudState hudState{HudSees()};
    // The play view (CampSession.cpp and the sim's events turned into effects in CampEvents.cpp;
    // CampDraw.cpp hands it to the painters in Games/Nivo/Screens: CampWorld.cpp, WorldUi.cpp).
    double AmbientLight() const;
    void ScatterDecor(int32_t seed);
    void SpawnParticles(int32_t kind, double x, double y, int32_t count, const ParticleParams& params);
    Objective CurrentObjective();
    std::string ObjectiveText(const std::string& name, const std::vector<UiArg>& args = {});
    void DrawWorldUI(double t, double unused);
    void LightHole(double x, double y, double radius, double strength);
    void DrawTouchStick(double t);
    // Whether this run is played by touch: the engine's touch mode, or a phone or tablet form
    // factor. Only then does the run show the stick's teaching hint and a fixed stick.
    bool TouchPlay() const;
    // Lived-in hearths cold long enough; the indices of the longest and the shortest cold.
    int32_t ColdDistrictHearths(int32_t* longest, int32_t* shortest = nullptr) const;
    // The menu frame (MenuFrame.cpp): the current screen's or card's buttons, the cards, the
    // navigation between screens and the notices.
    void ToFrame();
    void FromFrame();
    void LayoutMenus();
    bool UiCard(const std::string& name, const Menus::CardContext& ctx, double width, bool compact,
                std::vector<CardItem>& items, std::vector<Menus::UiBtn>& buttons, UiCardFlags& flags);
    void OpenHearth();
    void HearthBrowse(int32_t step);
    // The trophies and board screens on the frame's chrome: the top bar (its back button becomes
    // the first of the session's buttons; returns the bar's bottom), the frame's copy of the
    // session's buttons, and where claimed embers fly to (the ember pill).
    double LayoutMenuBar(const std::string& title);
    void MirrorLayout();
    std::pair<double, double> EmberTarget() const;
    // The fixed stick's centre and its radius B.
    void StickCentre(double& x, double& y, double& radius) const;
    // A key or pad glyph (a Vorn::Input::KeyName code) with its box's top-left at (x, y) and text
    // size `size` in the current UI space, colour 0xAABBGGRR; drawn over the frame by DrawUi.
    void QueueGlyph(int32_t glyph, double x, double y, double size, uint32_t colour);
    GlyphQueue Glyphs() {
        return [this](int32_t glyph, double x, double y, double size, uint32_t colour) { QueueGlyph(glyph, x, y, size, colour); };
    }

    // Pictures (Pictures.cpp).
    using HItem = ::Nivo::HItem;
    void DrawMedal();
    void DrawChapterArt(int chapter, double x, double y, double w, double h, double t);
    void DrawCampScene(const HItem& item, double x, double y, double w, double h, bool next);

    GameSpec spec;
    static constexpr double kStep = 1.0 / 60.0;
    void LiteCheck(double dt);
    using Rect = ScreenRect;

    // The services (Games/Nivo/Services) and the session's answers to them (ServiceAnswers.cpp).
private:
    ServiceAnswers serviceAnswers{*this};
public:
    AdService adService{serviceAnswers, completions};
    ReminderService reminderService{serviceAnswers, completions, save};

    // Feats, trophies and the board, as parts of their own (Feats.h, TrophiesScreen.h,
    // Leaderboard.h).
    Feats feats{serviceAnswers};
    TrophiesScreen trophies{TrophiesSees()};
    Leaderboard leaderboard{serviceAnswers};

    // Flying embers (Pictures.cpp).
    void DrawFlyingEmbers(double dt);
    bool ResultDoubled() const { return endCard.shown && doubledAtRun == save.runs; }

    // The settings screen and the display trial (SettingsScreen.h); the frame's start ends a trial past its time.
    SettingsScreen settingsScreen{SettingsSees()};
    void BeginFrame(double now) override;

    // The chapters screen, which steps the pick, and the hearth screen with its detail sheet.
    ChaptersScreen chaptersScreen{ChaptersSees()};
    HearthScreen hearth{HearthSees()};

    // The drivers that play the session from outside (Games/Nivo/Automation), made with the
    // session by the maker the game's entry sets; none without one.
    static std::function<std::unique_ptr<SessionDriver>(Session&)>& DriverMaker();
    void VerifyTour(int tourKind, int frames, int flagACount, int flagBCount) override;

private:
    std::unique_ptr<SessionDriver> driver;  // reached through DriversOf (Automation/Drivers.h)
    // What only the session itself touches. The answers to the rescue games, the scripts' gate,
    // the services, the feats and the board hold the session.
    friend class BonusAnswers;
    friend class ScriptAnswers;
    friend class ServiceAnswers;
    // The drivers that play the session from outside (Games/Nivo/Automation) read and set its
    // state as a player's hands and eyes would; tests and benches reach it through Probe
    // (SessionTestProbe.h), which product code never includes.
    friend class CaptureDriver;
    friend class CheckDriver;
    friend Drivers& DriversOf(Session& session);
    friend SessionState& Probe(Session& session);
    friend const SessionState& Probe(const Session& session);
    // What each part sees of the session (PartViews.cpp).
    ScreenKit KitSees();
    SettingsSessionView SettingsSees();
    TitleSessionView TitleSees();
    ChaptersSessionView ChaptersSees();
    ScrollLayer LayerSees();
    TrophiesSessionView TrophiesSees();
    HudSessionView HudSees();
    HearthSessionView HearthSees();
    // A card on the scrolled layer shown: the focus, press, hover, scroll and drag let go.
    void ShowLayerCard(const std::string& name);
    // The session's own state, which no part's view names.
    bool rescueZoom = false;
    double rescueZoomT = 0;
    int32_t rescueIndex = -1;
    bool hearthOutShown = false;
    int32_t stolenLogs = -1;
    double boatTime = -1;
    bool guardBanner = false;
    int32_t seedOverride = 0;
    bool fixedFrames = false;  // automation: 1/60 s a frame
    std::set<std::string> shownErrors;
    bool lookOn = false;  // nivo.look or nivo.at hold the camera's look point
    double lookX = 0, lookY = 0;
    int32_t testToasts = 0;
    double testToastsAt = 0;
    double dprOverride = 0;
    bool boatOnce = false, boonOnce = false;
    std::string reportPath;
    int32_t shotEvery = 0;
    std::string shotDir = ".";
    std::string audioRecord;
    bool setFocus = false;
    bool scrollDrag = false, scrollMoved = false;
    bool debugWindow = false;
    bool statsSent = false;
    int32_t returnMode = 0;
    RunCarry carry;
    int32_t goalShown = -1;
    std::string saveError;
    int32_t reviewAsked = 0;
    bool runCounted = false;
    bool compact = false;
    bool touchStickRight = false;
    bool skipNextTap = false;
    int32_t boughtClock = -1;
    bool actRequest = false;
    int32_t resultEmbers = 0;
    int32_t endSeenFrame = -1;  // a bot run: the frame its end card first showed
    bool rescuesOff = false;  // the player's choice: no rescue games in runs
    int32_t doubledAtRun = -1;  // the save's run count when the result's embers were doubled
    std::vector<std::string> storeLines;  // what the store and review primitives did, for reports

    // The simulation's events (CampEvents.cpp): each shown by its kind's family; false for a
    // kind of another family.
    bool ShowWorkEvent(const SimEvent& e, bool run);
    bool ShowNightEvent(const SimEvent& e, bool run);
    bool ShowThreatEvent(const SimEvent& e, bool run);
    bool ShowVolcanoEvent(const SimEvent& e, bool run);
    void EventCue(const char* name, const CueParams& p = CueParams{});
    void RaiseShake(double strength);
    std::string EventText(const std::string& key, std::vector<UiArg> args);
};

}  // namespace Nivo
