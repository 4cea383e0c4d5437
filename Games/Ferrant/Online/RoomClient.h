#pragma once
// The game's online rooms: one UDP socket that talks to the room-code relay ("XJ" datagrams) and
// to the other players ("ZW" packets: 'Z' 'W', a type byte — 1 data, 2 hello, 3 answer, 4 full —
// then the data). No thread of its own: receiving, retries and timers all run inside Poll.
//
// Anyone can put any source address on a datagram, so a host takes a sender as a peer only once
// it has shown it receives there: a datagram at least as long as a hello with an 8-byte token
// draws one, and the guest sends the token back in an answer. Guests the relay introduced count
// as shown. Guests of older builds never answer; their data still seats them, but only a few at a
// time, and what goes to them is budgeted.
#include <cstdint>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Online/PeerGate.h"
#include "Engine/Online/Transport.h"

namespace Ferrant {

inline constexpr const char* kRelayHost = "rooms.vorn.invalid";
inline constexpr uint16_t kRelayPort = 47100;
inline constexpr uint16_t kDirectPort = 47000;
inline constexpr size_t kMaxPayload = 7600;
// A flood of made-up senders must not grow the lists without end.
inline constexpr size_t kMaxPeers = 32;
inline constexpr size_t kMaxPendingPeers = 32;
// Senders not yet shown to receive: overall, per source address, and how long each is kept.
inline constexpr size_t kMaxUnheard = 256;
inline constexpr size_t kUnheardPerAddress = 4;
inline constexpr double kUnheardLifetime = 10.0;
// Peers seated on data alone (older guests that never answer a token), and how long they may be silent.
inline constexpr size_t kMaxUnprovenPeers = 4;
inline constexpr double kUnprovenSilence = 10.0;
// 4: the host's room is full; it carries back the nonce of the greeting it answers (older guests
// read it as a hello).
inline constexpr uint8_t kPacketData = 1, kPacketHello = 2, kPacketAnswer = 3, kPacketFull = 4;
inline constexpr size_t kTokenBytes = 8;

struct RoomPeer {
    int id = 0;
    Vorn::Net::Endpoint endpoint;
    bool relayed = false;
    double lastHeard = 0;
    bool proven = true;  // false for a peer seated on data alone
};

// A sender the host has not seen receive at its address, and the token it must send back.
struct UnheardSender {
    uint64_t token = 0;
    bool relayed = false;
    double nextHello = 0;
};

struct PendingPeer {
    Vorn::Net::Endpoint endpoint;
    double until = 0;
    double nextHello = 0;
};

struct RoomMessage {
    int peer = 0;
    std::string bytes;
    bool relayed = false;
};

// The relay address of network.cfg's first "vornet=" line with a value, else the built-in one.
std::string RelayAddress(const std::filesystem::path& gameFolder);
// Whether VORN_NET_RELAY asks for all traffic through the relay.
bool RelayForcedByEnvironment();
// Same family, address bytes and port.
bool SameEndpoint(const Vorn::Net::Endpoint& a, const Vorn::Net::Endpoint& b);
// An IPv4 endpoint from a host-order address and port.
Vorn::Net::Endpoint Ipv4Endpoint(uint32_t address, uint16_t port);

class RoomClient {
public:
    enum Role { kNone = 0, kHost = 1, kGuest = 2 };
    enum State { kIdle = 0, kRegistering, kHosting, kResolving, kPunching, kReady, kFailed };

    // Steady seconds; tests step it by hand.
    std::function<double()> clock;

    RoomClient();
    bool OpenSocket(uint16_t port, const std::string& relayAddress);
    bool Start(const std::string& joinText, const std::string& relayAddress);
    void Poll(std::vector<RoomMessage>& inbox);
    // One received datagram (Poll calls it for each).
    void HandleDatagram(const Vorn::Net::Endpoint& from, const uint8_t* data, size_t size, double now,
                        std::vector<RoomMessage>& inbox);
    void SendTo(const Vorn::Net::Endpoint& endpoint, bool relayed, const std::vector<uint8_t>& payload);
    void SendHello(const Vorn::Net::Endpoint& endpoint);
    // A guest's hello toward its host, padded to the length of a token hello.
    void SendGreeting(const Vorn::Net::Endpoint& endpoint, bool relayed);
    RoomPeer* FindOrAddPeer(const Vorn::Net::Endpoint& endpoint, bool relayed, double now);
    void PrunePeers(double now);
    void Close();
    uint16_t LocalPort() const;
    std::string StateName() const;
    double Now() const { return clock(); }

    Vorn::Net::Transport transport;
    int role = kNone;
    int state = kIdle;
    uint16_t localPort = 0;
    Vorn::Net::Endpoint relay;
    bool hasRelay = false;
    bool relayForced = false;
    uint32_t roomNumber = 0;
    std::string roomCode;
    std::string error;
    double lastRegister = -30.0;
    double lastKeepAlive = -30.0;
    double nextResolve = 0;
    double punchDeadline = 0;
    double nextPunch = 0;
    double resolveDeadline = 0;
    bool heardDirect = false;
    int nextPeerId = 1;
    std::vector<RoomPeer> peers;
    std::vector<PendingPeer> pendingPeers;
    Vorn::Net::PendingPeers<UnheardSender> unheard{kMaxUnheard, kUnheardPerAddress, kUnheardLifetime};
    // Token hellos to unheard senders, and data to unproven peers, each within its own budget.
    Vorn::Net::UnconfirmedSendLimit helloLimit;
    Vorn::Net::UnconfirmedSendLimit unprovenLimit{{64 * 1024, 64 * 1024, 16 * 1024, 16 * 1024, 64}};
    // A guest that joined by address greets its host every 0.5 s until then, or until data comes.
    double greetUntil = 0;
    // A guest's greetings carry this nonce; a host whose room is full sends it back in its "full"
    // packet, so only someone who saw the greeting can turn the guest away.
    uint64_t greetNonce = 0;

private:
    void HandleRelay(const uint8_t* data, size_t size, double now, std::vector<RoomMessage>& inbox);
    void HandlePeerPacket(const Vorn::Net::Endpoint& from, const uint8_t* data, size_t size, bool relayed,
                          double now, std::vector<RoomMessage>& inbox);
    void RunTimers(double now);
    // The host's door: the peer a datagram from this sender counts for, or none while unheard.
    RoomPeer* AdmitSender(const Vorn::Net::Endpoint& from, uint8_t type, const uint8_t* body, size_t size,
                          bool relayed, double now);
    uint64_t NextToken();

    uint64_t tokenState_ = 0;
};

}  // namespace Ferrant
