#pragma once
// The kitchen game's session: it owns the shift's data, the kitchen simulation, the renderer,
// the sound device, the campaign profile and the local seats, and the frame loop drives it
// through its IGame slots.
//
//   Session(audio, spec, saveFile)   loads sounds, campaign, data, shaders, art and the first kitchen
//   StartShift / FinishShift         one shift of the campaign (or an automatic one in hidden runs)
//   HandleKeys / PollSeats / Update  keys, devices, the 120-tick-a-second kitchen and its feedback
//   Render                           the current screen's 3D view
//
// Main thread only, with the OpenGL context current for construction and destruction.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"
#include "Engine/Audio/Device.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Online/DiscordPayload.h"
#include "Engine/Online/ReleaseNotice.h"
#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Data/Sound/FeedbackPlayer.h"
#include "Games/Tamsek/Menus/Cheats.h"
#include "Games/Tamsek/Menus/CloseUps.h"
#include "Games/Tamsek/Menus/LayoutEditor.h"
#include "Games/Tamsek/Menus/Network.h"
#include "Games/Tamsek/Menus/PointerPlay.h"
#include "Games/Tamsek/Menus/ReadyRoom.h"
#include "Games/Tamsek/Menus/ScreenRouter.h"
#include "Games/Tamsek/Menus/Settings.h"
#include "Games/Tamsek/Menus/Title.h"
#include "Games/Tamsek/Menus/TouchControls.h"
#include "Games/Tamsek/Play/PlayHudScreen.h"
#include "Games/Tamsek/Play/ResultsScreen.h"
#include "Games/Tamsek/Play/ShopScreen.h"
#include "Games/Tamsek/Rendering/Renderer.h"
#include "Games/Tamsek/Story/Campaign.h"
#include "Games/Tamsek/Menus/Screen.h"
#include "Games/Tamsek/Session/OnlineRoom.h"
#include "Games/Tamsek/Session/Presence.h"
#include "Games/Tamsek/Session/Seats.h"
#include "Games/Tamsek/Session/StoryPlayer.h"
#include "Games/Tamsek/Session/StudioFields.h"
#include "Games/Tamsek/Session/Tour.h"
#include "Games/Tamsek/Session/TrophyWatch.h"
#include "Games/Tamsek/Simulation/Feedback/CueObserver.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenFeedback.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenHearing.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek::UI {
class Canvas;
}

namespace Tamsek {

// The shifts a game folder offers: "shifts/<file>" for every .lua file of Scripts/shifts whose
// name does not begin with ".", sorted byte-wise. A missing folder gives none.
std::vector<std::string> ListShiftFiles(const std::filesystem::path& shiftsFolder);

struct CursorSpots {
    float arrowX = 4.5f, arrowY = 4.5f;
    float handX = 25.5f, handY = 4.5f;
};
// Records of a word and two numbers; "hand" sets the hand, any other word the arrow. Reading
// stops at the first record that fails; a missing file keeps the defaults.
CursorSpots ReadCursorSpots(const std::filesystem::path& file);

// The local sous chefs of seats 1 to 7.
extern const std::array<const char*, 7> kSousChefNames;

// The online room's and the presence's fields are bases, so they read as the session's own.
class Session : public IGame, public OnlineRoom, public PresenceLink {
public:
    struct Toast {
        std::string text;
        float seconds = 0;
    };

    Session(bool audio, Vorn::Games::GameSpec spec, const std::string& saveFile);
    ~Session() override;

    // ---- IGame slots ----
    Vorn::Settings::DisplaySettings GetDisplaySettings() override { return DisplaySettings(); }
    void BeginFrame(double now) override { DisplayTrialTimeout(now); }
    std::string TitleSuffix() override { return WindowTitleSuffix(); }
    std::string ReadyText() override { return ReadyLine(); }
    void ApplySettings(const Vorn::Settings::UserSettings& settings) override;
    Vorn::Settings::UserSettings GetSettings() override { return ReadSettings(); }
    bool IsPaused() override;
    void SetPaused(GLFWwindow* window, bool pause) override;
    void HandleKeys(GLFWwindow* window) override;
    Vorn::Input::PlayerInput ReadInput(GLFWwindow* window) override;
    Vorn::Input::PlayerInput TourInput(int kind, int frame) override { return ScriptedInput(kind, frame); }
    void Update(float dt, const Vorn::Input::PlayerInput& input, bool active) override;
    void RenderWorld(int width, int height) override { Render(width, height); }
    void DrawUi() override { DrawSheets(); }
    void DrawMenus(GLFWwindow* window, const std::string& saveError) override { DrawPause(window, saveError); }
    void DrawDebugRows() override { DebugRows(); }
    void OnFrameTime(float frameMs) override { CountFrame(); }
    bool CapturesMouse() override { return false; }
    void ReportRun() override { RunReport(); }
    void VerifyTour(int kind, int frames, int flagA, int flagB) override { TourVerdict(kind, frames, flagA, flagB); }
    void OnSuspend() override { Suspend(); }
    void OnResume() override { Resume(); }
    std::string TakeScreenshotPath() override;
    const Vorn::Post::PostEffects* GetPostEffects() override { return PaletteEffects(); }

