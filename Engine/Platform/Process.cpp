#include "Engine/Platform/Process.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

extern char** environ;

namespace Vorn::Util {

namespace {

int WaitFor(pid_t pid, std::string* error, ChildUse* use = nullptr) {
    int status = 0;
    for (;;) {
        rusage usage{};
        const pid_t done = wait4(pid, &status, 0, &usage);
        if (done == pid) {
            if (use) {
                use->peakResidentKb = usage.ru_maxrss;
                use->cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            }
            break;
        }
        if (done < 0 && errno != EINTR) {
            if (error) *error = std::string("waitpid: ") + std::strerror(errno);
            return -1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

namespace {

std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

// Starts argv with one end of a new pipe as its stdin (childFd 0) or stdout (childFd 1), and
// stderr to stderrPath when one is given. Returns our end of the pipe, or -1 with *error set.
int SpawnOnPipe(const std::vector<std::string>& argv, int childFd, const std::string& stderrPath, pid_t* pid,
                std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        if (error) *error = "no program named";
        return -1;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        if (error) *error = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    const bool childWrites = childFd == 1;
    const int childEnd = childWrites ? fds[1] : fds[0];
    const int ourEnd = childWrites ? fds[0] : fds[1];
    std::vector<char*> args = ArgvPointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, childFd);
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawnp(pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(childEnd);
    if (rc != 0) {
        close(ourEnd);
        if (error) *error = argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    return ourEnd;
}

}  // namespace

int RunAndWait(const std::vector<std::string>& argv, std::string* error) {
    ChildUse ignored;
    return RunAndWait(argv, ignored, error);
}

int RunAndWait(const std::vector<std::string>& argv, ChildUse& use, std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        if (error) *error = "no program named";
        return -1;
    }
    std::vector<char*> args = ArgvPointers(argv);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        if (error) *error = argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    return WaitFor(pid, error, &use);
}

namespace {

// SIGPIPE stays ignored while any pipe process is open; the first one in saves the old action.
std::atomic<int> pipeUsers{0};
struct sigaction savedPipeAction {};

void HoldSigpipe() {
    if (pipeUsers.fetch_add(1) == 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &savedPipeAction);
    }
}

void ReleaseSigpipe() {
    if (pipeUsers.fetch_sub(1) == 1) sigaction(SIGPIPE, &savedPipeAction, nullptr);
}

}  // namespace

PipeProcess::~PipeProcess() { Close(); }

bool PipeProcess::Start(const std::vector<std::string>& argv, const std::string& stderrPath, std::string* error) {
    Close();
    pid_t pid = -1;
    const int fd = SpawnOnPipe(argv, 0, stderrPath, &pid, error);
    if (fd < 0) return false;
    HoldSigpipe();
    pid_ = pid;
    fd_ = fd;
    return true;
}

bool PipeProcess::Write(const void* data, size_t size) {
    if (fd_ < 0) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

int PipeProcess::Close() {
    if (pid_ <= 0) return -1;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    const int status = WaitFor(pid_, nullptr);
    pid_ = -1;
    ReleaseSigpipe();
    return status;
}

namespace {

std::mutex gPipesLock;
std::map<std::FILE*, pid_t>& Pipes() {
    static std::map<std::FILE*, pid_t> pipes;
    return pipes;
}

}  // namespace

std::FILE* OpenPipe(const std::vector<std::string>& argv, const char* mode, std::string* error) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'w')) {
        if (error) *error = "pipe mode must be r or w";
        return nullptr;
    }
    const bool reading = mode[0] == 'r';
    pid_t pid = -1;
    const int ourEnd = SpawnOnPipe(argv, reading ? 1 : 0, {}, &pid, error);
    if (ourEnd < 0) return nullptr;
    std::FILE* stream = fdopen(ourEnd, reading ? "r" : "w");
    if (!stream) {
        close(ourEnd);
        WaitFor(pid, nullptr);
        if (error) *error = std::string("fdopen: ") + std::strerror(errno);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(gPipesLock);
    Pipes()[stream] = pid;
    return stream;
}

int ClosePipe(std::FILE* stream) {
    if (!stream) return -1;
    pid_t pid = -1;
    {
        std::lock_guard<std::mutex> hold(gPipesLock);
        auto it = Pipes().find(stream);
        if (it == Pipes().end()) return -1;
        pid = it->second;
        Pipes().erase(it);
    }
    std::fclose(stream);
    return WaitFor(pid, nullptr);
}

bool NamesTunable(const char* tunables, const std::string& name) {
    const std::string held = tunables ? tunables : "";
    // Colon-separated name=value pairs.
    for (size_t start = 0; start <= held.size();) {
        const size_t end = std::min(held.find(':', start), held.size());
        const std::string pair = held.substr(start, end - start);
        if (pair.compare(0, name.size(), name) == 0 && (pair.size() == name.size() || pair[name.size()] == '='))
            return true;
        start = end + 1;
    }
    return false;
}

std::optional<std::string> TunablesWithHugePages(const char* current) {
    static const std::string kHugePages = "glibc.malloc.hugetlb";
    // A pair of that name, whatever its value, is the player's.
    if (NamesTunable(current, kHugePages)) return std::nullopt;
    const std::string held = current ? current : "";
    return (held.empty() ? "" : held + ":") + kHugePages + "=1";
}

void RestartWithHugePages(char** argv) {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    if (!argv || !argv[0] || !std::getline(mode, line) || line.find("[madvise]") == std::string::npos) return;
    const char* held = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> wanted = TunablesWithHugePages(held);
    if (!wanted) return;
    const std::optional<std::string> before = held ? std::optional<std::string>(held) : std::nullopt;
    if (setenv("GLIBC_TUNABLES", wanted->c_str(), 1) != 0) return;
    // The file's own path, not /proc/self/exe, whose name the process would then go by.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) execv(self.c_str(), argv);
    // No exec: carry on as started, the environment as it was.
    if (before) setenv("GLIBC_TUNABLES", before->c_str(), 1);
    else unsetenv("GLIBC_TUNABLES");
}

void KeepFreedHeapTop() {
    // glibc's own ceilings for the bounds it raises as large blocks are freed (64-bit).
    constexpr int kMmapThreshold = 32 << 20, kTrimThreshold = 2 * kMmapThreshold;
    const char* held = std::getenv("GLIBC_TUNABLES");
    if (!NamesTunable(held, "glibc.malloc.mmap_threshold")) mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    if (!NamesTunable(held, "glibc.malloc.trim_threshold")) mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

namespace {
// Resident bytes of the process; 0 when they cannot be read.
size_t ResidentBytes() {
    char text[128];
    ssize_t n = -1;
    if (const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC); fd >= 0) {
        n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
    }
    if (n <= 0) return 0;
    text[n] = '\0';
    unsigned long size = 0, resident = 0;
    if (std::sscanf(text, "%lu %lu", &size, &resident) != 2) return 0;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

struct HeapUse {
    size_t inUse = 0;  // in blocks malloc has handed out
    size_t idle = 0;   // resident but not in such a block: free blocks' pages, code, stacks, script heaps
};

HeapUse MeasureHeap() {
    const struct mallinfo2 heap = mallinfo2();
    const size_t inUse = heap.uordblks + heap.hblkhd, resident = ResidentBytes();
    return {inUse, resident > inUse ? resident - inUse : 0};
}
}  // namespace

bool ReturnFreedHeapPages() {
    // idleBefore: measured at the call after the last pages were given back (by then the frames
    // have taken again the pages they use), or less since. A steady screen (its scene taken and
    // freed every frame) adds nothing to it. While the blocks in use grow by as much, a burst is
    // still going on and would take the pages again.
    static size_t idleBefore = 0, inUseBefore = 0;
    static bool settling = false;
    constexpr size_t kGrown = 1 << 20;
    const HeapUse now = MeasureHeap();
    const bool burstOver = now.inUse < inUseBefore + kGrown;
    inUseBefore = now.inUse;
    if (settling) {
        settling = false;
        idleBefore = now.idle;
        return false;
    }
    if (now.idle < idleBefore + kGrown || !burstOver) {
        idleBefore = std::min(idleBefore, now.idle);
        return false;
    }
    malloc_trim(0);
    settling = true;
    return true;
}

}  // namespace Vorn::Util
