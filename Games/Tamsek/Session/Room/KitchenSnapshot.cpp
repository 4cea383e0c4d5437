// The kitchen snapshot: the host's whole simulation state as bytes for its guests, read back
// with every index and count checked against the guest's own kitchen before anything is kept.
//
// Contents, in reading order:
//   Out, In              little-endian field writers and readers (floats as their bits)
//   Millimetres          the hash's whole-millimetre positions
//   Valid*               the checks a read applies: looks, reach targets, item references
//   BodyReader, ReadBody sections A to N into a copy, then the cross references; false on any fault
//   Write                sections A to N: clock and crew, score, football, incidents, fallen
//                        machine, tables, event graphs, content, chefs, stations, items,
//                        customers, walkers, tail (floor spots, event runners, results)
//   Read                 ReadBody over a copy; the live kitchen changes only when all of it held
//   WriteEvents, ReadEvents   the frame's kitchen events, sent beside the snapshot
//   Hash                 the state digest host and guest compare for drift
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "Games/Tamsek/Session/Room/Wire.h"

namespace Tamsek {
namespace {

using Vorn::Net::ByteReader;
using Vorn::Net::ByteWriter;

// Carries the host's kitchen to its guests as a flat run of bytes with no field names or tags, so
// Write and the BodyReader sections must visit the same fields in the same order and widths.
// Definitions are not sent: indices point into the guest's own data set, which must have the same
// script digest. Read fills a scratch copy section by section, checks links between lists last,
// and replaces the live kitchen only on success. Events travel through their own pair of methods,
// and Hash folds a chosen part of the state into one number.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The bit pattern comes back exactly, infinities and NaN included, which is why the reading
// sections test floats with Finite before accepting them.
float FromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Values are narrowed without a check. U8 keeps the low byte and U16 the low 16 bits, so a list
// counted with U16 must stay below 65536 entries. A negative int32 passes through U32 as its two's
// complement: -1 leaves as 0xFFFFFFFF.
struct Out {
    ByteWriter& w;
    void U8(uint32_t v) { w.WriteU8(static_cast<uint8_t>(v)); }
    void Flag(bool v) { w.WriteU8(v ? 1 : 0); }
    void U16(size_t v) { w.WriteU16(static_cast<uint16_t>(v)); }
    void U32(int64_t v) { w.WriteU32(static_cast<uint32_t>(v)); }  // low 32 bits of ticks and int32s
    void U64(uint64_t v) { w.WriteU64(v); }
    void F(float v) { w.WriteU32(Bits(v)); }
    void Pt(Point p) {
        F(p.x);
        F(p.y);
    }
    // A longer string is cut to its first 65535 bytes, not refused.
    void Str(const std::string& s) { w.WriteString(s.size() > 65535 ? s.substr(0, 65535) : s); }
};

// The caller must choose the reader that matches the field's sign. For the bytes of 0xFFFFFFFF,
// I32 and SignedLow give -1 while Low gives 4294967295, so a tick that can be -1 needs SignedLow.
struct In {
    ByteReader& r;
    uint8_t U8() { return r.ReadU8(); }
    bool Flag() { return r.ReadU8() != 0; }
    uint32_t U32() { return r.ReadU32(); }
    int32_t I32() { return static_cast<int32_t>(r.ReadU32()); }
    int64_t Low() { return static_cast<int64_t>(r.ReadU32()); }
    int64_t SignedLow() { return static_cast<int64_t>(static_cast<int32_t>(r.ReadU32())); }
    uint64_t U64() { return Wire::ReadU64(r); }
    float F() { return FromBits(r.ReadU32()); }
    Point Pt() {
        const float x = F();
        return {x, F()};
    }
};

// Metres to whole millimetres, truncated, as the low 32 bits; a value no kitchen holds reads 0.
uint32_t Millimetres(float metres) {
    const double mm = static_cast<double>(metres) * 1000.0;
    // Written as a negated range so that NaN, which fails both comparisons, also returns 0;
    // casting it or a huge value to int64 would be undefined. -1.2345 metres becomes -1234 and
    // then wraps to 4294966062.
    if (!(mm > -9.0e15 && mm < 9.0e15)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(mm));
}

// Both ends are included. The arguments are signed 64-bit, so a list's size minus one is -1 when
// the list is empty: a range from 0 then accepts nothing, and a range from -1 accepts just the
// "none" value.
bool Within(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }
bool Finite(float f) { return std::isfinite(f); }
bool Finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
// The wire look: headwear 0..5, apron 0..7 or none, skin 0..5, pattern 0..3.
bool ValidLook(const std::array<uint8_t, 4>& look) {
    // The bytes are unsigned, so upper limits are enough; 255 is the apron's "none".
    return look[0] <= 5 && (look[1] < 8 || look[1] == 255) && look[2] <= 5 && look[3] <= 3;
}

// Reach targets: a station, a floor spot (1000+), the incident objects (2000..2004), a table (2100+).
bool ValidTarget(int32_t t, size_t stations, size_t floorSpots, size_t tables) {
    // With 20 stations and 4 floor spots, targets 19 and 1003 pass while 20 and 1004 fail. The
    // incident objects pass whether or not an incident is running, and -1 means no target.
    if (t == -1) return true;
    if (t >= 0 && static_cast<size_t>(t) < stations) return true;
    if (t >= 1000 && static_cast<size_t>(t - 1000) < floorSpots) return true;
    if (t >= 2000 && t <= 2004) return true;
    return t >= 2100 && static_cast<size_t>(t - 2100) < tables;
}

// Every item a holder names must exist and name that holder back.
bool ValidItemRef(const Sim& s, int32_t id, uint8_t kind, int32_t holder, int32_t slot) {
    // An empty place is always valid.
    if (id == -1) return true;
    const Dish* d = s.Item(id);
    if (!d || d->place.kind != kind || d->place.holder != holder) return false;
    // A chef's hand or a station's inside is matched by kind and holder alone, so the -1 those
    // callers pass as slot is not compared. For a station's slot the index must agree as well.
    return kind == ItemPlace::Chef || kind == ItemPlace::Inside || d->place.slot == slot;
}

// ReadBody's sections in the order they stand, over the copy being filled and the kitchen it
// will replace; each is false on any fault.
struct BodyReader {
    ByteReader& r;
    Sim& s;
    // The guest's current kitchen, left untouched. It supplies sizes for checks that run before
    // the new lists arrive, and the floor spots the tail must match.
    const Sim& before;
    In in{r};
    // These members take their values from s and before, so they must stay declared after those
    // two references.
    const DataSet* data = s.data;
    const size_t stationsBefore = before.stations.size();
    uint8_t chefCount = 0;

