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
    if (room.relayRoom && room.relayAddress.empty()) {
        room.statusText = kNoRelay;
        return;
    }
    HostRoom(room.relayRoom);
    if (room.online != 1) return;
    room.host.lobby = true;
    room.host.ready.fill(0);
    flow.introTip = -1;
    screen = Screen::ReadyRoom;
    room.statusText.clear();
}

void Session::HostRoom(bool relay) {
    room.online = 1;
    room.shownAddress = Vorn::Net::LocalAddress() + ":" + std::to_string(room.directPort);
    room.host.maxPeers = (room.roomSize == 8 ? 8 : 4) - localCrew;
    if (!room.host.transport.IsOpen() && !room.host.Open(uint16_t(room.directPort))) {
        room.online = 0;
        room.statusText = "could not open UDP :" + std::to_string(room.directPort);
        return;
    }
    if (relay) {
        try {
            room.host.UseRelay(Vorn::Net::ParseEndpoint(room.relayAddress, 47100), glfwGetTime());
        } catch (const std::exception&) {
            LeaveRoom();
            room.statusText = kNoRelay;
            return;
        }
        room.statusText = std::string("requesting a lobby code") + kEllipsis;
    } else {
        room.statusText = "Direct room: " + room.shownAddress;
    }
    StartShift();
}

void Session::JoinRoom() {
    try {
        if (profile.net_id == 0) {
            profile.net_id = NewNetId();
            SaveProfile(*this);
        }
        room.client.netId = profile.net_id;
        room.client.name = profile.chef_name;
        room.client.look.headwear = uint8_t(profile.chef_hat);
        room.client.look.apron = uint8_t(profile.chef_color);
        room.client.look.skin = uint8_t(profile.chef_skin);
        room.client.look.pattern = uint8_t(profile.chef_pattern & 3);
        room.client.look.build = profile.chef_build != 0;
        room.client.look.twoHands = profile.chef_style < 0 ? profile.chef_build != 0 : profile.chef_style != 0;
        uint32_t code = 0;
        if (room.relayRoom && Vorn::Net::RoomCode::Decode(room.joinAddress, code)) {
            if (!room.client.JoinByCode(Vorn::Net::ParseEndpoint(room.relayAddress, 47100), code)) {
                room.statusText = "could not open UDP socket";
                return;
            }
            room.statusText = "resolving " + Vorn::Net::RoomCode::Encode(code) + kEllipsis;
        } else {
            if (!room.client.ConnectDirect(room.joinAddress)) {
                room.statusText = "could not open UDP socket";
                return;
            }
            room.statusText = "connecting to " + room.joinAddress + kEllipsis;
            room.client.SendHello();
            room.client.lastHello = glfwGetTime();
        }
        room.online = 2;
        room.lastResyncs = 0;
    } catch (const std::exception& e) {
        room.statusText = e.what();
        room.online = 0;
    }
}

void Session::LeaveRoom() {
    room.Leave(sim.get());
    readyRoom.dayListOpen = false;
}

bool Session::ChooseRoomLevel(int32_t index) {
    if (room.online != 1) return false;
    const std::vector<std::string> days = PlayableShifts();
    if (index < 0 || index >= int32_t(days.size()) || !ShiftUnlocked(days[size_t(index)])) return false;
    shiftIndex = index;
    if (days[size_t(index)] != shiftPath) {
        shiftPath = days[size_t(index)];
        room.host.ready.fill(0);
        room.host.revision += 1;
        room.rosterTimer = 0.2f;
    }
    readyRoom.dayListOpen = false;
    return true;
}

void Session::NextRoomLevel() {
    if (room.online != 1) return;
    const int32_t n = int32_t(PlayableShifts().size());
    for (int32_t k = 1; k <= n; ++k)
        if (ChooseRoomLevel((shiftIndex + k) % n)) return;
}

void Session::SetHandsOn(bool on) {
    if (room.online == 2 || on == handsOnPlay) return;
    handsOnPlay = on;
    room.host.handsOn = on;
    if (room.online == 1) {
        room.host.ready.fill(0);
        room.host.revision += 1;
        room.rosterTimer = 0.2f;
    }
}

void Session::OpenShop(Screen returnTo) {
    shopReturn = returnTo;
    screen = Screen::Shop;
    screenTime = 0;
    if (room.online == 1) {
        room.host.ready[0] = 0;
        room.rosterTimer = 0.2f;
    } else if (room.online == 2) {
        room.client.ready = false;
        room.client.SendProfile();
    }
}

bool Session::AllReady() const {
    if (room.online != 1 || !room.host.lobby || !room.host.ready[0] || room.host.peers.empty() || !sim) return false;
    for (const RoomPeer& peer : room.host.peers) {
        if (peer.seat < 0 || peer.seat >= kSeats) return false;
        if (!room.host.ready[size_t(peer.seat)] || !sim->chefs[size_t(peer.seat)].present) return false;
    }
    return true;
}

