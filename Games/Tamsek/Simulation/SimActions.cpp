// What a chef's buttons do at stations: picking up, putting in, serving, putting down,
// hold-to-work, and the item bookkeeping and recipe matching those rely on.
#include <algorithm>
#include <bit>
#include <cmath>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

namespace {
constexpr uint8_t K(StationKind k) { return static_cast<uint8_t>(k); }

// Size 1 is the large variant, and a recipe without a large list falls back to its regular one.
// MatchRecipe and CanAddToDish both go through here, so they agree on what a size needs.
const std::vector<NeedEntry>& NeedFor(const RecipeDef& r, int32_t size) {
    return size == 1 && !r.needLarge.empty() ? r.needLarge : r.need;
}
// A negative containerLarge means the large size shares the regular container.
int32_t ContainerFor(const RecipeDef& r, int32_t size) {
    return size == 1 && r.containerLarge >= 0 ? r.containerLarge : r.container;
}
}  // namespace

// The message stays up for 240 ticks, which is 2 seconds at the 120 ticks per second used
// throughout this code.
void Sim::SetStatus(Chef& chef, const std::string& text) {
    chef.status = text;
    chef.statusUntil = tick + 240;
}

// Frees the station only if this seat is its recorded worker, so stopping one chef can't release a
// station another chef has claimed. The station's progress is left alone, so a later hold carries
// on from the value still there.
void Sim::StopWork(Chef& chef) {
    if (chef.workStation >= 0 && static_cast<size_t>(chef.workStation) < stations.size() &&
        stations[chef.workStation].worker == chef.seat)
        stations[chef.workStation].worker = -1;
    chef.work = 0;
    chef.workStation = -1;
}

// Tells DoAction whether a press that isn't yet a hold should already count as work. Prep,
// assembly and trash qualify in every state, so that Work can explain a refusal. Other stations
// qualify when loaded (1) or needing clearing (5), and a fryer also in state 4 with empty hands.
bool Sim::CanWorkTarget(const Chef& chef) const {
    if (chef.target < 0 || static_cast<size_t>(chef.target) >= stations.size()) return false;
    const Station& s = stations[chef.target];
    if (s.kind == K(StationKind::Prep) || s.kind == K(StationKind::Assembly) || s.kind == K(StationKind::Trash))
        return true;
    if (s.state == 1 || s.state == 5) return true;
    return s.kind == K(StationKind::Fryer) && s.state == 4 && chef.hands[0] < 0;
}

void Sim::DoAction(Chef& chef, const InputFrame& frame, int32_t servesBefore) {
    // An incident takes the whole input frame. Cue and work state are dropped so that neither
    // carries on behind it.
    if (UseIncident(chef, frame)) {
        chef.cueHold = 0;
        chef.cueHoldStation = -1;
        StopWork(chef);
        return;
    }
    if (JudgeCue(chef, frame)) return;
    std::string t;
    if (frame.cycleTicket != 0) CycleTicketFocus(chef, frame.cycleTicket);
    if (frame.interact) PickUpOrServe(chef, t);
    if (frame.drop) Drop(chef, t);
    // An empty t means no step had a complaint. That includes quiet cases, such as a drop with
    // empty hands.
    if ((frame.interact || frame.drop) && t.empty()) chef.actionTime = 0.45f;
    if (frame.workHeld) {
        Work(chef, kTickSeconds, t);
    } else if (!frame.work) {
        // The latch opens only here, once work is fully released, so one long hold completes one
        // job rather than starting the next.
        chef.workLatch = 0;
        StopWork(chef);
    } else if (CanWorkTarget(chef)) {
        Work(chef, kTickSeconds, t);
    } else {
        StopWork(chef);
    }
    if (frame.pingTicket && chef.ticket >= 0) Emit(EvTicketPing, PackPoint(chef.position), chef.ticket, 0);
    if (frame.emote >= 1 && frame.emote <= 8) {
        chef.emote = frame.emote;
        chef.emoteUntil = tick + 360;
    }
    // Refusals are muted while work runs or the latch is set; otherwise a button still held after
    // a finished job would replace its result with a complaint.
    if (!t.empty() && chef.work == 0 && !chef.workLatch) {
        // A held button can produce the same text every tick. The event goes out only when the
        // text is new or the old one has expired, while SetStatus keeps extending the display
        // time.
        if (t != chef.status || chef.statusUntil <= tick) Emit(EvStatus, PackPoint(chef.position), chef.seat, 0);
        SetStatus(chef, t);
    } else if (chef.serves == servesBefore && (frame.interact || chef.work != 0)) {
        // A successful action clears a stale message. A serve is the exception: it raises
        // chef.serves above servesBefore and has already written its own status, which must
        // survive.
        chef.status.clear();
        chef.statusUntil = 0;
    }
}

