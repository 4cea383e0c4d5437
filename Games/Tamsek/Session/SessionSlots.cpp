#include "Games/Tamsek/Session/SessionSlots.h"

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

// Only a session is ever made of these slots.
Session& SessionSlots::Self() { return static_cast<Session&>(*this); }

Vorn::Settings::DisplaySettings SessionSlots::GetDisplaySettings() { return Self().DisplaySettings(); }
void SessionSlots::BeginFrame(double now) { Self().DisplayTrialTimeout(now); }
std::string SessionSlots::TitleSuffix() { return Self().WindowTitleSuffix(); }
std::string SessionSlots::ReadyText() { return Self().ReadyLine(); }
Vorn::Settings::UserSettings SessionSlots::GetSettings() { return Self().ReadSettings(); }
Vorn::Input::PlayerInput SessionSlots::TourInput(int kind, int frame) { return Self().ScriptedInput(kind, frame); }
void SessionSlots::RenderWorld(int width, int height) { Self().Render(width, height); }
void SessionSlots::DrawUi() { Self().DrawSheets(); }
void SessionSlots::DrawMenus(GLFWwindow* window, const std::string& saveError) { Self().DrawPause(window, saveError); }
void SessionSlots::DrawDebugRows() { Self().DebugRows(); }
void SessionSlots::OnFrameTime(float) { Self().CountFrame(); }
bool SessionSlots::CapturesMouse() { return false; }  // the cursor is never captured
void SessionSlots::ReportRun() { Self().RunReport(); }
void SessionSlots::VerifyTour(int kind, int frames, int flagA, int flagB) {
    Self().TourVerdict(kind, frames, flagA, flagB);
}
void SessionSlots::OnSuspend() { Self().Suspend(); }
void SessionSlots::OnResume() { Self().Resume(); }
const Vorn::Post::PostEffects* SessionSlots::GetPostEffects() { return Self().PaletteEffects(); }

}  // namespace Tamsek
