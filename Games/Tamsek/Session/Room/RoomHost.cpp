/*
 * Keeps the guests of an online kitchen: who holds which seat, what they press, and what they are
 * sent. TickWith is the centre: it sets the clock that the handlers share, sorts datagrams into
 * packets and dispatches them, then serves the relay, welcomes and timeouts. A Hello from an
 * unknown address only enters the pending table; WelcomePending offers it a seat within a send
 * budget, and a RunAck or Input with the current run id makes Seat turn it into a peer. Snapshots,
 * rosters and repeated Welcomes go out when the caller asks for them.
 */
#include "Games/Tamsek/Session/Room/RoomHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include "Engine/Online/RelayDatagram.h"

namespace Tamsek {

namespace RelayWire = Vorn::Net::Relay;
using Vorn::Net::ByteReader;
using Vorn::Net::Endpoint;

// Gives the IPv4 address in host byte order, as the relay's messages carry it. An address learned
// from the relay wins over the socket address. For IPv6 the last four bytes are taken, where a
// mapped IPv4 address sits: bytes 1, 2, 3, 4 give 0x01020304. Any other family gives 0.
uint32_t RelayAddressOf(const Endpoint& e) {
    if (e.hasRelayPeer) return e.relayPeer;
    if (e.Family() == AF_INET) return ntohl(reinterpret_cast<const sockaddr_in&>(e.address).sin_addr.s_addr);
    if (e.Family() == AF_INET6) {
        const uint8_t* b = reinterpret_cast<const sockaddr_in6&>(e.address).sin6_addr.s6_addr;
        return (uint32_t(b[12]) << 24) | (uint32_t(b[13]) << 16) | (uint32_t(b[14]) << 8) | b[15];
    }
    return 0;
}

// Takes the address in host byte order. With asRelayPeer the same number is stored beside the
// socket address, so RelayAddressOf returns exactly what the relay reported.
Endpoint Ipv4Endpoint(uint32_t address, uint16_t port, bool asRelayPeer) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address);
    Endpoint e = Endpoint::FromAddress(reinterpret_cast<const sockaddr*>(&in));
    if (asRelayPeer) {
        e.relayPeer = address;
        e.hasRelayPeer = true;
    }
    return e;
}

namespace {

std::string VersionRefusal() {
    return std::string("Different game versions. Both players need Tamsek ") + Wire::kGameVersion + ".";
}

// Skips the three header bytes, the last of which is the packet type.
ByteReader Body(const std::vector<uint8_t>& packet) { return ByteReader(packet.data() + 3, packet.size() - 3); }

void ClearChef(Sim& sim, int32_t seat) {
    if (seat < 0 || seat >= kSeats) return;
    sim.chefs[seat].active = 0;
    sim.chefs[seat].present = 0;
}

}  // namespace

bool RoomHost::Open(uint16_t port) {
    if (!transport.Open(port)) return false;
    // With port 0 the system has chosen the port, so the real one is asked from the transport.
    localEndpoint = Ipv4Endpoint(INADDR_LOOPBACK, port == 0 ? transport.LocalPort() : port, false);
    return true;
}

// Room id 0 means not registered. TickWith sends the request once more than a second has passed
// since the given time, so a time in the past makes it immediate.
void RoomHost::UseRelay(const Endpoint& relayEndpoint, double now) {
    relay.endpoint = relayEndpoint;
    relay.valid = true;
    relay.roomId = 0;
    relay.lastRequest = now;
}

// Sends the bytes as they are: callers compress first, or use SendTo. A relayed peer is reached
// directly if the relay is no longer valid.
void RoomHost::Forward(const Endpoint& to, const std::vector<uint8_t>& bytes, bool relayed) {
    if (relayed && relay.valid)
        transport.Send(relay.endpoint, RelayWire::Forward(RelayAddressOf(to), to.Port(), bytes));
    else
        transport.Send(to, bytes);
}

void RoomHost::SendTo(const RoomPeer& peer, const std::vector<uint8_t>& packet) {
    Forward(peer.endpoint, Wire::Compress(packet), peer.relayed);
}

// Returns the seat, not the index in peers, or -1 for an address without one.
int32_t RoomHost::FindPeer(const Endpoint& endpoint) const {
    for (const RoomPeer& p : peers)
        if (p.endpoint == endpoint) return p.seat;
    return -1;
}

