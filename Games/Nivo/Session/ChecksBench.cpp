// Two measures of the game playing itself. The bot tour of Pine Hollow in process, drawn at
// 320x180 as the shell would run it and laid out only: session time covered per wall second (at
// least 4 is wanted). A 10 s ad clip through vorn with recording on against the
// same clip with rec=0: frame rate with recording over frame rate without (at least 0.5). Both
// sides of the clip pair run the same scenario, one job each, interleaved.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The median of an even count is the mean of the middle two.
void Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    std::printf("%s (%zu rounds): min %.3f median %.3f max %.3f\n", what, n, v.front(), median, v.back());
}

double TourSpeed(const fs::path& dir, bool drawn) {
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs["nivo.seed"] = "4242";
    fs::remove(dir / "save.ini");
    Nivo::Session s(false, spec, (dir / "save.ini").string());
    s.TourInput(2, 0);
    const auto t0 = Clock::now();
    int frames = 0;
    while (frames < 36000 && !(s.mode == 6 && s.screen == "end")) {
        s.Update(1.0f / 60, Vorn::Input::PlayerInput{}, true);
        if (drawn) s.RenderWorld(320, 180);
        else s.LayoutMenus();
        ++frames;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return frames / 60.0 / wall;
}

fs::path vornExe;  // beside the bench folder: build/bench/.. /vorn

double ClipSeconds(const fs::path& dir, bool rec) {
    const fs::path scenario = dir / (rec ? "rec.txt" : "norec.txt");
    Vorn::Testing::WriteBytes(scenario, std::string("[c]\nnew seed=7 valley=0\nadvance sec=3\nplay fps=30 sec=10") +
                                            (rec ? "\n" : " rec=0\n"));
    Vorn::Testing::ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    options.workingDir = Vorn::Testing::SourceDir();
    options.env["LOCALAPPDATA"] = (dir / "appdata").string();
    const auto t0 = Clock::now();
    Vorn::Testing::RunProcess({vornExe.string(), "--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                            "--window-size", "320x180", "--game-arg", "nivo.capture=" + scenario.string() + "#c",
                            "--game-arg", "nivo.capture-out=" + dir.string()},
                              options);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main(int, char** argv) {
    vornExe = fs::absolute(argv[0]).parent_path().parent_path() / "vorn";
    Nivo::Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    Vorn::Testing::TempDir dir("nivo-checks-bench");
    std::vector<double> tour, bare, clip;
    {
        Vorn::Testing::GLTestContext gl(320, 180);
        // One drawn tour is a couple of minutes; three of them, each beside a laid-out one, and
        // two more laid out, give each an odd number of rounds and a median that is one of them.
        for (int i = 0; i < 5; ++i) {
            if (i < 3) tour.push_back(TourSpeed(dir.Path(), true));
            bare.push_back(TourSpeed(dir.Path(), false));
        }
    }
    ClipSeconds(dir.Path(), true);  // warm both
    ClipSeconds(dir.Path(), false);
    for (int i = 0; i < 3; ++i) {
        const double with = ClipSeconds(dir.Path(), true);
        const double without = ClipSeconds(dir.Path(), false);
        clip.push_back(without / with);  // frame rate with recording over frame rate without
    }
    Print("tour session seconds per wall second, drawn", tour);
    Print("tour session seconds per wall second, laid out only", bare);
    Print("clip frame rate, rec over rec=0", clip);
}
