// Staging the shipped scenes and sampling their actors at 60 frames a second.
//
// For each scene, over 15 rounds: the processor time of one staging (aim: under 100 ms), and how much
// faster than real time every actor is sampled at every 1/60 s of the scene (the yardstick is
// the scene's own duration; aim: at least 1000x). Prints min, median and max of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Games/Tamsek/Story/CinematicScene.h"

using Clock = Vorn::Testing::ThreadCpuClock;

namespace {

void Report(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("  %-22s min %10.2f  median %10.2f  max %10.2f %s\n", what, v.front(), v[v.size() / 2], v.back(), unit);
}

}  // namespace

int main() {
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = std::filesystem::path(VORN_SOURCE_DIR) / "Games" / "Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    double sink = 0;
    for (const char* file : {"cinematics/opening.lua", "cinematics/ending.lua"}) {
        std::vector<double> stageMs, speed;
        for (int round = 0; round < 15; ++round) {
            Tamsek::StudioPreview staged;
            const auto t0 = Clock::now();
            Tamsek::CinematicScene::Stage(staged, spec, file, Tamsek::Chef{});
            const auto t1 = Clock::now();
            const float duration = staged.scene.duration;
            const int frames = int(duration * 60);
            for (int f = 0; f <= frames; ++f)
                for (size_t a = 0; a < staged.scene.actors.size(); ++a)
                    sink += Tamsek::CinematicScene::ActorAt(staged, a, float(f) / 60).position.x;
            const auto t2 = Clock::now();
            stageMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            speed.push_back(duration / std::chrono::duration<double>(t2 - t1).count());
        }
        std::printf("%s\n", file);
        Report("staging", stageMs, "ms (aim < 100)");
        Report("sampling vs real time", speed, "x (aim >= 1000)");
    }
    std::printf("(checksum %.3f)\n", sink);
    return 0;
}
