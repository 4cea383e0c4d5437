#include "Engine/Online/RelayDatagram.h"

namespace Vorn::Net::Relay {

namespace {

// Bytes past the end read as 0.
uint32_t Field(const uint8_t* data, size_t size, size_t at, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        if (at + i < size) value |= uint32_t(data[at + i]) << (8 * i);
    return value;
}

std::vector<uint8_t> Head(uint8_t type) { return {'X', 'J', type}; }

void Put(std::vector<uint8_t>& out, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

bool IsRelayDatagram(const uint8_t* data, size_t size) { return size >= 3 && data[0] == 'X' && data[1] == 'J'; }

Message Read(const uint8_t* data, size_t size) {
    Message m;
    m.type = data[2];
    switch (m.type) {
    case kRegistered:
    case kResolve:
    case kKeepAlive:
        m.code = Field(data, size, 3, 4);
        break;
    case kDenied:
        m.hasReason = size > 3;
        m.reason = m.hasReason ? data[3] : 0;
        break;
    case kFound:
        m.code = Field(data, size, 3, 4);
        m.address = Field(data, size, 7, 4);
        m.port = uint16_t(Field(data, size, 11, 2));
        break;
    case kDelivered:
    case kForward:
        m.address = Field(data, size, 3, 4);
        m.port = uint16_t(Field(data, size, 7, 2));
        if (size > 9) m.payload.assign(data + 9, data + size);
        break;
    default:
        break;
    }
    return m;
}

std::vector<uint8_t> Register() { return Head(kRegister); }

std::vector<uint8_t> Resolve(uint32_t code) {
    std::vector<uint8_t> out = Head(kResolve);
    Put(out, code, 4);
    return out;
}

std::vector<uint8_t> KeepAlive(uint32_t code) {
    std::vector<uint8_t> out = Head(kKeepAlive);
    Put(out, code, 4);
    return out;
}

std::vector<uint8_t> Forward(uint32_t address, uint16_t port, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out = Head(kForward);
    Put(out, address, 4);
    Put(out, port, 2);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> Registered(uint32_t code) {
    std::vector<uint8_t> out = Head(kRegistered);
    Put(out, code, 4);
    return out;
}

std::vector<uint8_t> Denied(uint8_t reason) {
    std::vector<uint8_t> out = Head(kDenied);
    out.push_back(reason);
    return out;
}

std::vector<uint8_t> Found(uint32_t code, uint32_t address, uint16_t port) {
    std::vector<uint8_t> out = Head(kFound);
    Put(out, code, 4);
    Put(out, address, 4);
    Put(out, port, 2);
    return out;
}

std::vector<uint8_t> Delivered(uint32_t address, uint16_t port, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out = Head(kDelivered);
    Put(out, address, 4);
    Put(out, port, 2);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace Vorn::Net::Relay
