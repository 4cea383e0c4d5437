// The Ossel best-score file: any bytes give a finite score of 0 or more, and a text is named
// damaged exactly when it held a score the reading refused.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Games/Ossel/Session/Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const double best = Ossel::ReadBestScore(in);
    if (!std::isfinite(best) || best < 0.0) std::abort();
    const std::string damage = Ossel::BestScoreDamage(text);
    if (!damage.empty() && best != 0.0) std::abort();
    return 0;
}
