/*
 * Writes each packet kind it covers, reads it back and compares the fields, then spoils packets in
 * one respect and expects the readers to return empty. Some of the bad packets are made by editing
 * the last byte of a good one, so those cases depend on which field a packet ends with and must
 * change along with the layout.
 */
#include "Games/Tamsek/Session/Room/Packets.h"

#include <gtest/gtest.h>

using namespace Tamsek;
using namespace Tamsek::Wire;

TEST(Packets, RoundTrips) {
    HelloPacket hello;
    hello.netId = 0x1122334455667788ull;
    hello.name = "Samira";
    hello.look.apron = 4;
    auto h = HelloPacket::Read(hello.Write());
    ASSERT_TRUE(h);
    // A plain number instead of the constant, so raising the protocol version fails here until
    // this value is changed too.
    EXPECT_EQ(h->protocol, 16);
    EXPECT_EQ(h->netId, hello.netId);
    EXPECT_EQ(h->name, "Samira");
    EXPECT_EQ(h->look.apron, 4);

    InputEdgeQueue q;
    InputFrame press;
    press.interact = 1;
    press.moveX = 1;
    q.Push(press);
    // The same press pushed twice counts as two edges, numbered 1 and 2. The held frame keeps the
    // movement but not the interact press, which travels in the edges alone.
    q.Push(press);
    auto in = InputPacket::Read(InputPacket::Write(7, 3, 99, q));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->number, 7u);
    EXPECT_EQ(in->seat, 3);
    EXPECT_EQ(in->runId, 99u);
    EXPECT_FLOAT_EQ(in->held.moveX, 1.0f);
    EXPECT_EQ(in->held.interact, 0);
    ASSERT_EQ(in->edges.size(), 2u);
    EXPECT_EQ(in->edges[1].number, 2u);

    ProfilePacket profile;
    profile.seat = 2;
    profile.revision = 12;
    profile.ready = true;
    profile.name = "Omar";
    auto p = ProfilePacket::Read(profile.Write());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->ready);
    EXPECT_EQ(p->revision, 12u);

    EXPECT_EQ(ReadRefusal(WriteRefusal("This room is full.")), "This room is full.");
    EXPECT_EQ(ReadRunAck(WriteRunAck(0xABCDEF0123ull)), 0xABCDEF0123ull);

    LeavePacket leave{1, 2};
    auto l = LeavePacket::Read(leave.Write());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->reason, 2);
    // Built by hand, because Write puts out both bytes. Here 5 is the Leave type and 4 the seat.
    auto seatOnly = LeavePacket::Read({'Q', 'X', 5, 4});
    ASSERT_TRUE(seatOnly);
    EXPECT_EQ(seatOnly->reason, 0);
}

TEST(Packets, Rejections) {
    HelloPacket hello;
    hello.name = "x";
    std::vector<uint8_t> shortHello = hello.Write();
    shortHello.pop_back();
    std::vector<uint8_t> badStyle = hello.Write();
    // A Hello ends with the style byte of its look, and 0x80 sets a bit that ReadLook refuses.
    badStyle.back() = 0x80;
    std::vector<uint8_t> longName = Begin(PacketType::Hello);
    {
        // Put together field by field because HelloPacket::Write cuts names to 32 bytes and could
        // not send 33. The rest is valid, so only the name can be the cause.
        Vorn::Net::ByteWriter w(longName);
        w.WriteU16(16);
        w.WriteU64(1);
        w.WriteString(std::string(33, 'a'));
        WriteLook(w, ChefLook{});
    }
    EXPECT_FALSE(HelloPacket::Read(shortHello));
    EXPECT_FALSE(HelloPacket::Read(badStyle));
    EXPECT_FALSE(HelloPacket::Read(longName));
    EXPECT_FALSE(HelloPacket::Read(WriteRunAck(1)));  // wrong type

    InputEdgeQueue q;
    auto input = InputPacket::Write(1, 0, 1, q);
    auto tooMany = input;
    // With an empty queue the packet ends with its edge count, so this turns 0 into 17, one above
    // the limit.
    tooMany.back() = 17;
    auto badSeat = InputPacket::Write(1, 8, 1, q);
    InputFrame badCue;
    badCue.cueStep = 6;
    badCue.interact = 1;
    InputEdgeQueue withBad;
    withBad.Push(badCue);
    EXPECT_FALSE(InputPacket::Read(tooMany));
    EXPECT_FALSE(InputPacket::Read(badSeat));
    EXPECT_FALSE(InputPacket::Read(InputPacket::Write(1, 0, 1, withBad)));  // one bad edge spoils the packet
    EXPECT_FALSE(LeavePacket::Read({'Q', 'X', 5}));
    // Three bytes follow the header where the run id needs eight.
    EXPECT_FALSE(ReadRunAck({'Q', 'X', 10, 1, 2, 3}));
}

TEST(Packets, RosterRoundTripAndRejections) {
    RosterPacket roster;
    roster.number = 9;
    roster.revision = 4;
    roster.lobby = true;
    roster.shiftPath = "shifts/q01.lua";
    roster.seats[0] = {true, true, "Host", ChefLook{}};
    // An occupied seat with no name, next to a fully filled one, shows that neither field depends
    // on the other.
    roster.seats[3].occupied = true;
    roster.seats[3].look.apron = 7;
    roster.seats[3].look.twoHands = true;
    roster.wallet = 120;
    roster.upgrades = {2, 5};
    roster.acks.runId = 77;
    roster.acks.numbers[3] = 41;
    const auto back = RosterPacket::Read(roster.Write());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->number, 9u);
    EXPECT_TRUE(back->lobby);
    EXPECT_FALSE(back->paused);
    EXPECT_EQ(back->shiftPath, "shifts/q01.lua");
    EXPECT_EQ(back->seats[0].name, "Host");
    EXPECT_TRUE(back->seats[0].ready);
    EXPECT_EQ(back->seats[3].look.apron, 7);
    EXPECT_TRUE(back->seats[3].look.twoHands);
    EXPECT_EQ(back->wallet, 120u);
    EXPECT_EQ(back->upgrades, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(back->acks.runId, 77u);
    EXPECT_EQ(back->acks.numbers[3], 41u);

    std::vector<uint8_t> cut = roster.Write();
    // The last byte belongs to the acks, so this also shows that the closing block is required in
    // full.
    cut.pop_back();
    EXPECT_FALSE(RosterPacket::Read(cut));
    RosterPacket badLook = roster;
    // Seat 5 is not occupied, yet its look still spoils the roster. Headwear 6 and apron 8 are
    // each the first value past their range.
    badLook.seats[5].look.headwear = 6;
    EXPECT_FALSE(RosterPacket::Read(badLook.Write()));
    RosterPacket badApron = roster;
    badApron.seats[5].look.apron = 8;
    EXPECT_FALSE(RosterPacket::Read(badApron.Write()));
}