    bool ReadClockAndCrew() {
        // A. Clock and crew
        s.tick = in.Low();
        s.phase = in.U8();
        s.phaseDeadline = in.Low();
        s.serviceStartTick = in.Low();
        s.customerRng = in.U64();
        s.runId = in.U64();
        if (!r.Ok()) return false;
        chefCount = in.U8();
        const uint8_t crew = in.U8();
        // With chefCount 2, a crew of 1 or 2 passes and 0 or 3 fails. Later sections use chefCount
        // - 1 as the upper limit for seat numbers, so it has to be proved here before it is
        // stored.
        if (!Within(chefCount, 1, kSeats) || !Within(crew, 1, chefCount) || s.phase > 3) return false;
        s.chefCount = chefCount;
        s.SetCrewSize(crew);
        return true;
    }

    bool ReadScoreAndHazards() {
        // B. Score and flags
        for (int32_t* v : {&s.hearts, &s.revenue, &s.tips, &s.combo, &s.bestCombo, &s.waste, &s.walkouts, &s.served,
                           &s.admitted, &s.turnedAway})
            *v = in.I32();
        s.finished = in.Flag();
        s.powerCut = in.Flag();
        s.powerCutEnd = in.Low();
        s.tutorialStep = in.I32();
        s.nextItemId = in.I32();
        s.nextCustomerId = in.I32();
        s.clockHeld = in.Flag();
        s.handsOnEnabled = in.Flag();
        s.handsOnStation = in.I32();
        s.handsOnDone = in.Flag();
        // The new station list is not read until section J, so the guest's present station count
        // serves as the limit here. -1 means no station.
        if (!Within(s.handsOnStation, -1, static_cast<int64_t>(stationsBefore) - 1)) return false;
        // Naming a hands-on station requires the mode to be on; the mode may be on with no station
        // named.
        if (s.handsOnStation >= 0 && !s.handsOnEnabled) return false;
        if (!Within(s.tutorialStep, 0, 9)) return false;

        // C. Football kid and goal window
        s.footballRng = in.U64();
        s.footballNextTick = in.Low();
        s.goalStart = in.Low();
        s.goalWindowEnd = in.Low();
        s.goalCount = in.I32();
        // A window of zero length passes, since the end may equal the start; a random state of 0
        // is refused.
        if (s.footballRng == 0 || s.goalWindowEnd < s.goalStart || s.goalCount < 0) return false;

        // D. Incidents
        s.incident = in.U8();
        // The incident fields are merely stored here. The type, random state, user and tool holder
        // are checked after the table count is read, and the station, stage, resets and positions
        // once the stations are in.
        s.incidentRng = in.U64();
        s.nextIncidentTick = in.Low();
        s.incidentStart = in.Low();
        s.incidentDeadline = in.Low();
        // -1 (never) must survive: the tick is compared with "a tick ago".
        s.incidentUserTick = in.SignedLow();
        s.incidentCount = in.I32();
        s.naturalIncidents = in.I32();
        s.incidentStation = in.I32();
        s.incidentStage = in.I32();
        s.incidentUser = in.I32();
        s.breakerResets = in.I32();
        s.incidentProgress = in.F();
        s.kidScolded = in.Flag();
        s.lessonIncidentStarted = in.Flag();
        s.incidentDone = in.Flag();
        s.incidentPoint = in.Pt();
        s.kickPoint = in.Pt();
        s.ballLaunchTick = in.Low();
        s.kidFacing = in.F();
        s.kidWalking = in.Flag();
        s.ballKicked = in.Flag();
        s.ballImpacted = in.Flag();
        s.ballPoint = in.Pt();
        s.ballHeight = in.F();
        s.toolHolder = in.I32();
        s.toolSpot = in.Pt();
        s.sprayUntil = in.Low();
        s.tableLessonDone = in.Flag();

        // E. Fallen machine
        s.machineStation = in.I32();
        s.machineCarrier = in.I32();
        s.machinePoint = in.Pt();
        // The two points are interleaved: fall x, return x, fall y, return y. Reading them with Pt
        // would put the return point's x into the fall point's y.
        s.machineFallFrom.x = in.F();
        s.machineReturnFrom.x = in.F();
        s.machineFallFrom.y = in.F();
        s.machineReturnFrom.y = in.F();
        s.machineFallHeight = in.F();
        s.machineReturnHeight = in.F();
        s.machineFallStart = in.Low();
        s.machineFallEnd = in.Low();
        s.machineSettle = in.Low();
        s.machineLiftTick = in.Low();
        s.machineReturnStart = in.Low();
        s.machineLock = in.Low();
        if (!Within(s.machineStation, -1, static_cast<int64_t>(stationsBefore) - 1)) return false;
        if (!Within(s.machineCarrier, -1, s.chefCount - 1)) return false;
        // No fallen machine means nobody carries one and no lock is running.
        if (s.machineStation == -1 && (s.machineCarrier != -1 || s.machineLock != 0)) return false;
        // Being carried and being locked exclude each other.
        if (s.machineCarrier >= 0 && s.machineLock != 0) return false;
        if (!(s.machineFallStart <= s.machineFallEnd && s.machineFallEnd <= s.machineSettle)) return false;
        // Ticks read with Low cannot be negative, so a lock of 0 forces the return start to 0 too.
        // By the two checks above, this holds for a carried machine and for no machine at all.
        if (s.machineLock < s.machineReturnStart) return false;
        if (!Finite(s.machinePoint) || !Finite(s.machineFallFrom) || !Finite(s.machineReturnFrom) ||
            !Finite(s.machineFallHeight) || !Finite(s.machineReturnHeight))
            return false;
        return true;
    }

