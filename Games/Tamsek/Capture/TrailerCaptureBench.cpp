// The trailer's recording loop against the encoder alone: the 20 s "two-chefs" clip (600 frames
// at 1920x1080) is recorded (render, read-back, pipe), then the same frames, decoded once from
// that .mp4 to a raw RGB file before the timed rounds, are fed from that file to ffmpeg with the
// same options (its standard input is the file: nothing decodes or copies beside it). The
// capture should reach at least 0.7 of the encoder-only frame rate. Both runs are repeated and
// interleaved after a warm recording. Rates are frames per second of processor time: the capture's
// process (all its threads) against the encoder-only run's.
//
// Most of a recorded frame is the software rasteriser's 1080p drawing, so the capture's own part
// gets its own line: the main thread's processor time outside OpenGL calls (the kitchen, the
// director, building and submitting the scene and the interface, writing to the pipe). The
// encoder runs beside the capture in its own process, so with a fast GPU the capture's rate
// would be about the lower of that own rate and the encoder's.
//
//   tamsek_capture_TrailerCaptureBench [rounds]   (run under a display, e.g. xvfb-run)
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Process.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Graphics/GlDriverClock.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Capture/TrailerCapture.h"
#include "Games/Tamsek/Session/Session.h"

namespace fs = std::filesystem;

namespace {

// Processor time, all threads: the capture's in this process (the driver's rasterising threads
// too), the encoder's in its child, read once the child was waited for.
template <class Clock>
double Seconds() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}
using ProcessClock = Vorn::Testing::ProcessCpuClock;
using ChildClock = Vorn::Testing::ChildrenCpuClock;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The recorded clip as the raw bottom-up RGB frames the capture pipes.
bool DecodeOnce(const fs::path& mp4, const fs::path& raw) {
    const int code = Vorn::Util::RunAndWait({"ffmpeg", "-v", "error", "-y", "-i", mp4.string(), "-vf", "vflip", "-f",
                                             "rawvideo", "-pix_fmt", "rgb24", raw.string()});
    if (code != 0) std::fprintf(stderr, "decoding the clip failed: %d\n", code);
    return code == 0;
}

// The capture's encoder with the raw frames as its standard input.
double EncoderOnly(const fs::path& raw, const fs::path& out) {
    std::vector<std::string> argv = {"sh", "-c", "f=$1; shift; exec \"$@\" < \"$f\"", "sh", raw.string()};
    for (const std::string& a : Tamsek::EncoderArguments(out.string(), 1920, 1080)) argv.push_back(a);
    const double start = Seconds<ChildClock>();
    const int code = Vorn::Util::RunAndWait(argv);
    if (code != 0) std::fprintf(stderr, "encoder-only run failed: %d\n", code);
    return Seconds<ChildClock>() - start;
}

struct Spread { double min, median, max; };
Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    Vorn::Testing::GLTestContext context(1920, 1080);
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.title = "Tamsek";
    spec.dir = Vorn::Testing::SourceDir() / "Games" / "Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().DeltaTime = 1.0f / 30.0f;
    ImGui_ImplOpenGL3_Init("#version 330");
    unsetenv("TAMSEK_TRAILER_REHEARSE");
    Vorn::Testing::TempDir dir("tamsek-trailer-bench");
    std::vector<double> ratios, ownMs, driverMs, ownRatios;
    {
        Tamsek::Session session(false, spec, (dir / "capture-save.ini").string());
        session.tours.kind = 2;
        Tamsek::TrailerCapture capture(session, context.Window(), dir.Path().string());
        capture.onlyClips = {"two-chefs"};
        capture.RecordAll();  // warm, and the clip the encoder-only side encodes again
        const fs::path raw = dir / "frames.rgb";
        if (!DecodeOnce(dir / "two-chefs.mp4", raw)) return 1;
        namespace Driver = Vorn::Gl::DriverClock;
        Driver::Install();
        for (int r = 0; r < rounds; ++r) {
            Driver::Reset();
            const double start = Seconds<ProcessClock>(), cpu = ThreadSeconds();
            capture.RecordAll();
            const double record = Seconds<ProcessClock>() - start;
            const double cpuMs = (ThreadSeconds() - cpu) * 1000.0;
            const double driver = Driver::Ms() / 1000.0, own = Driver::OwnMs(cpuMs) / 1000.0;
            const double encode = EncoderOnly(raw, dir / "encoder-only.mp4");
            const double ratio = (600.0 / record) / (600.0 / encode);
            std::printf("round %d: capture %.2f fps, encoder only %.1f fps, ratio %.3f; capture's own part %.1f ms a "
                        "frame, the driver on the main thread %.1f ms\n",
                        r, 600.0 / record, 600.0 / encode, ratio, own * 1000.0 / 600.0, driver * 1000.0 / 600.0);
            ratios.push_back(ratio);
            ownMs.push_back(own * 1000.0 / 600.0);
            driverMs.push_back(driver * 1000.0 / 600.0);
            ownRatios.push_back(std::min(1.0, encode / own));
        }
        fs::remove(raw);
    }
    const Spread whole = Of(ratios), own = Of(ownMs), driver = Of(driverMs), ownRatio = Of(ownRatios);
    std::printf("capture / encoder-only frame rate: min %.3f median %.3f max %.3f (aim >= 0.7)\n", whole.min,
                whole.median, whole.max);
    std::printf("capture's own part, main thread CPU outside OpenGL: min %.1f median %.1f max %.1f ms a frame\n",
                own.min, own.median, own.max);
    std::printf("the driver on the main thread (vertex work, binning, read-back): min %.1f median %.1f max %.1f ms a "
                "frame\n", driver.min, driver.median, driver.max);
    std::printf("own part's rate / encoder-only rate, at most 1: min %.3f median %.3f max %.3f (aim >= 0.7)\n",
                ownRatio.min, ownRatio.median, ownRatio.max);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    return 0;
}
