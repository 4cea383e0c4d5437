// host.presence and host.presence_join against a stand-in Discord client on a local socket.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "Engine/Online/DiscordPipe.h"
#include "Games/Ferrant/Session/FerrantTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Listens on <temp>/discord-ipc-0; reads and writes whole frames.
class FakeDiscord {
public:
    FakeDiscord() {
        listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = Base() + "0";
        // The address was zeroed, so the copied path stays terminated as long as it is shorter
        // than sun_path.
        std::memcpy(address.sun_path, path.c_str(), path.size());
        EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Once listening, the kernel holds a connection until Accept is called. The test relies on
        // this: the session connects first and the same thread accepts afterwards.
        EXPECT_EQ(listen(listen_, 4), 0);
    }
    ~FakeDiscord() {
        if (conn_ >= 0) close(conn_);
        close(listen_);
    }
    // The path without its number; the constructor adds the 0 it listens on.
    std::string Base() const { return (dir_ / "discord-ipc-").string(); }
    // Gives up after 3 seconds, so a client that never connects fails the test and doesn't hang
    // it.
    bool Accept() {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0) return false;
        conn_ = accept(listen_, nullptr, nullptr);
        return conn_ >= 0;
    }
    void Message(const std::string& json) {
        const std::string frame = Vorn::Discord::EncodeFrame(Vorn::Discord::kMessage, json);
        // MSG_NOSIGNAL turns a closed connection into a failed assertion; otherwise SIGPIPE could
        // end the whole test program.
        ASSERT_EQ(send(conn_, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
    }
    // Returns the next frame's payload, or an empty string after about 3 seconds or when the
    // connection closes.
    std::string Next() {
        const auto end = std::chrono::steady_clock::now() + 3s;
        for (;;) {
            uint32_t opcode = 0;
            std::string payload;
            // Decoding comes before reading because one recv can bring several frames; what is
            // left over waits in buffer_ for the next call.
            if (Vorn::Discord::DecodeFrame(buffer_, opcode, payload) == Vorn::Discord::kFrame) return payload;
            if (std::chrono::steady_clock::now() > end) return "";
            pollfd p{conn_, POLLIN, 0};
            // The short wait brings the loop back to the deadline check even when nothing arrives.
            if (poll(&p, 1, 50) <= 0) continue;
            char chunk[4096];
            const ssize_t n = recv(conn_, chunk, sizeof chunk, 0);
            if (n <= 0) return "";
            buffer_.append(chunk, size_t(n));
        }
    }

private:
    Vorn::Testing::TempDir dir_{"ferrant-discord"};
    int listen_ = -1, conn_ = -1;
    std::string buffer_;
};

class FerrantPresence : public Ferrant::Testing::FerrantTest {};

}  // namespace

// Follows one connection through its life: handshake, subscription, activity, refusal, join and
// clearing. The fake's replies depend on what the client has sent, so the order of the steps
// matters.
TEST_F(FerrantPresence, ActivitiesAreLoggedSentRefusedAndJoinsTakenOnce) {
    Script("main.lua", "return { frame = function() end, draw = function() end, ui = function() end }");
    Start({{"ferrant.discord-log", "1"}});
    FakeDiscord fake;
    // Has to be set before the first host.presence call, since the session reads it only when it
    // creates its Presence.
    session->presenceBases = {fake.Base()};
    const std::string activity =
        "{ app = '123456789012345678', details = 'Harbour loop', state = 'Riding', start = 1700000000.7, "
        "buttons = { { label = 'Site', url = 'https://vorn.invalid/' }, { label = '', url = 'https://x.invalid/' } } }";

    testing::internal::CaptureStdout();
    EXPECT_EQ(Eval("host.presence(" + activity + ") host.presence(" + activity + ") return 'ok'"), "ok");
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged.rfind("FERRANT_RPC: {", 0), 0u) << logged;
    // The search starts at 1 to pass over the first log line, so a hit would be a second one.
    EXPECT_EQ(logged.find("FERRANT_RPC: ", 1), std::string::npos) << "an unchanged activity is logged once";
    EXPECT_NE(logged.find("Harbour loop"), std::string::npos);
    EXPECT_NE(logged.find("1700000000"), std::string::npos);
    EXPECT_EQ(logged.find("x.invalid"), std::string::npos) << "a button without a label is dropped";

    ASSERT_TRUE(fake.Accept());
    EXPECT_NE(fake.Next().find("123456789012345678"), std::string::npos);  // handshake
    // The client's subscription and activity are expected only after this READY.
    fake.Message(R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})");
    EXPECT_NE(fake.Next().find("SUBSCRIBE"), std::string::npos);
    const std::string set = fake.Next();
    EXPECT_NE(set.find("SET_ACTIVITY"), std::string::npos);
    const size_t nonce = set.find("\"nonce\":\"");
    ASSERT_NE(nonce, std::string::npos);
    // The search key is 9 characters long, so the id starts at nonce + 9 and runs to the next
    // quote.
    const std::string id = set.substr(nonce + 9, set.find('"', nonce + 9) - nonce - 9);
    // The refusal repeats the request's own nonce, which ties it to that SET_ACTIVITY.
    fake.Message(R"({"cmd":"SET_ACTIVITY","data":{"code":4000,"message":"no buttons today"},"evt":"ERROR","nonce":")" +
                 id + "\"}");
    fake.Message(R"({"cmd":"DISPATCH","data":{"secret":"zw:ABCDEF"},"evt":"ACTIVITY_JOIN"})");

    std::string out;
    // The refusal arrives in the background and is printed only during a host.presence call, so
    // the same activity is set again every 20 ms, for about 3 seconds at most.
    for (int i = 0; i < 150 && out.find("FERRANT: Discord would not show it: ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
        testing::internal::CaptureStdout();
        Eval("host.presence(" + activity + ")");
        out += testing::internal::GetCapturedStdout();
    }
    EXPECT_NE(out.find("FERRANT: Discord would not show it: no buttons today\n"), std::string::npos) << out;
    std::string secret;
    // The join also arrives on its own time, so the script's call is repeated for up to about 2
    // seconds.
    for (int i = 0; i < 100 && secret.empty(); ++i) {
        secret = Eval("return host.presence_join()");
        if (secret.empty()) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(secret, "zw:ABCDEF");
    // Taking the secret empties it, so a script polling every frame joins once.
    EXPECT_EQ(Eval("return host.presence_join()"), "");

    // nil clears: the client sends an empty activity.
    Eval("host.presence(nil)");
    std::string cleared;
    // Frames sent before the clearing may still be queued ahead of it, so up to five are read.
    for (int i = 0; i < 5 && cleared.find("\"activity\":null") == std::string::npos; ++i) cleared = fake.Next();
    EXPECT_NE(cleared.find("\"activity\":null"), std::string::npos) << cleared;
}
