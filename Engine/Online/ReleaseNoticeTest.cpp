/*
 * Tests the release notice in two layers: the parsers on plain strings, then the whole fetch
 * against a local HTTP server started as a child process. The background tests poll with a time
 * limit instead of sleeping for a fixed time, so they end as soon as the result is there.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Engine/Online/ReleaseNotice.h"
#include "Engine/Testing/TestSupport.h"

using Tamsek::ReleaseNotice;
using Tamsek::UpdateChecker;

// Each row changes one thing about a good feed where it can, so a failure points at one rule: line
// endings, repeated keys, version order, link form, length limits or a missing line. The rows with
// version 9.0.0 are newer than the running release, so only the link or the feed size can reject
// them.
TEST(ReleaseNotice, FeedParsing) {
    const std::string link = "https://example.com/get/0.9.0";
    struct Case {
        std::string feed;
        bool notice;
    } cases[] = {
        {"version=0.9.0\nurl=" + link + "\n", true},
        {"version=0.9.0\r\nurl=" + link + "\r\n", true},
        {"# comment\nurl=https://old.example/\nversion=1.0.0\nurl=" + link, true},  // later lines win
        {"version=0.8.2\nurl=" + link, true},
        {"version=0.8.1\nurl=" + link, false},
        {"version=0.8.0\nurl=" + link, false},
        {"version=0.3.0\nurl=file:///etc/passwd", false},
        {"version=9.0.0\nurl=file:///etc/passwd", false},
        {"version=9.0.0\nurl=http://example.com/get", false},
        {"version=9.0.0\nurl=https://example.com/a b", false},
        {"version=9.0.0\nurl=https://" + std::string(2040, 'a'), false},
        {"version=9.0.0\nurl=https://" + std::string(2039, 'a'), true},  // 2047 bytes
        {"version=9.0.0", false},
        {"url=" + link, false},
        {"version=1.0.0.0\nurl=" + link, false},
        {"version=1.100000.0\nurl=" + link, false},
        {"version=1.-1.0\nurl=" + link, false},
        {"version=1.0.0beta\nurl=" + link, false},
        {"version=1,0,0\nurl=" + link, false},
        {"version=9.0.0\nurl=" + link + "\n" + std::string(16384, '#'), false},
    };
    // The size limit is inclusive: a feed of exactly 16384 bytes still counts, one byte more does not.
    const std::string head = "version=9.0.0\nurl=" + link + "\n";
    // The padding starts with '#', matches neither key and is skipped, so only the total size
    // decides between these two checks.
    EXPECT_FALSE(UpdateChecker::ParseNotice(head + std::string(16384 - head.size(), '#')).version.empty());
    EXPECT_TRUE(UpdateChecker::ParseNotice(head + std::string(16385 - head.size(), '#')).version.empty());
    for (const Case& c : cases) {
        ReleaseNotice got = UpdateChecker::ParseNotice(c.feed);
        EXPECT_EQ(!got.version.empty(), c.notice) << c.feed.substr(0, 80);
        // A notice is whole or absent: neither field may be filled without the other.
        EXPECT_EQ(got.version.empty(), got.url.empty());
    }
    ReleaseNotice crlf = UpdateChecker::ParseNotice("version=0.9.0\r\nurl=" + link + "\r\n");
    // Compares the exact text, since a '\r' left on the link would not show in the checks for
    // emptiness.
    EXPECT_EQ(crlf.version, "0.9.0");
    EXPECT_EQ(crlf.url, link);
}

// Covers the text forms that stream extraction lets through, such as outer spaces and a leading
// plus, and the limits on each part: 99999 passes and 100000 does not.
TEST(ReleaseNotice, VersionTexts) {
    struct Case {
        const char* text;
        bool ok;
        int a, b, c;
    } cases[] = {
        {"0.8.1", true, 0, 8, 1},   {" 1.2.3 ", true, 1, 2, 3}, {"+1.2.3", true, 1, 2, 3},
        {"99999.0.0", true, 99999, 0, 0}, {"100000.0.0", false}, {"1.2", false},
        {"1.2.3.4", false}, {"1.2.3x", false}, {"-1.2.3", false}, {"a.b.c", false},
        {"", false},        {"99999999999.1.1", false},
    };
    for (const Case& c : cases) {
        int a = -9, b = -9, p = -9;
        EXPECT_EQ(UpdateChecker::ParseVersion(c.text, a, b, p), c.ok) << c.text;
        // The parts are compared only after success, because a failed parse may leave them half
        // written.
        if (c.ok) EXPECT_EQ(std::vector<int>({a, b, p}), std::vector<int>({c.a, c.b, c.c})) << c.text;
    }
}

namespace {

// Runs the Python test server for as long as the object lives. The member order matters: base
// reads the port from the child's first output line, so the child must be constructed first, and
// that read also holds the test back until the server has printed it.
struct LocalServer {
    Vorn::Testing::ChildProcess child{
        {"python3", (Vorn::Testing::SourceDir() / "Tests/fixtures/online/http_server.py").string()}};
    std::string base = "http://127.0.0.1:" + child.ReadLine() + "/";
};

// Waits (up to a limit a busy machine stays well inside) until `done` holds.
template <class F>
bool WaitFor(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        // One last check after the limit, in case the condition came true during the final sleep.
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Drops WaitFor's result, so after a timeout the checker is still pending; callers notice through
// Pending or the version they expect.
void PollUntilDone(UpdateChecker& checker) {
    WaitFor([&] {
        checker.Poll();
        return !checker.Pending();
    });
}

}  // namespace

TEST(ReleaseNotice, ChecksTheFeedInTheBackground) {
    LocalServer server;
    struct Case {
        const char* route;
        const char* version;
    } cases[] = {
        {"feed/newer", "0.9.0"}, {"feed/agent", "0.9.0"},     {"feed/same", ""},
        {"feed/oversized", ""},  {"missing-text", ""}, {"redirect", ""},
    };
    for (const Case& c : cases) {
        // A fresh checker for each route, so an expected empty version cannot be confused with a
        // value left by the case before.
        UpdateChecker checker;
        checker.Start(server.base + c.route);
        ASSERT_TRUE(checker.Pending()) << c.route;
        PollUntilDone(checker);
        EXPECT_FALSE(checker.Pending());
        EXPECT_EQ(checker.version, c.version) << c.route;
        EXPECT_EQ(checker.url.empty(), std::string(c.version).empty()) << c.route;
    }
    // Calls the blocking fetch directly, to check the link text itself and not just that there is
    // one.
    EXPECT_EQ(UpdateChecker::Fetch(server.base + "feed/newer").url, "https://example.com/get/0.9.0");
}

TEST(ReleaseNotice, OneFetchAtATimeUntilPolled) {
    LocalServer server;
    UpdateChecker checker;
    // Refused in turn for the scheme, the space, being 7 characters long when 8 is the minimum,
    // and being 2048 long (8 + 2040) when 2047 is the maximum.
    for (const std::string& refused : {std::string("ftp://example.com/feed"), std::string("https://a b/"),
                                       std::string("https:/"), "https://" + std::string(2040, 'a')}) {
        checker.Start(refused);
        EXPECT_FALSE(checker.Pending()) << refused;
    }

    checker.version = "before";
    checker.Start(server.base + "delay");  // answers after half a second, with no version
    ASSERT_TRUE(checker.Pending());
    checker.Poll();
    EXPECT_EQ(checker.version, "before");  // not finished yet
    checker.Start(server.base + "feed/newer");  // ignored while the first is pending
    // Finished only looks at the future and does not take the result, so the checker is still
    // pending for the next Start.
    ASSERT_TRUE(WaitFor([&] { return checker.Finished(); }));
    checker.Start(server.base + "feed/newer");  // finished but not polled: still ignored
    checker.Poll();
    // The first fetch's empty result replaced "before". Had either ignored Start taken over, this
    // would read "0.9.0".
    EXPECT_EQ(checker.version, "");
    EXPECT_FALSE(checker.Pending());

    // Poll has taken the result, so this Start is accepted.
    checker.Start(server.base + "feed/newer");
    PollUntilDone(checker);
    EXPECT_EQ(checker.version, "0.9.0");
}

TEST(ReleaseNotice, AServerThatNeverAnswersGivesUpWithinSeconds) {
    LocalServer server;
    const auto start = std::chrono::steady_clock::now();
    ReleaseNotice got = UpdateChecker::Fetch(server.base + "hang");
    EXPECT_EQ(got.version + got.url, "");
    // The watchdog cancels after 4 seconds without an answer; 7 leaves 3 for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(7));
}
