// The browser sign-in against the local web service, with the test playing the browser.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "Engine/Online/Http.h"
#include "Games/Launcher/Library/LibraryTestSupport.h"
#include "Games/Launcher/Session/SignIn.h"

using Launcher::SignIn;
using LauncherTest::WaitUntil;

namespace {

// Sends a request head to the listener and returns all it answers; empty when nobody listens.
std::string Browse(int port, const std::string& request) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string out;
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;) out.append(buffer, size_t(n));
    }
    ::close(s);
    return out;
}

// A browser that sends its request and hangs up at once, resetting the connection.
void BrowseAndHangUp(int port, const std::string& request) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
        linger reset{1, 0};
        ::setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(s);
}

std::string Get(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

// A local client that sends its request one byte every 1.5 s until the listener answers or
// hangs up (or the whole request is out); what it got back is kept.
class SlowClient {
public:
    SlowClient(int port, std::string request) : request_(std::move(request)) {
        thread_ = std::thread([this, port] { Run(port); });
    }
    ~SlowClient() {
        stop_ = true;
        thread_.join();
    }
    bool Started() const { return sent_.load() > 0; }
    bool Ended() const { return ended_.load(); }
    size_t Sent() const { return sent_.load(); }
    size_t Size() const { return request_.size(); }
    std::string Answer() {
        std::lock_guard lock(mutex_);
        return answer_;
    }

private:
    void Run(int port) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            for (size_t at = 0; at < request_.size() && !stop_; ++at) {
                if (::send(s, request_.data() + at, 1, MSG_NOSIGNAL) != 1) break;
                ++sent_;
                // 1.5 s, but any answer or hang-up ends the wait.
                bool over = false;
                for (int waited = 0; waited < 1500 && !stop_ && !over; waited += 10) {
                    char buffer[4096];
                    const ssize_t n = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n > 0) {
                        std::lock_guard lock(mutex_);
                        answer_.append(buffer, size_t(n));
                    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                        over = true;
                    } else {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                }
                if (over) break;
            }
        }
        ::close(s);
        ended_ = true;
    }

    std::string request_;
    std::atomic<bool> stop_{false}, ended_{false};
    std::atomic<size_t> sent_{0};
    std::mutex mutex_;
    std::string answer_;
    std::thread thread_;
};

class SignInFlow : public ::testing::Test {
protected:
    // Starts a sign-in and visits the start page as the browser would: the port and a grant.
    void Begin() {
        signin.Start(server.Base(), "discord", "the Vorn Launcher", false);
        ASSERT_TRUE(WaitUntil([&] { return !signin.Address().empty(); }));
        const std::string address = signin.Address();
        ASSERT_EQ(address.rfind(server.Base() + "/api/account/discord/start?port=", 0), 0u) << address;
        port = std::stoi(SignIn::QueryValue(address, "port"));
        ASSERT_EQ(SignIn::QueryValue(address, "challenge").size(), 64u);
        const auto got = Vorn::Http::GetText(address, {}, grant, 4096, nullptr);
        ASSERT_TRUE(got.ok) << got.error;
        ASSERT_EQ(grant.size(), 64u);
    }
    int32_t Settle() {
        WaitUntil([&] { return signin.GetState() != SignIn::kWaiting; });
        return signin.GetState();
    }
    void Account(const std::string& reply, const std::string& status = "") {
        Vorn::Testing::WriteBytes(server.Root() / "account/session", reply);
        if (!status.empty()) Vorn::Testing::WriteBytes(server.Root() / "account/session.status", status);
    }

    LauncherTest::Server server;
    SignIn signin;
    int port = 0;
    std::string grant;
};

