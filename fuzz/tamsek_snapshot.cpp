// Kitchen snapshots, events and the Welcome and Roster packets read from hostile bytes into a Sim
// of the shipped endless shift. A snapshot that reads must leave nothing dangling: every index it
// carries is checked again here and the kitchen is ticked once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Room/Packets.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

using namespace Tamsek;

namespace {

// Builds the started shift once, on the first call, and hands out the same one afterwards, since
// loading the data set for each input would be slow. Neither the Sim nor its DataSet is freed, so
// the data that CheckKitchen reaches through a copy stays alive between runs.
const Sim& Base() {
    static Sim* sim = [] {
        // Without the rules file: the tick runs the built-in rules and no Lua state outlives a run.
        auto* data = new DataSet(Testing::Shipped("endless"));
        data->ruleSet.reset();
        auto* s = new Sim();
        s->StartShift(*data, 8, {}, 5, nullptr);
        return s;
    }();
    return *sim;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Two kinds of reference are checked: positions in the data set's lists, compared with the list
// size, and item ids, which are looked up through Item(). Where -1 is let through it stands for
// none.
void CheckKitchen(const Sim& s) {
    const DataSet& d = *s.data;
    Check(s.CheckItemLinks());
    Check(s.floorItems.size() == s.floorSpots.size());
    Check(s.chefCount >= 1 && s.chefCount <= kSeats);
    for (const Station& t : s.stations) {
        // A station always needs a definition, so -1 fails here, while its component may be
        // absent. With 5 components, -1 to 4 pass and 5 traps.
        Check(t.def >= 0 && static_cast<size_t>(t.def) < d.stations.size());
        Check(t.component >= -1 && t.component < static_cast<int32_t>(d.components.size()));
        for (int32_t id : t.slots) Check(id == -1 || s.Item(id));
        Check(t.held == -1 || s.Item(t.held));
    }
    for (const auto& [id, item] : s.items) {
        Check(item.container >= -1 && item.container < static_cast<int32_t>(d.containers.size()));
        Check(item.recipe >= -1 && item.recipe < static_cast<int32_t>(d.recipes.size()));
        // Contents and order lines have no "none" value: an empty dish has no pieces, rather than
        // a piece with -1.
        for (const Dish::Piece& p : item.contents)
            Check(p.component >= 0 && p.component < static_cast<int32_t>(d.components.size()));
    }
    for (const Customer& c : s.customers) {
        Check(c.kind >= -1 && c.kind < static_cast<int32_t>(d.customers.size()));
        for (const OrderLine& l : c.lines) Check(l.recipe >= 0 && static_cast<size_t>(l.recipe) < d.recipes.size());
    }
    for (const Chef& c : s.chefs) {
        Check(c.hands[0] == -1 || s.Item(c.hands[0]));
        Check(c.hands[1] == -1 || s.Item(c.hands[1]));
    }
    for (int32_t u : s.ownedUpgrades) Check(u >= 0 && static_cast<size_t>(u) < d.upgrades.size());
    for (const WaveRunner& w : s.waveRunners) Check(w.wave >= 0 && static_cast<size_t>(w.wave) < d.shift.waves.size());
    for (const EventRunner& e : s.eventRunners)
        Check(e.event >= 0 && static_cast<size_t>(e.event) < d.shift.events.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    // Each run works on its own copy, so nothing read or ticked here reaches the shared base or
    // the next input.
    Sim sim = Base();
    Vorn::Net::ByteReader r(bytes);
    // Taken before the read, so that the failure branch can show that a refused snapshot left the
    // hashed state unchanged.
    const uint32_t before = KitchenSnapshot::Hash(sim);
    if (KitchenSnapshot::Read(r, sim)) {
        CheckKitchen(sim);
        // Events are read from where the snapshot ended in the same bytes. Their result is not
        // tested: even after a failed read, the events held must have known kinds and the kitchen
        // must still tick.
        KitchenSnapshot::ReadEvents(r, sim);
        for (const SimEvent& e : sim.events) Check(e.kind <= EvBoxed);
        KitchenSnapshot::Hash(sim);
        std::array<InputFrame, kSeats> frames{};
        sim.Tick(frames);
    } else {
        Check(!r.Ok());
        Check(KitchenSnapshot::Hash(sim) == before);
    }

    bool ok = false;
    const Wire::WelcomePacket welcome = Wire::WelcomePacket::Read(bytes, ok);
    // The packet readers start again from the first byte, apart from the snapshot reader.
    // Welcome's limits are promised only once both ok and IsValid() hold; a seat equal to
    // chefCount is already out of range.
    if (ok && welcome.IsValid()) Check(welcome.seat < welcome.chefCount && welcome.shiftPath.size() <= 96);
    if (auto roster = Wire::RosterPacket::Read(bytes))
        for (const auto& seat : roster->seats) Check(seat.name.size() <= 32 && Wire::IsValidLook(seat.look));
    return 0;
}
