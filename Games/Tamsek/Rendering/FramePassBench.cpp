// A busy kitchen frame: eight chefs carrying dishes, twelve guests, every machine station
// cooking, a fire, a match-day street with its café. The yardstick is the 60 Hz frame (16.67 ms):
// the geometry build alone (no GL, one thread) should leave at least 8x headroom. Beside it, the
// whole frame drawn into a 1280 x 720 target on this machine's GL (llvmpipe here), with soft
// lighting on and off, interleaved, each round ended by glFinish.
//   tamsek_rendering_FramePassBench [rounds] [geometry]    "geometry" skips the GL frames (for profiling)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Tamsek/Rendering/FrameTestSupport.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace fs = std::filesystem;
using Clock = Vorn::Testing::ProcessCpuClock;

namespace {
// Times one fixed kitchen scene and prints the figures. main prepares the data set, the simulation
// and the GL context in that order, then a loop times BuildFrame alone and, unless geometry alone
// was asked for, a full Render with soft lighting on and another with it off. Next the renderer's
// drawing methods run one group at a time into scratch lists, to show where vertices and time go.
// Samples become milliseconds through Ms, and Summary reduces them to the numbers printed at the
// end.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
struct Stats {
    double min, median, max;
};
// Takes the samples by value, so sorting leaves the caller's order alone. The list must not be
// empty. With an even count the median is the upper of the two middle values: 200 samples give
// index 100.
Stats Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}
}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 5, so Summary has samples to work on.
    // The word "geometry" counts only as the second argument, after a round count.
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;
    const bool geometryOnly = argc > 2 && std::string(argv[2]) == "geometry";
    Tamsek::DataSet data = Tamsek::Testing::Shipped("lab");
    data.shift.worldEvents = true;  // match day: the screens show the match
    auto sim = Tamsek::Testing::BusySim(data);
    sim->data = &data;
    // BusySim leaves a spill (incident 4) with no station. This moves the incident to the first
    // station of kind 2 as a burning fire; without such a station the spill stays.
    for (const Tamsek::Station& s : sim->stations)
        if (s.kind == 2) {
            sim->incident = 3, sim->incidentStage = 1, sim->incidentStation = s.id;
            break;
        }
    // The current tick lies 600 ticks after the goal and 7200 before the window's end. main does
    // not tick the simulation again, so the rounds stay inside that window.
    sim->goalStart = sim->tick - 120 * 5;  // fans cheer, flags wave
    sim->goalWindowEnd = sim->tick + 120 * 60;
    const Tamsek::Kitchen& kitchen = sim->Layout();

    // Declared before the renderer, so it exists for Init and is destroyed after the renderer. Its
    // 64 x 64 size does not limit the frames, which go to the framebuffer below.
    Vorn::Testing::GLTestContext context(64, 64);
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Tamsek";
    Tamsek::Renderer renderer;
    renderer.Init(spec);
    renderer.BuildKitchen(data, kitchen);

    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1280, 720);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 1280, 720);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    std::vector<double> build, soft, flat;
    size_t dynamicVerts = 0, overlayVerts = 0;
    const float dt = 1.0f / 60;
    // Rounds -3 to -1 do the full work but are not recorded, so first-use costs stay out of the
    // samples.
    for (int round = -3; round < rounds; ++round) {
        // Set again here because the previous round ended with soft lighting off.
        renderer.softLighting = true;
        const auto t0 = Clock::now();
        renderer.BuildFrame(data, kitchen, *sim, 16.0f / 9, dt);
        const auto t1 = Clock::now();
        dynamicVerts = renderer.dynamicVerts.size();
        overlayVerts = renderer.overlayVerts.size();

        if (geometryOnly) {
            // The zeros keep soft and flat from being empty when Summary reads them; the report
            // then shows 0.00 for both.
            if (round >= 0) build.push_back(Ms(t1 - t0)), soft.push_back(0), flat.push_back(0);
            continue;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.Render(data, kitchen, *sim, 1280, 720, dt, {0, 0, 1280, 720});
        // GL may queue work, so without this wait part of the soft-lit frame would be charged to
        // the next measurement.
        glFinish();
        const auto t2 = Clock::now();
        renderer.softLighting = false;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.Render(data, kitchen, *sim, 1280, 720, dt, {0, 0, 1280, 720});
        glFinish();
        const auto t3 = Clock::now();
        if (round < 0) continue;
        build.push_back(Ms(t1 - t0));
        soft.push_back(Ms(t2 - t1));
        flat.push_back(Ms(t3 - t2));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);

    // where the vertices come from: each part on a scratch list, timed on its second build
    {
        Tamsek::VertexList scratch, over;
        Tamsek::Builder b{&scratch}, o{&over};
        // The renderer now points at a local builder, so the pointer has to be cleared before this
        // block ends.
        renderer.overlayBuilder = &o;
        auto part = [&](const char* name, auto&& build) {
            scratch.clear();
            over.clear();
            build();  // warm: the lists keep their room
            scratch.clear();
            over.clear();
            const auto t0 = Clock::now();
            // The second reading of the clock happens while printf's arguments are evaluated, so
            // the printing itself is not timed.
            build();
            std::printf("  %-22s %7zu + %5zu vertices  %.3f ms\n", name, scratch.size(), over.size(), Ms(Clock::now() - t0));
        };
        part("chefs", [&] {
            for (const Tamsek::Chef& c : sim->chefs) {
                // DrawChef is called directly here, so the dish in the first hand is handed over
                // by pointer. The pointers are cleared after the loop so that later parts do not
                // see the last chef's dish.
                renderer.handItems = {sim->Item(c.hands[0]), nullptr};
                renderer.DrawChef(b, c, Tamsek::ChefColorOf(c.look[1], c.seat), 0, false, false);
            }
            renderer.handItems = {nullptr, nullptr};
        });
        part("guests", [&] {
            // The first customer entry serves for every walker, whatever its customer number, so
            // data.customers must not be empty.
            for (const auto& w : sim->walkers) renderer.DrawGuest(b, data, kitchen, w, data.customers[0], sim->tick, false, nullptr);
        });
        part("tables and incidents", [&] { renderer.DrawTablesAndIncidents(b, data, kitchen, *sim); });
        part("street life", [&] { renderer.DrawStreetLife(b, data, kitchen, *sim, 0.5f); });
        part("machines and effects", [&] {
            for (const Tamsek::Station& s : sim->stations) {
                const Tamsek::StationDef& d = data.stations[static_cast<size_t>(s.def)];
                if (s.kind == 1 || s.kind == 2 || s.kind == 3 || s.kind == 6) renderer.BuildStationMachine(b, d, {s.position.x, s.position.y});
                renderer.BuildCookingEffects(b, &o, data, s, d, {s.position.x, s.position.y});
            }
        });
        renderer.overlayBuilder = nullptr;
    }

    std::vector<double> headroom;
    // Headroom is the 16.67 ms frame divided by the build time: a 2 ms build gives about 8.3x. The
    // floor of 1e-6 avoids dividing by zero when the clock shows no time passed.
    for (double b : build) headroom.push_back(1000.0 / 60 / std::max(b, 1e-6));
    const Stats b = Summary(build), h = Summary(headroom), s = Summary(soft), f = Summary(flat);
    std::printf("busy frame (kitchen %s, %zu static vertices): %zu dynamic + %zu overlay vertices per frame\n",
                kitchen.id.c_str(), static_cast<size_t>(renderer.staticMesh.count), dynamicVerts, overlayVerts);
    std::printf("geometry build ms     min %.3f  median %.3f  max %.3f\n", b.min, b.median, b.max);
    std::printf("60 Hz headroom        min %.1fx  median %.1fx  max %.1fx (goal 8x, under 2 ms)\n", h.min, h.median, h.max);
    std::printf("whole frame, soft on  min %.2f  median %.2f  max %.2f ms\n", s.min, s.median, s.max);
    std::printf("whole frame, soft off min %.2f  median %.2f  max %.2f ms\n", f.min, f.median, f.max);
    std::printf("GL: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The verdict uses the median, so a few slow rounds do not change it, and the exit code is 0
    // either way.
    std::printf("budget 2 ms: %s\n", b.median < 2 ? "met" : "missed");
    return 0;
}
