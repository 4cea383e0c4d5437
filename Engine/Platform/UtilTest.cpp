#include "Engine/Platform/Util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn::Util;

namespace {

// Sets or unsets variables for one test and puts the old values back.
class EnvScope {
public:
    void Set(const char* name, const char* value) {
        // The old value is read before the change. An absent variable is remembered as nullopt, so
        // the destructor unsets it instead of leaving it empty.
        saved_.emplace_back(name, GetEnv(name));
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~EnvScope() {
        // Undone newest first, so a variable set twice ends on its oldest value: with A at "1",
        // Set to "2" and then "3" saves "1", "2", and the walk back writes "2", then "1".
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1); else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST(Util, ConvertsUtf8AndReplacesBadInput) {
    struct Case {
        std::string narrow;
        std::wstring wide;
    };
    // Literals are split after some escapes because a hex escape takes in every hex digit that
    // follows: "\x80b" would be one escape. The strings holding a NUL need their length given, or
    // they would end at it.
    const std::vector<Case> cases{
        {"", L""},
        {"plain", L"plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", L"\u00E9\u20AC\U0001F600"},
        {"a\x80" "b", L"a\uFFFDb"},              // lone continuation byte
        {"\xC0\xAF", L"\uFFFD\uFFFD"},           // overlong form
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"x\xE2\x82", L"x\uFFFD"},               // cut off at the end
        {"\xE2\x82" "A", L"\uFFFD" "A"},         // cut off before a new character
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(ToWide(c.narrow), c.wide) << c.narrow;

    EXPECT_EQ(ToNarrow(L"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(ToNarrow(std::wstring{wchar_t(0xD800), L'a'}), "\xEF\xBF\xBD" "a");  // unpaired surrogate
    // Surrogate halves in order are joined even though wide text is UTF-32 here: 0x3D << 10 plus
    // 0x200 plus 0x10000 is U+1F600.
    EXPECT_EQ(ToNarrow(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ToNarrow(std::wstring{wchar_t(0x110000)}), "\xEF\xBF\xBD");
    EXPECT_EQ(ToNarrow(L""), "");
}

TEST(Util, EnvironmentAndUserDataFolder) {
    EnvScope env;
    env.Set("VORN_TEST_EMPTY", "");
    env.Set("VORN_TEST_ABSENT", nullptr);
    EXPECT_EQ(GetEnv("VORN_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(GetEnv("VORN_TEST_ABSENT"), std::nullopt);
    EXPECT_EQ(GetEnvOr("VORN_TEST_EMPTY", "default"), "");
    EXPECT_EQ(GetEnvOr("VORN_TEST_ABSENT", "default"), "default");

    struct Case {
        const char *local, *xdg, *home;
        fs::path expected;
    };
    // An empty variable counts as unset here, so "" falls through to the next choice just as
    // nullptr does.
    const std::vector<Case> cases{
        {"/l", "/x", "/h", "/l/Game"},
        {"", "/x", "/h", "/x/Game"},
        {nullptr, nullptr, "/h", "/h/.local/share/Game"},
        {"", "", "", "Game"},
        {nullptr, nullptr, nullptr, "Game"},
    };
    for (const Case& c : cases) {
        EnvScope inner;
        inner.Set("LOCALAPPDATA", c.local);
        inner.Set("XDG_DATA_HOME", c.xdg);
        inner.Set("HOME", c.home);
        EXPECT_EQ(UserDataFolder("Game"), c.expected);
    }
}

TEST(Util, ClockSleepExeAndTrim) {
    const int64_t start = SteadyNow();
    SleepMs(0);
    SleepMs(-5);
    // No sleep at all; the bound only holds off a busy machine's scheduling, not a wrapped-around wait.
    EXPECT_LT(SteadyNow() - start, 1000);
    SleepMs(20);
    EXPECT_GE(SteadyNow() - start, 20);

    const fs::path exe = ExePath();
    EXPECT_TRUE(exe.is_absolute());
    EXPECT_TRUE(fs::exists(exe));
    EXPECT_EQ(exe.filename(), "vorn_platform_UtilTest");

    // Line feeds are not trimmed, so "\nx\n" comes back whole.
    for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"  a b\t\r", "a b"}, {" \t\r ", ""}, {"", ""}, {"\nx\n", "\nx\n"}}) {
        EXPECT_EQ(Trim(in), out) << in;
    }
}

// A fake xdg-open on PATH records what it was handed.
TEST(Util, OpenUrlHandsOnlyKnownSchemesToTheOpener) {
    Vorn::Testing::TempDir dir;
    const fs::path log = dir / "opened.txt";
    Vorn::Testing::WriteBytes(dir / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    EnvScope env;
    // PATH holds nothing but the temporary folder, so a desktop's real xdg-open can't be started.
    // The script still runs, as its interpreter is named by full path.
    env.Set("PATH", dir.Path().c_str());

    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "HTTPS://example.com", "", "mailto"}) {
        EXPECT_FALSE(OpenUrl(refused)) << refused;
    }
    const std::string tricky = "mailto:a@b.c?subject=$(touch x);'\"";
    EXPECT_TRUE(OpenUrl(tricky));
    EXPECT_TRUE(OpenUrl("https://example.com/a b"));
    auto logged = [&] { return fs::exists(log) ? Vorn::Testing::ReadBytes(log) : std::string(); };
    // The opener runs on its own, so the log is polled for two lines, for about 3 seconds at most
    // (300 times 10 ms). The checks below don't depend on which link was logged first.
    for (int i = 0; i < 300; ++i) {
        const std::string text = logged();
        if (std::count(text.begin(), text.end(), '\n') >= 2) break;
        SleepMs(10);
    }
    const std::string opened = logged();
    EXPECT_NE(opened.find(tricky + "\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("https://example.com/a b\n"), std::string::npos) << opened;
    EXPECT_FALSE(fs::exists(dir / "x"));

    std::vector<std::string> hooked;
    OpenUrlHook = [&](const std::string& url) {
        hooked.push_back(url);
        return false;
    };
    EXPECT_FALSE(OpenUrl("https://example.com"));
    EXPECT_FALSE(OpenUrl("file:///x"));  // the hook decides alone
    // The hook captures a local by reference and outlives this test unless cleared.
    OpenUrlHook = nullptr;
    EXPECT_EQ(hooked, (std::vector<std::string>{"https://example.com", "file:///x"}));
}
