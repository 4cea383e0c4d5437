/*
 * Joins a host's room and keeps a local Sim in step with it. A join sets the route, and Tick then
 * drives the rest: it receives datagrams, unwraps relayed ones, hands packets to the handlers, and
 * repeats Hellos until the room is entered. A Welcome is only stored; the caller must pass its Sim
 * to ApplySnapshot, which joins and acknowledges the run. After that, rosters and snapshots renew
 * lastHeard, and Reconcile keeps the local chef's predicted walking.
 */
#include "Games/Tamsek/Session/Room/RoomClient.h"

#include <netinet/in.h>

#include <algorithm>
#include <cmath>

#include "Engine/Online/RelayDatagram.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"

namespace Tamsek {

namespace RelayWire = Vorn::Net::Relay;
using Vorn::Net::ByteReader;
using Vorn::Net::Endpoint;

namespace {

constexpr const char* kTooSlow = "Connection too slow to keep kitchen actions in sync. Please rejoin.";
constexpr const char* kContentMismatch =
    "Room content or state does not match. Use the same game build and local mod files as the host.";

// The address is compared in host byte order, as the relay message carries it, so the socket's
// network-order field goes through ntohl first.
bool SameIpv4(const Endpoint& e, uint32_t address, uint16_t port) {
    return e.Family() == AF_INET && e.Port() == port &&
           ntohl(reinterpret_cast<const sockaddr_in&>(e.address).sin_addr.s_addr) == address;
}

}  // namespace

void RoomClient::ResetConnection() {
    edges = InputEdgeQueue();
    seat = -1;
    joined = removed = closed = false;
    inputNumber = 0;
    lastSnapshotNumber = 0;
    revision = 0;
    lastRosterNumber = 0;
    rosterReceived = false;
    hashMismatches = 0;
    lastSnapshotTime = 0;
    snapshotInterval = 1.0f / 15.0f;
    ended = false;
    handshakeDeadline = 0;
    pendingShift = false;
    pendingSnapshot.clear();
}

// Empty text keeps the status already set. Clearing joined makes SendInput and SendProfile return
// without sending.
void RoomClient::End(const std::string& text) {
    if (!text.empty()) status = text;
    ended = true;
    joined = false;
}

// Parsing comes first: if it throws, the previous connection's state is still untouched. The port
// 47000 applies when the address names none.
bool RoomClient::ConnectDirect(const std::string& address) {
    host = Vorn::Net::ParseEndpoint(address, 47000);
    ResetConnection();
    joinMode = 0;
    relayed = false;
    return transport.Open(0);
}

// The host's endpoint is not known yet. Mode 1 makes Tick ask the relay, at once because
// nextCodeRequest is zero, and then once a second until HandleRelay gets the answer.
bool RoomClient::JoinByCode(const Endpoint& relay, uint32_t code) {
    relayEndpoint = relay;
    roomCode = code;
    ResetConnection();
    joinMode = 1;
    relayed = forceRelay;
    nextCodeRequest = 0;
    relayFallback = 0;
    return transport.Open(0);
}

void RoomClient::Send(const std::vector<uint8_t>& packet) {
    if (relayed)
        transport.Send(relayEndpoint, RelayWire::Forward(RelayAddressOf(host), host.Port(), packet));
    else
        transport.Send(host, packet);
}

// In mode 1 there is no host address to greet yet; HandleRelay leaves that mode before it calls
// this.
void RoomClient::SendHello() {
    if (joinMode == 1) return;
    Wire::HelloPacket hello;
    hello.netId = netId;
    hello.name = name;
    hello.look = look;
    Send(hello.Write());
}

// The revision tells the host which state of the room this ready flag answers; the host ignores a
// profile whose revision is not its current one.
void RoomClient::SendProfile() {
    if (!joined || seat < 0) return;
    Wire::ProfilePacket p;
    p.seat = static_cast<uint8_t>(seat);
    p.revision = revision;
    p.ready = ready;
    p.name = name;
    p.look = look;
    Send(p.Write());
}

// A queue that refuses the frame ends the session, since a dropped edge would be a lost kitchen
// action. SendInput then does nothing, because End has cleared joined.
void RoomClient::QueueInput(const InputFrame& frame) {
    if (joined && !edges.Push(frame)) End(kTooSlow);
    SendInput();
}

void RoomClient::SendInput() {
    if (!joined || seat < 0) return;
    Send(Wire::InputPacket::Write(++inputNumber, static_cast<uint8_t>(seat), runId, edges));
}

// Sent once without confirmation. If it is lost, the host frees the seat when the peer times out.
void RoomClient::Leave() {
    if (seat >= 0) Send(Wire::LeavePacket{static_cast<uint8_t>(seat), 0}.Write());
}

// Call this after a Tick that left pendingShift set. The buffer is released before the result is
// checked, so a failed read is not tried again. The RunAck goes out after the kitchen was read,
// because the host takes it as proof that this client has the run.
void RoomClient::ApplySnapshot(Sim& sim) {
    if (!pendingShift) return;
    ByteReader r(pendingSnapshot);
    const bool ok = KitchenSnapshot::Read(r, sim);
    pendingSnapshot.clear();
    pendingShift = false;
    if (!ok) {
        End(kContentMismatch);
        return;
    }
    joined = true;
    Send(Wire::WriteRunAck(runId));
}

bool RoomClient::Tick(Sim* sim, double now) {
    // The deadline starts at the first Tick, not at the join call, and receiving packets does not
    // extend it.
    if (handshakeDeadline == 0) handshakeDeadline = now + kHandshakeSeconds;
    std::vector<Vorn::Net::Datagram> got;
    transport.Receive(got);
    std::vector<Packet> packets;
    for (Vorn::Net::Datagram& d : got) {
        if (RelayWire::IsRelayDatagram(d.payload.data(), d.payload.size()))
            HandleRelay(d, packets, now);
        else if (Wire::IsPacket(d.payload) && d.from == host)
            packets.push_back({std::move(d.payload)});
    }

    bool applied = false;
    for (Packet& p : packets) {
        // Expand may replace the bytes, so the header is checked again before the type in byte 2
        // is used.
        if (!Wire::Expand(p.bytes) || !Wire::IsPacket(p.bytes)) continue;
        switch (static_cast<Wire::PacketType>(p.bytes[2])) {
        case Wire::PacketType::Welcome:
            HandleWelcome(p.bytes, now);
            break;
        case Wire::PacketType::Roster:
            HandleRoster(p.bytes, sim, now);
            break;
        case Wire::PacketType::Snapshot:
            // The handler stands left of the || so that a second snapshot in the same Tick is
            // still read after a first one was applied.
            applied = HandleSnapshot(p.bytes, sim, now) || applied;
            break;
        case Wire::PacketType::Refusal:
            if (auto text = Wire::ReadRefusal(p.bytes)) End(*text);
            break;
        case Wire::PacketType::Leave:
            joined = false;
            seat = -1;
            // The host sends reason 1 when it removes a seat and 2 when it closes the room.
            if (p.bytes.size() > 4 && p.bytes[4] == 1) removed = true;
            if (p.bytes.size() > 4 && p.bytes[4] == 2) closed = true;
            break;
        default:
            break;
        }
    }

    if (removed || closed || ended) {
        pendingShift = false;
        return applied;
    }
    if (joinMode == 1 && now >= nextCodeRequest) {
        transport.Send(relayEndpoint, RelayWire::Resolve(roomCode));
        nextCodeRequest = now + 1.0;
    }
    // If the relay answered at 1001 s, direct Hellos go out until 1009 s, and from then on the
    // same Hellos travel through the relay.
    if (joinMode == 2 && !joined && !relayed && now > relayFallback) relayed = true;
    if (!joined) {
        if (joinMode != 1 && now - lastHello > 0.5) {
            SendHello();
            lastHello = now;
        }
    } else {
        // Ten silent seconds drop the seat. With a deadline of 1015, silence noticed at 1012 still
        // leaves time for new Hellos, while silence noticed at 1110 ends the session in this same
        // call.
        if (now - lastHeard <= kSilenceSeconds) return applied;
        joined = false;
        seat = -1;
    }
    if (now > handshakeDeadline) ended = true;
    return applied;
}

void RoomClient::HandleWelcome(const std::vector<uint8_t>& packet, double now) {
    bool ok = false;
    Wire::WelcomePacket w = Wire::WelcomePacket::Read(packet, ok);
    if (packet.size() >= 5 && w.protocol != Wire::kProtocolVersion) {
        End("Different game versions. Please update Tamsek.");
        return;
    }
    lobby = w.lobby;
    seat = w.seat;
    seatCount = w.chefCount;
    // Edge numbers belong to one run: the host starts a new receiver when the run id changes, so
    // edges queued for the old run must not follow.
    if (w.runId != runId) edges = InputEdgeQueue();
    runId = w.runId;
    shiftPath = w.shiftPath;
    if (!ok || !w.IsValid()) {
        End("Invalid host welcome.");
        return;
    }
    pendingSnapshot = std::move(w.snapshot);
    pendingShift = true;
    lastHeard = now;
}

void RoomClient::HandleRoster(const std::vector<uint8_t>& packet, Sim* sim, double now) {
    const auto roster = Wire::RosterPacket::Read(packet);
    // Numbers must rise, which drops repeated and overtaken rosters.
    if (!roster || !sim || !joined || roster->number <= lastRosterNumber) return;
    wallet = roster->wallet;
    // Upgrades this build's data does not know are dropped.
    ownedUpgrades.clear();
    const size_t known = sim->data ? sim->data->upgrades.size() : 0;
    for (int32_t u : roster->upgrades)
        if (u >= 0 && static_cast<size_t>(u) < known) ownedUpgrades.push_back(u);
    rosterReceived = true;
    lastRosterNumber = roster->number;
    lastHeard = now;
    lobby = roster->lobby;
    paused = roster->paused;
    selectedShift = roster->shiftPath;
    handsOn = roster->handsOn;
    for (int i = 0; i < kSeats; ++i) readyFlags[i] = roster->seats[i].ready ? 1 : 0;
    // Someone joined or left, so an earlier ready no longer counts and the player has to give it
    // again.
    if (roster->revision != revision) {
        revision = roster->revision;
        ready = false;
    }
    if (roster->acks.runId == runId && seat >= 0 && seat < kSeats) edges.Acknowledge(roster->acks.numbers[seat]);
    // In the lobby the roster fills the chefs; during a shift they come from snapshots.
    if (lobby)
        for (int i = 0; i < kSeats; ++i) {
            Chef& chef = sim->chefs[i];
            const Wire::RosterPacket::Seat& s = roster->seats[i];
            chef.active = chef.present = s.occupied ? 1 : 0;
            chef.name = s.name;
            Wire::ApplyLook(s.look, chef);
        }
}

// Returns true when the Sim now holds this snapshot. Packets that are old, repeated or from
// another run are dropped before the Sim is touched. The local chef is copied first, because Read
// overwrites it with the host's.
bool RoomClient::HandleSnapshot(const std::vector<uint8_t>& packet, Sim* sim, double now) {
    ByteReader r(packet.data() + 3, packet.size() - 3);
    const uint32_t number = r.ReadU32();
    const uint64_t run = Wire::ReadU64(r);
    if (!r.Ok() || !sim || !joined || number <= lastSnapshotNumber || run != runId) return false;
    lastSnapshotNumber = number;
    lastHeard = now;
    const bool predict = seat >= 0 && seat < sim->chefCount;
    Chef predicted;
    if (predict) predicted = sim->chefs[seat];
    KitchenSnapshot::Read(r, *sim);
    if (r.Ok()) KitchenSnapshot::ReadEvents(r, *sim);
    const uint32_t hash = r.ReadU32();
    const Wire::EdgeAcks acks = Wire::EdgeAcks::Read(r);
    if (!r.Ok()) {
        End("Invalid kitchen state received.");
        return false;
    }
    if (acks.runId == runId && seat >= 0 && seat < kSeats && acks.numbers[seat] <= edges.Latest())
        edges.Acknowledge(acks.numbers[seat]);
    // The hash is compared before Reconcile, which moves the local chef away from the host's state
    // and would make the hashes differ.
    if (KitchenSnapshot::Hash(*sim) != hash) ++hashMismatches;
    if (predict && !paused && seat < sim->chefCount) Reconcile(*sim, predicted);
    // A gap of 2 s is stored as 0.5 and one of 0.01 s as 0.03, so one stall or burst cannot
    // distort the interval much. The first snapshot has no predecessor and takes the nominal 1/15.
    snapshotInterval = lastSnapshotTime > 0 ? static_cast<float>(std::clamp(now - lastSnapshotTime, 0.03, 0.5))
                                            : 1.0f / 15.0f;
    lastSnapshotTime = now;
    return true;
}

// The host's position is older than the prediction, so it is measured against the walked trail
// instead of the newest point alone. With the default settings, a host position 0.4 away from the
// trail moves the predicted chef by 0.4 * 0.25 = 0.1 towards it; under 0.05 nothing moves. Beyond
// 1.6 the host's position stands and the trail is dropped.
void RoomClient::Reconcile(Sim& sim, const Chef& predicted) {
    Chef& chef = sim.chefs[seat];
    const Point p = chef.position;
    const Point q = predicted.position;
    auto dist = [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); };
    float d = dist(p, q);
    Point closest = q;
    for (size_t i = 0; i + 1 < trail.size(); ++i) {
        const Point a{trail[i].x, trail[i].z};
        const Point b{trail[i + 1].x, trail[i + 1].z};
        const float abx = b.x - a.x, aby = b.y - a.y;
        const float len2 = abx * abx + aby * aby;
        Point candidate = a;
        // Two trail points at the same spot have no direction to project on, and dividing by their
        // length would fail; the first point serves as the candidate.
        if (len2 > 1e-8f) {
            const float t = std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / len2, 0.0f, 1.0f);
            candidate = {a.x + t * abx, a.y + t * aby};
        }
        const float cd = dist(candidate, p);
        if (cd < d) {
            d = cd;
            closest = candidate;
        }
    }
    if (d <= snapDistance) {
        // Just the walking fields are put back; whatever else the snapshot says about this chef
        // stays as the host sent it.
        chef.position = predicted.position;
        chef.velocity = predicted.velocity;
        chef.previousPosition = predicted.previousPosition;
        chef.facing = predicted.facing;
        chef.walkTime = predicted.walkTime;
        if (d > deadBand) {
            chef.position.x += (p.x - closest.x) * correction;
            chef.position.y += (p.y - closest.y) * correction;
        }
    } else {
        trail.clear();
    }
}

// Datagrams that do not come from the relay's endpoint are ignored. A delivered packet joins the
// same list as direct ones, so Tick treats both alike.
void RoomClient::HandleRelay(const Vorn::Net::Datagram& d, std::vector<Packet>& packets, double now) {
    if (!(d.from == relayEndpoint)) return;
    const RelayWire::Message m = RelayWire::Read(d.payload.data(), d.payload.size());
    switch (m.type) {
    case RelayWire::kFound:
        // Only an answer to our own question: a repeated 'f' must not push the fallback back.
        if (m.code != roomCode || joinMode != 1) return;
        host = Ipv4Endpoint(m.address, m.port, true);
        if (forceRelay) {
            relayed = true;
            joinMode = 0;
        } else {
            joinMode = 2;
            relayFallback = now + kRelayFallbackSeconds;
        }
        SendHello();
        lastHello = now;
        break;
    case RelayWire::kDelivered:
        if (SameIpv4(host, m.address, m.port) && Wire::IsPacket(m.payload)) packets.push_back({m.payload});
        break;
    case RelayWire::kDenied:
        ended = true;
        break;
    default:
        break;
    }
}

}  // namespace Tamsek
