// The online room's operations: hosting and joining, the crew's readiness and the host's roster,
// the guest's frame step and the smoothing of the other chefs between snapshots.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "Games/Tamsek/Session/OnlineRoom.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "Engine/Online/RoomCode.h"
#include "Engine/Online/Transport.h"
#include "Games/Tamsek/Story/Campaign.h"

namespace Tamsek {

namespace {

// One simulation step in seconds. The tick arithmetic below uses the same rate of 120 steps a
// second.
constexpr float kTick = 1.0f / 120.0f;
constexpr const char* kNoRelay = "Vornet is unavailable. Please try again later.";
constexpr const char* kUnreachable = "could not reach the host \xE2\x80\x94 check the code or address";
constexpr const char* kEllipsis = "\xE2\x80\xA6";

}  // namespace

// Zero means there is no code to give: the room is direct, nobody is online, or the guest has not
// been let in yet.
uint32_t OnlineRoom::CurrentRoomCode() const {
    if (!options.relayRoom) return 0;
    if (online == 1) return host.relay.roomId;
    if (online == 2 && client.joined) return client.roomCode;
    return 0;
}

// A guest sees the code it is trying even before it has joined, where CurrentRoomCode() still
// returns 0.
uint32_t OnlineRoom::ShownRoomCode() const { return online == 2 ? client.roomCode : CurrentRoomCode(); }

// A guest is judged by its own connection and code, not by the relay option, which may have been
// set for hosting.
bool OnlineRoom::ShownThroughRelay() const {
    return online == 2 ? client.relayed || client.roomCode != 0 : options.relayRoom;
}

// Reading the request clears it, so a second call returns false.
bool OnlineRoom::TakeOnlineCheck() {
    if (!options.onlineCheck) return false;
    options.onlineCheck = false;
    return true;
}

// The seat indexes the arrays directly and must lie within 0 to kSeats - 1. A guest's own seat is
// answered from its local flag, so a toggle shows without waiting for the host's roster to bring
// it back.
bool OnlineRoom::SeatReady(int32_t seat) const {
    if (online == 1) return host.ready[size_t(seat)] != 0;
    if (seat == clientSeat) return client.ready;
    return client.readyFlags[size_t(seat)] != 0;
}

bool OnlineRoom::OwnReady() const { return online == 1 ? host.ready[0] != 0 : client.ready; }

// Changes the flag without telling the other side; ToggleReady() and ClearOwnReady() also send it.
void OnlineRoom::SetOwnReady(bool ready) {
    if (online == 1) host.ready[0] = ready ? 1 : 0;
    else if (online == 2) client.ready = ready;
}

void OnlineRoom::ToggleReady() {
    const bool mine = OwnReady();
    if (online == 1) {
        host.ready[0] = mine ? 0 : 1;
        SendRosterSoon();
    } else if (online == 2) {
        client.ready = !mine;
        client.SendProfile();
    }
}

void OnlineRoom::ClearOwnReady() {
    if (online == 1) {
        host.ready[0] = 0;
        SendRosterSoon();
    } else if (online == 2) {
        client.ready = false;
        client.SendProfile();
    }
}

void OnlineRoom::OpenLobby() {
    host.lobby = true;
    host.ready.fill(0);
}

// Does what OpenLobby() does and raises the revision too, which OpenLobby() leaves alone.
void OnlineRoom::ReopenLobby() {
    host.lobby = true;
    host.ready.fill(0);
    host.revision += 1;
}

void OnlineRoom::ShareWallet(uint32_t stars, std::vector<int32_t> ownedUpgrades) {
    host.wallet = stars;
    host.ownedUpgrades = std::move(ownedUpgrades);
}

// The host's own flag is seat 0. At least one guest is needed, and one guest without a valid seat,
// not ready or not present in the sim holds everybody back: with guests on seats 1 and 2 both
// ready but chef 2 absent, the answer is false.
bool OnlineRoom::AllReady(const Sim* sim) const {
    if (online != 1 || !host.lobby || !host.ready[0] || host.peers.empty() || !sim) return false;
    for (const RoomPeer& peer : host.peers) {
        if (peer.seat < 0 || peer.seat >= kSeats) return false;
        if (!host.ready[size_t(peer.seat)] || !sim->chefs[size_t(peer.seat)].present) return false;
    }
    return true;
}

void OnlineRoom::TickHost(Sim& sim, const std::string& shiftPath, int32_t firstRemoteSeat, double now) {
    host.Tick(sim, shiftPath, firstRemoteSeat, now);
}

// Writes just the seats held by guests, so the frames the caller has filled for local chefs stay
// as they are.
void OnlineRoom::TakeGuestInputs(std::array<InputFrame, kSeats>& frames) {
    // A guest's stick comes with its latest input packet, its presses as edges.
    for (const RoomPeer& peer : host.peers)
        if (peer.seat >= 0 && peer.seat < kSeats) frames[size_t(peer.seat)] = host.TakeInput(peer.seat);
}

// A new run must not inherit input state from the last: each receiver starts empty under the new
// run id, numbering starts again at 0, and clearing the live frames lets go of buttons that were
// still held.
void OnlineRoom::RestartGuestInputs(uint64_t runId) {
    for (RoomPeer& peer : host.peers) {
        peer.receiver = InputEdgeReceiver{};
        peer.receiverRun = runId;
        peer.lastInputNumber = 0;
    }
    host.liveFrames.fill(InputFrame{});
}

// With 0 in place of the run, SendRoomState() sees a mismatch with a nonzero run id and sends the
// shift start again.
void OnlineRoom::ForgetAcknowledgedRuns() {
    for (RoomPeer& peer : host.peers) peer.acknowledgedRun = 0;
}

void OnlineRoom::SendRoomState(const Sim& sim, const std::string& shiftPath) {
    host.SendRoster(sim, shiftPath);
    for (const RoomPeer& peer : host.peers)
        if (peer.acknowledgedRun != sim.runId) {
            // The call names no peer, so one send is enough however many guests are behind.
            host.SendShiftStart(sim, shiftPath);
            break;
        }
}

void OnlineRoom::SetGuestLook(const std::string& name, const Wire::ChefLook& look) {
    client.name = name;
    client.look = look;
}

// Leaves the client ended and not joined, the pair that makes the next TickOnline() leave the room
// and show this status. The pending shift and snapshot are dropped so that neither is applied in
// between.
void OnlineRoom::EndForUnknownLevel() {
    client.status = "The host selected an unknown level.";
    client.ended = true;
    client.joined = false;
    client.pendingShift = false;
    client.pendingSnapshot.clear();
}

// The goodbyes come first, while online still tells which side this is and the host or client
// still holds its connection. Rebuilding in place keeps both objects at their addresses but resets
// what they held, so text needed afterwards must be copied before the call.
void OnlineRoom::Leave(Sim* sim) {
    if (online == 1 && sim) host.Close(*sim);
    if (online == 2) client.Leave();
    online = 0;
    // Each end starts afresh, made again in place.
    host.~RoomHost();
    new (&host) RoomHost();
    client.~RoomClient();
    new (&client) RoomClient();
    statusText.clear();
    remoteHistory.clear();
    // A negative value means no playback time yet; SmoothRemoteChefs() then starts at its target
    // instead of easing towards it.
    renderTick = -1;
}

// The timer restarts from 0 and drops the excess: with dt at 0.15 the first call gives false, the
// second reaches 0.30 and gives true, and the extra 0.10 is lost. It therefore fires at most once
// per call, even after a long frame.
bool OnlineRoom::RosterDue(float dt) {
    rosterTimer += dt;
    if (rosterTimer < 0.2f) return false;
    rosterTimer = 0;
    return true;
}

// Old positions, playback time and walked trail belong to an earlier connection and would pull
// chefs towards stale places, so they are cleared before the first snapshot is smoothed.
void OnlineRoom::Welcomed(const OnlineTuning& tuning) {
    clientSeat = client.seat;
    statusText.clear();
    sinceSnapshot = 0;
    remoteHistory.clear();
    renderTick = -1;
    client.trail.clear();
    client.trailSeconds = tuning.pathSeconds;
    client.snapDistance = tuning.snapDistance;
    client.correction = tuning.correct;
    client.deadBand = tuning.deadband;
}

void OnlineRoom::HostRoom(RoomSession& session, bool relay) {
    online = 1;
    shownAddress = Vorn::Net::LocalAddress() + ":" + std::to_string(options.directPort);
    // A size other than 8 counts as 4, and the chefs on this machine take their share: a room of 8
    // with two local chefs admits six guests.
    host.maxPeers = (options.roomSize == 8 ? 8 : 4) - session.LocalCrew();
    // A transport that is already open is kept. On failure online goes back to 0, so the session
    // does not pass for a host without a socket.
    if (!host.transport.IsOpen() && !host.Open(uint16_t(options.directPort))) {
        online = 0;
        statusText = "could not open UDP :" + std::to_string(options.directPort);
        return;
    }
    if (relay) {
        try {
            host.UseRelay(Vorn::Net::ParseEndpoint(options.relayAddress, 47100), glfwGetTime());
        } catch (const std::exception&) {
            // The message is set after leaving, because Leave() empties the status text.
            session.LeaveRoom();
            statusText = kNoRelay;
            return;
        }
        statusText = std::string("requesting a lobby code") + kEllipsis;
    } else {
        statusText = "Direct room: " + shownAddress;
    }
    session.StartShift();
}

void OnlineRoom::JoinRoom(RoomSession& session) {
    try {
        client.netId = session.NetId();
        const CampaignProfile& profile = session.Profile();
        client.name = profile.chef_name;
        client.look.headwear = uint8_t(profile.chef_hat);
        client.look.apron = uint8_t(profile.chef_color);
        client.look.skin = uint8_t(profile.chef_skin);
        // Keeps the lowest two bits, so the pattern sent is 0 to 3; a stored 5 becomes 1.
        client.look.pattern = uint8_t(profile.chef_pattern & 3);
        client.look.build = profile.chef_build != 0;
        // A negative style means the player chose none, and the build decides; otherwise a nonzero
        // style gives two hands.
        client.look.twoHands = profile.chef_style < 0 ? profile.chef_build != 0 : profile.chef_style != 0;
        uint32_t code = 0;
        // Text that does not decode as a room code falls through to the direct branch and is tried
        // as an address.
        if (options.relayRoom && Vorn::Net::RoomCode::Decode(options.joinAddress, code)) {
            if (!client.JoinByCode(Vorn::Net::ParseEndpoint(options.relayAddress, 47100), code)) {
                statusText = "could not open UDP socket";
                return;
            }
            statusText = "resolving " + Vorn::Net::RoomCode::Encode(code) + kEllipsis;
        } else {
            if (!client.ConnectDirect(options.joinAddress)) {
                statusText = "could not open UDP socket";
                return;
            }
            statusText = "connecting to " + options.joinAddress + kEllipsis;
            client.SendHello();
            client.lastHello = glfwGetTime();
        }
        // Reached once an attempt is under way. A failed socket returns earlier and leaves online
        // as it was, while an exception sets it to 0.
        online = 2;
        lastResyncs = 0;
    } catch (const std::exception& e) {
        statusText = e.what();
        online = 0;
    }
}

// A client's held buttons let go, and the release sent while it is joined.
void OnlineRoom::ReleaseHeldButtons() {
    // Safe to call on each paused frame: the neutral frame is pushed when something was held, and
    // heldFrame is neutral afterwards, so later calls push nothing. A refused push ends the
    // connection, since the host would otherwise go on seeing the buttons as held.
    const InputFrame neutral;
    const bool held = heldFrame.interact || heldFrame.work || heldFrame.otherInteract || heldFrame.otherWork ||
                      heldFrame.workHeld || heldFrame.drop || heldFrame.moveX != 0 || heldFrame.moveZ != 0;
    if (held && client.joined && !client.edges.Push(neutral)) {
        client.status = "Connection too slow to keep kitchen actions in sync. Please rejoin.";
        client.ended = true;
        client.joined = false;
    }
    heldFrame = neutral;
}

void OnlineRoom::TickOnline(RoomSession& session, float dt) {
    if (online != 2) return;
    // 1
    if ((client.ended && !client.joined) || client.removed || client.closed) {
        // Copied before LeaveRoom(), because leaving rebuilds the client and wipes these fields.
        // Removal by the host or a closed session takes precedence over the client's own error
        // text.
        const std::string error = client.ended ? client.status : std::string();
        const bool removed = client.removed, closed = client.closed;
        session.LeaveRoom();
        session.ShowScreen(Screen::Network);
        statusText = removed ? "the host asked you to leave" : (closed ? "the host ended the session" : kUnreachable);
        if (!error.empty() && !removed && !closed) statusText = error;
        return;
    }
    // 2
    const double now = glfwGetTime();
    const bool applied = client.Tick(session.LiveSim(), now);
    // 3
    if (client.joined && client.lobby && client.rosterReceived && !client.selectedShift.empty() &&
        !session.CheckHostLevel(client.selectedShift))
        return;
    // 4
    if (!client.joined) {
        if (client.ended) statusText = kUnreachable;
        else if (client.joinMode == 2 && client.relayed)
            statusText = std::string("punch failed \xE2\x80\x94 trying the relay") + kEllipsis;
        else if (client.joinMode == 1)
            statusText = "resolving " + Vorn::Net::RoomCode::Encode(client.roomCode) + kEllipsis;
        else if (client.joinMode == 2) statusText = std::string("punching through to the host") + kEllipsis;
    }
    // 5
    if (client.hashMismatches != lastResyncs) {
        // Compared with the last count seen, so several mismatches within one tick give a single
        // toast.
        session.AddToast("desync detected \xE2\x80\x94 resynced from host", 2.5f);
        lastResyncs = client.hashMismatches;
    }
    // 6, 7
    if (client.pendingShift) session.ApplyHostShift();
    if (client.ended) return;
    // 8
    if (client.joined) {
        // The chef and shop screens may stay open in the lobby; other screens are replaced by the
        // ready room on each tick.
        if (client.lobby && session.ShownScreen() != Screen::Chef && session.ShownScreen() != Screen::Shop)
            session.ShowScreen(Screen::ReadyRoom);
        profileTimer += dt;
        // At most five times a second. While paused the input goes out here too, so that the
        // release of held buttons reaches the host although the playing branch is not running.
        if (profileTimer >= 0.2f) {
            client.SendProfile();
            if (session.Paused() || client.paused) {
                ReleaseHeldButtons();
                client.SendInput();
            }
            profileTimer = 0;
        }
        if (client.lobby) {
            inputTimer = 0;
            return;
        }
    }
    // 9 - 12
    Sim* sim = session.LiveSim();
    if (!sim) return;
    // Recorded on a fresh snapshot, before step 15 writes blended positions into this same sim.
    // Recording on other frames would feed the smoothing its own output.
    if (applied) TrimRemoteHistory(*sim);
    session.IncidentToasts();
    if (sim->finished && session.ShownScreen() == Screen::Play) session.OfferRevive();
    else if (!sim->finished && session.ShownScreen() == Screen::Results) {
        session.ShowScreen(Screen::Play);
        session.Unpause();
    }
    // 13
    const bool playing = client.joined && session.ShownScreen() == Screen::Play && !session.Paused() && !client.paused &&
                         !session.InviteShown() && !sim->finished;
    if (playing) {
        std::array<InputFrame, kSeats> frames{};
        session.TakeFrames(frames);
        InputFrame local = frames[0];
        if (const int32_t emote = session.TakeEmote(); emote != 0) {
            local.emote = uint8_t(emote);
            // The guest's own chef shows the emote at once instead of waiting for the host; 360
            // ticks are three seconds.
            if (client.seat >= 0 && client.seat < kSeats) {
                sim->chefs[size_t(client.seat)].emote = uint8_t(emote);
                sim->chefs[size_t(client.seat)].emoteUntil = sim->tick + 360;
            }
        }
        // Input is pushed each playing frame but sent at most 30 times a second, so a short press
        // between two sends is still recorded.
        if (!client.edges.Push(local)) {
            client.status = "Connection too slow to keep kitchen actions in sync. Please rejoin.";
            client.ended = true;
            client.joined = false;
            return;
        }
        heldFrame = local;
        inputTimer += dt;
        if (inputTimer >= 1.0f / 30.0f) {
            client.SendInput();
            inputTimer = 0;
        }
        if (client.seat >= 0 && client.seat < sim->chefCount) {
            Chef& me = sim->chefs[size_t(client.seat)];
            // A stalled frame walks at most 0.05 s, which is six steps.
            const float walked = std::min(dt, 0.05f);
            predictAccumulator += walked;
            // Whole steps are walked and the rest is carried over: 0.02 s is 2.4 steps, so two run
            // and 0.4 waits for the next frame. The small margin keeps rounding from delaying a
            // step that is due.
            while (predictAccumulator + 0.000001f >= kTick) {
                sim->MoveChef(me, local);
                predictAccumulator -= kTick;
            }
            // The trail ages by the walking time it holds, not by the wall clock: a held-up frame walks
            // at most 0.05 s, so it must not age out the steps the host has yet to catch up with.
            const double at = client.trail.empty() ? 0.0 : client.trail.back().time + walked;
            client.trail.push_back({at, me.position.x, me.position.y});
            while (!client.trail.empty() && at - client.trail.front().time > client.trailSeconds)
                client.trail.erase(client.trail.begin());
        }
    } else if (client.joined) {
        // 14
        ReleaseHeldButtons();
        inputTimer = 0;
    }
    // 15
    if (Sim* live = session.LiveSim()) SmoothRemoteChefs(*live, session.Tuning(), dt);
}

void OnlineRoom::TrimRemoteHistory(const Sim& sim) {
    // A tick that does not rise means a new run or a repeated state. The history is emptied then,
    // because the search in SmoothRemoteChefs() relies on rising ticks.
    if (!remoteHistory.empty() && remoteHistory.back().tick >= double(sim.tick)) remoteHistory.clear();
    RemoteEntry e;
    e.tick = double(sim.tick);
    for (int i = 0; i < kSeats; ++i) e.chefs[size_t(i)] = sim.chefs[size_t(i)].position;
    for (const Sim::WalkState& w : sim.walkers) e.walkers.push_back(w.progress);
    e.kidState = sim.kidWalking;
    e.kid = sim.incidentPoint;
    e.ball = sim.ballPoint;
    e.ballHeight = sim.ballHeight;
    remoteHistory.push_back(std::move(e));
    if (remoteHistory.size() > 16) remoteHistory.erase(remoteHistory.begin());
    sinceSnapshot = 0;
}

// Plays the other chefs slightly in the past, between two stored snapshots, so uneven packet
// arrival does not show as jumps. It overwrites positions in the live sim, so it runs after the
// snapshot has been recorded.
void OnlineRoom::SmoothRemoteChefs(Sim& sim, const OnlineTuning& t, float dt) {
    if (!client.joined || remoteHistory.empty()) return;
    sinceSnapshot += dt;
    const double newest = remoteHistory.back().tick;
    // The delay is in seconds and the history in ticks: with the newest at 1200 and a delay of
    // 0.1, the target is 1188.
    const double target = newest - double(t.renderDelay) * 120.0;
    double& r = renderTick;
    // Within the allowed window playback runs in real time plus a share of the gap. At r = 1180,
    // target 1188, dt 0.01 and catchUp 2, it moves 1.2 + 0.02 * 8 = 1.36 ticks. Outside the
    // window, or when unset, it jumps to the target.
    if (r >= 0 && r >= newest - double(t.maxBehind) * 120.0 && r <= newest)
        r = r + double(dt) * 120.0 + double(std::min(1.0f, t.catchUp * dt)) * (target - r);
    else
        r = target;
    // Never beyond the newest snapshot, so positions are blended and not extrapolated, and the
    // search below finds an entry.
    r = std::min(r, newest);

    // b becomes the first entry at or after r and a the one before it. If r is older than the
    // whole history, both are the oldest entry and the chefs stand at its positions.
    size_t bi = remoteHistory.size() - 1;
    for (size_t i = 0; i < remoteHistory.size(); ++i)
        if (remoteHistory[i].tick >= r) {
            bi = i;
            break;
        }
    const RemoteEntry& b = remoteHistory[bi];
    const RemoteEntry& a = remoteHistory[bi == 0 ? 0 : bi - 1];
    // The share of the way from a to b: ticks 1176 and 1188 with r at 1182 give 0.5. Equal ticks
    // give 1, which avoids dividing by zero.
    const float g = b.tick == a.tick ? 1.0f : float(std::clamp((r - a.tick) / (b.tick - a.tick), 0.0, 1.0));
    // The seconds between the two entries, 12 ticks being 0.1; the lower bound protects the
    // velocity division when both are the same entry.
    const float h = std::max(0.001f, float((b.tick - a.tick) / 120.0));
    auto mix = [g](float x, float y) { return x + g * (y - x); };
    for (int i = 0; i < kSeats; ++i) {
        // The guest's own chef is moved by the prediction in TickOnline(), and blending it here
        // would drag it back into the past.
        if (i == client.seat) continue;
        Chef& c = sim.chefs[size_t(i)];
        if (!c.active) continue;
        const Point pa = a.chefs[size_t(i)], pb = b.chefs[size_t(i)];
        c.previousPosition = c.position;
        c.position = {mix(pa.x, pb.x), mix(pa.y, pb.y)};
        c.velocity = {(pb.x - pa.x) / h, (pb.y - pa.y) / h};
        if (std::hypot(c.velocity.x, c.velocity.y) > 0.2f) c.walkTime += dt;
    }
    // Walkers are matched by index, so they are blended when both entries and the live sim hold
    // the same number; otherwise an index could run past the shorter list.
    if (a.walkers.size() == sim.walkers.size() && b.walkers.size() == sim.walkers.size())
        for (size_t i = 0; i < sim.walkers.size(); ++i) sim.walkers[i].progress = mix(a.walkers[i], b.walkers[i]);
    // A change of kidWalking between the entries, or since them, would blend points from two
    // different phases; the sim's own points are left in place then.
    if (sim.incident == 2 && a.kidState == b.kidState && b.kidState == sim.kidWalking) {
        sim.incidentPoint = {mix(a.kid.x, b.kid.x), mix(a.kid.y, b.kid.y)};
        sim.ballPoint = {mix(a.ball.x, b.ball.x), mix(a.ball.y, b.ball.y)};
        sim.ballHeight = mix(a.ballHeight, b.ballHeight);
    }
}

}  // namespace Tamsek
