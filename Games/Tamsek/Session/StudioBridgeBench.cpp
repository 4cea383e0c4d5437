// The Studio's Bridge is built from scratch every frame: with the Studio open on the patio kitchen
// (the lab shift in the house kitchen), one frame of the session's update is timed with and
// without building and dropping the Bridge, interleaved in one run, both warm. The yardstick is
// the frame without the Bridge; the Bridge's own cost (the difference) should stay under 0.5 ms.
//
//   tamsek_session_StudioBridgeBench [frames]   (run under a display, e.g. xvfb-run)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/SessionStudioDrafts.h"

namespace {

using Clock = Vorn::Testing::ThreadCpuClock;

void Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-30s min %8.4f  median %8.4f  max %8.4f\n", what, v.front(), v[v.size() / 2], v.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    Vorn::Testing::GLTestContext context(320, 180);
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = std::filesystem::path(VORN_SOURCE_DIR) / "Games" / "Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    spec.dev = true;
    Vorn::Testing::TempDir dir("tamsek-bridge-bench");
    auto s = std::make_unique<Tamsek::Session>(false, spec, (dir.Path() / "campaign.ini").string());
    s->shiftPath = "shifts/lab.lua";
    s->flow.quickStart = true;
    s->StartShift();
    s->OpenStudio();
    if (!s->studio.open) {
        std::printf("the Studio did not open: %s\n", s->studio.project.error.c_str());
        return 1;
    }
    s->StudioApply();
    const Vorn::Input::PlayerInput input{};
    size_t objects = 0;
    std::vector<double> empty, bridge, extra, ratio;
    for (int i = 0; i < frames + 20; ++i) {
        const auto a = Clock::now();
        s->Update(1.0f / 60.0f, input, true);
        const auto b = Clock::now();
        s->Update(1.0f / 60.0f, input, true);
        {
            const Vorn::Editor::Bridge built = BuildStudioBridge(*s);
            objects = built.entities.size();
        }
        const auto c = Clock::now();
        if (i < 20) continue;  // warm-up
        const double plain = std::chrono::duration<double, std::milli>(b - a).count();
        const double with = std::chrono::duration<double, std::milli>(c - b).count();
        empty.push_back(plain);
        bridge.push_back(with);
        extra.push_back(with - plain);
        ratio.push_back(plain > 0 ? with / plain : 0);
    }
    std::printf("Studio Bridge on %s (%zu scene objects), %d frames\n", s->sim->kitchen.id.c_str(), objects, frames);
    Print("empty frame (ms)", empty);
    Print("frame with the Bridge (ms)", bridge);
    Print("Bridge cost (ms)", extra);
    Print("ratio with / empty", ratio);
    std::sort(extra.begin(), extra.end());
    const double median = extra[extra.size() / 2];
    std::printf("median Bridge cost %.4f ms: %s the 0.5 ms aim\n", median, median < 0.5 ? "within" : "over");
    s->RestoreStudioSnapshot();
    return 0;
}
