// DrawWorld's cost on a busy night camp at 1280 x 720 (run under Xvfb): 120 trees, 40 buildings,
// 400 particles, the darkness and fog layers and about 30 world labels, against the same frame
// with only the ground fill (a session without a live run). Same session, canvas, target, Begin
// and End; the two alternate after warm-up.
//
// Measured per frame, on the busy and the bare frame alike:
//   painters   the main thread's CPU time in DrawWorld less its time inside OpenGL calls: the
//              painters, paths, tessellation and label layout (the aim: at most 6 ms busy);
//   driver     the main thread's CPU time inside OpenGL calls during DrawWorld: the three
//              offscreen layers (the player seen through, darkness, fog) flush the batch so
//              far, and Mesa's software driver shades and bins it there;
//   whole      DrawWorld, End and glFinish: the CPU time of every thread of the process (the
//              rasteriser's threads as well).
// Printed: min, median and max of each.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Graphics/GlDriverClock.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestProbe.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

double ClockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Frame { double painters, driver, process; };

void Busy(Nivo::Session& s) {
    using namespace Nivo;
    Sim& sim = Probe(s).sim;
    sim.phase = 1;
    sim.night = 4;
    sim.params.fog = true;
    sim.fuel = sim.FuelCap() * 0.2;
    // 120 trees over the view.
    sim.trees.resize(120);
    for (size_t i = 0; i < sim.trees.size(); ++i) {
        Tree& t = sim.trees[i];
        t.x = -600 + double(i % 15) * 85;
        t.y = -330 + double(i / 15) * 90;
        t.logs = 3;
        t.scale = 1;
        t.growth = 1;
    }
    // 40 buildings: huts, torches, beacons and hearths.
    sim.buildings.clear();
    const int32_t kinds[] = {BuildKind::hut, BuildKind::torch, BuildKind::beacon, BuildKind::hearth, BuildKind::shed};
    for (int i = 0; i < 40; ++i) {
        Building b;
        b.id = 100 + i;
        b.kind = kinds[i % 5];
        b.x = -560 + (i % 10) * 120;
        b.y = -250 + (i / 10) * 150;
        b.cap = 10;
        b.fuel = (i % 3) * 4;
        b.residents = 1;
        sim.buildings.push_back(b);
    }
    // A few frozen survivors with bubbles, the rest of the labels come from the lights.
    for (size_t i = 0; i < sim.survivors.size() && i < 8; ++i) {
        sim.survivors[i].state = SurvivorState::frozen;
        sim.survivors[i].found = true;
        sim.survivors[i].x = -400 + double(i) * 110;
        sim.survivors[i].y = 200;
    }
    Probe(s).sights.particles.clear();
    ParticleParams p;
    p.life = 1e9;
    p.size = 5;
    p.speed = 300;
    for (int kind = 0; kind < 5; ++kind) s.SpawnParticles(kind, 0, 0, 80, p);
    for (Particle& q : Probe(s).sights.particles) {
        q.x = q.vx;
        q.y = q.vy;
        q.age = 0.3;
    }
    Probe(s).cameraX = 0;
    Probe(s).cameraY = 0;
    Probe(s).sim.player.x = 0;
    Probe(s).sim.player.y = 60;
}

}  // namespace

int main() {
    Nivo::Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    Vorn::Testing::GLTestContext gl(kWidth, kHeight);
    const fs::path dir = fs::temp_directory_path() / "nivo-camp-bench";
    fs::create_directories(dir);
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs = {{"nivo.report", (dir / "r.json").string()}};
    Nivo::Session s(false, spec, (dir / "save.ini").string());
    Nivo::RunConfig config;
    s.StartGame(11, false, config);
    Busy(s);
    namespace Driver = Vorn::Gl::DriverClock;
    auto frame = [&](bool live) {
        Probe(s).simLive = live;
        gl.BindOffscreen();
        s.SetViewport(kWidth, kHeight);
        Probe(s).canvas.Begin(kWidth, kHeight, static_cast<int>(gl.OffscreenFramebuffer()), 1);
        const double p0 = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
        const double t0 = ClockMs(CLOCK_THREAD_CPUTIME_ID);
        Driver::Reset();
        s.DrawWorld();
        const double t1 = ClockMs(CLOCK_THREAD_CPUTIME_ID);
        const double driver = Driver::Ms(), painters = Driver::OwnMs(t1 - t0);
        Probe(s).canvas.End();
        glFinish();
        return Frame{painters, driver, ClockMs(CLOCK_PROCESS_CPUTIME_ID) - p0};
    };
    frame(true), frame(false);
    Driver::Install();
    for (int i = 0; i < 5; ++i) frame(true), frame(false);
    std::printf("labels drawn: %zu, particles: %zu\n", Probe(s).worldLabelHits.size(), Probe(s).sights.particles.size());
    std::vector<Frame> busy, bare;
    for (int i = 0; i < 40; ++i) {
        busy.push_back(frame(true));
        bare.push_back(frame(false));
    }
    auto print = [](const char* name, std::vector<double> v, const char* unit) {
        std::sort(v.begin(), v.end());
        std::printf("%-44s min %7.3f median %7.3f max %7.3f %s\n", name, v.front(), v[v.size() / 2], v.back(), unit);
    };
    auto column = [](const std::vector<Frame>& frames, double Frame::*field) {
        std::vector<double> v;
        for (const Frame& f : frames) v.push_back(f.*field);
        return v;
    };
    print("busy night camp, painters (main thread CPU)", column(busy, &Frame::painters), "ms");
    print("ground fill only, painters", column(bare, &Frame::painters), "ms");
    print("busy, driver on the main thread in DrawWorld", column(busy, &Frame::driver), "ms");
    print("bare, driver on the main thread in DrawWorld", column(bare, &Frame::driver), "ms");
    print("busy, whole frame CPU of all threads", column(busy, &Frame::process), "ms");
    print("bare, whole frame CPU of all threads", column(bare, &Frame::process), "ms");
    std::vector<double> painters = column(busy, &Frame::painters);
    std::sort(painters.begin(), painters.end());
    std::printf("aim: busy painters at most 6 ms (median): %s\n", painters[painters.size() / 2] <= 6.0 ? "met" : "NOT met");
    fs::remove_all(dir);
}