// Targets share one number range: below 1000 is a station index, 1000 to 1999 is a floor spot plus
// 1000 (1003 is spot 3), and 2000 up is ignored here. A refusal is reported through text; a
// success leaves text empty, which DoAction relies on.
void Sim::PickUpOrServe(Chef& chef, std::string& text) {
    const int32_t target = chef.target;
    if (target >= 2000) return;
    // A chef carrying the tool or a machine has no free hands for dishes, so the press is ignored
    // without a message.
    if (toolHolder == chef.seat || machineCarrier == chef.seat) return;
    const int32_t h = chef.hands[0];
    Dish* held = h >= 0 ? Item(h) : nullptr;
    if (target >= 1000) {
        const size_t spot = static_cast<size_t>(target - 1000);
        if (spot < floorSpots.size() && !held && floorItems[spot] >= 0) {
            MoveDish(floorItems[spot], {ItemPlace::Chef, static_cast<int16_t>(chef.seat), -1});
            Emit(EvPickup, PackPoint(chef.position), 0, 0);
        } else {
            text = "nothing to pick up";
        }
        return;
    }
    if (target < 0 || static_cast<size_t>(target) >= stations.size()) {
        text = "nothing in reach";
        return;
    }
    Station& s = stations[target];
    if (IsStationStopped(s)) {
        text = "Machine stopped - check the incident";
        return;
    }
    const StationDef& def = DefOf(s);
    const uint64_t at = PackPoint(s.position);
    const ItemPlace inHand{ItemPlace::Chef, static_cast<int16_t>(chef.seat), -1};
    switch (static_cast<StationKind>(s.kind)) {
    case StationKind::Supply: {
        if (held) {
            text = "hands full";
            return;
        }
        Dish& d = CreateDish(def.container, def.size != 0 ? 1 : 0);
        // A supply with no component hands out a bare container. If a pickup-only recipe uses that
        // container, the dish counts as finished at once and can go straight to service; the first
        // such recipe in data order wins.
        if (def.component < 0) {
            for (size_t r = 0; r < data->recipes.size(); ++r) {
                const RecipeDef& rec = data->recipes[r];
                if (rec.pickupOnly && rec.container == def.container) {
                    d.recipe = static_cast<int32_t>(r);
                    d.finished = 1;
                    break;
                }
            }
        } else {
            d.AddCount(def.component, 1);
        }
        // CreateDish gives the dish no location, so this move is what links it to the chef's hand.
        MoveDish(d.id, inHand);
        Emit(EvPickup, at, 0, 0);
        return;
    }
    case StationKind::Oven: {
        // States 4 and 5 both still contain the dish, so a chef with empty hands can take it out
        // in either, and the oven returns to empty.
        if (!held && s.held >= 0 && (s.state == 4 || s.state == 5)) {
            MoveDish(s.held, inHand);
            s.held = -1;
            s.state = 0;
            Emit(EvPickup, at, 0, 0);
            return;
        }
        // The oven takes a whole dish, and only when its contents already match an oven recipe.
        // Burnt or finished dishes and loose ingredients without a container are turned away.
        if (held && !held->finished && !held->burnt && held->container >= 0 && s.held < 0 &&
            MatchRecipe(*held, nullptr, true) >= 0) {
            MoveDish(h, {ItemPlace::Inside, static_cast<int16_t>(s.id), -1});
            s.held = h;
            s.state = 2;
            // Seconds become ticks, with 0.5 added to round to nearest. A 10 second cook with a
            // factor of 0.75 gives 900 ticks.
            s.deadline = tick + static_cast<int64_t>(CookTimeFactor(s) * def.cook * 120.0f + 0.5f);
            Emit(EvCookStart, at, s.id, 0);
            return;
        }
        if (s.held >= 0) {
            text = def.name + " is busy";
            return;
        }
        // An empty oven that did not accept the dish continues into the shared pot rules, which
        // supply the refusal text or load a loose ingredient.
        [[fallthrough]];
    }
    case StationKind::Pot:
    case StationKind::Fryer:
    case StationKind::Drinks: {
        if (!held) {
            text = "pot needs a refill or a dish";
            return;
        }
        if (held->finished) {
            text = "dish is finished";
            return;
        }
        // A held item with no container is raw stock for loading the station; one with a container
        // is a dish to be filled from it. A station without a component can do neither, so it also
        // ends in the refusal below.
        if (held->container < 0 || s.component < 0) {
            if (s.component < 0 || held->CountOf(s.component) <= 0) {
                text = "wrong component";
                return;
            }
            // Only an empty station can be loaded. Loading over a batch would lose its remaining
            // portions.
            if (s.state != 0) {
                text = def.name + " already loaded";
                return;
            }
            DestroyDish(h);
            chef.hands[0] = -1;
            s.state = 1;
            s.progress = 0;
            // Records how long the loading work takes by default, without upgrades. With 4 seconds
            // of manual work this is 480 ticks, while the sharp knife cuts the hands-on batch
            // below to 336.
            s.loadTicks = static_cast<int32_t>((def.manual > 0 ? def.manual : def.start) * 120.0f + 0.5f);
            s.batchKind = 0;
            s.cueChef = -1;
            if (def.manual > 0) {
                const float f = HasUpgrade("sharp_knife") ? 0.7f : 1.0f;
                if (TryHandsOnBatch(s, chef, static_cast<int64_t>(f * def.manual * 120.0f + 0.5f))) {
                    s.state = 2;
                    // When the hands-on batch takes over, the latch keeps a work button that is
                    // already down from starting ordinary work on the same load.
                    chef.workLatch = 1;
                }
            }
            Emit(EvPutDown, at, 0, 0);
            return;
        }
        int32_t most = 0;
        const std::string& comp = data->components[s.component].name;
        if (!CanAddToDish(*held, s.component, &most)) {
            // Separates two refusals. If some recipe for this dish takes the component but its
            // limit is reached, the text says enough; if most is 0, none takes it. The Serving
            // Board hint appears only when the contents already match a recipe without modifiers.
            if (most > 0 && held->CountOf(s.component) >= most) {
                uint32_t bits = 0;
                const bool plain = MatchRecipe(*held, &bits, false) >= 0 && bits == 0;
                text = "Enough " + comp + (plain ? ". Finish it at the Serving Board." : ". Check the recipe book.");
            } else {
                text = comp + " doesn't go in this dish.";
            }
            return;
        }
        // Portions can be taken in state 3 and also in state 4. Taking the last one returns the
        // station to empty, ready for loading.
        if ((s.state == 3 || s.state == 4) && s.portions > 0) {
            held->AddCount(s.component, 1);
            if (--s.portions == 0) s.state = 0;
            Emit(EvPortion, at, 0, 0);
        } else if (s.state == 3 || s.state == 4) {
            text = def.name + " is empty";
        } else {
            text = def.name + " not ready";
        }
        return;
    }
    case StationKind::Prep:
        text = "hold Work to prepare";
        return;
    case StationKind::Assembly:
        text = held ? "hold Work to prepare" : "bring a dish here";
        return;
    case StationKind::Service: {
        if (!held) {
            text = "nothing to serve";
            return;
        }
        const int32_t who = ServeTarget(*held);
        Customer* c = who >= 0 ? CustomerById(who) : nullptr;
        if (!c) {
            text = held->finished ? "No matching order yet - keep this dish" : "Hold E / A at the Serving Board to finish";
            // A dish an order waits for but for its box: say so, since another hold at the
            // board boxes or unboxes it.
            if (held->finished) {
                // The box flag is flipped on a copy, so asking whether the other packaging would
                // match does not change the dish in hand.
                Dish other = *held;
                other.boxed = held->boxed ? 0 : 1;
                if (ServeTarget(other) >= 0)
                    text = held->boxed ? "This order is not boxed - hold E / A at the Serving Board to unbox it"
                                       : "This order is boxed - hold E / A at the Serving Board to box it";
            }
            return;
        }
        chef.ticket = c->id;
        for (OrderLine& line : c->lines) {
            // All four properties must agree, and only the first unserved match is marked. A guest
            // with two identical lines therefore needs two dishes.
            if (!line.served && line.recipe == held->recipe && line.size == held->size &&
                static_cast<uint32_t>(line.mods) == held->mods && line.packaged == held->boxed) {
                line.served = 1;
                break;
            }
        }
        // This must come after the loop above, which still reads the dish through held. From here
        // on held must not be used.
        DestroyDish(h);
        chef.hands[0] = -1;
        ++chef.serves;
        const bool complete = std::all_of(c->lines.begin(), c->lines.end(), [](const OrderLine& l) { return l.served; });
        float bonus = 0;
        // The patience bonus is given once per guest, on the first dish that leaves the order
        // incomplete. A single-dish order never gets it. A bonus of 7.5 seconds adds 900 ticks,
        // though the status shows +7s because it drops the fraction.
        if (!complete && !c->firstBite) {
            bonus = data->partialPatience + (HasUpgrade("first_bite") ? data->firstBiteExtra : 0.0f);
            c->firstBite = 1;
            c->patienceDeadline += static_cast<int64_t>(bonus * 120.0f + 0.5f);
        }
        // The status is written directly instead of through text, so it lasts 300 ticks and
        // DoAction doesn't treat the serve as a refusal.
        chef.status = "Served to guest #" + std::to_string(c->id);
        if (bonus > 0) chef.status += " / +" + std::to_string(static_cast<int32_t>(bonus)) + "s patience";
        chef.statusUntil = tick + 300;
        if (complete) {
            FinishOrder(*c);
        } else {
            c->state = 2;
            Emit(EvServed, at, c->id, 0);
        }
        return;
    }
    case StationKind::Counter: {
        if (held) {
            // Placing uses the lowest free slot and taking uses the lowest filled one, so a chef
            // gets back the first filled slot, not necessarily the dish put down last.
            for (size_t i = 0; i < s.slots.size(); ++i) {
                if (s.slots[i] < 0) {
                    MoveDish(h, {ItemPlace::Slot, static_cast<int16_t>(s.id), static_cast<int16_t>(i)});
                    Emit(EvPutDown, at, 0, 0);
                    return;
                }
            }
            text = "counter full";
            return;
        }
        for (size_t i = 0; i < s.slots.size(); ++i) {
            if (s.slots[i] >= 0) {
                MoveDish(s.slots[i], inHand);
                Emit(EvPickup, at, 0, 0);
                return;
            }
        }
        text = "counter empty";
        return;
    }
    case StationKind::Trash:
        text = held ? "hold Work to discard" : "nothing to discard";
        return;
    }
}