void Session::StartWhenReady() {
    if (!AllReady()) return;
    readyRoom.dayListOpen = false;
    room.host.lobby = false;
    StartShift();
    room.host.SendShiftStart(*sim, shiftPath);
}

void Session::UpdateRoomRoster(float dt) {
    if (room.online != 1 || !sim) return;
    room.host.wallet = uint32_t(std::max(0, profile.SpendableStars()));
    room.host.ownedUpgrades = OwnedUpgradeIndices();
    room.rosterTimer += dt;
    if (room.rosterTimer < 0.2f) return;
    room.host.SendRoster(*sim, shiftPath);
    for (const RoomPeer& peer : room.host.peers)
        if (peer.acknowledgedRun != sim->runId) {
            room.host.SendShiftStart(*sim, shiftPath);
            break;
        }
    room.rosterTimer = 0;
}

bool Session::CheckHostLevel(const std::string& path) {
    if (std::find(shiftList.begin(), shiftList.end(), path) != shiftList.end()) return true;
    room.client.status = "The host selected an unknown level.";
    room.client.ended = true;
    room.client.joined = false;
    room.client.pendingShift = false;
    room.client.pendingSnapshot.clear();
    return false;
}

void Session::ApplyHostShift() {
    if (!CheckHostLevel(room.client.shiftPath)) return;
    if (room.client.shiftPath != shiftPath || !sim || !sim->data || sim->runId != room.client.runId) {
        if (screen == Screen::Story || screen == Screen::Credits) sound.Trigger(Vorn::Audio::StopAllCommand);
        shiftPath = room.client.shiftPath;
        DataSet::Load(data, spec, shiftPath);
        sim = MakeSim();
        sim->StartShift(data, std::max(1, room.client.seatCount), {}, room.client.runId, nullptr);
        sim->runId = room.client.runId;
        renderer.BuildKitchen(data, sim->Layout());
    }
    room.client.ApplySnapshot(*sim);
    feedback.sim = sim.get();
    feedback.Start();
    if (sim) cues.Arm(*sim);
    if (!room.client.joined) return;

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

    room.clientSeat = room.client.seat;
    localCrew = 1;
    screen = room.client.lobby ? (screen == Screen::Shop ? Screen::Shop : Screen::ReadyRoom) : Screen::Play;
    paused = false;
    flow.introTip = -1;
    room.statusText.clear();
    readyRoom.dayListOpen = false;
    room.sinceSnapshot = 0;
    room.remoteHistory.clear();
    room.renderTick = -1;
    room.client.trail.clear();
    room.client.trailSeconds = data.online.pathSeconds;
    room.client.snapDistance = data.online.snapDistance;
    room.client.correction = data.online.correct;
    room.client.deadBand = data.online.deadband;
}

