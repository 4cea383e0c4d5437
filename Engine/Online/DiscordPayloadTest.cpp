/*
 * Checks the payload helpers through their public functions, mostly with tables of inputs and
 * exact expected strings, and prints the input of many cases when they fail. The file tests work
 * in a temporary folder, and the registration test points XDG_DATA_HOME there first. The last test
 * feeds the field readers generated text from a fixed seed, so a failure comes back on the next
 * run.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Engine/Online/DiscordPayload.h"
#include "Engine/Online/RoomCode.h"
#include "Engine/Platform/Util.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Discord;

TEST(DiscordPayload, JsonEscapeUsesOnlyUnicodeEscapesForControls) {
    EXPECT_EQ(JsonEscape("Pim \"time\"\n"), "\"Pim \\\"time\\\"\\u000a\"");
    // The explicit length of 8 counts bytes: a, backslash, b, two controls, DEL and the two bytes
    // of one UTF-8 letter. DEL and the letter must come through unchanged.
    EXPECT_EQ(JsonEscape(std::string("a\\b\x01\x1f\x7f\xc3\xa9", 8)), "\"a\\\\b\\u0001\\u001f\x7f\xc3\xa9\"");
    EXPECT_EQ(JsonEscape(""), "\"\"");
}

TEST(DiscordPayload, FieldReadersSeeOnlyTheOutermostObject) {
    struct Case {
        const char* message;
        const char* key;
        const char* value;
    } strings[] = {
        {R"({"data":{"evt":"ERROR"},"evt":"READY"})", "evt", "READY"},
        {R"({ "evt" :	"READY" })", "evt", "READY"},
        {R"({"a":"evt","evt":"X"})", "evt", "X"},          // a value equal to the key is no name
        {R"({"evt":5,"x":"y"})", "evt", ""},               // not a string
        {R"({"evt":"unterminated)", "evt", ""},
        {R"({"list":["evt","evt"],"n":"1"})", "evt", ""},  // inside an array
        {R"({"k\"ey":"v"})", "k\"ey", "v"},                // escapes only make the next byte literal
        {R"({"evt":"\u0041"})", "evt", "u0041"},
        {R"({"other":1})", "evt", ""},
    };
    for (const Case& c : strings) EXPECT_EQ(JsonStringField(c.message, c.key), c.value) << c.message;

    // The wrong secret lies under a data object one level too deep. Each reader sees one level
    // only, so the right one takes two calls, first the object and then its field.
    const std::string nested = R"({"other":{"data":{"secret":"wrong"}},"data":{"secret":"right"}})";
    EXPECT_EQ(JsonObjectField(nested, "data"), R"({"secret":"right"})");
    EXPECT_EQ(JsonStringField(JsonObjectField(nested, "data"), "secret"), "right");
    // The inner object is never closed, so ObjectAt runs off the end and gives nothing.
    EXPECT_EQ(JsonObjectField(R"({"data":{"secret":"x")", "data"), "");
    // If braces inside strings counted, the object would end early, as {"s":"}.
    EXPECT_EQ(JsonObjectField(R"({"data":{"s":"}{"},"x":1})", "data"), R"({"s":"}{"})");
    EXPECT_EQ(JsonObjectField(R"({"data":"text","data":{"a":1}})", "data"), "");  // the first match decides
    // The value's own brace is depth 1; 16 levels are read, 17 are refused.
    for (int levels : {16, 17, 18}) {
        std::string value;
        // For 16 levels this writes 15 openings that each wait for a value and a last one holding
        // 1; the line below closes all 16.
        for (int i = 0; i < levels; ++i) value += i + 1 < levels ? "{\"a\":" : "{\"a\":1";
        value += std::string(levels, '}');
        EXPECT_EQ(JsonObjectField("{\"data\":" + value + "}", "data"), levels <= 16 ? value : "") << levels;
    }
}

TEST(DiscordPayload, ApplicationIds) {
    // 18, 17 and 20 digits: a middle length and both ends of the allowed range.
    for (const char* good : {"123456789012345678", "12345678901234567", "12345678901234567890"})
        EXPECT_TRUE(IsValidApplicationId(good)) << good;
    // Too short, 16 digits, 21 digits, a leading zero at a valid length, a letter behind 17
    // digits, and empty.
    for (const char* bad : {"not-an-id", "1234567890123456", "123456789012345678901", "012345678901234567",
                            "12345678901234567x", ""})
        EXPECT_FALSE(IsValidApplicationId(bad)) << bad;
}

TEST(DiscordPayload, JoinSecretsCarryOnlyCanonicalRoomCodes) {
    // The round trip starts at 1 because code 0 has no secret.
    for (uint32_t code : {1u, 31u, 123456u, 887503680u}) {
        const std::string secret = MakeJoinSecret(code);
        EXPECT_EQ(secret.size(), 13u);
        uint32_t back = 0;
        EXPECT_TRUE(ParseJoinSecret(secret, back)) << secret;
        EXPECT_EQ(back, code);
    }
    EXPECT_EQ(MakeJoinSecret(0), "");
    const std::string good = MakeJoinSecret(123456);
    std::string lower = good;
    // Starts behind the seven prefix characters, so only the case of the code changes.
    for (size_t i = 7; i < lower.size(); ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
    // The wrong prefix, the lower case, AAAAAA and ABC-EF texts are all 13 long and get past the
    // length test. The address and the secret with an extra A have 14 characters and fail there.
    for (const std::string& bad : {std::string("pim:17:") + good.substr(7), std::string("pim:16:AAAAAA"), lower,
                                   std::string("127.0.0.1:4000"), good + "A", std::string("pim:16:") + "ABC-EF"}) {
        // Starts at a value other than 0, so a parser that left out untouched on refusal would be
        // caught.
        uint32_t out = 7;
        EXPECT_FALSE(ParseJoinSecret(bad, out)) << bad;
        EXPECT_EQ(out, 0u);
    }
}

TEST(DiscordPayload, LobbyActivityJson) {
    const std::string secret = MakeJoinSecret(123456);
    const Config withImage{"123456789012345678", "kitchen_big"};
    // Activity values stand in declaration order: details, state, size, capacity, start, party id,
    // secret. The second row fills every part; the later ones show what drops out: the secret for
    // 8 of 8 or a lower case code, the start for -5, the party for 3 of 2.
    struct Case {
        Activity activity;
        Config config;
        std::string json;
    } cases[] = {
        {{"In the lobby", "", 2, 8, 0, "", ""}, {},
         R"({"type":0,"details":"In the lobby","state":"","party":{"size":[2,8]}})"},
        {{"Cooking", "Day 3", 2, 8, 1700000000, "room-1", secret}, withImage,
         R"({"type":0,"details":"Cooking","state":"Day 3","timestamps":{"start":1700000000},"party":{"id":"room-1","size":[2,8]},"secrets":{"join":")" +
             secret + R"("},"instance":true,"assets":{"large_image":"kitchen_big","large_text":"Pim & Posy"}})"},
        {{"Full", "", 8, 8, 0, "room-1", secret}, {},
         R"({"type":0,"details":"Full","state":"","party":{"id":"room-1","size":[8,8]}})"},
        {{"Bad secret", "", 2, 8, 0, "room-1", "pim:16:abcdef"}, {},
         R"({"type":0,"details":"Bad secret","state":"","party":{"id":"room-1","size":[2,8]}})"},
        {{"Solo", "", 0, 0, -5, "", ""}, {}, R"({"type":0,"details":"Solo","state":""})"},
        {{"Odd", "", 3, 2, 0, "", ""}, {}, R"({"type":0,"details":"Odd","state":""})"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildActivityJson(c.activity, c.config), c.json);
}

// In the third row the second id wins and comes back although it is far too short, since
// ReadConfig does not judge ids; the capital K clears the image key. The last two texts also lack
// a final line end.
TEST(DiscordPayload, ConfigFileReadsBothLineEndsAndChecksTheImageKey) {
    Vorn::Testing::TempDir dir;
    struct Case {
        std::string text;
        std::string id, image;
    } cases[] = {
        {"application_id=123456789012345678\nlarge_image=kitchen-1\n", "123456789012345678", "kitchen-1"},
        {"application_id=123456789012345678\r\nlarge_image=kitchen-1\r\n", "123456789012345678", "kitchen-1"},
        {"# note\napplication_id=1\napplication_id=2\nlarge_image=Kitchen\n", "2", ""},
        {"large_image=two words", "", ""},
        {"large_image=" + std::string(65, 'a'), "", ""},
    };
    for (const Case& c : cases) {
        Vorn::Testing::WriteBytes(dir / "discord.cfg", c.text);
        Config got = ReadConfig(dir / "discord.cfg");
        EXPECT_EQ(got.applicationId, c.id) << c.text;
        EXPECT_EQ(got.largeImage, c.image) << c.text;
    }
    // Joining the two strings gives an empty result only if both are empty.
    Config missing = ReadConfig(dir / "none.cfg");
    EXPECT_EQ(missing.applicationId + missing.largeImage, "");
}

TEST(DiscordPayload, LaunchCommandQuotesThePathForADesktopEntry) {
    EXPECT_EQ(LaunchCommand("/opt/Pim and Posy/vorn"), "\"/opt/Pim and Posy/vorn\" --game tamsek");
    // Without the C++ escapes, the quote, backtick and dollar each gain two backslashes, the
    // single backslash becomes four and the percent sign is doubled.
    EXPECT_EQ(LaunchCommand("/a\"b`c$d\\e%f"), "\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e%%f\" --game tamsek");
    EXPECT_EQ(LaunchCommand(L"/opt/Pim and Posy/vorn"), L"\"/opt/Pim and Posy/vorn\" --game tamsek");
    EXPECT_EQ(LaunchCommand("/bad\npath"), "");
    EXPECT_EQ(LaunchCommand(""), "");
}

TEST(DiscordPayload, RegistersTheSchemeHandlerUnderTheUsersApplications) {
    Vorn::Testing::TempDir dir;
    // The folder is looked up on each call, so setting the variable here redirects the writes.
    // Without it the test would write to the applications folder of whoever runs it.
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    EXPECT_FALSE(RegisterUrlProtocol({"not-an-id", ""}));
    // Stops the test on failure, since the checks below read the file this call writes.
    ASSERT_TRUE(RegisterUrlProtocol({"123456789012345678", ""}));
    const std::string entry = Vorn::Testing::ReadBytes(dir / "applications/discord-123456789012345678.desktop");
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/discord-123456789012345678;\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Exec=" + LaunchCommand(Vorn::Util::ExePath().string()) + "\n"), std::string::npos) << entry;
    // rfind from position 0 tests for a prefix: the group header has to be the first line.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    // A folder that cannot be made reports failure.
    Vorn::Testing::WriteBytes(dir / "blocked", "file");
    // blocked is a plain file, so no applications folder can exist below it.
    setenv("XDG_DATA_HOME", (dir / "blocked").c_str(), 1);
    EXPECT_FALSE(RegisterUrlProtocol({"123456789012345678", ""}));
    // The environment belongs to the whole process; left set, it would send later tests to this
    // folder.
    unsetenv("XDG_DATA_HOME");
}

// Discord's messages are outside input: no text makes the readers step outside it.
TEST(DiscordPayload, ReadersSurviveArbitraryText) {
    // JSON punctuation plus the letters of data, evt and secret, so that random texts can form the
    // names the readers look for.
    const std::string alphabet = "{}[]\":\\, adtsecrvn";
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const size_t length = next() % 40;
        // The low bits of this kind of generator repeat after short periods, so the shift drops
        // eight of them.
        for (size_t k = 0; k < length; ++k) text += alphabet[(next() >> 8) % alphabet.size()];
        const std::string object = JsonObjectField(text, "data");
        // An empty result is fine for any text here; a non-empty one must be an unaltered piece of
        // the input from brace to brace.
        if (!object.empty()) {
            EXPECT_EQ(object.front(), '{');
            EXPECT_EQ(object.back(), '}');
            EXPECT_NE(text.find(object), std::string::npos) << text;
        }
        // Reading a string only drops quotes and backslashes, so the value cannot outgrow the
        // text.
        EXPECT_LE(JsonStringField(text, "evt").size(), text.size());
    }
}
