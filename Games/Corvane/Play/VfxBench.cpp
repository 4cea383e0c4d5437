// Filling the effects' two vertex lists to their reserves against copying the same bytes.
// Input: one heavy step (a boss down, a relay shattered, ten shots fired) spawned from a fixed
// random state, with filler flashes and puffs until the lists hold about 4096 alpha-blended and
// 6144 additive vertices. Work: Vfx::Build (the CPU side of a draw: both lists emptied and
// refilled). Yardstick: memcpy of the same number of bytes into two warm buffers of the same
// size. One thread, both warm, interleaved; prints min, median and max of Build / memcpy. Timed
// in processor time (the thread's CPU clock) in short alternating slices, each round's best
// slice of each side compared, so the machine's load moves neither side alone.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "Engine/Graphics/Texture2D.h"
#include "Games/Corvane/Play/Vfx.h"
#include "Games/Corvane/Play/World.h"

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
    Corvane::World world;
    world.travel.flash_gain = 1.0f;
    world.travel.trail_gain = 1.0f;
    Corvane::Vfx vfx;
    vfx.alphaList.reserve(4096);
    vfx.additiveList.reserve(6144);
    std::vector<Corvane::GameEvent> step;
    const auto ev = [](int kind, int value = 0) {
        Corvane::GameEvent e;
        e.kind = kind;
        e.y = 4.0f;
        e.z = 1.0f;
        e.b = 1.0f;
        e.value = value;
        return e;
    };
    step.push_back(ev(32));
    step.push_back(ev(27));
    for (int i = 0; i < 10; ++i) step.push_back(ev(15, i % 2));
    vfx.Update(step, world.style, world);
    const glm::mat4 view = glm::lookAt(glm::vec3(0, -6, 3), glm::vec3(0, 4, 1), glm::vec3(0, 0, 1));
    const glm::vec3 eye(0, -6, 3);
    vfx.Build(world.style, view, eye, world.boss, world);
    // Top up to the reserves: puffs fill the alpha list, flashes the additive one.
    const size_t moreAlpha = vfx.alphaList.size() < 4096 ? (4096 - vfx.alphaList.size()) / 6 : 0;
    const size_t moreAdditive = vfx.additiveList.size() < 6144 ? (6144 - vfx.additiveList.size()) / 6 : 0;
    for (size_t i = 0; i < moreAlpha; ++i) vfx.SpawnBurst({0, 4, 1}, {0, 0, 1}, {1, 1, 1}, 1, 2.0f, 1.0f);
    for (size_t i = 0; i < moreAdditive; ++i) vfx.SpawnFlash({0, 4, 1}, {1, 1, 1}, 0.3f, 0.9f, 0.2f, 4, 1.0f);
    vfx.Build(world.style, view, eye, world.boss, world);
    const size_t alphaBytes = vfx.alphaList.size() * sizeof(Corvane::VfxVertex);
    const size_t addBytes = vfx.additiveList.size() * sizeof(Corvane::VfxVertex);
    std::printf("vertices: %zu alpha-blended, %zu additive\n", vfx.alphaList.size(), vfx.additiveList.size());
    std::vector<Corvane::VfxVertex> srcA = vfx.alphaList, srcB = vfx.additiveList, dstA(srcA.size()), dstB(srcB.size());

    // Each round times short slices of both sides in turn (A B B A ...), and compares the best
    // slice of each: a slice the scheduler or a neighbour's cache traffic slowed is not the
    // best one, on either side, so the ratio keeps to the work whatever the machine's load.
    std::vector<double> ratios;
    double buildBest = 1e9, copyBest = 1e9;
    const auto build = [&] { vfx.Build(world.style, view, eye, world.boss, world); };
    const auto copy = [&] {
        std::memcpy(dstA.data(), srcA.data(), alphaBytes);
        std::memcpy(dstB.data(), srcB.data(), addBytes);
        asm volatile("" : : "r"(dstA.data()), "r"(dstB.data()) : "memory");
    };
    const auto slice = [](const auto& work, int reps) {
        const double t0 = ThreadSeconds();
        for (int i = 0; i < reps; ++i) work();
        return (ThreadSeconds() - t0) / reps;
    };
    for (int round = 0; round < 41; ++round) {
        double buildMin = 1e9, copyMin = 1e9;
        for (int pair = 0; pair < 20; ++pair) {
            if (pair % 2 == 0) {
                buildMin = std::min(buildMin, slice(build, 5));
                copyMin = std::min(copyMin, slice(copy, 20));
            } else {
                copyMin = std::min(copyMin, slice(copy, 20));
                buildMin = std::min(buildMin, slice(build, 5));
            }
        }
        if (round == 0) continue;  // warm-up
        buildBest = std::min(buildBest, buildMin);
        copyBest = std::min(copyBest, copyMin);
        ratios.push_back(buildMin / copyMin);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("Vfx::Build %.1f us, memcpy %.1f us (best of each)\n", buildBest * 1e6, copyBest * 1e6);
    std::printf("ratio Build / memcpy: min %.2f, median %.2f, max %.2f\n", ratios.front(), ratios[ratios.size() / 2],
                ratios.back());
    return 0;
}
