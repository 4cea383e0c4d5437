// The layout editor rebuilds the static kitchen on every drag. Times BuildKitchen + Upload of the
// largest shipped kitchen with its street corner against a plain upload of as many bytes (the
// yardstick: the GPU transfer alone), interleaved, both warm.
//   tamsek_rendering_KitchenBuildBench [asset root] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <epoxy/gl.h>

#include "Engine/Testing/CpuClock.h"
#include "Engine/App/GameResolve.h"
#include "Engine/App/GameSpec.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace fs = std::filesystem;
using Clock = Vorn::Testing::ProcessCpuClock;

namespace {
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
struct Stats {
    double min, median, max;
};
// Sorts its own copy, so the caller's samples keep their order. The list must not be empty. For an
// even count the median is the upper of the two middle values: index 25 of 50.
Stats Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}
}  // namespace

int main(int argc, char** argv) {
    Vorn::Package::AssetRoot = argc > 1 ? fs::path(argv[1]) : fs::path(VORN_SOURCE_DIR);
    // At least three rounds run, so Summary has samples; text that is not a number reads as 0 and
    // also ends up as 3.
    const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 50;
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = "Games/Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    Tamsek::DataSet data;
    Tamsek::DataSet::Load(data, spec, "");
    const Tamsek::Kitchen* largest = nullptr;
    for (const auto& [id, k] : data.kitchens) {
        // The patio counts towards the size, as it adds geometry too. On equal areas the first
        // kitchen found is kept.
        const float area = (k.x1 - k.x0) * (k.y1 - k.y0) + (k.exterior ? k.patioWidth * (k.y1 - k.y0) : 0);
        if (!largest || area > (largest->x1 - largest->x0) * (largest->y1 - largest->y0) +
                                   (largest->exterior ? largest->patioWidth * (largest->y1 - largest->y0) : 0))
            largest = &k;
    }
    if (!largest) {
        std::fprintf(stderr, "no kitchens\n");
        return 1;
    }
    // A copy, so switching the street on leaves the loaded data alone.
    Tamsek::Kitchen kitchen = *largest;
    kitchen.streetBackdrop = true;

    // Must come before the renderer: GL calls need a context, and reverse destruction then drops
    // the renderer first.
    Vorn::Testing::GLTestContext context(64, 64);
    Tamsek::Renderer renderer;
    const size_t verts = renderer.BuildKitchenVertices(data, kitchen).size();
    const std::vector<char> bytes(verts * sizeof(Tamsek::Vertex), 1);
    GLuint plain = 0;
    glGenBuffers(1, &plain);
    std::vector<double> build, upload, ratio;
    // Rounds -2 and -1 warm up both paths and are not recorded.
    for (int round = -2; round < rounds; ++round) {
        const auto t0 = Clock::now();
        renderer.BuildKitchen(data, kitchen);
        // Waits until the GL commands are done, so that work left over from the build is not
        // charged to the plain upload.
        glFinish();
        const auto t1 = Clock::now();
        glBindBuffer(GL_ARRAY_BUFFER, plain);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
        const auto t2 = Clock::now();
        if (round < 0) continue;
        build.push_back(Ms(t1 - t0));
        upload.push_back(Ms(t2 - t1));
        // Each build is compared with the upload right after it; the floor avoids dividing by zero
        // if the clock did not advance.
        ratio.push_back(build.back() / std::max(upload.back(), 1e-6));
    }
    glDeleteBuffers(1, &plain);
    const Stats b = Summary(build), u = Summary(upload), r = Summary(ratio);
    std::printf("kitchen %s (%.1f x %.1f m, patio %d, street on): %zu vertices, %zu bytes\n", kitchen.id.c_str(),
                kitchen.x1 - kitchen.x0, kitchen.y1 - kitchen.y0, kitchen.exterior ? 1 : 0, verts, bytes.size());
    std::printf("build+upload ms  min %.3f  median %.3f  max %.3f\n", b.min, b.median, b.max);
    std::printf("plain upload ms  min %.3f  median %.3f  max %.3f\n", u.min, u.median, u.max);
    std::printf("ratio            min %.2f  median %.2f  max %.2f\n", r.min, r.median, r.max);
    // The budget is only reported: the exit code is 0 either way.
    std::printf("budget 4 ms: %s\n", b.median < 4 ? "met" : "missed");
    return 0;
}
