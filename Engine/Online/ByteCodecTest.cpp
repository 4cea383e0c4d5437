/*
 * Checks the byte codec against exact byte sequences, then room codes in both directions. The
 * codec tests write a packet and read it back, and feed the reader data that ends too early. The
 * room code tests cover wrap-around, loosely typed input and rejected text.
 */
#include <gtest/gtest.h>

#include "Engine/Online/ByteCodec.h"
#include "Engine/Online/RoomCode.h"

using namespace Vorn::Net;

TEST(ByteCodec, WritesLittleEndian) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.WriteU64(0x0102030405060708ull);
    w.WriteU16(0xBEEF);
    w.WriteBool(true);
    w.WriteBool(false);
    w.WriteString("hi");
    EXPECT_EQ(out, (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1, 0xEF, 0xBE, 1, 0, 2, 0, 'h', 'i'}));

    ByteReader r(out);
    // The 64-bit value was written low half first, so two 32-bit reads give the low half and then
    // the high half.
    EXPECT_EQ(r.ReadU32(), 0x05060708u);
    EXPECT_EQ(r.ReadU32(), 0x01020304u);
    EXPECT_EQ(r.ReadU16(), 0xBEEF);
    EXPECT_EQ(r.ReadU8(), 1);
    EXPECT_EQ(r.ReadU8(), 0);
    EXPECT_EQ(r.ReadString(), "hi");
    EXPECT_TRUE(r.Ok());
}

TEST(ByteCodec, ShortReadsPoisonTheReader) {
    std::vector<uint8_t> two{0x34, 0x12};
    ByteReader r(two);
    EXPECT_EQ(r.ReadU16(), 0x1234);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.ReadU8(), 0);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.ReadU32(), 0u);
    EXPECT_EQ(r.ReadString(), "");

    std::vector<uint8_t> one{0x7F};
    ByteReader r1(one);
    // The low byte was read before the data ran out and stays in the result; only Ok() tells that
    // the value is partial.
    EXPECT_EQ(r1.ReadU16(), 0x007F);
    EXPECT_FALSE(r1.Ok());

    std::vector<uint8_t> three{1, 2, 3};
    ByteReader r3(three);
    // The halves are 0x0201 and 0x0003, the latter from byte 3 and a zero for the missing byte.
    EXPECT_EQ(r3.ReadU32(), 0x030201u);
    EXPECT_FALSE(r3.Ok());

    // A reader that found a field out of range fails the same way.
    ByteReader rf(three);
    EXPECT_EQ(rf.ReadU8(), 1);
    rf.Fail();
    EXPECT_FALSE(rf.Ok());
    EXPECT_EQ(rf.ReadU8(), 0);
}

TEST(ByteCodec, Strings) {
    // The length says 5 but four bytes follow.
    std::vector<uint8_t> cut{5, 0, 'a', 'b', 'c', 'd'};
    ByteReader r(cut);
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);

    // A zero length is a valid string, so the reader goes on to the 9.
    std::vector<uint8_t> empty{0, 0, 9};
    ByteReader e(empty);
    EXPECT_EQ(e.ReadString(), "");
    EXPECT_TRUE(e.Ok());
    EXPECT_EQ(e.ReadU8(), 9);
}

TEST(RoomCode, Encode) {
    // Codes count in base 31 with A as zero, so 31 carries into the next place. Six places hold
    // 31^6 = 887503681 values, and that number wraps back to AAAAAA.
    const struct { uint32_t value; const char* code; } cases[] = {
        {0, "AAAAAA"}, {1, "AAAAAB"}, {30, "AAAAA9"}, {31, "AAAABA"},
        {887503680u, "999999"}, {887503681u, "AAAAAA"},
    };
    for (const auto& c : cases) EXPECT_EQ(RoomCode::Encode(c.value), c.code) << c.value;
}

TEST(RoomCode, Decode) {
    const uint32_t value = 123456789;
    const std::string plain = RoomCode::Encode(value);
    std::string lowerDashed;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (i == 3) lowerDashed += '-';
        lowerDashed += static_cast<char>(std::tolower(static_cast<unsigned char>(plain[i])));
    }
    std::string spaced = " ";
    for (char c : plain) { spaced += c; spaced += "\t "; }

    for (const std::string& text : {plain, lowerDashed, spaced}) {
        uint32_t out = 0;
        ASSERT_TRUE(RoomCode::Decode(text, out)) << text;
        EXPECT_EQ(out, value) << text;
        EXPECT_EQ(RoomCode::Encode(out), plain);
    }

    uint32_t zero = 99;
    EXPECT_TRUE(RoomCode::Decode("aaaaaa", zero));
    EXPECT_EQ(zero, 0u);

    // Wrong lengths, the characters I, O, L, 0 and 1, punctuation, and text with no symbols left
    // once dashes are dropped. The 77 shows that a failed decode leaves the output alone.
    for (const char* bad : {"ABCDE", "ABCDEFG", "ABCDEI", "ABCDEO", "ABCDEL", "ABCDE0", "ABCDE1", "ABC!EF", "", "------"}) {
        uint32_t out = 77;
        EXPECT_FALSE(RoomCode::Decode(bad, out)) << bad;
        EXPECT_EQ(out, 77u) << bad;
    }
}
