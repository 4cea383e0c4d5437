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

// The type byte of a QX packet, or 0 for anything else.
uint8_t TypeOf(const std::vector<uint8_t>& packet);

}  // namespace Tamsek::Wire
