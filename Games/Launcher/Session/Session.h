#pragma once
// The Launcher's session: the hub that runs when no game is chosen. Its screens are Lua scripts
// (Games/Launcher/Scripts, entered through main.lua) drawing on a 2D canvas; the session owns
// the game library, the canvas and the scripts, feeds the scripts time, pointer, keys and text,
// and draws nothing itself but a cleared background and, when the scripts have stopped on an
// error, the scripts-stopped screen.
//
//   Session.cpp         construction, frame, input routing, drawing, idle, tear-down
//   SessionHome.cpp     the home folder, moving a per-user library into it, the hand-over
//   SessionScripts.cpp  loading and reloading the scripts, hook calls
//   SessionDrawing.cpp  what the drawing and host functions of the scripts do
//   SessionRequests.cpp the scripts' web requests, the sign-in, restarting into a newer build
//   SessionBindings.cpp the Lua tables themselves (host, ui, net, signin, lib)
//
// Everything here runs on the main thread.
#include <atomic>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"
#include "Engine/App/Settings.h"
#include "Engine/Canvas2D/Context.h"
#include "Engine/Platform/Util.h"
#include "Engine/Scripting/Require.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Launcher/Library/GameLibrary.h"
#include "Games/Launcher/Library/TrayIcon.h"
#include "Games/Launcher/Session/SignIn.h"

namespace Launcher {

inline constexpr const char* kEngineVersion = "0.5.0";
inline constexpr const char* kPlatform = "linux-x64";
// Instructions main.lua and its modules may run while they load.
inline constexpr int kLoadBudget = 400000000;
// Instructions one hook call may run: far above a frame's drawing, low enough that a looping
// hook stops within a fraction of a second instead of freezing the window.
inline constexpr int kHookBudget = 20000000;
// Seconds of frame time between two looks at the script files.
inline constexpr double kWatchPeriod = 0.5;

// 0xRRGGBB as a canvas colour: the number clamped to 0..0xFFFFFF (NaN as 0), its fraction
// dropped; the alpha clamped to 0..1 (NaN as 0).
Vorn::Canvas2D::Rgba RgbaFromNumber(double colour, double alpha);

// A double clamped to lo..hi with NaN as 0, then truncated: safe to turn into an integer.
int32_t ClampToInt(double value, int32_t lo, int32_t hi);

// One loaded set of scripts. The module host and the state come first so that the hook
// references are released before the state closes.
struct Scripts {
    Vorn::Scripts::ModuleHost modules;
    sol::state lua;
    sol::protected_function frame, ui, pointer, key, text, stats, probe;  // text is the `char` hook
};

// One web request started by the scripts, shared with its worker. The worker writes the
// results, then sets done last; a poll reads done first.
struct Request {
    std::atomic<bool> done{false};
    bool ok = false;
    int32_t status = 0;
    std::string error;
    std::string reply;
};

// Replies of the scripts' Launcher requests stop growing here.
inline constexpr uint64_t kRequestReplyCap = 1048576;

struct WallTileKey {
    int32_t size = 0;    // pixels, 4..128
    int32_t colour = 0;  // the dot colour number
    int32_t radius = 0;  // tenths of a pixel
    auto operator<=>(const WallTileKey&) const = default;
};

// Home folder rules, apart from the session so they can be tried on any tree.
// "game.cfg" beside the program makes it packaged.
bool IsPackagedAt(const std::filesystem::path& exePath);
// The home folder for a launcher.home value (empty: not set), a program and a per-user folder.
std::filesystem::path ChooseHome(const std::string& homeValue, const std::filesystem::path& exePath,
                                 const std::filesystem::path& perUser, bool& moveRequested);
// Moves the games (and settings.txt, cache) of the old per-user folder into a new home.
void MoveLibrary(const std::filesystem::path& oldFolder, const std::filesystem::path& home);

class Session : public IGame {
public:
    // Throws with the loading error when the scripts do not load.
    Session(Vorn::Games::GameSpec spec, std::string savePath);
    ~Session() override;

    std::string TitleSuffix() override { return "Vorn Launcher"; }
    std::string ReadyText() override;
    void ApplySettings(const Vorn::Settings::UserSettings& settings) override;
    Vorn::Settings::UserSettings GetSettings() override;
    bool IsPaused() override { return false; }
    void SetPaused(GLFWwindow*, bool) override {}
    void HandleKeys(GLFWwindow* window) override;
    void Update(float dt, const Vorn::Input::PlayerInput& input, bool active) override;
    void RenderWorld(int width, int height) override;
    void DrawUi() override {}
    void DrawDebugRows() override;
    bool CapturesMouse() override { return false; }
    void ReportRun() override;
    std::string ProbeUi() override;  // the scripts' "probe": the hub's screen and its focused control
    bool IdleTick(double sinceLastFrame) override;
    std::string TakeScreenshotPath() override;
    const Vorn::Post::PostEffects* GetPostEffects() override { return nullptr; }

    // Home folder and hand-over.
    static bool IsPackaged();
    std::filesystem::path ChooseGamesFolder(const std::string& homeValue, bool& moveRequested);
    void MoveGamesFolder(const std::filesystem::path& home);
    void HandOver();

