/*
 * Encodes a staged kitchen, decodes the bytes into another Sim and compares the two, by field, by
 * hash and by running both on from there. The refusal test works the other way round: it spoils
 * one thing in a copy of the host kitchen, or in its bytes, and demands that the target Sim stays
 * exactly as it was. Busy supplies one shared host kitchen that tests copy before changing, and
 * Bytes turns a Sim into the packet body the reader gets. The remaining tests cover states that
 * look odd but must be accepted, and the separate event list.
 */
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Games/Tamsek/Session/Room/RoomTestSupport.h"

using namespace Tamsek;

namespace {

std::vector<uint8_t> Bytes(const Sim& sim) {
    std::vector<uint8_t> out;
    Vorn::Net::ByteWriter w(out);
    KitchenSnapshot::Write(w, sim);
    return out;
}

// Built on the first call and then shared by the tests in this program. The reference is const
// because a change here would leak into every later test, so a test that needs to edit or tick the
// kitchen takes its own Sim copy.
const Sim& Busy() {
    static std::unique_ptr<Sim> sim = Testing::BusyKitchen();
    return *sim;
}

}  // namespace

TEST(KitchenSnapshot, BusyKitchenReadsIntoAFreshSimOfTheSameShift) {
    const Sim& host = Busy();
    // These sizes guard the loops below, which would pass without comparing anything if the staged
    // kitchen had no customers or items. At least six customers and sixteen items must be there.
    ASSERT_GT(host.customers.size(), 5u);
    ASSERT_GE(host.items.size(), 16u);
    ASSERT_TRUE(host.CheckItemLinks());
    const std::vector<uint8_t> bytes = Bytes(host);

    auto client = Testing::FreshKitchen("endless", 8);
    // The two kitchens have to differ before the read, or the equal hashes after it would prove
    // nothing.
    ASSERT_NE(KitchenSnapshot::Hash(*client), KitchenSnapshot::Hash(host));
    Vorn::Net::ByteReader r(bytes);
    ASSERT_TRUE(KitchenSnapshot::Read(r, *client));
    // The reader must stop exactly at the end of the body. WriteSnapshot puts the events, the hash
    // and the acks straight behind it with no length in between, so a single byte left over or
    // overrun would shift all of them.
    EXPECT_EQ(r.Remaining(), 0u);

    EXPECT_EQ(client->tick, host.tick);
    EXPECT_EQ(client->customerRng, host.customerRng);
    EXPECT_EQ(client->footballRng, host.footballRng);
    EXPECT_EQ(client->incidentRng, host.incidentRng);
    EXPECT_EQ(client->revenue, host.revenue);
    EXPECT_EQ(client->served, host.served);
    EXPECT_EQ(client->hearts, host.hearts);
    EXPECT_EQ(client->runId, host.runId);
    for (int i = 0; i < kSeats; ++i) {
        const Chef& a = host.chefs[i];
        const Chef& b = client->chefs[i];
        EXPECT_EQ(b.seat, a.seat);
        EXPECT_EQ(b.active, a.active);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.look, a.look);
        EXPECT_EQ(b.build, a.build);
        EXPECT_EQ(b.twoHands, a.twoHands);
        EXPECT_EQ(b.emote, a.emote);
        EXPECT_EQ(b.hands, a.hands);
        EXPECT_EQ(b.position.x, a.position.x);
    }
    // The sizes are asserted, not just expected, because the loop indexes both vectors with the
    // host's count and would run past a shorter client vector.
    ASSERT_EQ(client->customers.size(), host.customers.size());
    for (size_t i = 0; i < host.customers.size(); ++i) {
        ASSERT_EQ(client->customers[i].lines.size(), host.customers[i].lines.size());
        for (size_t j = 0; j < host.customers[i].lines.size(); ++j)
            EXPECT_EQ(client->customers[i].lines[j].recipe, host.customers[i].lines[j].recipe);
    }
    ASSERT_EQ(client->items.size(), host.items.size());
    for (const auto& [id, d] : host.items) {
        // Items are matched by id, not by position, since hands, slots and floor spots refer to
        // them by id and those references have to hold in the client too.
        const Dish* c = client->Item(id);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->container, d.container);
        EXPECT_EQ(c->place.kind, d.place.kind);
        EXPECT_EQ(c->contents.size(), d.contents.size());
    }
    ASSERT_EQ(client->stations.size(), host.stations.size());
    for (size_t i = 0; i < host.stations.size(); ++i) {
        EXPECT_EQ(client->stations[i].state, host.stations[i].state);
        EXPECT_EQ(client->stations[i].slots, host.stations[i].slots);
    }
    EXPECT_EQ(client->profile.maxOrders, host.profile.maxOrders);
    EXPECT_EQ(KitchenSnapshot::Hash(*client), KitchenSnapshot::Hash(host));
    // Only the lengths of the two encodings are compared here. The hash above is what compares the
    // state.
    EXPECT_EQ(Bytes(*client).size(), bytes.size());

    // Both kitchens go on in step from the same input.
    std::array<InputFrame, kSeats> frames{};
    // Ticking changes the Sim, so the shared kitchen is copied and the copy runs beside the
    // client.
    Sim hostCopy = host;
    for (int i = 0; i < 240; ++i) {
        // The input turns every 40 ticks: i = 0..39 gives -0.5, 40..79 gives 1.0, and so on
        // through six stretches. Only frame 1 moves; the others stay at their defaults. Any
        // carried state that was lost in the read has 240 ticks to show up as a difference.
        frames[1].moveX = (i / 40) % 2 ? 1.0f : -0.5f;
        hostCopy.Tick(frames);
        client->Tick(frames);
    }
    // Equal hashes straight after the read are not enough, because a member the hash leaves out
    // could still steer later ticks. Comparing again after the run, with a second digest as well,
    // catches such a member.
    EXPECT_EQ(KitchenSnapshot::Hash(*client), KitchenSnapshot::Hash(hostCopy));
    EXPECT_EQ(Testing::StateDigest(*client), Testing::StateDigest(hostCopy));
}

