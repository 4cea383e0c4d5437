// Hands-on batches: the rules file times a short run of left/right cues at a cooking station and
// judges each answer; hits take time off the cook. A shift may open with a lesson on them.
#include <algorithm>
#include <cmath>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

namespace {
// Runs short cue games at cooking stations, in which a hit brings the end of the cook closer.
// HandsOnBatch asks the rules file for the cues and their timing, JudgeCue ties a chef to the
// station and sends each answer to a second hook. The batch lives in Station: cueChef is the seat
// playing it, and cueActive stays set after that chef leaves, so a batch can be started only once.
// The lesson holds the shift clock on one station and renews its batch until every cue is hit or
// no batch can be made.
constexpr uint8_t K(StationKind k) { return static_cast<uint8_t>(k); }
constexpr const char* kInvalidBatch = "hands_on_batch: invalid kind, cues, timing or reward";

// Reads an optional number field; false when present but not a finite number.
bool OptionalNumber(const sol::table& t, const char* key, double fallback, double& out) {
    sol::object v = t.get<sol::object>(key);
    if (!v.valid() || v.get_type() == sol::type::lua_nil) {
        out = fallback;
        return true;
    }
    if (v.get_type() != sol::type::number) return false;
    out = v.as<double>();
    return std::isfinite(out);
}

// Accepts 3.0 but not 2.5; a wrong type fails first, so out is not tested in that case.
bool OptionalWhole(const sol::table& t, const char* key, double fallback, double& out) {
    return OptionalNumber(t, key, fallback, out) && std::floor(out) == out;
}

// Rounds to the nearest tick: 0.25 s becomes 30 ticks and 1.6 s becomes 192.
int64_t Ticks(double seconds) { return static_cast<int64_t>(seconds * 120.0 + 0.5); }
}  // namespace

