// Start-up of the shipped Veyl session, built ten times on one GL context (run under Xvfb).
// Prints each run's total and, over the ten, min, median and max of the total and of each part
// (data, textures, maps, shaders, models). The yardstick is the aim: under 1500 ms a start,
// the data scripts under 5 % of it. The first run is cold (sound bank and driver caches empty).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Session/Session.h"

namespace {

struct Stats {
    double min, median, max;
};

Stats Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main() {
    Vorn::Testing::GLTestContext gl(320, 240);
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    Vorn::Games::GameSpec spec;
    spec.id = "veyl";
    spec.dir = "Games/Veyl";
    std::vector<double> total, data, textures, maps, shaders, models, share;
    for (int run = 0; run < 10; ++run) {
        const auto start = Vorn::Testing::ThreadCpuClock::now();
        double ms = 0;
        {
            Veyl::Session session(false, spec, "");
            ms = std::chrono::duration<double, std::milli>(Vorn::Testing::ThreadCpuClock::now() - start).count();
            const auto& s = session.startupSplit;
            data.push_back(s.data);
            textures.push_back(s.textures);
            maps.push_back(s.maps);
            shaders.push_back(s.shaders);
            models.push_back(s.models);
            share.push_back(100.0 * s.data / ms);
        }
        total.push_back(ms);
        std::printf("startup: %.1f ms\n", ms);
    }
    const auto print = [](const char* name, const std::vector<double>& v, const char* unit) {
        const Stats s = Of(v);
        std::printf("%-9s min %.1f  median %.1f  max %.1f %s\n", name, s.min, s.median, s.max, unit);
    };
    print("total", total, "ms");
    print("data", data, "ms");
    print("textures", textures, "ms");
    print("maps", maps, "ms");
    print("shaders", shaders, "ms");
    print("models", models, "ms");
    print("data", share, "% of the start");
    std::printf("aim: under 1500 ms, data under 5 %%: %s\n",
                Of(total).median < 1500 && Of(share).median < 5 ? "met" : "missed");
    return 0;
}
