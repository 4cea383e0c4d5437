// The relay's datagrams: what the writers put on the wire and what the reader makes of short ones.
#include <gtest/gtest.h>

#include "Engine/Online/RelayDatagram.h"

namespace Relay = Vorn::Net::Relay;

TEST(RelayDatagram, WritersLayOutLittleEndianFields) {
    EXPECT_EQ(Relay::Register(), (std::vector<uint8_t>{'X', 'J', 1}));
    EXPECT_EQ(Relay::Resolve(0x01020304), (std::vector<uint8_t>{'X', 'J', 2, 4, 3, 2, 1}));
    EXPECT_EQ(Relay::KeepAlive(7), (std::vector<uint8_t>{'X', 'J', 3, 7, 0, 0, 0}));
    EXPECT_EQ(Relay::Forward(0x7F000001, 0x1234, {'Z', 'W'}),
              (std::vector<uint8_t>{'X', 'J', 4, 1, 0, 0, 0x7F, 0x34, 0x12, 'Z', 'W'}));
    const auto found = Relay::Found(9, 0x0A000005, 47000);
    const Relay::Message m = Relay::Read(found.data(), found.size());
    EXPECT_EQ(m.type, 'f');
    EXPECT_EQ(m.code, 9u);
    EXPECT_EQ(m.address, 0x0A000005u);
    EXPECT_EQ(m.port, 47000);
}

TEST(RelayDatagram, FieldsCutShortReadZeroForTheirMissingBytes) {
    const uint8_t found[] = {'X', 'J', 'f', 1, 0, 0, 0, 0x05, 0x00};  // address cut after two bytes
    Relay::Message m = Relay::Read(found, sizeof found);
    EXPECT_EQ(m.code, 1u);
    EXPECT_EQ(m.address, 5u);
    EXPECT_EQ(m.port, 0);
    const uint8_t delivered[] = {'X', 'J', 'g', 1, 2, 3, 4, 0x50};
    m = Relay::Read(delivered, sizeof delivered);
    EXPECT_EQ(m.address, 0x04030201u);
    EXPECT_EQ(m.port, 0x50);
    EXPECT_TRUE(m.payload.empty());
    const uint8_t denied[] = {'X', 'J', 'd'};
    m = Relay::Read(denied, sizeof denied);
    EXPECT_FALSE(m.hasReason);
    const uint8_t notRelay[] = {'Z', 'W', 1};
    EXPECT_FALSE(Relay::IsRelayDatagram(notRelay, sizeof notRelay));
    EXPECT_FALSE(Relay::IsRelayDatagram(denied, 2));
}