// During work, drop only cancels the job and the dish stays in hand; a second press is needed to
// put it down.
void Sim::Drop(Chef& chef, std::string& text) {
    if (chef.work != 0) {
        StopWork(chef);
        return;
    }
    const int32_t h = chef.hands[0];
    if (h < 0) return;
    // A targeted counter is tried first. If it has no free slot, the dish goes to the floor
    // instead of being refused.
    if (chef.target >= 0 && static_cast<size_t>(chef.target) < stations.size()) {
        Station& s = stations[chef.target];
        if (s.kind == K(StationKind::Counter)) {
            for (size_t i = 0; i < s.slots.size(); ++i) {
                if (s.slots[i] < 0) {
                    MoveDish(h, {ItemPlace::Slot, static_cast<int16_t>(s.id), static_cast<int16_t>(i)});
                    Emit(EvPutDown, PackPoint(s.position), 0, 0);
                    return;
                }
            }
        }
    }
    // Finds the nearest free floor spot with no distance limit. Squared distances are enough for
    // comparing: offsets (3,4) and (0,6) give 25 and 36, so the first wins. On a tie the lower
    // index stays.
    int32_t best = -1;
    float bestD = 0;
    for (size_t i = 0; i < floorSpots.size(); ++i) {
        if (floorItems[i] >= 0) continue;
        const float dx = floorSpots[i].x - chef.position.x, dy = floorSpots[i].y - chef.position.y;
        const float d = dx * dx + dy * dy;
        if (best < 0 || d < bestD) {
            best = static_cast<int32_t>(i);
            bestD = d;
        }
    }
    if (best < 0) {
        text = "nowhere to put it";
        return;
    }
    MoveDish(h, {ItemPlace::Floor, -1, static_cast<int16_t>(best)});
    Emit(EvPutDown, PackPoint(chef.position), 0, 0);
}

