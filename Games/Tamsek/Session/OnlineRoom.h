#pragma once
// The session's side of an online room: whether it hosts or joined one, the room's host and
// client, the addresses and room options of the Network screen, the send timers and a client's
// copy of the host's stream (prediction, the snapshot history remote chefs are drawn from, the
// last input frame sent). The session owns one and calls its operations, which alone reach the
// host and client halves (tests look inside through RoomTestProbe.h); what the room needs of the
// session comes through RoomSession (Session/RoomAnswers.h answers it).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Menus/Screen.h"
#include "Games/Tamsek/Session/Room/RoomClient.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

struct CampaignProfile;

// What the room asks of the session that owns it.
class RoomSession {
public:
    // The session's own leaving: the room left and the day list closed.
    virtual void LeaveRoom() = 0;
    virtual void StartShift() = 0;
    virtual int32_t LocalCrew() const = 0;
    // The player's room credential, drawn and saved on first use; throws when it cannot be drawn.
    virtual uint64_t NetId() = 0;
    virtual const CampaignProfile& Profile() const = 0;

    virtual Screen ShownScreen() const = 0;
    virtual void ShowScreen(Screen screen) = 0;
    virtual bool Paused() const = 0;
    virtual void Unpause() = 0;
    virtual bool InviteShown() const = 0;
    virtual Sim* LiveSim() = 0;
    virtual const OnlineTuning& Tuning() const = 0;

    virtual bool CheckHostLevel(const std::string& path) = 0;
    virtual void ApplyHostShift() = 0;
    virtual void AddToast(const std::string& text, float seconds) = 0;
    virtual void IncidentToasts() = 0;
    virtual void OfferRevive() = 0;
    // The local seats' frames of this frame, their one-shot fields cleared.
    virtual void TakeFrames(std::array<InputFrame, kSeats>& frames) = 0;
    // The committed emote, 0 for none; taking it clears it.
    virtual int32_t TakeEmote() = 0;

protected:
    ~RoomSession() = default;
};

// The Network screen's choices for the next room.
struct RoomOptions {
    std::string relayAddress;
    int32_t directPort = 47000;
    int32_t roomSize = 4;
    std::string joinAddress = "127.0.0.1:47000";
    bool onlineCheck = false;
    bool relayRoom = true;  // rooms go through Vornet unless a direct address is chosen
};

class OnlineRoom {
public:
    // 0 none, 1 host, 2 client.
    int32_t Online() const { return online; }
    // A room's screens shown without a socket (captures and tests): the role alone.
    void SetRole(int32_t role) { online = role; }

    // The Network screen's choices for the next room.
    const RoomOptions& Options() const { return options; }
    void SetRelayRoom(bool relay) { options.relayRoom = relay; }
    void SetRoomSize(int32_t size) { options.roomSize = size; }
    void SetJoinAddress(const std::string& address) { options.joinAddress = address; }
    void SetRelayAddress(const std::string& address) { options.relayAddress = address; }
    void SetDirectPort(int32_t port) { options.directPort = port; }
    void SetOnlineCheck(bool check) { options.onlineCheck = check; }
    // True once when the online check was asked for.
    bool TakeOnlineCheck();

    const std::string& Status() const { return statusText; }
    void SetStatus(const std::string& text) { statusText = text; }
    const std::string& ShownAddress() const { return shownAddress; }
    // The seat the host gave this client.
    int32_t ClientSeat() const { return clientSeat; }
    void SetClientSeat(int32_t seat) { clientSeat = seat; }
    // The relay room's code while hosting or joined through the relay, else 0.
    uint32_t CurrentRoomCode() const;
    // The code and the way in the ready room shows: a guest's as it joined, a host's as it opened.
    uint32_t ShownRoomCode() const;
    bool ShownThroughRelay() const;

    // Opens the host side on the room's port, through the relay when relay is set, and starts
    // the current shift.
    void HostRoom(RoomSession& session, bool relay);
    // Joins by code or address from the join text.
    void JoinRoom(RoomSession& session);
    // A client's frame step: the link's progress, the host's welcome and stream, the local
    // chef's input and prediction, and the other chefs' smoothing.
    void TickOnline(RoomSession& session, float dt);
    // Closes the room this end hosts (telling the guests, with the kitchen given) or leaves the
    // one it joined, and forgets the room: its host and client start afresh.
    void Leave(Sim* sim);

    // The crew's readiness as this end shows it: the host's own flags, or a guest's own flag
    // and the others' as last heard.
    bool SeatReady(int32_t seat) const;
    bool OwnReady() const;
    // This end's own flag alone, sent with the next roster or profile.
    void SetOwnReady(bool ready);
    // This end's own flag flipped, or cleared, and sent.
    void ToggleReady();
    void ClearOwnReady();

