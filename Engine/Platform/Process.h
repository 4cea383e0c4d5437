#pragma once
// Starting a helper program and waiting for it, without a command interpreter: the arguments
// reach the program exactly as given, whatever characters they hold.
#include <string>
#include <vector>

namespace Vorn::Util {

// Runs argv[0] (looked up on PATH when it has no slash) with argv[1..] as its arguments and
// waits for it to end. Standard input, output and error are the caller's. Returns the exit
// status, 128 + the signal number when a signal ended it, or -1 when it could not be started
// (then `error`, when given, receives the reason).
int RunAndWait(const std::vector<std::string>& argv, std::string* error = nullptr);

}  // namespace Vorn::Util