// Runs once per tick of work. The first call picks a job and claims the station, later calls add
// dt to its progress, and the call that reaches WorkSeconds applies the result through FinishWork.
void Sim::Work(Chef& chef, float dt, std::string& text) {
    if (chef.workLatch || toolHolder == chef.seat || machineCarrier == chef.seat) return;
    const bool targetIsStation = chef.target >= 0 && static_cast<size_t>(chef.target) < stations.size();
    const bool workedIsStation = chef.workStation >= 0 && static_cast<size_t>(chef.workStation) < stations.size();
    // The target and the station being worked can differ when the chef has just turned away, so
    // either one being stopped ends the job.
    if ((targetIsStation && IsStationStopped(stations[chef.target])) ||
        (workedIsStation && IsStationStopped(stations[chef.workStation]))) {
        StopWork(chef);
        text = "Machine stopped - check the incident";
        return;
    }
    if (chef.work != 0) {
        // Turning to another target cancels the job, so progress never goes to a station the chef
        // no longer faces.
        if (chef.target != chef.workStation || !workedIsStation) {
            StopWork(chef);
            return;
        }
        Station& s = stations[chef.workStation];
        s.progress += dt;
        if (WorkSeconds(chef, s) <= s.progress) {
            // FinishWork chooses its effect by chef.work, so it has to run before that field is
            // cleared below.
            FinishWork(chef, s);
            chef.workLatch = 1;
            chef.work = 0;
            chef.workStation = -1;
            s.progress = 0;
            s.worker = -1;
        }
        return;
    }
    if (!targetIsStation) return;
    Station& s = stations[chef.target];
    // A station has one worker at a time, since its single progress value can't be shared between
    // two jobs.
    if (s.worker >= 0 && s.worker != chef.seat) {
        text = "another chef is working";
        return;
    }
    const StationDef& def = DefOf(s);
    const Dish* held = chef.hands[0] >= 0 ? Item(chef.hands[0]) : nullptr;
    // Job kinds: 1 is manual work, 2 starts cooking, 3 clears the station, 4 discards, 5 finishes
    // a dish, 6 boxes or unboxes it. 0 means no job, and text then has the reason.
    uint8_t kind = 0;
    switch (static_cast<StationKind>(s.kind)) {
    case StationKind::Pot:
    case StationKind::Fryer:
    case StationKind::Oven:
    case StationKind::Drinks:
        // A loaded station with manual time is worked by hand straight to ready. One without it
        // only needs starting and then cooks against a deadline.
        if (s.state == 1) kind = def.manual > 0 ? 1 : 2;
        else if (s.state == 5) kind = 3;
        else if (s.state == 4 && s.kind == K(StationKind::Fryer) && !held) kind = 1;
        else text = "nothing to do here";
        break;
    case StationKind::Prep:
        if (def.manual > 0) kind = 1;
        else text = "nothing to do here";
        break;
    case StationKind::Assembly:
        if (!held) text = "bring a dish here";
        else if (held->finished) kind = 6;
        else if (MatchRecipe(*held, nullptr, false) >= 0) kind = 5;
        else text = "Contents do not match a recipe. Check Recipes / R, or empty the dish in the bin.";
        break;
    case StationKind::Trash:
        if (held) kind = 4;
        else text = "nothing to discard";
        break;
    default:
        text = "nothing to do here";
        break;
    }
    if (kind == 0) return;
    chef.work = kind;
    chef.workStation = s.id;
    s.worker = chef.seat;
    Emit(EvWorkStart, PackPoint(s.position), 0, 0);
}

