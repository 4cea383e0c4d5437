// The allocation-free half of the crash reporter: JSON writing, and the fault, abort and
// terminate handlers that build a report inside a signal handler with async-signal-safe calls.
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <exception>

#include "Engine/Online/CrashState.h"

namespace Vorn::Crash {

State gState;

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

// Appends into a fixed buffer; stops quietly at its end.
struct Writer {
    char* buf;
    size_t capacity;
    // Put and Raw stop while one byte is still left, so with a capacity above zero buf[n] stays
    // free for the terminator, which the caller must write.
    size_t n = 0;

    size_t Room() const { return n < capacity ? capacity - n : 0; }
    void Put(char c) {
        if (Room() > 1) buf[n++] = c;
    }
    void Raw(const char* s) {
        while (*s && Room() > 1) buf[n++] = *s++;
    }
    void Escaped(const char* s) {
        for (; *s; ++s) {
            unsigned char c = static_cast<unsigned char>(*s);
            if (c >= 0x20 && c != '"' && c != '\\') {
                if (Room() <= 1) return;
                buf[n++] = static_cast<char>(c);
                continue;
            }
            if (Room() < 8) return;  // no escape is started without room for all of it
            if (c == '"' || c == '\\') { Put('\\'); Put(static_cast<char>(c)); }
            else if (c == '\n') { Put('\\'); Put('n'); }
            else if (c == '\r') { Put('\\'); Put('r'); }
            else if (c == '\t') { Put('\\'); Put('t'); }
            else {
                Raw("\\u00");
                Put(kHex[c >> 4]);
                Put(kHex[c & 15]);
            }
        }
    }
    void Field(const char* key, const char* value, bool first = false) {
        if (!first) Put(',');
        Put('"');
        Raw(key);
        Raw("\":\"");
        Escaped(value);
        Put('"');
    }
    void Decimal(int64_t v) {
        char digits[24];
        int k = 0;
        bool negative = v < 0;
        // Adding one before the negation keeps the smallest int64 in range: -5 becomes -(-4) + 1 =
        // 5, and the minimum becomes 2^63, which only the unsigned type can hold.
        uint64_t u = negative ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
        do { digits[k++] = static_cast<char>('0' + u % 10); u /= 10; } while (u);
        if (negative) Put('-');
        while (k) Put(digits[--k]);
    }
    void Hex(uint64_t v) {
        char digits[16];
        int k = 0;
        do { digits[k++] = kHex[v & 15]; v >>= 4; } while (v);
        while (k) Put(digits[--k]);
    }
};

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t w = write(fd, data, size);
        if (w <= 0) return;
        data += w;
        size -= static_cast<size_t>(w);
    }
}

struct NativeName {
    uint32_t code;
    const char* name;
};

NativeName Classify(int sig, const siginfo_t* info) {
    switch (sig) {
        case SIGSEGV: return {0xc0000005u, "ACCESS_VIOLATION"};
        case SIGBUS: return {0xc0000006u, "IN_PAGE_ERROR"};
        case SIGILL: return {0xc000001du, "ILLEGAL_INSTRUCTION"};
        case SIGFPE:
            if (info && (info->si_code == FPE_FLTDIV)) return {0xc000008eu, "FLT_DIVIDE_BY_ZERO"};
            if (info && (info->si_code == FPE_INTDIV)) return {0xc0000094u, "INT_DIVIDE_BY_ZERO"};
            return {0xc0000094u, "NATIVE_EXCEPTION"};
        default: return {static_cast<uint32_t>(sig), "NATIVE_EXCEPTION"};
    }
}

// The module of each frame, read from /proc/self/maps with open and read only: dladdr would take
// the loader's lock, which a fault inside the loader may already hold.
struct FrameModule {
    char name[128];
    uintptr_t base;
    // The name and base are set only when this is true.
    bool found;
};

