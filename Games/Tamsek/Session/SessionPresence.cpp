// What the player's Discord profile shows, and what a join secret from Discord does.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>

#include "Engine/Online/RoomCode.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

// Builds the activity shown on Discord and handles invitations that come back from it.
// PublishPresence notes the run, lets BuildPresence derive texts, party and invitation from the
// session, and hands them on with the sharing switch. TakeInvites decodes a secret and either
// joins at once through AcceptInvite or parks the code in presenceLink. That link also keeps the
// start time, in whole seconds since the Unix epoch.
void PresenceLink::StartClock() {
    presenceStart =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Called on each publish during play; only a changed run id restarts the clock, so the elapsed
// time survives repeated publishing.
void PresenceLink::NoteRun(uint64_t run) {
    if (run == presenceRun) return;
    presenceRun = run;
    StartClock();
}

PresenceActivity Session::BuildPresence() const {
    PresenceActivity a;
    a.startTime = presenceLink.presenceStart;
    const std::string name = data.shift.name.empty() ? data.shift.id : data.shift.name;
    switch (screen) {
        case Screen::Title: a.details = "At the main menu"; break;
        case Screen::Lobby:
        case Screen::ReadyRoom: a.details = "In the ready room"; break;
        case Screen::Starting: a.details = "Choosing the next day"; break;
        case Screen::Play: a.details = data.shift.tutorial ? "Learning to make the first cup" : name; break;
        case Screen::Results: a.details = "Shift complete / " + name; break;
        case Screen::Shop: a.details = "Choosing kitchen upgrades"; break;
        case Screen::Help: a.details = "Learning the kitchen"; break;
        case Screen::Arrange: a.details = "Arranging the kitchen"; break;
        case Screen::Chef: a.details = "Creating a chef"; break;
        case Screen::Network: a.details = "Getting the crew together"; break;
        case Screen::TestKitchen: a.details = "Trying the test kitchen"; break;
        // Other screens, such as Credits, leave details empty.
        default: break;
    }
    if (room.Online() != 0) a.state = room.Options().relayRoom ? "Vornet co-op" : "Online co-op";
    else a.state = localCrew > 1 ? "Local co-op" : "Solo kitchen";
    if (screen == Screen::Play && sim) {
        const char* phase = nullptr;
        // The order ranks the states: a pause hides getting ready, which in turn hides the phase.
        // A guest also counts the crew's pause.
        if (paused || seatKeys.padLostPause || settings.displayTrial || (room.Online() == 2 && room.CrewPaused()))
            phase = "Paused";
        else if (sim->clockHeld || flow.introTip >= 0) phase = "Getting ready";
        else phase = sim->phase == 0 ? "Preparing" : (sim->phase == 2 ? "Last orders" : "Serving guests");
        a.state += std::string(" / ") + phase;
    }
    if (room.Online() != 0 && sim) {
        // A host's room shows 8 seats or, for any other size, 4. A guest's is held to 1 to 8,
        // which also keeps the upper bound of the clamp below from falling under its lower one.
        a.partyMax =
            room.Online() == 1 ? (room.Options().roomSize == 8 ? 8 : 4) : std::clamp(room.RoomSeats(), 1, 8);
        // Only chefs both active and present count; with none, the party still shows 1.
        int32_t n = 0;
        for (const Chef& c : sim->chefs) n += c.active && c.present;
        a.partySize = std::clamp(n, 1, a.partyMax);
    } else if (room.Online() == 0 && localCrew > 1 &&
               (screen == Screen::Lobby || screen == Screen::Play || screen == Screen::Results)) {
        a.partySize = localCrew;
        a.partyMax = 8;
    }
    const uint32_t code = room.CurrentRoomCode();
    // Invitations are for a crew still gathering: a host's ready room, or a guest who is in.
    const bool gathering = room.Online() == 1 ? room.InLobby() : room.Joined();
    // Party id and secret are set together or not at all: at 3 of 4 both go out, at 4 of 4
    // neither.
    if (code != 0 && gathering && a.partySize < a.partyMax) {
        a.partyId = "pim-" + Vorn::Net::RoomCode::Encode(code);
        a.joinSecret = Vorn::Discord::MakeJoinSecret(code);
    }
    return a;
}

void Session::PublishPresence() {
    // Has to come before BuildPresence, which reads the start time; otherwise a new run would go
    // out with the old one's clock.
    if (screen == Screen::Play && sim) presenceLink.NoteRun(sim->runId);
    GLFWwindow* window = glfwGetCurrentContext();
    const bool possible = window && glfwGetWindowAttrib(window, GLFW_VISIBLE) && tours.kind == 0;
    if (possible && profile.discord_presence && Vorn::Discord::IsValidApplicationId(presenceLink.presence.config.applicationId) &&
        !presenceLink.urlSchemeRegistered) {
        // Set before the call, so registration is tried once and not again on each publish.
        presenceLink.urlSchemeRegistered = true;
        Vorn::Discord::RegisterUrlProtocol(presenceLink.presence.config);
    }
    const PresenceActivity p = BuildPresence();
    Vorn::Discord::Activity a;
    a.details = p.details;
    a.state = p.state;
    a.partySize = p.partySize;
    a.partyCapacity = p.partyMax;
    a.startTime = p.startTime;
    a.partyId = p.partyId;
    a.joinSecret = p.joinSecret;
    // Called even when sharing is off, as the false is what clears an activity already shown.
    presenceLink.presence.Publish(a, possible && profile.discord_presence);
}

void Session::TakeInvites(const std::string& secret) {
    uint32_t code = 0;
    if (!Vorn::Discord::ParseJoinSecret(secret, code)) {
        presenceLink.inviteError = "This invite is invalid or uses a different game version. Ask for a new invite.";
        return;
    }
    // An invite to the relay room the player is already in changes nothing.
    if (room.Options().relayRoom && room.Online() != 0 && code == room.CurrentRoomCode()) return;
    // Joins at once only where nothing is interrupted; in a room, a shift, the editors or a
    // display trial the code waits as pendingInvite.
    if (room.Online() == 0 && screen != Screen::Play && screen != Screen::Arrange && screen != Screen::Chef &&
        !settings.displayTrial) {
        AcceptInvite(code);
        return;
    }
    presenceLink.pendingInvite = code;
    presenceLink.inviteHelp = false;  // the confirmation takes the help's place
    presenceLink.inviteError.clear();
    // Input held at this moment must not go on steering behind the question.
    InputFrames::Clear(seats.frames);
}

void Session::AcceptInvite(uint32_t code) {
    // Zero means that no invite is pending.
    if (code == 0) return;
    if (settings.displayTrial) CancelDisplayTrial();
    // The old room is left and its pauses, tips and input reset before the address is set and the
    // new room joined.
    LeaveRoom();
    DismissInvite();
    slots.settingsOpen = false;
    seatKeys.autoStart = false;
    seatKeys.padLostPause = false;
    paused = false;
    flow.introTip = -1;
    loop.accumulator = 0;
    localCrew = 1;
    seats.ResetLocalInput();
    room.SetRelayRoom(true);
    // The same assignment fills the network screen's code field.
    room.SetJoinAddress(network.roomCodeField = Vorn::Net::RoomCode::Encode(code));
    screen = Screen::Network;
    JoinRoom();
}

void Session::DismissInvite() {
    presenceLink.ClearInvite();
    seats.ResetLocalInput();
}

}  // namespace Tamsek
