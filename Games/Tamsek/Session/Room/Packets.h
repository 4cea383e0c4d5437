#pragma once
// The small room packets, field by field. Each Read takes the bytes after the three-byte header
// and returns empty when the packet is short or a field is out of range.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Games/Tamsek/Session/Room/Wire.h"

namespace Tamsek::Wire {

struct HelloPacket {
    uint16_t protocol = kProtocolVersion;
    uint64_t netId = 0;
    std::string name;
    ChefLook look;

    std::vector<uint8_t> Write() const;
    static std::optional<HelloPacket> Read(const std::vector<uint8_t>& packet);
};

struct InputPacket {
    uint32_t number = 0;
    uint8_t seat = 0;
    uint64_t runId = 0;
    InputFrame held;
    std::vector<InputEdgeQueue::Edge> edges;  // at most 16

    // The held frame and edges come from the client's queue.
    static std::vector<uint8_t> Write(uint32_t number, uint8_t seat, uint64_t runId, const InputEdgeQueue& queue);
    static std::optional<InputPacket> Read(const std::vector<uint8_t>& packet);
};

struct LeavePacket {
    uint8_t seat = 0;
    uint8_t reason = 0;  // 0 the client leaves, 1 removed, 2 closed

    std::vector<uint8_t> Write() const;
    // A Leave with only the seat byte has reason 0.
    static std::optional<LeavePacket> Read(const std::vector<uint8_t>& packet);
};

struct ProfilePacket {
    uint8_t seat = 0;
    uint32_t revision = 0;
    bool ready = false;
    std::string name;
    ChefLook look;

    std::vector<uint8_t> Write() const;
    static std::optional<ProfilePacket> Read(const std::vector<uint8_t>& packet);
};

std::vector<uint8_t> WriteRefusal(const std::string& text);
std::optional<std::string> ReadRefusal(const std::vector<uint8_t>& packet);
std::vector<uint8_t> WriteRunAck(uint64_t runId);
std::optional<uint64_t> ReadRunAck(const std::vector<uint8_t>& packet);

// The block that ends Snapshot and Roster: per seat, the last input edge the host accepted.
struct EdgeAcks {
    uint64_t runId = 0;
    std::array<uint32_t, kSeats> numbers{};

    void Write(Vorn::Net::ByteWriter& w) const;
    static EdgeAcks Read(Vorn::Net::ByteReader& r);
};

// Headwear 0..5, apron 0..7 or 255 (none), skin 0..5; the style bits are checked by ReadLook.
bool IsValidLook(const ChefLook& look);
// The look as the Sim keeps it on a chef.
void ApplyLook(const ChefLook& look, Chef& chef);
ChefLook LookOf(const Chef& chef);

// Welcome: the header fields, then the kitchen snapshot body to the end of the datagram.
struct WelcomePacket {
    uint16_t protocol = kProtocolVersion;
    bool lobby = false;
    uint8_t seat = 0;
    uint8_t chefCount = 1;
    uint64_t runId = 0;
    std::string shiftPath;
    std::vector<uint8_t> snapshot;

    // Writes the header and the snapshot of the Sim.
    std::vector<uint8_t> Write(const Sim& sim) const;
    // Reads what is there; ok is false when the packet is cut short. The protocol is read first,
    // so a caller can tell a version mismatch from a damaged packet.
    static WelcomePacket Read(const std::vector<uint8_t>& packet, bool& ok);
    // Seat, seat count and shift path as a client accepts them.
    bool IsValid() const;
};

// Snapshot: host packet number, run id, the body, the frame's events, the state hash, the acks.
std::vector<uint8_t> WriteSnapshot(uint32_t number, const Sim& sim, const EdgeAcks& acks);

struct RosterPacket {
    struct Seat {
        bool occupied = false;
        bool ready = false;
        std::string name;
        ChefLook look;
    };
    uint32_t number = 0;
    uint32_t revision = 0;
    bool lobby = false;
    bool paused = false;
    std::string shiftPath;
    bool handsOn = false;
    std::array<Seat, kSeats> seats;
    uint32_t wallet = 0;
    std::vector<int32_t> upgrades;
    EdgeAcks acks;

    std::vector<uint8_t> Write() const;
    // Empty when short or when a name or look is out of range.
    static std::optional<RosterPacket> Read(const std::vector<uint8_t>& packet);
};

// The type byte of a QX packet, or 0 for anything else.
uint8_t TypeOf(const std::vector<uint8_t>& packet);

}  // namespace Tamsek::Wire