    bool ReadTablesGraphsAndContent() {
        // F. Tables
        const uint8_t tableCount = in.U8();
        // The count is checked before the list is sized. The incident fields tested on these lines
        // were read two sections earlier.
        if (tableCount > 3 || s.incident > 4 || s.incidentRng == 0) return false;
        if (!Within(s.incidentUser, -1, s.chefCount - 1) || !Within(s.toolHolder, -1, s.chefCount - 1)) return false;
        if (!Finite(s.incidentProgress)) return false;
        s.tables.assign(tableCount, Table{});
        for (Table& t : s.tables) {
            t.state = in.U8();
            // The customer and walker references cannot be checked yet, because those lists come
            // later in the stream; sections M and the cross references do it.
            t.customer = in.I32();
            t.walker = in.I32();
            t.group = in.I32();
            t.until = in.Low();
            t.clearProgress = in.F();
            // Read as signed so that -1 survives, which Low would turn into 4294967295.
            t.lastClearTick = in.SignedLow();
            t.extraOrdered = in.Flag();
            if (t.state > 5 || !Within(t.group, 1, 3) || !Finite(t.clearProgress)) return false;
        }

        // G. Event-graph states
        const uint8_t graphCount = in.U8();
        // Without a data set the limit is 0, so a nonzero count is refused before the loop below
        // dereferences data.
        const size_t graphs = data ? data->eventGraphs.size() : 0;
        // Fewer runners than graphs is a kitchen whose later graphs do not run (the Sim steps the
        // first min(graphs, runners)); more would name graphs this data set lacks.
        if (graphCount > graphs) return false;
        s.graphRunners.assign(graphCount, EventGraphRun{});
        for (size_t i = 0; i < s.graphRunners.size(); ++i) {
            EventGraphRun& g = s.graphRunners[i];
            g.node = in.I32();
            g.waitUntil = in.Low();
            g.nextStart = in.Low();
            g.active = in.Flag();
            const int64_t nodes = static_cast<int64_t>(data->eventGraphs[i].nodes.size());
            // Node -1 means the runner stands on no node, and an active runner must stand on one.
            // For a graph with no nodes, only an inactive runner at -1 passes.
            if (!Within(g.node, -1, nodes - 1) || (g.active && g.node < 0)) return false;
        }

        // H. Content and upgrades
        const uint64_t digest = in.U64();
        // The digest ties the two ends to the same content. From here on, sections index into the
        // guest's own lists of upgrades, components, recipes and customers, so a mismatch must
        // stop the read before those numbers are used. It also settles that data is not null.
        if (!r.Ok() || !data || digest != data->scriptDigest) return false;
        s.ownedUpgrades.resize(r.ReadU16());
        for (int32_t& u : s.ownedUpgrades) {
            u = in.I32();
            if (!Within(u, 0, static_cast<int64_t>(data->upgrades.size()) - 1)) return false;
        }
        return true;
    }

    // All kSeats chefs are sent, seated or not, so there is no count in the stream; both ends must
    // be built with the same kSeats.
    bool ReadChefs() {
        // I. Chefs
        for (int i = 0; i < kSeats; ++i) {
            Chef& c = s.chefs[i];
            const uint8_t id = in.U8();
            // One byte packs the seat in the low four bits, active in bit 4 and present in bit 5.
            // Seat 2, active and present, is 2 + 16 + 32 = 50. The top two bits must be zero,
            // which the check below enforces.
            c.seat = id & 15;
            c.active = (id >> 4) & 1;
            c.present = (id >> 5) & 1;
            c.position = in.Pt();
            c.velocity = in.Pt();
            c.previousPosition = in.Pt();
            c.facing = in.F();
            c.hands[0] = in.I32();
            c.hands[1] = in.I32();
            c.target = in.I32();
            c.ticket = in.I32();
            c.workStation = in.I32();
            c.work = in.U8();
            c.serves = in.I32();
            c.discards = in.I32();
            c.walkTime = in.F();
            c.actionTime = in.F();
            c.workLatch = in.Flag();
            c.cueHold = in.Low();
            c.cueHoldStation = in.I32();
            c.status = r.ReadString();
            c.statusUntil = in.Low();
            c.name = r.ReadString();
            c.look[0] = in.U8();
            c.look[1] = in.U8();
            c.look[2] = in.U8();
            const uint8_t style = in.U8();
            // The pattern takes the low two bits, twoHands bit 5 and build bit 6. Pattern 3 with
            // both flags set is 0x63. Mask 0x9c covers the unused bits, and a style with one of
            // them set is refused.
            c.look[3] = style & 3;
            c.build = (style >> 6) & 1;
            c.twoHands = (style >> 5) & 1;
            c.emote = in.U8();
            c.emoteUntil = in.Low();
            // Low gives no negative values, so cueHold needs just its upper limit. The station is
            // held to the old count because section J is still to come.
            if (c.cueHold > 23 || !Within(c.cueHoldStation, -1, static_cast<int64_t>(stationsBefore) - 1)) return false;
            if (style & 0x9c) return false;
            // A seat below chefCount must carry its own index. The spare seats beyond it may hold
            // another number, as long as it is a valid seat. The name's limit of 32 is in bytes.
            if ((i < s.chefCount ? c.seat != i : c.seat >= kSeats) || (id & 0xc0) || c.work > 6 || c.emote > 8 || c.name.size() > 32 || !ValidLook(c.look))
                return false;
            if (!Finite(c.position) || !Finite(c.velocity) || !Finite(c.previousPosition) || !Finite(c.facing) ||
                !Finite(c.walkTime) || !Finite(c.actionTime))
                return false;
        }
        // This waits for the loop because it needs the carrier's hands. Carrying the machine takes
        // both hands empty, and the carrier cannot also hold the incident tool. The index is in
        // range, as section E held it below chefCount.
        if (s.machineCarrier >= 0) {
            const Chef& carrier = s.chefs[s.machineCarrier];
            if (carrier.hands[0] != -1 || carrier.hands[1] != -1 || s.machineCarrier == s.toolHolder) return false;
        }
        return true;
    }

