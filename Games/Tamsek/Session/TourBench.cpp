// What driving a shift costs: the same level shift (k01, crew of two, hidden) run as a level
// tour and as a plain run, interleaved round by round, the same number of frames a side. The
// plain side is a `--benchmark` run: hidden like the tour, but its session counts as active, so
// its kitchen steps frame by frame as the tour's does (a plain `--hidden` run has no focus and
// never steps it); it only has no drivers. A tour that settles early closes its window, so both
// sides are compared over the frames both ran (the first N of each profile).
//
// The yardstick is the frame rate from each run's frame profile (start-up left out of both):
// the tour's planning, driving and path searches should keep its frame rate at 0.9 of the plain
// run's or better (tour fps / plain fps, min, median, max). Most of a frame is the software
// rasteriser's, the same on both sides, so the update part (the kitchen, the drivers, the
// interface: all processor work on the main thread) gets its own line, plain / tour. The
// window is small (160 x 120 by default) because the drawing only needs to be the same.
//
//   tamsek_session_TourBench [rounds] [path to vorn] [frames] [window size]   (under a display)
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

struct Profile {
    std::vector<double> frameMs, updateMs;
    bool ok = false;
};

// The frame_ms and update_ms columns of one run, or ok = false when it did not run.
Profile RunOnce(const std::string& vorn, const fs::path& scratch, bool tour, int frames, const std::string& size) {
    Vorn::Testing::ProcessOptions options;
    options.workingDir = VORN_SOURCE_DIR;
    options.env["LOCALAPPDATA"] = (scratch / "data").string();
    options.env["TAMSEK_PLAYERS"] = std::string("2");
    options.timeoutMs = 1800000;
    const fs::path csv = scratch / (tour ? "tour.csv" : "plain.csv");
    fs::remove(csv);
    // The tour flag sets its own frame count, so --frames comes after it.
    std::vector<std::string> argv = {vorn, "--game", "tamsek", tour ? "--level-tour" : "--benchmark", "--hidden",
                                     "--window-size", size, "--level", "shifts/k01.lua", "--frames",
                                     std::to_string(frames), "--profile", csv.string(), "--new-game", "--save-file",
                                     (scratch / "campaign.ini").string()};
    const auto run = Vorn::Testing::RunProcess(argv, options);
    Profile p;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string cell;
        double frame = 0, update = 0;
        for (int column = 0; column < 6 && std::getline(row, cell, ','); ++column) {
            if (column == 4) frame = std::atof(cell.c_str());
            if (column == 5) update = std::atof(cell.c_str());
        }
        p.frameMs.push_back(frame);
        p.updateMs.push_back(update);
    }
    // A short tour may end without the verdict a whole shift earns (no customer yet, say): its
    // frames still count. A run that wrote no profile did not run.
    p.ok = !p.frameMs.empty();
    if (!p.ok || (run.exitCode != 0 && !tour))
        std::fprintf(stderr, "%s run failed (%d): %s\n", tour ? "tour" : "plain", run.exitCode, run.err.c_str());
    if (run.exitCode != 0 && !tour) p.ok = false;
    return p;
}

double Sum(const std::vector<double>& v, size_t n) {
    double s = 0;
    for (size_t i = 0; i < n; ++i) s += v[i];
    return s;
}

void Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-36s min %9.3f  median %9.3f  max %9.3f\n", what, v.front(), v[v.size() / 2], v.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string vorn =
        argc > 2 ? argv[2] : (fs::canonical("/proc/self/exe").parent_path().parent_path() / "vorn").string();
    const int frames = argc > 3 ? std::max(60, std::atoi(argv[3])) : 1500;
    const std::string size = argc > 4 ? argv[4] : "160x120";
    Vorn::Testing::TempDir scratch("tamsek-tour-bench");
    // Both sides warm before the measured rounds (files cached, the driver's shader cache
    // filled): a short run each is enough for that.
    const int warm = std::min(frames, 300);
    if (!RunOnce(vorn, scratch.Path(), true, warm, size).ok || !RunOnce(vorn, scratch.Path(), false, warm, size).ok)
        return 1;
    std::vector<double> tourFps, plainFps, ratio, updateRatio, tourUpdate, plainUpdate;
    size_t compared = size_t(frames);
    for (int i = 0; i < rounds; ++i) {
        // Alternate which side goes first, so a drift in the machine's load hits both alike.
        const bool tourFirst = i % 2 == 0;
        const Profile a = RunOnce(vorn, scratch.Path(), tourFirst, frames, size);
        const Profile b = RunOnce(vorn, scratch.Path(), !tourFirst, frames, size);
        if (!a.ok || !b.ok) return 1;
        const Profile& tour = tourFirst ? a : b;
        const Profile& plain = tourFirst ? b : a;
        const size_t n = std::min(tour.frameMs.size(), plain.frameMs.size());
        compared = std::min(compared, n);
        const double tourMs = Sum(tour.frameMs, n), plainMs = Sum(plain.frameMs, n);
        const double tourU = Sum(tour.updateMs, n), plainU = Sum(plain.updateMs, n);
        tourFps.push_back(1000.0 * double(n) / tourMs);
        plainFps.push_back(1000.0 * double(n) / plainMs);
        ratio.push_back(plainMs / tourMs);
        tourUpdate.push_back(tourU / double(n));
        plainUpdate.push_back(plainU / double(n));
        updateRatio.push_back(plainU / tourU);
    }
    std::printf("k01, crew of two, %d hidden frames at %s a side (at least %zu compared), %d rounds\n", frames,
                size.c_str(), compared, rounds);
    Print("level tour (frames/s)", tourFps);
    Print("plain stepped run (frames/s)", plainFps);
    Print("tour fps / plain fps", ratio);
    Print("update ms a frame, tour", tourUpdate);
    Print("update ms a frame, plain", plainUpdate);
    Print("update: plain / tour (processor)", updateRatio);
    std::sort(ratio.begin(), ratio.end());
    const bool met = ratio[ratio.size() / 2] >= 0.9;
    std::printf("aim: median frame-rate ratio at least 0.9: %s\n", met ? "met" : "NOT met");
    return 0;
}
