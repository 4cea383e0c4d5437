#include "Games/Ferrant/Online/RoomClient.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/RelayDatagram.h"
#include "Engine/Online/RoomCode.h"
#include "Engine/Platform/Util.h"

namespace Ferrant {

namespace Relay = Vorn::Net::Relay;
using Vorn::Net::Endpoint;

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The endpoint's IPv4 address in host order (an IPv6 one's last four bytes).
uint32_t AddressValue(const Endpoint& e) {
    if (e.hasRelayPeer) return e.relayPeer;
    if (e.Family() == AF_INET) return ntohl(reinterpret_cast<const sockaddr_in&>(e.address).sin_addr.s_addr);
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(e.address);
    const uint8_t* b = v6.sin6_addr.s6_addr + 12;
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

}  // namespace

Endpoint Ipv4Endpoint(uint32_t address, uint16_t port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address);
    Endpoint e = Endpoint::FromAddress(reinterpret_cast<const sockaddr*>(&in));
    e.relayPeer = address;
    e.hasRelayPeer = true;
    return e;
}

bool SameEndpoint(const Endpoint& a, const Endpoint& b) {
    if (a.Family() != b.Family() || a.Port() != b.Port()) return false;
    if (a.Family() == AF_INET)
        return reinterpret_cast<const sockaddr_in&>(a.address).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(b.address).sin_addr.s_addr;
    if (a.Family() == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a.address).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6&>(b.address).sin6_addr, 16) == 0;
    return false;
}

std::string RelayAddress(const std::filesystem::path& gameFolder) {
    const std::string fallback = std::string(kRelayHost) + ":" + std::to_string(kRelayPort);
    std::string text;
    if (!Vorn::Package::ReadFile(gameFolder / "network.cfg", text)) return fallback;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line.erase(0, first);
        if (line[0] == '#') continue;
        if (line.rfind("vornet=", 0) == 0 && line.size() > 7) return line.substr(7);
    }
    return fallback;
}

bool RelayForcedByEnvironment() {
    const std::optional<std::string> value = Vorn::Util::GetEnv("VORN_NET_RELAY");
    return value && !value->empty() && *value != "0";
}

RoomClient::RoomClient() : clock(SteadySeconds) {}

void RoomClient::Close() {
    transport.Close();
    role = kNone;
    state = kIdle;
    localPort = 0;
    hasRelay = false;
    roomNumber = 0;
    roomCode.clear();
    error.clear();
    peers.clear();
    pendingPeers.clear();
    heardDirect = false;
    nextPeerId = 1;
}

uint16_t RoomClient::LocalPort() const { return transport.IsOpen() ? transport.LocalPort() : 0; }

std::string RoomClient::StateName() const {
    static const char* names[] = {"idle", "registering", "hosting", "resolving", "punching", "ready", "failed"};
    return state >= 0 && state <= kFailed ? names[state] : "idle";
}

bool RoomClient::OpenSocket(uint16_t port, const std::string& relayAddress) {
    Close();
    relayForced = RelayForcedByEnvironment();
    if (!transport.Open(port)) {
        error = "Could not open UDP socket on port " + std::to_string(port) + ".";
        state = kFailed;
        return false;
    }
    localPort = LocalPort();
    role = kHost;
    if (relayAddress.empty()) {
        state = kHosting;
        return true;
    }
    try {
        relay = Vorn::Net::ParseEndpoint(relayAddress, kRelayPort);
        hasRelay = true;
        state = kRegistering;
        lastRegister = -30.0;
        lastKeepAlive = Now();
    } catch (const std::exception& e) {
        error = e.what();
        state = kHosting;
        hasRelay = false;
    }
    return true;
}

bool RoomClient::Start(const std::string& text, const std::string& relayAddress) {
    Close();
    relayForced = RelayForcedByEnvironment();
    if (!transport.Open(0)) {
        error = "Could not open local UDP socket.";
        state = kFailed;
        return false;
    }
    localPort = LocalPort();
    role = kGuest;
    const double now = Now();
    uint32_t number = 0;
    if (text.find_first_of(":.") == std::string::npos && text != "localhost" &&
        Vorn::Net::RoomCode::Decode(text, number)) {
        if (relayAddress.empty()) {
            error = "No room-code server configured.";
            state = kFailed;
            return false;
        }
        try {
            relay = Vorn::Net::ParseEndpoint(relayAddress, kRelayPort);
        } catch (const std::exception& e) {
            error = e.what();
            state = kFailed;
            return false;
        }
        hasRelay = true;
        roomNumber = number;
        roomCode = Vorn::Net::RoomCode::Encode(number);
        state = kResolving;
        nextResolve = 0;
        resolveDeadline = now + 10.0;
        return true;
    }
    Endpoint host;
    try {
        host = Vorn::Net::ParseEndpoint(text, kDirectPort);
    } catch (const std::exception& e) {
        error = std::string("Invalid room code or address: ") + e.what();
        state = kFailed;
        return false;
    }
    peers.push_back({1, host, false, now});
    nextPeerId = 2;
    state = kReady;
    return true;
}

void RoomClient::Poll(std::vector<RoomMessage>& inbox) {
    inbox.clear();
    if (!transport.IsOpen() || role == kNone) return;
    const double now = Now();
    std::vector<Vorn::Net::Datagram> got;
    transport.Receive(got);
    for (const Vorn::Net::Datagram& d : got) HandleDatagram(d.from, d.payload.data(), d.payload.size(), now, inbox);
    RunTimers(now);
}