TEST(SignInParts, QueryValueIsLiteral) {
    EXPECT_EQ(SignIn::QueryValue("/signed-in?error=&grant=ab", "grant"), "ab");
    EXPECT_EQ(SignIn::QueryValue("/signed-in?error=&grant=ab", "error"), "");
    EXPECT_EQ(SignIn::QueryValue("/signed-in?xgrant=1&grant=%61+b", "grant"), "%61+b");
    EXPECT_EQ(SignIn::QueryValue("/signed-in", "grant"), "");
    EXPECT_EQ(SignIn::QueryValue("/a?grant", "grant"), "");
    const std::string page = SignIn::Page("200 OK", "T", "x");
    const size_t split = page.find("\r\n\r\n");
    EXPECT_NE(page.find("Content-Length: " + std::to_string(page.size() - split - 4) + "\r\n"), std::string::npos);
    EXPECT_EQ(SignIn::StateName(SignIn::kIdle), std::string("idle"));
}

TEST_F(SignInFlow, StrayRequestsKeepItWaitingAndAGrantSignsIn) {
    Begin();
    EXPECT_EQ(Browse(port, Get("/favicon.ico")).rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);
    for (const std::string& bad : {grant.substr(1), std::string(64, 'A'), "%61" + grant.substr(1)}) {
        const std::string page = Browse(port, Get("/signed-in?grant=" + bad));
        EXPECT_EQ(page.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << bad;
        EXPECT_NE(page.find("<h1>That did not work</h1><p>Try again from the Vorn Launcher.</p>"), std::string::npos);
    }
    // Browsers that hang up in the middle of their request cost nothing: the page sent to the
    // closed connection raises no SIGPIPE.
    for (int i = 0; i < 5; ++i) BrowseAndHangUp(port, "GET /favicon.ico HTTP/1.1\r\n");
    EXPECT_EQ(signin.GetState(), SignIn::kWaiting);

    // Half a request head and silence: judged on what came, after two seconds.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(Browse(port, "GET /signed-in?grant=" + grant + " HTTP/1.1\r\n").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1900));
    ASSERT_EQ(Settle(), SignIn::kDone) << signin.Error();
    std::filesystem::remove(server.Root() / "account-bodies.txt");
    Begin();

    const std::string page = Browse(port, Get("/signed-in?error=&grant=" + grant));
    EXPECT_EQ(page.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << page;
    EXPECT_NE(page.find("<title>You're signed in</title>"), std::string::npos);
    ASSERT_EQ(Settle(), SignIn::kDone) << signin.Error();
    const auto result = signin.Result();
    EXPECT_EQ(result.session, "S-" + grant.substr(0, 16));
    EXPECT_EQ(result.name, "Test Player");
    EXPECT_EQ(result.via, "discord");
    // The service checked the verifier against the challenge; the body has no white space.
    const std::string bodies = Vorn::Testing::ReadBytes(server.Root() / "account-bodies.txt");
    EXPECT_EQ(bodies.rfind("{\"grant\":\"" + grant + "\",\"verifier\":\"", 0), 0u) << bodies;
    EXPECT_EQ(bodies.size(), 10 + 64 + 14 + 64 + 2 + 1u);
    EXPECT_TRUE(Browse(port, Get("/favicon.ico")).empty()) << "the listener is closed";
}

TEST_F(SignInFlow, EndingsAndTheirTexts) {
    struct Case {
        const char* query;  // after "/signed-in?"; {grant} is the grant
        std::string reply, status;
        int32_t state;
        std::string error, via;
    };
    const std::vector<Case> cases = {
        {"error=declined", "", "", SignIn::kFailed, "it was turned down in the browser", ""},
        {"error=oops&grant={grant}", "", "", SignIn::kFailed, "the service did not answer", ""},
        {"grant={grant}", "name\tOnly A Name\n", "", SignIn::kFailed, "the server's answer was not readable", ""},
        {"grant={grant}", "nope\n", "401", SignIn::kFailed, "the server did not take the sign-in (401)", ""},
        {"grant={grant}", "no tab here\nsession\tT1\nname\tPat\tQ\nsession\tT2", "", SignIn::kDone, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query + c.reply);
        std::filesystem::remove_all(server.Root() / "account");
        if (!c.reply.empty()) Account(c.reply, c.status);
        Begin();
        std::string query = c.query;
        if (size_t at = query.find("{grant}"); at != std::string::npos) query.replace(at, 7, grant);
        Browse(port, Get("/signed-in?" + query));
        EXPECT_EQ(Settle(), c.state);
        EXPECT_EQ(signin.Error(), c.error);
        if (c.state == SignIn::kDone) {
            EXPECT_EQ(signin.Result().session, "T2") << "a later line replaces an earlier one";
            EXPECT_EQ(signin.Result().name, "Pat\tQ");
            EXPECT_EQ(signin.Result().via, "");
        }
    }
}

TEST_F(SignInFlow, CancelDuringTheExchangeAndRestarts) {
    Vorn::Testing::WriteBytes(server.Root() / "account/session.slow", "");
    Begin();
    Browse(port, Get("/signed-in?grant=" + grant));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(server.Root() / "account-bodies.txt"); }));
    signin.Cancel();
    EXPECT_EQ(signin.GetState(), SignIn::kCancelled) << "even though the service took the grant";
    EXPECT_TRUE(signin.Result().session.empty());

    // A second start stops the first worker and its listener.
    Begin();
    const int first = port;
    Begin();
    EXPECT_NE(port, first);
    EXPECT_EQ(signin.GetState(), SignIn::kWaiting);
    EXPECT_TRUE(Browse(first, Get("/favicon.ico")).empty()) << "the first listener is gone";
    EXPECT_FALSE(Browse(port, Get("/favicon.ico")).empty());
    signin.Cancel();
    EXPECT_EQ(signin.GetState(), SignIn::kCancelled);
}

