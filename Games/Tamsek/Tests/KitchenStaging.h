#pragma once
// Steps on one Sim with the eight seats' frames, as the kitchen fixtures stage them: a step
// clears the one-tick presses after the tick, an empty step starts from cleared frames, a raw
// tick leaves the frames as they are.
#include <string>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/Tests/Check.h"
#include "Games/Tamsek/Tests/Fixtures.h"

namespace Tamsek::Tests {

// A campaign file of the run's own that is never written: a session built on it starts from the
// default profile and can never read or touch the player's campaign.
inline std::string UnsavedSessionPath() { return (TempFolder() / "tamsek_unsaved_session.ini").string(); }

struct KitchenStep {
    explicit KitchenStep(Sim& s) : sim(s) {}
    void Run(int ticks);
    // Cleared frames, one press on the seat (and work held), then ticks steps.
    void Press(int seat, uint8_t InputFrame::*button, bool holdWork = false, int ticks = 1);
    void Empty(int ticks);
    void Raw(int ticks);

    Sim& sim;
    Frames frames{};
};

// The input journal, bubbles, queues, guest looks and the tutorial.
void KitchenJournal(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check);
// Races, burning, walkouts, orders and serving, the curated kitchens, a stale edge, shift end.
void KitchenRaces(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check);

}  // namespace Tamsek::Tests