    // The host's side.
    const std::vector<RoomPeer>& Peers() const { return host.peers; }
    int32_t MaxPeers() const { return host.maxPeers; }
    // True when the host's crew is in the ready room; on a guest, as last heard.
    bool InLobby() const { return online == 1 ? host.lobby : client.lobby; }
    // The ready room opens with every flag cleared; after a shift it opens again as new terms.
    void OpenLobby();
    void ReopenLobby();
    void CloseLobby() { host.lobby = false; }
    // The crew waits while the host is paused (or arranging).
    void PauseCrew(bool paused) { host.paused = paused; }
    void SetRoomHandsOn(bool on) { host.handsOn = on; }
    // What the shop may spend, as the host's guests see it.
    void ShareWallet(uint32_t stars, std::vector<int32_t> ownedUpgrades);
    // True when the host and every seated guest are ready and present in sim.
    bool AllReady(const Sim* sim) const;
    void TickHost(Sim& sim, const std::string& shiftPath, int32_t firstRemoteSeat, double now);
    // The seated guests' latest input into their seats' frames.
    void TakeGuestInputs(std::array<InputFrame, kSeats>& frames);
    // A new run: every guest's input starts over with run runId.
    void RestartGuestInputs(uint64_t runId);
    // Every guest is sent the current shift's start again with the next roster.
    void ForgetAcknowledgedRuns();
    void BroadcastSnapshot(const Sim& sim) { host.BroadcastSnapshot(sim); }
    void SendShiftStart(const Sim& sim, const std::string& shiftPath) { host.SendShiftStart(sim, shiftPath); }
    // The roster, and the shift's start to any guest that has not acknowledged this run.
    void SendRoomState(const Sim& sim, const std::string& shiftPath);
    bool RemoveSlot(Sim& sim, int32_t seat) { return host.RemoveSlot(sim, seat); }

    // The roster goes out on the host's next frame.
    void SendRosterSoon() { rosterTimer = 0.2f; }
    // The room's terms changed under the crew: every ready flag cleared, the roster's revision
    // raised and the roster sent on the next frame.
    void RosterChanged() {
        host.ready.fill(0);
        host.revision += 1;
        SendRosterSoon();
    }
    // The host's roster timer: true when the roster is due after dt more seconds (and the
    // timer starts again).
    bool RosterDue(float dt);

    // A guest's side: the host's room as last heard.
    bool Joined() const { return client.joined; }
    // The seat the link holds now, -1 before the host's welcome.
    int32_t JoinedSeat() const { return client.seat; }
    int32_t RoomSeats() const { return client.seatCount; }
    bool CrewPaused() const { return client.paused; }
    bool RosterReceived() const { return client.rosterReceived; }
    const std::string& HostSelectedShift() const { return client.selectedShift; }
    const std::string& HostShiftPath() const { return client.shiftPath; }
    uint64_t HostRunId() const { return client.runId; }
    bool ShiftPending() const { return client.pendingShift; }
    uint32_t SharedWallet() const { return client.wallet; }
    const std::vector<int32_t>& SharedUpgrades() const { return client.ownedUpgrades; }
    // The chef this guest shows the host, sent with its next profile.
    void SetGuestLook(const std::string& name, const Wire::ChefLook& look);
    void SendProfile() { client.SendProfile(); }
    void ApplySnapshot(Sim& sim) { client.ApplySnapshot(sim); }
    // The host chose a level this end does not have: the link ends with a notice.
    void EndForUnknownLevel();
    // A client welcomed into a run: the stream starts afresh with the data set's tuning.
    void Welcomed(const OnlineTuning& tuning);

    // Records a snapshot of sim in the history.
    void TrimRemoteHistory(const Sim& sim);
    // Draws the other chefs between the two snapshots round the render tick.
    void SmoothRemoteChefs(Sim& sim, const OnlineTuning& tuning, float dt);
    double RenderTick() const { return renderTick; }
    size_t HistorySize() const { return remoteHistory.size(); }

private:
    struct RemoteEntry {
        double tick = 0;
        std::array<Point, kSeats> chefs{};
        std::vector<float> walkers;
        uint8_t kidState = 0;
        Point kid, ball;
        float ballHeight = 0;
    };
    friend struct RoomProbe;  // test support (RoomTestProbe.h)
    void ReleaseHeldButtons();

    int32_t online = 0;
    RoomHost host;
    RoomClient client;
    int32_t clientSeat = 0;
    RoomOptions options;
    std::string shownAddress;
    std::string statusText;
    float rosterTimer = 0, profileTimer = 0, inputTimer = 0;
    float predictAccumulator = 0;
    double renderTick = -1;
    float sinceSnapshot = 0;
    std::vector<RemoteEntry> remoteHistory;
    int32_t lastResyncs = 0;
    InputFrame heldFrame;
};

}  // namespace Tamsek
