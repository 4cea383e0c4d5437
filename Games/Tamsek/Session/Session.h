#pragma once
// The kitchen game's session: it owns the shift's data, the kitchen simulation, the renderer,
// the sound device, the campaign profile and the local seats, and the frame loop drives it
// through the engine slots it owns (`slots`, Session/SessionSlots.h).
//
//   Session(audio, spec, saveFile)   loads sounds, campaign, data, shaders, art and the first kitchen
//   StartShift / FinishShift         one shift of the campaign (or an automatic one in hidden runs)
//   HandleKeys / PollSeats / Update  keys, devices, the 120-tick-a-second kitchen and its feedback
//   Render                           the current screen's 3D view
//
// Main thread only, with the OpenGL context current for construction and destruction.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/Audio/Device.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Online/ReleaseNotice.h"
#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Data/Sound/FeedbackPlayer.h"
#include "Games/Tamsek/Menus/Cheats.h"
#include "Games/Tamsek/Menus/ChefCreator.h"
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
#include "Games/Tamsek/Session/ChefProfile.h"
#include "Games/Tamsek/Session/FrameState.h"
#include "Games/Tamsek/Session/OnlineRoom.h"
#include "Games/Tamsek/Session/Presence.h"
#include "Games/Tamsek/Session/RoomAnswers.h"
#include "Games/Tamsek/Session/Seats.h"
#include "Games/Tamsek/Session/SessionSlots.h"
#include "Games/Tamsek/Session/SettingValues.h"
#include "Games/Tamsek/Session/ShiftFlow.h"
#include "Games/Tamsek/Session/StoryPlayer.h"
#include "Games/Tamsek/Session/StudioFields.h"
#include "Games/Tamsek/Session/Tour.h"
#include "Games/Tamsek/Session/TrophyWatch.h"
#include "Games/Tamsek/Session/UiFixture.h"
#include "Games/Tamsek/Simulation/Feedback/CueObserver.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenFeedback.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenHearing.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek::UI {
class Canvas;
}

namespace Tamsek {

class Session {
public:
    Session(bool audio, Vorn::Games::GameSpec spec, const std::string& saveFile);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ---- the work of the engine slots of the same names (each slot hands on: Session/SessionSlots.h) ----
    void ApplySettings(const Vorn::Settings::UserSettings& settings);
    bool IsPaused();
    void SetPaused(GLFWwindow* window, bool pause);
    void HandleKeys(GLFWwindow* window);
    Vorn::Input::PlayerInput ReadInput(GLFWwindow* window);
    void Update(float dt, const Vorn::Input::PlayerInput& input, bool active);
    std::string TakeScreenshotPath();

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

    // ---- shifts ----
    void StartShift();
    void FinishShift();
    void OfferRevive();
    std::vector<int32_t> ShiftUpgrades() const;
    std::vector<int32_t> OwnedUpgradeIndices() const;
    bool HouseUnlocked(const UpgradeDef& upgrade);
    static std::string RestaurantName(const UpgradeDef& upgrade);
    void AddToast(const std::string& text, float seconds);
    static int ForcedCrew();

    // ---- seats ----
    static SeatMap InitInput();
    Vorn::Input::PlayerInput PollSeats();
    void JoinSeat();
    void OnPadLost();
    void OnPadBack(int device);
    void AssignedSeatMask();
    int KeyboardChefSeat() const;
    int ClientSlot() const;
    void UpdateEmoteWheel();

    // ---- frame ----
    void Render(int width, int height);
    void CountFrame();
    void Suspend();
    void Resume();
    void NextIntroTip();
    void IncidentToasts();
    void DrawSheets();

    // ---- screen dispatcher (Games/Tamsek/Menus) ----
    void DrawScreen();
    void DrawScreenFade();  // the fade DrawScreen asked for, in front of the game's windows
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
    // Applies the chef and leaves the creator as its pressed button does.
    void CloseChefCreator(ChefCreatorChoice choice);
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
    std::string RoomShift() const;
    std::string SelectedShift() const;
    bool PreviewDay(const std::string& path);
    void FocusCurrentDay();
    std::string DayTitle(const std::string& path, const DataSet& day) const;
    std::string DayDetails(const DataSet& day) const;
    // The lobby's day tags and the star row it shares with the shop (Games/Tamsek/Menus/Lobby.h).
    void DrawDayTags(const UI::Canvas& canvas, const DataSet& day, float cx, float y, float size, float maxWidth);
    void ShopRow(const UI::Canvas& canvas, float x, float y, int count, float size, uint32_t colour) const;
    // The test kitchen: a developer chooses a practice lesson; a host takes the crew along.
    void OpenTestKitchen();
    void StartLesson();
    std::string LessonText() const;
    std::vector<int32_t> PatioProps() const;

    // ---- --ui-screen fixtures: one screen in a prepared state; unknown names throw ----
    void ApplyUiScreen(const std::string& name);