    // Scripts: LoadScripts throws with the message the player sees; ReloadScripts never throws.
    void LoadScripts();
    void ReloadScripts();
    // The global tables of a new script state.
    void Bind(sol::state& lua);

    void PointerInput();
    void KeyboardInput();
    // The pads' d-pad, A and B (GLFW's gamepad mapping) as the keys "up", "down", "left",
    // "right", "enter" and "escape"; the d-pad repeats while held. Not while a game runs: the
    // pads are the game's then.
    void PadInput(double step);

    // The hook calls, each under its own instruction budget; true when the hook ran.
    bool CallPointer(const char* kind, double x, double y);
    bool CallWheel(double x, double y, double amount);
    bool CallKey(const std::string& name);
    bool CallChar(const std::string& text);
    bool CallFrame(double step);
    bool CallIdleFrame(double seconds);
    bool CallUi();

    // What the script functions do (SessionDrawing.cpp).
    std::string ReadVersion() const;
    int LoadFont(const std::string& name);
    static void Log(const std::string& message);  // "LAUNCHER: " + message on standard output
    bool Report(const std::string& text) const;
    void SetCapture(const std::string& path);
    bool Drawing() const { return drawing_; }
    Vorn::Canvas2D::Context& Canvas() { return canvas_; }
    const std::vector<int>& Fonts() const { return fonts_; }
    void Wall(double base, double dot, double tileSize, double dotRadius);
    void Line(double x1, double y1, double x2, double y2, double width, double colour, double alpha,
              std::optional<double> dash);
    void Frame(double x, double y, double w, double h, double width, double colour, double alpha);
    double TextWidth(const std::string& text, double size, double font, double spacing);
    // The font list entry for a script's font number.
    int FontEntry(double font) const;

    // Web requests and the sign-in (SessionRequests.cpp). Ids start at 1 and are shared.
    int32_t StartRequest(const std::string& path);
    int32_t StartAccountRequest(const std::string& path, const std::string& body);
    // Null while the request runs or when the id is unknown; a finished request is handed out once.
    std::shared_ptr<Request> PollRequest(int32_t id);
    void StartSignIn();
    SignIn& SignInState() { return signIn_; }
    // Whether the installed launcher build is another program than this one (packaged only).
    bool SelfNewer();
    // Starts the installed launcher build with our game arguments and asks to quit.
    bool Restart();

    // State the tables and the tests read.
    const Vorn::Games::GameSpec& Spec() const { return spec_; }
    std::optional<std::string> Arg(const std::string& key) const;
    bool ArgSet(const std::string& key) const;
    const std::filesystem::path& Home() const { return home_; }
    const std::filesystem::path& SettingsText() const { return settingsFile_; }
    GameLibrary& Library() { return *library_; }
    TrayIcon& Tray() { return tray_; }
    Vorn::Util::ScriptLinkOpener& LinkOpener() { return linkOpener_; }  // host.open_url
    Scripts* Loaded() { return scripts_.get(); }
    const std::string& ScriptError() const { return scriptError_; }
    int LoadCount() const { return loadCount_; }
    size_t ScriptFileCount() const { return stamps_.size(); }
    double Clock() const { return clock_; }
    int CanvasWidth() const { return canvasWidth_; }
    int CanvasHeight() const { return canvasHeight_; }
    double ContentScale() const { return contentScale_; }
    bool QuitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }
    const std::map<WallTileKey, int>& WallTiles() const { return wallTiles_; }

private:
    // The one guarded way into a hook (defined and used in SessionScripts.cpp).
    template <class... A>
    bool CallHook(const sol::protected_function& hook, A&&... args);
    void HookFailed(const std::string& raw);
    void DrawStoppedScreen();
    void MakePendingWallTile();

    Vorn::Games::GameSpec spec_;
    Vorn::Util::ScriptLinkOpener linkOpener_;
    Vorn::Settings::UserSettings settings_;
    Vorn::Canvas2D::Context canvas_;
    std::vector<int> fonts_;
    std::map<WallTileKey, int> wallTiles_;
    WallTileKey pendingTile_;
    bool patternsWarmed_ = false;
    bool tilePending_ = false;
    std::vector<Vorn::Scripts::FileStamp> stamps_;
    double reloadTimer_ = 0;
    int loadCount_ = 0;
    std::string scriptError_;
    int canvasWidth_ = 1, canvasHeight_ = 1;
    double contentScale_ = 1;
    double clock_ = 0;
    uint32_t padHeld_ = 0;     // the pad buttons held in the last routed frame
    double padRepeat_ = 0;     // seconds until a held d-pad direction repeats
    bool pointerHeld_ = false;
    double pointerX_ = 0, pointerY_ = 0;
    std::string capturePath_;
    bool drawing_ = false;
    bool quit_ = false;
    std::filesystem::path home_;
    std::filesystem::path settingsFile_;
    TrayIcon tray_;
    std::unique_ptr<GameLibrary> library_;
    std::map<int32_t, std::shared_ptr<Request>> requests_;
    int32_t nextRequest_ = 1;
    SignIn signIn_;
    // Last, so the scripts go first at tear-down (they may hold nothing of the others).
    std::unique_ptr<Scripts> scripts_;
};

// The live session, for the raw drawing functions.
extern Session* CurrentSession;

}  // namespace Launcher
