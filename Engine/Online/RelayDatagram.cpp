/*
 * Builds and parses the relay's datagrams and converts between endpoints and the IPv4 numbers they
 * carry. Each builder starts from Header and appends its fields in wire order; Parse checks the
 * same prefix and reads the fields back in that order, so a change to one side needs the same
 * change to the other. Addresses are host-order numbers here and are swapped only at the sockaddr
 * boundary.
 */
#include "Engine/Online/RelayDatagram.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "Engine/Online/ByteCodec.h"

namespace Vorn::Net::Relay {
namespace {

std::vector<uint8_t> Header(uint8_t type) { return {'X', 'J', type}; }

}  // namespace

bool IsRelayDatagram(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 3 && bytes[0] == 'X' && bytes[1] == 'J';
}

std::vector<uint8_t> RoomRequest() { return Header(kRoomRequest); }

std::vector<uint8_t> JoinRequest(uint32_t code) {
    auto out = Header(kJoinRequest);
    ByteWriter(out).WriteU32(code);
    return out;
}

std::vector<uint8_t> KeepAlive(uint32_t roomId) {
    auto out = Header(kKeepAlive);
    ByteWriter(out).WriteU32(roomId);
    return out;
}

// Shared layout of both payload-carrying types. The payload has no length field: it runs to the
// end of the datagram, so nothing can follow it.
static std::vector<uint8_t> Addressed(uint8_t type, uint32_t address, uint16_t port,
                                      const std::vector<uint8_t>& payload) {
    auto out = Header(type);
    ByteWriter w(out);
    w.WriteU32(address);
    w.WriteU16(port);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> Forward(uint32_t address, uint16_t port, const std::vector<uint8_t>& payload) {
    return Addressed(kForward, address, port, payload);
}

std::vector<uint8_t> Dropped() { return Header(kDropped); }

std::vector<uint8_t> Established(uint32_t roomId) {
    auto out = Header(kEstablished);
    ByteWriter(out).WriteU32(roomId);
    return out;
}

std::vector<uint8_t> Found(uint32_t code, uint32_t address, uint16_t port) {
    auto out = Header(kFound);
    ByteWriter w(out);
    w.WriteU32(code);
    w.WriteU32(address);
    w.WriteU16(port);
    return out;
}

std::vector<uint8_t> Forwarded(uint32_t address, uint16_t port, const std::vector<uint8_t>& payload) {
    return Addressed(kForwarded, address, port, payload);
}

// Gives no message for a wrong prefix, an unknown type or a field that is cut short. Bytes after
// the last fixed field are not examined, except in the two payload types, where they are the
// payload.
std::optional<Message> Parse(const std::vector<uint8_t>& bytes) {
    if (!IsRelayDatagram(bytes)) return std::nullopt;
    Message m;
    m.type = bytes[2];
    ByteReader r(bytes.data() + 3, bytes.size() - 3);
    switch (m.type) {
        case kRoomRequest:
        case kDropped:
            break;
        case kJoinRequest:
        case kKeepAlive:
        case kEstablished:
            m.number = r.ReadU32();
            break;
        case kFound:
            m.number = r.ReadU32();
            m.address = r.ReadU32();
            m.port = r.ReadU16();
            break;
        case kForward:
        case kForwarded: {
            m.address = r.ReadU32();
            m.port = r.ReadU16();
            // Must come before the copy: in a datagram under 9 bytes, begin() + 9 would lie past
            // the end. With exactly 9 bytes the payload is empty.
            if (!r.Ok()) return std::nullopt;
            // 3 header bytes, 4 of address and 2 of port put the payload at offset 9.
            m.payload.assign(bytes.begin() + 9, bytes.end());
            return m;
        }
        default:
            return std::nullopt;
    }
    if (!r.Ok()) return std::nullopt;
    return m;
}

// A recorded relay peer wins over the socket address. The result is in host order, and 0 for a
// family other than IPv4 and IPv6.
uint32_t ForwardAddress(const Endpoint& endpoint) {
    if (endpoint.hasRelayPeer) return endpoint.relayPeer;
    if (endpoint.Family() == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&endpoint.address);
        return ntohl(v4->sin_addr.s_addr);
    }
    if (endpoint.Family() == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&endpoint.address);
        const uint8_t* b = v6->sin6_addr.s6_addr;
        return (uint32_t(b[12]) << 24) | (uint32_t(b[13]) << 16) | (uint32_t(b[14]) << 8) | b[15];
    }
    return 0;
}

Endpoint MakeIPv4(uint32_t address, uint16_t port) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    v4.sin_addr.s_addr = htonl(address);
    return Endpoint::FromAddress(reinterpret_cast<const sockaddr*>(&v4));
}

}  // namespace Vorn::Net::Relay
