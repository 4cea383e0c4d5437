// The stirring assist on the ful pot, cue judging (early, wrong, repeated, late, perfect), the
// bonus of a perfect run, what ends an assist, gestures in network input, and minigame
// definitions that must never produce a minigame.
#include <bit>
#include <memory>
#include <string>

#include "Games/Tamsek/Session/Room/Wire.h"
#include "Games/Tamsek/Tests/CookingHelpers.h"
#include "Games/Tamsek/Tests/Fixtures.h"

namespace Tamsek::Tests {

namespace {

// The mask keeps the lowest `steps` bits, so only cues that belong to the sequence count. With
// steps 3 the mask is 7, and hitBits 6 (cues 1 and 2) gives 2.
int Popcount(const Station& s) { return std::popcount(unsigned(s.hitBits & ((1u << s.steps) - 1u))); }

// Scans in station order and returns the id of the first match, or -1 when this seat helps
// nowhere. Pass a real seat: an unattended station holds cueChef -1, so asking for -1 would match
// it.
int FirstHelped(const Sim& sim, int seat) {
    for (const Station& s : sim.stations)
        if (s.cueChef == seat) return s.id;
    return -1;
}

// Hands the frame straight to TickChef, with nothing but the cue fields set. The batch is a
// parameter so that a caller can name a batch other than the one now on the station.
void Gesture(Sim& sim, int station, int cue, int direction, int seat, uint32_t batch) {
    InputFrame f;
    f.cueDirection = int8_t(direction);
    f.cueStep = uint8_t(cue);
    f.cueStation = int16_t(station);
    f.cueBatch = batch;
    sim.TickChef(sim.chefs[size_t(seat)], f);
}

// One batch runs through the whole function. Later checks rely on the tried bits, hit bits and
// deadline left by earlier gestures, so the steps cannot be reordered.
void StirringAssist(const DataSet& data, Check check) {
    auto assist = MakeHandsOnSim(data, true);
    Sim& A = *assist;
    const int k = LoadIngredient(A, "pot_ful", 0);
    // A station that cannot be loaded fails under the same name as the real check below, so the
    // missing setup shows up as a failure and is not skipped.
    if (k < 0) {
        check(false, "starting a real ful batch exposes a Lua stirring assist");
        return;
    }
    Station& pot = A.stations[size_t(k)];
    Frames frames{};
    frames[0].interact = 1;
    frames[0].work = 1;
    StepClearing(A, 180, frames);
    check(pot.state == 2 && pot.batchKind == 2, "starting a real ful batch exposes a Lua stirring assist");

    HoldToStart(A, k, 0);
    // Deadline before any reward. The checks below measure against it, both to show that a miss
    // costs nothing and that a hit takes off exactly what was saved.
    const int64_t D = pot.deadline;
    // Chef 1 now tries to start on the pot chef 0 already helps. Ownership must stay with seat 0,
    // and worker must stay -1 because that field guards transfers, not stirring.
    HoldToStart(A, k, 1);
    check(pot.cueChef == 0 && pot.worker == -1, "one chef owns the assist without taking the pot transfer lock");

    A.chefs[1].position = A.chefs[1].previousPosition = Point{8.0f, 5.0f};
    // The clock stands at cue 0 while the gesture names cue 3, so the judge has to compare the
    // named cue with the time and not simply score whichever cue is due.
    A.tick = DueTick(pot, 0);
    Gesture(A, k, 3, 1, 0, pot.batchNumber);
    check(pot.triedBits == 0, "future cues cannot be scored early");
    // The negated sign is the wrong direction. It sets bit 0 of triedBits but not of hitBits,
    // which is how a spent cue differs from an earned one.
    SendGesture(A, k, 0, -CueSign(pot, 0), 0);
    check(pot.triedBits == 1 && pot.hitBits == 0 && pot.deadline == D, "wrong direction consumes only that cue and never harms the food");
    // Same tick and now the right direction. Bit 0 is already set in triedBits, so the deadline
    // must not move.
    SendGesture(A, k, 0, CueSign(pot, 0), 0);
    check(pot.deadline == D, "a missed cue cannot be retried for extra reward");

    A.tick = DueTick(pot, 1);
    SendGesture(A, k, 1, CueSign(pot, 1), 0);
    // The reward of one hit, read before the same gesture is sent again. The repeat must leave
    // both saved and the deadline as they are.
    const int64_t b = pot.saved;
    SendGesture(A, k, 1, CueSign(pot, 1), 0);
    check(b > 0 && pot.saved == b && pot.deadline == D - b, "correct cue speeds cooking up exactly once");

    // This is the last tick that still counts: half the window after the due tick, plus the grace.
    // The line that adds 1 in LateAndLeaving tests the other side of the same limit.
    A.tick = DueTick(pot, 2) + pot.window / 2 + pot.grace;
    SendGesture(A, k, 2, CueSign(pot, 2), 0);
    check((pot.hitBits >> 2) & 1, "delayed gesture is accepted within the bounded network grace window");
    // Cue numbers start at 0, so 3 names a fourth cue. Its bit in triedBits has to stay clear.
    A.tick = DueTick(pot, 3) + pot.window / 2 + pot.grace + 1;
    SendGesture(A, k, 3, CueSign(pot, 3), 0);
    check(!((pot.triedBits >> 3) & 1), "a fourth cue cannot grant a bonus in the three-hit sequence");

    Sim B;
    B.StartShift(data, 2, {}, 801, nullptr);
    // B never had gestures of its own, so the equal hitBits and saved below can only have come
    // over in the snapshot. The call must therefore run before B is read.
    const bool same = SnapshotMatches(A, B);
    check(same && B.handsOnEnabled && B.stations[size_t(k)].hitBits == pot.hitBits && B.stations[size_t(k)].saved == pot.saved,
          "live assist state and bounded rewards round-trip in online snapshots");

    // The pot is put into its serving state by hand with five portions, while chef 0 keeps the
    // assist. One pickup must leave four.
    pot.state = 3;
    pot.portions = 5;
    const int roll = IndexOf(data.containerIndex, "roll");
    Dish& bread = A.CreateDish(roll, 0);
    // The id is kept and the dish looked up again after the pickup, so the check reads what the
    // sim holds then and does not lean on an earlier reference.
    const int32_t breadId = bread.id;
    A.MoveDish(breadId, ItemPlace{ItemPlace::Chef, 1, 0});
    PlaceChefAtStation(A, 1, k);
    A.chefs[1].target = k;
    std::string text;
    A.PickUpOrServe(A.chefs[1], text);
    const Dish* taken = A.Item(breadId);
    check(roll >= 0 && taken && taken->CountOf(pot.component) == 1 && pot.portions == 4 && pot.cueChef == 0 &&
              A.CheckItemLinks(),
          "another chef can take a portion while the helper is still stirring");
}

void PerfectSequences(const DataSet& data, Check check) {
    for (const char* name : {"salad_board", "pot_ful"}) {
        auto fresh = MakeHandsOnSim(data, true);
        Sim& Q = *fresh;
        const int r = LoadIngredient(Q, name, 0);
        if (r < 0) {
            check(false, std::string("three perfect hits earn the full timer bonus before food finishes: ") + name);
            // Goes on to the next station, so one missing appliance does not hide the result of
            // the other.
            continue;
        }
        Station& s = Q.stations[size_t(r)];
        // A station still in state 1 gets its StartCook work finished directly. The work field is
        // set just for that call and cleared after it, and the deadline is read only once the
        // batch is running.
        if (s.state == 1) {
            Chef& c = Q.chefs[0];
            c.work = uint8_t(WorkKind::StartCook);
            Q.FinishWork(c, s);
            c.work = 0;
        }
        const int64_t D = s.deadline;
        HoldToStart(Q, r, 0);
        check(Q.CueTargetStation(Q.chefs[0]) == -1, "starting the minigame removes the duplicate availability prompt");
        // The clock has not been moved to cue 0 yet. Unlike a wrong direction, input this early
        // must leave even triedBits untouched, so the cue can still be hit in the loop below.
        SendGesture(Q, r, 0, CueSign(s, 0), 0);
        check(s.triedBits == 0 && s.deadline == D, "input during Get ready cannot spend or score a cue");
        // The bonus grows by one speedup per hit. With a speedup of 120, saved reads 120, 240 and
        // 360 after the three rounds.
        for (int j = 0; j < 3; ++j) {
            Q.tick = DueTick(s, j);
            SendGesture(Q, r, j, CueSign(s, j), 0);
            check(Popcount(s) == j + 1 && s.saved == (j + 1) * s.speedup, "each perfect hit grants exactly one third of the full bonus");
        }
        // Each hit pulls the deadline closer, so the last one must still leave it ahead of the
        // current tick.
        check(Popcount(s) == 3 && s.saved == 3 * s.speedup && s.deadline == D - s.saved && Q.tick < s.deadline,
              "three perfect hits earn the full timer bonus before food finishes");
    }
}

void LateAndLeaving(const DataSet& data, Check check) {
    {
        auto fresh = MakeHandsOnSim(data, true);
        Sim& S = *fresh;
        const int u = LoadIngredient(S, "salad_board", 0);
        if (u < 0) return;
        HoldToStart(S, u, 0);
        const Station& s = S.stations[size_t(u)];
        // One tick past the limit. With a window of 24 and a grace of 6, due + 18 would still
        // count and this is due + 19.
        S.tick = DueTick(s, 0) + s.window / 2 + s.grace + 1;
        SendGesture(S, u, 0, CueSign(s, 0), 0);
        check(s.triedBits == 0 && s.saved == 0, "gesture beyond the late-input tolerance cannot earn a perfect hit");
    }
    auto fresh = MakeHandsOnSim(data, true);
    Sim& S = *fresh;
    const int u = LoadIngredient(S, "salad_board", 0);
    if (u < 0) return;
    Station& s = S.stations[size_t(u)];
    HoldToStart(S, u, 0);
    // Number of the first batch, kept to play the part of a late resend once a second batch is on
    // the board.
    const uint32_t old = s.batchNumber;
    InputFrame walk;
    walk.moveX = 1.0f;
    S.TickChef(S.chefs[0], walk);
    // Leaving clears the helper but not cueActive: the batch keeps its minigame state and goes on
    // cooking, and the next hold must still be refused.
    check(s.cueChef == -1 && s.cueActive && s.state == 2, "walking away immediately leaves the assist and cooking continues");
    HoldToStart(S, u, 0);
    check(s.cueChef == -1, "leaving cannot restart the same batch to farm bonuses");

    // Emptying the station by hand lets a second batch start, which gets a new number and may be
    // helped again.
    s.state = 0;
    LoadIngredient(S, "salad_board", 0);
    HoldToStart(S, u, 0);
    S.tick = DueTick(s, 0);
    // The timing and the cue fit, and only the batch number is stale. Either direction would set a
    // bit in triedBits if the gesture were judged, so the sign does not matter here.
    Gesture(S, u, 0, -1, 0, old);
    check(s.batchNumber != old && s.triedBits == 0, "a retransmitted gesture from an old batch cannot affect a new batch");
    S.chefs[0].present = 0;
    S.ReleaseStaleWork();
    check(s.cueChef == -1, "disconnect releases the assist");
}

void TwoChefs(const DataSet& data, Check check) {
    auto fresh = MakeHandsOnSim(data, true);
    Sim& S = *fresh;
    const int s = LoadIngredient(S, "salad_board", 0);
    const int p = LoadIngredient(S, "pot_ful", 1);
    if (s < 0 || p < 0) return;
    Station& pot = S.stations[size_t(p)];
    // The pot is set cooking by hand, so HandsOnBatch has to be called by hand too, with the same
    // 1440 ticks as the deadline, before chef 1 can start helping.
    pot.state = 2;
    pot.deadline = S.tick + 1440;
    S.HandsOnBatch(pot, 1440);
    HoldToStart(S, s, 0);
    HoldToStart(S, p, 1);
    check(FirstHelped(S, 0) == s && FirstHelped(S, 1) == p,
          "two local chefs can cut and stir at independent stations simultaneously");
    // Marks the pot as the broken machine for the next 360 ticks. ReleaseStaleWork must then drop
    // seat 1 and leave seat 0 at the board.
    S.machineStation = p;
    S.machineSettle = S.tick + 360;
    S.ReleaseStaleWork();
    check(FirstHelped(S, 1) == -1 && FirstHelped(S, 0) == s, "a disabled appliance cancels only its own helper");
}

void NetworkGestures(Check check) {
    InputFrame f;
    f.cueDirection = -1;
    f.cueStep = 3;
    f.cueStation = 7;
    f.cueBatch = 42;
    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    Wire::WriteInputFrame(w, f);
    Vorn::Net::ByteReader r(bytes);
    const InputFrame back = Wire::ReadInputFrame(r);
    // Remaining() == 0 shows that the reader takes exactly the bytes the writer made; a field
    // missing on one side would shift whatever follows. The direction is -1 so that a lost sign
    // would show.
    check(r.Ok() && r.Remaining() == 0 && back.cueDirection == -1 && back.cueStation == 7 && back.cueBatch == 42 &&
              back.cueStep == 3,
          "gesture identity survives command quantization");

    InputEdgeQueue queue;
    queue.Push(f);
    InputEdgeReceiver receiver;
    const InputEdgeQueue::Edge edge = queue.Pending().back();
    // The same edge number arrives twice, as after a resend. The first Next yields the gesture,
    // and the second must yield the blank frame it was given.
    receiver.Accept(edge.number, edge.frame);
    receiver.Accept(edge.number, edge.frame);
    const InputFrame first = receiver.Next(InputFrame{});
    const InputFrame second = receiver.Next(InputFrame{});
    check(first.cueDirection == -1 && second.cueDirection == 0, "reliable gesture retries deliver exactly one edge");
}

void MinigameDefinitions(const Vorn::Games::GameSpec& spec, Check check) {
    {
        DataSet tutorial;
        DataSet::Load(tutorial, spec, "shifts/tutorial.lua");
        Sim sim;
        sim.StartShift(tutorial, 1, {}, 803, nullptr);
        // Switched on by hand, so the refusal has to come from the tutorial itself and not from
        // the modifier being off.
        sim.handsOnEnabled = 1;
        check(!sim.stations.empty() && !sim.HandsOnBatch(sim.stations[0], 480),
              "tutorial never introduces bonus minigames into its teaching steps");
    }
    // A data set of its own, because the hook below is replaced in place and would otherwise
    // change the rules for other checks.
    DataSet broken;
    DataSet::Load(broken, spec, "shifts/b02.lua");
    RuleSet& rules = *broken.ruleSet;
    const auto ran = rules.lua.safe_script("function broken_batch(s) return {kind=2,steps=1000} end",
                                           sol::script_pass_on_error);
    sol::protected_function hook = rules.lua["broken_batch"];
    const int slot = static_cast<int>(Hook::HandsOnBatch);
    if (ran.valid() && hook.valid()) {
        // The old registry reference is released before its slot is overwritten, or the function
        // would stay pinned in the Lua state. push then puts the new function on the stack and
        // luaL_ref takes it off again.
        if (rules.hooks[slot] > 0) luaL_unref(rules.lua.lua_state(), LUA_REGISTRYINDEX, rules.hooks[slot]);
        hook.push();
        rules.hooks[slot] = luaL_ref(rules.lua.lua_state(), LUA_REGISTRYINDEX);
    }
    Sim sim;
    sim.StartShift(broken, 1, {}, 804, nullptr);
    sim.handsOnEnabled = 1;
    // ran.valid() rules out a test script that failed to load, so the error recorded in
    // scriptError belongs to the rejected definition of 1000 steps.
    check(ran.valid() && !sim.stations.empty() && !sim.HandsOnBatch(sim.stations[0], 480) && !sim.scriptError.empty(),
          "invalid Lua minigame definitions fall back safely and report a Studio error");
}

}  // namespace

void StirringAndGestures(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    StirringAssist(data, check);
    PerfectSequences(data, check);
    LateAndLeaving(data, check);
    TwoChefs(data, check);
    NetworkGestures(check);
    MinigameDefinitions(spec, check);
}

}  // namespace Tamsek::Tests
