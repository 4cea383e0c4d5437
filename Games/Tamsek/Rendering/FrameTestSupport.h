#pragma once
// A busy mid-shift kitchen for the frame pass's tests and benchmark: the shipped lab shift with
// eight chefs carrying dishes, twelve guests, every machine station cooking, a burning fryer, a
// spill and the street corner.
#include <array>
#include <cmath>
#include <memory>

#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace Tamsek::Testing {

// Open floor of the house kitchen, two rows of four, clear of stations and of each other.
inline Point ChefSpot(int seat) { return {1.8f + 1.6f * static_cast<float>(seat % 4), seat < 4 ? 2.6f : 7.6f}; }
inline constexpr Point kSpillPoint{8.3f, 3.6f};

inline std::unique_ptr<Sim> BusySim(const DataSet& data, bool carrying = true) {
    auto sim = MakeSim();
    sim->StartShift(data, 8, {}, 11, nullptr);
    std::array<InputFrame, kSeats> none{};
    for (int i = 0; i < 120 * 2; ++i) sim->Tick(none);
    sim->phase = 1;

    for (int seat = 0; seat < kSeats; ++seat) {
        Chef& c = sim->chefs[static_cast<size_t>(seat)];
        c.active = 1;
        c.position = c.previousPosition = ChefSpot(seat);
        c.velocity = {seat % 2 ? 1.0f : 0.0f, 0};
        c.facing = -2.356f;  // away from the camera, so its dishes stay behind it
        c.walkTime = 0.1f * static_cast<float>(seat);
        c.target = -1;
        c.hands = {-1, -1};
        c.look = {static_cast<uint8_t>(seat % 6), 0xFF, static_cast<uint8_t>(seat % 6), static_cast<uint8_t>(seat % 4)};
        c.build = static_cast<uint8_t>(seat % 2);
        if (carrying) {
            Dish& d = sim->CreateDish(data.containers.empty() ? -1 : 0, 0);
            if (!data.components.empty()) d.contents.push_back({0, 1});
            sim->MoveDish(d.id, {ItemPlace::Chef, static_cast<int16_t>(seat), -1});
            c.hands[0] = d.id;
        }
    }

    bool burning = false;
    for (Station& s : sim->stations) {
        if (s.kind != 1 && s.kind != 2 && s.kind != 3 && s.kind != 6) continue;
        s.state = 2;
        s.component = data.stations[static_cast<size_t>(s.def)].component;
        if (s.kind == 2 && !burning) s.state = 4, burning = true;
    }

    sim->walkers.clear();
    for (int i = 0; i < 12; ++i) {
        Sim::WalkState w;
        w.customer = 100 + i;
        w.kind = 0;
        w.state = static_cast<uint8_t>(i % 3 == 2 ? 1 : 0);
        w.slot = i % 4;
        w.progress = 0.2f + 0.06f * static_cast<float>(i);
        sim->walkers.push_back(w);
    }

    sim->incident = 4;
    sim->incidentPoint = kSpillPoint;
    sim->incidentStart = sim->tick - 120;
    sim->incidentStation = -1;
    return sim;
}

}  // namespace Tamsek::Testing
