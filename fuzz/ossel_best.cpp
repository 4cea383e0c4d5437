// The Ossel best-score file: any bytes give a finite score of 0 or more.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Games/Ossel/Session/Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const double best = Ossel::ReadBestScore(in);
    if (!std::isfinite(best) || best < 0.0) std::abort();
    return 0;
}