void RoomHost::ResetSeat(int32_t seat) {
    if (seat >= 0 && seat < kSeats) liveFrames[seat] = InputFrame{};
}

// Takes an index into peers, and later entries move down, so a caller must stop its loop or walk
// backwards. With clearAllReady everyone has to confirm again, and the new revision makes profiles
// already under way for the old room count for nothing. A timeout clears just the lost seat's
// flag.
void RoomHost::Erase(Sim& sim, size_t index, bool clearAllReady) {
    const int32_t seat = peers[index].seat;
    ClearChef(sim, seat);
    ResetSeat(seat);
    if (clearAllReady) {
        ready.fill(0);
        ++revision;
    } else if (seat >= 0 && seat < kSeats) {
        ready[seat] = 0;
    }
    peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(index));
}

void RoomHost::Refuse(const Endpoint& to, bool relayed, const std::string& text) {
    // Refusals go to addresses that hold no seat, so they share the unconfirmed budget.
    const std::vector<uint8_t> bytes = Wire::WriteRefusal(text);
    // Over budget the refusal is dropped; a client that keeps sending Hellos gets another chance
    // at an answer.
    if (unconfirmedSends.Allow(to, bytes.size(), clock)) Forward(to, bytes, relayed);
}

// Capacity follows the number of peers, while the seat is the lowest free one. With the first
// remote seat 1, four chefs and seats 1 and 3 taken, 1 + 2 is below 4 and the search returns 2;
// with three peers 1 + 3 reaches 4 and the result is -1.
int32_t RoomHost::FreeSeat(const Sim& sim) const {
    const int32_t count = static_cast<int32_t>(peers.size());
    if (count >= maxPeers || firstRemoteSeat_ + count >= sim.chefCount) return -1;
    int32_t seat = std::max(firstRemoteSeat_, 0);
    while (seat < kSeats && std::any_of(peers.begin(), peers.end(), [&](const RoomPeer& q) { return q.seat == seat; }))
        ++seat;
    return seat < kSeats ? seat : -1;
}

// True while the seat with this net id still has a lively holder. Net id 0 means no identity and
// matches nobody.
bool RoomHost::TakeoverHeld(uint64_t netId) const {
    if (netId == 0) return false;
    for (const RoomPeer& peer : peers)
        if (peer.netId == netId && clock - peer.lastSeen < kTakeoverSilence) return true;
    return false;
}

std::vector<uint8_t> RoomHost::WelcomeFor(const Sim& sim, int32_t seat, const std::string& shiftPath) const {
    Wire::WelcomePacket w;
    w.lobby = lobby;
    w.seat = static_cast<uint8_t>(seat);
    w.chefCount = static_cast<uint8_t>(sim.chefCount);
    w.runId = sim.runId;
    w.shiftPath = shiftPath;
    return Wire::Compress(w.Write(sim));
}

// Keeps a kitchen as it is at the start of the shift, which stands in for the running one in
// Welcomes to unconfirmed addresses. It is rebuilt when the data, run id or chef count changes,
// and otherwise reused. Without data no shift can be started, so the Sim itself is returned.
const Sim& RoomHost::FirstContactKitchen(const Sim& sim) {
    const Sim* k = firstContact_.get();
    if (!sim.data) return sim;
    if (!k || k->data != sim.data || k->runId != sim.runId || k->chefCount != sim.chefCount) {
        std::shared_ptr<Sim> fresh = MakeSim();
        fresh->StartShift(*sim.data, std::max(1, sim.chefCount), {}, sim.runId, nullptr);
        // The Welcome takes its run id from this kitchen, and Seat accepts the echo only if it
        // equals the running Sim's id.
        fresh->runId = sim.runId;
        firstContact_ = std::move(fresh);
    }
    // Who is in the room shows at once (a guest's invitation counts them); where they stand and
    // what they hold comes with the kitchen as it is.
    for (size_t i = 0; i < firstContact_->chefs.size() && i < sim.chefs.size(); ++i) {
        Chef& to = firstContact_->chefs[i];
        const Chef& from = sim.chefs[i];
        to.active = from.active;
        to.present = from.present;
        to.name = from.name;
        to.look = from.look;
        to.build = from.build;
    }
    return *firstContact_;
}

