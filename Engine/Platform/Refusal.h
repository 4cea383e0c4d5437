#pragma once
// What the machine cannot give (a display, OpenGL 3.3, memory, a sound device) and a command line
// the program cannot take: the player's to mend, not a fault of the program. The shell prints
// "Vorn: " and the message and exits with the refusal's code, with no crash report.
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Vorn::Util {

// The exit code of a command line the program cannot take; every other refusal exits 1.
inline constexpr int kUsageExit = 2;

class Refusal : public std::runtime_error {
public:
    explicit Refusal(const std::string& message, int exitCode = 1) : std::runtime_error(message), exitCode_(exitCode) {}
    int ExitCode() const { return exitCode_; }

private:
    int exitCode_;
};

// A command line the program cannot take (exit code 2).
class UsageError : public Refusal {
public:
    explicit UsageError(const std::string& message) : Refusal(message, kUsageExit) {}
};

// A file the user named (an option's value) that cannot be written: the option, the path and
// the reason (the system's, or what stands there). A full or failing disk is the machine's
// (exit 1); anything else is the command line's (exit 2). No option: a path a game was given
// through its own arguments.
inline Refusal OutputRefusal(const std::string& option, const std::string& what, const std::string& path, int error,
                             const std::string& reason) {
    const bool machine = error == ENOSPC || error == EDQUOT || error == EIO || error == EFBIG;
    const std::string said = reason.empty() ? std::string() : " (" + reason + ")";
    const std::string head = option.empty() ? "Cannot write " + what + ": " : option + ": cannot write ";
    return Refusal(head + path + said, machine || option.empty() ? 1 : kUsageExit);
}

inline Refusal OutputRefusal(const std::string& option, const std::string& what, const std::string& path, int error) {
    return OutputRefusal(option, what, path, error, error ? std::strerror(error) : "");
}

}  // namespace Vorn::Util