// A client trickling its request holds only its own connection: the browser's redirect beside
// it is answered and signs in while the slow one is still sending.
TEST_F(SignInFlow, ASlowClientDoesNotHoldTheRedirect) {
    Begin();
    SlowClient slow(port, Get("/favicon.ico"));
    ASSERT_TRUE(WaitUntil([&] { return slow.Started(); }));
    EXPECT_EQ(Browse(port, Get("/favicon.ico")).rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);
    const std::string page = Browse(port, Get("/signed-in?grant=" + grant));
    EXPECT_EQ(page.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << page;
    EXPECT_LT(slow.Sent(), slow.Size()) << "the redirect waited for the slow client";
    ASSERT_EQ(Settle(), SignIn::kDone) << signin.Error();
    EXPECT_EQ(signin.Result().name, "Test Player");
    // The slow client is let go with the sign-in.
    EXPECT_TRUE(WaitUntil([&] { return slow.Ended(); }));
}

// A request head has a few seconds in all, however its bytes trickle; and the sign-in's own
// deadline holds while such clients come and go.
TEST_F(SignInFlow, ATricklingHeadIsCutAndTheDeadlineHolds) {
    signin.SetDeadline(std::chrono::seconds(14));
    Begin();
    {
        SlowClient slow(port, Get("/signed-in?grant=" + grant));
        ASSERT_TRUE(WaitUntil([&] { return slow.Ended(); }, 60000));
        EXPECT_LT(slow.Sent(), slow.Size() / 2);
        // Judged on what came: the start of a request for another page.
        EXPECT_EQ(slow.Answer().rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << slow.Answer();
        EXPECT_EQ(signin.GetState(), SignIn::kWaiting);
    }
    SlowClient again(port, Get("/favicon.ico") + std::string(200, ' '));
    ASSERT_EQ(Settle(), SignIn::kFailed);
    EXPECT_EQ(signin.Error(), "nobody signed in within ten minutes");
    EXPECT_TRUE(WaitUntil([&] { return again.Ended(); }));
    EXPECT_TRUE(Browse(port, Get("/favicon.ico")).empty()) << "the listener is closed";
}

}  // namespace

