// The session's side of online rooms: hosting and joining, the ready room, the guest's frame step
// and the smoothing of the other chefs between snapshots.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <new>
#include <stdexcept>

#include "Engine/Online/RoomCode.h"
#include "Engine/Online/Transport.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

namespace Tamsek {

namespace {

constexpr float kTick = 1.0f / 120.0f;
constexpr const char* kNoRelay = "Vornet is unavailable. Please try again later.";
constexpr const char* kUnreachable = "could not reach the host \xE2\x80\x94 check the code or address";
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The player's room credential: all 64 bits from the system's random source, never 0.
uint64_t NewNetId() {
    uint64_t id = 0;
    std::ifstream in("/dev/urandom", std::ios::binary);
    while (id == 0 && in) in.read(reinterpret_cast<char*>(&id), sizeof id);
    if (id == 0) throw std::runtime_error("could not read the system's random source");
    return id;
}

// The floor spots of a kitchen as a shift start places them: ten points on a circle round the
// middle and, with a patio, four outside, each kept when nothing blocks it.
void RecomputeFloorSpots(Sim& sim) {
    const Kitchen& k = sim.kitchen;
    const Point mid{(k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2};
    std::vector<Point> candidates;
    for (int i = 0; i < 10; ++i) {
        const float a = float(i) * 0.628f;
        candidates.push_back({mid.x + 1.4f * std::cos(a), mid.y + 1.4f * std::sin(a)});
    }
    if (k.exterior)
        for (int i = 0; i < 4; ++i) candidates.push_back({k.x1 + 1.2f, k.y0 + 0.6f + float(i) * 1.2f});
    sim.floorSpots.clear();
    for (const Point& c : candidates)
        if (!sim.IsBlocked(c, 0.32f)) sim.floorSpots.push_back(c);
    sim.floorItems.resize(sim.floorSpots.size(), -1);
}

// A client's held buttons let go, and the release sent while it is joined.
void ReleaseHeldButtons(RoomClient& client, InputFrame& heldFrame) {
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

}  // namespace

void Session::OpenRoom() {
    LeaveRoom();
    localCrew = 1;
    seats.ResetLocalInput();
    const std::vector<std::string> days = PlayableShifts();
    if (!days.empty()) {
        shiftIndex = std::clamp(shiftIndex, 0, int32_t(days.size()) - 1);
        if (!ShiftUnlocked(days[size_t(shiftIndex)])) shiftIndex = 0;
        shiftPath = days[size_t(shiftIndex)];
    }
    if (relayRoom && relayAddress.empty()) {
        statusText = kNoRelay;
        return;
    }
    HostRoom(relayRoom);
    if (online != 1) return;
    host.lobby = true;
    host.ready.fill(0);
    flow.introTip = -1;
    screen = Screen::ReadyRoom;
    statusText.clear();
}

void Session::HostRoom(bool relay) {
    online = 1;
    shownAddress = Vorn::Net::LocalAddress() + ":" + std::to_string(directPort);
    host.maxPeers = (roomSize == 8 ? 8 : 4) - localCrew;
    if (!host.transport.IsOpen() && !host.Open(uint16_t(directPort))) {
        online = 0;
        statusText = "could not open UDP :" + std::to_string(directPort);
        return;
    }
    if (relay) {
        try {
            host.UseRelay(Vorn::Net::ParseEndpoint(relayAddress, 47100), glfwGetTime());
        } catch (const std::exception&) {
            LeaveRoom();
            statusText = kNoRelay;
            return;
        }
        statusText = std::string("requesting a lobby code") + kEllipsis;
    } else {
        statusText = "Direct room: " + shownAddress;
    }
    StartShift();
}

void Session::JoinRoom() {
    try {
        if (profile.net_id == 0) {
            profile.net_id = NewNetId();
            SaveProfile(*this);
        }
        client.netId = profile.net_id;
        client.name = profile.chef_name;
        client.look.headwear = uint8_t(profile.chef_hat);
        client.look.apron = uint8_t(profile.chef_color);
        client.look.skin = uint8_t(profile.chef_skin);
        client.look.pattern = uint8_t(profile.chef_pattern & 3);
        client.look.build = profile.chef_build != 0;
        client.look.twoHands = profile.chef_style < 0 ? profile.chef_build != 0 : profile.chef_style != 0;
        uint32_t code = 0;
        if (relayRoom && Vorn::Net::RoomCode::Decode(joinAddress, code)) {
            if (!client.JoinByCode(Vorn::Net::ParseEndpoint(relayAddress, 47100), code)) {
                statusText = "could not open UDP socket";
                return;
            }
            statusText = "resolving " + Vorn::Net::RoomCode::Encode(code) + kEllipsis;
        } else {
            if (!client.ConnectDirect(joinAddress)) {
                statusText = "could not open UDP socket";
                return;
            }
            statusText = "connecting to " + joinAddress + kEllipsis;
            client.SendHello();
            client.lastHello = glfwGetTime();
        }
        online = 2;
        lastResyncs = 0;
    } catch (const std::exception& e) {
        statusText = e.what();
        online = 0;
    }
}

void Session::LeaveRoom() {
    if (online == 1 && sim) host.Close(*sim);
    if (online == 2) client.Leave();
    online = 0;
    host.~RoomHost();
    new (&host) RoomHost();
    client.~RoomClient();
    new (&client) RoomClient();
    statusText.clear();
    readyRoom.dayListOpen = false;
    remoteHistory.clear();
    renderTick = -1;
}

bool Session::ChooseRoomLevel(int32_t index) {
    if (online != 1) return false;
    const std::vector<std::string> days = PlayableShifts();
    if (index < 0 || index >= int32_t(days.size()) || !ShiftUnlocked(days[size_t(index)])) return false;
    shiftIndex = index;
    if (days[size_t(index)] != shiftPath) {
        shiftPath = days[size_t(index)];
        host.ready.fill(0);
        host.revision += 1;
        rosterTimer = 0.2f;
    }
    readyRoom.dayListOpen = false;
    return true;
}

void Session::NextRoomLevel() {
    if (online != 1) return;
    const int32_t n = int32_t(PlayableShifts().size());
    for (int32_t k = 1; k <= n; ++k)
        if (ChooseRoomLevel((shiftIndex + k) % n)) return;
}

void Session::SetHandsOn(bool on) {
    if (online == 2 || on == handsOnPlay) return;
    handsOnPlay = on;
    host.handsOn = on;
    if (online == 1) {
        host.ready.fill(0);
        host.revision += 1;
        rosterTimer = 0.2f;
    }
}

void Session::OpenShop(Screen returnTo) {
    shopReturn = returnTo;
    screen = Screen::Shop;
    screenTime = 0;
    if (online == 1) {
        host.ready[0] = 0;
        rosterTimer = 0.2f;
    } else if (online == 2) {
        client.ready = false;
        client.SendProfile();
    }
}

bool Session::AllReady() const {
    if (online != 1 || !host.lobby || !host.ready[0] || host.peers.empty() || !sim) return false;
    for (const RoomPeer& peer : host.peers) {
        if (peer.seat < 0 || peer.seat >= kSeats) return false;
        if (!host.ready[size_t(peer.seat)] || !sim->chefs[size_t(peer.seat)].present) return false;
    }
    return true;
}

void Session::StartWhenReady() {
    if (!AllReady()) return;
    readyRoom.dayListOpen = false;
    host.lobby = false;
    StartShift();
    host.SendShiftStart(*sim, shiftPath);
}

void Session::UpdateRoomRoster(float dt) {
    if (online != 1 || !sim) return;
    host.wallet = uint32_t(std::max(0, profile.SpendableStars()));
    host.ownedUpgrades = OwnedUpgradeIndices();
    rosterTimer += dt;
    if (rosterTimer < 0.2f) return;
    host.SendRoster(*sim, shiftPath);
    for (const RoomPeer& peer : host.peers)
        if (peer.acknowledgedRun != sim->runId) {
            host.SendShiftStart(*sim, shiftPath);
            break;
        }
    rosterTimer = 0;
}

bool Session::CheckHostLevel(const std::string& path) {
    if (std::find(shiftList.begin(), shiftList.end(), path) != shiftList.end()) return true;
    client.status = "The host selected an unknown level.";
    client.ended = true;
    client.joined = false;
    client.pendingShift = false;
    client.pendingSnapshot.clear();
    return false;
}

void Session::ApplyHostShift() {
    if (!CheckHostLevel(client.shiftPath)) return;
    if (client.shiftPath != shiftPath || !sim || !sim->data || sim->runId != client.runId) {
        if (screen == Screen::Story || screen == Screen::Credits) sound.Trigger(Vorn::Audio::StopAllCommand);
        shiftPath = client.shiftPath;
        DataSet::Load(data, spec, shiftPath);
        sim = MakeSim();
        sim->StartShift(data, std::max(1, client.seatCount), {}, client.runId, nullptr);
        sim->runId = client.runId;
        renderer.BuildKitchen(data, sim->Layout());
    }
    client.ApplySnapshot(*sim);
    feedback.sim = sim.get();
    feedback.Start();
    if (sim) cues.Arm(*sim);
    if (!client.joined) return;

    // The host's arrangement becomes this kitchen, and the floor spots follow it: they are not sent.
    Kitchen& k = sim->kitchen;
    for (size_t i = 0; i < sim->stations.size() && i < k.stations.size(); ++i) {
        k.stations[i].x = sim->stations[i].position.x;
        k.stations[i].y = sim->stations[i].position.y;
        k.stations[i].facing = sim->stations[i].facing;
    }
    sim->layout = nullptr;
    RecomputeFloorSpots(*sim);
    renderer.BuildKitchen(data, sim->Layout());

    clientSeat = client.seat;
    localCrew = 1;
    screen = client.lobby ? (screen == Screen::Shop ? Screen::Shop : Screen::ReadyRoom) : Screen::Play;
    paused = false;
    flow.introTip = -1;
    statusText.clear();
    readyRoom.dayListOpen = false;
    sinceSnapshot = 0;
    remoteHistory.clear();
    renderTick = -1;
    client.trail.clear();
    client.trailSeconds = data.online.pathSeconds;
    client.snapDistance = data.online.snapDistance;
    client.correction = data.online.correct;
    client.deadBand = data.online.deadband;
}

void Session::TickOnline(float dt) {
    if (online != 2) return;
    // 1
    if ((client.ended && !client.joined) || client.removed || client.closed) {
        const std::string error = client.ended ? client.status : std::string();
        const bool removed = client.removed, closed = client.closed;
        LeaveRoom();
        screen = Screen::Network;
        statusText = removed ? "the host asked you to leave" : (closed ? "the host ended the session" : kUnreachable);
        if (!error.empty() && !removed && !closed) statusText = error;
        return;
    }
    // 2
    const double now = glfwGetTime();
    const bool applied = client.Tick(sim.get(), now);
    // 3
    if (client.joined && client.lobby && client.rosterReceived && !client.selectedShift.empty() &&
        !CheckHostLevel(client.selectedShift))
        return;
    // 4
    if (!client.joined) {
        if (client.ended) statusText = kUnreachable;
        else if (client.joinMode == 2 && client.relayed) statusText = std::string("punch failed \xE2\x80\x94 trying the relay") + kEllipsis;
        else if (client.joinMode == 1)
            statusText = "resolving " + Vorn::Net::RoomCode::Encode(client.roomCode) + kEllipsis;
        else if (client.joinMode == 2) statusText = std::string("punching through to the host") + kEllipsis;
    }
    // 5
    if (client.hashMismatches != lastResyncs) {
        AddToast("desync detected \xE2\x80\x94 resynced from host", 2.5f);
        lastResyncs = client.hashMismatches;
    }
    // 6, 7
    if (client.pendingShift) ApplyHostShift();
    if (client.ended) return;
    // 8
    if (client.joined) {
        if (client.lobby && screen != Screen::Chef && screen != Screen::Shop) screen = Screen::ReadyRoom;
        profileTimer += dt;
        if (profileTimer >= 0.2f) {
            client.SendProfile();
            if (paused || client.paused) {
                ReleaseHeldButtons(client, heldFrame);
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
    if (!sim) return;
    if (applied) TrimRemoteHistory();
    IncidentToasts();
    if (sim->finished && screen == Screen::Play) OfferRevive();
    else if (!sim->finished && screen == Screen::Results) {
        screen = Screen::Play;
        paused = false;
    }
    // 13
    const bool playing = client.joined && screen == Screen::Play && !paused && !client.paused && pendingInvite == 0 &&
                         inviteError.empty() && !sim->finished;
    if (playing) {
        std::array<InputFrame, kSeats> frames{};
        seats.TakeFrames(frames);
        InputFrame local = frames[0];
        if (seatKeys.emoteRequest != 0) {
            local.emote = uint8_t(seatKeys.emoteRequest);
            if (client.seat >= 0 && client.seat < kSeats) {
                sim->chefs[size_t(client.seat)].emote = uint8_t(seatKeys.emoteRequest);
                sim->chefs[size_t(client.seat)].emoteUntil = sim->tick + 360;
            }
            seatKeys.emoteRequest = 0;
        }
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
            const float walked = std::min(dt, 0.05f);
            predictAccumulator += walked;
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
        ReleaseHeldButtons(client, heldFrame);
        inputTimer = 0;
    }
    // 15
    SmoothRemoteChefs(dt);
}

void Session::TrimRemoteHistory() {
    if (!sim) return;
    if (!remoteHistory.empty() && remoteHistory.back().tick >= double(sim->tick)) remoteHistory.clear();
    RemoteEntry e;
    e.tick = double(sim->tick);
    for (int i = 0; i < kSeats; ++i) e.chefs[size_t(i)] = sim->chefs[size_t(i)].position;
    for (const Sim::WalkState& w : sim->walkers) e.walkers.push_back(w.progress);
    e.kidState = sim->kidWalking;
    e.kid = sim->incidentPoint;
    e.ball = sim->ballPoint;
    e.ballHeight = sim->ballHeight;
    remoteHistory.push_back(std::move(e));
    if (remoteHistory.size() > 16) remoteHistory.erase(remoteHistory.begin());
    sinceSnapshot = 0;
}

void Session::SmoothRemoteChefs(float dt) {
    if (!client.joined || remoteHistory.empty() || !sim) return;
    sinceSnapshot += dt;
    const OnlineTuning& t = data.online;
    const double newest = remoteHistory.back().tick;
    const double target = newest - double(t.renderDelay) * 120.0;
    double& r = renderTick;
    if (r >= 0 && r >= newest - double(t.maxBehind) * 120.0 && r <= newest)
        r = r + double(dt) * 120.0 + double(std::min(1.0f, t.catchUp * dt)) * (target - r);
    else
        r = target;
    r = std::min(r, newest);

    size_t bi = remoteHistory.size() - 1;
    for (size_t i = 0; i < remoteHistory.size(); ++i)
        if (remoteHistory[i].tick >= r) {
            bi = i;
            break;
        }
    const RemoteEntry& b = remoteHistory[bi];
    const RemoteEntry& a = remoteHistory[bi == 0 ? 0 : bi - 1];
    const float g = b.tick == a.tick ? 1.0f : float(std::clamp((r - a.tick) / (b.tick - a.tick), 0.0, 1.0));
    const float h = std::max(0.001f, float((b.tick - a.tick) / 120.0));
    auto mix = [g](float x, float y) { return x + g * (y - x); };
    for (int i = 0; i < kSeats; ++i) {
        if (i == client.seat) continue;
        Chef& c = sim->chefs[size_t(i)];
        if (!c.active) continue;
        const Point pa = a.chefs[size_t(i)], pb = b.chefs[size_t(i)];
        c.previousPosition = c.position;
        c.position = {mix(pa.x, pb.x), mix(pa.y, pb.y)};
        c.velocity = {(pb.x - pa.x) / h, (pb.y - pa.y) / h};
        if (std::hypot(c.velocity.x, c.velocity.y) > 0.2f) c.walkTime += dt;
    }
    if (a.walkers.size() == sim->walkers.size() && b.walkers.size() == sim->walkers.size())
        for (size_t i = 0; i < sim->walkers.size(); ++i) sim->walkers[i].progress = mix(a.walkers[i], b.walkers[i]);
    if (sim->incident == 2 && a.kidState == b.kidState && b.kidState == sim->kidWalking) {
        sim->incidentPoint = {mix(a.kid.x, b.kid.x), mix(a.kid.y, b.kid.y)};
        sim->ballPoint = {mix(a.ball.x, b.ball.x), mix(a.ball.y, b.ball.y)};
        sim->ballHeight = mix(a.ballHeight, b.ballHeight);
    }
}

}  // namespace Tamsek
