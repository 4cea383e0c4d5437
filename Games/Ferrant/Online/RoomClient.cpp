/*
 * Links the players of a room over one UDP socket, either directly or through a relay that
 * forwards wrapped packets. OpenSocket or Start picks host or guest and the first state; from then
 * on Poll drains the socket, lets HandleDatagram split relay messages from peer packets, and runs
 * the timers. Peers, pending guests, unheard senders, deadlines and state are plain members
 * without a lock, so calls on one client must not overlap. Datagrams go before timers, so an
 * answer read in the same Poll can still beat a deadline.
 */
#include "Games/Ferrant/Online/RoomClient.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/RelayDatagram.h"
#include "Engine/Online/RoomCode.h"
#include "Engine/Platform/Util.h"

namespace Ferrant {

namespace Relay = Vorn::Net::Relay;
using Vorn::Net::Endpoint;

namespace {

// Setting the system time cannot stretch or cut a deadline measured on this clock; only
// differences between its values mean anything.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The endpoint's IPv4 address in host order (an IPv6 one's last four bytes).
uint32_t AddressValue(const Endpoint& e) {
    // Ipv4Endpoint stored the number it was given, so no socket address needs decoding.
    if (e.hasRelayPeer) return e.relayPeer;
    if (e.Family() == AF_INET) return ntohl(reinterpret_cast<const sockaddr_in&>(e.address).sin_addr.s_addr);
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(e.address);
    // Offset 12 of 16 is where an IPv4-mapped address keeps its IPv4 part: bytes 7F 00 00 01 give
    // 0x7F000001.
    const uint8_t* b = v6.sin6_addr.s6_addr + 12;
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// A token as the hello carried it: eight bytes, low first.
uint64_t ReadToken(const uint8_t* body) {
    uint64_t v = 0;
    // Byte i lands at bit 8 * i, so 01 02 followed by zeros reads as 0x0201. Eight bytes are read
    // without a check, so callers test the length first.
    for (size_t i = 0; i < kTokenBytes; ++i) v |= uint64_t(body[i]) << (8 * i);
    return v;
}

}  // namespace

Endpoint Ipv4Endpoint(uint32_t address, uint16_t port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address);
    Endpoint e = Endpoint::FromAddress(reinterpret_cast<const sockaddr*>(&in));
    // Kept so that AddressValue returns this same number when a packet to the endpoint is
    // forwarded.
    e.relayPeer = address;
    e.hasRelayPeer = true;
    return e;
}

bool SameEndpoint(const Endpoint& a, const Endpoint& b) {
    // relayPeer takes no part in the comparison, so an endpoint built from a relay message can
    // match one taken from a received datagram.
    if (a.Family() != b.Family() || a.Port() != b.Port()) return false;
    if (a.Family() == AF_INET)
        return reinterpret_cast<const sockaddr_in&>(a.address).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(b.address).sin_addr.s_addr;
    if (a.Family() == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a.address).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6&>(b.address).sin6_addr, 16) == 0;
    // Endpoints of any other family match nothing, not even themselves.
    return false;
}

std::string RelayAddress(const std::filesystem::path& gameFolder) {
    const std::string fallback = std::string(kRelayHost) + ":" + std::to_string(kRelayPort);
    std::string text;
    if (!Vorn::Package::ReadFile(gameFolder / "network.cfg", text)) return fallback;
    size_t at = 0;
    // The test is <= because a text ending in a newline leaves one empty line at its end. With
    // "a", end is 1 and at becomes 2, which stops the loop.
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
        // rfind at position 0 is a prefix test. The key is seven characters long, so a bare
        // "vornet=" is passed over and a later line can still supply the address.
        if (line.rfind("vornet=", 0) == 0 && line.size() > 7) return line.substr(7);
    }
    return fallback;
}

bool RelayForcedByEnvironment() {
    const std::optional<std::string> value = Vorn::Util::GetEnv("VORN_NET_RELAY");
    // Unset, empty and exactly "0" mean no; any other text, even "00", means yes.
    return value && !value->empty() && *value != "0";
}

RoomClient::RoomClient() : clock(SteadySeconds) {
    std::random_device device;
    tokenState_ = (uint64_t(device()) << 32) ^ device();
}

