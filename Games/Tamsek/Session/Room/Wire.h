#pragma once
// The kitchen room protocol's datagram layer: "QX" packets, the zlib wrapper for large host
// packets, the 15-byte input frame and the edge queue/receiver that make every button edge act
// on exactly one host tick, in order, however datagrams are lost or repeated.
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Online/ByteCodec.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {
namespace Wire {

constexpr uint16_t kProtocolVersion = 16;
constexpr const char* kGameVersion = "0.8.1";
constexpr size_t kMaxEdges = 128;
constexpr size_t kEdgesPerInput = 16;
constexpr size_t kInputFrameBytes = 15;

enum class PacketType : uint8_t {
    Hello = 1,
    Welcome = 2,
    Input = 3,
    Snapshot = 4,
    Leave = 5,
    Punch = 6,
    Roster = 7,
    Profile = 8,
    Refusal = 9,
    RunAck = 10,
    Compressed = 11,
};

// "QX" and the type byte.
std::vector<uint8_t> Begin(PacketType type);
// True for a datagram with the "QX" prefix and a type byte.
bool IsPacket(const std::vector<uint8_t>& bytes);

// Wraps packets of 1024..1048576 bytes when zlib makes them smaller; otherwise unchanged.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& packet);
// Unwraps a Compressed packet in place; false (and untouched) when any check fails.
bool Expand(std::vector<uint8_t>& packet);

// 64-bit values as two 32-bit halves, low first.
uint64_t ReadU64(Vorn::Net::ByteReader& r);

void WriteInputFrame(Vorn::Net::ByteWriter& w, const InputFrame& frame);
// A cue direction outside -1..1 or a cue step above 5 fails the reader (the frame is still filled).
InputFrame ReadInputFrame(Vorn::Net::ByteReader& r);

// Chef look on the wire: headwear, apron, skin, style (pattern bits 0-1, twoHands bit 5, build bit 6).
struct ChefLook {
    uint8_t headwear = 0, apron = 255, skin = 2, pattern = 0;
    bool build = false, twoHands = false;
};
void WriteLook(Vorn::Net::ByteWriter& w, const ChefLook& look);
// A style byte with any other bit set fails the reader.
ChefLook ReadLook(Vorn::Net::ByteReader& r);

// True when any momentary field (cleared by ClearButtons) is set.
bool HasMomentaryFor(const InputFrame& frame);

// A chef name: at most 32 bytes; longer fails the reader.
std::string ReadName(Vorn::Net::ByteReader& r);

}  // namespace Wire

// Client side: queues input edges and repeats them until the host acknowledges them.
class InputEdgeQueue {
public:
    struct Edge {
        uint32_t number;
        InputFrame frame;
    };

    InputEdgeQueue() = default;
    InputEdgeQueue(InputEdgeQueue&&) = default;
    InputEdgeQueue& operator=(InputEdgeQueue&&) = default;
    InputEdgeQueue(const InputEdgeQueue&) = delete;
    InputEdgeQueue& operator=(const InputEdgeQueue&) = delete;

    // False (and nothing changes) when the frame carries an edge and 128 are already pending.
    bool Push(const InputFrame& frame);
    void Acknowledge(uint32_t number);
    // Held frame, edge count (at most 16), then the oldest pending edges.
    void Write(Vorn::Net::ByteWriter& w) const;

    const InputFrame& Held() const { return held_; }
    uint32_t Latest() const { return latest_; }
    const std::deque<Edge>& Pending() const { return pending_; }
    void Clear() {
        pending_.clear();
        held_ = InputFrame{};
    }

private:
    InputFrame held_;
    uint32_t latest_ = 0;
    std::deque<Edge> pending_;
};

// Host side, one per peer: accepts edges strictly in sequence, hands out one per tick.
class InputEdgeReceiver {
public:
    void Accept(uint32_t number, const InputFrame& frame);
    InputFrame Next(const InputFrame& live);

    uint32_t LastAccepted() const { return last_; }
    size_t Queued() const { return queued_.size(); }
    void Clear() { queued_.clear(); }
    // Empties the queue and forgets the held buttons; the edge count goes on, so later edges
    // still follow in sequence.
    void Drain() {
        queued_.clear();
        current_ = InputFrame{};
    }

private:
    uint32_t last_ = 0;
    InputFrame current_;
    std::deque<InputFrame> queued_;
};

}  // namespace Tamsek
