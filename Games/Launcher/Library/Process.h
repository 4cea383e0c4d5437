#pragma once
// Starting programs as separate processes (games, and a newer Launcher at hand-over) and
// watching them end.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Launcher {

using Environment = std::vector<std::pair<std::string, std::string>>;

// A started child. Destroying it forgets the child and never ends it.
class Process {
public:
    Process() = default;
    explicit Process(pid_t pid) : pid_(pid) {}
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t Pid() const { return pid_; }
    bool exitKnown = false;
    int32_t exitCode = 0;  // 128 + the signal's number when a signal ended it

private:
    friend bool WaitProcess(Process* process);
    pid_t pid_ = -1;
};

// Starts the program (no shell) with the arguments, in the working folder, inheriting only the
// standard streams. With overrides, the child's environment is the overrides first, in order,
// then ours without any variable of an override's name in any case; without them, ours as it is.
// On failure: nothing, and `error` (when given) says "system error <n> (<text>)".
std::optional<Process> StartProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                    const std::filesystem::path& workingFolder, std::string* error,
                                    const Environment& overrides);

// An argument as it has to stand on a command line for the usual C run-time splitting: plain
// when it has no space, tab or quote (and is not empty), else quoted with backslashes doubled
// before a quote or the end. Used to show command lines; processes get argument vectors.
std::string QuoteArgument(const std::string& argument);

// The player's three variables for a started game when via and name are both set, else none.
Environment PlayerEnvironment(const std::string& via, const std::string& name, const std::string& ticket);

// Shows a folder in the desktop's file browser (xdg-open with the folder as its one argument,
// no shell); true when the opener started.
bool OpenFolder(const std::filesystem::path& folder);

// True while the process runs; the first time it finds the process ended it records the exit
// code. False with no process.
bool WaitProcess(Process* process);

}  // namespace Launcher
