#pragma once
// The delivery game's session. Nearly all of the game is Lua: the session owns the script state
// and the engine objects the scripts drive, loads the scripts through main.lua under a budget,
// reloads them when a watched file changes, feeds them keys, pointer and pad in a fixed order
// and shows a crash card with a crash report when a script fails.
//
//   ScriptHost                     one loaded script set: its state and the six hooks
//   Session                        the IGame session (Session.cpp: construction, loading, actions;
//                                  SessionFrame.cpp: the slots; CrashScreen.cpp: the card;
//                                  HookCalls.cpp: the hook calls; Services.cpp: what entries call)
//   Bind (Bind.cpp)                the six script tables, filled by HostTable.cpp, UiTable.cpp, ...
//   SavePathFor                    where the save goes when no save file is given
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"
#include "Engine/Assets/Package.h"
#include "Engine/Canvas2D/Context.h"
#include "Engine/Online/Crash.h"
#include "Engine/Online/OnlineTable.h"
#include "Engine/Scripting/Require.h"
#include "Engine/Platform/Util.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Ferrant/Render/Renderer.h"
#include "Games/Ferrant/Sound/Music.h"
#include "Games/Ferrant/Online/RoomClient.h"

namespace Vorn::Audio {
class Device;
}

namespace Ferrant {

class HookWatch;
class SaveWriter;
class Presence;

inline constexpr const char* kVersion = "0.5.0";
inline constexpr const char* kFallbackGameVersion = "0.1.0";
// Instructions main.lua may run while it loads, and each hook call afterwards (far above a
// busy frame, so only a runaway loop meets it).
inline constexpr int kLoadBudget = 400000000;
inline constexpr int kHookBudget = 50000000;
// A hook call is counted only once it has run this long (HookWatch.h).
inline constexpr int kHookGraceMs = 100;
// Steps the library loops of one hook call may take (pattern matching above all, which runs
// where no count hook fires): about as long as the grace, far above what a frame matches.
inline constexpr int kHookLibraryBudget = 10000000;

struct ScriptHost {
    Vorn::Scripts::ModuleHost modules;  // scripts folder, files read, content package, sources only
    sol::state lua;
    // The game table's hooks; frame, draw and ui are always set.
    sol::protected_function frame, draw, ui, pointer, key, stats;
};

struct CrashButton {
    std::string action;
    double x = 0, y = 0, width = 0, height = 0;
    bool Contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// A picture of the interface canvas: its canvas image (-1 when it could not be loaded) and size.
struct UiImageEntry {
    int image = -1;
    int width = 0, height = 0;
};

struct FrameTimes {
    double before = 0, update = 0, draw = 0, ui = 0, saves = 0, music = 0, input = 0, lua = 0;  // ms
    double lastEnd = 0;     // steady ms at the end of the last frame, 0 before the first
    double luaKbStart = 0;  // Lua memory when the update began
};

class Session : public IGame {
public:
    Session(bool audio, Vorn::Games::GameSpec spec, const std::string& saveFile);
    ~Session() override;

    // The session of the running frame, for code that is handed no session.
    static Session* Current();
    static void MakeCurrent(Session* session);

    // --- Loading and actions (Session.cpp) ---
    // Throws std::runtime_error "Ferrant's scripts (<folder>): <error>" and keeps the old set.
    void LoadScripts();
    // LoadScripts with its report line; a failure goes to the crash card. Never throws.
    void ReloadScripts();
    // "recover", "reload", "copy", "quit"; anything else does nothing.
    void RunAction(const std::string& action);
    // A game argument's value, "" when absent.
    std::string Option(const std::string& key) const;
    // A level's file below the scripts, or nothing with the refusal in `refusal`.
    std::optional<std::filesystem::path> LevelPath(const std::string& name, std::string* refusal = nullptr) const;
    bool WriteLevel(const std::string& name, const std::string& text, std::string* refusal = nullptr);
    std::filesystem::path ScriptsFolder() const { return spec.dir / "Scripts"; }

    // --- The script tables (Bind.cpp and one file per table) ---
    void Bind(sol::state& lua);
    void BindEditor(sol::table host);

    // --- Hook calls (HookCalls.cpp); each is false when the hook did not run or failed ---
    bool CallKey(const char* name);
    bool CallKeyRepeat(const char* name);
    bool CallPointer(const char* kind, double x, double y);
    bool CallWheel(double x, double y, double turn);
    bool CallFrame(double dt);
    bool CallDraw();
    bool CallUi();
    // The stats hook's text, empty when there is none.
    std::string CallStats();

    // --- Services the entries call (Services.cpp) ---
    bool KeyHeld(const std::string& name) const;
    int LoadFont(const std::string& file);
    void WarmPictures(sol::table names, bool urgent);
    sol::table PictureNames(lua_State* L, const std::string& prefix);
    // The canvas's premultiplied copy of Art/<name>.png, or null; failures are remembered too.
    const UiImageEntry* FindUiImage(const std::string& name);
    // snd.bank (SoundTable.cpp): a new list replaces the device; the same list keeps it.
    bool LoadSound(const sol::table& names);
    void DrawCrashScreen();  // CrashScreen.cpp
    // The save text and screenshots (ServiceTable.cpp).
    // False with the reason for a text over the cap (not written) or when the write before failed.
    bool SaveText(std::string text, std::string* refusal = nullptr);
    std::string LoadText();  // waits for the writer; "" without a readable save
    // A damaged save found at start is kept beside itself; saveNotice says so for a while.
    void CheckSaveAtStart();
    void DrawSaveNotice();  // CrashScreen.cpp
    std::string saveNotice;
    static constexpr double kSaveNoticeSeconds = 10.0;  // of the session's clock
    void RequestCapture(const std::string& path);
    // The scripts' activity table, or anything else to clear it (PresenceService.cpp).
    void SetPresence(sol::object activity);
    std::string TakePresenceJoin();  // "" when no invitation arrived since the last call

