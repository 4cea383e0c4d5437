#pragma once
// Nivo::Session: the winter camp game as the shell's IGame. One object runs the title camp, the
// runs, the cards over them, sound, reports and the automation options.
//
//   Session.cpp        construction, options, IGame slots, suspend and resume, the comeback check
//   SessionFrame.cpp   Update, the fixed step, the ambience, RenderWorld's order
//   SessionReport.cpp  the run report line, the end summary and the trace lines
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
#include "Games/Nivo/Data/Progress.h"
#include "Games/Nivo/Data/RunConfig.h"
#include "Games/Nivo/Screens/Pictures.h"
#include "Games/Nivo/Session/Sound.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

namespace Lua {
struct Tables;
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
        int32_t games = 0, won = 0, lost = 0, retries = 0, insta = 0, baths = 0, bathEmbers = 0;
    } rescues;
    struct AdTally {
        int32_t shown = 0, rewarded = 0, closed = 0;
    } ads;
};

// Text escaped for a JSON string.
std::string JsonEscape(const std::string& text);
// A number for JSON: null when it is not finite.
std::string JsonNumber(double value);

}  // namespace Nivo
