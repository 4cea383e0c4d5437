// Hands-on cooking from end to end: the hand animation, the close-up view, holding E to start,
// the keyboard gestures, the first cooking lesson and its saved progress, Classic and Hands-On
// salad, the stirring assist, cue judging, gestures in network input and broken batch hooks.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Online/ByteCodec.h"
#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Menus/HandsOn.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Room/Wire.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/CookingHelpers.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

std::unique_ptr<Sim> MakeHandsOnSim(const DataSet& data, bool handsOn) {
    auto sim = std::make_unique<Sim>();
    sim->StartShift(data, 2, {}, 801, nullptr);
    // Set after StartShift, so the caller's choice replaces whatever the shift began with.
    sim->handsOnEnabled = handsOn ? 1 : 0;
    return sim;
}

namespace {

void Approach(Sim& sim, int seat, int station) {
    PlaceChefAtStation(sim, seat, station);
    Chef& c = sim.chefs[size_t(seat)];
    // Half a turn from the station's own facing makes the chef look at it. The target is set by
    // hand because no tick has run to pick one.
    c.facing = sim.stations[size_t(station)].facing + 3.14159265f;
    c.target = station;
}

}  // namespace

// Gives the station's index, or -1 with the kitchen untouched if there is none, so callers must
// test it before using it as an index.
int LoadIngredient(Sim& sim, const std::string& kind, int seat) {
    const int k = FindStation(sim, *sim.data, kind);
    if (k < 0) return -1;
    Dish& d = sim.CreateDish(-1, 0);
    d.AddCount(sim.stations[size_t(k)].component, 1);
    // The dish has to be in the chef's hands before PickUpOrServe, which then puts it down at the
    // station as a player's press would.
    sim.MoveDish(d.id, ItemPlace{ItemPlace::Chef, int16_t(seat), 0});
    Approach(sim, seat, k);
    std::string text;
    sim.PickUpOrServe(sim.chefs[size_t(seat)], text);
    return k;
}

void HoldToStart(Sim& sim, int station, int seat) {
    Approach(sim, seat, station);
    // Cleared so that nothing left from an earlier press carries into this hold of 24 ticks, which
    // is 0.2 seconds at 120 ticks a second.
    sim.chefs[size_t(seat)].workLatch = 0;
    Frames frames{};
    frames[size_t(seat)].interact = 1;
    frames[size_t(seat)].work = 1;
    StepClearing(sim, 24, frames);
}

// Takes the batch number from the station, so the gesture is always meant for the current batch.
// Only TickChef runs, not a whole step, so the caller must first bring the simulation to the tick
// at which the gesture should be judged.
void SendGesture(Sim& sim, int station, int cue, int direction, int seat) {
    InputFrame f;
    f.cueDirection = int8_t(direction);
    f.cueStep = uint8_t(cue);
    f.cueStation = int16_t(station);
    f.cueBatch = sim.stations[size_t(station)].batchNumber;
    sim.TickChef(sim.chefs[size_t(seat)], f);
}

std::string CookingViewSavePath() { return "pim_cooking_view_test.ini"; }

// The middle of the cue's beat: with a start of 1000 and a beat of 90, cue 2 is due at 1000 + 180
// + 45 = 1225. An odd beat rounds its half down.
int64_t DueTick(const Station& s, int cue) { return s.cueStart + cue * s.beat + s.beat / 2; }
// Each cue has one bit, lowest first, so directions 5 (binary 101) gives 1, -1, 1.
int CueSign(const Station& s, int cue) { return (s.directions >> cue) & 1 ? 1 : -1; }

bool SnapshotMatches(const Sim& from, Sim& into) {
    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::Write(w, from);
    Vorn::Net::ByteReader r(bytes);
    const bool read = KitchenSnapshot::Read(r, into);
    // Bytes left over mean that Write and Read disagree about the layout, even where the values
    // read so far look right. The hashes then compare the two kitchens.
    return read && r.Ok() && r.Remaining() == 0 && KitchenSnapshot::Hash(from) == KitchenSnapshot::Hash(into);
}