void Session::TickOnline(float dt) {
    if (room.online != 2) return;
    // 1
    if ((room.client.ended && !room.client.joined) || room.client.removed || room.client.closed) {
        const std::string error = room.client.ended ? room.client.status : std::string();
        const bool removed = room.client.removed, closed = room.client.closed;
        LeaveRoom();
        screen = Screen::Network;
        room.statusText = removed ? "the host asked you to leave" : (closed ? "the host ended the session" : kUnreachable);
        if (!error.empty() && !removed && !closed) room.statusText = error;
        return;
    }
    // 2
    const double now = glfwGetTime();
    const bool applied = room.client.Tick(sim.get(), now);
    // 3
    if (room.client.joined && room.client.lobby && room.client.rosterReceived && !room.client.selectedShift.empty() &&
        !CheckHostLevel(room.client.selectedShift))
        return;
    // 4
    if (!room.client.joined) {
        if (room.client.ended) room.statusText = kUnreachable;
        else if (room.client.joinMode == 2 && room.client.relayed) room.statusText = std::string("punch failed \xE2\x80\x94 trying the relay") + kEllipsis;
        else if (room.client.joinMode == 1)
            room.statusText = "resolving " + Vorn::Net::RoomCode::Encode(room.client.roomCode) + kEllipsis;
        else if (room.client.joinMode == 2) room.statusText = std::string("punching through to the host") + kEllipsis;
    }
    // 5
    if (room.client.hashMismatches != room.lastResyncs) {
        AddToast("desync detected \xE2\x80\x94 resynced from host", 2.5f);
        room.lastResyncs = room.client.hashMismatches;
    }
    // 6, 7
    if (room.client.pendingShift) ApplyHostShift();
    if (room.client.ended) return;
    // 8
    if (room.client.joined) {
        if (room.client.lobby && screen != Screen::Chef && screen != Screen::Shop) screen = Screen::ReadyRoom;
        room.profileTimer += dt;
        if (room.profileTimer >= 0.2f) {
            room.client.SendProfile();
            if (paused || room.client.paused) {
                ReleaseHeldButtons(room.client, room.heldFrame);
                room.client.SendInput();
            }
            room.profileTimer = 0;
        }
        if (room.client.lobby) {
            room.inputTimer = 0;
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
    const bool playing = room.client.joined && screen == Screen::Play && !paused && !room.client.paused && !presenceLink.InviteShown() &&
                         !sim->finished;
    if (playing) {
        std::array<InputFrame, kSeats> frames{};
        seats.TakeFrames(frames);
        InputFrame local = frames[0];
        if (seatKeys.emoteRequest != 0) {
            local.emote = uint8_t(seatKeys.emoteRequest);
            if (room.client.seat >= 0 && room.client.seat < kSeats) {
                sim->chefs[size_t(room.client.seat)].emote = uint8_t(seatKeys.emoteRequest);
                sim->chefs[size_t(room.client.seat)].emoteUntil = sim->tick + 360;
            }
            seatKeys.emoteRequest = 0;
        }
        if (!room.client.edges.Push(local)) {
            room.client.status = "Connection too slow to keep kitchen actions in sync. Please rejoin.";
            room.client.ended = true;
            room.client.joined = false;
            return;
        }
        room.heldFrame = local;
        room.inputTimer += dt;
        if (room.inputTimer >= 1.0f / 30.0f) {
            room.client.SendInput();
            room.inputTimer = 0;
        }
        if (room.client.seat >= 0 && room.client.seat < sim->chefCount) {
            Chef& me = sim->chefs[size_t(room.client.seat)];
            const float walked = std::min(dt, 0.05f);
            room.predictAccumulator += walked;
            while (room.predictAccumulator + 0.000001f >= kTick) {
                sim->MoveChef(me, local);
                room.predictAccumulator -= kTick;
            }
            // The trail ages by the walking time it holds, not by the wall clock: a held-up frame walks
            // at most 0.05 s, so it must not age out the steps the host has yet to catch up with.
            const double at = room.client.trail.empty() ? 0.0 : room.client.trail.back().time + walked;
            room.client.trail.push_back({at, me.position.x, me.position.y});
            while (!room.client.trail.empty() && at - room.client.trail.front().time > room.client.trailSeconds)
                room.client.trail.erase(room.client.trail.begin());
        }
    } else if (room.client.joined) {
        // 14
        ReleaseHeldButtons(room.client, room.heldFrame);
        room.inputTimer = 0;
    }
    // 15
    SmoothRemoteChefs(dt);
}

void Session::TrimRemoteHistory() {
    if (!sim) return;
    if (!room.remoteHistory.empty() && room.remoteHistory.back().tick >= double(sim->tick)) room.remoteHistory.clear();
    OnlineRoom::RemoteEntry e;
    e.tick = double(sim->tick);
    for (int i = 0; i < kSeats; ++i) e.chefs[size_t(i)] = sim->chefs[size_t(i)].position;
    for (const Sim::WalkState& w : sim->walkers) e.walkers.push_back(w.progress);
    e.kidState = sim->kidWalking;
    e.kid = sim->incidentPoint;
    e.ball = sim->ballPoint;
    e.ballHeight = sim->ballHeight;
    room.remoteHistory.push_back(std::move(e));
    if (room.remoteHistory.size() > 16) room.remoteHistory.erase(room.remoteHistory.begin());
    room.sinceSnapshot = 0;
}

void Session::SmoothRemoteChefs(float dt) {
    if (!room.client.joined || room.remoteHistory.empty() || !sim) return;
    room.sinceSnapshot += dt;
    const OnlineTuning& t = data.online;
    const double newest = room.remoteHistory.back().tick;
    const double target = newest - double(t.renderDelay) * 120.0;
    double& r = room.renderTick;
    if (r >= 0 && r >= newest - double(t.maxBehind) * 120.0 && r <= newest)
        r = r + double(dt) * 120.0 + double(std::min(1.0f, t.catchUp * dt)) * (target - r);
    else
        r = target;
    r = std::min(r, newest);

    size_t bi = room.remoteHistory.size() - 1;
    for (size_t i = 0; i < room.remoteHistory.size(); ++i)
        if (room.remoteHistory[i].tick >= r) {
            bi = i;
            break;
        }
    const OnlineRoom::RemoteEntry& b = room.remoteHistory[bi];
    const OnlineRoom::RemoteEntry& a = room.remoteHistory[bi == 0 ? 0 : bi - 1];
    const float g = b.tick == a.tick ? 1.0f : float(std::clamp((r - a.tick) / (b.tick - a.tick), 0.0, 1.0));
    const float h = std::max(0.001f, float((b.tick - a.tick) / 120.0));
    auto mix = [g](float x, float y) { return x + g * (y - x); };
    for (int i = 0; i < kSeats; ++i) {
        if (i == room.client.seat) continue;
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
