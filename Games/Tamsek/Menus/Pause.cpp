// The pause menu over a paused shift, and the host's crew panel with its remove buttons. The
// settings window is drawn here instead while it is open.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "Engine/Online/RoomCode.h"
#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

void Session::DrawPause(GLFWwindow* window, const std::string& saveError) {
    if (studioOpen || studio.open) return;
    UI::Restore<int> family(UI::ControlFamily);
    UI::SetControlFamily(seats.ControlMode(std::max(0, KeyboardChefSeat())));
    UI::PadFamily = seats.lastPadFamily;
    if (pendingInvite != 0) return;
    if (settingsModal) {
        DrawSettings(window, saveError);
        return;
    }
    if (!paused || screen != Screen::Play || settingsOpen) return;

    const bool fromSettings = pausedBeforeSettings;
    pausedBeforeSettings = false;
    UI::BeginScreenWindow("##tamsek_pause", false);
    const UI::ThemeSlots& t = UI::Theme;
    {
        UI::Canvas plain(true);
        plain.list->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize, UI::Alpha(t.Shadow, 190));
    }
    UI::Canvas canvas = [] {
        UI::Restore<UI::ViewRecord> view(UI::View, UI::ViewRecord{1, 0.5f, 0.5f, 0, 0, std::min(UI::CompactZoom, 1.2794118f)});
        return UI::Canvas(true);
    }();
    canvas.HangingSign(540, 124, 520, 176, true);
    canvas.CenteredText(540, 156, 520, UI::Localize("Take a breather"), 44, canvas.SignInk(t.Ink), true);
    canvas.CenteredText(540, 226, 520, UI::Localize("Your kitchen will wait."), 23, canvas.SignInk(t.Border));
    const uint32_t code = online == 1 ? CurrentRoomCode() : 0;
    if (code != 0)
        canvas.CenteredText(440, 314, 720,
                            UI::Localize("lobby code  ") + Vorn::Net::RoomCode::Encode(code) +
                                UI::Localize("  \xE2\x80\x94 share it to invite chefs"),
                            21, t.PanelFill);

    const bool client = online == 2;
    const bool sandbox = data.shift.sandbox;
    // The default focus marks the item just submitted.
    const bool resume = UI::Button(canvas, "resume", 556, 356, 488, 72, "Back to the kitchen", true);
    if (!fromSettings) ImGui::SetItemDefaultFocus();
    if (resume) {
        paused = false;
        ResetLocalInput();
    }
    const bool settings = UI::Button(canvas, "pauseSettings", 556, 448, 488, 58, "Settings", false);
    if (fromSettings) ImGui::SetItemDefaultFocus();
    if (settings) OpenSettings();
    const char* restart = client ? "Restart is controlled by host" : sandbox ? "Restart this test" : "Restart this day";
    if (UI::Button(canvas, "restart", 556, 520, 488, 58, restart, false, !client)) {
        StartShift();
        if (online == 1 && sim) host.SendShiftStart(*sim, shiftPath);
    }
    if (sandbox) {
        if (UI::Button(canvas, "anotherTest", 556, 592, 488, 58, "Choose another test", false, !client)) OpenTestKitchen();
    } else if (client) {
        canvas.CenteredText(540, 608, 520, UI::Localize("The host controls the kitchen."), 21, t.PanelFill);
    } else if (UI::Button(canvas, "pauseArrange", 556, 592, 488, 58, "Arrange your kitchen", false)) {
        EnterArrange();
    }

    if (!UI::Compact && online == 1 && !host.peers.empty() && sim) {
        canvas.Panel(1132, 244, 416, 432, t.PanelFill);
        UI::DrawText(canvas, 1156, 267, "Your crew", 29, t.Accent, 360, true);
        // Copied: a press removes the peer from the list being walked.
        const std::vector<RoomPeer> peers = host.peers;
        for (size_t i = 0; i < std::min<size_t>(peers.size(), 3); ++i) {
            const RoomPeer& peer = peers[i];
            const float y = 326 + 104.0f * float(i);
            std::string name = peer.name;
            if (name.empty()) {
                const std::string lead = UI::Localize("Chef ");
                name = (UI::Language == 1 ? Vorn::Text::IsolateNumbers(lead) : lead) + std::to_string(peer.seat + 1);
            }
            canvas.Text(1156, y, name, 24, t.Ink, 360, true);
            UI::DrawText(canvas, 1156, y + 43, peer.relayed ? "Via Vornet relay" : "Direct connection", 20, t.Border, 210);
            if (UI::Button(canvas, "kick" + std::to_string(peer.seat), 1390, y + 36, 130, 43, "Remove", false))
                host.RemoveSlot(*sim, peer.seat);
        }
    }

    if (UI::Button(canvas, "exit", 556, 680, 488, 54, online != 0 ? "Leave session" : "Back to title", false)) {
        paused = false;
        screen = Screen::Title;
        LeaveRoom();
    }
    if (!saveError.empty()) UI::DrawText(canvas, 540, 746, "Save failed: " + saveError, 18, t.Alert, 520);
    UI::EndScreenWindow();
}

}  // namespace Tamsek