// Upgrades and hand use multiply. Finishing a dish takes 0.7 seconds; with the sharp knife and one
// hand it is 0.7 * 0.7 * 0.85, about 0.42 seconds. Clearing and discarding get neither reduction.
float Sim::WorkSeconds(const Chef& chef, const Station& s) const {
    const StationDef& def = DefOf(s);
    float t;
    switch (chef.work) {
    case 2: t = def.start; break;
    case 3: t = def.clear; break;
    case 4: t = data->trashHold; break;
    case 5: t = 0.7f; break;
    case 6: t = 0.5f; break;
    default: t = def.manual; break;
    }
    if ((chef.work == 1 || chef.work == 5 || chef.work == 6) && HasUpgrade("sharp_knife")) t *= 0.7f;
    if (!chef.twoHands && chef.work != 3 && chef.work != 4) t *= 0.85f;
    // The floor keeps a job with zero configured time at a small positive length.
    return std::max(t, 0.01f);
}

void Sim::FinishWork(Chef& chef, Station& s) {
    const uint64_t at = PackPoint(s.position);
    switch (chef.work) {
    case 1:
        // From state 4 the batch goes back to ready with the portions it has left. Only a fresh
        // load in state 1 fills up to maxPortions.
        if (s.state == 4) {
            s.state = 3;
            Emit(EvReady, at, 0, 0);
        } else if (s.state == 1) {
            s.state = 3;
            s.portions = s.maxPortions;
            Emit(EvReady, at, 0, 0);
        }
        break;
    case 2: {
        s.state = 2;
        const int64_t ticks = static_cast<int64_t>(CookTimeFactor(s) * DefOf(s).cook * 120.0f + 0.5f);
        s.deadline = tick + ticks;
        // The result can be ignored here because the state and deadline for ordinary cooking are
        // already set.
        TryHandsOnBatch(s, chef, ticks);
        Emit(EvCookStart, at, 0, 0);
        break;
    }
    case 3:
        s.state = 0;
        s.portions = 0;
        s.progress = 0;
        Emit(EvCleared, at, 0, 0);
        break;
    case 4: {
        const int32_t h = chef.hands[0];
        const Dish* item = h >= 0 ? Item(h) : nullptr;
        if (!item) break;
        int32_t cost = 0;
        // Throwing away an empty, unfinished container is free: no waste count, no lost combo, no
        // cost.
        if (item->finished || !item->contents.empty()) {
            ++waste;
            ++chef.discards;
            combo = 0;
            if (!clockHeld && !data->shift.tutorial && !data->shift.sandbox) {
                // The charge is capped at current revenue so it can't go negative. A cost of 30
                // against revenue of 20 takes 20, and the event reports that amount.
                cost = std::min(WasteCost(*item), revenue);
                revenue -= cost;
            }
        }
        DestroyDish(h);
        chef.hands[0] = -1;
        Emit(EvCleared, at, cost, 0);
        break;
    }
    case 5: {
        Dish* item = chef.hands[0] >= 0 ? Item(chef.hands[0]) : nullptr;
        uint32_t bits = 0;
        // The match is repeated at completion because the start of the job kept only its kind, and
        // the recipe index and modifier bits are needed now. Without a match the dish stays
        // unfinished.
        const int32_t r = item ? MatchRecipe(*item, &bits, false) : -1;
        if (r < 0) break;
        item->recipe = r;
        item->mods |= bits;
        item->finished = 1;
        Emit(EvReady, at, 0, 0);
        break;
    }
    case 6: {
        Dish* item = chef.hands[0] >= 0 ? Item(chef.hands[0]) : nullptr;
        if (!item || !item->finished) break;
        item->boxed = item->boxed ? 0 : 1;
        Emit(EvBoxed, at, item->id, item->boxed);
        break;
    }
    default:
        break;
    }
}

