/*
 * Computes SHA-256 digests. Update counts the input, gathers part blocks in block and hands whole
 * 64-byte blocks to Compress, which chooses between a portable loop and x86 SHA instructions; both
 * update the same eight state words to the same values, so they can be exchanged between calls.
 * FinishHex pads the last block and writes the state as hex. It does not restore the initial
 * state, so each message needs its own object.
 */
#include "Engine/Assets/Sha256.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define VORN_SHA_X86 1
#endif

namespace Vorn::Util {

namespace {

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The alignment is needed by CompressShaNi, whose _mm_load_si128 faults on an address that is not
// a multiple of 16.
alignas(16) constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void CompressPortable(uint32_t* state, const uint8_t* data, size_t blocks) {
    uint32_t w[64];
    for (; blocks > 0; --blocks, data += 64) {
        for (int i = 0; i < 16; ++i) {
            // Words are big-endian whatever the host: bytes 61 62 63 80 give 0x61626380.
            w[i] = (uint32_t(data[4 * i]) << 24) | (uint32_t(data[4 * i + 1]) << 16) |
                   (uint32_t(data[4 * i + 2]) << 8) | uint32_t(data[4 * i + 3]);
        }
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // Assigned from h back to a, so that each value is copied before it is overwritten.
            h = g; g = f; f = e; e = d + t1;
            d = c; c = b; b = a; a = t1 + t2;
        }
        state[0] += a; state[1] += b; state[2] += c; state[3] += d;
        state[4] += e; state[5] += f; state[6] += g; state[7] += h;
    }
}

#ifdef VORN_SHA_X86
// The SHA extensions work on the state split as ABEF and CDGH; each sha256rnds2 does two rounds.
__attribute__((target("sha,sse4.1,ssse3")))
void CompressShaNi(uint32_t* state, const uint8_t* data, size_t blocks) {
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);  // CDAB
    __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);  // HGFE
    __m128i s0 = _mm_alignr_epi8(tmp, s1, 8);  // ABEF
    s1 = _mm_blend_epi16(s1, tmp, 0xF0);       // CDGH

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefSaved = s0;
        const __m128i cdghSaved = s1;
        __m128i w[4];
        for (int g = 0; g < 16; ++g) {
            // w is a ring of the last 16 words, with the oldest four in the slot being replaced.
            // At g = 5, slot 1 still holds group 1, prev1 is slot 0 with group 4 and prev2 slot 3
            // with group 3.
            __m128i& cur = w[g & 3];
            if (g < 4) {
                cur = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g)), byteSwap);
            } else {
                // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], four words at a time.
                const __m128i prev1 = w[(g + 3) & 3];
                const __m128i prev2 = w[(g + 2) & 3];
                __m128i next = _mm_sha256msg1_epu32(cur, w[(g + 1) & 3]);
                next = _mm_add_epi32(next, _mm_alignr_epi8(prev1, prev2, 4));
                cur = _mm_sha256msg2_epu32(next, prev1);
            }
            __m128i msg = _mm_add_epi32(cur, _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g)));
            // The result is the new ABEF, while the old ABEF serves as CDGH, so s0 and s1 swap
            // roles. The second call below swaps them back.
            s1 = _mm_sha256rnds2_epu32(s1, s0, msg);
            // The instruction takes its two round words from the low half, so the upper two are
            // moved down.
            msg = _mm_shuffle_epi32(msg, 0x0E);
            s0 = _mm_sha256rnds2_epu32(s0, s1, msg);
        }
        s0 = _mm_add_epi32(s0, abefSaved);
        s1 = _mm_add_epi32(s1, cdghSaved);
    }

    tmp = _mm_shuffle_epi32(s0, 0x1B);        // FEBA
    s1 = _mm_shuffle_epi32(s1, 0xB1);         // DCHG
    s0 = _mm_blend_epi16(tmp, s1, 0xF0);      // DCBA
    s1 = _mm_alignr_epi8(s1, tmp, 8);         // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), s0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), s1);
}

bool DetectShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = c & (1u << 9);
    const bool sse41 = c & (1u << 19);
    // This call overwrites c, so the two flags from leaf 1 are taken out first.
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    const bool sha = b & (1u << 29);
    return ssse3 && sse41 && sha;
}
#endif

using CompressFn = void (*)(uint32_t*, const uint8_t*, size_t);

CompressFn ChooseCompress() {
#ifdef VORN_SHA_X86
    if (DetectShaInstructions()) return CompressShaNi;
#endif
    return CompressPortable;
}

bool forcePortable = false;

CompressFn Compress() {
    // The processor is queried once, on first use; forcePortable is read at each call, so it can
    // still be switched later.
    static const CompressFn best = ChooseCompress();
    return forcePortable ? CompressPortable : best;
}

}  // namespace

Sha256::Sha256() { std::memcpy(state, kInitial, sizeof state); }

bool Sha256::UsesShaInstructions() {
#ifdef VORN_SHA_X86
    return Compress() == CompressShaNi;
#else
    return false;
#endif
}

void Sha256::Transform(const uint8_t* data) { TransformBlocks(data, 1); }

void Sha256::TransformBlocks(const uint8_t* data, size_t blocks) { Compress()(state, data, blocks); }

void Sha256::ForcePortable(bool portable) { forcePortable = portable; }

void Sha256::Update(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    bitCount += static_cast<uint64_t>(length) * 8;
    if (blockFill > 0) {
        const size_t take = std::min<size_t>(length, 64 - blockFill);
        std::memcpy(block + blockFill, bytes, take);
        blockFill += take;
        bytes += take;
        length -= take;
        // Short of 64, the input is used up. Otherwise the block is full: with 60 bytes held and
        // 10 arriving, 4 complete it and 6 go on to the code below.
        if (blockFill < 64) return;
        Transform(block);
        blockFill = 0;
    }
    if (length >= 64) {
        const size_t whole = length / 64;
        // Whole blocks are hashed straight from the caller's memory, which is possible because
        // block is empty here.
        TransformBlocks(bytes, whole);
        bytes += whole * 64;
        length -= whole * 64;
    }
    if (length > 0) {
        std::memcpy(block, bytes, length);
        // Below 64 by now, which leaves FinishHex room for its 0x80 byte.
        blockFill = length;
    }
}

std::string Sha256::FinishHex() {
    const uint64_t bits = bitCount;
    block[blockFill++] = 0x80;
    // The last 8 bytes of the final block hold the length. A 55-byte message fills 56 with its
    // 0x80 and fits; at 56 bytes the fill is 57, so zeros finish this block and the length goes in
    // another.
    if (blockFill > 56) {
        std::memset(block + blockFill, 0, 64 - blockFill);
        Transform(block);
        blockFill = 0;
    }
    std::memset(block + blockFill, 0, 56 - blockFill);
    // Top byte first: for a 3-byte message the length is 24 bits, and of these eight bytes only
    // the last is nonzero.
    for (int i = 0; i < 8; ++i) block[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Transform(block);
    blockFill = 0;

    static const char kDigits[] = "0123456789abcdef";
    std::string hex(64, '0');
    for (int i = 0; i < 8; ++i) {
        // The top four bits come first, so 0x6a09e667 prints as 6a09e667. Archive::Open compares
        // pins with this lower-case form.
        for (int j = 0; j < 8; ++j) hex[8 * i + j] = kDigits[(state[i] >> (28 - 4 * j)) & 0xF];
    }
    return hex;
}

std::string Sha256::Hex(std::string_view bytes) {
    Sha256 sha;
    sha.Update(bytes);
    return sha.FinishHex();
}

}  // namespace Vorn::Util
