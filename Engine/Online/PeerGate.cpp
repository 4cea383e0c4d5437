/*
 * Limits how many bytes go to unconfirmed addresses. Allow looks at the overall budget first, then
 * finds or makes the budget of the address, and charges both when the datagram may go. Time is
 * passed in by the caller, in seconds.
 */
#include "Engine/Online/PeerGate.h"

#include <netinet/in.h>

#include <cstring>

namespace Vorn::Net {

std::array<uint8_t, 16> AddressBytes(const Endpoint& endpoint) {
    std::array<uint8_t, 16> bytes{};
    if (endpoint.Family() == AF_INET) {
        bytes[10] = bytes[11] = 0xff;
        std::memcpy(bytes.data() + 12, &reinterpret_cast<const sockaddr_in&>(endpoint.address).sin_addr, 4);
    } else if (endpoint.Family() == AF_INET6) {
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6&>(endpoint.address).sin6_addr, 16);
    }
    return bytes;
}

double ByteBudget::Level(double now) const {
    // A negative last_ means nothing was taken yet, so the level is still the full burst. A clock
    // that steps back adds nothing.
    if (last_ < 0 || now <= last_) return level_;
    return std::min(burst_, level_ + (now - last_) * rate_);
}

bool ByteBudget::Take(size_t bytes, double now) {
    level_ = Level(now);
    if (last_ < 0 || now > last_) last_ = now;
    // Any positive level is enough: at 2048, a send of 3000 leaves -952, which a rate of 2048 per
    // second makes good in about 0.47 seconds.
    if (level_ <= 0) return false;
    level_ -= static_cast<double>(bytes);
    return true;
}

size_t UnconfirmedSendLimit::Hash::operator()(const std::array<uint8_t, 16>& a) const {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : a) h = (h ^ b) * 1099511628211ull;
    return static_cast<size_t>(h);
}

bool UnconfirmedSendLimit::Allow(const Endpoint& to, size_t bytes, double now) {
    if (!HasRoom(now)) return false;
    const auto address = AddressBytes(to);
    auto at = perAddress_.find(address);
    if (at == perAddress_.end()) {
        if (perAddress_.size() >= limits_.addresses) {
            // The address idle longest gives up its place; the overall budget still holds.
            auto idle = perAddress_.begin();
            for (auto i = perAddress_.begin(); i != perAddress_.end(); ++i)
                if (i->second.lastUse < idle->second.lastUse) idle = i;
            perAddress_.erase(idle);
        }
        at = perAddress_.emplace(address, Slot{ByteBudget(limits_.perAddressRate, limits_.perAddressBurst), now}).first;
    }
    // Refused here, a send has charged neither budget and does not refresh lastUse.
    if (at->second.budget.Level(now) <= 0) return false;
    at->second.budget.Take(bytes, now);
    at->second.lastUse = now;
    overall_.Take(bytes, now);
    sent_ += bytes;
    return true;
}

}  // namespace Vorn::Net
