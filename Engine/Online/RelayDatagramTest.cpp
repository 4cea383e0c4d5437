/*
 * Pins the relay datagrams to exact bytes, round-trips them through Parse, and checks that damaged
 * ones are refused. The last test covers the address conversions and the decoding of typed room
 * codes.
 */
#include "Engine/Online/RelayDatagram.h"

#include <gtest/gtest.h>

#include "Engine/Online/RoomCode.h"

using namespace Vorn::Net;

TEST(RelayDatagram, WireBytes) {
    EXPECT_EQ(Relay::RoomRequest(), (std::vector<uint8_t>{'X', 'J', 1}));
    // Numbers go out low byte first: port 47000 is 0xB798, hence 0x98, 0xB7, and the address
    // 0x7F000001 ends in 0x7F.
    EXPECT_EQ(Relay::Found(5, 0x7F000001, 47000),
              (std::vector<uint8_t>{'X', 'J', 'f', 5, 0, 0, 0, 1, 0, 0, 0x7F, 0x98, 0xB7}));
    const std::vector<uint8_t> payload = {'Q', 'X', 6};
    auto fwd = Relay::Parse(Relay::Forward(0x0A000002, 9, payload));
    ASSERT_TRUE(fwd);
    EXPECT_EQ(fwd->type, Relay::kForward);
    EXPECT_EQ(fwd->address, 0x0A000002u);
    EXPECT_EQ(fwd->port, 9);
    EXPECT_EQ(fwd->payload, payload);
    // An empty payload leaves just the fixed fields, the shortest datagram of this type that
    // parses.
    auto g = Relay::Parse(Relay::Forwarded(1, 2, {}));
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->payload.empty());
    auto e = Relay::Parse(Relay::Established(1234));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 1234u);
    for (const auto& bytes : {Relay::JoinRequest(77), Relay::KeepAlive(78), Relay::Dropped()})
        EXPECT_TRUE(Relay::Parse(bytes));
}

TEST(RelayDatagram, Rejects) {
    // In order: empty, no type byte, wrong prefix, unknown type, then three that each end one byte
    // early: 'e' in its number, 'f' and 'g' in their port.
    const std::vector<std::vector<uint8_t>> bad = {
        {}, {'X', 'J'}, {'Q', 'X', 'e', 1, 2, 3, 4}, {'X', 'J', 'z'}, {'X', 'J', 'e', 1, 2, 3},
        {'X', 'J', 'f', 1, 0, 0, 0, 1, 0, 0, 0x7F, 0x98}, {'X', 'J', 'g', 1, 0, 0, 0, 1},
    };
    for (const auto& b : bad) EXPECT_FALSE(Relay::Parse(b)) << b.size();
}

TEST(RelayDatagram, Addresses) {
    Endpoint ep = ParseEndpoint("127.0.0.1:47000", 47000);
    EXPECT_EQ(Relay::ForwardAddress(ep), 0x7F000001u);
    ep.relayPeer = 0xC6336407;
    ep.hasRelayPeer = true;
    EXPECT_EQ(Relay::ForwardAddress(ep), 0xC6336407u);
    Endpoint made = Relay::MakeIPv4(0x7F000001, 47100);
    EXPECT_EQ(made, ParseEndpoint("127.0.0.1:47100", 1));
    // Typed codes: dashes and case fold away; an address is no code.
    uint32_t a = 0, b = 0;
    ASSERT_TRUE(RoomCode::Decode("bqr-4x2", a));
    ASSERT_TRUE(RoomCode::Decode("BQR4X2", b));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(RoomCode::Decode("127.0.0.1:47000", a));
}