// Upgrade factors for cooking time, where a lower value is faster. They multiply, so a station
// covered by both heat_guard and charcoal_tongs would get 0.8 * 0.75 = 0.6.
float Sim::CookTimeFactor(const Station& s) const {
    float f = 1.0f;
    if (s.kind == K(StationKind::Drinks) && HasUpgrade("fast_kettle")) f = 0.6f;
    if (s.kind == K(StationKind::Fryer) && HasUpgrade("heat_guard")) f *= 0.8f;
    if ((s.kind == K(StationKind::Oven) || DefOf(s).id == "grill_kofta") && HasUpgrade("charcoal_tongs")) f *= 0.75f;
    return f;
}

float Sim::WorkSecondsFor(const Station& s) const { return CookTimeFactor(s) * DefOf(s).cook; }

// Returns a reference to the stored dish, not to the local one, so callers can go on filling it
// in. It is not linked to any holder until MoveDish runs.
Dish& Sim::CreateDish(int32_t container, int32_t size) {
    Dish d;
    d.id = nextItemId++;
    d.container = container;
    d.size = size;
    return items[d.id] = d;
}

// Removes only the item record. Whoever held the id must clear it, as the callers here do with
// hands[0], or the link check fails.
void Sim::DestroyDish(int32_t id) {
    items.erase(id);
}

