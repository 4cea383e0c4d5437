// anim.lua's reader.
#include "Games/Nivo/Data/Anim.h"

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

// Copies the wolves table of anim.lua into set.anim, holding each number to a fixed range on the
// way. ReadAnim rejects unknown keys, reads the standing speed and the two speed bands through
// ReadSpeedPair, checks that they climb in order, then goes on to the gaits, the tail and the
// timings. Values land in set.anim as they are read, so a failed check leaves it partly filled.
void ReadSpeedPair(const Field& wolves, const std::string& name, double& low, double& high) {
    const Field pair = wolves.Get(name);
    pair.List(2, 2);
    // Field positions count from 1, as Lua lists do.
    low = pair.At(1).NumberRange(0, 2000);
    high = pair.At(2).NumberRange(0, 2000);
    // Equal speeds are refused too: { 60, 60 } fails and { 60, 61 } passes. Put as a negation, the
    // test would also refuse a NaN, which compares false with everything.
    if (!(high > low)) pair.Fail("expected the lower speed first, then a higher one");
}

void ReadAnim(const Field& anim, Tables& set) {
    anim.AllowOnly({"wolves"});
    const Field w = anim.Get("wolves");
    w.AllowOnly({"stand", "trot", "run", "gaits", "follow", "settle", "turn", "turn_speed", "depth", "quarter", "tail",
                 "lunge", "shy", "wake", "lie_after", "lie_time"});
    WolfAnim& a = set.anim;
    const Field stand = w.Get("stand");
    a.stand = stand.NumberRange(0, 500);
    ReadSpeedPair(w, "trot", a.trot_low, a.trot_high);
    ReadSpeedPair(w, "run", a.run_low, a.run_high);
    // Together with the pair check this gives stand <= trot_low < trot_high <= run_low < run_high.
    // Touching bands are fine: stand 10, trot { 10, 60 }, run { 60, 120 } passes, while a run
    // starting at 59 fails.
    if (a.stand > a.trot_low) stand.Fail("expected no more than trot's first speed (" + NumberText(a.trot_low) + ")");
    if (a.trot_high > a.run_low)
        w.Get("run").Fail("expected the run to start at or after the trot is full (" + NumberText(a.trot_high) + ")");

    const Field gaits = w.Get("gaits");
    gaits.AllowOnly({"walk", "trot", "run"});
    // The order here decides the slot in a.gaits: walk is 0, trot 1 and run 2. Reordering it would
    // put each gait's numbers in another gait's place.
    const char* names[] = {"walk", "trot", "run"};
    for (size_t i = 0; i < 3; ++i) {
        const Field g = gaits.Get(names[i]);
        g.AllowOnly({"stride", "duty", "feet", "lift", "bob", "bobs", "at", "pitch", "head"});
        WolfGait& gait = a.gaits[i];
        gait.stride = g.Get("stride").NumberRange(4, 1000);
        gait.duty = g.Get("duty").NumberRange(0.1, 0.9);
        const Field feet = g.Get("feet");
        feet.List(4, 4);
        // Lua's entries 1 to 4 go to feet[0] to feet[3]; the list was just held to exactly four,
        // so each slot is filled.
        for (int64_t k = 0; k < 4; ++k) gait.feet[static_cast<size_t>(k)] = feet.At(k + 1).NumberRange(-1, 2);
        gait.lift = g.Get("lift").NumberRange(0, 40);
        gait.bob = g.Get("bob").NumberRange(0, 20);
        gait.bobs = g.Get("bobs").IntRange(1, 4);
        gait.at = g.Get("at").NumberRange(-1, 2);
        gait.pitch = g.Get("pitch").NumberRange(0, 1);
        gait.head = g.Get("head").NumberRange(0, 1);
    }

    a.follow = w.Get("follow").NumberRange(0.01, 5);
    a.settle = w.Get("settle").NumberRange(0.02, 5);
    a.turn = w.Get("turn").NumberRange(0.02, 5);
    a.turn_speed = w.Get("turn_speed").NumberRange(0, 500);
    a.depth = w.Get("depth").NumberRange(0, 1);
    a.quarter = w.Get("quarter").NumberRange(0, 1.2);

    const Field tail = w.Get("tail");
    tail.AllowOnly({"stand", "walk", "run", "tuck", "sway"});
    a.tail_stand = tail.Get("stand").NumberRange(-1.5, 1.6);
    a.tail_walk = tail.Get("walk").NumberRange(-1.5, 1.6);
    a.tail_run = tail.Get("run").NumberRange(-1.5, 1.6);
    a.tail_tuck = tail.Get("tuck").NumberRange(-1.5, 1.6);
    a.tail_sway = tail.Get("sway").NumberRange(0, 1);

    a.lunge = w.Get("lunge").NumberRange(0.05, 5);
    a.shy = w.Get("shy").NumberRange(0.05, 10);
    a.wake = w.Get("wake").NumberRange(0.05, 10);
    a.lie_after = w.Get("lie_after").NumberRange(0, 600);
    a.lie_time = w.Get("lie_time").NumberRange(0.05, 10);
}

}  // namespace Nivo::Lua
