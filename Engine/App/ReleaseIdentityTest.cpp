/*
 * Checks that a build without an embedded identity reports none, and that the parser takes
 * well-formed identities and refuses near misses with one fixed message.
 */
#include "Engine/App/ReleaseIdentity.h"

#include <gtest/gtest.h>

using namespace Vorn::Package;

TEST(ReleaseIdentity, DevelopmentBuildCarriesNone) { EXPECT_FALSE(ReadIdentity().has_value()); }

TEST(ReleaseIdentity, ParsesOnlyTheExactForm) {
    const std::string digest(64, 'a');
    const Identity id = ParseIdentity("tamsek\n" + digest);
    EXPECT_EQ(id.gameId, "tamsek");
    EXPECT_EQ(id.digest, digest);
    // The longest id allowed: 64 + 1 + 64 = 129 bytes, the upper limit itself.
    EXPECT_EQ(ParseIdentity(std::string(64, 'G') + "\n" + digest).gameId, std::string(64, 'G'));
    EXPECT_EQ(ParseIdentity("A_1\n" + std::string(64, '0')).gameId, "A_1");

    const std::vector<std::string> invalid{
        "tamsek\n" + digest + "\n",              // extra newline
        "tamsek\n" + std::string(63, 'a') + "A",  // upper-case digit
        "\n" + digest,                            // empty game id
        "tam-sek\n" + digest,
        "tamsek\n" + std::string(63, 'a'),
        std::string(65, 'G') + "\n" + digest,     // 130 bytes
        "tamsek " + digest,
        "",
    };
    for (const std::string& text : invalid) {
        try {
            ParseIdentity(text);
            // Reached only when nothing was thrown. An exception that is not a std::runtime_error
            // escapes the catch and fails the test as well.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid script package identity.");
        }
    }
}
