#pragma once
// The frame loop: the state that lives from the first frame to the end of the run, and one frame.
// What the run writes (screenshot, profile) is Engine/App/NamedOutputs.h.
//
//   InitStages / TeardownUi    which interface layers were started, and their shutdown
//   LoopState                  everything the loop owns; destroyed in reverse order
//   Frame                      one frame; false when the loop must stop
//   SuspendLambda              the life-cycle suspend callback over session, window, settings
//   ProfileCapacity            how many rows to reserve up front
//   SettingsSync               keeps the settings file in step with the session
//   WaitUntil                  frame pacing: a monotonic sleep, then a short yield loop
//   SuspendedInCallback ...    the life-cycle flags (the queue itself is Engine/Platform/Lifecycle.h)
//   StartImGui / GlString      start-up helpers of the play run
//   MakeInterfaceTextures      the back end's device objects, the font atlas as one channel
//   InjectedGlErrorFrame       the development-only "test.gl-error-frame" game argument
//   StallIfAsked               the development-only "test.stall-load" game argument
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"
#include "Engine/App/NamedOutputs.h"
#include "Engine/App/ScriptedInput.h"
#include "Engine/App/Settings.h"

struct GLFWwindow;
namespace Vorn::Window {
class Window;
}
namespace Vorn::Post {
class PostProcess;
class CrtOverlay;
}  // namespace Vorn::Post

namespace Vorn::App {

struct InitStages {
    bool textRenderer = false;
    bool imguiContext = false;
    bool imguiGlfw = false;
    bool imguiOpenGl = false;
    unsigned fontAtlas = 0;  // the atlas texture MakeInterfaceTextures uploaded, not the back end's
};

// Stops the loading screen, destroys the text engine, shuts down the started ImGui layers in
// reverse order and the bitmap text renderer, then frees the record. Null is ignored.
void TeardownUi(InitStages* stages);
struct TeardownUiDeleter {
    void operator()(InitStages* stages) const { TeardownUi(stages); }
};
using InitStagesPtr = std::unique_ptr<InitStages, TeardownUiDeleter>;

// The step of every frame of a tour, a benchmark, a hidden run or a --frames run.
constexpr float kFixedStep = 1.0f / 60.0f;

// Rows kept at most; a longer run stops adding rows.
constexpr size_t kMaxProfileRows = 1000000;
// Rows to reserve before the loop: none without a profile, else the frame limit (36000 without
// one), never more than the most that are kept.
size_t ProfileCapacity(bool profiling, int frameLimit);

// Members are declared in set-up order, so they are released in the reverse order.
struct LoopState {
    std::unique_ptr<Settings::SettingsFile> settingsFile;
    std::unique_ptr<Window::Window> window;
    InitStagesPtr initStages;
    std::unique_ptr<IGame> game;
    std::unique_ptr<Post::PostProcess> postProcess;
    std::unique_ptr<Post::CrtOverlay> crtOverlay;
    Games::GameSpec spec;
    std::string screenshotPath;
    std::set<std::string> shotsWritten;  // the session's screenshot paths written in this run
    std::string profilePath;
    std::vector<FrameProfileRow> profileRows;
    std::string frameCpuPath;  // VORN_BENCH_FRAME_CPU; empty in every ordinary run
    std::vector<FrameCpuRow> frameCpuRows;
    std::function<void()> lifecycle;
    bool hidden = false, showUi = false, demoTour = false, levelTour = false, movementTour = false,
         courseTour = false, benchmark = false, touchTour = false, nativeResolution = false;
    bool prevF1 = false, prevF2 = false, prevF9 = false;
    // A Studio run over a game that hosts no Studio: what F9 says instead (empty otherwise), and
    // until when (glfw time) the notice stays on screen.
    std::string studioUnavailable;
    double studioNoticeUntil = 0;
    bool wireframe = false;
    int frameLimit = 0;
    int frameCount = 0;
    int flagACount = 0, flagBCount = 0;
    double startTime = 0;
    // Development runs only (--dev): the frame at which a deliberate OpenGL error is raised, so
    // the error path of the loop can be exercised; -1 for none.
    int injectGlErrorFrame = -1;
    // Development runs only ("test.pointer-trace" 1): what the game is shown of the pointer is
    // printed in each frame.
    bool tracePointer = false;
    // Development runs only ("test.memory-every" N): resident memory printed every Nth frame.
    int memoryEvery = 0;
    // Development runs only: the "test.input" script played into the window (null for none).
    std::unique_ptr<ScriptedInput> scriptedInput;
    // The framebuffer size of the last drawn frame (a change means the window was resized).
    int lastFramebufferWidth = -1, lastFramebufferHeight = -1;

    LoopState();
    ~LoopState();
    LoopState(const LoopState&) = delete;
    LoopState& operator=(const LoopState&) = delete;

    int TourKind() const;
};

// One frame. Throws std::runtime_error on an OpenGL error or a screenshot that cannot be written.
bool Frame(const std::shared_ptr<LoopState>& state);

// Pauses the session when it is not paused, lets it suspend, then saves the settings.
std::function<void()> SuspendLambda(IGame* game, Window::Window* window, Settings::SettingsFile* settings);

// Step of the settings sync that needs no window: store `current` when it differs from the file,
// and save once `now` is 0.35 s past the last change (a failed save waits another 0.35 s).
// `saveNow` saves at once (leaving pause, closing). Returns true when a save was attempted.
bool SettingsSync(Settings::SettingsFile& file, Settings::UserSettings current, double now, bool saveNow);
constexpr double kSettingsSaveDelay = 0.35;

// Sleeps on the monotonic clock to about 1.5 ms before the deadline (not at all for less than
// 0.5 ms), then yields until it passes. `deadline` is in steady-clock seconds.
void WaitUntil(double deadline);
double SteadySeconds();

// The frame loop takes the platform's life-cycle queue (Vorn::Lifecycle) once a frame.
extern bool SuspendedInCallback;
extern bool Terminating;
std::function<void()>& LifecycleCallback();

// Creates the ImGui context (keyboard and gamepad navigation), the dark colours, the interface
// fonts and both back ends, marking each stage as it starts. ImGui keeps its window layout in
// `iniFile` (the game's data folder); a hidden run, or an empty path, keeps none, so nothing
// lands in the working folder. Throws "ImGui GLFW initialization failed" or "ImGui OpenGL
// initialization failed".
void StartImGui(GLFWwindow* window, bool hidden, InitStages& stages, const std::filesystem::path& iniFile = {});
// Builds the atlas and makes the OpenGL back end's shaders and buffers; the atlas goes up as a
// single channel sampled as (1, 1, 1, alpha), the values the back end's RGBA copy held. Its
// pixels are freed once uploaded. Call once, before the first ImGui frame.
void MakeInterfaceTextures(InitStages& stages);


// glGetString as a string; empty when the driver gives none.
std::string GlString(unsigned name);

// In a development run (--dev), the game argument "test.gl-error-frame=N" makes frame N raise an
// OpenGL error, so the error path can be tested end to end. -1 otherwise (and in release builds,
// which refuse --dev).
int InjectedGlErrorFrame(const Games::GameSpec& spec);
// In a development run, the game argument "test.stall-load=1" holds the start-up in a read that
// never returns, as a long load or a slow disk holds the main thread, so that a stop signal's way
// out of it can be tested end to end. Nothing otherwise.
void StallIfAsked(const Games::GameSpec& spec);

}  // namespace Vorn::App