    // ---- chef profile, title entries and the service window ----
    Chef LocalChef() const;
    void ApplyChefProfile();
    void PlayFromTitle();
    void OpenNetwork();
    void OpenWindow(float dt);

    // ---- layout editor (SessionArrange.cpp, SessionLayoutEditor.cpp; the screen in Menus/LayoutEditor.h) ----
    void LoadShift(const std::string& path);
    void EnterArrange();
    void ApplyLayoutPreview(float x, float z);
    void PushLayoutToSim();
    void SaveLayout();
    void EndArrange(bool keep);
    bool LayoutEditorInput();

    // ---- hands-on close-ups (Session/SessionHandsOn.cpp; the close-ups in Games/Tamsek/Menus/CloseUps.h) ----
    void AssignHandsOnSlots();
    bool CanPlayHandsOn() const;
    void HandsOnPointer(bool enabled);
    void DrawHandsOnPanels(const UI::DesignFit& surface);
    void MinigamePrompt(const UI::DesignFit& surface);

    // ---- pointer and touch play (Session/SessionPointer.cpp, SessionTouch.cpp; the walk, the route
    // grid and the touch painters in Games/Tamsek/Menus/PointerPlay.h, Pointer.h, TouchControls.h) ----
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
    void SetPreviewChefs(int32_t chefs);
    void SetAllStations(bool on);
    void SetPreviewLevel(const std::string& path);
    void StudioLoadScene(const std::string& path, float time);
    void StudioTransform(const Vorn::Editor::Entity& entity);
    void StudioRemove(const std::string& id);
    void StudioCreate(const std::string& kind);
    using KitchenPatch = std::function<void(sol::state_view, sol::object&)>;
    void PatchKitchen(const std::string& collection, const KitchenPatch& patch);
    sol::table AuthoredKitchen(sol::state& lua) const;
    void StudioUI();

    // ---- online rooms (Session/SessionRoom.cpp; the room's own state and steps in Session/OnlineRoom.h) ----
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
    void RunOnlineCheck();

    // ---- presence ----
    PresenceActivity BuildPresence() const;
    void PublishPresence();
    void TakeInvites(const std::string& secret);
    void AcceptInvite(uint32_t code);
    void DismissInvite();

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

    // ---- state, in set-up order ----
    // The engine's slots and the fields the shell reads and writes (volume, settingsOpen, display,
    // crtStrength): owned here until SessionSlots::Hold hands them, owning the session, to the shell.
    std::unique_ptr<SessionSlots> ownedSlots = std::make_unique<SessionSlots>(*this);
    SessionSlots& slots = *ownedSlots;
    OnlineRoom room;             // the online room this session hosts or joined
    RoomAnswers roomAnswers{*this};  // what the room asks of the session
    PresenceLink presenceLink;   // what the chat platform shows of it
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

    // settings, the release check, the fade and the recorder
    SettingsScreen settings;
    SettingValues settingValues;
    UpdateChecker updates;
    float transitionSeconds = -1.0f;
    float screenFade = 0;  // this frame's fade between screens, drawn after the trophy toast
    AudioRecorder recorder;
    SoundEventRing soundEvents;

    // the session's state groups, each in its own header
    ShiftFlow flow;
    StoryPlayer story;  // the staged scene, its clock and the credits
    SeatKeys seatKeys;
    FrameState loop;
    UiFixture fixture;  // the --ui-screen fixture shown, if any
    ChefCreatorState chefCreator;
    TrophyWatch trophies;  // new trophies' toasts and what the event trophies last saw
    TourState tours;       // the scripted tours
    Vorn::Editor::Studio studio;
    StudioFields studioState;  // what the session keeps beside the Studio

    // what the play HUD shares with the keys, the pointer and the close-ups
    bool recipeBook = false;
    int32_t recipePage = 0;
    bool allOrders = false;
    bool reviveSpent = false;
    UI::PixelRect orderStripRect;  // the order strip's last rectangle in pixels, kept by the HUD
    UI::Rect safeRect;             // the frame's safe area in pixels (the whole frame without one)
    bool compact = false;          // the phone layout

    // screen objects, each with its own state, drawn from a view the session fills
    CheatsPanel cheatsPanel;
    int32_t selectedLesson = 0;  // the test kitchen's lesson
    LayoutEditor layoutEditor;
    HandsOn::CloseUps closeUps;
    PointerPlay pointer;
    TitleScreen titleScreen;
    NetworkScreen network;
    PlayHud playHud;
    ResultsScreen results;
    ShopScreen shop;
    Screen shopReturn = Screen::Lobby;
    ScreenRouter router;
    DayPreviewer dayPreviewer;
    ReadyRoomScreen readyRoom;
    std::unordered_map<std::string, DataSet> dayCache;  // each day's data, read once
};

}  // namespace Tamsek