// Spends no unconfirmed budget, so it is meant for peers that hold a seat; newcomers go through
// WelcomePending.
void RoomHost::SendWelcome(RoomPeer& peer, const Sim& sim, const std::string& shiftPath) {
    Forward(peer.endpoint, WelcomeFor(sim, peer.seat, shiftPath), peer.relayed);
    peer.welcomed = true;
    peer.lastWelcome = clock;
}

void RoomHost::Tick(Sim& sim, const std::string& shiftPath, int32_t firstRemoteSeat, double now) {
    std::vector<Vorn::Net::Datagram> got;
    transport.Receive(got);
    TickWith(sim, got, shiftPath, firstRemoteSeat, now);
}

void RoomHost::TickWith(Sim& sim, std::vector<Vorn::Net::Datagram>& got, const std::string& shiftPath,
                        int32_t firstRemoteSeat, double now) {
    // Set before any packet is handled: Refuse, FreeSeat, Seat and the takeover check read these
    // members instead of taking parameters.
    clock = now;
    firstRemoteSeat_ = firstRemoteSeat;
    if (shiftPath_ != shiftPath) shiftPath_ = shiftPath;
    pending.Expire(now);
    std::vector<Packet> packets;
    for (Vorn::Net::Datagram& d : got) {
        if (RelayWire::IsRelayDatagram(d.payload.data(), d.payload.size()))
            HandleRelay(d, packets);
        else if (Wire::IsPacket(d.payload))
            packets.push_back({d.from, false, std::move(d.payload)});
    }

    for (const Packet& p : packets) {
        // The route follows the latest packet, so replies go back the way the sender last got
        // through.
        for (RoomPeer& peer : peers)
            if (peer.endpoint == p.from) peer.relayed = p.relayed;
        if (auto* waiting = pending.Find(p.from)) waiting->record.relayed = p.relayed;
        switch (static_cast<Wire::PacketType>(p.bytes[2])) {
        case Wire::PacketType::Hello:
            HandleHello(sim, p, shiftPath, firstRemoteSeat);
            break;
        case Wire::PacketType::Input:
            HandleInput(sim, p);
            break;
        case Wire::PacketType::Leave:
            pending.Remove(p.from);
            for (size_t i = 0; i < peers.size(); ++i)
                if (peers[i].endpoint == p.from) {
                    Erase(sim, i, true);
                    break;
                }
            break;
        case Wire::PacketType::Profile:
            HandleProfile(sim, p);
            break;
        case Wire::PacketType::RunAck:
            HandleRunAck(sim, p);
            break;
        default:
            break;
        }
    }

    if (relay.valid) {
        // Registration repeats about once a second until the relay returns a room id; from then on
        // a keep-alive goes out every 20 seconds.
        if (relay.roomId == 0 && now - relay.lastRequest > 1.0) {
            transport.Send(relay.endpoint, RelayWire::Register());
            relay.lastRequest = now;
        }
        if (relay.roomId != 0 && now - relay.lastKeepAlive > 20.0) {
            transport.Send(relay.endpoint, RelayWire::KeepAlive(relay.roomId));
            relay.lastKeepAlive = now;
        }
        // An address introduced by the relay gets a small packet every 0.4 s for up to 10 s, about
        // 25 at most, so that a direct path can open. The next time is moved on even when the
        // budget refuses, which skips that attempt.
        for (Punch& punch : punches)
            if (punch.deadline > now && now >= punch.nextSend) {
                const std::vector<uint8_t> bytes = Wire::Begin(Wire::PacketType::Punch);
                if (unconfirmedSends.Allow(punch.endpoint, bytes.size(), now)) transport.Send(punch.endpoint, bytes);
                punch.nextSend = now + 0.4;
            }
        // A punch ends at its deadline, or earlier once its address holds a seat.
        punches.erase(std::remove_if(punches.begin(), punches.end(),
                                     [&](const Punch& p) { return p.deadline <= now || FindPeer(p.endpoint) != -1; }),
                      punches.end());
    }

    // Runs after the packet loop, so it chooses among all Hellos of this call and already sees
    // seats freed by a Leave.
    WelcomePending(sim, shiftPath);

    // Presses made in the lobby or during a pause are thrown away; otherwise they would act when
    // the shift goes on.
    if (lobby || paused)
        for (RoomPeer& peer : peers) {
            peer.receiver.Drain();
            ResetSeat(peer.seat);
        }

    // Walks backwards because Erase shifts the entries behind the removed one.
    for (size_t i = peers.size(); i-- > 0;) {
        const RoomPeer& peer = peers[i];
        if (now - peer.lastSeen > kPeerTimeout) Erase(sim, i, false);
    }
}

