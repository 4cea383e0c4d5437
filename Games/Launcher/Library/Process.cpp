/*
 * Starts child programs with posix_spawn and collects their exit codes without blocking the caller
 * on them. StartProcess returns a Process holding the pid, and the caller polls WaitProcess on it
 * until that returns false, when the code is in the same object. A pid is reaped at most once:
 * exitKnown or a pid of -1 says nothing is left to wait for, and the destructor and the moves go
 * by these two. OpenFolder keeps no Process and leaves the reaping to its own thread.
 */
#include "Games/Launcher/Library/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace Launcher {

Process::Process(Process&& other) noexcept
    : exitKnown(other.exitKnown), exitCode(other.exitCode), pid_(other.pid_) {
    // Only one object may hold the pid: the moved-from one now waits for nothing in its destructor
    // and reads as ended in WaitProcess.
    other.pid_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // This has to come before the fields are overwritten, because the old pid is lost after
        // that.
        if (pid_ > 0 && !exitKnown) {
            int status = 0;
            ::waitpid(pid_, &status, WNOHANG);  // as the destructor does for the child it forgets
        }
        pid_ = other.pid_;
        exitKnown = other.exitKnown;
        exitCode = other.exitCode;
        other.pid_ = -1;
    }
    return *this;
}

Process::~Process() {
    // Collect a child that has already ended so it leaves no zombie; a running one goes on.
    if (pid_ > 0 && !exitKnown) {
        int status = 0;
        ::waitpid(pid_, &status, WNOHANG);
    }
}

namespace {

// Matches a "NAME=value" entry against a bare name, folding ASCII letters only. The return at the
// terminator keeps the last index inside the entry, and the '=' test refuses longer names: for
// "PATH", "Path=/bin" matches and "PATHEXT=x" does not.
bool SameNameIgnoringCase(const char* entry, const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        char a = entry[i], b = name[i];
        if (a == '\0') return false;
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return entry[name.size()] == '=';
}

}  // namespace

std::optional<Process> StartProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                    const std::filesystem::path& workingFolder, std::string* error,
                                    const Environment& overrides) {
    std::vector<std::string> args;
    args.push_back(program.string());
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Pointers are taken once every string is in place, since growing the vector could move the
    // text they point to.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    char** childEnv = environ;
    if (!overrides.empty()) {
        for (const auto& [name, value] : overrides) envStrings.push_back(name + "=" + value);
        for (char** e = environ; e && *e; ++e) {
            bool replaced = false;
            for (const auto& ov : overrides)
                if (SameNameIgnoringCase(*e, ov.first)) replaced = true;
            if (!replaced) envStrings.emplace_back(*e);
        }
        // As with argv, the pointers wait until envStrings has stopped growing.
        for (auto& s : envStrings) envp.push_back(s.data());
        envp.push_back(nullptr);
        childEnv = envp.data();
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder changes in the child alone; this process's own working folder is shared by its
    // threads and stays put.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // the standard streams only

    // The child starts with default signal handling and nothing blocked, whatever we changed.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Blocked and ignored signals would otherwise survive into the new program, and the two sets
    // above count only when these flags are given.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), childEnv);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so the text comes from rc and not from errno.
    if (rc != 0) {
        if (error) *error = "system error " + std::to_string(rc) + " (" + std::strerror(rc) + ")";
        return std::nullopt;
    }
    return Process(pid);
}

bool OpenFolder(const std::filesystem::path& folder) {
    std::string program = "xdg-open";
    std::string target = folder.string();
    char* argv[] = {program.data(), target.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    // Looked up on PATH. Zero means the opener started, not that a folder was shown.
    const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // Reaped in the background so the opener leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// Backslashes are counted and held back, because what they become depends on the character after
// them.
std::string QuoteArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Each held backslash is doubled and one more escapes the quote, so two before a quote
            // become five.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    // Doubled so that the closing quote is not read as an escaped one.
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

Environment PlayerEnvironment(const std::string& via, const std::string& name, const std::string& ticket) {
    // An empty ticket is still passed on, as an empty variable.
    if (via.empty() || name.empty()) return {};
    return {{"VORN_PLAYER_NAME", name}, {"VORN_PLAYER_VIA", via}, {"VORN_PLAYER_TICKET", ticket}};
}

bool WaitProcess(Process* process) {
    if (!process || process->pid_ <= 0 || process->exitKnown) return false;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(process->pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return true;
    if (r == process->pid_) {
        // An exit with 3 gives 3; an end by signal 9 gives 137.
        if (WIFEXITED(status)) process->exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) process->exitCode = 128 + WTERMSIG(status);
    }
    // Without this, a failing waitpid would keep callers polling for good.
    process->exitKnown = true;  // also when the system cannot tell (the code stays 0)
    return false;
}

}  // namespace Launcher