// The state moves by an odd constant and the mixing is reversible, so no token repeats until the
// 64-bit state has gone full circle.
uint64_t RoomClient::NextToken() {
    // splitmix64 over a seed from the system: unguessable enough for a sender that never sees it.
    uint64_t z = (tokenState_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// OpenSocket and Start both begin here, so a used client can be started again. The clock, token
// state, relayForced and both send budgets survive. Pointers into peers are dead afterwards.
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
    unheard.Clear();
    heardDirect = false;
    greetUntil = 0;
    greetNonce = 0;
    nextPeerId = 1;
}

uint16_t RoomClient::LocalPort() const { return transport.IsOpen() ? transport.LocalPort() : 0; }

std::string RoomClient::StateName() const {
    // Indexed by State, so the names must keep the enum's order.
    static const char* names[] = {"idle", "registering", "hosting", "resolving", "punching", "ready", "failed"};
    return state >= 0 && state <= kFailed ? names[state] : "idle";
}

// An empty relay address means hosting at once, for guests who join by address. With a relay,
// registration is only prepared here and the first Poll sends it. A relay address that does not
// parse is not fatal: hosting goes on without a room code, the reason stays in error, and the
// result is still true.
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
        // Far enough back that the first Poll registers even on a clock starting at 0: 0 - (-30)
        // is 30, well over the one-second gap.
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
    greetNonce = NextToken() | 1;  // never 0: zero padding is what older guests send
    const double now = Now();
    uint32_t number = 0;
    // A colon or dot marks an address. Other text is tried as a room code first, and whatever
    // Decode rejects falls through to the address parser below.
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
        // Encoding the number again gives the code its standard spelling, so "abc-de-f" is shown
        // as "ABCDEF".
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
    // A guest's list never holds more than the host, at index 0 with id 1; other methods rely on
    // peers[0]. Nothing has been heard yet although the state becomes ready: the timers keep
    // greeting until data comes or the ten seconds run out.
    peers.push_back({1, host, false, now});
    nextPeerId = 2;
    state = kReady;
    greetUntil = now + kUnheardLifetime;
    nextPunch = now;
    return true;
}