    bool ReadStations() {
        // J. Stations
        s.stations.resize(r.ReadU16());
        // Section E compared this with the guest's old station count; the list just read may be
        // shorter, so it is checked again before later code relies on it.
        if (!Within(s.machineStation, -1, static_cast<int64_t>(s.stations.size()) - 1)) return false;
        const int64_t stationCount = static_cast<int64_t>(s.stations.size());
        for (size_t i = 0; i < s.stations.size(); ++i) {
            Station& t = s.stations[i];
            t.id = in.I32();
            t.def = in.I32();
            t.kind = in.U8();
            t.position = in.Pt();
            t.facing = in.F();
            t.state = in.U8();
            t.portions = in.I32();
            t.maxPortions = in.I32();
            t.component = in.I32();
            t.deadline = in.Low();
            t.worker = in.I32();
            t.progress = in.F();
            t.loadTicks = in.I32();
            // The length arrives as one byte, so a station has at most 255 slots here.
            t.slots.resize(in.U8());
            for (int32_t& slot : t.slots) slot = in.I32();
            t.slotCount = in.I32();
            t.powered = in.Flag();
            in.U8();  // reserved
            t.held = in.I32();
            t.batchNumber = in.U32();
            t.batchKind = in.U8();
            t.steps = in.U8();
            t.directions = in.U8();
            t.triedBits = in.U8();
            t.hitBits = in.U8();
            t.cueChef = in.I32();
            t.cueActive = in.Flag();
            for (int64_t* v : {&t.cueStart, &t.cueEnd, &t.beat, &t.window, &t.grace, &t.lead, &t.speedup, &t.saved})
                *v = in.Low();
            if (t.batchKind > 2 || !Within(t.steps, 2, 6) || !Within(t.cueChef, -1, s.chefCount - 1)) return false;
            // These times were read with Low and are not negative. The beat must be at least 1,
            // and the window may fill the beat but not exceed it.
            if (!Within(t.beat, 1, 300) || t.window > t.beat || t.grace > 42 || t.lead > 240 || t.directions >= 64) return false;
            // One bit stands for each step: with 4 steps, triedBits must be below 16. Hits must be
            // a subset of tries, so tried 0111 with hit 0101 passes, while hit 1000 fails. The
            // steps range is tested first, which keeps the shift small.
            if (t.triedBits >= (1u << t.steps) || (t.hitBits & ~t.triedBits) || t.cueEnd < t.cueStart) return false;
            // The speedup limit is tested first, so with at most 6 steps the product stays small.
            // With 4 steps and a speedup of 100, up to 400 may be saved.
            if (t.speedup > 10368000 || t.saved > t.steps * t.speedup) return false;
            // Indices into the reader's own data and the carried lists.
            if (t.id != static_cast<int32_t>(i) || !Within(t.def, 0, static_cast<int64_t>(data->stations.size()) - 1))
                return false;
            if (t.kind > 9 || t.state > 5 || !Within(t.component, -1, static_cast<int64_t>(data->components.size()) - 1))
                return false;
            // The slot count is sent twice, as the list's length and as a field, and the two must
            // agree.
            if (!Within(t.worker, -1, s.chefCount - 1) || t.slotCount != static_cast<int32_t>(t.slots.size())) return false;
            if (!Finite(t.position) || !Finite(t.facing) || !Finite(t.progress)) return false;
        }
        // The incident's station can be judged now that the new list is known.
        if (!Within(s.incidentStation, -1, stationCount - 1) || !Within(s.incidentStage, 0, 5)) return false;
        // The unsigned cast covers both ends with one comparison: -1 becomes 4294967295 and fails,
        // leaving 0 to 3.
        if (static_cast<uint32_t>(s.breakerResets) > 3 || !(s.incidentProgress >= 0 && s.incidentProgress <= 86400))
            return false;
        if (!Finite(s.toolSpot) || !Finite(s.incidentPoint) || !Finite(s.kidFacing) || !Finite(s.ballPoint) ||
            !Finite(s.ballHeight) || !Finite(s.kickPoint))
            return false;
        for (const Chef& c : s.chefs)
            if (!Within(c.workStation, -1, stationCount - 1)) return false;
        return true;
    }

    bool ReadItemsAndCustomers() {
        // K. Items
        s.items.clear();
        const uint16_t itemCount = r.ReadU16();
        // Testing Ok on each turn stops the loop when the bytes run out, so a large claimed count
        // does not keep building dishes from failed reads.
        for (uint16_t n = 0; n < itemCount && r.Ok(); ++n) {
            Dish d;
            d.id = in.I32();
            d.container = in.I32();
            d.recipe = in.I32();
            d.size = in.I32();
            d.contents.resize(in.U8());
            for (Dish::Piece& p : d.contents) {
                // Pieces travel as 32-bit values and are narrowed back to 16 bits; the sign
                // survives for values that fitted, so a negative component is still caught by the
                // range check.
                p.component = static_cast<int16_t>(in.U32());
                p.count = static_cast<int16_t>(in.U32());
                if (!Within(p.component, 0, static_cast<int64_t>(data->components.size()) - 1)) return false;
            }
            d.mods = in.U32();
            const uint8_t flags = in.U8();
            d.finished = flags & 1;
            d.boxed = (flags >> 1) & 1;
            d.cooked = (flags >> 2) & 1;
            d.burnt = (flags >> 3) & 1;
            d.place.kind = in.U8();
            d.place.holder = static_cast<int16_t>(in.U32());
            d.place.slot = static_cast<int16_t>(in.U32());
            if (!Within(d.container, -1, static_cast<int64_t>(data->containers.size()) - 1) ||
                !Within(d.recipe, -1, static_cast<int64_t>(data->recipes.size()) - 1) || !Within(d.size, 0, 1) ||
                d.place.kind > ItemPlace::Nowhere)
                return false;
            // The id is copied out before d is moved into the map as the value.
            const int32_t id = d.id;
            // emplace does not replace an existing entry, so a repeated item id refuses the
            // snapshot instead of silently dropping one of the two dishes.
            if (!s.items.emplace(id, std::move(d)).second) return false;
        }

        // L. Customers
        s.customers.resize(r.ReadU16());
        for (Customer& c : s.customers) {
            c.id = in.I32();
            c.kind = in.I32();
            c.walker = in.I32();
            c.lines.resize(in.U8());
            for (OrderLine& l : c.lines) {
                l.recipe = in.I32();
                l.size = in.I32();
                l.mods = in.I32();
                const uint8_t flags = in.U8();
                l.packaged = flags & 1;
                l.served = (flags >> 1) & 1;
                // An order line must name a real recipe, whereas a dish above may have -1 for
                // none.
                if (!Within(l.recipe, 0, static_cast<int64_t>(data->recipes.size()) - 1) || !Within(l.size, 0, 1)) return false;
            }
            c.arrivalTick = in.Low();
            c.patienceDeadline = in.Low();
            c.patienceTicks = in.Low();
            c.state = in.U8();
            c.firstBite = in.Flag();
            c.completed = in.Flag();
            in.U32();  // reserved
            c.table = in.I32();
            c.tableExtra = in.Flag();
            // Tables came in section F, so this link can be tested at once. The customer's walker
            // has to wait for the list in section M.
            if (!Within(c.table, -1, static_cast<int64_t>(s.tables.size()) - 1)) return false;
            if (!Within(c.kind, -1, static_cast<int64_t>(data->customers.size()) - 1) || c.state > 4) return false;
        }
        return true;
    }

