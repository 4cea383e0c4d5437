// What driving a shift costs: the same level shift (k01, crew of two, 3600 hidden frames) run as
// a level tour and as a plain hidden run, interleaved round by round. The yardstick is the frame
// rate: the summed frame times of each run's frame profile (start-up is left out of both). The
// tour's planning, driving and path searches should keep its frame rate at 0.9 of the plain
// run's or better (tour fps / plain fps, printed as min, median and max).
//
//   tamsek_session_TourBench [rounds] [path to vorn] [frames]   (under a display, e.g. xvfb-run)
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

// Sum of the frame_ms column, or a negative value when the run failed.
double FrameSeconds(const std::string& vorn, const fs::path& scratch, bool tour, int frames) {
    Vorn::Testing::ProcessOptions options;
    options.workingDir = VORN_SOURCE_DIR;
    options.env["LOCALAPPDATA"] = (scratch / "data").string();
    options.env["TAMSEK_PLAYERS"] = std::string("2");
    options.timeoutMs = 600000;
    const fs::path csv = scratch / (tour ? "tour.csv" : "plain.csv");
    std::vector<std::string> argv = {vorn,        "--game",    "tamsek",           "--hidden",
                                     "--level",   "shifts/k01.lua", "--frames", std::to_string(frames),
                                     "--profile", csv.string(), "--new-game",  "--save-file",
                                     (scratch / "campaign.ini").string()};
    if (tour) argv.push_back("--level-tour");
    const auto run = Vorn::Testing::RunProcess(argv, options);
    if (run.exitCode != 0) {
        std::fprintf(stderr, "%s run failed (%d): %s\n", tour ? "tour" : "plain", run.exitCode, run.err.c_str());
        return -1;
    }
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);
    double ms = 0;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string cell;
        for (int column = 0; column < 5 && std::getline(row, cell, ','); ++column)
            if (column == 4) ms += std::atof(cell.c_str());
    }
    return ms / 1000.0;
}

void Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-30s min %8.3f  median %8.3f  max %8.3f\n", what, v.front(), v[v.size() / 2], v.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string vorn =
        argc > 2 ? argv[2] : (fs::canonical("/proc/self/exe").parent_path().parent_path() / "vorn").string();
    const int frames = argc > 3 ? std::max(60, std::atoi(argv[3])) : 3600;
    Vorn::Testing::TempDir scratch("tamsek-tour-bench");
    // Both sides warm before the measured rounds.
    if (FrameSeconds(vorn, scratch.Path(), true, frames) < 0 || FrameSeconds(vorn, scratch.Path(), false, frames) < 0) return 1;
    std::vector<double> tourFps, plainFps, ratio;
    for (int i = 0; i < rounds; ++i) {
        // Alternate which side goes first, so a drift in the machine's load hits both alike.
        const bool tourFirst = i % 2 == 0;
        const double a = FrameSeconds(vorn, scratch.Path(), tourFirst, frames);
        const double b = FrameSeconds(vorn, scratch.Path(), !tourFirst, frames);
        if (a <= 0 || b <= 0) return 1;
        const double tour = tourFirst ? a : b, plain = tourFirst ? b : a;
        tourFps.push_back(frames / tour);
        plainFps.push_back(frames / plain);
        ratio.push_back(plain / tour);
    }
    std::printf("k01, crew of two, %d hidden frames, %d rounds\n", frames, rounds);
    Print("level tour (frames/s)", tourFps);
    Print("plain hidden run (frames/s)", plainFps);
    Print("tour fps / plain fps", ratio);
    std::sort(ratio.begin(), ratio.end());
    const bool met = ratio[ratio.size() / 2] >= 0.9;
    std::printf("aim: median ratio at least 0.9: %s\n", met ? "met" : "NOT met");
    return 0;
}