void RoomClient::Poll(std::vector<RoomMessage>& inbox) {
    // Messages from the previous call are dropped here, so the caller must take them before
    // polling again.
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
    // Both formats need two mark bytes and a type byte, so shorter datagrams, empty ones included,
    // go before any byte is read.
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
        // The wrapper names the sender, and the payload is handled like a direct packet but marked
        // relayed, so replies return through the relay. HandlePeerPacket takes only "ZW", so a
        // relay message nested in a delivery goes nowhere.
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
            // The room is gone. A zero number sends RunTimers back to registering, and the old
            // lastRegister lets that happen in this same Poll.
            roomNumber = 0;
            roomCode.clear();
            state = kRegistering;
            lastRegister = -30.0;
        } else if (m.type == Relay::kFound) {
            // The relay's address can be put on a datagram by anyone: the oldest announcement goes.
            if (pendingPeers.size() >= kMaxPendingPeers) pendingPeers.erase(pendingPeers.begin());
            // The guest gets hellos for eight seconds; a nextHello of 0 makes the first one due
            // when the timers next run.
            pendingPeers.push_back({Ipv4Endpoint(m.address, m.port), now + 8.0, 0});
        }
    } else if (role == kGuest) {
        if (m.type == Relay::kFound) {
            const Endpoint host = Ipv4Endpoint(m.address, m.port);
            if (peers.empty()) {
                peers.push_back({1, host, relayForced, now});
                nextPeerId = 2;
            } else {
                // A repeated announcement moves the host's entry to the new address and keeps its
                // id instead of adding a second peer.
                peers[0].endpoint = host;
                if (relayForced) peers[0].relayed = true;
            }
            // A forced relay leaves nothing to punch. Otherwise 3.2 seconds of direct attempts
            // begin, and heardDirect is reset so that packets heard before this announcement do
            // not count.
            state = relayForced ? kReady : kPunching;
            punchDeadline = now + 3.2;
            nextPunch = 0;
            heardDirect = false;
        } else if (m.type == Relay::kDenied) {
            // hasReason is tested first, so reason is read only when the datagram carried one;
            // unknown reasons get the same text as none.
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
    const uint8_t type = data[2];
    if (role == kGuest && !peers.empty() && SameEndpoint(peers[0].endpoint, from)) {
        if (!relayed) heardDirect = true;
        if (type == kPacketFull) {
            // Only an answer to our own greeting counts: anyone may put the host's address on a datagram.
            if (size == 3 + kTokenBytes && greetNonce != 0 && ReadToken(data + 3) == greetNonce) {
                error = "Room is full.";
                state = kFailed;
                greetUntil = 0;
            }
            // Matching or not, a "full" packet ends here: it does not refresh lastHeard or end
            // punching.
            return;
        }
        if (type == kPacketData) greetUntil = 0;
        if (state == kPunching) state = kReady;
        // The host's token goes back the way it came.
        if (type == kPacketHello && size == 3 + kTokenBytes) {
            std::vector<uint8_t> answer(data, data + size);
            // Only the type byte changes: 'Z' 'W' 2 and the token go back as 'Z' 'W' 3 and the
            // same eight bytes, which AdmitSender compares with its entry.
            answer[2] = kPacketAnswer;
            SendTo(from, relayed, answer);
        }
    }
    // This runs for data, hellos and answers alike, so each can refresh a peer, but only data with
    // a body reaches the inbox.
    RoomPeer* peer = role == kHost ? AdmitSender(from, type, data + 3, size - 3, relayed, now)
                                   : FindOrAddPeer(from, relayed, now);
    if (!peer) return;
    if (type == kPacketData && size > 3)
        inbox.push_back({peer->id, std::string(reinterpret_cast<const char*>(data) + 3, size - 3), relayed});
}

RoomPeer* RoomClient::AdmitSender(const Endpoint& from, uint8_t type, const uint8_t* body, size_t size, bool relayed,
                                  double now) {
    auto* entry = unheard.Find(from);
    // The length is checked before ReadToken, which would otherwise read past a short body.
    const bool answered = entry && type == kPacketAnswer && size == kTokenBytes && ReadToken(body) == entry->record.token;
    for (RoomPeer& p : peers) {
        if (!SameEndpoint(p.endpoint, from)) continue;
        if (answered) {
            // A peer seated on data alone has now answered, which lifts both its silence limit and
            // its send budget.
            p.proven = true;
            unheard.Remove(from);
        }
        return FindOrAddPeer(from, relayed, now);
    }
    if (peers.size() >= kMaxPeers) {
        // Full: a greeting of this build is told so, within the hello budget, no longer than it
        // was; anything else draws nothing.
        if (type == kPacketHello && size == kTokenBytes) {
            bool made = false;
            auto& waiting = unheard.Touch(from, now, &made);
            // Only a new entry is due at once; an existing one keeps its time, so repeated
            // greetings draw at most one reply per 0.35 seconds while the entry lasts.
            if (made) waiting.record.nextHello = now;
            if (now >= waiting.record.nextHello) {
                waiting.record.nextHello = now + 0.35;
                // body points three bytes into the datagram, so body - 3 is its start; callers
                // must pass such a pointer. Copying the greeting returns its nonce and keeps the
                // reply at the same 11 bytes.
                std::vector<uint8_t> full(body - 3, body + size);
                full[2] = kPacketFull;
                const size_t cost = full.size() + (relayed ? Relay::kForwardHeader : 0);
                if (helloLimit.Allow(from, cost, now)) SendTo(from, relayed, full);
            }
        }
        return nullptr;
    }
    // A guest the relay introduced is taken at its first packet: the relay saw it ask.
    const bool introduced = std::any_of(pendingPeers.begin(), pendingPeers.end(),
                                        [&](const PendingPeer& q) { return SameEndpoint(q.endpoint, from); });
    if (introduced || answered) {
        unheard.Remove(from);
        return FindOrAddPeer(from, relayed, now);
    }
    bool made = false;
    auto& waiting = unheard.Touch(from, now, &made);
    if (made) {
        // Made once per entry, so repeated hellos carry the same token and a late answer to an
        // earlier one still matches.
        waiting.record.token = NextToken();
        waiting.record.nextHello = now;
    }
    waiting.record.relayed = relayed;
    // The token goes out only in answer to a datagram at least as long as the hello carrying it,
    // so a sender with a made-up address never draws more than it sends.
    if (size + 3 >= 3 + kTokenBytes && now >= waiting.record.nextHello) {
        // Moved on even if the budget refuses the send, so a refused sender also waits. A bare
        // three-byte hello never gets here, since 3 is less than 11.
        waiting.record.nextHello = now + 0.35;
        std::vector<uint8_t> hello = {'Z', 'W', kPacketHello};
        for (size_t i = 0; i < kTokenBytes; ++i) hello.push_back(uint8_t(waiting.record.token >> (8 * i)));
        const size_t cost = hello.size() + (relayed ? Relay::kForwardHeader : 0);
        if (helloLimit.Allow(from, cost, now)) SendTo(from, relayed, hello);
    }
    // An older guest never answers; its data seats it while few such seats are taken, and it keeps
    // its entry so that it can still answer.
    if (type != kPacketData || size == 0) return nullptr;
    const size_t unproven = size_t(std::count_if(peers.begin(), peers.end(), [](const RoomPeer& p) { return !p.proven; }));
    if (unproven >= kMaxUnprovenPeers) return nullptr;
    RoomPeer* peer = FindOrAddPeer(from, relayed, now);
    // FindOrAddPeer seats newcomers as proven, so the mark is taken back here. The peer is surely
    // new, because the loop above returned for seated ones.
    if (peer) peer->proven = false;
    return peer;
}

// Performs no proof check of its own; AdmitSender does that for a host's incoming packets. The
// pointer goes into the vector and is good only until peers next changes size.
RoomPeer* RoomClient::FindOrAddPeer(const Endpoint& endpoint, bool relayed, double now) {
    for (RoomPeer& p : peers) {
        if (SameEndpoint(p.endpoint, endpoint)) {
            p.lastHeard = now;
            // The route follows the latest packet, so a peer can move between direct and relayed.
            p.relayed = relayed;
            return &p;
        }
    }
    // A guest's host is added by Start or by the relay's announcement, so strangers find no place
    // here.
    if (role == kGuest || peers.size() >= kMaxPeers) return nullptr;
    // Ids only count up until Close, so a freed seat does not pass its id to the next guest.
    peers.push_back({nextPeerId++, endpoint, relayed, now});
    return &peers.back();
}

void RoomClient::RunTimers(double now) {
    if (role == kHost) {
        unheard.Expire(now);
        // Placed before the hasRelay check so that hosts without a relay also free these seats.
        // Proven peers are not dropped for silence.
        peers.erase(std::remove_if(peers.begin(), peers.end(),
                                   [&](const RoomPeer& p) { return !p.proven && now - p.lastHeard > kUnprovenSilence; }),
                    peers.end());
    } else if (role == kGuest && !hasRelay && state == kReady && now < greetUntil && !peers.empty() &&
               now >= nextPunch) {
        SendGreeting(peers[0].endpoint, peers[0].relayed);
        nextPunch = now + 0.5;
    }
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
                // The 3 is the length of the packet SendHello sends. nextHello moves on even when
                // the budget refuses it.
                if (helloLimit.Allow(p.endpoint, 3, now)) SendHello(p.endpoint);
                p.nextHello = now + 0.35;
            }
        }
        PrunePeers(now);
    } else if (role == kGuest) {
        if (state == kResolving) {
            // The deadline comes first, so no further request goes out once it has passed.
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
                // Sent directly on purpose: outgoing packets can open a way through the guest's
                // NAT for the host's own.
                SendGreeting(peers[0].endpoint, false);
                nextPunch = now + 0.3;
            }
            // An announcement read at 1.0 sets the deadline to 4.2; the first Poll from then on
            // switches to the relay if nothing direct was heard.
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
        // A guest seated through the relay keeps its pending entry, so direct hellos continue
        // until its time is up.
        for (const RoomPeer& peer : peers) direct = direct || (!peer.relayed && SameEndpoint(peer.endpoint, p.endpoint));
        if (!direct) kept.push_back(p);
    }
    pendingPeers.swap(kept);
}

