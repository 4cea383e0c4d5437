/*
 * Turns the kernel's status text for this process into one flushed stdout line; the period from
 * MemoryTraceEvery goes to TraceMemory, where 0 switches the trace off.
 */
#include "Engine/App/MemoryTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Vorn::App {

namespace {

// One of /proc/self/status's "Name:   N kB" lines, in KiB; -1 when it cannot be read.
long StatusKib(const char* text, const char* name) {
    const char* at = std::strstr(text, name);
    return at ? std::strtol(at + std::strlen(name), nullptr, 10) : -1;
}

}  // namespace

int MemoryTraceEvery(const Games::GameSpec& spec) {
    const auto it = spec.gameArgs.find("test.memory-every");
    if (!spec.dev || it == spec.gameArgs.end()) return 0;
    char* end = nullptr;
    const long every = std::strtol(it->second.c_str(), &end, 10);
    // The whole argument has to be a number from 1 to 1000000: "60" gives 60, while "60x", "0" and
    // an empty text give 0.
    return end != it->second.c_str() && *end == '\0' && every > 0 && every <= 1000000 ? int(every) : 0;
}

void TraceMemory(int every, int frame) {
    if (every <= 0 || frame % every != 0) return;
    char text[4096];
    ssize_t n = -1;
    if (const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC); fd >= 0) {
        n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
    }
    // A failed open or read leaves n at -1, so the text becomes empty and both figures print as
    // -1.
    text[n > 0 ? n : 0] = '\0';
    char line[128];
    std::snprintf(line, sizeof line, "[memory] frame=%d rss_kib=%ld peak_kib=%ld\n", frame, StatusKib(text, "VmRSS:"),
                  StatusKib(text, "VmHWM:"));
    std::fputs(line, stdout);
    std::fflush(stdout);
}

}  // namespace Vorn::App