void RoomHost::HandleHello(Sim& sim, const Packet& p, const std::string& shiftPath, int32_t firstRemoteSeat) {
    ByteReader r = Body(p.bytes);
    const uint16_t protocol = r.ReadU16();
    if (!r.Ok()) return;
    // The version is checked before the remaining fields are read, so a client whose Hello is laid
    // out differently still learns why it cannot join.
    if (protocol != Wire::kProtocolVersion) {
        Refuse(p.from, p.relayed, VersionRefusal());
        return;
    }
    const uint64_t netId = Wire::ReadU64(r);
    const std::string name = Wire::ReadName(r);
    const Wire::ChefLook look = Wire::ReadLook(r);
    if (!r.Ok() || !Wire::IsValidLook(look)) return;

    // A seated peer's own address has shown it receives: its Hello renews its chef and is
    // answered with a Welcome.
    for (RoomPeer& peer : peers) {
        if (!(peer.endpoint == p.from)) continue;
        peer.relayed = p.relayed;
        peer.netId = netId;
        peer.name = name;
        peer.look = look;
        peer.lastSeen = clock;
        Chef& chef = sim.chefs[peer.seat];
        chef.active = 1;
        chef.present = 1;
        chef.name = name;
        Wire::ApplyLook(look, chef);
        if (clock - peer.lastWelcome >= kUnconfirmedWelcomeGap) SendWelcome(peer, sim, shiftPath);
        return;
    }

    // Anyone else waits in the pending table, seatless, until it echoes a Welcome's run id.
    const bool rejoin = netId != 0 && std::any_of(peers.begin(), peers.end(),
                                                  [&](const RoomPeer& q) { return q.netId == netId; });
    if (!rejoin && FreeSeat(sim) < 0) {
        pending.Remove(p.from);
        Refuse(p.from, p.relayed, "This room is full.");
        return;
    }
    auto& entry = pending.Touch(p.from, clock);
    entry.record.netId = netId;
    entry.record.name = name;
    entry.record.look = look;
    entry.record.relayed = p.relayed;
    // A Hello inside the gap after a Welcome asks for nothing; one after it waits for the budget.
    if (clock - entry.record.lastWelcome >= kUnconfirmedWelcomeGap) entry.record.wantsWelcome = true;
}

// Offers seats to waiting newcomers as far as the budget goes. An offer reserves nothing: two
// newcomers may both be offered seat 1, the first to answer gets it, and Seat finds seat 2 for the
// other and tells it so in a new Welcome. Senders whose net id is still held by a lively peer stay
// waiting.
void RoomHost::WelcomePending(const Sim& sim, const std::string& shiftPath) {
    using Entry = Vorn::Net::PendingPeers<PendingHello>::Entry;
    if (pending.Size() == 0 || !unconfirmedSends.HasRoom(clock)) return;
    std::vector<Entry*> due;
    for (Entry& e : pending.Entries())
        if (e.record.wantsWelcome && clock - e.record.lastWelcome >= kUnconfirmedWelcomeGap &&
            !TakeoverHeld(e.record.netId))
            due.push_back(&e);
    if (due.empty()) return;
    // The least welcomed go first, the newest among equals: senders that repeat and never
    // confirm cannot keep a newcomer waiting behind them.
    std::sort(due.begin(), due.end(), [](const Entry* a, const Entry* b) {
        return a->record.welcomes != b->record.welcomes ? a->record.welcomes < b->record.welcomes : a->first > b->first;
    });
    // Within one call a Welcome differs only by seat, so it is written and compressed once per
    // seat and shared.
    std::array<std::vector<uint8_t>, kSeats> welcomes;
    // Removal waits until after the loop, since due holds pointers into the table's entries.
    std::vector<Endpoint> refused;
    for (Entry* e : due) {
        if (!unconfirmedSends.HasRoom(clock)) break;
        int32_t seat = FreeSeat(sim);
        for (const RoomPeer& peer : peers)
            if (e->record.netId != 0 && peer.netId == e->record.netId) seat = peer.seat;
        if (seat < 0) {
            Refuse(e->endpoint, e->record.relayed, "This room is full.");
            refused.push_back(e->endpoint);
            continue;
        }
        // No larger than a first contact needs: this sender has not shown it receives here.
        std::vector<uint8_t>& bytes = welcomes[static_cast<size_t>(seat)];
        if (bytes.empty()) bytes = WelcomeFor(FirstContactKitchen(sim), seat, shiftPath);
        const size_t cost = bytes.size() + (e->record.relayed ? RelayWire::kForwardHeader : 0);
        // If the budget refuses, wantsWelcome stays set and a later call tries again. The cost
        // includes the relay's header when the Welcome is wrapped in one.
        if (!unconfirmedSends.Allow(e->endpoint, cost, clock)) continue;
        Forward(e->endpoint, bytes, e->record.relayed);
        e->record.offeredSeat = seat;
        e->record.welcomes += 1;
        e->record.lastWelcome = clock;
        e->record.wantsWelcome = false;
    }
    for (const Endpoint& e : refused) pending.Remove(e);
}