// Resets the station's cue state, then asks the hook for a new batch. Returns true only when one
// was set up along with a new cook deadline; otherwise batchKind is 0 and the deadline is as
// before.
bool Sim::HandsOnBatch(Station& s, int64_t durationTicks) {
    // Goes up even if no batch follows, so answers sent for the previous batch no longer match in
    // JudgeCue.
    const uint32_t number = s.batchNumber + 1;
    const int64_t keepDeadline = s.deadline;
    // A default Station supplies the starting values for the fields reset below.
    Station fresh;
    s.batchKind = 0;
    s.steps = fresh.steps;
    s.directions = fresh.directions;
    s.triedBits = s.hitBits = 0;
    s.cueChef = -1;
    s.cueActive = 0;
    s.cueStart = s.cueEnd = 0;
    s.beat = fresh.beat;
    s.window = fresh.window;
    s.grace = fresh.grace;
    s.lead = fresh.lead;
    s.speedup = 0;
    s.saved = 0;
    s.batchNumber = number;
    RuleSet* rules = data && data->ruleSet ? data->ruleSet.get() : nullptr;
    // Both hooks are required, as a batch without the input hook could never be judged. The test
    // comes after the reset so that a refusal also clears the old batch.
    if (!handsOnEnabled || data->shift.tutorial || !rules || !rules->Has(Hook::HandsOnBatch) ||
        !rules->Has(Hook::HandsOnInput))
        return false;
    struct Batch {
        double kind = 0, steps = 3, directions = 2, beat = 1.6, window = 0.8, grace = 0.25, speedup = 0.3, lead = 0.8,
               duration = 0;
    } b;
    const double proposed = static_cast<double>(durationTicks) / 120.0;
    bool valid = true, none = false;
    const std::string id = DefOf(s).id;
    const double prepScale = HasUpgrade("sharp_knife") ? 0.7 : 1.0;
    HookResult r = rules->CallHook(
        Hook::HandsOnBatch, false,
        [&](lua_State* L, const std::shared_ptr<Vorn::Scripts::Lease>&) {
            sol::table a = sol::state_view(L).create_table();
            a["id"] = id;
            a["duration"] = proposed;
            // Only passed on: the script decides whether and how the knife shortens the cook.
            a["prep_scale"] = prepScale;
            a.push();
            return 1;
        },
        [&](const sol::object& v) {
            // Anything but a table, like kind 0 below, means no batch for this cook and is not an
            // error.
            if (v.get_type() != sol::type::table) {
                none = true;
                return;
            }
            sol::table t(v);
            if (!OptionalWhole(t, "kind", 0, b.kind)) {
                valid = false;
                return;
            }
            if (b.kind == 0) {
                none = true;
                return;
            }
            valid = OptionalWhole(t, "steps", 3, b.steps) && OptionalWhole(t, "directions", 2, b.directions) &&
                    OptionalNumber(t, "beat", 1.6, b.beat) && OptionalNumber(t, "window", 0.8, b.window) &&
                    OptionalNumber(t, "grace", 0.25, b.grace) && OptionalNumber(t, "speedup", 0.3, b.speedup) &&
                    OptionalNumber(t, "lead", 0.8, b.lead) && OptionalNumber(t, "duration", proposed, b.duration);
            // At most six steps fit the 8-bit tried and hit masks, and a window no longer than the
            // beat keeps neighbouring cues apart. Any value out of range rejects the whole table.
            valid = valid && (b.kind == 1 || b.kind == 2) && b.steps >= 2 && b.steps <= 6 && b.directions >= 0 &&
                    b.directions <= 63 && b.beat >= 0.4 && b.beat <= 2.5 && b.window >= 0.2 && b.window <= b.beat &&
                    b.grace >= 0 && b.grace <= 0.35 && b.speedup >= 0 && b.speedup <= 0.4 && b.lead >= 0 &&
                    b.lead <= 2 && b.duration > 0 && b.duration <= 120;
        });
    if (!r.called) return false;
    if (!r.ok || (!none && !valid)) {
        scriptError = r.ok ? kInvalidBatch : r.error;
        s.batchKind = 0;
        s.deadline = keepDeadline;
        return false;
    }
    if (none) return false;
    s.batchKind = static_cast<uint8_t>(b.kind);
    s.steps = static_cast<uint8_t>(b.steps);
    s.directions = static_cast<uint8_t>(b.directions);
    s.beat = Ticks(b.beat);
    s.window = Ticks(b.window);
    s.grace = Ticks(b.grace);
    s.lead = Ticks(b.lead);
    const int64_t d = Ticks(b.duration);
    s.deadline = tick + d;
    // The share of the cook that can be saved is split over the cues: 1200 ticks with speedup 0.3
    // and 3 steps gives 120 per hit, 360 in all.
    s.speedup = static_cast<int64_t>(static_cast<double>(d) * b.speedup / static_cast<double>(s.steps));
    return true;
}

bool Sim::TryHandsOnBatch(Station& s, Chef&, int64_t durationTicks) { return HandsOnBatch(s, durationTicks); }

// Returns the chef's target if a batch there can be started: cooking, with no worker, not stopped
// and not started before. The chef must have empty hands and carry neither tool nor machine.
int32_t Sim::CueTargetStation(const Chef& chef) const {
    if (!handsOnEnabled || !chef.HandsEmpty() || toolHolder == chef.seat || machineCarrier == chef.seat) return -1;
    if (chef.target < 0 || static_cast<size_t>(chef.target) >= stations.size()) return -1;
    const Station& s = stations[chef.target];
    if (s.batchKind == 0 || s.cueActive || s.worker >= 0 || s.state != 2 || IsStationStopped(s)) return -1;
    return s.id;
}

void Sim::SetCueMessage(Chef& chef, const Station& s, const std::string& text) {
    // Repeating a message that is still showing extends it without a second event.
    if (text != chef.status || chef.statusUntil <= tick) Emit(EvStatus, PackPoint(s.position), chef.seat, 0);
    chef.status = text;
    chef.statusUntil = tick + 78;
}

