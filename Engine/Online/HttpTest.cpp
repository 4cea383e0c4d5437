/*
 * Exercises the web client from outside: the reply, error text, file on disk and progress counter
 * are compared with what a local Python server sends. The HttpPolicy tests start no server, as
 * they cover addresses that are judged by their text. The HttpTest tests share one server process,
 * started once for the suite, and build their addresses with Url. Tests about waiting check an
 * upper bound on elapsed time, not an exact one.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Engine/Online/Http.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Http;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;

namespace {

class HttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The port comes from the first line the child prints, so none is fixed here. An empty
        // line fails the setup before base_ is given a value.
        server_ = new ChildProcess({"python3", (SourceDir() / "Tests/fixtures/online/http_server.py").string()});
        std::string port = server_->ReadLine();
        ASSERT_FALSE(port.empty()) << "test server did not start";
        base_ = "http://127.0.0.1:" + port;
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static std::string Url(const std::string& path) { return base_ + path; }

    // Static because the suite-wide setup has no test object to store them in. base_ ends with the
    // port, so each path given to Url begins with a slash.
    static inline ChildProcess* server_ = nullptr;
    static inline std::string base_;
};

}  // namespace

TEST(HttpPolicy, AllowedAddresses) {
    const struct { const char* url; bool allowed; } cases[] = {
        {"https://example.com/x", true},
        {"http://127.0.0.1:8080/api", true},
        {"http://127.0.0.1/", false},
        {"http://example.com/", false},
        {"HTTPS://example.com/", false},
        {"ftp://example.com/", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAllowedUrl(c.url), c.allowed) << c.url;
}

// Several entry points are tried with a refused address, because a check in one of them would not
// prove the others. Status 0 means no server answered.
TEST(HttpPolicy, RefusedAddressesReachNothing) {
    Reply r = Fetch("http://example.com/", "").get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(PostJson("http://example.com/", "{}").get());
    std::string out;
    EXPECT_EQ(GetText("http://example.com/", {}, out, 100, nullptr).error, "only https:// addresses are allowed");
    // A user name that looks like the loopback prefix does not make another host local.
    EXPECT_EQ(GetText("http://127.0.0.1:1@example.com/", {}, out, 100, nullptr).error,
              "only https:// addresses are allowed");
    EXPECT_FALSE(FetchSync("http://127.0.0.1:1@example.com/", "", false).ok);
}

TEST_F(HttpTest, FetchGetAndPost) {
    // Both requests are started before either is awaited, so they may overlap. An empty body makes
    // a GET, any other a POST sent as JSON.
    auto get = Fetch(Url("/echo"), "");
    auto post = Fetch(Url("/echo"), R"({"a":1})");
    Reply g = get.get();
    Reply p = post.get();
    ASSERT_TRUE(g.ok) << g.status;
    EXPECT_EQ(g.status, 200);
    EXPECT_NE(g.body.find(R"("method": "GET")"), std::string::npos) << g.body;
    EXPECT_NE(g.body.find(R"("agent": "Vorn")"), std::string::npos) << g.body;
    ASSERT_TRUE(p.ok);
    EXPECT_NE(p.body.find(R"("method": "POST")"), std::string::npos) << p.body;
    EXPECT_NE(p.body.find(R"("ctype": "application/json")"), std::string::npos) << p.body;
    // The server returns the posted body inside a JSON string, so its quotes come back with
    // backslashes, and the raw literal looks for those.
    EXPECT_NE(p.body.find(R"(\"a\":1)"), std::string::npos) << p.body;
    EXPECT_TRUE(PostJson(Url("/echo"), "{}").get());
}

TEST_F(HttpTest, BodyCapRedirectAndErrors) {
    // A body of 262144 bytes (256 KiB) counts as a success here, while GetText below fails on the
    // same address once its own limit of 1000 is passed.
    Reply big = FetchSync(Url("/big"), "", false);
    EXPECT_TRUE(big.ok);
    EXPECT_EQ(big.body.size(), 262144u);

    // The redirect is not followed: the 301 itself is the result and counts as a failure.
    Reply moved = FetchSync(Url("/redirect"), "", false);
    EXPECT_FALSE(moved.ok);
    EXPECT_EQ(moved.status, 301);

    std::string out;
    Got tooLong = GetText(Url("/big"), {}, out, 1000, nullptr);
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.error, "the reply was too long");
    EXPECT_LE(out.size(), 1000u);

    Got text = GetText(Url("/echo"), {{"X-Test", "yes"}}, out, 1 << 20, nullptr);
    EXPECT_TRUE(text.ok);
    EXPECT_NE(out.find(R"("x": "yes")"), std::string::npos) << out;

    // GetText fills out even for an error status, newline included, and its message names the
    // status.
    Got missing = GetText(Url("/missing-text"), {}, out, 1000, nullptr);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, "the server said 404");
    EXPECT_EQ(out, "no such build\n");

    // The address has a port, so the address rule lets it through and the failure comes from
    // connecting.
    Got refused = GetText("http://127.0.0.1:1/", {}, out, 1000, nullptr);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "cannot reach the server");
}

// The steps up to the rewritten download share one path, and each depends on the file the step
// before it left there. Reordering them changes what is tested.
TEST_F(HttpTest, DownloadResumesAndReportsErrors) {
    TempDir dir;
    auto path = dir / "build.bin";
    std::atomic<uint64_t> progress{0};

    // A body exactly as long as the limit is accepted: 102400 bytes against 102400.
    Got whole = Download(Url("/file"), {}, path, 102400, &progress, nullptr);
    ASSERT_TRUE(whole.ok) << whole.error;
    std::string first = Vorn::Testing::ReadBytes(path);
    ASSERT_EQ(first.size(), 102400u);
    EXPECT_EQ(progress.load(), 102400u);

    // Resume from a partial file: the server answers 206 with the rest.
    Vorn::Testing::WriteBytes(path, first.substr(0, 1000));
    // With 1000 bytes on disk, 101400 are still to come. Progress must end at 102400, so it counts
    // the bytes that were already there.
    Got resumed = Download(Url("/file"), {}, path, 102400, &progress, nullptr);
    ASSERT_TRUE(resumed.ok) << resumed.error;
    EXPECT_EQ(resumed.status, 206);
    EXPECT_EQ(Vorn::Testing::ReadBytes(path), first);
    EXPECT_EQ(progress.load(), 102400u);

    // Already complete: 416 counts as done and the file stays.
    Got complete = Download(Url("/file"), {}, path, 102400, &progress, nullptr);
    EXPECT_TRUE(complete.ok) << complete.error;
    EXPECT_EQ(complete.status, 416);
    EXPECT_EQ(Vorn::Testing::ReadBytes(path), first);

    // A server that ignores the range rewrites the file from the start.
    Vorn::Testing::WriteBytes(path, std::string(5000, 'z'));
    // Had the reply been added after the 5000 old bytes, the file would hold 107400 bytes instead
    // of 102400.
    Got rewritten = Download(Url("/file-norange"), {}, path, 102400, &progress, nullptr);
    ASSERT_TRUE(rewritten.ok);
    EXPECT_EQ(Vorn::Testing::ReadBytes(path), first);
    EXPECT_EQ(progress.load(), 102400u);

    auto other = dir / "other.bin";
    // Download turns a plain-text error body into the message, without its final newline, and
    // stores nothing. For the HTML page below, the message names the status instead.
    Got plain = Download(Url("/missing-text"), {}, other, 102400, nullptr, nullptr);
    EXPECT_FALSE(plain.ok);
    EXPECT_EQ(plain.error, "no such build");
    EXPECT_FALSE(std::filesystem::exists(other));
    Got html = Download(Url("/missing-html"), {}, other, 102400, nullptr, nullptr);
    EXPECT_EQ(html.error, "the server said 404");

    Got unwritable = Download(Url("/file"), {}, dir / "no-such-folder" / "x.bin", 102400, nullptr, nullptr);
    EXPECT_FALSE(unwritable.ok);
    // The message gives the file name without its folder.
    EXPECT_EQ(unwritable.error, "cannot write x.bin");
}

TEST_F(HttpTest, CancelStopsAtTheNextChunk) {
    // GetText blocks this thread, so a second one has to raise the flag while the transfer runs;
    // hence the atomic.
    std::atomic<bool> cancel{false};
    std::string out;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cancel = true;
    });
    auto start = std::chrono::steady_clock::now();
    Got got = GetText(Url("/slow"), {}, out, 1 << 24, &cancel);
    // A std::thread destroyed before it is joined ends the whole program, and the lambda refers to
    // locals of this test.
    stopper.join();
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error, "stopped");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));  // the whole body takes 10 s
}

TEST_F(HttpTest, SilentServerTimesOut) {
    auto start = std::chrono::steady_clock::now();
    Reply r = FetchSync(Url("/hang"), "", false);
    EXPECT_FALSE(r.ok);
    // Status 0 tells a server that never answered from one that answered with an error.
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
}

// A body past its limit stops the transfer there and leaves no partial file, whatever the
// server promised; nothing larger than the limit ever reaches the disk.
TEST_F(HttpTest, HostileBodiesStopAtTheByteLimit) {
    TempDir dir;
    for (const char* mode : {"oversize", "lying", "chunked"}) {
        SCOPED_TRACE(mode);
        const auto path = dir / (std::string(mode) + ".part");
        std::atomic<uint64_t> progress{0};
        // The file is gone when Download returns, so its final state cannot show how large it
        // grew. A second thread samples the size during the transfer and keeps the largest.
        std::atomic<uint64_t> most{0};
        std::atomic<bool> watching{true};
        std::thread watcher([&] {
            while (watching) {
                // The file is absent before the first write and after the removal. The overload
                // with an error code reports that without throwing, and an exception leaving the
                // thread would end the program.
                std::error_code ec;
                const uint64_t size = std::filesystem::file_size(path, ec);
                if (!ec && size > most) most = size;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        Got got = Download(Url(std::string("/hostile/") + mode), {}, path, 102400, &progress, nullptr);
        // The loop ends on this flag alone, so it must be cleared before the join.
        watching = false;
        watcher.join();
        EXPECT_FALSE(got.ok);
        EXPECT_TRUE(got.tooLarge);
        EXPECT_EQ(got.error, "the reply was too long");
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_LE(most.load(), 102400u);
        // Progress is 0 again, in step with the file being gone.
        EXPECT_EQ(progress.load(), 0u);

        std::string out;
        // In memory a cut-off text may remain, up to the limit, whereas Download keeps no file.
        Got text = GetText(Url(std::string("/hostile/") + mode), {}, out, 50000, nullptr);
        EXPECT_TRUE(text.tooLarge);
        EXPECT_EQ(text.error, "the reply was too long");
        EXPECT_LE(out.size(), 50000u);
    }
}

TEST_F(HttpTest, ADripBelowTheLowSpeedLimitStalls) {
    // The window applies beyond a single call, so it is set back to 0 right after the two
    // transfers and before the checks.
    SetStallWindowForTesting(1);
    TempDir dir;
    Got got = Download(Url("/hostile/drip"), {}, dir / "drip.part", 100, nullptr, nullptr);
    std::string out;
    Got text = GetText(Url("/hostile/drip"), {}, out, 1000, nullptr);
    SetStallWindowForTesting(0);
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.stalled);
    EXPECT_EQ(got.error, "the download stalled");
    EXPECT_TRUE(text.stalled);
    EXPECT_LT(out.size(), 100u);
}