// Stops at the first character that is not a lower-case hex digit: "1f-" gives 31 and a pointer to
// the dash. Without digits the value is 0 and the pointer has not moved.
const char* ParseHex(const char* p, uintptr_t& value) {
    value = 0;
    for (;; ++p) {
        char c = *p;
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return p;
        value = value * 16 + static_cast<uintptr_t>(digit);
    }
}

const char* SkipField(const char* p) {
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
    return p;
}

// One line: "start-end perms offset dev inode   path".
void MatchMapsLine(const char* line, void* const* frames, int count, FrameModule* out) {
    // The last file mapping with offset 0 is remembered from line to line, because later segments
    // of the same file take their base from it.
    static char basePath[4096];
    static uintptr_t base;
    uintptr_t start = 0, end = 0, offset = 0;
    const char* p = ParseHex(line, start);
    if (*p != '-') return;
    p = ParseHex(p + 1, end);
    // p stands on the space after the end address, so the inner call passes only spaces and the
    // outer one passes the permissions.
    p = SkipField(SkipField(p));  // the permissions
    ParseHex(p, offset);
    p = SkipField(SkipField(SkipField(p)));  // offset, device, inode
    // Anonymous memory has no path and areas such as [stack] begin with a bracket; frames there
    // stay unfound and are printed as plain addresses.
    if (*p != '/') return;
    if (offset == 0) {
        base = start;
        std::strncpy(basePath, p, sizeof basePath - 1);
        basePath[sizeof basePath - 1] = '\0';
    }
    for (int k = 0; k < count; ++k) {
        uintptr_t address = reinterpret_cast<uintptr_t>(frames[k]);
        if (out[k].found || address < start || address >= end) continue;
        out[k].found = true;
        // A segment's address and file offset need not move in step. With offset 0 mapped at
        // 0x5000 and code of offset 0x1000 at 0x7000, the remembered base is 0x5000, so a frame at
        // 0x7010 prints as +0x2010; start - offset would give 0x6000. That formula serves files
        // whose offset 0 was not the last one remembered.
        out[k].base = std::strcmp(basePath, p) == 0 ? base : start - offset;
        std::strncpy(out[k].name, BaseName(p), sizeof out[k].name - 1);
        out[k].name[sizeof out[k].name - 1] = '\0';
    }
}

void FindModules(void* const* frames, int count, FrameModule* out) {
    // Cleared before the open, so that a failure to read the maps leaves every frame unfound
    // instead of with a stale name.
    for (int k = 0; k < count; ++k) out[k].found = false;
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    static char chunk[4096];
    static char line[4352];
    size_t length = 0;
    bool overlong = false;
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            char c = chunk[i];
            if (c == '\n') {
                line[length] = '\0';
                if (!overlong) MatchMapsLine(line, frames, count, out);
                length = 0;
                overlong = false;
            } else if (length + 1 < sizeof line) {
                line[length++] = c;
            } else {
                // A line too long for the buffer is dropped whole, and the flag holds until its
                // newline so that the tail is not taken for a line of its own.
                overlong = true;
            }
        }
    }
    close(fd);
}

