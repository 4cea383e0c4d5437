// The pause menu over a paused shift, and the host's crew panel with its remove buttons.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "Engine/Online/RoomCode.h"
#include "Engine/Platform/MenuNav.h"
#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/Menus/Pause.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

// Keeps no state between frames. A press calls its function at once, with the rest of the menu
// still to draw, so the callbacks must leave the view's references and its crew list alive until
// this returns.
void DrawPauseMenu(const PauseView& v) {
    const bool fromSettings = v.fromSettings;
    UI::BeginScreenWindow("##tamsek_pause", false);
    const UI::ThemeSlots& t = UI::Theme;
    {
        // Covers the whole display, not just the design area, and is drawn first so that it lies
        // beneath the menu.
        UI::Canvas plain(true);
        plain.list->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize, UI::Alpha(t.Shadow, 190));
    }
    // The zoomed view is set just while the canvas is built. A CompactZoom of 1.1 is used as it
    // is; 1.5 is cut to 1.2794118.
    UI::Canvas canvas = [] {
        UI::Restore<UI::ViewRecord> view(UI::View, UI::ViewRecord{1, 0.5f, 0.5f, 0, 0, std::min(UI::CompactZoom, 1.2794118f)});
        return UI::Canvas(true);
    }();
    canvas.HangingSign(540, 124, 520, 176, true);
    canvas.CenteredText(540, 156, 520, UI::Localize("Take a breather"), 44, canvas.SignInk(t.Ink), true);
    canvas.CenteredText(540, 226, 520, UI::Localize("Your kitchen will wait."), 23, canvas.SignInk(t.Border));
    const uint32_t code = v.roomCode;
    if (code != 0)
        canvas.CenteredText(440, 314, 720,
                            UI::Localize("lobby code  ") + Vorn::Net::RoomCode::Encode(code) +
                                UI::Localize("  \xE2\x80\x94 share it to invite chefs"),
                            21, t.PanelFill);

    const bool client = v.client;
    const bool sandbox = v.sandbox;
    // The default focus marks the item just submitted.
    const bool resume = UI::Button(canvas, "resume", 556, 356, 488, 72, "Back to the kitchen", true);
    if (!fromSettings) ImGui::SetItemDefaultFocus();
    if (!fromSettings) Vorn::MenuNav::FocusOnOpen();
    // Acted on after the focus calls, which refer to the last submitted item; a callback that
    // submitted one of its own would take the focus.
    if (resume) v.resume();
    const bool settings = UI::Button(canvas, "pauseSettings", 556, 448, 488, 58, "Settings", false);
    if (fromSettings) ImGui::SetItemDefaultFocus();
    if (fromSettings) Vorn::MenuNav::FocusOnOpen();
    if (settings) v.openSettings();
    // The client label wins over the sandbox one; a client sees the button disabled, with the
    // reason as its text.
    const char* restart = client ? "Restart is controlled by host" : sandbox ? "Restart this test" : "Restart this day";
    if (UI::Button(canvas, "restart", 556, 520, 488, 58, restart, false, !client)) v.restart();
    // The three cases share one row of the menu. Sandbox is asked first, so a client there gets
    // the disabled button rather than the line of text.
    if (sandbox) {
        if (UI::Button(canvas, "anotherTest", 556, 592, 488, 58, "Choose another test", false, !client)) v.anotherTest();
    } else if (client) {
        canvas.CenteredText(540, 608, 520, UI::Localize("The host controls the kitchen."), 21, t.PanelFill);
    } else if (UI::Button(canvas, "pauseArrange", 556, 592, 488, 58, "Arrange your kitchen", false)) {
        v.arrange();
    }

    if (!UI::Compact && v.crew && !v.crew->empty()) {
        canvas.Panel(1132, 244, 416, 432, t.PanelFill);
        UI::DrawText(canvas, 1156, 267, "Your crew", 29, t.Accent, 360, true);
        // Copied: a press removes the peer from the list being walked.
        const std::vector<PauseCrewMember> peers = *v.crew;
        // Three rows fit: they start at 326, 430 and 534, and the panel ends at 244 + 432 = 676. A
        // fourth would start at 638 and put its button past that edge.
        for (size_t i = 0; i < std::min<size_t>(peers.size(), 3); ++i) {
            const PauseCrewMember& peer = peers[i];
            const float y = 326 + 104.0f * float(i);
            std::string name = peer.name;
            if (name.empty()) {
                const std::string lead = UI::Localize("Chef ");
                // Seats count from 0 and the shown number from 1, so an unnamed peer in seat 2
                // reads "Chef 3".
                name = (UI::Language == 1 ? Vorn::Text::IsolateNumbers(lead) : lead) + std::to_string(peer.seat + 1);
            }
            canvas.Text(1156, y, name, 24, t.Ink, 360, true);
            UI::DrawText(canvas, 1156, y + 43, peer.relayed ? "Via Vornet relay" : "Direct connection", 20, t.Border, 210);
            // The seat in the id ("kick0", "kick2") tells the rows' buttons apart; with one shared
            // id ImGui would take them for the same item.
            if (UI::Button(canvas, "kick" + std::to_string(peer.seat), 1390, y + 36, 130, 43, "Remove", false))
                v.remove(peer.seat);
        }
    }

    if (UI::Button(canvas, "exit", 556, 680, 488, 54, v.leaveSession ? "Leave session" : "Back to title", false)) v.exit();
    if (!v.saveError.empty()) UI::DrawText(canvas, 540, 746, "Save failed: " + v.saveError, 18, t.Alert, 520);
    UI::EndScreenWindow();
}

}  // namespace Tamsek
