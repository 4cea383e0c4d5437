#pragma once
// The joining side of an online kitchen: connects at an address or through the relay with a room
// code, keeps the local Sim a copy of the host's kitchen, mirrors the ready room and sends the
// local chef's input as edges that repeat until acknowledged. Polled once per frame.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Online/Transport.h"
#include "Games/Tamsek/Session/Room/Packets.h"
#include "Games/Tamsek/Session/Room/Wire.h"

namespace Tamsek {

class RoomClient {
public:
    static constexpr double kHandshakeSeconds = 15.0;
    static constexpr double kRelayFallbackSeconds = 8.0;
    static constexpr double kSilenceSeconds = 10.0;

    struct TrailPoint {
        double time = 0;  // seconds of predicted walking, not wall time
        float x = 0, z = 0;
    };

    Vorn::Net::Transport transport;
    Vorn::Net::Endpoint host;
    // Identity, set before joining.
    uint64_t netId = 0;
    std::string name;
    Wire::ChefLook look;
    // The host's ready room as last heard.
    bool lobby = false;
    bool ready = false;
    bool paused = false;
    bool handsOn = false;
    uint32_t revision = 0;
    std::array<uint8_t, kSeats> readyFlags{};
    std::string selectedShift;
    uint32_t wallet = 0;
    bool rosterReceived = false;
    std::vector<int32_t> ownedUpgrades;
    std::string status;
    InputEdgeQueue edges;
    int32_t seat = -1;
    bool joined = false;
    bool removed = false;
    bool closed = false;
    uint32_t lastSnapshotNumber = 0;
    double lastHello = -10;
    double lastHeard = 0;
    int32_t hashMismatches = 0;
    std::vector<TrailPoint> trail;
    float trailSeconds = 1.2f;
    float snapDistance = 1.6f;
    float correction = 0.25f;
    float deadBand = 0.05f;
    std::string shiftPath;
    // 0 direct (or relayed by choice), 1 asking the relay for the code, 2 punching toward the host.
    int32_t joinMode = 0;
    Vorn::Net::Endpoint relayEndpoint;
    bool relayed = false;
    bool ended = false;
    bool forceRelay = false;
    uint32_t roomCode = 0;
    int32_t seatCount = 1;
    uint64_t runId = 0;
    bool pendingShift = false;
    std::vector<uint8_t> pendingSnapshot;

    // Throws std::runtime_error with a player-facing text when the address does not parse.
    bool ConnectDirect(const std::string& address);
    bool JoinByCode(const Vorn::Net::Endpoint& relay, uint32_t code);
    void Send(const std::vector<uint8_t>& packet);
    void SendHello();
    void SendProfile();
    void QueueInput(const InputFrame& frame);
    void SendInput();
    void Leave();
    void ApplySnapshot(Sim& sim);
    // True when a Snapshot was applied to the Sim in this call.
    bool Tick(Sim* sim, double now);

    struct Packet {
        std::vector<uint8_t> bytes;
    };
    void HandleRelay(const Vorn::Net::Datagram& datagram, std::vector<Packet>& packets, double now);

private:
    void ResetConnection();
    void End(const std::string& text);
    void HandleWelcome(const std::vector<uint8_t>& packet, double now);
    void HandleRoster(const std::vector<uint8_t>& packet, Sim* sim, double now);
    bool HandleSnapshot(const std::vector<uint8_t>& packet, Sim* sim, double now);
    void Reconcile(Sim& sim, const Chef& predicted);

    // The link's own counters and clocks, kept by its steps alone.
    uint32_t lastRosterNumber = 0;
    uint32_t inputNumber = 0;
    double lastSnapshotTime = 0;
    float snapshotInterval = 1.0f / 15.0f;
    double nextCodeRequest = 0;
    double relayFallback = 0;
    double handshakeDeadline = 0;
};

}  // namespace Tamsek
