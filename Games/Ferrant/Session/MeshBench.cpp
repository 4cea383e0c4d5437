// Stored meshes against streamed quads. One frame draws the same 20,000 quads (a 200 x 100 grid
// on the white texture, one texture group) into the same 320 x 180 "world" target under the
// same perspective camera, either as one stored mesh built once (g3.mesh_draw each frame) or
// sent again through g3.quad and g3.mesh_flush each frame (the yardstick: what a script pays
// without a stored mesh). Each frame ends with glFinish; the two sides alternate, both warm.
// Aim: the stored mesh at least 10x faster per frame. Measured twice: with the quads in view,
// and with the camera turned away so no pixel is drawn (the vertex work stays on both sides).
// The processor's own part gets its own line: the main thread's CPU time in the frame less its
// time inside OpenGL calls (where the software driver shades and bins the vertices), that is the
// script, the quads built and the buffers handed over; with a GPU that is most of what is left.
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/Crash.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Graphics/GlDriverClock.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Session/Session.h"

namespace fs = std::filesystem;

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(Vorn::Testing::ProcessCpuClock::now().time_since_epoch()).count();
}

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main() {
    Vorn::Testing::GLTestContext gl(640, 360);
    gl.BindOffscreen();
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    Vorn::Crash::UploadEnabled = false;
    Vorn::Testing::TempDir dir("ferrant-mesh-bench");
    fs::copy(fs::path(VORN_SOURCE_DIR) / "Games/Ferrant/Shaders", dir / "Shaders");
    Vorn::Testing::WriteBytes(dir / "Scripts/main.lua", R"(
      stored, empty, away = false, false, false
      local function quads()
        for i = 0, 19999 do
          local x, z = (i % 200) * 0.1 - 10, -math.floor(i / 200) * 0.1
          g3.quad("", x, 0, z, 0, 0, x + 0.09, 0, z, 1, 0, x + 0.09, 0, z - 0.09, 1, 1, x, 0, z - 0.09, 0, 1,
                  0x808080 + i % 64)
        end
      end
      local mesh
      return { frame = function() end, ui = function() end, draw = function()
        pix.detail(2)
        pix.target("world", 320, 180)
        pix.clear(0x000000, 1, true)
        g3.look(0, 3, 4, 0, 0, away and 50 or -5, 60, 0.1, 100)
        if empty then
        elseif stored then
          if not mesh then g3.mesh_begin() quads() mesh = g3.mesh_end() end
          g3.mesh_draw(mesh)
        else
          g3.mesh_begin()
          quads()
          g3.mesh_flush()
        end
      end }
    )");

    Vorn::Games::GameSpec spec;
    spec.id = "ferrant";
    spec.dir = dir.Path();
    Ferrant::Session session(false, spec, (dir / "save.txt").string());
    double submitMs = 0;  // of the last frame, until the draw returned (before glFinish)
    double ownMs = 0;     // of the last frame, the main thread's CPU time outside OpenGL calls
    namespace Driver = Vorn::Gl::DriverClock;
    auto frame = [&](bool stored) {
        session.host->lua["stored"] = stored;
        const double t0 = NowMs(), c0 = ThreadMs();
        Driver::Reset();
        session.RenderWorld(640, 360);
        submitMs = NowMs() - t0;
        ownMs = Driver::OwnMs(ThreadMs() - c0);
        glFinish();
        if (!session.scriptError.empty()) std::printf("the draw failed: %s\n", session.scriptError.c_str());
        return NowMs() - t0;
    };
    frame(true);
    frame(false);  // both warm, the stored mesh built
    Driver::Install();
    session.host->lua["empty"] = true;
    std::vector<double> none;
    for (int i = 0; i < 5; ++i) none.push_back(frame(true));
    session.host->lua["empty"] = false;
    std::printf("a frame without the quads (the same target, clear and camera): %.2f ms (median)\n", Median(none));
    auto measure = [&](const char* what) {
        std::vector<double> stored, streamed, ratio, storedSubmit, streamedSubmit, submitRatio, storedOwn, streamedOwn,
            ownRatio;
        for (int round = 0; round < 10; ++round) {
            const bool first = round % 2 == 0;
            const double a = frame(first), aSubmit = submitMs, aOwn = ownMs;
            const double b = frame(!first), bSubmit = submitMs, bOwn = ownMs;
            storedOwn.push_back(first ? aOwn : bOwn);
            streamedOwn.push_back(first ? bOwn : aOwn);
            ownRatio.push_back(streamedOwn.back() / std::max(storedOwn.back(), 1e-6));
            const double s = first ? a : b, q = first ? b : a;
            const double ss = first ? aSubmit : bSubmit, qs = first ? bSubmit : aSubmit;
            stored.push_back(s);
            streamed.push_back(q);
            ratio.push_back(q / s);
            storedSubmit.push_back(ss);
            streamedSubmit.push_back(qs);
            submitRatio.push_back(qs / ss);
        }
        std::printf("%s, 20000 quads a frame: stored mesh %.2f ms, g3.quad + g3.mesh_flush %.2f ms (medians)\n", what, Median(stored),
                    Median(streamed));
        std::printf("ratio streamed/stored: min %.1f  median %.1f  max %.1f (aim: at least 10)\n",
                    *std::min_element(ratio.begin(), ratio.end()), Median(ratio),
                    *std::max_element(ratio.begin(), ratio.end()));
        // With a software GL the rasterising both sides share is main-machine work too; the frames
        // until the draw returns (before glFinish) show the part the stored mesh saves.
        std::printf("until the draw returns: stored mesh %.2f ms, g3.quad + g3.mesh_flush %.2f ms (medians); ratio min %.1f"
                    "  median %.1f  max %.1f\n",
                    Median(storedSubmit), Median(streamedSubmit), *std::min_element(submitRatio.begin(), submitRatio.end()),
                    Median(submitRatio), *std::max_element(submitRatio.begin(), submitRatio.end()));
        std::printf("processor's own part (main thread CPU outside OpenGL): stored mesh %.3f ms, g3.quad + "
                    "g3.mesh_flush %.3f ms (medians); ratio min %.1f  median %.1f  max %.1f (aim: at least 10)\n",
                    Median(storedOwn), Median(streamedOwn), *std::min_element(ownRatio.begin(), ownRatio.end()),
                    Median(ownRatio), *std::max_element(ownRatio.begin(), ownRatio.end()));
    };
    measure("in view");
    session.host->lua["away"] = true;
    frame(true);
    frame(false);
    measure("behind the camera (no rasterising)");
    return 0;
}