    // ---- engine-facing operations ----
    Vorn::Settings::DisplaySettings DisplaySettings() const;
    void DisplayTrialTimeout(double now);
    std::string WindowTitleSuffix() const;
    std::string ReadyLine() const;
    Vorn::Settings::UserSettings ReadSettings() const;
    const Vorn::Post::PostEffects* PaletteEffects() const;
    void OpenSettings();
    void ApplySettingsNow(double now);
    void KeepDisplaySettings();
    void CancelDisplayTrial();
    void CloseSettings();
    bool ResetProgress();
    void SetPalette(int index);
    // The main renderer's static kitchen from the data set and the Sim's layout.
    void RebuildKitchen();

    // ---- shifts ----
    void StartShift();
    void FinishShift();
    void SeatPeers();
    void OfferRevive();
    std::vector<int32_t> ShiftUpgrades() const;
    std::vector<int32_t> OwnedUpgradeIndices() const;
    bool HouseUnlocked(const UpgradeDef& upgrade);
    static std::string RestaurantName(const UpgradeDef& upgrade);
    void AddToast(const std::string& text, float seconds);
    static int ForcedCrew();
    // Reads TAMSEK_PLAYERS's value as ForcedCrew does (nothing: 0).
    static int CrewFromText(const char* value);
    // Saves the profile; a failure is reported on standard error and in a toast, and the profile
    // in memory stays as it is. Returns the save's result.
    bool SaveProfile();

    // ---- seats ----
    Vorn::Input::PlayerInput PollSeats();
    void JoinSeat();
    void OnPadLost();
    void OnPadBack(int device);
    void AssignedSeatMask();
    int KeyboardChefSeat() const;
    int ClientSlot() const;
    void UpdateEmoteWheel();
    void ResetLocalInput();

    // ---- frame ----
    void Render(int width, int height);
    void CountFrame() { ++frameCounter; }
    void Suspend();
    void Resume();
    void TouchSuspend();
    void TouchResume();
    void NextIntroTip();
    // The session's hold on the interface kit (SessionInterface.cpp): its art and
    // control records at start and end, and what it is handed when settings, palette or frame change.
    void StartInterface();
    void StopInterface();
    void SetInterfaceLanguage();
    void SetInterfacePalette(const Palette& palette);
    void PlayMenuSounds();
    void ShareSafeArea();
    void IncidentToasts();
    // The interface pass: a picture sheet when a fixture asks for one (Games/Tamsek/Menus/Sheets.h),
    // else the screen and the trophy toast.
    void DrawSheets();

