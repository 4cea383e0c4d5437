// A hidden 600-frame level tour of Ossel at 1280 x 720 with --profile, against the same run of
// the Launcher (the yardstick: the same executable, window, tour length, frame step and profile,
// with a session that draws almost nothing). Runs alternate, each game's run warm after a first
// unmeasured pair, and every run prints its median frame and update times. The aim is a median
// frame of at most 16.7 ms and a median update (the drive and advance hooks) of at most 1 ms.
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

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Medians {
    double frameMs = 0, updateMs = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

Medians Run(const std::vector<std::string>& game, const fs::path& scratch) {
    const fs::path profile = scratch / "profile.csv";
    std::vector<std::string> argv{VORN_EXE, "--hidden", "--level-tour", "--frames", "600", "--window-size", "1280x720",
                                  "--asset-root", VORN_SOURCE_DIR, "--profile", profile.string()};
    argv.insert(argv.end(), game.begin(), game.end());
    Vorn::Testing::ProcessOptions options;
    options.env["LOCALAPPDATA"] = (scratch / "data").string();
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
    return {Median(frame), Median(update)};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Vorn::Testing::TempDir scratch("ossel-bench");
    const std::vector<std::string> ossel{"--game", "ossel"}, launcher{};
    Run(ossel, scratch.Path());  // warm-up pair: caches, shader compilers, fonts
    Run(launcher, scratch.Path());
    std::vector<double> ratios, osselFrames, osselUpdates;
    for (int i = 0; i < rounds; ++i) {
        const Medians o = Run(ossel, scratch.Path());
        const Medians l = Run(launcher, scratch.Path());
        std::printf("round %d: ossel frame %.3f ms update %.4f ms | launcher frame %.3f ms update %.4f ms\n", i + 1,
                    o.frameMs, o.updateMs, l.frameMs, l.updateMs);
        ratios.push_back(o.frameMs / l.frameMs);
        osselFrames.push_back(o.frameMs);
        osselUpdates.push_back(o.updateMs);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("ossel / launcher median frame time: min %.2f median %.2f max %.2f\n", ratios.front(), Median(ratios),
                ratios.back());
    const double frame = Median(osselFrames), update = Median(osselUpdates);
    std::printf("ossel median frame %.3f ms (aim <= 16.7: %s), median update %.4f ms (aim <= 1: %s)\n", frame,
                frame <= 16.7 ? "met" : "missed", update, update <= 1.0 ? "met" : "missed");
    return 0;
}
