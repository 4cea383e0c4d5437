#include "Engine/App/PlaceholderSession.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <utility>

namespace Vorn::Games {

PlaceholderSession::PlaceholderSession(std::string gameName, GameSpec spec, std::string savePath)
    : gameName_(std::move(gameName)), spec_(std::move(spec)), savePath_(std::move(savePath)) {}

std::string PlaceholderSession::TitleSuffix() { return ""; }
std::string PlaceholderSession::ReadyText() { return gameName_ + " is not built yet"; }

void PlaceholderSession::ApplySettings(const Settings::UserSettings& settings) {
    settings_ = settings;
    volume = settings.volume;
}

// The display part follows the window, so the settings sync sees what the window shows.
Settings::UserSettings PlaceholderSession::GetSettings() {
    Settings::UserSettings s = settings_;
    s.display = display;
    return s;
}

bool PlaceholderSession::IsPaused() { return paused_; }
void PlaceholderSession::SetPaused(GLFWwindow*, bool paused) { paused_ = paused; }
void PlaceholderSession::HandleKeys(GLFWwindow*) {}
void PlaceholderSession::Update(float, const Input::PlayerInput&, bool) {}

void PlaceholderSession::RenderWorld(int, int) {
    glClearColor(0.153f, 0.224f, 0.212f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The ready text in the lower left corner, so a person looking at the window knows why it is empty.
void PlaceholderSession::DrawUi() {
    if (!ImGui::GetCurrentContext()) return;
    const std::string text = ReadyText();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::GetForegroundDrawList()->AddText(ImVec2(16.0f, size.y - ImGui::GetFontSize() - 16.0f),
                                            IM_COL32(235, 230, 214, 255), text.c_str());
}
bool PlaceholderSession::CapturesMouse() { return false; }

}  // namespace Vorn::Games