// Turns a pending sender into a peer. It must have been offered a seat and must echo the current
// run id, which shows that it receives at its address. Returns false, without touching a chef, if
// that fails, if the holder of its net id is still lively, or if the room has filled up meanwhile.
bool RoomHost::Seat(Sim& sim, const Endpoint& from, uint64_t runId) {
    auto* entry = pending.Find(from);
    if (!entry || runId != sim.runId || entry->record.offeredSeat < 0) return false;
    // A copy, because the pending entry is removed before its values have been used.
    const PendingHello hello = entry->record;
    RoomPeer* peer = nullptr;
    for (RoomPeer& candidate : peers)
        if (hello.netId != 0 && candidate.netId == hello.netId) peer = &candidate;
    if (peer) {
        // A rejoin from a new address, or someone who read the net id off the wire: the seat moves
        // only once its holder has gone quiet.
        if (clock - peer->lastSeen < kTakeoverSilence) return false;
        // A client that connects anew starts with an empty edge queue and input number 0, so the
        // old counters would reject its input as already seen.
        peer->receiver = InputEdgeReceiver();
        peer->receiverRun = sim.runId;
        peer->lastInputNumber = 0;
        ResetSeat(peer->seat);
    } else {
        const int32_t seat = FreeSeat(sim);
        if (seat < 0) {
            pending.Remove(from);
            Refuse(from, hello.relayed, "This room is full.");
            return false;
        }
        RoomPeer fresh;
        fresh.seat = seat;
        peers.push_back(std::move(fresh));
        peer = &peers.back();
        // A newcomer changes the room, so everybody must confirm again. A rejoin keeps the ready
        // flags and the revision.
        ready.fill(0);
        ++revision;
    }
    pending.Remove(from);
    peer->endpoint = from;
    peer->relayed = hello.relayed;
    peer->netId = hello.netId;
    peer->name = hello.name;
    peer->look = hello.look;
    peer->lastSeen = clock;
    peer->welcomed = true;
    peer->confirmed = true;
    Chef& chef = sim.chefs[peer->seat];
    chef.active = 1;
    chef.present = 1;
    chef.name = hello.name;
    Wire::ApplyLook(hello.look, chef);
    // The Welcome it answered showed its seat empty (and perhaps another seat): a new one shows
    // the kitchen with its chef in it, and repeats until its RunAck.
    peer->acknowledgedRun = 0;
    SendWelcome(*peer, sim, shiftPath_);
    return true;
}

// For a seated peer this stops the repeated Welcomes; from a pending address it is the step that
// earns the seat. Acknowledgements of an earlier run are ignored.
void RoomHost::HandleRunAck(Sim& sim, const Packet& p) {
    const auto run = Wire::ReadRunAck(p.bytes);
    if (!run || *run != sim.runId) return;
    bool seated = false;
    for (RoomPeer& peer : peers)
        if (peer.endpoint == p.from) {
            peer.acknowledgedRun = *run;
            peer.lastSeen = clock;
            seated = true;
        }
    if (!seated) Seat(sim, p.from, *run);
}

