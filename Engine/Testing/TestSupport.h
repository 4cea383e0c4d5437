#pragma once
// Small helpers for tests: scratch folders, whole-file I/O and running a child program.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Vorn::Util {
class FixedPortsTurn;
}

namespace Vorn::Testing {

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    explicit TempDir(const std::string& tag = "vorn-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }

private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& path);
// Creates the parent folders as needed.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The checkout, which is also the asset root.
std::filesystem::path SourceDir();

// A per-process scratch folder under the temporary folder: made fresh on first use, removed when
// the program exits.
std::filesystem::path ScratchDataFolder();

// A UDP port on loopback that was free a moment ago, for a child program that must be told the
// port it binds (in-process tests bind port 0 instead). Throws when no socket can be made.
uint16_t FreeUdpPort();

// Waits (up to two minutes) until every port can be bound for UDP on all addresses. The fixed ports
// lie in the system's ephemeral range, so a parallel test's port-0 socket can hold one for a while.
void WaitUntilUdpPortsFree(std::span<const uint16_t> ports);

struct ProcessOptions;

// Held by a test that binds a port the product fixes, for the test's whole life. ctest's resource
// lock keeps the tests of one run apart; this file lock (the product's own turn, which the
// self-test takes too) also keeps another run on the same machine (a second clone, say) waiting
// until the ports are free again. Once locked it waits until the given ports are free of other
// tests' ephemeral sockets.
class FixedPortsLock {
public:
    explicit FixedPortsLock(std::span<const uint16_t> ports = {});
    ~FixedPortsLock();
    FixedPortsLock(const FixedPortsLock&) = delete;
    FixedPortsLock& operator=(const FixedPortsLock&) = delete;

    // Lends the turn to a child run with these options (a vorn that takes the turn itself), which
    // would otherwise wait for this test to end.
    void Lend(ProcessOptions& options) const;

private:
    std::unique_ptr<Vorn::Util::FixedPortsTurn> turn_;
};

struct ProcessResult {
    int exitCode = -1;  // 128 + signal number when the child was killed by a signal
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::filesystem::path workingDir;                    // empty: the current folder
    std::map<std::string, std::optional<std::string>> env;  // set (value) or unset (nullopt) in the child
    std::string input;                                   // written to the child's standard input
    // The child is killed after this long: far past a run on a busy machine, still inside the
    // 300 s ctest gives every test.
    int timeoutMs = 240000;
    std::vector<int> keepFds;  // descriptors the child keeps at their numbers
};

// Runs argv[0] (looked up on PATH when it has no slash) with the given arguments, no shell.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
// Whether a program is on PATH (tests that drive Xvfb or xdotool skip without them).
bool HaveProgram(const std::string& program);
// xdotool with these arguments on that X display, bounded at 20 s.
ProcessResult Xdotool(const std::string& display, std::vector<std::string> args);

// A child left running in the background (a local test server, say); killed on destruction.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of the child's standard output without its line feed; empty on time-out or end.
    std::string ReadLine(int timeoutMs = 10000);
    // Everything the child prints until it closes its output (it exits, say), or until the time-out.
    std::string ReadToEnd(int timeoutMs = 120000);
    // Whether the child has closed its output and ReadLine has given every whole line of it.
    bool Finished() const { return out_ < 0 && buffered_.find('\n') == std::string::npos; }
    int Pid() const { return pid_; }
    // Sends the signal and waits; returns the exit code as RunProcess reports it.
    int Stop(int signal = 9);

private:
    int pid_ = -1;
    int out_ = -1;
    std::string buffered_;
    int exitCode_ = -1;
};

// An X server of the test's own (Xvfb, which picks a free display number itself), for a test
// whose key presses or focus must not meet the windows of the tests beside it.
class OwnDisplay {
public:
    explicit OwnDisplay(const std::string& screen = "640x480x24");
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;
    std::string Name() const { return name_; }  // ":N"; empty when no server started
    // The pointer to the screen's far corner, outside a window at the top left: it hovers nothing.
    void ParkPointer() const;

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
    std::string screen_;
};

