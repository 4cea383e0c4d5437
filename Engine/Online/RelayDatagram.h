#pragma once
// Datagrams exchanged with the Vornet relay: "XJ", a type byte, then little-endian fields.
// Requests carry a number as their type, replies a lower-case letter. IPv4 addresses travel as
// host-order uint32 numbers (127.0.0.1 is 0x7F000001).
#include <cstdint>
#include <optional>
#include <vector>

#include "Engine/Online/Transport.h"

namespace Vorn::Net::Relay {

enum Type : uint8_t {
    kRoomRequest = 1,
    kJoinRequest = 2,
    kKeepAlive = 3,
    kForward = 4,
    kDropped = 'd',
    kEstablished = 'e',
    kFound = 'f',
    kForwarded = 'g',
};

constexpr uint16_t kDefaultPort = 47100;

bool IsRelayDatagram(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> RoomRequest();
std::vector<uint8_t> JoinRequest(uint32_t code);
std::vector<uint8_t> KeepAlive(uint32_t roomId);
std::vector<uint8_t> Forward(uint32_t address, uint16_t port, const std::vector<uint8_t>& payload);
std::vector<uint8_t> Dropped();
std::vector<uint8_t> Established(uint32_t roomId);
std::vector<uint8_t> Found(uint32_t code, uint32_t address, uint16_t port);
std::vector<uint8_t> Forwarded(uint32_t address, uint16_t port, const std::vector<uint8_t>& payload);

// One parsed datagram; fields a type lacks stay zero.
struct Message {
    uint8_t type = 0;
    uint32_t number = 0;   // room code or room id
    uint32_t address = 0;  // host-order IPv4 (or a relay id)
    uint16_t port = 0;
    std::vector<uint8_t> payload;
};

// Empty for anything that is not a well-formed relay datagram of a known type.
std::optional<Message> Parse(const std::vector<uint8_t>& bytes);

// The host-order IPv4 number a forward to this endpoint carries: the relay id when set, the
// IPv4 address, or the last four bytes of an IPv6 address.
uint32_t ForwardAddress(const Endpoint& endpoint);
// An IPv4 endpoint for a host-order address and port.
Endpoint MakeIPv4(uint32_t address, uint16_t port);

}  // namespace Vorn::Net::Relay
