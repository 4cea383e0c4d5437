#pragma once
// The crash reporter's fixed buffers and the allocation-free pieces that the fault handlers share
// with ordinary reports. Internal to the crash reporter.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Vorn::Crash {

inline constexpr uint32_t kCrumbSlots = 16;
inline constexpr size_t kCrumbSize = 128;

struct State {
    char endpoint[256] = "https://crash.vorn.invalid/api/crash";
    char gameId[48] = "vorn";
    char version[32] = "0.0.0";
    char engineVersion[32] = "0.0.0";
    char channel[48] = "dev";
    char platform[24] = "other";
    char gpu[128] = "";
    char screen[48] = "";
    char level[64] = "";
    char action[96] = "";
    char crumbs[kCrumbSlots][kCrumbSize] = {};
    std::atomic<uint32_t> crumbCount{0};
    char folder[512] = "";
    char secret[256] = "";  // never written into a report
    std::atomic<bool> captured{false};
    std::atomic<bool> installed{false};
};

extern State gState;

uint64_t Fnv1aHash(const char* data, size_t size);
// 16 lower-case hex digits, most significant first (no terminator written).
void FormatHex16(uint64_t value, char* out16);
// "V-" and six upper-case hex digits, lowest nibble first, NUL-terminated (9 bytes).
void FormatReportId(uint64_t value, char* out9);
size_t WriteJson(char* buf, size_t capacity, const char* id, const char* signature, const char* kind,
                 const char* headline, const char* trace, int64_t time);
// Overwrites every occurrence of the stored secret with '*'.
void ScrubSecret(char* text, size_t size);
void InstallHandlers();

}  // namespace Vorn::Crash