// Builds and writes the native report. Static buffers only; the first capture wins.
void CaptureNative(const char* headline, uint32_t code, void* faultAddress) {
    // The exchange tests and sets the flag in one step, so when two threads fault together only
    // one of them fills the static buffers below.
    if (gState.captured.exchange(true)) return;
    int64_t now = static_cast<int64_t>(time(nullptr));

    void* raw[32];
    int rawCount = backtrace(raw, 30);
    void* frames[32];
    int count = 0;
    // The fault address becomes frame #00 and so decides the signature; its copy in the backtrace
    // is left out. One address plus at most 30 frames fits the 32 slots. With a null address the
    // backtrace's own first frame leads.
    if (faultAddress) frames[count++] = faultAddress;
    for (int i = 0; i < rawCount && count < 32; ++i)
        if (raw[i] != faultAddress) frames[count++] = raw[i];

    static char trace[4096];
    static char top[256];
    Writer t{trace, sizeof trace};
    std::strcpy(top, "unknown");
    static FrameModule modules[32];
    FindModules(frames, count, modules);
    for (int k = 0; k < count; ++k) {
        char line[256];
        Writer l{line, sizeof line};
        if (modules[k].found) {
            // Load addresses change between runs but the offset within a module does not, so the
            // same crash gives the same top frame and signature.
            l.Raw(modules[k].name);
            l.Raw("+0x");
            l.Hex(reinterpret_cast<uintptr_t>(frames[k]) - modules[k].base);
        } else {
            l.Raw("0x");
            l.Hex(reinterpret_cast<uintptr_t>(frames[k]));
        }
        line[l.n] = '\0';
        if (k == 0) {
            std::strncpy(top, line, sizeof top - 1);
            top[sizeof top - 1] = '\0';
        }
        t.Put('#');
        t.Put(static_cast<char>('0' + (k / 10) % 10));
        t.Put(static_cast<char>('0' + k % 10));
        t.Put(' ');
        t.Raw(line);
        t.Put('\n');
    }
    trace[t.n] = '\0';

    static char sigText[320];
    Writer s{sigText, sizeof sigText};
    s.Raw(gState.gameId);
    s.Raw("|native|0x");
    // Always eight digits, highest first, so the hashed text looks like
    // "vorn|native|0xc0000005|game+0x2010".
    for (int shift = 28; shift >= 0; shift -= 4) s.Put(kHex[(code >> shift) & 15]);
    s.Put('|');
    s.Raw(top);
    sigText[s.n < sizeof sigText ? s.n : sizeof sigText - 1] = '\0';
    uint64_t hash = Fnv1aHash(sigText, s.n);
    char signature[17];
    FormatHex16(hash, signature);
    signature[16] = '\0';
    char id[9];
    // Mixing in the time gives a repeated crash a new id in another second, while its signature
    // stays the same.
    FormatReportId(hash ^ static_cast<uint64_t>(now), id);

    static char json[16384];
    size_t n = WriteJson(json, sizeof json, id, signature, "native", headline, trace, now);

    if (gState.folder[0]) {
        static char path[768];
        Writer p{path, sizeof path};
        p.Raw(gState.folder);
        p.Raw("/crash_");
        p.Decimal(now);
        p.Put('_');
        p.Raw(id);
        p.Raw(".json");
        path[p.n] = '\0';
        // A fresh name: nothing standing there (a planted link or node) is ever written through.
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            WriteAll(fd, json, n);
            fsync(fd);
            close(fd);
        }
    }
    // No minidump on this platform; the JSON carries the trace.
    static char line[512];
    Writer e{line, sizeof line};
    e.Raw("[CRASH ");
    e.Raw(id);
    e.Raw("] (native) ");
    e.Raw(headline);
    e.Put('\n');
    WriteAll(2, line, e.n);
    WriteAll(2, trace, t.n);
}

void FaultHandler(int sig, siginfo_t* info, void* context) {
    NativeName name = Classify(sig, info);
    void* address = nullptr;
#if defined(__x86_64__)
    // The instruction pointer at the moment of the fault. On other processors the address stays
    // null and frame 0 comes from the backtrace.
    if (context) address = reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#endif
    static char headline[96];
    Writer h{headline, sizeof headline};
    h.Raw(name.name);
    h.Raw(" (0x");
    for (int shift = 28; shift >= 0; shift -= 4) h.Put(kHex[(name.code >> shift) & 15]);
    h.Put(')');
    headline[h.n] = '\0';
    CaptureNative(headline, name.code, address);
    // Die of the same signal, so the parent sees what happened.
    signal(sig, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one stays pending until the
    // handler returns and then meets the default action, which ends the process.
    raise(sig);
}

void AbortHandler(int sig) {
    static char headline[32];
    Writer h{headline, sizeof headline};
    h.Raw("SIGNAL_");
    h.Decimal(sig);
    headline[h.n] = '\0';
    CaptureNative(headline, static_cast<uint32_t>(sig), nullptr);
    // Ends with the status a shell shows for death by this signal, 6 + 128 = 134 for SIGABRT.
    // _exit runs no exit handlers and flushes no stdio buffers, which might wait on locks held by
    // the aborting code.
    _exit(sig + 128);
}

void TerminateHandler() {
    CaptureNative("STD_TERMINATE", 0xe06d7363u, nullptr);
    // Leaving here keeps the runtime from calling abort; the status is the same 134.
    _exit(134);
}

}  // namespace

