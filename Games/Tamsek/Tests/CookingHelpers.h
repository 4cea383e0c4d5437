#pragma once
// The helpers of the hands-on cooking checks: a Sim with minigames on or off, a loaded station,
// the E hold that starts a minigame and one gesture applied to a chef.
#include <memory>
#include <string>

#include "Engine/App/GameSpec.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/Tests/Check.h"

namespace Tamsek::Tests {

// A started Sim for a crew of 2, run seed 801, with minigames on or off.
std::unique_ptr<Sim> MakeHandsOnSim(const DataSet& data, bool handsOn);
// Puts one unit of the first `kind` station's ingredient in the seat's hand, walks it to the
// station and loads it; the station's index, -1 when the kitchen has none.
int LoadIngredient(Sim& sim, const std::string& kind, int seat);
// 24 ticks of the seat's E held at the station, from a fresh press.
void HoldToStart(Sim& sim, int station, int seat);
// One gesture frame for the station's current batch through TickChef, without a Sim tick.
void SendGesture(Sim& sim, int station, int cue, int direction, int seat);
// The cooking view's save file name, for the run's folder.
std::string CookingViewSavePath();

int64_t DueTick(const Station& station, int cue);
int CueSign(const Station& station, int cue);
// Writes `from` as a snapshot and reads it into `into`: true when every byte was read and the
// two state hashes agree.
bool SnapshotMatches(const Sim& from, Sim& into);

// The later scenarios of the cooking suite.
void CookingLessons(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check);
void StirringAndGestures(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check);

}  // namespace Tamsek::Tests
