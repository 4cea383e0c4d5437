/*
 * Hashes a byte string in blocks, words and a padded tail: 45 bytes make one block of 32, one word
 * of 8 and 5 left over.
 */
#include "Engine/Platform/SeenKeys.h"

#include <cstring>

namespace Vorn {

uint64_t HashBytes(const char* data, size_t n) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    auto word = [data](size_t at) {
        uint64_t w;
        // Copied, because data need not be aligned for a 64-bit read.
        std::memcpy(&w, data + at, 8);
        return w;
    };
    auto mix = [](uint64_t h, uint64_t w) {
        h = (h ^ w) * kMul;
        return h ^ (h >> 31);
    };
    // The length seeds the lanes, so tails that differ only in trailing zeros start apart.
    uint64_t a = n, b = n ^ 0x243F6A8885A308D3ull, c = n ^ 0x13198A2E03707344ull, d = n ^ 0xA4093822299F31D0ull;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        a = mix(a, word(i));
        b = mix(b, word(i + 8));
        c = mix(c, word(i + 16));
        d = mix(d, word(i + 24));
    }
    for (; i + 8 <= n; i += 8) a = mix(a, word(i));
    if (i < n) {
        uint64_t w = 0;
        std::memcpy(&w, data + i, n - i);
        b = mix(b, w);
    }
    uint64_t h = mix(mix(mix(a, b), c), d);
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

}  // namespace Vorn
