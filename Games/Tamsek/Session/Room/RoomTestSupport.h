#pragma once
// Shared by the room tests and benchmark: a busy kitchen of the shipped content.
#include <memory>
#include <string>

#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace Tamsek::Testing {

// A fresh Sim of the shipped shift, as a joining client loads it before the first snapshot.
inline std::unique_ptr<Sim> FreshKitchen(const std::string& shift, int crew, uint64_t seed = 99) {
    auto sim = MakeSim();
    sim->StartShift(Shipped(shift), crew, {}, seed, nullptr);
    return sim;
}

// The shift played by the bot in service for a while, then every free hand and counter slot
// filled, so the snapshot carries as much as a kitchen holds.
inline std::unique_ptr<Sim> BusyKitchen(const std::string& shift = "endless", int crew = 8, int ticks = 120 * 90,
                                        bool fill = true) {
    const DataSet& data = Shipped(shift);
    auto sim = MakeSim();
    sim->StartShift(data, crew, {}, 20261231, nullptr);
    for (int i = 0; i < crew; ++i) {
        sim->chefs[i].name = "Chef " + std::to_string(i);
        sim->chefs[i].look = {static_cast<uint8_t>(i % 6), static_cast<uint8_t>(i), 3, static_cast<uint8_t>(i % 4)};
        sim->chefs[i].build = i % 2;
    }
    sim->hearts = 1 << 20;
    sim->phase = 1;
    sim->serviceStartTick = sim->tick;
    sim->phaseDeadline = sim->tick + ticks + 1000;
    for (WaveRunner& w : sim->waveRunners) w.nextTick = sim->tick + 1;
    KitchenBot bot(*sim);
    std::array<InputFrame, kSeats> frames{};
    for (int i = 0; i < ticks; ++i) {
        bot.Frames(*sim, frames);
        sim->Tick(frames);
        sim->events.clear();
    }
    if (fill && !data.containers.empty()) {
        for (int i = 0; i < crew; ++i)
            for (int h = 0; h < 2; ++h)
                if (sim->chefs[i].hands[0] < 0 || (h == 1 && sim->chefs[i].hands[1] < 0 && sim->chefs[i].twoHands)) {
                    if (sim->chefs[i].hands[0] >= 0) sim->chefs[i].SwapHands();
                    Dish& d = sim->CreateDish(0, h);
                    d.AddCount(0, 2);
                    sim->MoveDish(d.id, {ItemPlace::Chef, static_cast<int16_t>(i), -1});
                }
        for (Station& s : sim->stations)
            for (size_t j = 0; j < s.slots.size(); ++j)
                if (s.slots[j] < 0 && (s.kind == 8 || s.kind == 5)) {
                    Dish& d = sim->CreateDish(0, 0);
                    sim->MoveDish(d.id, {ItemPlace::Slot, static_cast<int16_t>(s.id), static_cast<int16_t>(j)});
                }
    }
    return sim;
}

}  // namespace Tamsek::Testing
