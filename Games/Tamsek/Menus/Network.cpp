// The online play menu: relay or direct, host a ready room or join one by code or address.
#include <imgui.h>

#include <string>

#include "Engine/Online/RoomCode.h"
#include "Games/Tamsek/Menus/Network.h"
#include "Games/Tamsek/Menus/ScreenHeader.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// Cuts spaces, tabs and line ends off both ends and leaves those inside, so "  AB 12\n" becomes
// "AB 12".
std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    const size_t a = text.find_first_not_of(space);
    // Text with no other characters ends here; npos passed on to substr as a start would throw.
    if (a == std::string::npos) return {};
    // Both positions are inclusive, hence the + 1: in " ab " they are 1 and 2, which gives a
    // length of 2.
    return text.substr(a, text.find_last_not_of(space) - a + 1);
}

}  // namespace

void NetworkScreen::Draw(const NetworkView& v) {
    // Bound by reference, so a tab press counts for what is drawn after it; a copy would leave the
    // hints and the join field on the old tab until the next frame.
    const bool& relayRoom = v.relayRoom;
    const int32_t& roomSize = v.roomSize;
    const int32_t& online = v.online;
    UI::BeginScreenWindow("##tamsek_network", false);
    UI::Canvas canvas(true);
    const UI::ThemeSlots& t = UI::Theme;
    canvas.Dim(t.DimColour, 1);
    DrawScreenHeader(canvas, v.brandArt, UI::Localize("Good company, wherever you are"),
                     UI::Localize("Host a kitchen or meet your friends in a ready room."));

    if (canvas.SpriteButton("vornTab", 52, 196, 360, 62, relayRoom)) v.setRelay(true);
    canvas.CenteredText(52, 212, 360, UI::Localize("Vornet"), 24, relayRoom ? t.PanelFill : t.Ink, true);
    if (canvas.SpriteButton("directTab", 428, 196, 360, 62, !relayRoom)) v.setRelay(false);
    canvas.CenteredText(428, 212, 360, UI::Localize("Direct connection"), 24, relayRoom ? t.Ink : t.PanelFill, true);

    canvas.Slot(52, 292, 724, 446, true);
    canvas.Slot(804, 292, 744, 446, true);

    UI::DrawText(canvas, 88, 341, "Host a kitchen", 34, t.Ink, 640, true);
    UI::DrawText(canvas, 88, 402,
                 relayRoom ? "Create a room and share its code with your friends."
                           : "Invite friends with your IP address. Internet play needs UDP port 47000 forwarded to the "
                             "host.",
                 25, t.Border, 637);
    UI::DrawText(canvas, 88, 517, "ROOM SIZE", 20, t.Accent, 632, true);
    if (UI::Button(canvas, "roomSize4", 88, 555, 300, 54, "Up to 4 chefs", roomSize == 4)) v.setRoomSize(4);
    if (UI::Button(canvas, "roomSize8", 406, 555, 314, 54, "Up to 8 chefs", roomSize == 8)) v.setRoomSize(8);
    // Offered while online is 0, so a second room can't be opened on top of a running session.
    if (UI::Button(canvas, "createRoom", 88, 638, 632, 60, "Create ready room", true, online == 0)) v.openRoom();

    UI::DrawText(canvas, 840, 341, "Join your friends", 34, t.Ink, 660, true);
    UI::DrawText(canvas, 840, 402,
                 relayRoom ? "Enter the six-character code shared by your host."
                           : "Enter your host's address, including their port if it is different.",
                 25, t.Border, 640);
    UI::DrawText(canvas, 840, 526, relayRoom ? "Room code" : "Host address", 22, t.Accent, 652);
    // Each tab edits its own buffer, so switching tabs keeps what was typed on the other. Chosen
    // after the tab buttons have run, so it follows a press made in this frame.
    std::string& field = relayRoom ? roomCodeField : addressField;
    canvas.InputField("connect", 840, 570, 518, field, relayRoom ? "ABC234" : "192.168.1.20:47000");

    if (UI::Button(canvas, "pasteCode", 1372, 570, 120, 48, "Paste", false)) {
        // ImGui may return null here, which std::string can't be built from.
        const char* clip = ImGui::GetClipboardText();
        const std::string pasted = clip ? Trimmed(clip) : std::string();
        // An empty or blank clipboard leaves the typed text alone.
        if (!pasted.empty()) field = pasted;
    }

    if (UI::Button(canvas, "joinRoom", 840, 638, 654, 60, online == 2 ? "Connecting..." : "Join ready room", true,
                   online == 0)) {
        // Handed over first because joinRoom takes no argument. This happens on both tabs, even
        // when the code below then fails to decode.
        v.setJoinAddress(field);
        uint32_t code = 0;
        // The decoded number is dropped; decoding serves as a check of the typed code. On the
        // direct tab the test stops at !relayRoom, so an address goes on unchecked.
        if (!relayRoom || Vorn::Net::RoomCode::Decode(field, code)) v.joinRoom();
        else v.setStatus("Enter the six-character room code.");
    }

    // Comes after the join button, so a message set by a press can show in the same frame.
    if (!v.statusText.empty()) UI::DrawText(canvas, 68, 756, v.statusText, 24, t.PanelFill, 1440);

    if (UI::Button(canvas, "netBack", 52, 824, 254, 54, "Back", false)) v.back();
    if (UI::Button(canvas, "netChef", 1220, 824, 328, 54, "Your chef", false)) v.chef();
    UI::EndScreenWindow();
}

}  // namespace Tamsek
