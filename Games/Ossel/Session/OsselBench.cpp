// A hidden 600-frame level tour of Ossel at 1280 x 720 with --profile, against the same run of
// the Launcher (the yardstick: the same executable, window, tour length, frame step and profile,
// with a session that draws almost nothing). Runs alternate, each game's run warm after a first
// unmeasured pair, and every run prints its median frame and update times. The aim is a median
// frame of at most 16.7 ms and a median update (the drive and advance hooks) of at most 1 ms.
//
// On a software OpenGL driver most of a frame is the driver's, so both runs also write the main
// thread's processor time a frame (VORN_BENCH_FRAME_CPU): the processor's part (the frame built
// and submitted, less the time inside OpenGL calls and the ImGui back end's submission) gets lines
// of its own, against the same 16.7 ms.
//
//   build/bench/ossel_session_OsselBench [rounds]      (default 3; needs a display, e.g. xvfb-run)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Testing/FrameCpuFile.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Medians {
    double frameMs = 0, updateMs = 0, ownMs = 0, driverMs = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

Medians Run(const std::vector<std::string>& game, const fs::path& scratch) {
    const fs::path profile = scratch / "profile.csv", cpu = scratch / "cpu.csv";
    std::vector<std::string> argv{VORN_EXE, "--hidden", "--level-tour", "--frames", "600", "--window-size", "1280x720",
                                  "--asset-root", VORN_SOURCE_DIR, "--profile", profile.string()};
    argv.insert(argv.end(), game.begin(), game.end());
    Vorn::Testing::ProcessOptions options;
    options.env["LOCALAPPDATA"] = (scratch / "data").string();
    options.env["VORN_BENCH_FRAME_CPU"] = cpu.string();
    options.timeoutMs = 1800000;  // a slow machine is reported, not cut off
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunProcess(argv, options);
    if (r.exitCode != 0) {
        std::fprintf(stderr, "run failed (%d): %s\n", r.exitCode, r.err.c_str());
        std::exit(1);
    }
    std::ifstream in(profile);
    std::string line;
    std::getline(in, line);  // frame,phase,airborne,shots,frame_ms,update_ms,render_ms,swap_ms
    std::vector<double> frame, update;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
        if (cells.size() < 6) continue;
        frame.push_back(std::stod(cells[4]));
        update.push_back(std::stod(cells[5]));
    }
    const Vorn::Testing::FrameCpu own = Vorn::Testing::ReadFrameCpu(cpu);
    return {Median(frame), Median(update), Median(own.ownMs), Median(own.glMs)};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Vorn::Testing::TempDir scratch("ossel-bench");
    const std::vector<std::string> ossel{"--game", "ossel"}, launcher{};
    Run(ossel, scratch.Path());  // warm-up pair: caches, shader compilers, fonts
    Run(launcher, scratch.Path());
    std::vector<double> ratios, osselFrames, osselUpdates, ownRatios, osselOwn;
    for (int i = 0; i < rounds; ++i) {
        const Medians o = Run(ossel, scratch.Path());
        const Medians l = Run(launcher, scratch.Path());
        std::printf("round %d: ossel frame %.3f ms update %.4f ms processor's part %.3f ms driver %.3f ms | launcher "
                    "frame %.3f ms update %.4f ms processor's part %.3f ms driver %.3f ms\n",
                    i + 1, o.frameMs, o.updateMs, o.ownMs, o.driverMs, l.frameMs, l.updateMs, l.ownMs, l.driverMs);
        ratios.push_back(o.frameMs / l.frameMs);
        ownRatios.push_back(o.ownMs / l.ownMs);
        osselOwn.push_back(o.ownMs);
        osselFrames.push_back(o.frameMs);
        osselUpdates.push_back(o.updateMs);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("ossel / launcher median frame time: min %.2f median %.2f max %.2f\n", ratios.front(), Median(ratios),
                ratios.back());
    std::sort(ownRatios.begin(), ownRatios.end());
    std::printf("ossel / launcher processor's part: min %.2f median %.2f max %.2f\n", ownRatios.front(),
                Median(ownRatios), ownRatios.back());
    std::sort(osselOwn.begin(), osselOwn.end());
    std::printf("ossel processor's part, median ms a frame: min %.3f median %.3f max %.3f (aim <= 16.7: %s)\n",
                osselOwn.front(), Median(osselOwn), osselOwn.back(), Median(osselOwn) <= 16.7 ? "met" : "missed");
    const double frame = Median(osselFrames), update = Median(osselUpdates);
    std::printf("ossel median frame %.3f ms (aim <= 16.7: %s), median update %.4f ms (aim <= 1: %s)\n", frame,
                frame <= 16.7 ? "met" : "missed", update, update <= 1.0 ? "met" : "missed");
    return 0;
}