void RoomHost::HandleInput(Sim& sim, const Packet& p) {
    const auto in = Wire::InputPacket::Read(p.bytes);
    if (!in || in->runId != sim.runId) return;
    // A client whose RunAck was lost shows with its first Input that it has the Welcome.
    if (FindPeer(p.from) < 0 && !Seat(sim, p.from, in->runId)) return;
    for (RoomPeer& peer : peers) {
        // The seat must match too: a client seated elsewhere than first offered has its input
        // ignored until it has read the new Welcome.
        if (!(peer.endpoint == p.from) || peer.seat != in->seat) continue;
        peer.lastSeen = clock;
        if (in->runId != peer.receiverRun) {
            peer.receiverRun = in->runId;
            peer.receiver = InputEdgeReceiver();
            peer.lastInputNumber = 0;
            ResetSeat(peer.seat);
        }
        // Edges are offered even from a late packet, since the receiver goes by their own numbers.
        // The held state counts only from the newest packet: if 8 arrives before 7, the edges in 7
        // are still offered but its held frame is not used.
        for (const InputEdgeQueue::Edge& e : in->edges) peer.receiver.Accept(e.number, e.frame);
        if (in->number > peer.lastInputNumber) {
            peer.lastInputNumber = in->number;
            InputFrame live = in->held;
            // Button presses arrive as numbered edges; leaving them in the live frame as well
            // would let a press act more than once.
            live.ClearButtons();
            liveFrames[peer.seat] = live;
        }
        if (lobby || paused) {
            peer.receiver.Drain();
            ResetSeat(peer.seat);
        }
        break;
    }
}

// In the lobby, name, look and ready are taken only with the current revision. If the revision
// went from 4 to 5 because someone joined, a ready sent for 4 does not count. During a shift the
// packet merely shows that the peer is still there.
void RoomHost::HandleProfile(Sim& sim, const Packet& p) {
    const auto profile = Wire::ProfilePacket::Read(p.bytes);
    if (!profile || !Wire::IsValidLook(profile->look)) return;
    // A client that believes it joined but is still pending lost its RunAck: welcome it again.
    if (FindPeer(p.from) < 0) {
        auto* waiting = pending.Find(p.from);
        if (waiting && clock - waiting->record.lastWelcome >= kUnconfirmedWelcomeGap) waiting->record.wantsWelcome = true;
        return;
    }
    for (RoomPeer& peer : peers) {
        if (!(peer.endpoint == p.from) || peer.seat != profile->seat) continue;
        peer.lastSeen = clock;
        if (lobby && profile->revision == static_cast<uint32_t>(revision)) {
            ready[peer.seat] = profile->ready ? 1 : 0;
            peer.name = profile->name;
            peer.look = profile->look;
            Chef& chef = sim.chefs[peer.seat];
            chef.name = profile->name;
            Wire::ApplyLook(profile->look, chef);
        }
        break;
    }
}

// Handles messages from the relay's own endpoint and ignores others. Delivered packets get the
// original sender's address, so the handlers can treat them like direct ones.
void RoomHost::HandleRelay(const Vorn::Net::Datagram& d, std::vector<Packet>& packets) {
    if (!relay.valid || !(d.from == relay.endpoint)) return;
    const RelayWire::Message m = RelayWire::Read(d.payload.data(), d.payload.size());
    switch (m.type) {
    case RelayWire::kRegistered:
        relay.roomId = m.code;
        break;
    case RelayWire::kDenied:
        relay.roomId = 0;
        // A time this far back lets TickWith register again later in the same call.
        relay.lastRequest = -20;
        break;
    case RelayWire::kFound: {
        // Anyone can put the relay's address on a datagram: the list stays short, newest kept.
        const Endpoint to = Ipv4Endpoint(m.address, m.port, true);
        auto same = std::find_if(punches.begin(), punches.end(), [&](const Punch& q) { return q.endpoint == to; });
        if (same != punches.end()) {
            // A repeated introduction extends the time but leaves nextSend alone, so it cannot
            // speed up the sending.
            same->deadline = clock + 10.0;
            break;
        }
        if (punches.size() >= kMaxPunches) punches.erase(punches.begin());
        punches.push_back({to, clock + 10.0, 0.0});
        break;
    }
    case RelayWire::kDelivered: {
        const Endpoint from = Ipv4Endpoint(m.address, m.port, true);
        for (RoomPeer& peer : peers)
            if (peer.endpoint == from) peer.relayed = true;
        if (Wire::IsPacket(m.payload)) packets.push_back({from, true, m.payload});
        break;
    }
    default:
        break;
    }
}

