// Click-to-walk route planning in the largest authored kitchen (the house, patio included):
// 1000 clicks, half on bare floor at random points of the kitchen and its patio, half on random
// stations, each planned from where the chef stands as SetPointerTarget plans it (every approach
// point of a station is tried). The yardstick is the 16.7 ms frame of a 60 Hz display; the worst
// click should stay under 2 ms of processor time (the planning thread's CPU clock: a wall-clock
// maximum on a shared machine is mostly the moments the thread was not running).
//
//   tamsek_menus_PointerBench [clicks]   (run under a display, e.g. xvfb-run)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Session/Session.h"

namespace {

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    const int clicks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    Vorn::Testing::GLTestContext gl(320, 180);
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = Vorn::Testing::SourceDir() / "Games" / "Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    Vorn::Testing::TempDir scratch("tamsek-pointer-bench");
    Tamsek::Session s(false, spec, (scratch / "campaign.ini").string());
    s.shiftPath = "shifts/lab.lua";
    s.flow.quickStart = true;
    s.StartShift();
    // The lab's day has no patio guests; the house kitchen's patio is opened for the planner anyway.
    s.sim->kitchen.exterior = true;
    s.sim->layout = &s.sim->kitchen;
    const Tamsek::Kitchen& k = s.sim->Layout();
    const float x1 = k.x1 + (k.exterior ? k.patioWidth : 0.0f), y1 = k.y1 + (k.exterior ? 0.45f : 0.0f);

    std::mt19937 random(20260101);
    std::uniform_real_distribution<float> fx(k.x0, x1), fy(k.y0, y1);
    std::uniform_int_distribution<size_t> station(0, s.sim->stations.size() - 1);
    std::vector<Tamsek::Point> starts;
    for (int i = 0; i < 64; ++i) {
        const Tamsek::Point p{fx(random), fy(random)};
        if (!s.sim->IsBlocked(p, s.data.chefRadius + 0.01f)) starts.push_back(p);
    }
    if (starts.empty()) starts.push_back(s.sim->chefs[0].position);

    std::vector<double> floorMs, stationMs;
    int reached = 0;
    for (int i = 0; i < clicks; ++i) {
        s.sim->chefs[0].position = starts[size_t(i) % starts.size()];
        Tamsek::PointerPick pick;
        if (i % 2 == 0) {
            pick.floor = {fx(random), fy(random)};
        } else {
            const Tamsek::Station& st = s.sim->stations[station(random)];
            pick.target = st.id;
            pick.anchor = st.position;
            if (st.kind == uint8_t(Tamsek::StationKind::Assembly) || st.kind == uint8_t(Tamsek::StationKind::Counter))
                for (const Tamsek::Point d : {Tamsek::Point{0.86f, 0}, {-0.86f, 0}, {0, 0.86f}, {0, -0.86f}})
                    pick.goals.push_back({st.position.x + d.x, st.position.y + d.y});
            else
                pick.goals.push_back(
                    {st.position.x + 0.86f * std::cos(st.facing), st.position.y + 0.86f * std::sin(st.facing)});
        }
        const double cpu = ThreadMs();
        reached += s.SetPointerTarget(pick, false);
        const double ms = ThreadMs() - cpu;
        (i % 2 == 0 ? floorMs : stationMs).push_back(ms);
    }
    std::vector<double> all = floorMs;
    all.insert(all.end(), stationMs.begin(), stationMs.end());
    auto print = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%-22s min %7.3f  median %7.3f  max %7.3f ms   worst / 16.7 ms frame %5.3f\n", what, v.front(),
                    v[v.size() / 2], v.back(), v.back() / 16.7);
    };
    std::printf("route planning per click (processor time), %d clicks in \"%s\" (%.1f x %.1f m with the patio), %d reached\n", clicks,
                k.id.c_str(), x1 - k.x0, y1 - k.y0, reached);
    print("floor clicks", floorMs);
    print("station clicks", stationMs);
    print("all clicks", all);
    const double worst = *std::max_element(all.begin(), all.end());
    std::printf("worst under 2 ms of processor time: %s\n", worst < 2.0 ? "yes" : "no");
    return 0;
}