    // ---- screen dispatcher (Games/Tamsek/Menus) ----
    // One screen a frame, routed to the Studio, the invite dialog or the settings when they own
    // it, with the fade into and out of the full-page menus.
    void DrawScreen();
    void TrackScreenChange();
    void DrawScreenHeader(UI::Canvas& canvas, const std::string& title, const std::string& subtitle);
    void DebugRows();
    // The screens (each opens its own "##tamsek_" window).
    void DrawTitle();
    void DrawLobby();
    void DrawPlay();
    void DrawResults();
    void DrawShop();
    void DrawHelp();
    void DrawLayoutEditor();
    void DrawChefCreator();
    void DrawNetwork();
    void DrawReadyRoom();
    void DrawTestKitchen();
    void DrawStory(bool preview);
    void DrawCredits();
    void DrawTrophies();
    void DrawDiscordInvite();
    void DrawCheats();
    // Settings, pause and the online rooms (Session/SessionSettings.cpp, SessionReadyRoom.cpp,
    // MenuScreens.cpp; the screens in Games/Tamsek/Menus/Pause.h, Network.h, DiscordInvite.h).
    void DrawPause(GLFWwindow* window, const std::string& saveError);
    void DrawSettings(GLFWwindow* window, const std::string& saveError);
    int SettingRow(UI::Canvas& canvas, const std::string& id, const std::string& label, const std::string& hint,
                   float y, const std::string& value, bool enabled);
    // The ready room's day page and the day preview (the screens in Games/Tamsek/Menus/ReadyRoom.h).
    void DrawRoomDays();
    // The room's day: only ever one of the session's own shift files, else empty.
    std::string RoomShift() const;
    std::string SelectedShift() const;
    // Builds or keeps the preview of a day; true when one stands.
    bool PreviewDay(const std::string& path);
    void FocusCurrentDay();
    std::string DayTitle(const std::string& path, const DataSet& day) const;
    std::string DayDetails(const DataSet& day) const;
    // Title, lobby, chef creator, help, test kitchen and cheats (Games/Tamsek/Menus; the lobby's Lobby.h).
    // A title card's act ("multiplayer", "trophies", "chef", "settings", "credits", "help").
    void TitleEntry(const std::string& id);
    void DrawDayTags(const UI::Canvas& canvas, const DataSet& day, float cx, float y, float size, float maxWidth);
    // A count and its star: the shop's prices and the planner's stars to spend.
    void ShopRow(const UI::Canvas& canvas, float x, float y, int count, float size, uint32_t colour) const;
    // A single chef on the device in use plays the tutorial shift.
    void StartHelpTutorial();
    // The test kitchen: a developer chooses a practice lesson; a host takes the crew along.
    void OpenTestKitchen();
    void StartLesson();
    std::string LessonText() const;
    // The table upgrades a table lesson lends.
    std::vector<int32_t> PatioProps() const;
    // One row of the cheats window, by its control id ("admit", "pots", "heartm" ...).
    void CheatAction(const std::string& id);

    // ---- --ui-screen fixtures: one screen in a prepared state; unknown names throw ----
    void ApplyUiScreen(const std::string& name);
    void FixtureSoloSeat();
    void FixtureQuickShift();
    void FixtureBusyKitchen();
    void FixtureStandAt(int32_t seat, int32_t station);
    bool FixtureBatch(int32_t seat, int32_t station, int32_t cuts);
    void GiveRoll(int32_t seat, bool withFul);

    // ---- chef profile, title entries and the service window ----
    // The saved chef's name without control characters, ";" and "=", at most 24 bytes cut on a
    // UTF-8 character boundary; "Chef" when nothing is left.
    static std::string CleanChefName(const std::string& name);
    Chef LocalChef() const;
    void ApplyChefProfile();
    void PlayFromTitle();
    void OpenNetwork();
    void OpenWindow(float dt);

    // ---- layout editor ----
    void LoadShift(const std::string& path);
    void EnterArrange();
    void ApplyLayoutPreview(float x, float z);
    void PushLayoutToSim();
    void SaveLayout();
    void EndArrange(bool keep);
    // The editor screen's input (Session/SessionLayoutEditor.cpp; the screen in
    // Games/Tamsek/Menus/LayoutEditor.h); true when it closed the editor.
    bool LayoutEditorInput();
    LayoutEditorView LayoutView();

    // ---- hands-on close-ups (Session/SessionHandsOn.cpp; the close-ups in Games/Tamsek/Menus/CloseUps.h) ----
    HandsOn::CloseUpsView HandsOnView() const;
    void AssignHandsOnSlots();
    bool CanPlayHandsOn() const;
    void HandsOnPointer(bool enabled);
    void DrawHandsOnPanels(const UI::DesignFit& surface);
    void MinigamePrompt(const UI::DesignFit& surface);

