// The Discord dialog over every screen: a notice, a friend's invite to follow, or help for
// inviting friends into this lobby.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <string>

#include "Engine/Online/RoomCode.h"
#include "Engine/Platform/Util.h"
#include "Games/Tamsek/Menus/DiscordInvite.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

// Draws the Discord dialog for one frame and reports clicks through the view's callbacks; it keeps
// no state of its own. One of three bodies shows: a notice comes before a pending invite, and an
// invite before the help for inviting. The notice, the invite and the sharing state are all read
// from the view, so whatever a callback changes has to reach the next view to be seen. Every path
// runs to the end, which keeps the screen window's begin and end paired.
void DrawDiscordInviteDialog(const DiscordInviteView& v) {
    const std::string& inviteError = v.notice;
    const uint32_t pendingInvite = v.pendingInvite;
    UI::BeginScreenWindow("##tamsek_discord", false);
    const UI::ThemeSlots& t = UI::Theme;
    UI::Canvas canvas(true);
    const UI::PixelRect frame = UI::SafeFrame;
    const ImVec2 d = ImGui::GetIO().DisplaySize;
    // An empty safe frame means none is set, so the shade covers the whole display instead.
    if (frame.width > 0 && frame.height > 0)
        canvas.list->AddRectFilled(ImVec2(frame.x, frame.y), ImVec2(frame.x + frame.width, frame.y + frame.height),
                                   UI::Alpha(t.Shadow, 190));
    else
        canvas.list->AddRectFilled(ImVec2(0, 0), d, UI::Alpha(t.Shadow, 190));
    canvas.Panel(370, 211, 860, 478, t.PanelFill);
    UI::DrawText(canvas, 408, 241, "Bring your crew", 40, t.Ink, 784, true);

    // A notice hides a waiting invite without dropping it here; with the notice gone, the invite's
    // own body can show.
    if (!inviteError.empty()) {
        UI::DrawText(canvas, 408, 327, inviteError, 27, t.Ink, 772);
        if (UI::Button(canvas, "discordNoticeClose", 408, 592, 784, 58, "Back", true)) v.dismiss();
    } else if (pendingInvite != 0) {
        UI::DrawText(canvas, 408, 326,
                     "Leave this session and join your friend's kitchen? Unsaved changes will be discarded.", 27, t.Ink,
                     772);
        canvas.Text(408, 473, "VORNET  /  " + Vorn::Net::RoomCode::Encode(pendingInvite), 25, t.Accent, 0, true);
        // The two buttons are chained, so a frame calls either dismiss or accept and not both.
        // Accept gets the room number itself; the encoded form above is for reading.
        if (UI::Button(canvas, "discordJoinCancel", 408, 592, 292, 58, "Stay here", false)) v.dismiss();
        else if (UI::Button(canvas, "discordJoinConfirm", 722, 592, 470, 58, "Leave and join", true))
            v.accept(pendingInvite);
    } else {
        const bool invitable = v.invitable;
        const bool validId = v.validId;
        const bool sharing = v.sharing;
        // The default text stands for the case where all is in place but sharing is off. The chain
        // then names the first obstacle in order: lobby, application ID, desktop app, Discord's
        // own error. With sharing on, status 3, no error and invitations not ready, it ends at the
        // waiting text.
        const char* message = "Enable Discord activity sharing to invite friends to this lobby.";
        if (!invitable) message = "Invites are available in a Vornet lobby with an open place.";
        else if (!validId) message = "Discord invites need the game's application ID in discord.cfg.";
        else if (sharing && v.discordStatus != 3)
            message = "Open the Discord desktop app and enable activity sharing. Your lobby will connect automatically.";
        else if (sharing && v.invitationError)
            message = "Discord could not enable invitations. Restart Discord, then try again.";
        else if (sharing && v.invitationsReady)
            message = "In a Discord chat, press + and choose Invite to Play Pim & Posy. Your friend clicks Join to enter "
                      "this lobby.";
        else if (sharing) message = "Connecting invitations to Discord. Please wait a moment.";
        UI::DrawText(canvas, 408, 323, message, 27, t.Ink, 772);
        UI::DrawText(canvas, 408, 477,
                     "Both players need the game and Discord on their PC. New lobby details can take a few seconds to "
                     "appear.",
                     22, t.Border, 772);
        // Sharing and connection state are left out on purpose: the button must work while sharing
        // is off, as it is what switches it on.
        const bool enabled = invitable && validId;
        if (UI::Button(canvas, "discordInviteClose", 408, 592, 292, 58, "Back", false)) {
            v.dismiss();
        } else if (sharing) {
            if (UI::Button(canvas, "discordOpen", 722, 592, 470, 58, "Open Discord", true, enabled)) {
                GLFWwindow* window = glfwGetCurrentContext();
                // No current context counts as not visible. The test on visibility comes first in
                // the condition below, so a hidden window neither opens the link nor shows the
                // failure notice.
                const bool visible = window && glfwGetWindowAttrib(window, GLFW_VISIBLE);
                // Tours and captures open no links.
                if (visible && v.opensLinks && !Vorn::Util::OpenUrl("discord://"))
                    v.setNotice("Could not open Discord. Start the desktop app, then try again.");
            }
        } else if (UI::Button(canvas, "discordEnable", 722, 592, 470, 58, "Enable invitations", true, enabled)) {
            v.enableSharing();
        }
    }
    UI::EndScreenWindow();
}

}  // namespace Tamsek