// A scripted run of vorn on `display`, as the screen tables start one: the pointer parked, the
// CRT and effects off in `dir`'s "s.ini", no sound, the data folder in `dir`, which is also the
// working folder.
ProcessOptions ScriptedRunOptions(const OwnDisplay& display, const TempDir& dir);

// A tmpfs of `bytes` mounted on a folder of the test's own (as root only), unmounted on
// destruction; Mounted() says whether the mount took.
class TmpfsMount {
public:
    TmpfsMount(const std::filesystem::path& at, uint64_t bytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool Mounted() const { return mounted_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

// What a test mounted at `at` (nothing while empty), taken away on destruction: detached, so that a
// file a run left open there holds nothing up.
struct UnmountOnExit {
    std::filesystem::path at;
    ~UnmountOnExit();
};

// Reads the child's output until a line holds `needle`, for at most `timeoutMs` or until the child
// has closed its output; each line read is added to `out`. Whether the line came.
bool WaitForLine(ChildProcess& child, const std::string& needle, std::string& out, int timeoutMs = 150000);
// The first window of process `pid` on `display`, moved to the screen's corner when asked and
// given the focus; "" when none shows.
std::string FocusWindowOf(const std::string& display, int pid, bool toCorner = false);
// Gives `window` on `display` the focus until the display answers that it has it, however slow the
// machine (keys, and presses the game reads, go only to the focused window). Whether it came.
bool WaitForFocus(const std::string& display, const std::string& window);
// The value after `"key":` in a JSON trace line: a string with its quotes, or a number; "" when
// the line has none.
std::string TraceField(const std::string& line, const std::string& key);
// A JSON-lines trace file's last whole line, "" while it has none. Only the file's tail is read,
// so a long run's trace costs no more than a short one's.
std::string LastTraceLine(const std::filesystem::path& path);
// Fills the file system at `folder` to its last block: one large file, then small ones until a
// write fails.
void FillToLastBlock(const std::filesystem::path& folder);
// The display's top-left `size` ("WxH") grabbed with ffmpeg into `file`, as a binary PPM.
void GrabDisplay(const std::string& display, const std::string& size, const std::string& file);
// What the last "[probe] " line in a run's output says; "" when there is none.
std::string LastProbe(const std::string& out);

#ifdef VORN_EXE
// Runs the built vorn with the asset root of the checkout as working folder unless told otherwise.
// Without an explicit LOCALAPPDATA the run gets a scratch one, so that tests never touch the
// user's settings or crash reports.
inline ProcessResult RunVorn(const std::vector<std::string>& args, ProcessOptions options = {}) {
    std::vector<std::string> argv{VORN_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    if (options.workingDir.empty()) options.workingDir = SourceDir();
    if (!options.env.count("LOCALAPPDATA")) options.env["LOCALAPPDATA"] = ScratchDataFolder().string();
    return RunProcess(argv, options);
}

// A developer run of `game` in a 1280x720 window on `display` that prints, each frame, what the
// game is shown of the pointer: silent, its data folder, home, settings and save in `dir`, the
// checkout as its asset root. `more` follows the run's own arguments.
inline std::unique_ptr<ChildProcess> StartPointerTracedRun(const std::string& game, const std::string& display,
                                                           const TempDir& dir, const std::vector<std::string>& more) {
    ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "appdata").string();
    options.env["HOME"] = (dir / "home").string();
    options.env["DISPLAY"] = display;
    options.workingDir = SourceDir();
    std::vector<std::string> args{VORN_EXE, "--game", game, "--dev", "--asset-root", SourceDir().string(),
                                  "--window-size", "1280x720", "--frames", "100000", "--settings-file",
                                  (dir / "st.ini").string(), "--save-file", (dir / "s.sav").string(), "--game-arg",
                                  "test.pointer-trace=1"};
    args.insert(args.end(), more.begin(), more.end());
    return std::make_unique<ChildProcess>(args, options);
}
#endif

}  // namespace Vorn::Testing
