#pragma once
// The lossy input-journal run of the kitchen fixtures: three taps and holds on the finishing
// board sent through a link that loses every fourth packet, delays packets 18 to 30 ticks out
// of order and duplicates every fifth one.
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Session/Room/Wire.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek::Tests {

struct JournalRun {
    bool allPushed = true;
    bool finishedAt170 = false, boxedAt410 = false, boxedAtEnd = true;
    int taps = 0, releases = 0;
    InputEdgeQueue sender;
    InputEdgeReceiver receiver;
};

// Stages the board (chef 0 at the assembly with a cup of tea) on a started Sim and runs the 840
// ticks; acknowledge off never tells the sender what arrived.
void RunJournal(Sim& sim, const DataSet& data, JournalRun& run, bool acknowledge = true);

}  // namespace Tamsek::Tests