// Keeps the two sides of a location in step: the dish's place and the holder's id. It unlinks the
// old holder, then links the new one. It does not check whether the destination is occupied, so
// callers must choose an empty one first. An unknown id is ignored.
void Sim::MoveDish(int32_t id, ItemPlace place) {
    Dish* d = Item(id);
    if (!d) return;
    const ItemPlace old = d->place;
    switch (old.kind) {
    case ItemPlace::Chef:
        if (old.holder >= 0 && old.holder < kSeats) {
            Chef& c = chefs[old.holder];
            // The old holder is cleared only if it still names this dish, so a stale place can't
            // wipe out a different item.
            if (c.hands[0] == id) c.hands[0] = -1;
            else if (c.hands[1] == id) c.hands[1] = -1;
        }
        break;
    case ItemPlace::Inside:
        if (old.holder >= 0 && static_cast<size_t>(old.holder) < stations.size() && stations[old.holder].held == id)
            stations[old.holder].held = -1;
        break;
    case ItemPlace::Slot:
        if (old.holder >= 0 && static_cast<size_t>(old.holder) < stations.size()) {
            auto& slots = stations[old.holder].slots;
            if (old.slot >= 0 && static_cast<size_t>(old.slot) < slots.size() && slots[old.slot] == id) slots[old.slot] = -1;
        }
        break;
    case ItemPlace::Floor:
        if (old.slot >= 0 && static_cast<size_t>(old.slot) < floorItems.size() && floorItems[old.slot] == id)
            floorItems[old.slot] = -1;
        break;
    default:
        break;
    }
    d->place = place;
    switch (place.kind) {
    case ItemPlace::Chef:
        if (place.holder >= 0 && place.holder < kSeats) chefs[place.holder].hands[0] = id;
        break;
    case ItemPlace::Inside:
        if (place.holder >= 0 && static_cast<size_t>(place.holder) < stations.size()) stations[place.holder].held = id;
        break;
    case ItemPlace::Slot:
        if (place.holder >= 0 && static_cast<size_t>(place.holder) < stations.size() && place.slot >= 0 &&
            static_cast<size_t>(place.slot) < stations[place.holder].slots.size())
            stations[place.holder].slots[place.slot] = id;
        break;
    case ItemPlace::Floor:
        if (place.slot >= 0 && static_cast<size_t>(place.slot) < floorItems.size()) floorItems[place.slot] = id;
        break;
    default:
        break;
    }
}