    bool ReadWalkersAndTail() {
        // M. Walkers
        s.walkers.resize(r.ReadU16());
        for (Sim::WalkState& w : s.walkers) {
            w.customer = in.I32();
            w.kind = in.I32();
            w.state = in.U8();
            w.slot = in.I32();
            w.progress = in.F();
            w.served = in.Flag();
            w.leaveTick = in.Low();
            w.table = in.I32();
            if (!Within(w.table, -1, static_cast<int64_t>(s.tables.size()) - 1)) return false;
            // A walker must have a real customer kind from the data set; the customer list above
            // also accepts -1.
            if (!Within(w.kind, 0, static_cast<int64_t>(data->customers.size()) - 1) || w.state > 2 || w.slot < 0 ||
                !Finite(w.progress))
                return false;
        }
        // With the walkers read, the walker numbers stored earlier in tables and customers can be
        // checked; -1 means none.
        const int64_t walkerCount = static_cast<int64_t>(s.walkers.size());
        for (const Table& t : s.tables)
            if (!Within(t.walker, -1, walkerCount - 1)) return false;
        for (const Customer& c : s.customers)
            if (!Within(c.walker, -1, walkerCount - 1)) return false;

        // N. Tail
        const uint16_t floorCount = r.ReadU16();
        // The spots come with the kitchen: the list must match them one for one.
        if (floorCount > KitchenSnapshot::kMaxFloorSpots || floorCount != before.floorSpots.size()) return false;
        // One entry per spot, holding the id of the item lying there or -1. The ids are matched
        // with the dishes in the cross references.
        s.floorItems.resize(floorCount);
        for (int32_t& f : s.floorItems) f = in.I32();
        s.waveRunners.resize(in.U8());
        for (WaveRunner& w : s.waveRunners) {
            w.nextTick = in.Low();
            w.wave = in.I32();
            // The number points into the guest's own shift, so a shift without waves accepts no
            // wave runner.
            if (!Within(w.wave, 0, static_cast<int64_t>(data->shift.waves.size()) - 1)) return false;
        }
        s.eventRunners.resize(in.U8());
        for (EventRunner& e : s.eventRunners) {
            e.event = in.I32();
            e.warnTick = in.Low();
            e.startTick = in.Low();
            e.step = in.Low();
            e.nextStepTick = in.Low();
            e.done = in.Flag();
            if (!Within(e.event, 0, static_cast<int64_t>(data->shift.events.size()) - 1)) return false;
        }
        ShiftResult& res = s.result;
        for (int32_t* v : {&res.stars, &res.revenue, &res.tips, &res.served, &res.admitted, &res.walkouts, &res.waste,
                           &res.bestCombo, &res.earned})
            *v = in.I32();
        const uint8_t flags = in.U8();
        res.passed = flags & 1;
        res.voided = (flags >> 1) & 1;
        res.endless = (flags >> 2) & 1;
        res.survivedSeconds = in.I32();
        res.crewSize = in.I32();
        res.runId = in.U64();
        res.reason = r.ReadString();
        // The reason string is the last thing read, so this catches bytes that ran out anywhere in
        // the tail.
        if (!r.Ok()) return false;
        return true;
    }

