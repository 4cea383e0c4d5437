// Stepping a setting through a fixed list of values.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Session/SettingsScreen.h"

namespace Nivo {

double SettingsScreen::NearestIndex(const std::vector<double>& list, double x, int32_t step) const {
    // Lists come from scripts: an empty one leaves the value as it is.
    if (list.empty()) return x;
    size_t best = 0;
    double bestDistance = 1e18;
    for (size_t i = 0; i < list.size(); ++i) {
        const double d = std::fabs(list[i] - x);
        if (d < bestDistance - 1e-9) {
            bestDistance = d;
            best = i;
        }
    }
    const int64_t n = static_cast<int64_t>(list.size());
    int64_t index = static_cast<int64_t>(best) + (step == 0 ? 1 : step);
    if (step == 0) index = ((index % n) + n) % n;
    else index = std::clamp<int64_t>(index, 0, n - 1);
    return list[static_cast<size_t>(index)];
}

}  // namespace Nivo
