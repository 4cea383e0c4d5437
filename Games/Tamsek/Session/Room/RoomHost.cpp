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

uint32_t RelayAddressOf(const Endpoint& e) {
    if (e.hasRelayPeer) return e.relayPeer;
    if (e.Family() == AF_INET) return ntohl(reinterpret_cast<const sockaddr_in&>(e.address).sin_addr.s_addr);
    if (e.Family() == AF_INET6) {
        const uint8_t* b = reinterpret_cast<const sockaddr_in6&>(e.address).sin6_addr.s6_addr;
        return (uint32_t(b[12]) << 24) | (uint32_t(b[13]) << 16) | (uint32_t(b[14]) << 8) | b[15];
    }
    return 0;
}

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

ByteReader Body(const std::vector<uint8_t>& packet) { return ByteReader(packet.data() + 3, packet.size() - 3); }

void ClearChef(Sim& sim, int32_t seat) {
    if (seat < 0 || seat >= kSeats) return;
    sim.chefs[seat].active = 0;
    sim.chefs[seat].present = 0;
}

}  // namespace

bool RoomHost::Open(uint16_t port) {
    if (!transport.Open(port)) return false;
    localEndpoint = Ipv4Endpoint(INADDR_LOOPBACK, port == 0 ? transport.LocalPort() : port, false);
    return true;
}

void RoomHost::UseRelay(const Endpoint& relayEndpoint, double now) {
    relay.endpoint = relayEndpoint;
    relay.valid = true;
    relay.roomId = 0;
    relay.lastRequest = now;
}

void RoomHost::Forward(const Endpoint& to, const std::vector<uint8_t>& bytes, bool relayed) {
    if (relayed && relay.valid)
        transport.Send(relay.endpoint, RelayWire::Forward(RelayAddressOf(to), to.Port(), bytes));
    else
        transport.Send(to, bytes);
}

void RoomHost::SendTo(const RoomPeer& peer, const std::vector<uint8_t>& packet) {
    Forward(peer.endpoint, Wire::Compress(packet), peer.relayed);
}

int32_t RoomHost::FindPeer(const Endpoint& endpoint) const {
    for (const RoomPeer& p : peers)
        if (p.endpoint == endpoint) return p.seat;
    return -1;
}

void RoomHost::ResetSeat(int32_t seat) {
    if (seat >= 0 && seat < kSeats) liveFrames[seat] = InputFrame{};
}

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

void RoomHost::Refuse(const Packet& p, const std::string& text) {
    RoomPeer temporary;
    temporary.endpoint = p.from;
    temporary.relayed = p.relayed;
    SendTo(temporary, Wire::WriteRefusal(text));
}

void RoomHost::SendWelcome(RoomPeer& peer, const Sim& sim, const std::string& shiftPath) {
    Wire::WelcomePacket w;
    w.lobby = lobby;
    w.seat = static_cast<uint8_t>(peer.seat);
    w.chefCount = static_cast<uint8_t>(sim.chefCount);
    w.runId = sim.runId;
    w.shiftPath = shiftPath;
    SendTo(peer, w.Write(sim));
    peer.welcomed = true;
    peer.lastWelcome = clock;
}