    // Cross references, now that every list is in.
    bool CheckCrossReferences() {
        const size_t floorSpots = s.floorItems.size();
        for (int i = 0; i < kSeats; ++i) {
            const Chef& c = s.chefs[i];
            if (!ValidTarget(c.target, s.stations.size(), floorSpots, s.tables.size())) return false;
            if (c.ticket != -1 && !s.CustomerById(c.ticket)) return false;
            if (!ValidItemRef(s, c.hands[0], ItemPlace::Chef, i, -1) || !ValidItemRef(s, c.hands[1], ItemPlace::Chef, i, -1))
                return false;
        }
        for (const Station& t : s.stations) {
            if (!ValidItemRef(s, t.held, ItemPlace::Inside, t.id, -1)) return false;
            // If slot 2 of station 5 names item 40, dish 40 must say it lies in a slot, with
            // holder 5 and slot 2. Station ids equal their list index, as section J made sure.
            for (size_t j = 0; j < t.slots.size(); ++j)
                if (!ValidItemRef(s, t.slots[j], ItemPlace::Slot, t.id, static_cast<int32_t>(j))) return false;
        }
        for (size_t j = 0; j < floorSpots; ++j) {
            const int32_t id = s.floorItems[j];
            const Dish* d = id == -1 ? nullptr : s.Item(id);
            // A floor item records its spot in place.slot, and its holder is not compared here.
            // With item 12 on spot 3, dish 12 must be of kind Floor with slot 3.
            if (id != -1 && (!d || d->place.kind != ItemPlace::Floor || d->place.slot != static_cast<int32_t>(j)))
                return false;
        }
        for (const Table& t : s.tables)
            if (t.customer != -1 && !s.CustomerById(t.customer)) return false;
        // Items name their holders; hands, slots, ovens and floor spots name the items back.
        return s.CheckItemLinks();
    }
};

// The && chain stops at the first fault and keeps the sections in stream order, which they rely
// on: later ones use counts and the digest proved by earlier ones. On false, s is left partly
// filled, so the caller must throw it away.
bool ReadBody(ByteReader& r, Sim& s, const Sim& before) {
    BodyReader body{r, s, before};
    return body.ReadClockAndCrew() && body.ReadScoreAndHazards() && body.ReadTablesGraphsAndContent() &&
           body.ReadChefs() && body.ReadStations() && body.ReadItemsAndCustomers() && body.ReadWalkersAndTail() &&
           body.CheckCrossReferences();
}

}  // namespace

// Nothing is checked while writing. A kitchen with a value outside the reader's ranges still goes
// out, and the guest then refuses the whole snapshot, so a wider range in the simulation needs the
// matching check in BodyReader widened too.
void KitchenSnapshot::Write(ByteWriter& w, const Sim& s) {
    Out o{w};
    // A
    o.U32(s.tick);
    o.U8(s.phase);
    o.U32(s.phaseDeadline);
    o.U32(s.serviceStartTick);
    o.U64(s.customerRng);
    o.U64(s.runId);
    o.U8(s.chefCount);
    o.U8(s.crewSize);
    // B
    for (int32_t v : {s.hearts, s.revenue, s.tips, s.combo, s.bestCombo, s.waste, s.walkouts, s.served, s.admitted,
                      s.turnedAway})
        o.U32(v);
    o.Flag(s.finished);
    o.Flag(s.powerCut);
    o.U32(s.powerCutEnd);
    o.U32(s.tutorialStep);
    o.U32(s.nextItemId);
    o.U32(s.nextCustomerId);
    o.Flag(s.clockHeld);
    o.Flag(s.handsOnEnabled);
    o.U32(s.handsOnStation);
    o.Flag(s.handsOnDone);
    // C
    o.U64(s.footballRng);
    o.U32(s.footballNextTick);
    o.U32(s.goalStart);
    o.U32(s.goalWindowEnd);
    o.U32(s.goalCount);
    // D
    o.U8(s.incident);
    o.U64(s.incidentRng);
    o.U32(s.nextIncidentTick);
    o.U32(s.incidentStart);
    o.U32(s.incidentDeadline);
    // -1 goes out as 0xFFFFFFFF; the reader takes this field with SignedLow to get it back.
    o.U32(s.incidentUserTick);
    o.U32(s.incidentCount);
    o.U32(s.naturalIncidents);
    o.U32(s.incidentStation);
    o.U32(s.incidentStage);
    o.U32(s.incidentUser);
    o.U32(s.breakerResets);
    o.F(s.incidentProgress);
    o.Flag(s.kidScolded);
    o.Flag(s.lessonIncidentStarted);
    o.Flag(s.incidentDone);
    o.Pt(s.incidentPoint);
    o.Pt(s.kickPoint);
    o.U32(s.ballLaunchTick);
    o.F(s.kidFacing);
    o.Flag(s.kidWalking);
    o.Flag(s.ballKicked);
    o.Flag(s.ballImpacted);
    o.Pt(s.ballPoint);
    o.F(s.ballHeight);
    o.U32(s.toolHolder);
    o.Pt(s.toolSpot);
    o.U32(s.sprayUntil);
    o.Flag(s.tableLessonDone);
    // E
    o.U32(s.machineStation);
    o.U32(s.machineCarrier);
    o.Pt(s.machinePoint);
    // The order is x, x, y, y across the two points, as the reader expects; writing two Pt calls
    // here would mix their coordinates.
    o.F(s.machineFallFrom.x);
    o.F(s.machineReturnFrom.x);
    o.F(s.machineFallFrom.y);
    o.F(s.machineReturnFrom.y);
    o.F(s.machineFallHeight);
    o.F(s.machineReturnHeight);
    for (int64_t v : {s.machineFallStart, s.machineFallEnd, s.machineSettle, s.machineLiftTick, s.machineReturnStart,
                      s.machineLock})
        o.U32(v);
    // F
    o.U8(static_cast<uint32_t>(std::min<size_t>(s.tables.size(), 255)));
    // The loop stops at the same 255 as the count byte, so the number announced and the entries
    // that follow agree. The other byte-counted lists do likewise.
    for (size_t i = 0; i < s.tables.size() && i < 255; ++i) {
        const Table& t = s.tables[i];
        o.U8(t.state);
        o.U32(t.customer);
        o.U32(t.walker);
        o.U32(t.group);
        o.U32(t.until);
        o.F(t.clearProgress);
        o.U32(t.lastClearTick);
        o.Flag(t.extraOrdered);
    }
    // G
    o.U8(static_cast<uint32_t>(std::min<size_t>(s.graphRunners.size(), 255)));
    for (size_t i = 0; i < s.graphRunners.size() && i < 255; ++i) {
        const EventGraphRun& g = s.graphRunners[i];
        o.U32(g.node);
        o.U32(g.waitUntil);
        o.U32(g.nextStart);
        o.Flag(g.active);
    }
    // H
    o.U64(s.data ? s.data->scriptDigest : 0);
    o.U16(s.ownedUpgrades.size());
    for (int32_t u : s.ownedUpgrades) o.U32(u);
    // I
    for (int i = 0; i < kSeats; ++i) {
        const Chef& c = s.chefs[i];
        // The seat is masked to four bits so that it cannot spill into the flags at 16 and 32.
        o.U8((c.seat & 15) | (c.active ? 16 : 0) | (c.present ? 32 : 0));
        o.Pt(c.position);
        o.Pt(c.velocity);
        o.Pt(c.previousPosition);
        o.F(c.facing);
        o.U32(c.hands[0]);
        o.U32(c.hands[1]);
        o.U32(c.target);
        o.U32(c.ticket);
        o.U32(c.workStation);
        o.U8(c.work);
        o.U32(c.serves);
        o.U32(c.discards);
        o.F(c.walkTime);
        o.F(c.actionTime);
        o.Flag(c.workLatch);
        o.U32(c.cueHold);
        o.U32(c.cueHoldStation);
        o.Str(c.status);
        o.U32(c.statusUntil);
        o.Str(c.name);
        o.U8(c.look[0]);
        o.U8(c.look[1]);
        o.U8(c.look[2]);
        // Bits 2, 3, 4 and 7 stay zero, as the reader demands.
        o.U8((c.look[3] & 3) | (c.build ? 0x40 : 0) | (c.twoHands ? 0x20 : 0));
        o.U8(c.emote);
        o.U32(c.emoteUntil);
    }
    // J
    o.U16(s.stations.size());
    for (const Station& t : s.stations) {
        o.U32(t.id);
        o.U32(t.def);
        o.U8(t.kind);
        o.Pt(t.position);
        o.F(t.facing);
        o.U8(t.state);
        o.U32(t.portions);
        o.U32(t.maxPortions);
        o.U32(t.component);
        o.U32(t.deadline);
        o.U32(t.worker);
        o.F(t.progress);
        o.U32(t.loadTicks);
        o.U8(static_cast<uint32_t>(std::min<size_t>(t.slots.size(), 255)));
        for (size_t j = 0; j < t.slots.size() && j < 255; ++j) o.U32(t.slots[j]);
        // Written in full, not capped like the list above it. The reader wants both to match, so a
        // station must keep slotCount equal to its slots and have no more than 255 of them.
        o.U32(t.slotCount);
        o.Flag(t.powered);
        // Fills the byte the reader skips as reserved; without it the rest of the station would be
        // read one byte off.
        o.U8(0);
        o.U32(t.held);
        o.U32(t.batchNumber);
        o.U8(t.batchKind);
        o.U8(t.steps);
        o.U8(t.directions);
        o.U8(t.triedBits);
        o.U8(t.hitBits);
        o.U32(t.cueChef);
        o.Flag(t.cueActive);
        for (int64_t v : {t.cueStart, t.cueEnd, t.beat, t.window, t.grace, t.lead, t.speedup, t.saved}) o.U32(v);
    }
    // K
    o.U16(s.items.size());
    // The dishes go out in the map's own order. That order does not matter, since the reader files
    // them again by id.
    for (const auto& [id, d] : s.items) {
        o.U32(d.id);
        o.U32(d.container);
        o.U32(d.recipe);
        o.U32(d.size);
        o.U8(static_cast<uint32_t>(std::min<size_t>(d.contents.size(), 255)));
        for (size_t j = 0; j < d.contents.size() && j < 255; ++j) {
            o.U32(d.contents[j].component);
            o.U32(d.contents[j].count);
        }
        o.U32(d.mods);
        o.U8((d.finished ? 1 : 0) | (d.boxed ? 2 : 0) | (d.cooked ? 4 : 0) | (d.burnt ? 8 : 0));
        o.U8(d.place.kind);
        o.U32(d.place.holder);
        o.U32(d.place.slot);
    }
    // L
    o.U16(s.customers.size());
    for (const Customer& c : s.customers) {
        o.U32(c.id);
        o.U32(c.kind);
        o.U32(c.walker);
        o.U8(static_cast<uint32_t>(std::min<size_t>(c.lines.size(), 255)));
        for (size_t j = 0; j < c.lines.size() && j < 255; ++j) {
            const OrderLine& l = c.lines[j];
            o.U32(l.recipe);
            o.U32(l.size);
            o.U32(l.mods);
            o.U8((l.packaged ? 1 : 0) | (l.served ? 2 : 0));
        }
        o.U32(c.arrivalTick);
        o.U32(c.patienceDeadline);
        o.U32(c.patienceTicks);
        o.U8(c.state);
        o.Flag(c.firstBite);
        o.Flag(c.completed);
        // A reserved word of four bytes, skipped on reading, that keeps the table field in its
        // place.
        o.U32(0);
        o.U32(c.table);
        o.Flag(c.tableExtra);
    }
    // M
    o.U16(s.walkers.size());
    for (const Sim::WalkState& wk : s.walkers) {
        o.U32(wk.customer);
        o.U32(wk.kind);
        o.U8(wk.state);
        o.U32(wk.slot);
        o.F(wk.progress);
        o.Flag(wk.served);
        o.U32(wk.leaveTick);
        o.U32(wk.table);
    }
    // N
    o.U16(s.floorItems.size());
    for (int32_t f : s.floorItems) o.U32(f);
    o.U8(static_cast<uint32_t>(std::min<size_t>(s.waveRunners.size(), 255)));
    for (size_t i = 0; i < s.waveRunners.size() && i < 255; ++i) {
        o.U32(s.waveRunners[i].nextTick);
        o.U32(s.waveRunners[i].wave);
    }
    o.U8(static_cast<uint32_t>(std::min<size_t>(s.eventRunners.size(), 255)));
    for (size_t i = 0; i < s.eventRunners.size() && i < 255; ++i) {
        const EventRunner& e = s.eventRunners[i];
        o.U32(e.event);
        o.U32(e.warnTick);
        o.U32(e.startTick);
        o.U32(e.step);
        o.U32(e.nextStepTick);
        o.Flag(e.done);
    }
    const ShiftResult& res = s.result;
    for (int32_t v : {res.stars, res.revenue, res.tips, res.served, res.admitted, res.walkouts, res.waste,
                      res.bestCombo, res.earned})
        o.U32(v);
    // The flags use bits 0, 1 and 2: passed and endless without voided is 1 + 4 = 5.
    o.U8((res.passed ? 1 : 0) | (res.voided ? 2 : 0) | (res.endless ? 4 : 0));
    o.U32(res.survivedSeconds);
    o.U32(res.crewSize);
    o.U64(res.runId);
    o.Str(res.reason);
}

bool KitchenSnapshot::Read(ByteReader& r, Sim& sim) {
    // Without a data set no index can be checked, so the read is refused. Fail is called on each
    // refusal so that the reader itself, not just the return value, reports it.
    if (!r.Ok() || !sim.data) {
        r.Fail();
        return false;
    }
    // The copy starts from the live kitchen, so what the stream does not carry, such as the data
    // pointer and the floor spots, keeps the guest's own values.
    Sim scratch(sim);
    if (!ReadBody(r, scratch, sim) || !r.Ok()) {
        r.Fail();
        return false;
    }
    // Reached only after the sections and the links have passed, so a refused snapshot leaves sim
    // as it was. Bytes after the body stay in the reader for the caller.
    sim = scratch;
    return true;
}

void KitchenSnapshot::WriteEvents(ByteWriter& w, const Sim& sim) {
    // The count has 16 bits, so events past the first 65535 are left out and the loop below stops
    // at the same number.
    const size_t n = std::min<size_t>(sim.events.size(), 65535);
    w.WriteU16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const SimEvent& e = sim.events[i];
        w.WriteU8(e.kind);
        w.WriteU32(static_cast<uint32_t>(e.tick));
        // The 64-bit payload goes out low half first: 0x0000000200000001 is written as 1, then 2.
        w.WriteU32(static_cast<uint32_t>(e.payload));
        w.WriteU32(static_cast<uint32_t>(e.payload >> 32));
        w.WriteU32(static_cast<uint32_t>(e.a));
        w.WriteU32(static_cast<uint32_t>(e.b));
    }
}

