/*
 * Supplies neutral defaults for the slots that are not pure, so a session class overrides just
 * those it needs. Most do nothing or return an empty, zero or false result.
 */
#include "Engine/App/IGame.h"

namespace Vorn::Input {
PlayerInput DefaultPlayerInput() { return PlayerInput{}; }
}  // namespace Vorn::Input

using namespace Vorn;

IGame::IGame() = default;
IGame::~IGame() = default;

// Returns a copy of the data member, so a game that only sets display needs no override.
Settings::DisplaySettings IGame::GetDisplaySettings() { return display; }
void IGame::BeginFrame(double) {}
// Several games keep these as defaults, so they are not left pure.
void IGame::SetPaused(GLFWwindow*, bool) {}
Input::PlayerInput IGame::ReadInput(GLFWwindow*) { return Input::DefaultPlayerInput(); }
Input::PlayerInput IGame::TourInput(int, int) { return Input::DefaultPlayerInput(); }
void IGame::DrawMenus(GLFWwindow*, const std::string&) {}
void IGame::DrawDebugRows() {}
void IGame::OnFrameTime(float) {}
bool IGame::IsAirborne() { return false; }

// Leaves the caller's input as it was passed in.
void IGame::BenchmarkInput(int, int, Input::PlayerInput&) {}
void IGame::RenderOverlay(int, int) {}
bool IGame::TourFlagA() { return false; }
bool IGame::TourFlagB() { return false; }
// The one yes/no slot that defaults to true.
bool IGame::CapturesMouse() { return true; }
int IGame::ShotCount() { return 0; }
void IGame::ReportRun() {}
std::string IGame::ProbeUi() { return {}; }
// Never throws, so a tour without an override passes.
void IGame::VerifyTour(int, int, int, int) {}
void IGame::OnSuspend() {}
void IGame::OnResume() {}
bool IGame::IdleTick(double) { return false; }
std::string IGame::TakeScreenshotPath() { return {}; }
const Post::PostEffects* IGame::GetPostEffects() { return nullptr; }
