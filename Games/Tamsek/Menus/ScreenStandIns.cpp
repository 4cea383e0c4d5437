// Stand-ins for the screens that arrive with their own work: play shows the intro tip and the
// toasts, results the stars; the others draw nothing.
// Each is replaced whole when its screen lands.
#include <imgui.h>

#include <string>

#include "Games/Tamsek/Menus/KitchenLabels.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

void CentreLine(const std::string& line, float y) {
    if (line.empty()) return;
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const ImVec2 text = ImGui::CalcTextSize(line.c_str());
    const ImVec2 at(ImGui::GetIO().DisplaySize.x * 0.5f - text.x * 0.5f, y);
    draw->AddRectFilled(ImVec2(at.x - 16, at.y - 10), ImVec2(at.x + text.x + 16, at.y + text.y + 10),
                        IM_COL32(40, 28, 20, 225), 8.0f);
    draw->AddText(at, IM_COL32(250, 244, 230, 255), line.c_str());
}

}  // namespace

void Session::DrawPlay() {
    if (sim) {
        // The close-ups and prompt cards sit in a bare full-screen window, so their buttons have one.
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        const UI::DesignFit fit = UI::FitDesignSpace(size.x, size.y);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(size);
        ImGui::Begin("##tamsek_hands_on", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                         ImGuiWindowFlags_NoFocusOnAppearing);
        DrawKitchenLabels(renderer, data, *sim, false);
        MinigamePrompt(fit);
        DrawHandsOnPanels(fit);
        DrawTouchControls();
        DrawPointerMarks(UI::Canvas(true));
        ImGui::End();
    }
    if (introTip >= 0 && introTip < int32_t(data.shift.intro.size()))
        CentreLine(data.shift.intro[size_t(introTip)] + "   (Enter)", ImGui::GetIO().DisplaySize.y * 0.5f);
    float y = ImGui::GetIO().DisplaySize.y * 0.12f;
    for (const Toast& t : toasts) {
        CentreLine(t.text, y);
        y += ImGui::CalcTextSize(t.text.c_str()).y + 18;
    }
}

void Session::DrawResults() {
    if (sim)
        CentreLine("Shift over: " + std::to_string(sim->result.stars) + " stars - Esc for the title",
                   ImGui::GetIO().DisplaySize.y * 0.5f);
}

void Session::DrawShop() {}
void Session::DrawNetwork() {}
void Session::DrawReadyRoom() {}
void Session::DrawDiscordInvite() {}

}  // namespace Tamsek
