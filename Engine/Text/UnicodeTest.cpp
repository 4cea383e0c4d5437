/*
 * Checks the conversions, the direction search and the number wrapping against tables of inputs
 * and expected results. Loops name or print the failing row, and most checks are non-fatal, so one
 * bad row does not hide the others. Non-ASCII text is written as escapes, which fixes the exact
 * bytes or units under test.
 */
#include "Engine/Text/Unicode.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Vorn::Text;

namespace {

// One malformed input with its expected lenient result; strict conversion must throw for every
// row. bytes is filled from a C string, so a row cannot contain a zero byte.
struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u16string lenient;
};

TEST(Utf8ToUtf16, ValidTextRoundTripsInLogicalOrder) {
    const std::string mixed = "\xd8\xb4\xd8\xa7\xd9\x8a / Chef 12 - 47000";  // Arabic word first
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(mixed, true)), mixed);
    const std::string astral = "a\xf0\x9f\x98\x80z";  // U+1F600 needs a surrogate pair
    // Spelled out unit by unit, because a round trip alone would also pass if both directions
    // shared the same mistake.
    EXPECT_EQ(Utf8ToUtf16(astral, true), (std::u16string{u'a', 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(astral, true)), astral);
    EXPECT_EQ(Utf8ToUtf16("", true), u"");
    EXPECT_EQ(Utf16ToUtf8(u""), "");
}

TEST(Utf8ToUtf16, InvalidInputThrowsWhenStrictAndIsReplacedWhenLenient) {
    // The number of U+FFFD shows where decoding resumes. In the encoded surrogate, A0 exceeds the
    // limit 9F after ED, so ED is replaced alone and A0 and 80 follow as strays. In the truncated
    // four bytes, three bytes fit before the space fails, so they share one replacement and the
    // space survives.
    const Utf8Case cases[] = {
        {"bad continuation", "\xc3\x28", u"\uFFFD("},
        {"lead then invalid byte", "\xd9\xff", u"\uFFFD\uFFFD"},
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"truncated at end", "ab\xe2\x82", u"ab\uFFFD"},
        {"overlong slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated four bytes", "\xf0\x9f\x98 ", u"\uFFFD "},
        {"byte FF", "\xff", u"\uFFFD"},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        // try and catch instead of EXPECT_THROW, so that the message can be compared too.
        // ADD_FAILURE does not leave the loop, so the lenient check still runs.
        try {
            Utf8ToUtf16(c.bytes, true);
            ADD_FAILURE() << "strict conversion accepted invalid UTF-8";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-8 text");
        }
        EXPECT_EQ(Utf8ToUtf16(c.bytes, false), c.lenient);
    }
}

TEST(Utf16ToUtf8, UnpairedSurrogatesThrow) {
    // A high half at the end, a low half after a letter, a high half before a non-surrogate, and a
    // pair in reversed order, which already fails at its first unit.
    const std::u16string cases[] = {
        {0xD800}, {u'a', 0xDC00}, {0xD83D, u'x'}, {0xDE00, 0xD83D},
    };
    for (const std::u16string& text : cases) {
        try {
            Utf16ToUtf8(text);
            ADD_FAILURE() << "accepted invalid UTF-16 of length " << text.size();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-16 text");
        }
    }
}

TEST(IsRightToLeft, FirstStrongCharacterDecides) {
    // The last row has the shape IsolateNumbers produces: the wrapped "0 / 6" must leave the
    // decision to the Arabic letters behind it.
    const struct {
        std::u16string text;
        bool rtl;
    } cases[] = {
        {u"123 \u0634\u0627\u064a", true},          // digits decide nothing
        {u"123 Chef", false},
        {u"", false},
        {u"12 / 34 - !", false},                    // no strong character
        {u"\uE100 \uE118 \u0627\u0636", true},      // inline glyphs are skipped
        {u"\uE100 Press", false},
        {u"\u05e9\u05dc\u05d5\u05dd abc", true},    // Hebrew
        {u"Chef \u0634\u0627\u064a", false},
        {u"\u202a0 / 6\u202c \u0632\u0628", true},   // embedding marks are not letters
    };
    for (const auto& c : cases) EXPECT_EQ(IsRightToLeft(c.text), c.rtl) << Utf16ToUtf8(c.text);
}

TEST(IsolateNumbers, WrapsMultiDigitRunsOnly) {
    // Both marks take three bytes in UTF-8, so a wrapped run grows by six.
    const std::string lre = "\xe2\x80\xaa", pdf = "\xe2\x80\xac";
    const std::string arabic = "\xd8\xb2\xd8\xa8\xd8\xa7\xd9\x8a\xd9\x86";
    // In "v1.2.3." the run covers bytes 1 to 5, and the final dot is copied after the closing
    // mark. In "1 a 22" the letter ends the first scan, so the lone 1 stays bare.
    const struct {
        std::string in, out;
    } cases[] = {
        {"0 / 6 " + arabic, lre + "0 / 6" + pdf + " " + arabic},
        {arabic + " 5", arabic + " 5"},                       // a single digit is left alone
        {"12:45", lre + "12:45" + pdf},
        {"2x3 ok 7", lre + "2x3" + pdf + " ok 7"},
        {"50% - off", lre + "50" + pdf + "% - off"},           // the run ends at its last digit
        {"1 a 22", "1 a " + lre + "22" + pdf},
        {"v1.2.3.", "v" + lre + "1.2.3" + pdf + "."},
        {"", ""},
        {"no digits", "no digits"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsolateNumbers(c.in), c.out) << c.in;
}

}  // namespace
