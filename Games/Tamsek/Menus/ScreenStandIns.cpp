// Stand-ins for the screens that arrive with their own work: results shows the stars; the
// others draw nothing.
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
