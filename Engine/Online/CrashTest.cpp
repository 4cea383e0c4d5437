/*
 * Exercises the crash reporter in two ways: ordinary reports are made inside the test process,
 * while real faults happen in a child that runs this same binary again with a filter. The fixture
 * points LOCALAPPDATA at a fresh temporary folder and then installs the reporter, so a test can
 * read and count the files it leaves. Uploads go to a local Python server that keeps them as files
 * in another folder. The upload switch and the reporter's identity are shared by the whole
 * process, so the fixture sets them again for each of its tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Engine/Online/Crash.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;

namespace {

std::vector<fs::path> Reports(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    // The search does not enter subfolders, so files moved to "sent" are not counted with the
    // waiting ones. A missing folder sets ec and gives an empty list, which lets a test poll
    // "sent" before it exists.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") found.push_back(e.path());
    return found;
}

// Never returns: each call keeps a live buffer so that the stack runs out.
int Overflow(int depth) {
    volatile char pad[1024];
    pad[depth % sizeof pad] = static_cast<char>(depth);
    // The addition and the volatile read after the call keep it from becoming a tail call that
    // reuses one frame.
    return Overflow(depth + 1) + pad[0];
}

// A ceiling for uploads through a local server and detached threads; a loaded machine is slow, not wrong.
bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, since the condition may have come true during the final sleep.
    return done();
}

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Install, so that the reporter settles on a folder inside home_.
        setenv("LOCALAPPDATA", home_.Path().c_str(), 1);
        Crash::UploadEnabled = false;
        Crash::Install("Tamsek", "1.2.3", "beta");
        folder_ = Crash::Folder();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // outside home_.
        ASSERT_EQ(fs::path(folder_), home_.Path() / "Vorn" / "crashes");
    }
    TempDir home_;
    std::string folder_;
};

}  // namespace

TEST_F(CrashTest, ReportWritesJsonWithItsFields) {
    Crash::SetState(std::string("title"), std::nullopt, std::string("press \"start\"\t!"));
    // nullopt leaves a field alone: the JSON below still has the screen and action of the first
    // call beside this level.
    Crash::SetState(std::nullopt, std::string("1-2"), std::nullopt);
    Crash::SetGpu("llvmpipe");
    // Four more than the 16 slots hold, so crumb0 to crumb3 are overwritten and the list begins
    // with crumb4.
    for (int i = 0; i < 20; ++i) Crash::AddCrumb("crumb" + std::to_string(i));

    auto r = Crash::Report("exception", "boom\nat line 3", "trace line");
    EXPECT_EQ(r.headline, "boom");
    EXPECT_EQ(r.id.size(), 8u);
    EXPECT_EQ(r.id.substr(0, 2), "V-");
    EXPECT_EQ(r.signature.size(), 16u);
    EXPECT_EQ(r.upload->load(), 2);
    // The signature hashes the lower-cased game id, the kind and the first line of the message.
    // The second line and the trace stay out, which is why the later report matches.
    std::string sigText = "tamsek|exception|boom";
    EXPECT_EQ(r.signature, Crash::Hex16(Crash::Fnv1a(sigText.data(), sigText.size())));

    std::string json = ReadBytes(r.jsonPath);
    // rfind with position 0 can only match at the start, so this also pins the order of the
    // fields.
    EXPECT_EQ(json.rfind(R"({"id":")" + r.id + R"(","sig":")" + r.signature + R"(","game":"tamsek","kind":"exception","version":"1.2.3","vorn":"0.5.0","build":"beta","platform":"linux","gpu":"llvmpipe","screen":"title","level":"1-2","action":"press \"start\"\t!","headline":"boom","trace":"trace line","crumbs":["crumb4",)", 0), 0u) << json;
    EXPECT_NE(json.find(R"("crumb19"],"ts":)"), std::string::npos) << json;
    EXPECT_EQ(json.find("crumb3\""), std::string::npos);
    // The field reader drops a backslash and keeps the next character as it is.
    EXPECT_EQ(Crash::JsonStringField(json, "action"), "press \"start\"t!");
    EXPECT_EQ(Crash::JsonStringField(json, "game"), "tamsek");
    EXPECT_EQ(Crash::JsonStringField(json, "nope"), "");
    EXPECT_NE(r.text.find("Vorn Crash Report " + r.id + " (tamsek 1.2.3 / Vorn 0.5.0)\n"), std::string::npos);

    // Same failure, same signature.
    auto again = Crash::Report("exception", "boom\nelsewhere", "other trace");
    EXPECT_EQ(again.signature, r.signature);
}

TEST_F(CrashTest, IdentityAndEscapes) {
    Crash::SetIdentity("", "", "");
    char buf[256];
    // The literal is split because "\x01b" would be read as one hex escape that swallows the b.
    Crash::WriteReportJson(buf, sizeof buf, "V-000000", "s", "lua", "a\x01" "b", "", 5);
    std::string json = buf;
    EXPECT_NE(json.find(R"("game":"vorn")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("version":"1.2.3")"), std::string::npos) << json;  // an empty version keeps the old one
    EXPECT_NE(json.find(R"("headline":"a\u0001b")"), std::string::npos) << json;

    // A tiny buffer is cut, never overrun.
    char tiny[40];
    std::memset(tiny, 'Q', sizeof tiny);
    // Only 32 of the 40 bytes are offered, so tiny[32] shows whether anything was written past the
    // end.
    size_t n = Crash::WriteReportJson(tiny, 32, "V-000000", "s", "lua", "headline", "trace", 5);
    EXPECT_LT(n, 32u);
    EXPECT_EQ(tiny[32], 'Q');
}

TEST_F(CrashTest, JsonIsCutAtTheBufferEnd) {
    char big[4096];
    // A complete report measures where the headline's text begins; the cases below size their
    // buffers from that.
    Crash::WriteReportJson(big, sizeof big, "V-000000", "s", "lua", "", "", 5);
    const std::string key = R"("headline":")";
    const size_t prefix = std::string(big).find(key) + key.size();
    // If the key were missing, npos plus its length would wrap to one less than the length and
    // fail here.
    ASSERT_GT(prefix, key.size());

    // Plain bytes fill the buffer to its last byte; an escape is started only with 8 bytes left.
    const struct { char byte; std::string expected; } cases[] = {
        {'a', std::string(19, 'a')},
        {'\t', R"(\t\t\t\t\t\t\t")"},
        {'\x01', R"(\u0001\u0001\u0001")"},
    };
    for (const auto& c : cases) {
        // The headline gets 20 bytes, terminator included. Plain text fills 19. Tabs go 20, 18 and
        // so on down to 6, which makes seven escapes, and control bytes go 20, 14, 8, 2, which
        // makes three; both leave space for the closing quote.
        std::vector<char> buf(prefix + 20, 'Q');
        size_t n = Crash::WriteReportJson(buf.data(), buf.size(), "V-000000", "s", "lua",
                                          std::string(30, c.byte).c_str(), "", 5);
        std::string out(buf.data(), n);
        EXPECT_LT(n, buf.size());
        EXPECT_EQ(buf[n], '\0');
        EXPECT_EQ(out.substr(prefix, c.expected.size()), c.expected) << out;
    }
}

TEST_F(CrashTest, SecretsNeverReachAReport) {
    setenv("VORN_PLAYER_TICKET", "tkt-SECRET-123456", 1);
    Crash::Install("nivo", "", "");
    testing::internal::CaptureStderr();
    auto r = Crash::Report("lua", "request failed with ticket tkt-SECRET-123456", "at tkt-SECRET-123456");
    std::string shown = testing::internal::GetCapturedStderr();
    unsetenv("VORN_PLAYER_TICKET");
    std::string json = ReadBytes(r.jsonPath);
    EXPECT_EQ(json.find("SECRET"), std::string::npos) << json;
    EXPECT_EQ(r.text.find("SECRET"), std::string::npos);
    EXPECT_EQ(shown.find("SECRET"), std::string::npos) << shown;
    // The words around the ticket must still be there, which shows that the line was printed with
    // the ticket masked and not left out.
    EXPECT_NE(shown.find("] (lua) request failed with ticket "), std::string::npos) << shown;
    EXPECT_EQ((r.headline + r.trace).find("SECRET"), std::string::npos);
}

TEST_F(CrashTest, PendingReportsUploadAndMoveToSent) {
    TempDir uploads;
    ChildProcess server({"python3", (Testing::SourceDir() / "Tests/fixtures/online/http_server.py").string(),
                         uploads.Path().string()});
    std::string port = server.ReadLine();
    ASSERT_FALSE(port.empty());
    Crash::SetEndpoint("http://127.0.0.1:" + port + "/api/crash");

    // Ten reports for nivo, one for tamsek, one that is too large.
    Crash::SetIdentity("nivo", "", "");
    for (int i = 0; i < 10; ++i) Crash::Report("lua", "error " + std::to_string(i), "");
    Crash::SetIdentity("tamsek", "", "");
    Crash::Report("lua", "kitchen error", "");
    Testing::WriteBytes(fs::path(folder_) / "crash_1_V-BIG000.json",
                        R"({"id":"V-BIG000","game":"nivo","x":")" + std::string(40000, 'x') + "\"}");
    ASSERT_EQ(Reports(folder_).size(), 12u);

    Crash::UploadEnabled = false;
    // The count is 10 although the oversized file also belongs to nivo, so that one is not
    // counted.
    Crash::PendingInfo none = Crash::SendPending(true, "nivo");
    EXPECT_EQ(none.count, 10);
    EXPECT_EQ(none.game, "nivo");
    // A wrongly started upload would run on another thread and needs time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Reports(folder_).size(), 12u);  // uploads off: nothing moves

    Crash::UploadEnabled = true;
    Crash::SendPending(true, "nivo");
    ASSERT_TRUE(WaitFor([&] { return Reports(fs::path(folder_) / "sent").size() == 8; }));
    // One pass sends at most eight; the pause would let a ninth appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Reports(fs::path(folder_) / "sent").size(), 8u);
    EXPECT_EQ(Reports(folder_).size(), 4u);  // two old nivo, tamsek and the big one stay
    EXPECT_TRUE(fs::exists(fs::path(folder_) / "crash_1_V-BIG000.json"));
    EXPECT_EQ(Reports(uploads.Path()).size(), 8u);

    // A fresh report uploads at once.
    auto fresh = Crash::Report("exception", "fresh", "");
    // The upload's thread marks it sent, then moves the file: wait for both.
    ASSERT_TRUE(WaitFor([&] { return fresh.upload->load() == 1 && !fs::exists(fresh.jsonPath); }));
    EXPECT_TRUE(fs::exists(fs::path(folder_) / "sent" / fs::path(fresh.jsonPath).filename()));

    // A report folder that cannot be written still lets the report reach the server.
    TempDir blocked;
    // A plain file where a directory is needed makes the folder impossible to create, whatever
    // rights the user running the test has.
    Testing::WriteBytes(blocked / "file", "x");
    setenv("LOCALAPPDATA", (blocked / "file").c_str(), 1);
    Crash::Install("tamsek", "", "");
    auto unsaved = Crash::Report("exception", "unsaved", "");
    EXPECT_TRUE(unsaved.jsonPath.empty());
    ASSERT_TRUE(WaitFor([&] { return unsaved.upload->load() == 1; }));
    // The eight from the pass, the fresh report and the unsaved one.
    EXPECT_EQ(Reports(uploads.Path()).size(), 10u);
    Crash::UploadEnabled = false;
}

// Runs only inside the child started by NativeFaultWritesAReport.
TEST(CrashChild, Fault) {
    const char* mode = std::getenv("VORN_CRASH_CHILD");
    // In a normal run the variable is not set and the test is skipped, so the suite does not crash
    // itself.
    if (!mode) GTEST_SKIP();
    Crash::UploadEnabled = false;
    Crash::Install("corvane", "2.0.0", "dev");
    if (std::string(mode) == "segv") {
        volatile int* null = nullptr;
        *null = 1;
    } else if (std::string(mode) == "overflow") {
        // Printing the result keeps the call from being dropped as unused.
        std::printf("%d\n", Overflow(0));
    } else if (std::string(mode) == "abort") {
        std::abort();
    } else if (std::string(mode) == "terminate") {
        std::terminate();
    }
}

TEST(CrashNative, FaultsWriteAReportAndEndTheProcess) {
    // The exit codes are 128 plus a signal number: 139 for SIGSEGV, and 134 both for SIGABRT and
    // for the terminate handler.
    const struct { const char* mode; int exitCode; const char* headline; } cases[] = {
        {"segv", 128 + SIGSEGV, "ACCESS_VIOLATION (0xc0000005)"},
        {"overflow", 128 + SIGSEGV, "ACCESS_VIOLATION (0xc0000005)"},  // handled on the alternate stack
        {"abort", 128 + SIGABRT, "SIGNAL_6"},
        {"terminate", 134, "STD_TERMINATE"},
    };
    for (const auto& c : cases) {
        TempDir home;
        Testing::ProcessOptions options;
        options.env["LOCALAPPDATA"] = home.Path().string();
        options.env["VORN_CRASH_CHILD"] = c.mode;
        auto r = Testing::RunProcess({"/proc/self/exe", "--gtest_filter=CrashChild.Fault"}, options);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.mode << r.err;
        EXPECT_NE(r.err.find(std::string("(native) ") + c.headline), std::string::npos) << r.err;
        auto reports = Reports(home.Path() / "Vorn" / "crashes");
        // Exactly one file, however many handlers were entered on the way down.
        ASSERT_EQ(reports.size(), 1u) << c.mode;
        std::string json = ReadBytes(reports[0]);
        EXPECT_EQ(Crash::JsonStringField(json, "kind"), "native");
        EXPECT_EQ(Crash::JsonStringField(json, "game"), "corvane");
        EXPECT_EQ(Crash::JsonStringField(json, "headline"), c.headline);
        // Frame 0 (the fault, or the capture itself) lies in this program and is named after it.
        const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
        EXPECT_NE(json.find(R"("trace":"#00 )" + self + "+0x"), std::string::npos) << json;
        // The closing brace is written last, so finding it shows that the report fitted its
        // buffer.
        EXPECT_EQ(json.back(), '}');
    }
}
