/*
 * Holds the small operations the rest of the simulation builds on: tick conversion, random steps,
 * packing of event payloads, dish contents, chef styles, and the Sim's copying, crew size, waste
 * cost and item lookup. Random draws advance the state passed in, so the order of draws decides
 * the results.
 */
#include "Games/Tamsek/Simulation/Sim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tamsek {

// For example 0.33 s gives 39.6 + 0.5 = 40.1, so 40 ticks.
int64_t SecondsToTicks(float seconds) {
    return static_cast<int64_t>(seconds * 120.0f + 0.5f);
}

// A zero state stays zero and yields only zeros, so a stream needs a nonzero seed.
uint64_t NextRandom(uint64_t& x) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x * 0x2545F4914F6CDD1DULL;
}

// Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1) and never
// rounds up to 1.
float NextRandomFloat(uint64_t& state) {
    return static_cast<float>(NextRandom(state) >> 40) * (1.0f / 16777216.0f);
}

// Copies the raw float bits, x in the low half and y in the high half, so UnpackPoint restores the
// point exactly.
uint64_t PackPoint(Point p) {
    uint32_t x, y;
    std::memcpy(&x, &p.x, 4);
    std::memcpy(&y, &p.y, 4);
    return static_cast<uint64_t>(x) | (static_cast<uint64_t>(y) << 32);
}

Point UnpackPoint(uint64_t payload) {
    const uint32_t x = static_cast<uint32_t>(payload), y = static_cast<uint32_t>(payload >> 32);
    Point p;
    std::memcpy(&p.x, &x, 4);
    std::memcpy(&p.y, &y, 4);
    return p;
}

int32_t Dish::CountOf(int32_t component) const {
    int32_t n = 0;
    for (const Piece& p : contents)
        if (p.component == component) n += p.count;
    return n;
}

// A piece whose count drops to zero stays in the list, so readers must check counts as well as
// presence.
void Dish::AddCount(int32_t component, int32_t n) {
    for (Piece& p : contents) {
        if (p.component == component) {
            p.count = static_cast<int16_t>(p.count + n);
            return;
        }
    }
    contents.push_back({static_cast<int16_t>(component), static_cast<int16_t>(n)});
}

// With mods 5 (binary 101), n = 0 gives 1 and n = 1 gives -1; an n outside 0 to 7 also gives -1.
int32_t ModifierSign(uint8_t mods, int32_t n) {
    return n >= 0 && n < 8 && ((mods >> n) & 1) ? 1 : -1;
}

// Only bits 0, 1, 5 and 6 may be set, the ones UnpackChefStyle reads: 65 passes and 4 does not.
bool IsValidChefStyle(int32_t style) {
    return style >= 0 && (style & ~0x63) == 0;
}

void UnpackChefStyle(int32_t style, Chef& chef) {
    chef.look[3] = static_cast<uint8_t>(style & 3);
    chef.build = (style >> 6) & 1;
    chef.twoHands = (style >> 5) & 1;
}

GuestFields GuestOf(const Sim::WalkState& w) {
    GuestFields g;
    g.id = w.customer;
    g.kind = w.kind;
    g.slot = w.slot;
    g.progress = w.progress;
    g.table = w.table;
    return g;
}

Point GuestPathPoint(const Kitchen& kitchen, const Sim::WalkState& walker) {
    return GuestPathPoint(kitchen, GuestOf(walker));
}

Sim::Sim() { ResetChefs(); }
Sim::~Sim() = default;

Sim::Sim(const Sim& other) : SimState(other) {
    // The base copy leaves layout pointing into the source, where it would dangle once the source
    // is gone. A null or outside layout is kept as copied.
    if (other.layout == &other.kitchen) layout = &kitchen;
}

Sim& Sim::operator=(const Sim& other) {
    if (this == &other) return *this;
    SimState::operator=(other);
    if (other.layout == &other.kitchen) layout = &kitchen;
    return *this;
}

void Sim::ResetChefs() {
    for (Chef& c : chefs) c.Reset();
}

std::unique_ptr<Sim> MakeSim() { return std::make_unique<Sim>(); }

void Sim::Emit(uint8_t kind, uint64_t payload, int32_t a, int32_t b) {
    SimEvent e;
    e.kind = kind;
    e.tick = tick;
    e.payload = payload;
    e.a = a;
    e.b = b;
    events.push_back(e);
}

void Sim::SetCrewSize(int32_t n) {
    crewSize = n <= 0 ? 1 : std::min(n, chefCount);
    // The profile follows the crew size, so changing crewSize directly would leave the old profile
    // in place.
    if (data) profile.Assign(data->shift.profiles[std::clamp(crewSize, 1, 8)]);
}

bool Sim::HasUpgrade(const std::string& id) const {
    if (!data) return false;
    const int32_t index = IndexOf(data->upgradeIndex, id);
    if (index < 0) return false;
    return std::find(ownedUpgrades.begin(), ownedUpgrades.end(), index) != ownedUpgrades.end();
}

// A finished dish costs half its price, at least 1: a price of 9 costs 4. Otherwise an item
// without a container costs 1, and a container costs its piece count held within 1 to 5.
int32_t Sim::WasteCost(const Dish& item) const {
    if (item.finished && item.recipe >= 0 && data && static_cast<size_t>(item.recipe) < data->recipes.size()) {
        const RecipeDef& r = data->recipes[item.recipe];
        const int32_t price = item.size == 1 ? r.priceLarge : r.price;
        return std::max(1, price / 2);
    }
    if (item.container < 0) return 1;
    int32_t sum = 0;
    for (const Dish::Piece& p : item.contents)
        if (p.count > 0) sum += p.count;
    return std::clamp(sum, 1, 5);
}

// The pointer stays valid while other items are added, but not after this item is erased.
Dish* Sim::Item(int32_t id) {
    auto it = items.find(id);
    return it == items.end() ? nullptr : &it->second;
}

const Dish* Sim::Item(int32_t id) const {
    auto it = items.find(id);
    return it == items.end() ? nullptr : &it->second;
}

}  // namespace Tamsek
