#pragma once
// Helpers of the screen dispatcher (its operations are members of Tamsek::Session).
#include <string>
#include <vector>

namespace Tamsek {

class Sim;

// The engine debug overlay's rows for a kitchen ("no sim" without one).
std::vector<std::string> DebugRowLines(const Sim* sim);

}  // namespace Tamsek