TEST(KitchenSnapshot, EveryFailedCheckFailsTheReadAndLeavesTheSimAsItWas) {
    // Each case changes the host kitchen (or its bytes) so that one check fails.
    using Change = std::function<void(Sim&)>;
    using Patch = std::function<void(std::vector<uint8_t>&)>;
    // Static so that the captureless lambda in the table can name it, and so that it outlives each
    // Sim whose data pointer is set to it. Flipping the lowest bit of the digest guarantees a
    // value unlike the shipped one.
    static DataSet otherDigest = Testing::Shipped("endless");
    otherDigest.scriptDigest ^= 1;
    // Needs a kitchen with at least one item, which the busy one has.
    auto firstItem = [](Sim& s) -> Dish& { return s.items.begin()->second; };
    auto stationWithSlots = [](Sim& s) -> Station& {
        for (Station& t : s.stations)
            if (t.slots.size() > 1) return t;
        return s.stations[0];
    };
    // Chef 0's style byte, found after a name no other string holds.
    auto style = [](std::vector<uint8_t>& b, uint8_t bits) {
        // The mark is 12 bytes long and the style byte is the fourth byte after it, so it lies 15
        // bytes from the start of the match. A field added between the name and the style moves
        // it, and the offset must follow.
        const std::string mark = "\x01style-mark\x01";
        auto at = std::search(b.begin(), b.end(), mark.begin(), mark.end());
        // A failed ASSERT returns from this lambda only, which is why the lambda has to return
        // void.
        ASSERT_NE(at, b.end());
        // The bits are ORed in, so the valid style bits already there stay and the added bit alone
        // is at fault.
        at[static_cast<std::ptrdiff_t>(mark.size()) + 3] |= bits;
    };
    // The change runs on the Sim before it is written and the patch on the finished bytes, so a
    // value the Sim cannot hold can still be sent. Either may be null, which skips that step.
    struct Case {
        const char* name;
        Change change;
        Patch patch;
    };
    // Many rows sit one step outside the accepted range, such as 0 and 9 chefs, a name of 33 bytes
    // or 15 floor items where 14 is the most. Where two fields depend on each other the row sets
    // both, as with a crew of 5 against 4 chefs. A new check in the reader needs a row here.
    const Case cases[] = {
        {"chef count 0", [](Sim& s) { s.chefCount = 0; }, nullptr},
        {"chef count 9", [](Sim& s) { s.chefCount = 9; }, nullptr},
        {"crew above chef count", [](Sim& s) { s.chefCount = 4; s.crewSize = 5; }, nullptr},
        {"hands-on station while disabled", [](Sim& s) { s.handsOnEnabled = 0; s.handsOnStation = 2; }, nullptr},
        {"hands-on station beyond the stations", [](Sim& s) { s.handsOnEnabled = 1; s.handsOnStation = 500; }, nullptr},
        {"football stream 0", [](Sim& s) { s.footballRng = 0; }, nullptr},
        {"goal ends before it starts", [](Sim& s) { s.goalStart = 50; s.goalWindowEnd = 40; }, nullptr},
        {"machine carrier without a machine", [](Sim& s) { s.machineStation = -1; s.machineCarrier = 0; }, nullptr},
        {"machine carrier with an item in hand",
         [](Sim& s) {
             // With a machine station set, the carrier is not refused for the reason in the row
             // above. What is left to refuse is the item chef 0 holds in the busy kitchen.
             s.machineStation = 1;
             s.machineCarrier = 0;
             s.machineLock = 0;
         },
         nullptr},
        {"machine point not finite", [](Sim& s) { s.machinePoint.x = NAN; }, nullptr},
        {"four tables", [](Sim& s) { s.tables.resize(4); }, nullptr},
        {"table group 4", [](Sim& s) { s.tables.resize(1); s.tables[0].group = 4; }, nullptr},
        {"incident kind 5", [](Sim& s) { s.incident = 5; }, nullptr},
        {"tool holder beyond the crew", [](Sim& s) { s.toolHolder = 8; }, nullptr},
        {"graph count differs", [](Sim& s) { s.graphRunners.push_back({}); }, nullptr},
        {"content digest differs", [](Sim& s) { s.data = &otherDigest; }, nullptr},
        {"upgrade index unknown", [](Sim& s) { s.ownedUpgrades = {9999}; }, nullptr},
        {"cue hold 24", [](Sim& s) { s.chefs[2].cueHold = 24; }, nullptr},
        {"style bit 2", [](Sim& s) { s.chefs[0].name = "\x01style-mark\x01"; },
         [&](std::vector<uint8_t>& b) { style(b, 0x04); }},
        {"style bit 7", [](Sim& s) { s.chefs[0].name = "\x01style-mark\x01"; },
         [&](std::vector<uint8_t>& b) { style(b, 0x80); }},
        {"chef name of 33 bytes", [](Sim& s) { s.chefs[1].name = std::string(33, 'n'); }, nullptr},
        {"apron colour 9", [](Sim& s) { s.chefs[1].look[1] = 9; }, nullptr},
        {"hand names an unknown item", [](Sim& s) { s.chefs[7].hands[0] = 999999; }, nullptr},
        {"hand of -5", [](Sim& s) { s.chefs[6].hands[1] = -5; }, nullptr},
        {"reach target beyond the stations", [](Sim& s) { s.chefs[3].target = 999; }, nullptr},
        {"ticket of an unknown customer", [](Sim& s) { s.chefs[3].ticket = 999999; }, nullptr},
        {"work station beyond the stations", [](Sim& s) { s.chefs[3].workStation = 999; }, nullptr},
        {"station with 7 steps", [](Sim& s) { s.stations[0].steps = 7; }, nullptr},
        {"station beat 0", [](Sim& s) { s.stations[0].beat = 0; }, nullptr},
        {"station definition unknown", [](Sim& s) { s.stations[1].def = 999; }, nullptr},
        {"station component unknown", [](Sim& s) { s.stations[1].component = 999; }, nullptr},
        {"station slot names an unknown item", [&](Sim& s) { stationWithSlots(s).slots[0] = 999999; }, nullptr},
        {"station holds an unknown item", [](Sim& s) { s.stations[1].held = 999999; }, nullptr},
        {"incident station beyond the stations", [](Sim& s) { s.incidentStation = 999; }, nullptr},
        {"item container unknown", [&](Sim& s) { firstItem(s).container = 999; }, nullptr},
        {"item recipe unknown", [&](Sim& s) { firstItem(s).recipe = 999; }, nullptr},
        {"item content component unknown", [&](Sim& s) { firstItem(s).contents.push_back({999, 1}); }, nullptr},
        {"item place kind 7", [&](Sim& s) { firstItem(s).place.kind = 7; }, nullptr},
        {"item in an unknown hand", [&](Sim& s) { firstItem(s).place = {ItemPlace::Chef, 12, -1}; }, nullptr},
        {"item on an unknown floor spot", [&](Sim& s) { firstItem(s).place = {ItemPlace::Floor, -1, 40}; }, nullptr},
        {"customer kind unknown", [](Sim& s) { s.customers[0].kind = 999; }, nullptr},
        {"order line recipe unknown", [](Sim& s) { s.customers[0].lines[0].recipe = 999; }, nullptr},
        {"customer at an unknown table", [](Sim& s) { s.customers[0].table = 0; }, nullptr},
        {"customer walker beyond the walkers", [](Sim& s) { s.customers[0].walker = 99999; }, nullptr},
        {"walker at an unknown table", [](Sim& s) { s.walkers[0].table = 2; }, nullptr},
        {"walker kind unknown", [](Sim& s) { s.walkers[0].kind = 999; }, nullptr},
        {"table walker beyond the walkers", [](Sim& s) { s.tables.resize(1); s.tables[0].walker = 99999; }, nullptr},
        {"fifteen floor items", [](Sim& s) { s.floorItems.resize(15, -1); }, nullptr},
        {"fewer floor items than spots", [](Sim& s) { s.floorItems.pop_back(); }, nullptr},
        {"floor item unknown", [](Sim& s) { s.floorItems[0] = 999999; }, nullptr},
        {"wave index unknown", [](Sim& s) { s.waveRunners.push_back({0, 999}); }, nullptr},
        {"world event index unknown", [](Sim& s) { s.eventRunners.push_back({999, 0, 0, 0, 0, 0}); }, nullptr},
        {"cut short", nullptr, [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"cut in the clock", nullptr, [](std::vector<uint8_t>& b) { b.resize(20); }},
    };
    // One target serves all the rows, so a read that changed even one member would fail its own
    // row and the rows after it. The name set on chef 5 makes the target differ from a plain fresh
    // kitchen.
    auto target = Testing::FreshKitchen("endless", 8);
    target->chefs[5].name = "kept";
    const std::vector<uint8_t> before = Bytes(*target);
    const uint32_t beforeHash = KitchenSnapshot::Hash(*target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each row keeps the changes from piling up, so a refusal comes from that
        // row alone.
        Sim host = Busy();
        // Some rows write to walkers[0], which needs at least one walker.
        ASSERT_FALSE(host.walkers.empty());
        if (c.change) c.change(host);
        std::vector<uint8_t> bytes = Bytes(host);
        if (c.patch) c.patch(bytes);
        Vorn::Net::ByteReader r(bytes);
        EXPECT_FALSE(KitchenSnapshot::Read(r, *target));
        EXPECT_FALSE(r.Ok());
        // The hash covers only the state that matters for play. The byte comparison after it also
        // covers the carried members the hash leaves out, such as a name that was half replaced.
        EXPECT_EQ(KitchenSnapshot::Hash(*target), beforeHash);
        EXPECT_TRUE(Bytes(*target) == before);
    }
    // And the unchanged kitchen still reads.
    const std::vector<uint8_t> good = Bytes(Busy());
    // The control: the same target accepts the unspoilt bytes, so the refusals above were not
    // caused by the target or the staging.
    Vorn::Net::ByteReader r(good);
    EXPECT_TRUE(KitchenSnapshot::Read(r, *target));
}

TEST(KitchenSnapshot, HandsOnStationNoneWhileDisabledIsAccepted) {
    // The pair to the table row with the same flag off and station 2, which is refused. With the
    // flag off, -1 is a valid way to say that no station is chosen.
    Sim host = Busy();
    host.handsOnEnabled = 0;
    host.handsOnStation = -1;
    const std::vector<uint8_t> bytes = Bytes(host);
    auto client = Testing::FreshKitchen("endless", 8);
    Vorn::Net::ByteReader r(bytes);
    EXPECT_TRUE(KitchenSnapshot::Read(r, *client));
}

TEST(KitchenSnapshot, AKitchenWithItsEventGraphsStoppedRoundTrips) {
    // A kitchen staged quiet (its graph runners emptied) is still a valid kitchen to send.
    auto host = Testing::FreshKitchen("q06", 2);
    // Without graphs in the data an empty runner list would simply match, and the test would not
    // reach the special case. An empty list is accepted beside a non-empty set of graphs, while a
    // surplus runner is refused in the table above.
    ASSERT_FALSE(host->data->eventGraphs.empty());
    host->graphRunners.clear();
    const std::vector<uint8_t> bytes = Bytes(*host);
    auto client = Testing::FreshKitchen("q06", 2);
    Vorn::Net::ByteReader r(bytes);
    EXPECT_TRUE(KitchenSnapshot::Read(r, *client));
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_TRUE(client->graphRunners.empty());
    EXPECT_EQ(KitchenSnapshot::Hash(*client), KitchenSnapshot::Hash(*host));
}

TEST(KitchenSnapshot, EventsTravelAndUnknownKindsAreDropped) {
    Sim host = Busy();
    host.events.clear();
    host.Emit(EvServed, PackPoint({1.5f, -2.25f}), 7, 12);
    // The unknown kind sits between two known ones, so a reader that stopped at it, or stepped
    // over it by the wrong number of bytes, would lose or garble the fire event.
    host.Emit(40, 0, 0, 0);
    host.Emit(EvFire, 0, -1, 3);
    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::WriteEvents(w, host);
    Sim client = host;
    // ReadEvents appends, so the events copied along with the host have to go first.
    client.events.clear();
    Vorn::Net::ByteReader r(bytes);
    KitchenSnapshot::ReadEvents(r, client);
    ASSERT_TRUE(r.Ok());
    ASSERT_EQ(client.events.size(), 2u);
    EXPECT_EQ(client.events[0].kind, EvServed);
    EXPECT_EQ(client.events[0].tick, host.tick);
    // Compared exactly, which works because -2.25 has an exact binary form and survives the
    // packing unrounded.
    EXPECT_EQ(UnpackPoint(client.events[0].payload).y, -2.25f);
    EXPECT_EQ(client.events[0].b, 12);
    EXPECT_EQ(client.events[1].a, -1);

    // A count beyond the data stops at the end.
    bytes.resize(bytes.size() - 3);
    client.events.clear();
    Vorn::Net::ByteReader cut(bytes);
    KitchenSnapshot::ReadEvents(cut, client);
    EXPECT_FALSE(cut.Ok());
    // The three missing bytes belong to the last event. The served event was already appended,
    // kind 40 is skipped and the fire event is cut, which leaves one. Events read before the cut
    // stay in the list even though the reader has failed.
    EXPECT_EQ(client.events.size(), 1u);
}
