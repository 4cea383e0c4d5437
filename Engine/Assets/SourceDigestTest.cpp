/*
 * Pins the digest arithmetic, the bytecode marks and the exact text of the digest file, then feeds
 * the loader damaged lines.
 */
#include "Engine/Assets/SourceDigest.h"

#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Games;

TEST(SourceDigest, FnvFromTheSystemBasis) {
    EXPECT_EQ(SourceDigest(""), kDigestBasis);
    // A byte above 0x7f shows that bytes are taken as unsigned; sign extension would change the
    // upper bits too.
    EXPECT_EQ(SourceDigest("\xff"), (kDigestBasis ^ 0xffu) * kDigestPrime);
    EXPECT_EQ(SourceDigest("ab"), ((((kDigestBasis ^ 'a') * kDigestPrime) ^ 'b') * kDigestPrime));
    EXPECT_NE(SourceDigest("ab"), SourceDigest("ba"));
}

TEST(SourceDigest, TellsBytecodeFromSource) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"\x1bLJ", false},          // too short
        {"\x1bLJ\x02", true},
        {"\x1bLua\x51", true},
        {"\x1bLu\x01\x02", false},
        {"LJ\x1b\x02", false},
        {"return 1", false},
        {"", false},
    };
    for (const auto& [chunk, bytecode] : cases) EXPECT_EQ(IsLuaBytecode(chunk), bytecode) << chunk;
}

TEST(SourceDigest, FileRoundTripsAndSkipsBadLines) {
    Vorn::Testing::TempDir dir;
    // The values cover zero padding, a set top bit, and a digest of 0, which must still be written
    // and loaded.
    const SourceDigests digests{{"a.lua", 0x1}, {"sub/b.lua", 0xfedcba9876543210ULL}, {"z.lua", 0}};
    Vorn::Testing::WriteBytes(dir / kSourceDigestsFile, FormatSourceDigests(digests));
    EXPECT_EQ(Vorn::Testing::ReadBytes(dir / kSourceDigestsFile),
              "a.lua\t0000000000000001\nsub/b.lua\tfedcba9876543210\nz.lua\t0000000000000000\n");
    EXPECT_EQ(LoadSourceDigests(dir.Path()), digests);

    // "zzz" has no hex digits and the 17-digit value overflows 64 bits, so both lines are dropped.
    // The CR ends the number after "ab", the space before "x.lua" stays in the name, and the
    // second "dup.lua" line wins.
    Vorn::Testing::WriteBytes(dir / kSourceDigestsFile,
                              "no tab here\n\nbad.lua\tzzz\nbig.lua\t1ffffffffffffffff\n"
                              "cr.lua\t00000000000000ab\r\n x.lua\t 0x10\ndup.lua\t1\ndup.lua\t2\n");
    EXPECT_EQ(LoadSourceDigests(dir.Path()), (SourceDigests{{"cr.lua", 0xab}, {" x.lua", 0x10}, {"dup.lua", 2}}));
    EXPECT_TRUE(LoadSourceDigests(dir / "missing").empty());
}