    // ---- pointer and touch play (Session/SessionPointer.cpp, SessionTouch.cpp; the walk, the route
    // grid and the touch painters in Games/Tamsek/Menus/PointerPlay.h, Pointer.h, TouchControls.h) ----
    using TouchLayoutRects = Tamsek::TouchLayoutRects;
    PointerPlayView PointerView() const;
    bool IsTouchMode() const;
    void ReadTouchControls(bool inputEnabled);
    void DrawTouchControls();
    TouchLayoutRects TouchLayout() const;
    Tamsek::PointerPick PointerPick(Point pointer) const;
    bool PointerPath(Point a, Point b) const;
    std::vector<Point> PointerRoute(Point from, Point to) const;
    bool SetPointerTarget(const Tamsek::PointerPick& pick, bool leftHand);
    bool PointerTargetAllowed(const Chef& chef) const;
    void PointerClick(bool inputEnabled);
    void PointerPress(const Tamsek::PointerPick& pick, Point pointer, float scale, float dt, bool down);
    void PointerMove(float dt);
    void DrawPointerMarks(const UI::Canvas& canvas);
    void DrawGroundRing(const UI::Canvas& canvas, Point centre, float size, uint32_t colour) const;

    // ---- neighbours the session calls (the screens, story, Studio and rooms fill them) ----
    // The story (Session/StoryPlayer.h, StoryPlayer.cpp, StoryRender.cpp, CreditsDraw.cpp): scenes staged in
    // their kitchens, their voice lines, the story and credits screens and their 3D backdrop.
    bool StartStory(const std::string& scene, Screen returnTo, bool record = true);
    void FinishStory();
    void UpdateStory(float dt);
    void LoadStoryScene(const std::string& path);
    static const std::vector<std::string>& StoryLines();
    float PlayStoryLine(const std::string& id);
    void RenderStory(int width, int height, UI::Rect& viewport);
    void BuildStoryActors(Builder& builder);
    static void AddTeaCup(Builder& builder, const glm::vec3& at);
    void LoadCredits();
    void OpenCredits(Screen returnTo, bool keepScene);
    // The seat block of a new session: no devices seen, keyboard prompts.
    static SeatMap InitInput() { return SeatMap(); }

    // ---- days (Session/SessionDays.cpp) ----
    std::vector<std::string> PlayableShifts() const;
    bool ShiftUnlocked(const std::string& path) const;
    int ShiftStars(const std::string& id) const;
    int CampaignStarTotal() const;
    const DataSet& ShiftData(const std::string& path);
    std::vector<std::string> NewOnDay(const std::string& path);

    // ---- trophies (Session/SessionTrophies.cpp; the cabinet in Games/Tamsek/Menus/TrophyCabinet.h) ----
    void UnlockTrophy(const AchievementDef& achievement);
    void CheckTrophiesOfKind(const std::string& kind, const std::string& key, int value);
    void AddTrophyCount(const std::string& key, int n);
    bool OwnsAllUpgrades() const;
    void CheckProgressTrophies();
    void CheckShiftTrophies();
    void CheckEventTrophies();
    void DrawTrophyToast();
    void TrophyArt(const UI::Canvas& canvas, const std::string& icon, float x, float y, float size, bool unlocked,
                   const std::string& goalText) const;

    // ---- pictures of the play screens (Session/TrophiesDraw.cpp; the painters in Games/Tamsek/UI/CardPictures.h) ----
    void StepArt(const UI::Canvas& canvas, int step, float x, float y, float size) const;
    void UpgradeArt(const UI::Canvas& canvas, const std::string& id, float x, float y, float size, bool badge) const;

    // ---- results and shop (Session/ResultsDraw.cpp, ShopDraw.cpp, ResultsShop.h; screens in Games/Tamsek/Play) ----
    void StartResultsFeel(const ResultsTimeline& timeline, float time, bool goals, bool failed, bool tutorial);
    static std::string MoneyText(int32_t amount);
    // ---- the play HUD (Session/PlayHudDraw.cpp; the screen in Games/Tamsek/Play/PlayHudScreen.h) ----
    void WatchReviveAd();
    void OnReviveOutcome(int outcome);