void RoomHost::Tick(Sim& sim, const std::string& shiftPath, int32_t firstRemoteSeat, double now) {
    clock = now;
    std::vector<Vorn::Net::Datagram> got;
    transport.Receive(got);
    std::vector<Packet> packets;
    for (Vorn::Net::Datagram& d : got) {
        if (RelayWire::IsRelayDatagram(d.payload.data(), d.payload.size()))
            HandleRelay(d, packets);
        else if (Wire::IsPacket(d.payload))
            packets.push_back({d.from, false, std::move(d.payload)});
    }

    for (const Packet& p : packets) {
        for (RoomPeer& peer : peers)
            if (peer.endpoint == p.from) peer.relayed = p.relayed;
        switch (static_cast<Wire::PacketType>(p.bytes[2])) {
        case Wire::PacketType::Hello:
            HandleHello(sim, p, shiftPath, firstRemoteSeat);
            break;
        case Wire::PacketType::Input:
            HandleInput(sim, p);
            break;
        case Wire::PacketType::Leave:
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
            if (auto run = Wire::ReadRunAck(p.bytes); run && *run == sim.runId)
                for (RoomPeer& peer : peers)
                    if (peer.endpoint == p.from) {
                        peer.acknowledgedRun = *run;
                        peer.lastSeen = now;
                        peer.confirmed = true;
                    }
            break;
        default:
            break;
        }
    }

    if (relay.valid) {
        if (relay.roomId == 0 && now - relay.lastRequest > 1.0) {
            transport.Send(relay.endpoint, RelayWire::Register());
            relay.lastRequest = now;
        }
        if (relay.roomId != 0 && now - relay.lastKeepAlive > 20.0) {
            transport.Send(relay.endpoint, RelayWire::KeepAlive(relay.roomId));
            relay.lastKeepAlive = now;
        }
        for (Punch& punch : punches)
            if (punch.deadline > now && now >= punch.nextSend) {
                transport.Send(punch.endpoint, Wire::Begin(Wire::PacketType::Punch));
                punch.nextSend = now + 0.4;
            }
        punches.erase(std::remove_if(punches.begin(), punches.end(),
                                     [&](const Punch& p) { return p.deadline <= now || FindPeer(p.endpoint) != -1; }),
                      punches.end());
    }

    if (lobby || paused)
        for (RoomPeer& peer : peers) {
            peer.receiver.Drain();
            ResetSeat(peer.seat);
        }

    for (size_t i = peers.size(); i-- > 0;) {
        const RoomPeer& peer = peers[i];
        const bool silent = now - peer.lastSeen > kPeerTimeout;
        const bool unconfirmed = !peer.confirmed && now - peer.firstHello > kPeerTimeout;
        if (silent || unconfirmed) Erase(sim, i, false);
    }
}

void RoomHost::HandleHello(Sim& sim, const Packet& p, const std::string& shiftPath, int32_t firstRemoteSeat) {
    ByteReader r = Body(p.bytes);
    const uint16_t protocol = r.ReadU16();
    if (!r.Ok()) return;
    if (protocol != Wire::kProtocolVersion) {
        Refuse(p, VersionRefusal());
        return;
    }
    const uint64_t netId = Wire::ReadU64(r);
    const std::string name = Wire::ReadName(r);
    const Wire::ChefLook look = Wire::ReadLook(r);
    if (!r.Ok() || !Wire::IsValidLook(look)) return;

    RoomPeer* peer = nullptr;
    for (RoomPeer& candidate : peers)
        if ((netId != 0 && candidate.netId == netId) || candidate.endpoint == p.from) {
            peer = &candidate;
            break;
        }
    if (!peer) {
        const int32_t count = static_cast<int32_t>(peers.size());
        if (count >= maxPeers || firstRemoteSeat + count >= sim.chefCount) {
            Refuse(p, "This room is full.");
            return;
        }
        int32_t seat = std::max(firstRemoteSeat, 0);
        while (seat < kSeats && std::any_of(peers.begin(), peers.end(), [&](const RoomPeer& q) { return q.seat == seat; }))
            ++seat;
        if (seat >= kSeats) {
            Refuse(p, "This room is full.");
            return;
        }
        RoomPeer fresh;
        fresh.endpoint = p.from;
        fresh.seat = seat;
        fresh.lastSeen = clock;
        fresh.relayed = p.relayed;
        fresh.netId = netId;
        fresh.firstHello = clock;
        peers.push_back(std::move(fresh));
        peer = &peers.back();
        ready.fill(0);
        ++revision;
    } else if (!(peer->endpoint == p.from)) {
        // A rejoin from a new address, or someone who read the net id off the wire: the seat moves
        // only once its holder has gone quiet, and the new address has to prove itself again.
        if (clock - peer->lastSeen < kTakeoverSilence) return;
        peer->receiver = InputEdgeReceiver();
        peer->receiverRun = sim.runId;
        peer->lastInputNumber = 0;
        peer->confirmed = false;
        peer->firstHello = clock;
        peer->lastWelcome = -10;
        ResetSeat(peer->seat);
    }
    peer->endpoint = p.from;
    peer->relayed = p.relayed;
    peer->netId = netId;
    peer->name = name;
    peer->look = look;
    peer->lastSeen = clock;
    Chef& chef = sim.chefs[peer->seat];
    chef.active = 1;
    chef.present = 1;
    chef.name = name;
    Wire::ApplyLook(look, chef);
    if (peer->confirmed || clock - peer->lastWelcome >= kUnconfirmedWelcomeGap) SendWelcome(*peer, sim, shiftPath);
}

