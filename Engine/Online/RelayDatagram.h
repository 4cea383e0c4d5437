#pragma once
// The room-code relay's datagrams, shared by every game that meets players through it. Each
// starts with "XJ" and a type byte; numbers are little-endian, and a field cut short reads 0 for
// its missing bytes, so a short datagram never reads past its end.
//
//   client -> relay:  1 register, 2 resolve (u32 code), 3 keep-alive (u32 code),
//                     4 forward (u32 address, u16 port, payload)
//   relay -> client:  'e' registered (u32 code), 'd' denied (reason byte),
//                     'f' found (u32 code, u32 address, u16 port), 'g' delivered (u32 address,
//                     u16 port, payload)
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vorn::Net::Relay {

enum Type : uint8_t {
    kRegister = 1,
    kResolve = 2,
    kKeepAlive = 3,
    kForward = 4,
    kRegistered = 'e',
    kDenied = 'd',
    kFound = 'f',
    kDelivered = 'g',
};

// Reasons of a denial.
inline constexpr uint8_t kRoomFull = 1;
inline constexpr uint8_t kRoomExpired = 2;

// "XJ", the type, the u32 address and the u16 port in front of a forwarded payload.
inline constexpr size_t kForwardHeader = 9;

bool IsRelayDatagram(const uint8_t* data, size_t size);  // at least "XJ" and a type

struct Message {
    uint8_t type = 0;
    uint32_t code = 0;     // registered, found, resolve, keep-alive
    uint32_t address = 0;  // found, delivered, forward: IPv4 in host order
    uint16_t port = 0;
    bool hasReason = false;
    uint8_t reason = 0;            // denied
    std::vector<uint8_t> payload;  // delivered, forward
};

// Reads a datagram that IsRelayDatagram accepted.
Message Read(const uint8_t* data, size_t size);

std::vector<uint8_t> Register();
std::vector<uint8_t> Resolve(uint32_t code);
std::vector<uint8_t> KeepAlive(uint32_t code);
std::vector<uint8_t> Forward(uint32_t address, uint16_t port, const std::vector<uint8_t>& payload);
// The relay's side, for test relays.
std::vector<uint8_t> Registered(uint32_t code);
std::vector<uint8_t> Denied(uint8_t reason);
std::vector<uint8_t> Found(uint32_t code, uint32_t address, uint16_t port);
std::vector<uint8_t> Delivered(uint32_t address, uint16_t port, const std::vector<uint8_t>& payload);

}  // namespace Vorn::Net::Relay
