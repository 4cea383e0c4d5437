// How fast the kite's world step runs against real time, by the thread's processor time; 120 steps
// make one second of play, so the ratio is steps per processor second over 120 (one core).
// Course: courtyard.lua with one grind rail laid on the kite's first run; a pilot runs, grinds,
// climbs the first roof, vaults it, drops off and fights the drones and the turret, and the run
// starts over every 1800 steps.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Games/Corvane/Play/World.h"

namespace fs = std::filesystem;
using Clock = Vorn::Testing::ThreadCpuClock;

namespace {

Corvane::KiteInput Pilot(const Corvane::World& w, int step) {
    Corvane::KiteInput in;
    const Corvane::Player& p = w.player;
    in.moveForward = 1.0f;
    in.dashHeld = step % 240 > 5;  // let go now and then: an emptied gauge latches the dash
    in.cameraPitch = 4.0f;
    const int t = step % 1800;
    if (t < 700 && p.pos.x > -7.0f && p.pos.y < 20.0f) {
        in.cameraYaw = 90.0f;  // north over the rail
    } else if (t < 700) {
        in.cameraYaw = 180.0f;  // west into the roof's face, up and over
    } else {
        // East off the roof and into the combat yard, firing and striking.
        in.cameraYaw = std::atan2(7.0f - p.pos.y, 22.0f - p.pos.x) * 57.29578f;
        in.lockOnHeld = (t / 120) % 2 == 0;
        in.fireHeld = (t / 30) % 2 == 0;
        in.firePressed = t % 30 == 0;
        in.fireReleased = t % 30 == 29;
        in.kickPressed = t % 45 == 0;
        in.jumpPressed = t % 150 == 0;
        in.swapWeaponPressed = t % 400 == 0;
    }
    return in;
}

}  // namespace

int main() {
    Vorn::Games::GameSpec spec;
    spec.id = "corvane";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Corvane";
    Corvane::World world;
    static_cast<Corvane::CourseConfig&>(world) = Corvane::LoadCourse(spec, "courtyard.lua");
    Corvane::GrindRail rail;
    rail.points = {Corvane::Vec3(0, 4, 0.9f), Corvane::Vec3(0, 10, 0.9f)};
    rail.Build();
    world.level.grind_rails.push_back(rail);
    world.ResetRun();

    if (std::getenv("CORVANE_BENCH_TRACE")) {
        for (int i = 0; i < 1800; ++i) {
            world.StepPlayer(Pilot(world, i));
            world.events.clear();
            if (i % 20 == 0)
                std::printf("%d %s %.2f %.2f %.2f gauge %.2f\n", i, Corvane::PlayerStateName(world.player.state),
                            world.player.pos.x, world.player.pos.y, world.player.pos.z, world.player.gauge);
        }
        return 0;
    }
    constexpr int kSteps = 120000;
    std::vector<double> rates;
    int step = 0;
    long events = 0;
    long plants = 0, vaults = 0, rails = 0, shots = 0, kills = 0, hits = 0;
    auto tally = [&] {
        const Corvane::RunStats& r = world.stats;
        plants += r.plants;
        vaults += r.sideVaults;
        rails += r.rails;
        shots += r.shots;
        kills += r.kills;
        hits += r.kiteHits;
    };
    for (int round = 0; round < 7; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < kSteps; ++i, ++step) {
            if (step % 1800 == 0) {
                tally();
                world.ResetRun();
            }
            world.StepPlayer(Pilot(world, step));
            events += static_cast<long>(world.events.size());
            world.events.clear();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (round > 0) rates.push_back(kSteps / seconds);  // the first round warms up
    }
    std::sort(rates.begin(), rates.end());
    const double median = rates[rates.size() / 2];
    std::printf("corvane world step on courtyard.lua: %d steps per round, %zu rounds, %ld events\n", kSteps,
                rates.size(), events);
    std::printf("steps per second: min %.0f  median %.0f  max %.0f\n", rates.front(), median, rates.back());
    std::printf("times real time (120 steps a second): min %.0f  median %.0f  max %.0f\n", rates.front() / 120.0,
                median / 120.0, rates.back() / 120.0);
    tally();
    std::printf("whole run: plants %ld side vaults %ld rails %ld shots %ld kills %ld kite hits %ld\n", plants, vaults,
                rails, shots, kills, hits);
    return median >= 120000.0 ? 0 : 1;
}
