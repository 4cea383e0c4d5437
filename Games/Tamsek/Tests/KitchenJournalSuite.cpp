// The kitchen fixtures' input journal, order bubbles, counter queues and their routes, guest
// looks and the tutorial.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Engine/Online/ByteCodec.h"
#include "Games/Tamsek/Data/KitchenGeometry.h"
#include "Games/Tamsek/Menus/KitchenLabels.h"
#include "Games/Tamsek/UI/Labels.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Seats.h"
#include "Games/Tamsek/Tests/KitchenJournal.h"
#include "Games/Tamsek/Tests/KitchenStaging.h"

namespace Tamsek::Tests {

// Each tick pushes the local input, sends a packet on every fourth tick, delivers the packets that
// are due, handles acknowledgements, and then feeds one received frame to the simulation. Nothing
// is random, so each run meets the same losses and delays.
void RunJournal(Sim& sim, const DataSet& data, JournalRun& run, bool acknowledge) {
    struct Flight {
        // The tick on which the packet arrives, not the one on which it was sent.
        int64_t tick;
        std::vector<uint8_t> bytes;
    };
    struct Ack {
        int64_t tick;
        // The last accepted number at the moment of sending, which may be out of date when it
        // arrives.
        uint32_t number;
    };
    const int assembly = FindStation(sim, data, "assembly");
    if (assembly >= 0) {
        PlaceChefAtStation(sim, 0, assembly);
        sim.chefs[0].facing = sim.stations[static_cast<size_t>(assembly)].facing + 3.14159265f;
        sim.chefs[0].target = assembly;
    }
    Dish& cup = sim.CreateDish(IndexOf(data.containerIndex, "cup"), 0);
    cup.AddCount(IndexOf(data.componentIndex, "tea"), 1);
    const int32_t id = cup.id;
    sim.MoveDish(id, ItemPlace{ItemPlace::Chef, 0, 0});

    std::vector<Flight> packets;
    std::vector<Ack> acks;
    int k = 0, r = 0;
    bool heldBefore = false;
    for (int64_t j = 0; j < 840; ++j) {
        InputFrame local;
        // The three holds cover ticks 0 to 179, 181 to 419 and 421 to 649, with a tap on the first
        // tick of each. The single idle ticks 180 and 420 are the releases that separate the jobs.
        // The 190 idle ticks from 650 onwards give retries time to drain.
        local.work = (j <= 179 || (j >= 181 && j <= 419) || (j >= 421 && j <= 649)) ? 1 : 0;
        local.interact = (j == 0 || j == 181 || j == 421) ? 1 : 0;
        // Push stands on the left so that it still runs after an earlier refusal.
        run.allPushed = run.sender.Push(local) && run.allPushed;
        if (j % 4 == 0) {
            ++k;
            std::vector<uint8_t> bytes;
            Vorn::Net::ByteWriter w(bytes);
            run.sender.Write(w);
            // Advances for lost packets too, so the delays don't depend on which ones get through.
            r += 7;
            // Drops packets 1, 5, 9 and so on. The very first is among them, so the tap of tick 0
            // can only arrive through a later packet that repeats it.
            if (k % 4 != 1) {
                // Delays run from 18 to 30 ticks. Packet 3 leaves at tick 8 with r = 21 and
                // arrives at 34, while packet 4 leaves at tick 12 with r = 28 and arrives at 32,
                // overtaking it.
                const int64_t at = (r % 13) + j + 18;
                packets.push_back({at, bytes});
                // The duplicate comes three ticks later, and only for packets that were not
                // dropped: packet 5 is lost, packet 10 arrives twice.
                if (k % 5 == 0) packets.push_back({at + 3, bytes});
            }
        }
        // The index moves on only when a packet is kept, because erasing shifts the next one into
        // the same place.
        for (size_t i = 0; i < packets.size();) {
            if (packets[i].tick > j) {
                ++i;
                continue;
            }
            Vorn::Net::ByteReader in(packets[i].bytes);
            // The packet opens with a plain input frame. It is read only to step past it, as the
            // numbered edges follow.
            Wire::ReadInputFrame(in);
            const uint8_t n = in.ReadU8();
            for (uint8_t e = 0; e < n && in.Ok(); ++e) {
                const uint32_t number = in.ReadU32();
                const InputFrame frame = Wire::ReadInputFrame(in);
                // Checked again after reading, so an edge cut short by the end of the packet is
                // not accepted.
                if (in.Ok()) run.receiver.Accept(number, frame);
            }
            packets.erase(packets.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Two of every three acknowledgements get through: those of ticks 8 and 16 arrive at 20
        // and 28, while that of tick 24 is never sent.
        if (acknowledge && j % 8 == 0 && j % 24 != 0) acks.push_back({j + 12, run.receiver.LastAccepted()});
        for (size_t i = 0; i < acks.size();) {
            if (acks[i].tick > j) {
                ++i;
                continue;
            }
            run.sender.Acknowledge(acks[i].number);
            acks.erase(acks.begin() + static_cast<std::ptrdiff_t>(i));
        }
        std::array<InputFrame, kSeats> frames{};
        frames[0] = run.receiver.Next(InputFrame{});
        // Without movement the chef stays at the board, so the run tests only taps and holds.
        frames[0].moveX = frames[0].moveZ = 0;
        run.taps += frames[0].interact ? 1 : 0;
        const bool held = frames[0].work != 0;
        // Counts the step from held to not held as the simulation sees it, after the link has done
        // its worst.
        if (heldBefore && !held) ++run.releases;
        heldBefore = held;
        sim.Tick(frames);
        const Dish* dish = sim.Item(id);
        // Sampled late in the first hold, with the dish finished but not yet boxed. Tick 410 does
        // the same for the second hold.
        if (j == 170) run.finishedAt170 = dish && dish->finished && !dish->boxed;
        if (j == 410) run.boxedAt410 = dish && dish->boxed;
    }
    const Dish* dish = sim.Item(id);
    // A missing dish counts as boxed, so losing it fails the final check.
    run.boxedAtEnd = !dish || dish->boxed;
}

namespace {

// Runs the whole link once with acknowledgements, then tests the receiver and the sender on their
// own.
void Journal(const DataSet& data, Check check) {
    auto sim = MakeSim(data, 1);
    JournalRun run;
    RunJournal(*sim, data, run);
    check(run.allPushed, "bounded action journal accepts normal lagged input");
    check(run.finishedAt170 && run.boxedAt410 && !run.boxedAtEnd,
          "lagged board finishes, boxes and unboxes only after separate holds");
    check(run.taps == 3 && run.releases == 3 && !sim->chefs[0].workLatch,
          "loss/reorder/duplicates preserve all releases and execute each tap once");
    check(run.sender.Pending().empty() && run.receiver.Queued() == 0 && sim->CheckItemLinks(),
          "acknowledgments drain retries with valid dish ownership");

    InputFrame tap;
    tap.interact = 1;
    InputEdgeReceiver receiver;
    // Number 2 comes before number 1, so it can't be accepted yet and the last accepted number
    // stays 0.
    receiver.Accept(2, tap);
    check(receiver.LastAccepted() == 0, "out-of-order action cannot skip an unreceived release");
    receiver.Accept(1, InputFrame{});
    receiver.Accept(2, tap);
    receiver.Accept(2, tap);
    // The three calls run from left to right: a gets the release, b the tap, and c the idle
    // fallback, because the second copy of number 2 was ignored.
    const InputFrame a = receiver.Next(InputFrame{}), b = receiver.Next(InputFrame{}), c = receiver.Next(InputFrame{});
    check(!a.interact && b.interact && !c.interact, "retry recovers a gap without a duplicate tap");
    InputEdgeQueue sender;
    bool all = true;
    // Each tap is queued as its own edge even though the frames are identical. With no
    // acknowledgement the queue fills at 128 and refuses the next push.
    for (int i = 0; i < 128; ++i) all = sender.Push(tap) && all;
    const bool refused = !sender.Push(tap);
    check(all && refused && sender.Pending().size() == 128, "unacknowledged input memory is bounded and fails visibly");
}

void Bubbles(Check check) {
    Customer guest;
    OrderLine plain;
    OrderLine served;
    served.recipe = 1;
    served.served = 1;
    OrderLine large;
    large.size = 1;
    large.packaged = 1;
    // The two plain lines merge into one group with count 2, the served line drops out, and the
    // large packaged one forms the second group.
    guest.lines = {plain, plain, served, large};
    const std::vector<TicketEntry> groups = CustomerBubbleGroups(guest);
    check(groups.size() == 2 && groups[0].count == 2 && groups[1].packaged && groups[1].size == 1,
          "customer bubbles group exact requests and omit served items");
    for (OrderLine& l : guest.lines) l.served = 1;
    check(CustomerBubbleGroups(guest).empty(), "completed customer orders have no stale food icons");
    std::vector<UI::DesignRect> placed;
    bool apart = true;
    for (int i = 0; i < 8; ++i) {
        const UI::DesignRect rect =
            UI::PlaceLabel(400 + 36.0f * static_cast<float>(i), 180 - 18.0f * static_cast<float>(i), 167, 58, placed);
        for (const UI::DesignRect& earlier : placed) apart = apart && !UI::RectsOverlap(rect, earlier);
        placed.push_back(rect);
    }
    check(apart, "busy customer bubbles do not cover one another");
}

float Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The first part works without ticking the simulation, so walkers marked as leaving stay in the
// list and can be counted.
void QueuesAndLooks(const DataSet& data, Check check) {
    auto sim = MakeSim(data, 1);
    sim->profile.maxOrders = 4;
    const int32_t first = data.shift.customerTypes.empty() ? 0 : data.shift.customerTypes[0];
    sim->AdmitCustomer(first);
    sim->AdmitCustomer(first);
    // Sets the state of the walker and of its customer together. Progress 1 is the place in the
    // queue and 0 the street exit.
    auto leave = [&](Sim::WalkState& w, float progress) {
        w.state = 2;
        w.progress = progress;
        if (Customer* c = sim->CustomerById(w.customer)) c->state = 3;
    };
    const bool two = sim->walkers.size() == 2;
    const int32_t slot = two ? sim->walkers[0].slot : -1;
    // At progress 0 the guest has reached the exit, so the slot is free although the walker is
    // still listed.
    if (two) leave(sim->walkers[0], 0);
    sim->AdmitCustomer(first);
    check(two && sim->walkers.size() == 3 && sim->walkers.back().slot == slot, "new customer reuses a vacated queue slot");
    // The newest guest is only halfway out, so the next one must not be given that slot.
    if (!sim->walkers.empty()) leave(sim->walkers.back(), 0.5f);
    sim->AdmitCustomer(first);
    check(sim->walkers.size() == 4 && sim->walkers.back().slot != slot,
          "departing customers retain their place until they reach the street exit");

    for (const auto& [id, kitchen] : data.kitchens) {
        bool ok = true;
        std::vector<Point> ends;
        for (int32_t s = 0; s <= 5; ++s) {
            Sim::WalkState w;
            w.slot = s;
            w.progress = 1;
            const Point end = GuestPathPoint(kitchen, w);
            // Each queue place must lie at least 1.4 from all the earlier ones of the same
            // kitchen.
            for (const Point e : ends) ok = ok && Distance(end, e) >= 1.4f;
            ends.push_back(end);
            for (int j = 0; j <= 40; ++j) {
                w.progress = static_cast<float>(j) / 40.0f;
                const Point p = GuestPathPoint(kitchen, w);
                // Being 0.65 beyond either the x0 or the y0 edge is enough to count as outside. It
                // is tested at 41 points along each route.
                ok = ok && (p.x < kitchen.x0 - 0.65f || p.y < kitchen.y0 - 0.65f);
            }
        }
        check(ok, id + " has spaced queues with entirely exterior arrival/departure routes");
    }

    // Kept to show at the end that working out a look draws nothing from the gameplay random
    // state.
    const uint64_t r0 = sim->customerRng;
    const int32_t regular = IndexOf(data.customerIndex, "regular");
    std::set<int32_t> variants, skins;
    for (int32_t guest = 1; guest <= 18; ++guest) {
        Sim::WalkState w;
        w.customer = guest;
        w.kind = regular;
        // An unknown guest type falls back to entry 0 to keep the index valid, and the check below
        // then fails on its first condition.
        const CustomerDef& def = data.customers[static_cast<size_t>(std::max(regular, 0))];
        const GuestLook a = GuestAppearance(GuestOf(w), def), b = GuestAppearance(GuestOf(w), def);
        check(regular >= 0 && a.variant == b.variant && a.body.r == b.body.r && a.body.g == b.body.g &&
                  a.body.b == b.body.b && a.style == b.style,
              "customer appearance is stable across frames and peers");
        variants.insert(a.variant);
        skins.insert(a.style);
    }
    check(variants.size() > 3 && skins.size() > 3 && sim->customerRng == r0,
          "regular guests vary in silhouette and skin without consuming gameplay randomness");

    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::Write(w, *sim);
    auto copy = MakeSim(data, 1);
    Vorn::Net::ByteReader r(bytes);
    KitchenSnapshot::Read(r, *copy);
    // Equal sizes are required before the loop, which uses one index for both lists and stops at
    // the first difference.
    bool same = r.Ok() && copy->walkers.size() == sim->walkers.size();
    for (size_t i = 0; same && i < sim->walkers.size(); ++i) {
        const Point a = GuestPathPoint(sim->Layout(), sim->walkers[i]), b = GuestPathPoint(copy->Layout(), copy->walkers[i]);
        const int32_t kind = sim->walkers[i].kind;
        const CustomerDef& def = data.customers[static_cast<size_t>(std::clamp<int32_t>(kind, 0, int32_t(data.customers.size()) - 1))];
        // Positions are compared exactly, so the snapshot has to carry the walkers' values without
        // rounding that would show in their path.
        same = a.x == b.x && a.y == b.y &&
               GuestAppearance(GuestOf(sim->walkers[i]), def).variant == GuestAppearance(GuestOf(copy->walkers[i]), def).variant;
    }
    check(same, "both customer streets and outfit identities survive the existing multiplayer snapshot");
}

// Loads its own data set for the tutorial shift, so the shared one is not touched.
void Tutorial(const Vorn::Games::GameSpec& spec, Check check) {
    DataSet data;
    DataSet::Load(data, spec, "shifts/tutorial.lua");
    auto sim = MakeSim(data, 1);
    RunIdleTicks(*sim, 21600);
    check(!sim->finished && sim->hearts == data.hearts && sim->walkouts == 0 && sim->WaitingCount() == 1,
          "tutorial waits for the learner without timing out");
    check(sim->tutorialStep == 0, "tutorial advances only after the requested action");
    // Jumps to step 8 with one guest served and runs the lesson logic directly, instead of playing
    // through the steps before it.
    sim->tutorialStep = 8;
    sim->served = 1;
    sim->TickLessons();
    check(sim->finished && sim->result.passed && sim->result.earned == 0 && sim->result.stars == 0,
          "tutorial finishes without campaign rewards");
}

}  // namespace

void KitchenJournal(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    Journal(data, check);
    Bubbles(check);
    QueuesAndLooks(data, check);
    Tutorial(spec, check);
}

}  // namespace Tamsek::Tests