void RoomHost::HandleInput(Sim& sim, const Packet& p) {
    const auto in = Wire::InputPacket::Read(p.bytes);
    if (!in || in->runId != sim.runId) return;
    for (RoomPeer& peer : peers) {
        if (!(peer.endpoint == p.from) || peer.seat != in->seat) continue;
        peer.lastSeen = clock;
        peer.confirmed = true;
        if (in->runId != peer.receiverRun) {
            peer.receiverRun = in->runId;
            peer.receiver = InputEdgeReceiver();
            peer.lastInputNumber = 0;
            ResetSeat(peer.seat);
        }
        for (const InputEdgeQueue::Edge& e : in->edges) peer.receiver.Accept(e.number, e.frame);
        if (in->number > peer.lastInputNumber) {
            peer.lastInputNumber = in->number;
            InputFrame live = in->held;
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

void RoomHost::HandleProfile(Sim& sim, const Packet& p) {
    const auto profile = Wire::ProfilePacket::Read(p.bytes);
    if (!profile || !Wire::IsValidLook(profile->look)) return;
    for (RoomPeer& peer : peers) {
        if (!(peer.endpoint == p.from) || peer.seat != profile->seat) continue;
        peer.lastSeen = clock;
        peer.confirmed = true;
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

void RoomHost::HandleRelay(const Vorn::Net::Datagram& d, std::vector<Packet>& packets) {
    if (!relay.valid || !(d.from == relay.endpoint)) return;
    const RelayWire::Message m = RelayWire::Read(d.payload.data(), d.payload.size());
    switch (m.type) {
    case RelayWire::kRegistered:
        relay.roomId = m.code;
        break;
    case RelayWire::kDenied:
        relay.roomId = 0;
        relay.lastRequest = -20;
        break;
    case RelayWire::kFound:
        punches.push_back({Ipv4Endpoint(m.address, m.port, true), clock + 10.0, 0.0});
        break;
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

InputFrame RoomHost::TakeInput(int32_t seat) {
    for (RoomPeer& peer : peers)
        if (peer.seat == seat) return peer.receiver.Next(liveFrames[seat]);
    return InputFrame{};
}

Wire::EdgeAcks RoomHost::EdgeAcksFor(uint64_t runId) const {
    Wire::EdgeAcks acks;
    acks.runId = runId;
    for (const RoomPeer& peer : peers)
        if (peer.seat >= 0 && peer.seat < kSeats && peer.receiverRun == runId)
            acks.numbers[peer.seat] = peer.receiver.LastAccepted();
    return acks;
}

void RoomHost::WriteEdgeAcks(Vorn::Net::ByteWriter& w, uint64_t runId) const { EdgeAcksFor(runId).Write(w); }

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

void RoomHost::SendShiftStart(const Sim& sim, const std::string& shiftPath) {
    for (RoomPeer& peer : peers)
        if (peer.confirmed && peer.acknowledgedRun != sim.runId) SendWelcome(peer, sim, shiftPath);
}

bool RoomHost::RemoveSlot(Sim& sim, int32_t seat) {
    for (size_t i = 0; i < peers.size(); ++i) {
        if (peers[i].seat != seat) continue;
        SendTo(peers[i], Wire::LeavePacket{static_cast<uint8_t>(seat), 1}.Write());
        Erase(sim, i, true);
        return true;
    }
    return false;
}

void RoomHost::Close(Sim& sim) {
    for (const RoomPeer& peer : peers) {
        SendTo(peer, Wire::LeavePacket{static_cast<uint8_t>(peer.seat), 2}.Write());
        ClearChef(sim, peer.seat);
    }
    peers.clear();
    relay.roomId = 0;
    relay.valid = false;
    punches.clear();
}

}  // namespace Tamsek
