// Two measures of the game playing itself. The bot tour of Pine Hollow in process, drawn at
// 320x180 as the shell would run it and laid out only: session time covered per processor second (at
// least 4 is wanted). A 10 s ad clip through vorn with recording on against the
// same clip with rec=0: frame rate with recording over frame rate without (at least 0.5). Both
// sides of the clip pair run the same scenario, one job each, interleaved.
// On a software OpenGL driver most of the drawn tour is the driver's, so the drawn tours also time
// their OpenGL calls: the processor's part (update and drawing on this thread, less the time
// inside the calls) gets its own line against the same aim of 4.
//
//   build/bench/vorn_nivo_session_ChecksBench [rounds]
//       (default 3: drawn tours and clip pairs; two more laid-out tours than drawn ones)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Graphics/GlDriverClock.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Automation/Drivers.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;
using Clock = Vorn::Testing::ProcessCpuClock;  // the driver's rasterising threads too

namespace {

// The median of an even count is the mean of the middle two.
double Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    std::printf("%s (%zu rounds): min %.3f median %.3f max %.3f\n", what, n, v.front(), median, v.back());
    return median;
}

namespace GlClock = Vorn::Gl::DriverClock;

struct Speed {
    double cpu = 0;   // session seconds per processor second
    double own = 0;   // per second of the processor's part, drawn tours only
};

Speed TourSpeed(const fs::path& dir, bool drawn) {
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs["nivo.seed"] = "4242";
    fs::remove(dir / "save.ini");
    Nivo::Session s(false, spec, (dir / "save.ini").string());
    s.TourInput(2, 0);
    const auto t0 = Clock::now();
    int frames = 0;
    double cpu0 = 0;
    while (frames < 36000 && !(Probe(s).mode == 6 && Probe(s).screen == "end")) {
        // From the second frame on (the first resolves epoxy's entry points) the calls are timed.
        if (drawn && frames == 1) {
            GlClock::Install();
            GlClock::Reset();
            cpu0 = GlClock::ThreadMs();
        }
        s.Update(1.0f / 60, Vorn::Input::PlayerInput{}, true);
        if (drawn) s.RenderWorld(320, 180);
        else s.LayoutMenus();
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    Speed speed{frames / 60.0 / seconds, 0};
    if (drawn && frames > 1) speed.own = (frames - 1) / 60.0 / (GlClock::OwnMs(GlClock::ThreadMs() - cpu0) / 1000.0);
    return speed;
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
    // The child's processor time, all its threads, once it has been waited for.
    using ChildClock = Vorn::Testing::ChildrenCpuClock;
    const auto t0 = ChildClock::now();
    Vorn::Testing::RunProcess({vornExe.string(), "--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                            "--window-size", "320x180", "--game-arg", "nivo.capture=" + scenario.string() + "#c",
                            "--game-arg", "nivo.capture-out=" + dir.string()},
                              options);
    return std::chrono::duration<double>(ChildClock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    vornExe = fs::absolute(argv[0]).parent_path().parent_path() / "vorn";
    Nivo::Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    Vorn::Testing::TempDir dir("nivo-checks-bench");
    std::vector<double> tour, own, bare, clip;
    {
        Vorn::Testing::GLTestContext gl(320, 180);
        // One drawn tour is a couple of minutes; each beside a laid-out one, and two more laid out
        // (three and five by default: odd counts, so each median is one of the rounds).
        for (int i = 0; i < rounds + 2; ++i) {
            if (i < rounds) {
                const Speed drawn = TourSpeed(dir.Path(), true);
                tour.push_back(drawn.cpu);
                own.push_back(drawn.own);
            }
            bare.push_back(TourSpeed(dir.Path(), false).cpu);
        }
    }
    ClipSeconds(dir.Path(), true);  // warm both
    ClipSeconds(dir.Path(), false);
    for (int i = 0; i < rounds; ++i) {
        const double with = ClipSeconds(dir.Path(), true);
        const double without = ClipSeconds(dir.Path(), false);
        clip.push_back(without / with);  // frame rate with recording over frame rate without
    }
    const double drawn = Print("tour session seconds per processor second, drawn", tour);
    const double ownPart = Print("tour session seconds per second of the processor's part, drawn", own);
    Print("tour session seconds per processor second, laid out only", bare);
    const double recording = Print("clip frame rate, rec over rec=0", clip);
    std::printf("drawn tour %.2f (aim >= 4: %s), its processor's part %.2f (aim >= 4: %s), clip %.2f (aim >= 0.5: %s)\n",
                drawn, drawn >= 4 ? "met" : "missed", ownPart, ownPart >= 4 ? "met" : "missed", recording,
                recording >= 0.5 ? "met" : "missed");
}
