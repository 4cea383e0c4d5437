#pragma once
// What a room host keeps for senders it has not yet seen receive: anyone can put any source
// address on a datagram, so such senders hold no seat, live in a table of fixed size (overall and
// per source address, the oldest going first) and get answers only within a byte budget.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Engine/Online/Transport.h"

namespace Vorn::Net {

// The address bytes of an endpoint as IPv6 (IPv4 as ::ffff:a.b.c.d); the port is not part of it.
std::array<uint8_t, 16> AddressBytes(const Endpoint& endpoint);

// A byte allowance that refills at a steady rate up to a burst. A send is allowed while the
// allowance is above zero and may take it below, so one datagram larger than the burst still
// goes out now and then.
class ByteBudget {
public:
    ByteBudget(double bytesPerSecond, double burst) : rate_(bytesPerSecond), burst_(burst), level_(burst) {}
    bool Take(size_t bytes, double now);
    double Level(double now) const;

private:
    double rate_;
    double burst_;
    double level_;
    double last_ = -1;
};

// The budget for everything sent to unconfirmed addresses: one overall and one per address, the
// per-address ones kept for a fixed number of addresses (an idle one is the first to go).
class UnconfirmedSendLimit {
public:
    struct Limits {
        double overallRate = 48 * 1024;
        double overallBurst = 16 * 1024;
        double perAddressRate = 2 * 1024;
        double perAddressBurst = 2 * 1024;
        size_t addresses = 1024;
    };
    UnconfirmedSendLimit() : UnconfirmedSendLimit(Limits{}) {}
    explicit UnconfirmedSendLimit(const Limits& limits) : limits_(limits), overall_(limits.overallRate, limits.overallBurst) {}

    // True (and the bytes are counted) when both budgets allow a datagram of this size.
    bool Allow(const Endpoint& to, size_t bytes, double now);
    // False when the overall budget is spent: callers can stop looking for more to send.
    bool HasRoom(double now) const { return overall_.Level(now) > 0; }
    size_t Addresses() const { return perAddress_.size(); }
    size_t SentBytes() const { return sent_; }

private:
    struct Slot {
        ByteBudget budget;
        double lastUse = 0;
    };
    struct Hash {
        size_t operator()(const std::array<uint8_t, 16>& a) const;
    };
    Limits limits_;
    ByteBudget overall_;
    std::unordered_map<std::array<uint8_t, 16>, Slot, Hash> perAddress_;
    size_t sent_ = 0;
};

// Senders not yet confirmed, each with the game's own record. At most `capacity` entries and
// `perAddress` per source address: a newcomer pushes out the oldest of its own address when that
// address is at its limit, else the oldest overall. Entries live `lifetime` seconds from their
// first datagram.
template <class Record>
class PendingPeers {
public:
    struct Entry {
        Endpoint endpoint;
        double first = 0;
        double last = 0;
        Record record{};
    };

    PendingPeers(size_t capacity, size_t perAddress, double lifetime)
        : capacity_(capacity), perAddress_(perAddress), lifetime_(lifetime) {
        entries_.reserve(capacity);
    }

    Entry* Find(const Endpoint& endpoint) {
        for (Entry& e : entries_)
            if (e.endpoint == endpoint) return &e;
        return nullptr;
    }

    // The entry of this sender, made (with a default record) when there is none; `made` tells.
    Entry& Touch(const Endpoint& endpoint, double now, bool* made = nullptr) {
        if (Entry* e = Find(endpoint)) {
            e->last = now;
            if (made) *made = false;
            return *e;
        }
        if (made) *made = true;
        const auto address = AddressBytes(endpoint);
        size_t sameAddress = 0;
        size_t oldestOwn = entries_.size();
        size_t oldest = entries_.size();
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (oldest == entries_.size() || entries_[i].first < entries_[oldest].first) oldest = i;
            if (AddressBytes(entries_[i].endpoint) != address) continue;
            ++sameAddress;
            if (oldestOwn == entries_.size() || entries_[i].first < entries_[oldestOwn].first) oldestOwn = i;
        }
        if (sameAddress >= perAddress_ && oldestOwn < entries_.size()) Drop(oldestOwn);
        else if (entries_.size() >= capacity_ && oldest < entries_.size()) Drop(oldest);
        entries_.push_back(Entry{endpoint, now, now, Record{}});
        return entries_.back();
    }

    void Remove(const Endpoint& endpoint) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].endpoint == endpoint) {
                Drop(i);
                return;
            }
    }

    void Expire(double now) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [&](const Entry& e) { return now - e.first > lifetime_; }),
                       entries_.end());
    }

    void Clear() { entries_.clear(); }
    size_t Size() const { return entries_.size(); }
    size_t Capacity() const { return capacity_; }
    // Bytes the table holds, for the memory checks of tests.
    size_t Footprint() const { return entries_.capacity() * sizeof(Entry); }
    std::vector<Entry>& Entries() { return entries_; }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    void Drop(size_t i) {
        entries_[i] = std::move(entries_.back());
        entries_.pop_back();
    }

    size_t capacity_;
    size_t perAddress_;
    double lifetime_;
    std::vector<Entry> entries_;
};

}  // namespace Vorn::Net
