#pragma once
// The kitchen's events: what the simulation reports each tick and the sound, feel and graph
// layers react to.
#include <cstdint>

namespace Tamsek {

struct SimEvent {
    uint8_t kind = 0;
    int64_t tick = 0;
    uint64_t payload = 0;
    int32_t a = 0, b = 0;
};

enum SimEventKind : uint8_t {
    EvPickup = 0,
    EvPutDown = 1,
    EvPortion = 2,
    EvCookStart = 3,
    EvReady = 4,
    EvFire = 5,
    EvBurnt = 6,
    EvWorkStart = 7,
    EvServed = 8,
    EvArrived = 10,
    EvWalkout = 11,
    EvHearts = 12,
    EvRush = 13,
    EvPowerCut = 14,
    EvPowerBack = 15,
    EvCleared = 16,
    EvShiftEnd = 17,
    EvPhase = 18,
    EvStatus = 19,
    EvTicketPing = 20,
    EvGoalWindow = 21,
    EvIncident = 22,
    EvMachineFell = 23,
    EvBreaker = 24,
    EvBoxed = 25,
};

}  // namespace Tamsek
