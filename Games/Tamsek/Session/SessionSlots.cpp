// The session's IGame slots that hand straight over to its own operations (the frame loop calls
// the slots; the kitchen game's code and tests call the operations).
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

Vorn::Settings::DisplaySettings Session::GetDisplaySettings() { return DisplaySettings(); }
void Session::BeginFrame(double now) { DisplayTrialTimeout(now); }
std::string Session::TitleSuffix() { return WindowTitleSuffix(); }
std::string Session::ReadyText() { return ReadyLine(); }
Vorn::Settings::UserSettings Session::GetSettings() { return ReadSettings(); }
Vorn::Input::PlayerInput Session::TourInput(int kind, int frame) { return ScriptedInput(kind, frame); }
void Session::RenderWorld(int width, int height) { Render(width, height); }
void Session::DrawUi() { DrawSheets(); }
void Session::DrawMenus(GLFWwindow* window, const std::string& saveError) { DrawPause(window, saveError); }
void Session::DrawDebugRows() { DebugRows(); }
void Session::OnFrameTime(float) { CountFrame(); }
bool Session::CapturesMouse() { return false; }  // the cursor is never captured
void Session::ReportRun() { RunReport(); }
void Session::VerifyTour(int kind, int frames, int flagA, int flagB) { TourVerdict(kind, frames, flagA, flagB); }
void Session::OnSuspend() { Suspend(); }
void Session::OnResume() { Resume(); }
const Vorn::Post::PostEffects* Session::GetPostEffects() { return PaletteEffects(); }

}  // namespace Tamsek
