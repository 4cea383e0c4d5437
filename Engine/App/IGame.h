#pragma once
// The one interface through which the shell reaches a game, the Launcher or the Studio runtime.
// The slot order is fixed; every session class overrides its slots in this order.
//
//   PlayerInput          the 32-byte per-frame input record handed to Update
//   DefaultPlayerInput   the shared default input (first flag set, choice -1)
//   IGame                data members the shell reads and writes, then the virtual slots
#include <cstdint>
#include <string>

#include "Engine/App/Settings.h"

struct GLFWwindow;

namespace Vorn::Post {
struct PostEffects;  // Engine/Graphics/PostEffects.h
}

namespace Vorn::Input {

// Plain data whose meaning each game defines; the shell only passes it from the input slots
// to Update. Default-constructed it is the shared default input.
struct PlayerInput {
    float move[2] = {0.0f, 0.0f};                   // bytes 0..7: a movement direction
    uint8_t flags[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // bytes 8..17
    uint8_t reserved[2] = {0, 0};                   // bytes 18..19, always zero
    int32_t choice = -1;                            // bytes 20..23
    uint8_t extra[8] = {0, 0, 0, 0, 0, 0, 0, 0};    // bytes 24..31
};
static_assert(sizeof(PlayerInput) == 32, "PlayerInput is a 32-byte record");

PlayerInput DefaultPlayerInput();

}  // namespace Vorn::Input

// Global, as every game's Session names it.
class IGame {
public:
    float volume = 1.0f;        // master volume 0..1
    bool settingsOpen = false;  // the engine "Settings" window is shown; input is inactive
    Vorn::Settings::DisplaySettings display;  // the display the window follows
    float crtStrength = 1.0f;   // CRT and fade overlay strength; drawn only above 0.002 with display.crt

    IGame();
    IGame(const IGame&) = delete;
    IGame& operator=(const IGame&) = delete;

    virtual ~IGame();
    virtual Vorn::Settings::DisplaySettings GetDisplaySettings();
    virtual void BeginFrame(double now);
    virtual std::string TitleSuffix() = 0;
    virtual std::string ReadyText() = 0;
    virtual void ApplySettings(const Vorn::Settings::UserSettings& settings) = 0;
    virtual Vorn::Settings::UserSettings GetSettings() = 0;
    virtual bool IsPaused() = 0;
    virtual void SetPaused(GLFWwindow* window, bool paused);
    virtual void HandleKeys(GLFWwindow* window) = 0;
    virtual Vorn::Input::PlayerInput ReadInput(GLFWwindow* window);
    virtual Vorn::Input::PlayerInput TourInput(int tourKind, int frame);  // 1 demo, 2 level, 3 movement, 4 course
    virtual void BenchmarkInput(int phase, int frame, Vorn::Input::PlayerInput& input);
    virtual void Update(float dt, const Vorn::Input::PlayerInput& input, bool active) = 0;
    virtual void RenderWorld(int width, int height) = 0;
    virtual void RenderOverlay(int width, int height);
    virtual void DrawUi() = 0;
    virtual void DrawMenus(GLFWwindow* window, const std::string& saveError);
    virtual void DrawDebugRows();
    virtual void OnFrameTime(float frameMs);
    virtual bool IsAirborne();
    virtual bool TourFlagA();
    virtual bool TourFlagB();
    virtual bool CapturesMouse();
    virtual int ShotCount();
    virtual void ReportRun();
    // A failed check throws std::runtime_error, which ends the run with exit code 1.
    virtual void VerifyTour(int tourKind, int frames, int flagACount, int flagBCount);
    virtual void OnSuspend();
    virtual void OnResume();
    // True makes the loop wait for events instead of drawing a frame.
    virtual bool IdleTick(double sinceLastFrame);
    // A non-empty path asks for a screenshot of this frame.
    virtual std::string TakeScreenshotPath();
    // Null keeps the pass's defaults; a pointer must stay valid until the pass ends this frame.
    virtual const Vorn::Post::PostEffects* GetPostEffects();
    // What the interface shows, for scripted-input runs ("probe", Engine/App/ScriptedInput.h):
    // the screen and the focused control as "screen=... focus=..."; empty by default.
    virtual std::string ProbeUi();
};