// Handles one tick of a chef's cue input. Returns true while the chef is holding to start a batch
// or is tied to one, and false when there is nothing to play or the chef has just left it.
bool Sim::JudgeCue(Chef& chef, const InputFrame& frame) {
    int32_t cue = -1;
    for (const Station& s : stations)
        if (s.cueChef == chef.seat) {
            cue = s.id;
            break;
        }
    // Squared stick length, so the 0.01 limit below means a push of more than a tenth.
    const float stick2 = frame.moveX * frame.moveX + frame.moveZ * frame.moveZ;
    const bool leaving = frame.drop || stick2 > 0.01f || !chef.HandsEmpty() || toolHolder == chef.seat ||
                         machineCarrier == chef.seat;
    if (cue < 0) {
        const int32_t h = CueTargetStation(chef);
        // Only E held starts a minigame: Space works the target whatever the hands hold.
        const bool held = frame.work != 0;
        if (leaving || !held || chef.workLatch || h < 0) {
            chef.cueHold = 0;
            chef.cueHoldStation = -1;
            return false;
        }
        // Looking at another station starts the hold again, so time does not carry over between
        // stations.
        if (h != chef.cueHoldStation) {
            chef.cueHold = 0;
            chef.cueHoldStation = h;
        }
        chef.status.clear();
        chef.statusUntil = 0;
        // The key must be held for 24 ticks, 0.2 s, before the batch starts.
        if (++chef.cueHold < 24) return true;
        chef.cueHold = 0;
        chef.cueHoldStation = -1;
        Station& s = stations[h];
        s.cueActive = 1;
        s.cueChef = chef.seat;
        s.cueStart = tick + s.lead;
        // With a lead of 96 ticks, three steps and a beat of 192, the cues start at tick + 96 and
        // end at tick + 672.
        s.cueEnd = s.cueStart + static_cast<int64_t>(s.steps) * s.beat;
        chef.workLatch = 1;
        StopWork(chef);
        chef.status.clear();
        chef.statusUntil = 0;
        cue = h;
    }
    Station& s = stations[cue];
    if (leaving || frame.interact || chef.target != s.id || IsStationStopped(s)) {
        // Only the chef is released. cueActive stays set, so CueTargetStation refuses this batch
        // from now on, and the cook runs on with the time saved so far.
        s.cueChef = -1;
        return false;
    }
    if (frame.cueDirection != -1 && frame.cueDirection != 1) return true;
    // Drops answers meant for another station or an older batch, and repeats of a judged cue. The
    // step range is tested before it is used as a shift.
    if (frame.cueStation != s.id || frame.cueBatch != s.batchNumber || frame.cueStep >= s.steps ||
        (s.triedBits >> frame.cueStep) & 1)
        return true;
    if (tick < s.cueStart) {
        SetCueMessage(chef, s, "Too early - wait for the gold zone");
        return true;
    }
    RuleSet& rules = *data->ruleSet;
    const int64_t elapsed = tick - s.cueStart;
    const int32_t step = frame.cueStep;
    bool accepted = false, hit = false;
    HookResult r = rules.CallHook(
        Hook::HandsOnInput, false,
        [&](lua_State* L, const std::shared_ptr<Vorn::Scripts::Lease>&) {
            sol::table a = sol::state_view(L).create_table();
            // Times go to this hook in ticks, unlike the batch hook, which works in seconds.
            a["elapsed"] = elapsed;
            a["step"] = step;
            a["beat"] = s.beat;
            a["window"] = s.window;
            a["grace"] = s.grace;
            a["directions"] = static_cast<int32_t>(s.directions);
            a["direction"] = static_cast<int32_t>(frame.cueDirection);
            a.push();
            return 1;
        },
        [&](const sol::object& v) {
            if (v.get_type() != sol::type::table) return;
            sol::table t(v);
            sol::object acc = t.get<sol::object>("accepted"), h = t.get<sol::object>("hit");
            accepted = acc.get_type() == sol::type::boolean && acc.as<bool>();
            hit = h.get_type() == sol::type::boolean && h.as<bool>();
        });
    if (!r.called) return true;
    if (!r.ok) {
        scriptError = r.error;
        s.cueChef = -1;
        return true;
    }
    if (!accepted) {
        // The middle of the cue's beat decides the wording: with a beat of 192, step 1 turns at
        // 288, so 250 is too early and 300 too late. The cue is not marked as tried and can be
        // answered again.
        SetCueMessage(chef, s,
                      elapsed < s.beat * step + s.beat / 2 ? "Too early - wait for the gold zone"
                                                           : "Too late - try the next cue");
        return true;
    }
    chef.status.clear();
    chef.statusUntil = 0;
    // An accepted answer uses up the cue, hit or miss.
    s.triedBits |= static_cast<uint8_t>(1u << step);
    if (hit) {
        s.hitBits |= static_cast<uint8_t>(1u << step);
        if (s.state == 2) {
            // Leaves at least one tick of cooking: with 50 ticks to go and a speedup of 120, the
            // cut is 49. saved adds up what was really cut.
            const int64_t cut = std::min(s.speedup, std::max<int64_t>(0, s.deadline - tick - 1));
            s.deadline -= cut;
            s.saved += cut;
        }
        chef.actionTime = 0.25f;
        Emit(EvWorkStart, PackPoint(s.position), chef.seat, 1);
    }
    return true;
}

