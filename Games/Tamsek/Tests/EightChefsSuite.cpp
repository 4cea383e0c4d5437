// Every campaign day and the endless shift with a full crew of eight: party kitchens with walkable
// spawns, the four-chef service balance, eight carried dishes through the snapshot codec, a busy
// snapshot inside one datagram once compressed, and compressed state that must be refused.
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Online/ByteCodec.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Room/Wire.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace {

constexpr size_t kPayloadBudget = 8192;

void PartyStart(const Vorn::Games::GameSpec& spec, const std::string& id, Check check) {
    DataSet data;
    DataSet::Load(data, spec, "shifts/" + id + ".lua");
    Sim sim;
    sim.StartShift(data, 8, {}, 912, nullptr);

    bool spawns = sim.Layout().id == data.shift.restaurant + "_party";
    const float r = data.chefRadius;
    for (int i = 0; i < 8; ++i) {
        const Point p = sim.chefs[size_t(i)].position;
        const Point pushed = sim.MoveWithCollision(p, r);
        spawns = spawns && std::fabs(pushed.x - p.x) < 1e-4f && std::fabs(pushed.y - p.y) < 1e-4f;
        for (int j = 0; j < i; ++j) {
            const Point q = sim.chefs[size_t(j)].position;
            spawns = spawns && std::hypot(p.x - q.x, p.y - q.y) > 2 * r;
        }
    }
    check(spawns, "all campaign/endless eight-chef starts have distinct walkable spawns in party kitchens");
    const ShiftProfile& four = data.shift.profiles[4];
    check(sim.profile.maxOrders == four.maxOrders && sim.profile.maxItems == four.maxItems &&
              sim.profile.arrivalScale == four.arrivalScale && sim.profile.patienceScale == four.patienceScale,
          "eight-chef option retains authored four-chef service balance");

    const int container = data.shift.recipes.empty() ? -1 : data.recipes[size_t(data.shift.recipes[0])].container;
    for (int i = 0; i < 8; ++i) {
        Chef& c = sim.chefs[size_t(i)];
        c.name = "Chef " + std::to_string(i + 1);
        c.look[1] = uint8_t(i);
        Dish& d = sim.CreateDish(container, 0);
        sim.MoveDish(d.id, ItemPlace{ItemPlace::Chef, int16_t(i), 0});
    }
    check(sim.CheckItemLinks(), "all eight chefs can own independent carried dishes");

    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::Write(w, sim);
    Sim copy;
    copy.StartShift(data, 8, {}, 912, nullptr);
    Vorn::Net::ByteReader r8(bytes);
    const bool read = KitchenSnapshot::Read(r8, copy) && r8.Ok() && r8.Remaining() == 0;
    check(read && copy.chefCount == 8 && copy.chefs[7].hands[0] == sim.chefs[7].hands[0] && copy.chefs[7].name == "Chef 8" &&
              copy.items.size() == sim.items.size(),
          "all eight chefs and carried items survive the snapshot codec");

    const int kind = data.shift.customerTypes.empty() ? 0 : data.shift.customerTypes[0];
    for (int i = 0; i < 160; ++i) {
        sim.AdmitCustomer(kind);
        if (!sim.customers.empty()) sim.customers.back().state = 3;
    }
    std::vector<uint8_t> plain = Wire::Begin(Wire::PacketType::Snapshot);
    Vorn::Net::ByteWriter pw(plain);
    KitchenSnapshot::Write(pw, sim);
    const std::vector<uint8_t> packed = Wire::Compress(plain);
    check(packed.size() <= kPayloadBudget,
          "busy eight-chef snapshot including 160 prior orders fits the existing Vornet payload budget");
    std::vector<uint8_t> back = packed;
    check(Wire::Expand(back) && back == plain, "compressed eight-chef snapshot round-trips byte for byte");
}

void RefusedState(Check check) {
    std::vector<uint8_t> oversize = Wire::Begin(Wire::PacketType::Compressed);
    Vorn::Net::ByteWriter w(oversize);
    w.WriteU32(2097152);
    check(!Wire::Expand(oversize), "oversize compressed state is rejected before allocation");
    std::vector<uint8_t> junk = Wire::Begin(Wire::PacketType::Compressed);
    Vorn::Net::ByteWriter j(junk);
    j.WriteU32(8);
    for (int i = 0; i < 8; ++i) j.WriteU8(uint8_t(0xA5 + i));
    check(!Wire::Expand(junk), "malformed compressed state is rejected");
}

}  // namespace

void EightChefs(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    std::vector<std::string> shifts = data.campaign;
    shifts.push_back("endless");
    for (const std::string& id : shifts) PartyStart(spec, id, check);
    RefusedState(check);
}

}  // namespace Tamsek::Tests