void RoomClient::SendGreeting(const Endpoint& endpoint, bool relayed) {
    // As long as the host's token hello, so that a host may answer it; older hosts read a hello.
    std::vector<uint8_t> greeting = {'Z', 'W', kPacketHello};
    for (size_t i = 0; i < kTokenBytes; ++i) greeting.push_back(uint8_t(greetNonce >> (8 * i)));
    SendTo(endpoint, relayed, greeting);
}

void RoomClient::SendHello(const Endpoint& endpoint) {
    if (transport.IsOpen()) transport.Send(endpoint, {'Z', 'W', 2});
}

void RoomClient::SendTo(const Endpoint& endpoint, bool relayed, const std::vector<uint8_t>& payload) {
    if (!transport.IsOpen()) return;
    // Token hellos go to senders without a seat, so they skip this budget; AdmitSender has already
    // charged them to helloLimit.
    if (role == kHost)
        for (const RoomPeer& p : peers)
            if (!p.proven && SameEndpoint(p.endpoint, endpoint)) {
                // Over budget, the packet is dropped without a result, so callers cannot count on
                // delivery.
                if (!unprovenLimit.Allow(endpoint, payload.size(), Now())) return;
                break;
            }
    // Without a relay, even a packet marked relayed goes out directly.
    if (!relayed || !hasRelay) {
        transport.Send(endpoint, payload);
        return;
    }
    transport.Send(relay, Relay::Forward(AddressValue(endpoint), endpoint.Port(), payload));
}

}  // namespace Ferrant
