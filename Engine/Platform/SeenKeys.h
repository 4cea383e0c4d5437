#pragma once
// The hashes of keys met once. Our draw caches keep an entry only the second time its key comes,
// so a key that changes every frame costs a look-up and no copies. Open addressing over a table
// twice the keys it holds (0 is free); when full it forgets every key and starts again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vorn {

// A 64-bit hash of a key's bytes, 32 at a time in four independent lanes.
uint64_t HashBytes(const char* data, size_t n);

class SeenKeys {
public:
    // capacity: a power of two.
    explicit SeenKeys(size_t capacity) : hashes_(2 * capacity, 0), capacity_(capacity) {}

    // True when the hash was met before; else it is noted.
    bool Seen(uint64_t hash) {
        hash |= 1;  // never 0
        const size_t mask = hashes_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            if (hashes_[i] == hash) return true;
            if (hashes_[i] != 0) continue;
            if (count_ >= capacity_) {
                Forget();
                i = hash & mask;
            }
            hashes_[i] = hash;
            ++count_;
            return false;
        }
    }
    void Forget() {
        std::fill(hashes_.begin(), hashes_.end(), 0);
        count_ = 0;
    }

private:
    std::vector<uint64_t> hashes_;
    size_t capacity_;
    size_t count_ = 0;
};

}  // namespace Vorn
