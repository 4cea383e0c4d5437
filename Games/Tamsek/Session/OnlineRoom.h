#pragma once
// The session's side of an online room: whether it hosts or joined one, the room's host and
// client, the addresses and room options of the Network screen, the send timers and a client's
// copy of the host's stream (prediction, the snapshot history remote chefs are drawn from, the
// last input frame sent). The session owns one and calls its operations; what the room needs of
// the session comes through RoomSession (Session/RoomAnswers.h answers it).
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

    RoomHost& Host() { return host; }
    const RoomHost& Host() const { return host; }
    RoomClient& Client() { return client; }
    const RoomClient& Client() const { return client; }
    RoomOptions& Options() { return options; }
    const RoomOptions& Options() const { return options; }

    const std::string& Status() const { return statusText; }
    void SetStatus(const std::string& text) { statusText = text; }
    const std::string& ShownAddress() const { return shownAddress; }
    // The seat the host gave this client.
    int32_t ClientSeat() const { return clientSeat; }
    void SetClientSeat(int32_t seat) { clientSeat = seat; }
    // The relay room's code while hosting or joined through the relay, else 0.
    uint32_t CurrentRoomCode() const;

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