    // ---- the Studio (SessionStudio.cpp, SessionStudioPatch.cpp, SessionStudioPanel.cpp) ----
    // Each operation throws std::exception with the Studio's error text; none of them changes
    // the data set, the Sim or the applied sources when it throws.
    void OpenStudio();
    void RestoreStudioSnapshot();
    void StudioApply();
    void StudioReloadLua();
    void StudioPlayPreview();
    void StudioStop();
    void StudioStep();
    void StudioTrigger(const std::string& id);
    void StudioKey();  // F9
    void SetPreviewChefs(int32_t chefs);
    void SetAllStations(bool on);
    void SetPreviewLevel(const std::string& path);
    void StudioLoadScene(const std::string& path, float time);
    // Object edits: rewrite one collection of the authored kitchen as an inspector patch line
    // of its source script, then apply.
    void StudioTransform(const Vorn::Editor::Entity& entity);
    void StudioRemove(const std::string& id);
    void StudioCreate(const std::string& kind);
    using KitchenPatch = std::function<void(sol::state_view, sol::object&)>;
    void PatchKitchen(const std::string& collection, const KitchenPatch& patch);
    // The authored table of the current kitchen, run from its source with the drafts installed.
    sol::table AuthoredKitchen(sol::state& lua) const;
    // This frame's Bridge, and the Studio drawn with it.
    Vorn::Editor::Bridge BuildStudioBridge();
    std::vector<Vorn::Editor::Entity> StudioEntities() const;
    void StudioUI();

    // ---- online rooms (their fields in Session/OnlineRoom.h) ----
    void OpenRoom();
    void HostRoom(bool relay);
    void JoinRoom();
    void LeaveRoom();
    bool ChooseRoomLevel(int32_t index);
    void NextRoomLevel();
    void SetHandsOn(bool on);
    void OpenShop(Screen returnTo);
    bool AllReady() const;
    void StartWhenReady();
    void UpdateRoomRoster(float dt);
    void TickOnline(float dt);
    bool CheckHostLevel(const std::string& path);
    void ApplyHostShift();
    void TrimRemoteHistory();
    void SmoothRemoteChefs(float dt);
    void ReleaseHeldButtons();
    // Builds a host and a guest session, walks both chefs over loopback and measures how smoothly
    // each is seen; throws "Tamsek online check: " + the reason when it fails.
    void RunOnlineCheck();

    // ---- presence (its fields in Session/Presence.h) ----
    PresenceActivity BuildPresence() const;
    void PublishPresence();
    void TakeInvites(const std::string& secret);
    void AcceptInvite(uint32_t code);
    void DismissInvite();
    uint32_t CurrentRoomCode() const;

    // ---- scripted tours, their verdicts, the run report and the layout JSON ----
    Vorn::Input::PlayerInput ScriptedInput(int kind, int frame);
    void PlanTour();
    void ResetPlayerSlots();
    int32_t StationByName(const std::string& id) const;
    TourRoute RecipePlan(const std::string& recipe, int32_t mods) const;
    TourRoute ReplanRoute(int32_t chef, std::string& recipe) const;
    static const std::vector<std::string>& LessonShifts();
    void TourVerdict(int kind, int frames, int flagA, int flagB);
    void RunReport();
    void LayoutJson(const std::string& file);
    std::string LayoutJsonText();

    // Draws the kitchen of a Sim into a window rectangle (x, y, width, height from the top left)
    // through the renderer's frame pass.
    void DrawKitchen(Renderer& renderer, const DataSet& dataSet, const Kitchen& kitchen, const Sim& kitchenSim,
                     int width, int height, float step, const UI::Rect& viewport);

    // ---- state, in set-up order ----
    Vorn::Games::GameSpec spec;
    DataSet data;
    std::unique_ptr<Sim> sim;
    Renderer renderer;
    BrandArt brandArt;
    SeatMap seats;
    Vorn::Audio::Device sound;
    FeedbackSession feedbackSession;
    FeedbackPlayer feedback{sound, feedbackSession};
    CueObserver cues;  // lesson steps and hands-on cues of the kitchen the player hears
    FeelSession feelSession;
    KitchenFeedback feel{feelSession, data, &sound};
    CampaignProfile profile;
    std::filesystem::path savePath;

    Screen screen = Screen::Title;
    bool paused = false;
    float screenTime = 0;
    float sensitivity = 0.1f;
    int32_t localCrew = 1;
    bool handsOnPlay = true;
    std::vector<Toast> toasts;
    std::string shiftPath;
    std::vector<std::string> shiftList;
    int32_t shiftIndex = 0;
    int32_t paletteIndex = 0;

    SettingsScreen settings;

    float ambienceVolume = 0.65f, musicVolume = 0.45f;
    float viewZoom = 1.12f, viewTilt = 1.0f;
    bool reducedEffects = false;
    float screenShake = 1.0f;
    int32_t language = 0;

    UpdateChecker updates;