// Looks for a station to teach on, in the order of the ids below, and holds the clock if one is
// found. False means the shift opens without this lesson.
bool Sim::StartHandsOnLesson() {
    const Shift& shift = data->shift;
    if (!handsOnEnabled || shift.tutorial || shift.sandbox) return false;
    for (const char* defId : {"salad_board", "pot_ful", "pot_sauce"}) {
        const int32_t def = IndexOf(data->stationIndex, defId);
        if (def < 0) continue;
        for (Station& s : stations) {
            if (s.def != def) continue;
            // The lesson needs the ingredient at hand, so a supply station must offer the same
            // component loose, not in a container.
            const bool supplied = std::any_of(stations.begin(), stations.end(), [&](const Station& o) {
                return o.kind == K(StationKind::Supply) && DefOf(o).container < 0 && o.component == s.component;
            });
            if (!supplied) continue;
            // The hook is tried on a copy, so a station it declines stays untouched and the chosen
            // one does not start cooking yet.
            Station copy = s;
            const int64_t d = SecondsToTicks(std::max(DefOf(s).cook, 9.0f));
            if (!HandsOnBatch(copy, d)) continue;
            handsOnStation = s.id;
            handsOnDone = 0;
            clockHeld = 1;
            return true;
        }
    }
    return false;
}

void Sim::TickHandsOn() {
    if (!clockHeld || handsOnStation < 0 || handsOnDone || static_cast<size_t>(handsOnStation) >= stations.size()) return;
    Station& s = stations[handsOnStation];
    // One bit per cue: three steps give the mask 7, and the lesson is complete only when all three
    // bits are in hitBits.
    const uint8_t all = static_cast<uint8_t>((1u << s.steps) - 1);
    if (s.batchKind != 0 && (s.hitBits & all) == all) {
        handsOnDone = 1;
        return;
    }
    // The chef left a started batch without hitting every cue, so the station goes back to cooking
    // with a new one. If none can be made, the lesson ends so the clock is not held for good.
    if (s.cueActive && s.cueChef < 0) {
        if (HandsOnBatch(s, SecondsToTicks(std::max(DefOf(s).cook, 9.0f)))) {
            s.state = 2;
            s.portions = 0;
        } else {
            handsOnDone = 1;
        }
    }
}

int32_t Sim::HandsOnStage() const {
    if (handsOnStation < 0 || static_cast<size_t>(handsOnStation) >= stations.size()) return -1;
    // Tested from the last stage to the first, so the furthest one reached wins: done 5, playing
    // 4, cooking 3, station state 1 gives 2, ingredient in hand 1, otherwise 0.
    if (handsOnDone) return 5;
    const Station& s = stations[handsOnStation];
    if (s.cueChef >= 0) return 4;
    if (s.state == 2) return 3;
    if (s.state == 1) return 2;
    for (int32_t i = 0; i < chefCount && i < kSeats; ++i) {
        const Chef& c = chefs[i];
        if (!c.active || c.hands[0] < 0) continue;
        const Dish* d = Item(c.hands[0]);
        // Only a loose ingredient in the first hand counts, not one in a container.
        if (d && d->container < 0 && d->CountOf(s.component) > 0) return 1;
    }
    return 0;
}

// The station the lesson points to: the supply while nobody has the ingredient yet, then the
// cooking station, and -1 when no lesson is running.
int32_t Sim::HandsOnStation() const {
    if (!clockHeld || handsOnStation < 0 || handsOnDone) return -1;
    if (HandsOnStage() == 0) {
        const Station& s = stations[handsOnStation];
        for (const Station& o : stations)
            if (o.kind == K(StationKind::Supply) && DefOf(o).container < 0 && o.component == s.component) return o.id;
    }
    return handsOnStation;
}

}  // namespace Tamsek
