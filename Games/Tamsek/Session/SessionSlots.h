#pragma once
// The engine's slots that hand straight on to one of the session's own operations
// (SessionSlots.cpp): the frame loop calls the slots, the kitchen game's code and tests call the
// operations. The slots with work of their own are the session's overrides.
#include <string>

#include "Engine/App/IGame.h"

namespace Tamsek {

class Session;

class SessionSlots : public IGame {
public:
    Vorn::Settings::DisplaySettings GetDisplaySettings() override;
    void BeginFrame(double now) override;
    std::string TitleSuffix() override;
    std::string ReadyText() override;
    Vorn::Settings::UserSettings GetSettings() override;
    Vorn::Input::PlayerInput TourInput(int kind, int frame) override;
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
    const Vorn::Post::PostEffects* GetPostEffects() override;

private:
    Session& Self();
};

}  // namespace Tamsek
