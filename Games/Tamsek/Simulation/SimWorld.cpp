// World events, tables and hands-on cues: the steps the tick calls into. They do nothing yet
// beyond what the rest of the kitchen relies on (a power cut stops electric stations, a fallen
// machine stops its own).
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

void Sim::TickEventGraphs() {}
void Sim::TickIncidents() {}
void Sim::TickFootball() {}
void Sim::TickHandsOn() {}

bool Sim::UseIncident(Chef&, const InputFrame&) { return false; }
bool Sim::JudgeCue(Chef&, const InputFrame&) { return false; }

bool Sim::IsStationStopped(const Station& s) const {
    if (powerCut && s.def >= 0 && data && DefOf(s).electric) return true;
    return s.id == machineStation;
}

bool Sim::TryHandsOnBatch(Station&, Chef&, int64_t) { return false; }
void Sim::ScheduleFootball(int64_t) {}
void Sim::SeatGuest(Customer&, WalkState&) {}
void Sim::StartEating(Customer&) {}
void Sim::ClearTable(int32_t) {}
bool Sim::IsArcClear(const Station&, Point) const { return true; }

}  // namespace Tamsek
