// What the boot intro's video costs a frame. Hidden 1280 x 720 runs of `vorn --game veyl
// --benchmark` (a fixed 1/60 s step, so the video plays at its own rate) with --profile: one plays
// a 640 x 480 intro made here with ffmpeg; the yardstick is the same intro screen without the
// video (mode=boot_intro: the screen cleared and its first picture drawn with the skip hint every
// frame, nothing decoded or uploaded, no sound), with the same executable, window, step, frame
// count and profile. Runs alternate after a first unmeasured pair; each prints its mean frame,
// update and render times over the frames after the first 30 (the mean, as a 25 fps video decodes
// a picture in fewer than half of the 60 Hz frames, so a median frame would show no decoding at
// all). The aim: an intro frame at most 3 ms more than the same frame without the video.
//
//   build/bench/veyl_session_IntroBench [rounds]      (default 3; needs a display, e.g. xvfb-run)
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

constexpr int kFrames = 300;  // 5 s of a 6 s intro: every measured frame is an intro frame
constexpr int kWarm = 30;

struct Means {
    double frameMs = 0, updateMs = 0, renderMs = 0;
};

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0.0 : sum / double(v.size());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// Six seconds of a moving gradient with noise, so that every picture carries real residuals.
void MakeIntro(const fs::path& out) {
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunProcess(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         "nullsrc=s=640x480:r=25:d=6,format=yuv420p,geq=lum='40+60*Y/H+40*sin(X/23+T*3)':cb='128+24*sin(X/W*3.1+T)':"
         "cr='140+20*cos(Y/H*2.2-T*0.7)',noise=alls=12:allf=t",
         "-f", "lavfi", "-i", "aevalsrc=0.2*sin(2*PI*110*t)|0.2*sin(2*PI*165*t):s=44100:d=6", "-c:v", "mpeg1video",
         "-b:v", "2400k", "-g", "12", "-bf", "2", "-c:a", "mp2", "-b:a", "128k", "-ar", "44100", "-ac", "2", "-f", "mpeg",
         out.string()},
        {});
    if (r.exitCode != 0 || !fs::exists(out)) Fail("ffmpeg could not make the intro: " + r.err);
}

// An asset root that is the checkout except for Games/Veyl/Video/intro.mpg: links to everything
// else, so nothing is copied.
fs::path AssetRoot(const fs::path& scratch, const fs::path& intro) {
    const fs::path source = VORN_SOURCE_DIR, root = scratch / "root";
    const auto linkAllBut = [](const fs::path& from, const fs::path& to, const std::string& keep) {
        fs::create_directories(to);
        for (const fs::directory_entry& e : fs::directory_iterator(from))
            if (e.path().filename() != keep) fs::create_directory_symlink(e.path(), to / e.path().filename());
    };
    linkAllBut(source, root, "Games");
    linkAllBut(source / "Games", root / "Games", "Veyl");
    linkAllBut(source / "Games/Veyl", root / "Games/Veyl", "Video");
    fs::create_directories(root / "Games/Veyl/Video");
    for (const fs::directory_entry& e : fs::directory_iterator(source / "Games/Veyl/Video"))
        if (e.path().filename() != "intro.mpg") {
            if (e.is_directory())
                fs::create_directory_symlink(e.path(), root / "Games/Veyl/Video" / e.path().filename());
            else
                fs::create_symlink(e.path(), root / "Games/Veyl/Video" / e.path().filename());
        }
    fs::copy_file(intro, root / "Games/Veyl/Video/intro.mpg");
    return root;
}

Means Run(bool intro, const fs::path& root, const fs::path& scratch) {
    const fs::path profile = scratch / "profile.csv";
    std::vector<std::string> argv{VORN_EXE,       "--benchmark",  "--frames",      std::to_string(kFrames),
                                  "--game",       "veyl",         "--window-size", "1280x720",
                                  "--asset-root", root.string(),  "--profile",     profile.string()};
    if (!intro) argv.insert(argv.end(), {"--game-arg", "mode=boot_intro"});
    Vorn::Testing::ProcessOptions options;
    options.env["LOCALAPPDATA"] = (scratch / "data").string();
    options.timeoutMs = 600000;
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunProcess(argv, options);
    if (r.exitCode != 0) Fail("run failed (" + std::to_string(r.exitCode) + "): " + r.err);
    if (r.err.find("Boot intro skipped") != std::string::npos) Fail("the intro did not play: " + r.err);
    std::ifstream in(profile);
    std::string line;
    std::getline(in, line);  // frame,phase,airborne,shots,frame_ms,update_ms,render_ms,swap_ms
    std::vector<double> frame, update, render;
    for (int row = 0; std::getline(in, line); ++row) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
        if (cells.size() < 7 || row < kWarm) continue;
        frame.push_back(std::stod(cells[4]));
        update.push_back(std::stod(cells[5]));
        render.push_back(std::stod(cells[6]));
    }
    if (frame.empty()) Fail("the profile has no rows: " + profile.string());
    return {Mean(frame), Mean(update), Mean(render)};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Vorn::Testing::TempDir scratch("veyl-intro-bench");
    MakeIntro(scratch / "intro640.mpg");
    const fs::path root = AssetRoot(scratch.Path(), scratch / "intro640.mpg");
    Run(true, root, scratch.Path());  // warm-up pair: caches, shader compilers, fonts
    Run(false, root, scratch.Path());
    std::vector<double> extra, ratios, work;
    for (int i = 0; i < rounds; ++i) {
        const Means v = Run(true, root, scratch.Path());
        const Means g = Run(false, root, scratch.Path());
        std::printf("round %d: intro frame %.3f ms (update %.3f, render %.3f) | without the video %.3f ms (update %.3f, "
                    "render %.3f)\n",
                    i + 1, v.frameMs, v.updateMs, v.renderMs, g.frameMs, g.updateMs, g.renderMs);
        extra.push_back(v.frameMs - g.frameMs);
        work.push_back(v.updateMs + v.renderMs - g.updateMs - g.renderMs);
        ratios.push_back(v.frameMs / g.frameMs);
    }
    std::sort(extra.begin(), extra.end());
    std::sort(work.begin(), work.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf("intro / without the video, mean frame time: min %.3f median %.3f max %.3f\n", ratios.front(),
                Median(ratios), ratios.back());
    std::printf("intro - without the video, mean frame time: min %.3f median %.3f max %.3f ms (aim <= 3 ms: %s)\n",
                extra.front(), Median(extra), extra.back(), Median(extra) <= 3.0 ? "met" : "missed");
    // The frame time holds the wait for the swap too; update and render are the frame's own work.
    std::printf("intro - without the video, mean update + render: min %.3f median %.3f max %.3f ms\n", work.front(),
                Median(work), work.back());
    return 0;
}