// Verifies that links agree in both directions: each placed dish must be named by its holder, and
// each id in a hand must name an existing dish that points back to that seat.
bool Sim::CheckItemLinks() const {
    // Someone carrying a machine must be an active chef with empty hands, must have a machine
    // station recorded, and can't also hold the tool.
    if (machineCarrier >= 0) {
        if (machineCarrier >= chefCount || !chefs[machineCarrier].HandsEmpty() || machineStation < 0 ||
            machineCarrier == toolHolder)
            return false;
    }
    for (const auto& [id, d] : items) {
        const ItemPlace& p = d.place;
        switch (p.kind) {
        case ItemPlace::Chef:
            if (p.holder < 0 || p.holder >= chefCount) return false;
            if (chefs[p.holder].hands[0] != id && chefs[p.holder].hands[1] != id) return false;
            break;
        case ItemPlace::Inside:
            if (p.holder < 0 || static_cast<size_t>(p.holder) >= stations.size() || stations[p.holder].held != id)
                return false;
            break;
        case ItemPlace::Slot:
            if (p.holder < 0 || static_cast<size_t>(p.holder) >= stations.size() || p.slot < 0 ||
                static_cast<size_t>(p.slot) >= stations[p.holder].slots.size() || stations[p.holder].slots[p.slot] != id)
                return false;
            break;
        case ItemPlace::Floor:
            if (p.slot < 0 || static_cast<size_t>(p.slot) >= floorItems.size() || floorItems[p.slot] != id) return false;
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < kSeats; ++i) {
        const Chef& c = chefs[i];
        if (c.hands[0] >= 0) {
            const Dish* d = Item(c.hands[0]);
            if (!d || d->place.kind != ItemPlace::Chef || d->place.holder != i) return false;
        }
        if (c.hands[1] >= 0) {
            const Dish* d = Item(c.hands[1]);
            // A second-hand item must be a different dish from the first and is allowed only while
            // twoHands is set.
            if (c.hands[1] == c.hands[0] || !d || d->place.kind != ItemPlace::Chef || d->place.holder != i ||
                !c.twoHands)
                return false;
        }
    }
    return true;
}

// Returns the index of the first recipe in data order whose contents fit exactly, or -1. With
// ovenOnly it asks whether a dish may go into the oven; without it, whether the dish can be
// finished. outBits is written only on success, so callers set it to 0 first.
int32_t Sim::MatchRecipe(const Dish& item, uint32_t* outBits, bool ovenOnly) const {
    if (item.burnt || !data) return -1;
    for (size_t ri = 0; ri < data->recipes.size(); ++ri) {
        const RecipeDef& r = data->recipes[ri];
        if (r.pickupOnly || !r.finishable) continue;
        if (ContainerFor(r, item.size) != item.container) continue;
        // An oven recipe matches in the ovenOnly pass before cooking, but in the normal pass only
        // once the dish is cooked. Recipes that need no oven never match in the ovenOnly pass.
        if (ovenOnly ? !r.oven : (r.oven && !item.cooked)) continue;
        std::vector<const ModifierDef*> mods;
        for (int32_t m : r.mods) {
            if (m < 0 || static_cast<size_t>(m) >= data->modifiers.size()) continue;
            const ModifierDef& md = data->modifiers[m];
            // Modifiers that don't change the contents can't be recognised from them, so they are
            // left out. The limit of 8 keeps the subsets below at 256 or fewer.
            if (md.component >= 0 && md.delta != 0 && mods.size() < 8) mods.push_back(&md);
        }
        const uint32_t subsets = 1u << mods.size();
        // Mask 0 comes first, so a recipe's plain form is preferred over its modified forms. At
        // most two modifiers may combine, which with 8 leaves 1 + 8 + 28 = 37 subsets to compare.
        for (uint32_t mask = 0; mask < subsets; ++mask) {
            if (std::popcount(mask) > 2) continue;
            std::vector<NeedEntry> expected = NeedFor(r, item.size);
            uint32_t bits = 0;
            bool ok = true;
            for (size_t i = 0; i < mods.size() && ok; ++i) {
                if (!(mask & (1u << i))) continue;
                const ModifierDef& md = *mods[i];
                // Masking with 31 keeps the shift within the 32-bit width, where a larger shift
                // would be undefined.
                bits |= 1u << (static_cast<uint32_t>(md.bit) & 31);
                auto it = std::find_if(expected.begin(), expected.end(),
                                       [&](const NeedEntry& e) { return e.component == md.component; });
                // A modifier adjusts an ingredient already listed or adds a new one. Removing
                // something the recipe lacks rules the subset out.
                if (it != expected.end()) it->count = static_cast<int16_t>(it->count + md.delta);
                else if (md.delta >= 1) expected.push_back({static_cast<int16_t>(md.component), static_cast<int16_t>(md.delta)});
                else ok = false;
            }
            if (!ok) continue;
            // An ingredient reduced to nothing must be absent from the dish, not present with
            // count 0. A need of 1 with a delta of -1 drops its entry.
            expected.erase(std::remove_if(expected.begin(), expected.end(), [](const NeedEntry& e) { return e.count <= 0; }),
                           expected.end());
            // Equal sizes, plus each expected component found exactly once with the right count,
            // leave no room for extra ingredients.
            if (item.contents.size() != expected.size()) continue;
            bool same = true;
            for (const NeedEntry& e : expected) {
                int found = 0;
                int32_t count = 0;
                for (const Dish::Piece& p : item.contents)
                    if (p.component == e.component) {
                        ++found;
                        count = p.count;
                    }
                if (found != 1 || count != e.count) {
                    same = false;
                    break;
                }
            }
            if (!same) continue;
            if (outBits) *outBits = bits;
            return static_cast<int32_t>(ri);
        }
    }
    return -1;
}

// Asks whether one more unit of c could still lead to some recipe for this container and size.
// most receives the highest allowance among the recipes still possible, which lets the caller tell
// a full dish from a wrong ingredient.
bool Sim::CanAddToDish(const Dish& item, int32_t c, int32_t* most) const {
    if (most) *most = 0;
    bool can = false;
    for (const RecipeDef& r : data->recipes) {
        if (r.pickupOnly || !r.finishable || ContainerFor(r, item.size) != item.container) continue;
        const auto& need = NeedFor(r, item.size);
        // The upper limit for a component is the base need plus every positive modifier for it. A
        // need of 2 with a +1 modifier allows 3, so a dish holding 2 can take another and one
        // holding 3 can't.
        auto allowance = [&](int32_t comp) {
            int32_t a = 0;
            for (const NeedEntry& e : need)
                if (e.component == comp) a += e.count;
            for (int32_t m : r.mods) {
                if (m < 0 || static_cast<size_t>(m) >= data->modifiers.size()) continue;
                const ModifierDef& md = data->modifiers[m];
                if (md.component == comp && md.delta > 0) a += md.delta;
            }
            return a;
        };
        bool usable = true;
        for (const Dish::Piece& p : item.contents) {
            // The component being added is judged separately below. Skipping it here lets most be
            // reported even when the dish is already at or over the limit for it.
            if (p.component == c) continue;
            if (item.CountOf(p.component) > allowance(p.component)) {
                usable = false;
                break;
            }
        }
        if (!usable) continue;
        const int32_t a = allowance(c);
        if (most) *most = std::max(*most, a);
        if (a > item.CountOf(c)) can = true;
    }
    return can;
}

}  // namespace Tamsek
