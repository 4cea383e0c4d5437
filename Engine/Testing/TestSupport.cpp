/*
 * Gives tests their temporary folders, free ports, child processes, private X displays and trace
 * readers. Most helpers that need an outside tool go through RunProcess, which runs a program to
 * its end and collects its output, while ChildProcess keeps one running and hands out its lines.
 * Both build the child's arguments and environment with SpawnArgs. An OwnDisplay holds its server
 * as a ChildProcess, and its name is what the xdotool helpers take as the display. Objects that
 * own a folder, mount, lock or process give it back in their destructors, so they must outlive the
 * runs that use them.
 */
#include "Engine/Testing/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Engine/Platform/FixedPortsTurn.h"

extern char** environ;

namespace Vorn::Testing {

namespace fs = std::filesystem;

// create_directories returns false for a folder that already exists, so a candidate is taken only
// when this call made it. A collision or an error moves on to the next counter and random number,
// up to 100 times.
TempDir::TempDir(const std::string& tag) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() /
            (tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
        std::error_code ec;
        if (fs::create_directories(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Throws when the file cannot be opened; an empty file gives an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The build may fix the source folder with VORN_SOURCE_DIR; otherwise tests have to be started
// from it.
fs::path SourceDir() {
#ifdef VORN_SOURCE_DIR
    return fs::path(VORN_SOURCE_DIR);
#else
    return fs::current_path();
#endif
}

namespace {

// A folder made fresh with mkdtemp (never one an earlier program with the same pid left) and
// removed when the program that made it exits; a forked child that exits leaves it alone.
class ScratchFolder {
public:
    ScratchFolder() : owner_(getpid()) {
        std::string pattern = (fs::temp_directory_path() / "vorn-data-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch data folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // A forked child inherits a copy of this object, so the pid tells the maker from the copy.
        if (getpid() != owner_) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    pid_t owner_;
};

}  // namespace

// Made on the first call and shared by all later ones; the static's destructor removes it when the
// program exits normally.
fs::path ScratchDataFolder() {
    static const ScratchFolder folder;
    return folder.Path();
}

// Binds port 0 on loopback so the kernel picks the number, then reads it back. The socket is
// closed before returning, so the port is free at that moment but not reserved for the caller.
uint16_t FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) throw std::runtime_error("FreeUdpPort: no socket");
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0;
    close(fd);
    if (!ok) throw std::runtime_error("FreeUdpPort: cannot bind port 0");
    return ntohs(at.sin_port);
}

// Tries to bind each port, up to 2400 rounds 50 ms apart, so about 120 seconds. After that it
// returns without an error even if a port is still taken.
void WaitUntilUdpPortsFree(std::span<const uint16_t> ports) {
    const auto canBind = [](uint16_t port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return false;
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        // The wildcard address clashes with a socket bound to any single local address, so a port
        // held only on loopback counts as taken too.
        at.sin_addr.s_addr = htonl(INADDR_ANY);
        const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        close(fd);
        return ok;
    };
    for (int tries = 0; tries < 2400; ++tries) {
        bool free = true;
        // After the first port that is taken, the && skips the others for this round.
        for (uint16_t port : ports) free = free && canBind(port);
        if (free) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The turn comes first and the ports are probed only while it is held. A refused turn throws with
// the reason it gives.
FixedPortsLock::FixedPortsLock(std::span<const uint16_t> ports) : turn_(std::make_unique<Vorn::Util::FixedPortsTurn>()) {
    if (!turn_->Held()) throw std::runtime_error("FixedPortsLock: " + turn_->Refusal());
    WaitUntilUdpPortsFree(ports);
}

FixedPortsLock::~FixedPortsLock() = default;  // closing the file releases the lock

// The child needs both halves: the variable tells it the descriptor's number, and keepFds keeps
// that descriptor open across the spawn. Call it before the child is started, while this lock is
// still alive.
void FixedPortsLock::Lend(ProcessOptions& options) const {
    options.env[Vorn::Util::kFixedPortsFdVariable] = std::to_string(turn_->Fd());
    options.keepFds.push_back(turn_->Fd());
}

namespace {

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The argument vector and the environment (ours with the requested changes) as posix_spawn wants them.
struct SpawnArgs {
    // These strings own the bytes that argv and envp point into, which is why the struct cannot be
    // copied and must live until posix_spawnp returns.
    std::vector<std::string> args, envStrings;
    std::vector<char*> argv, envp;
    // An X server that starts with SIGUSR1 ignored sends SIGUSR1 to the process that started it
    // when it is ready, and again at each reset; a child of a test that ignores it (inherited
    // from whatever started the tests) would end that test, or whichever program reuses its pid.
    // Every child starts with the signal at its default.
    posix_spawnattr_t attr;

    SpawnArgs(const std::vector<std::string>& arguments, const ProcessOptions& options) : args(arguments) {
        // Going through a map lets a requested variable replace the inherited one instead of
        // standing beside it. An entry without a value removes the variable.
        std::map<std::string, std::string> envMap;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            auto eq = kv.find('=');
            if (eq != std::string::npos) envMap[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        for (const auto& [k, v] : options.env) {
            if (v) envMap[k] = *v;
            else envMap.erase(k);
        }
        for (const auto& [k, v] : envMap) envStrings.push_back(k + "=" + v);
        // Pointers are taken only once envStrings is complete, since a later push_back could move
        // the strings and leave them dangling.
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_init(&attr);
        sigset_t reset;
        sigemptyset(&reset);
        sigaddset(&reset, SIGUSR1);
        posix_spawnattr_setsigdefault(&attr, &reset);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnArgs() { posix_spawnattr_destroy(&attr); }
    SpawnArgs(const SpawnArgs&) = delete;
    SpawnArgs& operator=(const SpawnArgs&) = delete;
};

}  // namespace

// The name is handed to the shell as $0 rather than pasted into the command, so spaces or quotes
// in it are not parsed.
bool HaveProgram(const std::string& program) {
    return RunProcess({"sh", "-c", "command -v \"$0\" >/dev/null", program}).exitCode == 0;
}

ProcessResult Xdotool(const std::string& display, std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ProcessOptions options;
    options.env["DISPLAY"] = display;
    // A search with --sync waits for a window to appear, so the time-out bounds a window that
    // never comes.
    options.timeoutMs = 20000;
    return RunProcess(args, options);
}

TmpfsMount::TmpfsMount(const std::filesystem::path& at, uint64_t bytes) : at_(at) {
    std::filesystem::create_directories(at);
    // Mounting needs the rights for it. A mount that exits with an error leaves mounted_ false,
    // and the destructor then unmounts nothing.
    mounted_ = RunProcess({"mount", "-t", "tmpfs", "-o", "size=" + std::to_string(bytes), "tmpfs", at.string()})
                   .exitCode == 0;
}

TmpfsMount::~TmpfsMount() {
    if (mounted_) RunProcess({"umount", at_.string()});
}

UnmountOnExit::~UnmountOnExit() {
    // MNT_DETACH takes the mount out of the tree at once, even while something still has a file
    // open on it.
    if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
}

// Adds each non-empty line to `out`, the matching one included, so the caller keeps the text that
// led up to it. Reading in slices of 2 seconds lets the loop notice an ended child; the last slice
// may run past timeoutMs.
bool WaitForLine(ChildProcess& child, const std::string& needle, std::string& out, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        const std::string line = child.ReadLine(2000);
        if (!line.empty()) out += line + "\n";
        if (line.find(needle) != std::string::npos) return true;
        if (child.Finished()) return false;  // a run that has ended prints nothing more
    }
    return false;
}

// Waits through --sync until the process has a window, then takes the first one listed. Returns an
// empty string when there is none; otherwise the id can be passed to WaitForFocus, as focus is
// only requested here and not confirmed.
std::string FocusWindowOf(const std::string& display, int pid, bool toCorner) {
    const ProcessResult found = Xdotool(display, {"search", "--sync", "--pid", std::to_string(pid)});
    if (found.exitCode != 0) return "";
    const std::string window = found.out.substr(0, found.out.find('\n'));
    if (window.empty()) return "";
    if (toCorner) Xdotool(display, {"windowmove", window, "0", "0"});
    Xdotool(display, {"windowfocus", window});
    return window;
}

// Asks again on each round and compares the id the server reports. The pauses alone add up to 120
// * 250 ms = 30 seconds before it gives up.
bool WaitForFocus(const std::string& display, const std::string& window) {
    for (int i = 0; i < 120; ++i) {
        Xdotool(display, {"windowfocus", window});
        const ProcessResult now = Xdotool(display, {"getwindowfocus"});
        if (now.out.substr(0, now.out.find('\n')) == window) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

// Finds the first string or number value of a key: "hp":12.5 gives 12.5, and a string comes back
// with its quotes. Other values, such as true or an object, give an empty string. The key goes
// into the pattern as it is, so regex signs in it keep their meaning.
std::string TraceField(const std::string& line, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"" + key + "\":(\"[^\"]*\"|[-0-9.e+]+)"))) return "";
    return m[1];
}

// Returns the last finished line, so a trace can be read while it is being written: {"a":1} and a
// newline followed by {"b": gives {"a":1}. Only the last 262144 bytes are read, which keeps the
// cost flat for long traces.
std::string LastTraceLine(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 for a file that did not open, so this covers a missing file as well as an
    // empty one.
    if (size <= 0) return "";
    const std::streamoff from = std::max<std::streamoff>(0, size - 262144);
    in.seekg(from);
    std::string tail(static_cast<size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    const size_t end = tail.rfind("}\n");
    if (end == std::string::npos) return "";
    // The search goes backwards from the closing brace, so it finds the newline before this line
    // and not the one that ends it.
    const size_t begin = tail.rfind('\n', end);
    const size_t start = begin == std::string::npos ? 0 : begin + 1;
    return tail.substr(start, end + 1 - start);
}

// Takes up the bulk with one 200 KiB file, then adds files of eight bytes until one fails. Such
// small files use up the rest in small steps, and the count of 4096 stops the loop on a file
// system too large to fill. Meant for a small mount such as a TmpfsMount.
void FillToLastBlock(const fs::path& folder) {
    WriteBytes(folder / "filler", std::string(200 << 10, 'f'));
    for (int i = 0; i < 4096; ++i) {
        FILE* f = std::fopen((folder / ("filler-" + std::to_string(i))).c_str(), "w");
        // fwrite alone only fills the stdio buffer; the flush is what makes a full disk show.
        const bool full = !f || std::fwrite("ffffffff", 1, 8, f) != 8 || std::fflush(f) != 0 || std::fclose(f) != 0;
        if (full) break;
    }
}

// Grabs one frame of the given size from the display's top left corner and overwrites the file.
// The exit code is not passed on, so a caller sees a failed grab only by the file.
void GrabDisplay(const std::string& display, const std::string& size, const std::string& file) {
    RunProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", size, "-i", display + "+0,0",
                "-frames:v", "1", "-pix_fmt", "rgb24", file});
}

std::string LastProbe(const std::string& out) {
    const size_t at = out.rfind("[probe] ");
    if (at == std::string::npos) return "";
    const size_t end = out.find('\n', at);
    // 8 is the length of the marker: "[probe] x=3" and a newline gives "x=3". A last line without
    // a newline is taken to the end of the text.
    return out.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
}

// Feeds stdin and collects stdout and stderr in one poll loop, since handling them one after
// another could deadlock once a pipe fills. Throws when the program cannot be started; a program
// that fails or runs out of time is reported through exitCode instead.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    if (argv.empty()) throw std::invalid_argument("RunProcess: empty argv");
    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec keeps these ends out of other children, where a stray write end would hold
    // back the end of file. The copies dup2 makes on 0, 1 and 2 do not have the flag.
    if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // Onto itself: the child keeps it although it is close-on-exec here.
    for (int fd : options.keepFds) posix_spawn_file_actions_adddup2(&actions, fd, fd);
    if (!options.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());

    SpawnArgs spawn(argv, options);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, spawn.argv[0], &actions, &spawn.attr, spawn.argv.data(), spawn.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here, or the reads below would never see the end of its
    // output.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }

    // Without this, a write larger than the room in the pipe would block the loop, and with it the
    // reading and the time-out.
    SetNonBlocking(inPipe[1]);
    SetNonBlocking(outPipe[0]);
    SetNonBlocking(errPipe[0]);
    // A child that closes its stdin early would otherwise end the test with SIGPIPE; now write
    // returns an error. The setting holds for the whole process from here on.
    signal(SIGPIPE, SIG_IGN);

    ProcessResult result;
    size_t written = 0;
    int inFd = inPipe[1];
    // With nothing to send, stdin is closed at once so that a child reading it gets the end of
    // file.
    if (options.input.empty()) {
        close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    bool killed = false;
    // Runs until both outputs have ended, not until the child has: a grandchild that holds a pipe
    // open keeps the loop going.
    while (outOpen || errOpen) {
        pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (outOpen) { outIdx = n; fds[n++] = {outPipe[0], POLLIN, 0}; }
        if (errOpen) { errIdx = n; fds[n++] = {errPipe[0], POLLIN, 0}; }
        if (inFd >= 0) { inIdx = n; fds[n++] = {inFd, POLLOUT, 0}; }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Past the deadline the child is killed once, and the loop goes on to collect what is
        // still in the pipes.
        if (left <= 0) {
            if (!killed) { kill(pid, SIGKILL); killed = true; }
            left = 1000;
        }
        int pr = poll(fds, n, static_cast<int>(std::min<long long>(left, 1000)));
        if (pr < 0 && errno != EINTR) break;
        char buf[65536];
        auto drain = [&](int idx, int fd, std::string& into, bool& open) {
            if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
            ssize_t got = read(fd, buf, sizeof buf);
            // 0 is the end of file. EAGAIN and EINTR only mean nothing came this time, so the pipe
            // stays open.
            if (got > 0) into.append(buf, static_cast<size_t>(got));
            else if (got == 0 || (errno != EAGAIN && errno != EINTR)) open = false;
        };
        drain(outIdx, outPipe[0], result.out, outOpen);
        drain(errIdx, errPipe[0], result.err, errOpen);
        if (inIdx >= 0 && (fds[inIdx].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = write(inFd, options.input.data() + written, options.input.size() - written);
            if (w > 0) written += static_cast<size_t>(w);
            // The child no longer reads, so the rest of the input is given up and the pipe is
            // closed below.
            if (w < 0 && errno != EAGAIN) written = options.input.size();
            if (written >= options.input.size()) { close(inFd); inFd = -1; }
        }
    }
    if (inFd >= 0) close(inFd);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
    return result;
}

// Only stdout is piped; stdin and stderr stay those of the test. The child runs on until Stop() or
// the destructor, and its output is taken with ReadLine() and ReadToEnd().
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    int outPipe[2];
    if (pipe2(outPipe, O_CLOEXEC)) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    for (int fd : options.keepFds) posix_spawn_file_actions_adddup2(&actions, fd, fd);
    if (!options.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
    SpawnArgs spawn(argv, options);
    int rc = posix_spawnp(&pid_, spawn.argv[0], &actions, &spawn.attr, spawn.argv.data(), spawn.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    out_ = outPipe[0];
}

ChildProcess::~ChildProcess() { Stop(); }

// Returns the next line without its newline: with "a", a newline and "b" buffered it gives "a" and
// keeps "b". An empty result may be an empty line, a time-out or the end of the output. Text
// without a final newline stays buffered for ReadToEnd().
std::string ChildProcess::ReadLine(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        if (out_ < 0) return {};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return {};
        pollfd fd{out_, POLLIN, 0};
        // A time-out or an interrupted poll goes back to the top, where the deadline decides.
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        ssize_t got = read(out_, buf, sizeof buf);
        if (got <= 0) {
            close(out_);
            out_ = -1;
        } else {
            buffered_.append(buf, static_cast<size_t>(got));
        }
    }
}

// Gives everything not yet handed out, starting with what ReadLine() left in the buffer. At the
// time-out it returns what has come so far and leaves the pipe open for another call.
std::string ChildProcess::ReadToEnd(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out_ >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        const ssize_t got = read(out_, buf, sizeof buf);
        if (got <= 0) {
            close(out_);
            out_ = -1;
        } else {
            buffered_.append(buf, static_cast<size_t>(got));
        }
    }
    std::string all;
    all.swap(buffered_);
    return all;
}

// Sends the signal and waits, without a limit, for the child to end, so the signal must be one
// that ends it. Clearing pid_ makes a second call, such as the destructor's, return the stored
// code without signalling a pid that may have been reused.
int ChildProcess::Stop(int signal) {
    if (pid_ > 0) {
        kill(pid_, signal);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) exitCode_ = 128 + WTERMSIG(status);
        pid_ = -1;
    }
    // Only the pipe goes; lines already buffered can still be read after the stop.
    if (out_ >= 0) {
        close(out_);
        out_ = -1;
    }
    return exitCode_;
}

// With -displayfd 1 the server picks a free display number itself and writes it to stdout, the
// stream ChildProcess pipes, so displays started side by side do not clash.
OwnDisplay::OwnDisplay(const std::string& screen) : screen_(screen) {
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    // The number comes once the server takes clients; a busy machine may take a while.
    const std::string number = server_->ReadLine(60000);
    // "7" becomes ":7". On a time-out or any other text the name is not set.
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) name_ = ":" + number;
}

OwnDisplay::~OwnDisplay() {
    if (server_) server_->Stop(SIGTERM);  // lets the server remove its lock file and socket
}

// Moves the pointer to the last pixel, out of the way of what is drawn: a screen of "1280x720x24"
// gives 1279,719. Does nothing without a display name or a readable size.
void OwnDisplay::ParkPointer() const {
    int w = 0, h = 0;
    if (std::sscanf(screen_.c_str(), "%dx%d", &w, &h) != 2 || name_.empty()) return;
    Xdotool(name_, {"mousemove", std::to_string(w - 1), std::to_string(h - 1)});
}

// Prepares a run that leaves its files in `dir`: s.ini is written to the working folder, so the
// run can name it without a path, and its data goes to a folder beside it. The pointer is parked
// here, before the program starts.
ProcessOptions ScriptedRunOptions(const OwnDisplay& display, const TempDir& dir) {
    display.ParkPointer();
    WriteBytes(dir / "s.ini", "crt=0\nreduced_effects=1\n");
    ProcessOptions options;
    options.env["DISPLAY"] = display.Name();
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.workingDir = dir.Path();
    return options;
}

}  // namespace Vorn::Testing