    // --- Frame parts (SessionFrame.cpp), public so tests can drive them ---
    void PointerEvents();
    void PollPad(bool focused);
    void HitchReport();

    // --- IGame ---
    std::string TitleSuffix() override;
    std::string ReadyText() override;
    void ApplySettings(const Vorn::Settings::UserSettings& settings) override;
    Vorn::Settings::UserSettings GetSettings() override;
    bool IsPaused() override;
    void HandleKeys(GLFWwindow* window) override;
    // active is the shell's word that the window has focus (and no engine window covers it).
    void Update(float dt, const Vorn::Input::PlayerInput& input, bool active) override;
    void RenderWorld(int width, int height) override;
    void DrawUi() override;
    void DrawDebugRows() override;
    bool CapturesMouse() override;  // false: the scripts and the crash card read the free cursor
    void ReportRun() override;
    std::string TakeScreenshotPath() override;
    std::string ProbeUi() override;  // the scripts' screen and its selected row

    // Members, in the order the game's parts meet them.
    std::map<std::string, double> heldPads;  // held pad names, each with its next repeat time (0: none)
    int activePad = -1;
    bool padInUse = false;
    double nextPadScan = 0;
    float axes[4] = {};  // lx, ly, rx, ry after the dead zone
    std::string padStyle = "xbox";
    Vorn::Games::GameSpec spec;
    Vorn::Settings::UserSettings settings;
    bool audio = false;
    Renderer renderer;
    Vorn::Canvas2D::Context canvas;
    std::vector<int> fonts;  // canvas font index of each ui.font call
    // Pictures the ui asked for by name, found or not. The names not found are forgotten all
    // at once when there are this many (the found ones hold canvas images, one per picture file).
    static constexpr size_t kMaxUiPictureMisses = 1024;
    std::map<std::string, UiImageEntry> uiPictures;
    size_t uiPictureMisses = 0;
    const Vorn::Package::Archive* contentPackage = nullptr;
    bool demo = false;
    bool editor = false;
    std::unique_ptr<ScriptHost> host;
    std::vector<Vorn::Scripts::FileStamp> watched;
    double reloadTimer = 0;
    int loadCount = 0;
    std::string scriptError;  // non-empty while the crash card is up
    std::optional<Vorn::Crash::ReportResult> crashReport;
    double copiedUntil = 0;
    int crashFrames = 0;
    std::vector<CrashButton> crashButtons;
    CrashButton crashStatePill;  // where the card drew the report state, for readers of the card
    std::unique_ptr<Vorn::Audio::Device> audioDevice;
    bool soundOn = true;
    std::vector<std::string> soundNames;      // the bank, in bank order
    std::map<std::string, int> soundIndex;    // name to its last position in the bank
    std::unique_ptr<Music> music = std::make_unique<Music>();
    bool musicClockByScript = false;
    int width = 1, height = 1;
    double uiScale = 1.0;
    double safe[4] = {};  // left, top, width, height in pixels
    double clock = 0;
    bool leftHeld = false, leftHeldLast = false, rightHeldLast = false, middleHeldLast = false;
    double pointerX = 0, pointerY = 0;
    std::filesystem::path savePath;
    std::unique_ptr<SaveWriter> saveWriter;  // writes a pending text when destroyed
    Vorn::Util::ScriptLinkOpener linkOpener;  // host.open_url; tests hand it a clock
    RoomClient room;                         // closed at every script load
    std::vector<RoomMessage> inbox;          // what the last net.poll received
    std::string defaultRelay;
    std::unique_ptr<Presence> presence;     // started by the first activity shown
    std::vector<std::string> presenceBases;  // Discord socket bases; empty: the system's
    std::string lastPresenceJson;
    std::string screenshotRequest;
    Vorn::Online::Requests onlineRequests;
    double hitchMs = 0;
    FrameTimes times;
    int savesThisFrame = 0;
    int reloadIndex = 0;
    int frameNumber = 0;
    bool inUiPass = false;
    bool quitRequested = false;
    int loadBudget = kLoadBudget;
    int hookBudget = kHookBudget;  // 0 runs hooks without a budget
    std::unique_ptr<HookWatch> hookWatch;

private:
    template <class Push>
    bool RunHook(sol::protected_function ScriptHost::*which, Push&& push);
    void HookFailed(const std::string& message);
    void StepHotReload(double dt);
};

// The save file when the constructor was given none: the data folder's save.txt when that
// folder is absolute, else a file in the working folder.
std::filesystem::path SavePathFor(const std::filesystem::path& dataFolder, bool demo);

// Where host.capture may write: a ".ppm" path that, made lexically normal, lies inside the shots
// folder (a relative one is taken under it); nothing without a shots folder.
std::optional<std::filesystem::path> ShotPath(const std::string& shotsFolder, const std::string& path);

// The crash card's report pill: its text and colour for the report's upload state.
struct ReportState {
    std::string text;
    int r, g, b;
};
ReportState ReportStateOf(const std::optional<Vorn::Crash::ReportResult>& report);

// The ui entries' colour rule: 0xRRGGBB clamped and truncated, alpha clamped to 0..1.
Vorn::Canvas2D::Rgba UiColour(double colour, std::optional<double> alpha);

// Whole UTC days since 1970 and whole seconds to the next UTC midnight, from 100 ns ticks.
struct DayAndLeft {
    long long day;
    long long left;
};
DayAndLeft DateFromTicks(long long ticks);

}  // namespace Ferrant
