#pragma once
// The engine's side of the kitchen game's session (SessionSlots.cpp): the fields the shell reads
// and writes and the slots the frame loop calls, each handing straight on to one of the session's
// own operations. The session owns its slots; the kitchen's entry hands the shell the slots,
// which own their session from then on (Hold). The kitchen game's code and tests call the
// session's operations, or its slots through `Session::slots`.
#include <memory>
#include <string>

#include "Engine/App/IGame.h"

namespace Tamsek {

class Session;

class SessionSlots : public IGame {
public:
    explicit SessionSlots(Session& session);
    ~SessionSlots() override;

    // What the shell holds: the session's slots, owning the session.
    static std::unique_ptr<IGame> Hold(std::unique_ptr<Session> session);

    Vorn::Settings::DisplaySettings GetDisplaySettings() override;
    void BeginFrame(double now) override;
    std::string TitleSuffix() override;
    std::string ReadyText() override;
    void ApplySettings(const Vorn::Settings::UserSettings& settings) override;
    Vorn::Settings::UserSettings GetSettings() override;
    bool IsPaused() override;
    void SetPaused(GLFWwindow* window, bool paused) override;
    void HandleKeys(GLFWwindow* window) override;
    Vorn::Input::PlayerInput ReadInput(GLFWwindow* window) override;
    Vorn::Input::PlayerInput TourInput(int kind, int frame) override;
    void Update(float dt, const Vorn::Input::PlayerInput& input, bool active) override;
    void RenderWorld(int width, int height) override;
    void DrawUi() override;
    void DrawMenus(GLFWwindow* window, const std::string& saveError) override;
    void DrawDebugRows() override;
    void OnFrameTime(float frameMs) override;
    bool CapturesMouse() override;
    void ReportRun() override;
    void VerifyTour(int kind, int frames, int flagA, int flagB) override;
    void OnSuspend() override;
    void OnResume() override;
    std::string TakeScreenshotPath() override;
    const Vorn::Post::PostEffects* GetPostEffects() override;
    std::string ProbeUi() override;

    Session& session;  // the session every slot hands on to

private:
    std::unique_ptr<Session> held;  // the session, once the shell holds these slots
};

}  // namespace Tamsek
