/*
 * Checks the exact bytes the save writers produce, their round trip through the readers, and what
 * a reader does when the stream ends too early.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "Engine/App/BinarySave.h"

namespace {

using namespace Vorn::Save;

TEST(BinarySave, LittleEndianBytesAndRoundTrip) {
    std::ostringstream out;
    WriteU32(out, 0x11223344u);
    WriteF32(out, -2.5f);
    WriteU16(out, 0xFFFD);
    WriteU32(out, 0xFFFFFFFFu);
    WriteF32(out, std::numeric_limits<float>::infinity());
    const std::string bytes = out.str();
    // -2.5f is 0xC0200000.
    EXPECT_EQ(bytes, std::string("\x44\x33\x22\x11\x00\x00\x20\xC0\xFD\xFF\xFF\xFF\xFF\xFF\x00\x00\x80\x7F", 18));

    std::istringstream in(bytes);
    uint32_t a = 0, big = 0;
    float b = 0, inf = 0;
    uint16_t c = 0;
    ASSERT_TRUE(ReadU32(in, a) && ReadF32(in, b) && ReadU16(in, c) && ReadU32(in, big) && ReadF32(in, inf));
    EXPECT_EQ(a, 0x11223344u);
    EXPECT_EQ(b, -2.5f);
    EXPECT_EQ(c, 0xFFFD);
    EXPECT_EQ(big, 0xFFFFFFFFu);
    EXPECT_TRUE(std::isinf(inf));
}

TEST(BinarySave, ShortReadsFailAndKeepTheValue) {
    // Covers an empty stream up to one byte less than four.
    for (size_t have = 0; have < 4; ++have) {
        std::istringstream in(std::string("\x01\x02\x03", have));
        uint32_t u32 = 77;
        EXPECT_FALSE(ReadU32(in, u32)) << have << " bytes";
        EXPECT_EQ(u32, 77u);
        // A two-byte value is short only with 0 or 1 byte, so the length is capped at 1.
        std::istringstream in16(std::string("\x01", have < 2 ? have : 1));
        uint16_t u16 = 5;
        EXPECT_FALSE(ReadU16(in16, u16));
        EXPECT_EQ(u16, 5);
        std::istringstream inF(std::string("\x01\x02\x03", have));
        float f = 1.5f;
        EXPECT_FALSE(ReadF32(inF, f));
        EXPECT_EQ(f, 1.5f);
    }
}

}  // namespace