    std::string pendingUiScreen;
    float transitionSeconds = -1.0f;
    AudioRecorder recorder;
    // Events for the sound front (5: an upgrade bought), kept only while the device plays or a
    // recording is made; an event that finds the ring full is dropped.
    static constexpr int32_t kSoundBought = 5;
    static constexpr size_t kSoundEventRing = 64;
    std::deque<int32_t> soundEvents;
    void PostSoundEvent(int32_t event);

    // shift flow
    bool campaignPlay = false;
    bool quickStart = false;
    int32_t tourKind = 0;
    uint64_t runCounter = 0;
    uint64_t lastRunSeed = 0;
    int32_t introTip = -1;
    int32_t reviveState = 0;
    bool revived = false;
    float bannerTimer = 0;
    float timeScale = 1.0f;
    struct ShiftSummary {
        std::string id, name, house;
    };
    std::unordered_map<std::string, ShiftSummary> shiftSummaries;
    StoryPlayer story;  // the staged scene, its clock and the credits

    // seats and keys
    bool padLostPause = false;
    int32_t lostPadSeat = -1;
    bool backspaceWasDown = false;
    bool recipeBook = false;
    int32_t recipePage = 0;
    bool allOrders = false;
    bool cheatsOpen = false;
    CheatsPanel cheatsPanel;
    int32_t selectedLesson = 0;
    bool emoteOpen = false;
    int32_t emoteSector = -1;
    int32_t emoteRequest = 0;
    std::array<uint32_t, kPadSlots> padHeldUi{}, padNewUi{};
    uint32_t padNewAny = 0;
    bool gameplayWasAllowed = false;
    int32_t dayPage = 0;
    bool dayPageByPad = false;
    bool autoStart = false;
    bool dropPadPings = false;
    uint16_t padNavMask = 0xFFFF;
    bool keyboardNav = true;
    uint64_t navKeyCount = 0;
    bool navFresh = false;  // a device acted since the menus last looked
    Vorn::Editor::Studio studio;
    StudioFields studioState;  // what the session keeps beside the Studio

    // frame
    float clock = 0;
    float lastStep = 0;
    float accumulator = 0;
    float snapshotTimer = 0;
    uint32_t screenKey = 0;
    float screenKeyTime = -100;
    uint32_t widgetSounds = 0;  // raised by the menu widgets: 1 hover moved, 2 press, 4 main press
    std::vector<int64_t> cueCooldowns;
    int32_t frameCounter = 0;
    std::atomic<bool> soundSuspended{false};
    float hitFlash = 0;
    float voiceBusy = 0;
    int32_t ticksLastFrame = 0;  // kitchen ticks run by the last Update
    std::vector<SimEvent>* eventLog = nullptr;  // when set, every handled kitchen event is copied here
    float windowCountdown = 0;

    // --ui-screen fixtures
    bool fixtureLive = false;  // feedback animations play instead of being skipped
    Screen chefReturn = Screen::Title;
    float chefTurn = 0;
    int32_t trophySheetPage = -1;
    bool foodSheet = false;
    bool keyArt = false;

    // layout editor
    Screen arrangeReturn = Screen::Lobby;
    LayoutEditor layoutEditor;

    // hands-on close-ups
    HandsOn::CloseUps closeUps;
    UI::Rect safeRect;
    bool compact = false;

    // pointer and touch play
    PointerPlay pointer;
    uint8_t pointerButtons = 0;    // mouse buttons held this frame (1 left, 2 right); the editor's too
    UI::PixelRect orderStripRect;  // the order strip's last rectangle in pixels, kept by the HUD
    // play HUD, results and shop
    bool reviveSpent = false;
    PlayHud playHud;
    ResultsScreen results;
    ShopScreen shop;
    Screen shopReturn = Screen::Lobby;

    // menu screens
    TitleScreen titleScreen;
    NetworkScreen network;

    // screen dispatcher
    ScreenRouter router;
    bool uiScreenFixture = false;  // a --ui-screen fixture is shown (fixtureLive: a "-live" one)
    bool inviteHelp = false;       // the Discord invite help is asked for

    // days and trophies
    std::unordered_map<std::string, DataSet> dayCache;
    DayPreviewer dayPreviewer;
    ReadyRoomScreen readyRoom;
    TrophyWatch trophies;  // new trophies' toasts and what the event trophies last saw

    // scripted tours
    std::array<TourDriver, kSeats> drivers;
    TourStats tourStats;
    int32_t tourFrame = 0;
    TouchTour touch;
};

}  // namespace Tamsek