// Combines the next waiting edge with the latest held state. A seat without a peer gives an empty
// frame.
InputFrame RoomHost::TakeInput(int32_t seat) {
    for (RoomPeer& peer : peers)
        if (peer.seat == seat) return peer.receiver.Next(liveFrames[seat]);
    return InputFrame{};
}

Wire::EdgeAcks RoomHost::EdgeAcksFor(uint64_t runId) const {
    Wire::EdgeAcks acks;
    acks.runId = runId;
    // A peer whose receiver still belongs to another run is left out, because its edge numbers
    // mean nothing in this one.
    for (const RoomPeer& peer : peers)
        if (peer.seat >= 0 && peer.seat < kSeats && peer.receiverRun == runId)
            acks.numbers[peer.seat] = peer.receiver.LastAccepted();
    return acks;
}

void RoomHost::WriteEdgeAcks(Vorn::Net::ByteWriter& w, uint64_t runId) const { EdgeAcksFor(runId).Write(w); }

// The bytes are the same for every receiver, so they are written and compressed once. Rosters draw
// from the same counter, so the numbers within either kind can skip but still rise, which is what
// clients check.
void RoomHost::BroadcastSnapshot(const Sim& sim) {
    if (peers.empty()) return;
    const std::vector<uint8_t> bytes = Wire::Compress(Wire::WriteSnapshot(++hostPacketNumber, sim, EdgeAcksFor(sim.runId)));
    for (const RoomPeer& peer : peers)
        if (Broadcasts(peer)) Forward(peer.endpoint, bytes, peer.relayed);
}

void RoomHost::SendRoster(const Sim& sim, const std::string& selectedShift) {
    Wire::RosterPacket roster;
    roster.number = ++hostPacketNumber;
    roster.revision = static_cast<uint32_t>(revision);
    roster.lobby = lobby;
    roster.paused = paused;
    roster.shiftPath = selectedShift;
    roster.handsOn = handsOn;
    for (int i = 0; i < kSeats; ++i) {
        const Chef& chef = sim.chefs[i];
        roster.seats[i].occupied = chef.active && chef.present;
        roster.seats[i].ready = ready[i] != 0;
        roster.seats[i].name = chef.name;
        roster.seats[i].look = Wire::LookOf(chef);
    }
    roster.wallet = wallet;
    roster.upgrades = ownedUpgrades;
    roster.acks = EdgeAcksFor(sim.runId);
    const std::vector<uint8_t> bytes = Wire::Compress(roster.Write());
    for (const RoomPeer& peer : peers)
        if (Broadcasts(peer)) Forward(peer.endpoint, bytes, peer.relayed);
}

// Call it repeatedly: each call resends the Welcome to confirmed peers that have not acknowledged
// the current run, and a new run id makes them all due again.
void RoomHost::SendShiftStart(const Sim& sim, const std::string& shiftPath) {
    for (RoomPeer& peer : peers)
        if (peer.confirmed && peer.acknowledgedRun != sim.runId) SendWelcome(peer, sim, shiftPath);
}

// The Leave goes out before Erase, which destroys the peer and its endpoint. Reason 1 tells the
// client that it was removed.
bool RoomHost::RemoveSlot(Sim& sim, int32_t seat) {
    for (size_t i = 0; i < peers.size(); ++i) {
        if (peers[i].seat != seat) continue;
        SendTo(peers[i], Wire::LeavePacket{static_cast<uint8_t>(seat), 1}.Write());
        Erase(sim, i, true);
        return true;
    }
    return false;
}

// Reason 2 tells clients that the room has closed. The relay is invalidated after the farewells,
// since relayed peers are reached through it.
void RoomHost::Close(Sim& sim) {
    for (const RoomPeer& peer : peers) {
        SendTo(peer, Wire::LeavePacket{static_cast<uint8_t>(peer.seat), 2}.Write());
        ClearChef(sim, peer.seat);
    }
    peers.clear();
    pending.Clear();
    relay.roomId = 0;
    relay.valid = false;
    punches.clear();
}

}  // namespace Tamsek