uint64_t Fnv1aHash(const char* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) {
        // FNV-1a needs the XOR before the multiplication, which wraps modulo 2^64. Without the
        // unsigned cast a byte of 0x80 or more could be sign-extended and flip the upper bits too.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

void FormatHex16(uint64_t value, char* out16) {
    for (int i = 15; i >= 0; --i) {
        out16[i] = kHex[value & 15];
        value >>= 4;
    }
}

void FormatReportId(uint64_t value, char* out9) {
    out9[0] = 'V';
    out9[1] = '-';
    for (int i = 0; i < 6; ++i) {
        // Just the low 24 bits are used: a value ending in 1234ab gives V-BA4321.
        out9[2 + i] = kHexUpper[value & 15];
        value >>= 4;
    }
    out9[8] = '\0';
}

size_t WriteJson(char* buf, size_t capacity, const char* id, const char* signature, const char* kind,
                 const char* headline, const char* trace, int64_t time) {
    // There is no room even for a terminator. Otherwise the result is the length without it, and a
    // full buffer leaves the JSON cut short.
    if (capacity == 0) return 0;
    Writer w{buf, capacity};
    w.Put('{');
    w.Field("id", id, true);
    w.Field("sig", signature);
    w.Field("game", gState.gameId);
    w.Field("kind", kind);
    w.Field("version", gState.version);
    w.Field("vorn", gState.engineVersion);
    w.Field("build", gState.channel);
    w.Field("platform", gState.platform);
    w.Field("gpu", gState.gpu);
    w.Field("screen", gState.screen);
    w.Field("level", gState.level);
    w.Field("action", gState.action);
    w.Field("headline", headline);
    w.Field("trace", trace);
    w.Raw(",\"crumbs\":[");
    uint32_t total = gState.crumbCount.load();
    uint32_t shown = total < kCrumbSlots ? total : kCrumbSlots;
    for (uint32_t i = 0; i < shown; ++i) {
        // Walks the ring from oldest to newest. After 20 crumbs in 16 slots it starts at (20 - 16)
        // % 16 = 4 and ends at 19 % 16 = 3; with fewer than 16 it starts at slot 0.
        uint32_t slot = (total - shown + i) % kCrumbSlots;
        if (i) w.Put(',');
        w.Put('"');
        w.Escaped(gState.crumbs[slot]);
        w.Put('"');
    }
    w.Raw("],\"ts\":");
    w.Decimal(time);
    w.Put('}');
    buf[w.n < capacity ? w.n : capacity - 1] = '\0';
    // Each star replaces one byte, so the length in w.n still holds afterwards.
    ScrubSecret(buf, w.n);
    return w.n;
}

void ScrubSecret(char* text, size_t size) {
    size_t len = std::strlen(gState.secret);
    if (len < 4 || size < len) return;  // too short to be a credential worth matching
    for (size_t i = 0; i + len <= size; ++i) {
        if (std::memcmp(text + i, gState.secret, len) == 0) {
            std::memset(text + i, '*', len);
            i += len - 1;
        }
    }
}

void InstallHandlers() {
    // Load the unwinder now: the first backtrace() call may allocate.
    void* warm[2];
    backtrace(warm, 2);

    // After a stack overflow the normal stack has no room for a handler, so SA_ONSTACK moves
    // FaultHandler here. The registration applies to the calling thread, and the large static
    // buffers of the capture keep its use of this space small.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);

    struct sigaction sa{};
    sa.sa_sigaction = FaultHandler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(sig, &sa, nullptr);
    signal(SIGABRT, AbortHandler);
    std::set_terminate(TerminateHandler);
}

}  // namespace Vorn::Crash