// Events are added behind those already in sim.events; the list is not cleared here. A stream that
// breaks off keeps the events read whole before the break.
void KitchenSnapshot::ReadEvents(ByteReader& r, Sim& sim) {
    const uint16_t n = r.ReadU16();
    for (uint16_t i = 0; i < n && r.Ok(); ++i) {
        SimEvent e;
        e.kind = r.ReadU8();
        e.tick = r.ReadU32();
        // Both halves are held as 64-bit values, since shifting a 32-bit one left by 32 would be
        // undefined. From 1 and 2 this rebuilds 0x0000000200000001.
        const uint64_t x = r.ReadU32();
        const uint64_t z = r.ReadU32();
        e.payload = x | (z << 32);
        e.a = static_cast<int32_t>(r.ReadU32());
        e.b = static_cast<int32_t>(r.ReadU32());
        // Leaves before a half-read event can be stored.
        if (!r.Ok()) break;
        // The skip comes after the whole event has been read, so the next one starts at the right
        // byte.
        if (e.kind > EvBoxed || e.kind == 9) continue;  // a kind this build does not know
        sim.events.push_back(e);
    }
}

// Both ends must mix the same fields in the same order, for the result depends on the order as
// well as the values. A field added, dropped or moved here changes the digest even when two
// kitchens agree.
uint32_t KitchenSnapshot::Hash(const Sim& s) {
    uint64_t h = 0x6a09e667f3bcc909ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 0x100000001b3ull;
    };
    // Sign extension makes -1 mix as 64 set bits, the same on both ends.
    auto i32 = [&](int32_t v) { mix(static_cast<uint64_t>(static_cast<int64_t>(v))); };
    auto i64 = [&](int64_t v) { mix(static_cast<uint64_t>(v)); };
    // Floats count by their exact bits, so the smallest difference shows, and 0 and -0 differ.
    auto f = [&](float v) { mix(Bits(v)); };

    i64(s.tick);
    mix(s.customerRng);
    // Revenue fills the high half and hearts the low. The casts to 32 bits keep a negative hearts
    // value from spreading its sign over the revenue.
    mix((static_cast<uint64_t>(static_cast<uint32_t>(s.revenue)) << 32) | static_cast<uint32_t>(s.hearts));
    i32(s.crewSize);
    mix(s.handsOnEnabled);
    i32(s.handsOnStation);
    mix(s.handsOnDone);
    for (const Station& t : s.stations) {
        mix(t.batchNumber);
        mix(t.batchKind);
        mix(t.steps);
        mix(t.directions);
        mix(t.triedBits);
        mix(t.hitBits);
        i32(t.cueChef);
        mix(t.cueActive);
        for (int64_t v : {t.cueStart, t.cueEnd, t.beat, t.window, t.grace, t.lead, t.speedup, t.saved}) i64(v);
    }
    mix(s.footballRng);
    i64(s.footballNextTick);
    i64(s.goalStart);
    i64(s.goalWindowEnd);
    i32(s.goalCount);
    mix(s.incident);
    mix(s.incidentRng);
    i64(s.nextIncidentTick);
    i64(s.incidentDeadline);
    i32(s.incidentStation);
    i32(s.incidentStage);
    i32(s.breakerResets);
    i32(s.toolHolder);
    f(s.incidentProgress);
    i64(s.incidentStart);
    i64(s.incidentUserTick);
    i32(s.incidentCount);
    i32(s.naturalIncidents);
    i32(s.incidentUser);
    mix(s.kidScolded);
    mix(s.lessonIncidentStarted);
    mix(s.incidentDone);
    f(s.incidentPoint.x);
    f(s.incidentPoint.y);
    f(s.kickPoint.x);
    f(s.kickPoint.y);
    i64(s.ballLaunchTick);
    f(s.kidFacing);
    mix(s.kidWalking);
    mix(s.ballKicked);
    mix(s.ballImpacted);
    f(s.ballPoint.x);
    f(s.ballPoint.y);
    f(s.ballHeight);
    f(s.toolSpot.x);
    f(s.toolSpot.y);
    i64(s.sprayUntil);
    mix(s.tableLessonDone);
    i32(s.machineStation);
    i32(s.machineCarrier);
    f(s.machinePoint.x);
    f(s.machinePoint.y);
    for (float v : {s.machineFallFrom.x, s.machineReturnFrom.x, s.machineFallFrom.y, s.machineReturnFrom.y,
                    s.machineFallHeight, s.machineReturnHeight})
        f(v);
    for (int64_t v : {s.machineFallStart, s.machineFallEnd, s.machineSettle, s.machineLiftTick, s.machineReturnStart,
                      s.machineLock})
        i64(v);
    for (const Table& t : s.tables) {
        mix(t.state);
        i32(t.customer);
        i32(t.walker);
        i32(t.group);
        i64(t.until);
        f(t.clearProgress);
        // Cut to the 32 bits that the snapshot carries, unlike the other ticks here, which are
        // mixed as 64-bit values.
        mix(static_cast<uint32_t>(t.lastClearTick));
        mix(t.extraOrdered);
    }
    for (const Customer& c : s.customers) {
        i32(c.table);
        mix(c.tableExtra);
    }
    for (const Sim::WalkState& w : s.walkers) i32(w.table);
    for (const EventGraphRun& g : s.graphRunners) {
        i32(g.node);
        i64(g.waitUntil);
        i64(g.nextStart);
        mix(g.active ? 1 : 0);
    }
    mix(s.data ? s.data->scriptDigest : 0);
    // Items enter the digest by their number alone, and customers by their number and the table
    // fields above, so a change inside a dish does not alter it.
    mix(s.items.size());
    mix(s.customers.size());
    i32(s.admitted);
    for (const Chef& c : s.chefs) {
        i64(c.cueHold);
        i32(c.cueHoldStation);
        i32(c.hands[1]);
        mix(c.build);
        mix(c.twoHands);
        // Whole millimetres let tiny float differences pass: 1.2341 and 1.2349 metres both mix as
        // 1234. Two values on either side of a millimetre boundary still differ.
        mix(Millimetres(c.position.x));
        mix(Millimetres(c.position.y));
    }
    // Carries in a multiplication move upward, so the high half depends on more of the mixed bits
    // than the low half and is the part returned.
    return static_cast<uint32_t>(h >> 32);
}

}  // namespace Tamsek