namespace {

// `ticks` ticks with the seat's E (or Space) held; `press` also presses E on the first one.
void Held(Sim& sim, int ticks, int seat, bool interact, bool press = false) {
    Frames frames{};
    if (interact) {
        frames[size_t(seat)].interact = press ? 1 : 0;
        frames[size_t(seat)].work = 1;
    } else {
        // Space takes its own field and leaves interact and work at 0; press has no effect here.
        frames[size_t(seat)].workHeld = 1;
    }
    StepClearing(sim, ticks, frames);
}

// Hand animation: a stalled tick stands still and an answered cue starts one stroke.
void HandAnimation(Check check) {
    Station station;
    HandsOn::Motion state;
    station.batchNumber = 1;
    HandsOn::Cue(state, station, 100, 0);
    station.triedBits = 1;
    HandsOn::Cue(state, station, 120, 0);
    station.triedBits = 0;
    // The tick falls from 120 to 1 while the batch number stays the same, so the clock running
    // backwards is the only sign of a restart.
    HandsOn::Cue(state, station, 1, 0);
    // A restart puts the last stroke a second before the clock and forgets every answer.
    check(state.seen == 0 && state.strokeStart < state.time - 0.5f,
          "restarting a shift resets hand animation even when station and batch IDs repeat");

    Station pot;
    pot.batchNumber = 1;
    pot.batchKind = 2;
    pot.cueStart = 0;
    HandsOn::Motion stir;
    HandsOn::Cue(stir, pot, 0, 0);
    // A little over a second of frames passes while the tick stays at 0. The motion may run on for
    // under half a second and must then stand still.
    for (int i = 0; i < 61; ++i) HandsOn::Cue(stir, pot, 0, 1.0f / 60);
    const float travelled = stir.angle;
    HandsOn::Cue(stir, pot, 0, 1.0f / 60);
    check(stir.time < 0.5f && stir.angle == travelled, "stalled snapshots bound visual extrapolation and freeze the pot");

    HandsOn::Cue(stir, pot, pot.beat - 1, 0);
    HandsOn::Cue(stir, pot, pot.beat, 0);
    // 2 is the bit of cue 1, marked as both tried and hit.
    pot.triedBits = pot.hitBits = 2;
    HandsOn::Cue(stir, pot, 193, 0);
    const float start = stir.strokeStart;
    // The same answer arrives again one tick later, and the stroke must keep its first start time.
    HandsOn::Cue(stir, pot, 194, 0);
    check(stir.strokePerfect && stir.strokeCue == 1 && stir.strokeStart == start,
          "acknowledged hits start one stroke without replaying on repeated snapshots");

    const float kept = stir.angle, clock = stir.time;
    HandsOn::Cue(stir, pot, 194, 0);
    check(stir.angle == kept && stir.time == clock, "paused time and redraws cannot move the cooking animation");
}

// Who gets the first-person close-up: a solo chef and an online guest, not a local crew.
void CookingView(const Vorn::Games::GameSpec& spec, Check check) {
    Vorn::Games::GameSpec fresh(spec);
    fresh.newGame = true;
    auto s = std::make_unique<Session>(false, fresh, (TempFolder() / CookingViewSavePath()).string());
    s->flow.quickStart = true;
    s->shiftPath = "shifts/b02.lua";
    s->localCrew = 1;
    s->StartShift();
    const int k = FindStation(*s->sim, s->data, "salad_board");
    if (k < 0) {
        // Without the station the check is still recorded, as failed, so it cannot drop out of the
        // count unnoticed.
        check(false, "solo active cooking opens a first-person view");
        return;
    }
    Station& board = s->sim->stations[size_t(k)];
    board.batchKind = 1;
    board.cueChef = 0;
    board.batchNumber = 41;
    // Started half a beat ago, which puts the first cue exactly at its due tick.
    board.cueStart = s->sim->tick - board.beat / 2;
    check(s->CanPlayHandsOn(), "solo active cooking opens a first-person view");
    s->room.SetRole(2);
    RoomProbe::Client(s->room).seat = 0;
    // A large local crew would rule out the close-up at home, so this shows that the count does
    // not matter for a guest.
    s->localCrew = 8;
    check(s->CanPlayHandsOn(), "an eight-player online guest still gets their own close-up");
    s->room.SetRole(0);
    s->localCrew = 4;
    check(!s->CanPlayHandsOn(), "local co-op keeps the shared kitchen camera");
}

// Holding E starts a minigame; loading, Space and a short tap do not.
void HoldActivation(const DataSet& data, Check check) {
    auto sim = MakeHandsOnSim(data, true);
    Sim& S = *sim;
    const int k = LoadIngredient(S, "salad_board", 0);
    if (k < 0) {
        check(false, "continuing the ingredient-loading hold cannot start a minigame");
        return;
    }
    const Station& board = S.stations[size_t(k)];
    // Twice the ticks needed to start, but the key has not been let go since loading.
    Held(S, 48, 0, true);
    check(!board.cueActive && S.chefs[0].cueHold == 0, "continuing the ingredient-loading hold cannot start a minigame");
    // One tick with nothing pressed counts as letting go, so the next press is a new one.
    RunIdleTicks(S, 1);
    Held(S, 36, 0, false);
    check(!board.cueActive, "Space/Work no longer starts a minigame");
    // Half of the 24 ticks needed, which leaves cueHold at 12 for the snapshot below.
    Held(S, 12, 0, true, true);
    check(!board.cueActive && S.chefs[0].cueHold == 12, "a short E tap shows hold progress without starting");

    Sim T;
    T.StartShift(data, 2, {}, 801, nullptr);
    // Taken in the middle of the hold, because a finished or cancelled one would have no progress
    // to copy.
    check(SnapshotMatches(S, T) && T.chefs[0].cueHold == 12 && T.chefs[0].cueHoldStation == k,
          "partial interaction holds replicate for online feedback");
    RunIdleTicks(S, 1);
    check(S.chefs[0].cueHold == 0, "releasing E cancels partial activation progress");

    HoldToStart(S, k, 0);
    // A full lead still remains, so the minigame began on the last tick of the hold and not
    // earlier.
    check(board.cueChef == 0 && board.cueStart - S.tick == board.lead,
          "holding E again starts the minigame after 0.2 seconds");
    Held(S, 24, 0, true);
    check(board.cueChef == 0, "continuing the activation hold does not cancel the new minigame");
    RunIdleTicks(S, 1);
    check(board.cueChef == 0, "E can be released while following A/D cues");
    // Unlike the hold above, this frame carries a new press. The chef leaves, but the batch stays
    // active.
    Frames frames{};
    frames[0].interact = 1;
    frames[0].work = 1;
    StepClearing(S, 1, frames);
    check(board.cueChef < 0 && board.cueActive, "a fresh E press leaves the active minigame");
}

// Sets the held state, the press and the press count together, as a real key press would.
void Press(int key) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.keyDown[key] = true;
    in.keyPressed[key] = true;
    ++in.keyPresses;
}

