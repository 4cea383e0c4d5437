// The ASCII helpers against the C library's own C locale, then under a Turkish locale, where
// the C library's case of 'i' and 'I' is no longer ASCII's and numbers take a decimal comma.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <clocale>
#include <cstdio>

#include "Engine/Platform/Ascii.h"
#include "Engine/Platform/Present.h"
#include "Engine/Testing/Locale.h"

using namespace Vorn::Util;

namespace {

// Each byte's classes and cases as one row, from a set of functions.
struct Row {
    bool upper, lower, alpha, digit, alnum, xdigit, space, cntrl, graph, punct;
    char toUpper, toLower;
    bool operator==(const Row&) const = default;
};

std::array<Row, 256> CLibraryRows() {
    std::array<Row, 256> rows{};
    for (int c = 0; c < 256; ++c)
        rows[c] = {!!std::isupper(c), !!std::islower(c), !!std::isalpha(c), !!std::isdigit(c), !!std::isalnum(c),
                   !!std::isxdigit(c), !!std::isspace(c), !!std::iscntrl(c), !!std::isgraph(c), !!std::ispunct(c),
                   static_cast<char>(std::toupper(c)), static_cast<char>(std::tolower(c))};
    return rows;
}

std::array<Row, 256> HelperRows() {
    std::array<Row, 256> rows{};
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<unsigned char>(c);
        rows[c] = {IsAsciiUpper(u), IsAsciiLower(u), IsAsciiAlpha(u), IsAsciiDigit(u), IsAsciiAlnum(u),
                   IsAsciiXDigit(u), IsAsciiSpace(u), IsAsciiCntrl(u), IsAsciiGraph(u), IsAsciiPunct(u),
                   AsciiUpper(static_cast<char>(c)), AsciiLower(static_cast<char>(c))};
    }
    return rows;
}

}  // namespace

TEST(Ascii, EveryByteAsTheCLocaleHasItUnderATurkishLocaleToo) {
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    const std::array<Row, 256> reference = CLibraryRows();
    const std::array<Row, 256> helpers = HelperRows();
    for (int c = 0; c < 256; ++c) EXPECT_TRUE(helpers[c] == reference[c]) << "byte " << c;

    const Vorn::Testing::TestLocale turkish = Vorn::Testing::FindLocale("tr_TR");
    if (!turkish.Ok()) GTEST_SKIP() << turkish.reason;
    const Vorn::Testing::ScopedLocale use(turkish);
    ASSERT_TRUE(use.Ok()) << turkish.name;
    // The fault the helpers are for: the C library follows the locale (as it does once GLFW
    // has set LC_CTYPE from the environment).
    // Read back through volatiles: the compiler folds toupper's results as if the C locale held.
    volatile int upper = std::toupper('i'), lower = std::tolower('I');
    EXPECT_EQ(int(upper), 'i');
    EXPECT_EQ(int(lower), 'I');
    char number[16];
    std::snprintf(number, sizeof number, "%.1f", 2.5);
    EXPECT_STREQ(number, "2,5");

    EXPECT_TRUE(HelperRows() == helpers);
    EXPECT_EQ(ToAsciiUpper("first_cup italo"), "FIRST_CUP ITALO");
    EXPECT_EQ(ToAsciiLower("PLAYSTATION(R)3 INTEL \xC4\xB0"), "playstation(r)3 intel \xC4\xB0");
    // The present path's driver check reads an Intel driver as one.
    EXPECT_TRUE(Vorn::Present::IsIntelIntegrated("Intel", "Mesa Intel(R) UHD Graphics 620"));
    EXPECT_TRUE(Vorn::Present::IsIntelIntegrated("INTEL", "X"));
    EXPECT_FALSE(Vorn::Present::IsIntelIntegrated("Intel", "Intel(R) ARC(TM) A770"));
}
