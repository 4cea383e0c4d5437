// Veyl's scenes drawn at 1280 x 720: the apartment, the street with its guarded alley and the
// minimart, each entered at its spawn and stood in, one update and one drawn frame at a time
// (RenderWorld into an offscreen target, then glFinish so the frame is whole). Rounds take the
// three scenes in turn; each scene settles for a few frames after its entry, then its frames are
// timed. Printed per scene, min / median / max over the rounds of each round's median frame:
//   whole frame      processor time, every thread, of the update, the drawing and the driver
//                    finishing it;
//   processor's part the main thread's processor time of the update and the drawing less the
//                    time inside OpenGL calls (on a software driver the vertex work and binning
//                    run inside them, the rasterising on the driver's threads);
//   driver           the main thread's time inside those calls.
// The game states no frame-time aim of its own; the yardstick is a 60 Hz frame, 16.7 ms.
//
//   build/bench/veyl_session_SceneBench [rounds] [frames]
//       (default 5 rounds of 30 frames a scene; needs a display, e.g. xvfb-run)
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Graphics/GlDriverClock.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Session/Session.h"

namespace {

namespace GlClock = Vorn::Gl::DriverClock;
using Clock = Vorn::Testing::ProcessCpuClock;

constexpr int kWidth = 1280, kHeight = 720, kSettle = 5;
constexpr double kFrameAim = 1000.0 / 60.0;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Scene {
    const char* key;
    const char* label;
    int index = -1;
    std::vector<double> whole, own, driver;  // one median a round
    long calls = 0;                          // OpenGL calls in the last frame
};

void Frame(Veyl::Session& s, Vorn::Testing::GLTestContext& gl, int scene) {
    s.Update(1.0f / 60, Vorn::Input::PlayerInput{}, true);
    if (s.sceneIndex != scene) s.EnterScene(scene, "");  // stay in the scene being measured
    glBindFramebuffer(GL_FRAMEBUFFER, gl.OffscreenFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    s.RenderWorld(kWidth, kHeight);
    glFinish();
}

void Print(const char* label, const char* what, std::vector<double> v, bool aim) {
    std::sort(v.begin(), v.end());
    const double median = Median(v);
    std::printf("%-10s %-17s min %8.3f  median %8.3f  max %8.3f ms", label, what, v.front(), median, v.back());
    if (aim) std::printf("  (a 60 Hz frame, 16.7 ms: %s)", median <= kFrameAim ? "met" : "missed");
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    Vorn::Testing::GLTestContext gl(kWidth, kHeight);
    gl.BindOffscreen();
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    Vorn::Input::State().Reset();
    Vorn::Games::GameSpec spec;
    spec.id = "veyl";
    spec.dir = "Games/Veyl";
    spec.gameArgs = {{"skip_boot", "1"}};
    Veyl::Session session(false, spec, "");
    std::vector<Scene> scenes{{"apartment", "apartment"}, {"street", "street"}, {"minimart", "minimart"}};
    for (Scene& scene : scenes) {
        for (size_t i = 0; i < session.data.scenes.size(); ++i)
            if (session.data.scenes[i].key == scene.key) scene.index = int(i);
        if (scene.index < 0) {
            std::fprintf(stderr, "no scene %s\n", scene.key);
            return 1;
        }
    }
    // Warm: every scene entered and drawn, shaders compiled, epoxy's entry points resolved.
    for (Scene& scene : scenes) {
        session.EnterScene(scene.index, "");
        for (int i = 0; i < kSettle; ++i) Frame(session, gl, scene.index);
    }
    GlClock::Install();
    std::printf("%d x %d, %d rounds of %d frames a scene, each after %d settling frames\n", kWidth, kHeight, rounds,
                frames, kSettle);
    for (int round = 0; round < rounds; ++round) {
        for (Scene& scene : scenes) {
            session.EnterScene(scene.index, "");
            for (int i = 0; i < kSettle; ++i) Frame(session, gl, scene.index);
            std::vector<double> whole, own, driver;
            for (int i = 0; i < frames; ++i) {
                GlClock::Reset();
                const auto t0 = Clock::now();
                const double cpu0 = GlClock::ThreadMs();
                Frame(session, gl, scene.index);
                const double cpu = GlClock::ThreadMs() - cpu0;
                whole.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                own.push_back(GlClock::OwnMs(cpu));
                driver.push_back(GlClock::Ms());
                scene.calls = GlClock::Calls();
            }
            scene.whole.push_back(Median(whole));
            scene.own.push_back(Median(own));
            scene.driver.push_back(Median(driver));
        }
    }
    for (const Scene& scene : scenes) {
        Print(scene.label, "whole frame", scene.whole, true);
        Print(scene.label, "processor's part", scene.own, true);
        Print(scene.label, "driver", scene.driver, false);
        std::printf("%-10s %ld OpenGL calls a frame; timing them cost %.3f ms a frame, taken out of both parts\n",
                    scene.label, scene.calls, 2.0 * double(scene.calls) * GlClock::clockMs);
    }
    return 0;
}
