// The trailer's recording loop against the encoder alone: the 20 s "two-chefs" clip (600 frames
// at 1920x1080) is recorded (render, read-back, pipe), then the same frames, decoded from that
// .mp4 to raw RGB, are piped into ffmpeg with the same options. The capture should reach at
// least 0.7 of the encoder-only frame rate. Both runs are repeated and interleaved.
//
//   tamsek_capture_TrailerCaptureBench [rounds]   (run under a display, e.g. xvfb-run)
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Process.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Capture/TrailerCapture.h"
#include "Games/Tamsek/Session/Session.h"

namespace fs = std::filesystem;

namespace {

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Decodes the clip to raw RGB and pipes it into a second encoder with the capture's options.
double EncoderOnly(const fs::path& mp4, const fs::path& out) {
    const std::string script =
        "import subprocess, sys\n"
        "dec = subprocess.Popen(['ffmpeg', '-v', 'error', '-i', sys.argv[1], '-vf', 'vflip', '-f', 'rawvideo', "
        "'-pix_fmt', 'rgb24', '-'], stdout=subprocess.PIPE)\n"
        "enc = subprocess.Popen(sys.argv[3:], stdin=subprocess.PIPE)\n"
        "frame = 1920 * 1080 * 3\n"
        "while True:\n"
        "    b = dec.stdout.read(frame)\n"
        "    if len(b) < frame: break\n"
        "    enc.stdin.write(b)\n"
        "enc.stdin.close(); sys.exit(enc.wait() or dec.wait())\n";
    std::vector<std::string> argv = {"python3", "-c", script, mp4.string(), "-"};
    for (const std::string& a : Tamsek::EncoderArguments(out.string(), 1920, 1080)) argv.push_back(a);
    const double start = Seconds();
    const int code = Vorn::Util::RunAndWait(argv);
    if (code != 0) std::fprintf(stderr, "encoder-only run failed: %d\n", code);
    return Seconds() - start;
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
    std::vector<double> ratios;
    {
        Tamsek::Session session(false, spec, (dir / "capture-save.ini").string());
        session.tourKind = 2;
        Tamsek::TrailerCapture capture(session, context.Window(), dir.Path().string());
        capture.onlyClips = {"two-chefs"};
        for (int r = 0; r < rounds; ++r) {
            const double start = Seconds();
            capture.RecordAll();
            const double record = Seconds() - start;
            const double encode = EncoderOnly(dir / "two-chefs.mp4", dir / "encoder-only.mp4");
            const double ratio = (600.0 / record) / (600.0 / encode);
            std::printf("round %d: capture %.1f fps, encoder only %.1f fps, ratio %.3f\n", r, 600.0 / record,
                        600.0 / encode, ratio);
            ratios.push_back(ratio);
        }
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("capture / encoder-only frame rate: min %.3f median %.3f max %.3f (aim >= 0.7)\n", ratios.front(),
                ratios[ratios.size() / 2], ratios.back());
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    return 0;
}
