#pragma once
// What the machine cannot give (a display, OpenGL 3.3, memory, a sound device) and a command line
// the program cannot take: the player's to mend, not a fault of the program. The shell prints
// "Vorn: " and the message and exits with the refusal's code, with no crash report.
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

}  // namespace Vorn::Util
