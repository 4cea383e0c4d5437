// The table of unconfirmed senders and the byte budget for what goes to them.
#include "Engine/Online/PeerGate.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vorn::Net;

namespace {

Endpoint At(const std::string& text) { return ParseEndpoint(text, 1); }

struct Tag {
    int n = 0;
};

}  // namespace

TEST(PendingPeers, TheOldestGoesFirstOwnAddressBeforeAnyOther) {
    PendingPeers<Tag> table(4, 2, 10.0);
    table.Touch(At("10.0.0.1:1"), 1.0).record.n = 1;
    table.Touch(At("10.0.0.2:1"), 2.0).record.n = 2;
    table.Touch(At("10.0.0.1:2"), 3.0).record.n = 3;
    // A third port of 10.0.0.1 pushes out that address's oldest, not the oldest overall.
    table.Touch(At("10.0.0.1:3"), 4.0);
    EXPECT_EQ(table.Size(), 3u);
    EXPECT_EQ(table.Find(At("10.0.0.1:1")), nullptr);
    EXPECT_NE(table.Find(At("10.0.0.2:1")), nullptr);
    // Full: a new address pushes out the oldest entry of all.
    table.Touch(At("10.0.0.3:1"), 5.0);
    table.Touch(At("10.0.0.4:1"), 6.0);
    EXPECT_EQ(table.Size(), 4u);
    EXPECT_EQ(table.Find(At("10.0.0.2:1")), nullptr);
    // Touching again keeps the record and the first time.
    bool made = true;
    auto& again = table.Touch(At("10.0.0.1:2"), 7.0, &made);
    EXPECT_FALSE(made);
    EXPECT_EQ(again.record.n, 3);
    EXPECT_EQ(again.first, 3.0);
    EXPECT_EQ(again.last, 7.0);
    // Entries live ten seconds from their first datagram, however often they repeat.
    table.Expire(13.5);
    EXPECT_EQ(table.Find(At("10.0.0.1:2")), nullptr);
    EXPECT_EQ(table.Size(), 3u);
    EXPECT_LE(table.Footprint(), 4 * sizeof(PendingPeers<Tag>::Entry));
}

TEST(PendingPeers, IPv4AndItsMappedFormAreOneAddress) {
    EXPECT_EQ(AddressBytes(At("127.0.0.1:5")), AddressBytes(At("[::ffff:127.0.0.1]:6")));
    EXPECT_NE(AddressBytes(At("127.0.0.1:5")), AddressBytes(At("127.0.0.2:5")));
}

TEST(ByteBudget, OneDatagramMayOverdrawThenItRefills) {
    ByteBudget b(1000, 500);
    EXPECT_TRUE(b.Take(1200, 0.0));   // more than the burst, once
    EXPECT_FALSE(b.Take(10, 0.0));    // -700 now
    EXPECT_FALSE(b.Take(10, 0.69));   // still below zero
    EXPECT_TRUE(b.Take(10, 0.71));
    EXPECT_NEAR(b.Level(100.0), 500.0, 1e-9);  // never above the burst
}

TEST(UnconfirmedSendLimit, EachAddressAndAllTogether) {
    UnconfirmedSendLimit::Limits limits;
    limits.overallRate = 1000;
    limits.overallBurst = 1000;
    limits.perAddressRate = 100;
    limits.perAddressBurst = 300;
    limits.addresses = 2;
    UnconfirmedSendLimit limit(limits);
    const Endpoint a = At("10.0.0.1:1"), a2 = At("10.0.0.1:2"), b = At("10.0.0.2:1"), c = At("10.0.0.3:1");
    EXPECT_TRUE(limit.Allow(a, 300, 0));
    EXPECT_FALSE(limit.Allow(a2, 1, 0)) << "another port of the same address shares its budget";
    EXPECT_TRUE(limit.Allow(b, 300, 0));
    EXPECT_TRUE(limit.Allow(c, 500, 0));  // a third address takes the place of the idlest
    EXPECT_EQ(limit.Addresses(), 2u);
    EXPECT_FALSE(limit.HasRoom(0));       // 1100 of 1000 spent
    EXPECT_FALSE(limit.Allow(At("10.0.0.4:1"), 1, 0));
    EXPECT_TRUE(limit.HasRoom(0.2));
    EXPECT_EQ(limit.SentBytes(), 1100u);
}