void RoomClient::HandleDatagram(const Endpoint& from, const uint8_t* data, size_t size, double now,
                                std::vector<RoomMessage>& inbox) {
    if (size <= 2) return;
    if (Relay::IsRelayDatagram(data, size)) {
        // Only the relay itself speaks "XJ"; anyone else could fake announcements.
        if (hasRelay && SameEndpoint(from, relay)) HandleRelay(data, size, now, inbox);
    } else if (data[0] == 'Z' && data[1] == 'W') {
        HandlePeerPacket(from, data, size, false, now, inbox);
    }
}

void RoomClient::HandleRelay(const uint8_t* data, size_t size, double now, std::vector<RoomMessage>& inbox) {
    const Relay::Message m = Relay::Read(data, size);
    if (m.type == Relay::kDelivered) {
        HandlePeerPacket(Ipv4Endpoint(m.address, m.port), m.payload.data(), m.payload.size(), true, now, inbox);
        return;
    }
    if (role == kHost) {
        if (m.type == Relay::kRegistered) {
            roomNumber = m.code;
            roomCode = Vorn::Net::RoomCode::Encode(m.code);
            state = kHosting;
            lastKeepAlive = now;
            error.clear();
        } else if (m.type == Relay::kDenied) {
            roomNumber = 0;
            roomCode.clear();
            state = kRegistering;
            lastRegister = -30.0;
        } else if (m.type == Relay::kFound) {
            if (pendingPeers.size() < kMaxPendingPeers)
                pendingPeers.push_back({Ipv4Endpoint(m.address, m.port), now + 8.0, 0});
        }
    } else if (role == kGuest) {
        if (m.type == Relay::kFound) {
            const Endpoint host = Ipv4Endpoint(m.address, m.port);
            if (peers.empty()) {
                peers.push_back({1, host, relayForced, now});
                nextPeerId = 2;
            } else {
                peers[0].endpoint = host;
                if (relayForced) peers[0].relayed = true;
            }
            state = relayForced ? kReady : kPunching;
            punchDeadline = now + 3.2;
            nextPunch = 0;
            heardDirect = false;
        } else if (m.type == Relay::kDenied) {
            error = !m.hasReason                      ? "Room code not found."
                    : m.reason == Relay::kRoomExpired ? "Room code expired."
                    : m.reason == Relay::kRoomFull    ? "Room is full."
                                                      : "Room code not found.";
            state = kFailed;
        }
    }
}

void RoomClient::HandlePeerPacket(const Endpoint& from, const uint8_t* data, size_t size, bool relayed, double now,
                                  std::vector<RoomMessage>& inbox) {
    if (size < 3 || data[0] != 'Z' || data[1] != 'W') return;
    if (role == kGuest && !peers.empty() && SameEndpoint(peers[0].endpoint, from)) {
        if (!relayed) heardDirect = true;
        if (state == kPunching) state = kReady;
    }
    RoomPeer* peer = FindOrAddPeer(from, relayed, now);
    if (!peer) return;
    if (data[2] == 1 && size > 3)
        inbox.push_back({peer->id, std::string(reinterpret_cast<const char*>(data) + 3, size - 3), relayed});
}

RoomPeer* RoomClient::FindOrAddPeer(const Endpoint& endpoint, bool relayed, double now) {
    for (RoomPeer& p : peers) {
        if (SameEndpoint(p.endpoint, endpoint)) {
            p.lastHeard = now;
            p.relayed = relayed;
            return &p;
        }
    }
    if (role == kGuest || peers.size() >= kMaxPeers) return nullptr;
    peers.push_back({nextPeerId++, endpoint, relayed, now});
    return &peers.back();
}

void RoomClient::RunTimers(double now) {
    if (!hasRelay) return;
    if (role == kHost) {
        if (roomNumber == 0) {
            if (now - lastRegister >= 1.0) {
                transport.Send(relay, Relay::Register());
                lastRegister = now;
            }
        } else if (now - lastKeepAlive >= 20.0) {
            transport.Send(relay, Relay::KeepAlive(roomNumber));
            lastKeepAlive = now;
        }
        for (PendingPeer& p : pendingPeers) {
            if (p.until > now && now >= p.nextHello) {
                SendHello(p.endpoint);
                p.nextHello = now + 0.35;
            }
        }
        PrunePeers(now);
    } else if (role == kGuest) {
        if (state == kResolving) {
            if (now >= resolveDeadline) {
                error = "Could not reach room server (" + std::string(kRelayHost) + ":" + std::to_string(kRelayPort) +
                        ").";
                state = kFailed;
            } else if (now >= nextResolve) {
                transport.Send(relay, Relay::Resolve(roomNumber));
                nextResolve = now + 0.8;
            }
        } else if (state == kPunching && !peers.empty()) {
            if (now >= nextPunch) {
                SendHello(peers[0].endpoint);
                nextPunch = now + 0.3;
            }
            if (now >= punchDeadline && !heardDirect) {
                peers[0].relayed = true;
                state = kReady;
            }
        }
    }
}

void RoomClient::PrunePeers(double now) {
    std::vector<PendingPeer> kept;
    for (const PendingPeer& p : pendingPeers) {
        if (now >= p.until) continue;
        bool direct = false;
        for (const RoomPeer& peer : peers) direct = direct || (!peer.relayed && SameEndpoint(peer.endpoint, p.endpoint));
        if (!direct) kept.push_back(p);
    }
    pendingPeers.swap(kept);
}

void RoomClient::SendHello(const Endpoint& endpoint) {
    if (transport.IsOpen()) transport.Send(endpoint, {'Z', 'W', 2});
}

void RoomClient::SendTo(const Endpoint& endpoint, bool relayed, const std::vector<uint8_t>& payload) {
    if (!transport.IsOpen()) return;
    if (!relayed || !hasRelay) {
        transport.Send(endpoint, payload);
        return;
    }
    transport.Send(relay, Relay::Forward(AddressValue(endpoint), endpoint.Port(), payload));
}

}  // namespace Ferrant