// The squared length is enough here: it is 0 only when both axes are, and above 0.5 means a push
// of more than about 0.7.
float Movement(const InputFrame& f) { return f.moveX * f.moveX + f.moveZ * f.moveZ; }

// The keyboard seat's A/D gestures and movement around a minigame.
void KeyboardControls(Check check) {
    // The keyboard is given seat 1 so that seat 0 can be checked for gestures that went to the
    // wrong chef.
    SeatMap seats = Session::InitInput();
    seats.keyboardSeat = 1;
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.Reset();
    std::array<bool, kSeats> active{};
    auto poll = [&](bool minigame) {
        seats.PollDevices(active, true, minigame);
        Frames out;
        seats.TakeFrames(out);
        return out;
    };

    Press(GLFW_KEY_A);
    // This poll uses up the press while walking. The key stays down into the next one, where it
    // must count neither as a gesture nor as a step.
    poll(false);
    Frames f = poll(true);
    check(f[1].cueDirection == 0 && Movement(f[1]) == 0, "walking into a minigame cannot spend a stale WASD press");
    for (const int key : {GLFW_KEY_A, GLFW_KEY_D}) {
        in.Reset();
        Press(key);
        f = poll(true);
        check(f[1].cueDirection == (key == GLFW_KEY_A ? -1 : 1) && Movement(f[1]) == 0 && f[0].cueDirection == 0,
              "A/D scores for its assigned chef without moving either chef");
    }
    // D is still down from the loop, and it may not become a step until it has been released.
    f = poll(false);
    check(Movement(f[1]) == 0, "held final gesture cannot walk the chef away when the minigame ends");
    in.Reset();
    // A poll with no keys down is what counts as the release.
    poll(false);
    Press(GLFW_KEY_D);
    f = poll(false);
    check(Movement(f[1]) > 0.5f, "releasing WASD restores normal movement");
    in.Reset();
    Press(GLFW_KEY_W);
    Press(GLFW_KEY_S);
    Press(GLFW_KEY_F);
    Press(GLFW_KEY_RIGHT);
    f = poll(true);
    // Read before the flag is cleared, to show that polling during a minigame leaves the arrow
    // press for the recipe view.
    const bool arrowPending = in.keyPressed[GLFW_KEY_RIGHT];
    in.keyPressed[GLFW_KEY_RIGHT] = false;
    check(Movement(f[1]) == 0 && f[1].cueDirection == 0 && f[1].drop && arrowPending,
          "W/S holds the chef still, F exits, and recipe arrows remain available");
    // The input state is shared by the whole program, so keys left down here would reach the
    // groups that run next.
    in.Reset();
}

}  // namespace

void CookingAnimation(const Vorn::Games::GameSpec& spec, Check check) {
    // Loaded once for the groups that build their own simulations; CookingView starts the same
    // shift through a Session instead.
    DataSet data;
    DataSet::Load(data, spec, "shifts/b02.lua");
    HandAnimation(check);
    CookingView(spec, check);
    HoldActivation(data, check);
    KeyboardControls(check);
    CookingLessons(spec, data, check);
    StirringAndGestures(spec, data, check);
}

}  // namespace Tamsek::Tests
