#pragma once
// The host of an online kitchen: its UDP socket, one peer per remote chef seat, the ready-room
// state and its registration with the relay. Polled once per frame; never blocks, never throws.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Online/PeerGate.h"
#include "Engine/Online/Transport.h"
#include "Games/Tamsek/Session/Room/Packets.h"
#include "Games/Tamsek/Session/Room/Wire.h"

namespace Tamsek {

struct RoomPeer {
    Vorn::Net::Endpoint endpoint;
    int32_t seat = 0;
    double lastSeen = 0;
    uint32_t lastInputNumber = 0;
    bool welcomed = false;
    bool relayed = false;
    uint64_t netId = 0;
    std::string name;
    Wire::ChefLook look;
    uint64_t acknowledgedRun = 0;
    uint64_t receiverRun = 0;
    InputEdgeReceiver receiver;
    // Set when the peer took its seat: only a sender that echoed the run id of a Welcome it was
    // sent (RunAck or Input) gets one.
    bool confirmed = false;
    // A Hello that names a seated peer's address may come from anyone: it draws a Welcome at most
    // once per gap.
    double lastWelcome = -10;
};

// A Hello whose sender has not shown yet that it receives at its address: it holds no seat and
// changes nothing in the kitchen or the ready room.
struct PendingHello {
    uint64_t netId = 0;
    std::string name;
    Wire::ChefLook look;
    bool relayed = false;
    bool wantsWelcome = false;  // a Hello (or Profile) came since the last Welcome
    int32_t offeredSeat = -1;
    uint32_t welcomes = 0;
    double lastWelcome = -10;
};

class RoomHost {
public:
    // Welcomes to an unconfirmed sender: at most one per half second, within the send limit.
    static constexpr double kUnconfirmedWelcomeGap = 0.5;
    // Unconfirmed senders kept at once, overall and per source address; each lives this long.
    static constexpr size_t kMaxPending = 1024;
    static constexpr size_t kPendingPerAddress = 4;
    static constexpr double kPendingLifetime = 10.0;
    // Relay introductions punched toward at once.
    static constexpr size_t kMaxPunches = 16;
    // A known net id from a new address takes its seat only once the old address has been silent
    // this long: the net id travels in clear.
    static constexpr double kTakeoverSilence = 2.0;
    static constexpr double kPeerTimeout = 10.0;

    struct Punch {
        Vorn::Net::Endpoint endpoint;
        double deadline = 0;
        double nextSend = 0;
    };
    struct Relay {
        Vorn::Net::Endpoint endpoint;
        bool valid = false;
        uint32_t roomId = 0;
        double lastKeepAlive = -20;
        double lastRequest = -20;
    };

    Vorn::Net::Transport transport;
    std::vector<RoomPeer> peers;
    std::array<InputFrame, kSeats> liveFrames{};
    uint32_t hostPacketNumber = 0;
    int32_t maxPeers = 3;
    bool lobby = false;
    bool paused = false;
    bool handsOn = false;
    std::array<uint8_t, kSeats> ready{};
    int32_t revision = 1;
    uint32_t wallet = 0;
    std::vector<int32_t> ownedUpgrades;
    double clock = 0;
    Relay relay;
    std::vector<Punch> punches;
    Vorn::Net::PendingPeers<PendingHello> pending{kMaxPending, kPendingPerAddress, kPendingLifetime};
    // Every byte sent to an address that is not a seated peer's goes through this.
    Vorn::Net::UnconfirmedSendLimit unconfirmedSends;

    bool Open(uint16_t port);
    // Registers the room with the relay: room requests start once more than 1 s has passed.
    void UseRelay(const Vorn::Net::Endpoint& relayEndpoint, double now);
    void Tick(Sim& sim, const std::string& shiftPath, int32_t firstRemoteSeat, double now);
    // The tick with the datagrams already received (the fuzzer hands them in).
    void TickWith(Sim& sim, std::vector<Vorn::Net::Datagram>& got, const std::string& shiftPath,
                  int32_t firstRemoteSeat, double now);
    void SendTo(const RoomPeer& peer, const std::vector<uint8_t>& packet);
    int32_t FindPeer(const Vorn::Net::Endpoint& endpoint) const;
    InputFrame TakeInput(int32_t seat);
    void BroadcastSnapshot(const Sim& sim);
    void WriteEdgeAcks(Vorn::Net::ByteWriter& w, uint64_t runId) const;
    Wire::EdgeAcks EdgeAcksFor(uint64_t runId) const;
    void SendRoster(const Sim& sim, const std::string& selectedShift);
    void SendShiftStart(const Sim& sim, const std::string& shiftPath);
    bool RemoveSlot(Sim& sim, int32_t seat);
    void Close(Sim& sim);

    struct Packet {
        Vorn::Net::Endpoint from;
        bool relayed = false;
        std::vector<uint8_t> bytes;
    };
    void HandleRelay(const Vorn::Net::Datagram& datagram, std::vector<Packet>& packets);

private:
    void HandleHello(Sim& sim, const Packet& p, const std::string& shiftPath, int32_t firstRemoteSeat);
    void HandleInput(Sim& sim, const Packet& p);
    void HandleProfile(Sim& sim, const Packet& p);
    void HandleRunAck(Sim& sim, const Packet& p);
    std::vector<uint8_t> WelcomeFor(const Sim& sim, int32_t seat, const std::string& shiftPath) const;
    // The kitchen of a first Welcome to a sender not yet seen to receive: the run as it opened,
    // which every client of this protocol builds itself before its first snapshot, so it reads
    // and applies, with the crew as it is now (who is there, names and looks); the kitchen as it
    // is follows once the sender is seated.
    const Sim& FirstContactKitchen(const Sim& sim);
    void SendWelcome(RoomPeer& peer, const Sim& sim, const std::string& shiftPath);
    void WelcomePending(const Sim& sim, const std::string& shiftPath);
    // Seats a pending sender that answered a Welcome; false when it stays pending or was refused.
    bool Seat(Sim& sim, const Vorn::Net::Endpoint& from, uint64_t runId);
    int32_t FreeSeat(const Sim& sim) const;
    bool TakeoverHeld(uint64_t netId) const;
    void Refuse(const Vorn::Net::Endpoint& to, bool relayed, const std::string& text);
    void ResetSeat(int32_t seat);
    void Erase(Sim& sim, size_t index, bool clearAllReady);
    void Forward(const Vorn::Net::Endpoint& to, const std::vector<uint8_t>& packet, bool relayed);
    // Peers that may receive the room's broadcasts.
    bool Broadcasts(const RoomPeer& peer) const { return peer.confirmed; }

    Vorn::Net::Endpoint localEndpoint;
    int32_t firstRemoteSeat_ = 1;
    std::string shiftPath_;
    std::shared_ptr<Sim> firstContact_;  // rebuilt when the data, run or seat count changes
};

// The IPv4 address a relay forward names: the relay id when there is one, else the endpoint's
// IPv4 address (the last four bytes of an IPv6 one), in host byte order.
uint32_t RelayAddressOf(const Vorn::Net::Endpoint& endpoint);
Vorn::Net::Endpoint Ipv4Endpoint(uint32_t address, uint16_t port, bool asRelayPeer);

}  // namespace Tamsek
