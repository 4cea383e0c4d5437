/*
 * Runs two presence clients, the lobby's and the general one, against a fake Discord server
 * listening on a local socket, and checks the frame codec and the activity texts directly. A
 * typical test publishes an activity, lets the server greet the client (handshake, READY,
 * subscription), then reads the client's messages and sends answers. The client works on its own
 * thread, so tests poll its status or use Sync before checking what an answer changed. Expected
 * nonces follow from the order of sending: on a first connection the subscription is 1 and the
 * activity 2, and the count runs on after a reconnect.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Engine/Online/DiscordGeneral.h"
#include "Engine/Online/DiscordPresence.h"
#include "Engine/Testing/FakeDiscord.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Discord;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const char* kAppId = Vorn::Testing::kFakeDiscordAppId;
using Vorn::Testing::FakeDiscord;

// Short versions of the protocol's delays, so that retries and deadlines pass in milliseconds.
Timing Fast() {
    Timing t;
    t.retry = 150ms;
    t.answer = 400ms;
    t.sendGap = 250ms;
    t.idle = 5ms;
    t.transfer = 100ms;
    t.shutdownTransfer = 50ms;
    return t;
}

Activity Crew(const std::string& details) {
    Activity a;
    a.details = details;
    a.state = "Lobby";
    a.partySize = 2;
    a.partyCapacity = 4;
    return a;
}

// Rebuilds the client's message by hand so that tests compare whole texts, field order included.
// The pid is the test's own, because the client runs in this process. Pass "null" as the activity
// for the message that clears the presence.
std::string SetActivity(const std::string& activityJson, const std::string& nonce) {
    return "{\"cmd\":\"SET_ACTIVITY\",\"args\":{\"pid\":" + std::to_string(getpid()) + ",\"activity\":" + activityJson +
           "},\"nonce\":\"" + nonce + "\"}";
}

// The client matches an answer by cmd and nonce, so an Ack with a nonce other than the pending one
// acknowledges nothing.
std::string Ack(const std::string& nonce) {
    return R"({"cmd":"SET_ACTIVITY","data":{},"evt":null,"nonce":")" + nonce + "\"}";
}

// Polls every 2 ms, since the worker changes its state on another thread. The condition is tested
// before the clock, so one that already holds succeeds even with a zero limit.
template <class F>
bool WaitFor(F condition, std::chrono::milliseconds limit = 2000ms) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Sets the application id before any publish can start the worker, which reads the config without
// a lock. Declare it after the FakeDiscord, so that the client is destroyed first and can still
// send its clearing message.
struct Client {
    Presence presence;
    explicit Client(const FakeDiscord& fake, Timing timing = Fast()) : presence(fake.Bases(), timing) {
        presence.config.applicationId = kAppId;
    }
};

}  // namespace

// Walks down the order of preference by removing one variable at a time. The trailing slash of
// "/var/tmp/" must not be doubled in the result. The variables belong to the whole process and
// stay unset afterwards.
TEST(DiscordPresence, DefaultSocketBaseFollowsTheRuntimeFolder) {
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(DefaultPipeBases(), std::vector<std::string>{"/run/user/1000/discord-ipc-"});
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", "/var/tmp/", 1);
    EXPECT_EQ(DefaultPipeBases(), std::vector<std::string>{"/var/tmp/discord-ipc-"});
    unsetenv("TMPDIR");
    EXPECT_EQ(DefaultPipeBases(), std::vector<std::string>{"/tmp/discord-ipc-"});
}

// A forked child gives up root and listens at the very path the client tries first. Open must
// refuse it although something is listening there, and must still accept a server run by the
// test's own user.
TEST(DiscordPresence, ConnectsOnlyToAClientOfTheSameUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    Vorn::Testing::TempDir dir;
    // The child no longer runs as root when it binds, so the folder has to let other users create
    // files.
    chmod(dir.Path().c_str(), 0777);
    const std::string base = (dir / "discord-ipc-").string();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        // As "nobody": listen where the presence client looks, then wait to be killed.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed, so the path stays terminated after the digit is appended. With
        // the digit '0' it is the first of the ten names Open tries.
        std::memcpy(address.sun_path, base.c_str(), base.size());
        address.sun_path[base.size()] = '0';
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) _exit(1);
        (void)!write(ready[1], "r", 1);
        // Keeps the socket listening until the parent kills the child.
        pause();
        _exit(0);
    }
    char signal = 0;
    // The byte is written only after listen succeeded. Without this wait Open could fail merely
    // because nobody listened yet, and the test would prove nothing.
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    Pipe foreign;
    EXPECT_FALSE(foreign.Open({base}));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    FakeDiscord own;
    Pipe mine;
    EXPECT_TRUE(mine.Open(own.Bases()));
}

TEST(DiscordPresence, FramesSplitOffOnlyWhenComplete) {
    std::string buffer = EncodeFrame(kPing, "abc") + EncodeFrame(kMessage, "{}");
    uint32_t opcode = 0;
    std::string payload;
    // Five bytes end inside the 8-byte header. The ten bytes tried next hold the whole header but
    // only two of the three payload bytes, and must stay in the buffer untouched.
    std::string partial = buffer.substr(0, 5);
    EXPECT_EQ(DecodeFrame(partial, opcode, payload), kNeedMore);
    partial = buffer.substr(0, 10);
    EXPECT_EQ(DecodeFrame(partial, opcode, payload), kNeedMore);
    EXPECT_EQ(partial.size(), 10u);
    ASSERT_EQ(DecodeFrame(buffer, opcode, payload), kFrame);
    EXPECT_EQ(opcode, kPing);
    EXPECT_EQ(payload, "abc");
    ASSERT_EQ(DecodeFrame(buffer, opcode, payload), kFrame);
    EXPECT_EQ(payload, "{}");
    EXPECT_TRUE(buffer.empty());
    // Keeps a valid opcode and replaces the length: 01 00 01 00 is little-endian for 65537, one
    // more than kMaxFramePayload. The frame is rejected on its header alone, without waiting for a
    // payload.
    std::string tooLong = EncodeFrame(kMessage, "").substr(0, 4) + std::string("\x01\x00\x01\x00", 4);
    EXPECT_EQ(DecodeFrame(tooLong, opcode, payload), kMalformed);
    std::string badOpcode = EncodeFrame(5, "");
    EXPECT_EQ(DecodeFrame(badOpcode, opcode, payload), kMalformed);
    // Exactly 65536 bytes is still allowed.
    std::string largest = EncodeFrame(kMessage, std::string(kMaxFramePayload, 'x'));
    EXPECT_EQ(DecodeFrame(largest, opcode, payload), kFrame);
}

// With an invalid id Publish sets the status itself and starts no worker, so the first half can
// check it without waiting. The second half has a valid id but no socket to find.
TEST(DiscordPresence, WithoutAValidIdOrDiscordNothingConnects) {
    FakeDiscord fake;
    {
        Presence presence(fake.Bases(), Fast());
        presence.config.applicationId = "42";
        EXPECT_EQ(presence.status, Idle);
        presence.Publish(Crew("x"), false);
        EXPECT_EQ(presence.status, Off);
        presence.Publish(Crew("x"), true);
        EXPECT_EQ(presence.status, Idle);
        // A client that tried to connect would show up within these 100 ms.
        EXPECT_FALSE(fake.Accept(100ms));
    }
    Vorn::Testing::TempDir nowhere;
    Presence lonely({(nowhere / "discord-ipc-").string()}, Fast());
    lonely.config.applicationId = kAppId;
    lonely.Publish(Crew("x"), false);
    EXPECT_EQ(lonely.status, Off);
    lonely.Publish(Crew("x"), true);
    // The worker sets Connecting after every attempt, even when no socket was found, so the status
    // does not move on to Reconnecting.
    EXPECT_TRUE(WaitFor([&] { return lonely.status == Connecting; }));
}

TEST(DiscordPresence, HandshakeReadyInPiecesThenOneActivity) {
    FakeDiscord fake;
    Client client(fake);
    Activity crew = Crew("Cooking");
    client.presence.Publish(crew, true);
    ASSERT_TRUE(fake.Accept());
    uint32_t opcode = 99;
    std::string payload;
    ASSERT_TRUE(fake.Read(opcode, payload));
    EXPECT_EQ(opcode, kHandshake);
    // No wait is needed: the worker sets Connecting before it sends the handshake that was just
    // read.
    EXPECT_EQ(client.presence.status, Connecting);

    // READY split inside its header and inside its body; each piece is read by the client before
    // the next is sent.
    const std::string ready = EncodeFrame(kMessage, R"({"cmd":"DISPATCH","data":{"v":1},"evt":"READY","nonce":null})");
    // The pieces are bytes 0-3, 3-8, 8-20 and 20 to the end. The cuts fall inside the header,
    // exactly at its end, and 12 bytes into the body.
    for (size_t at : {size_t(0), size_t(3), size_t(8), size_t(20)}) {
        const size_t end = at == 20 ? ready.size() : (at == 0 ? 3 : at == 3 ? 8 : 20);
        fake.SendRaw(ready.substr(at, end - at));
        EXPECT_TRUE(WaitFor([&] { return fake.Unread() == 0; })) << "piece at " << at;
    }
    EXPECT_EQ(fake.Next(), R"({"cmd":"SUBSCRIBE","evt":"ACTIVITY_JOIN","nonce":"1"})");
    EXPECT_EQ(fake.Next(), SetActivity(BuildActivityJson(crew, client.presence.config), "2"));
    EXPECT_EQ(client.presence.status, Connected);
    // Without this answer the client would drop the connection after 400 ms and the silence
    // checked below would mean nothing.
    fake.Message(Ack("2"));
    // Nothing changed: nothing more is sent, even after the gap.
    EXPECT_EQ(fake.Next(400ms), "");
    EXPECT_EQ(client.presence.status, Connected);
}

TEST(DiscordPresence, ASecondActivityWaitsForTheAnswerAndTheGap) {
    FakeDiscord fake;
    Timing timing = Fast();
    // The silence below lasts 400 ms, as long as the answer limit in Fast(). With that limit the
    // client could hang up before the first activity is acknowledged.
    timing.answer = 1500ms;
    Client client(fake, timing);
    client.presence.Publish(Crew("first"), true);
    fake.Greet();
    const std::string first = fake.Next();
    const auto firstAt = Clock::now();
    ASSERT_NE(first.find("\"first\""), std::string::npos);
    client.presence.Publish(Crew("second"), true);
    // Not acknowledged: the second waits even past the gap.
    EXPECT_EQ(fake.Next(timing.sendGap + 150ms), "");
    fake.Message(Ack("2"));
    const std::string second = fake.Next();
    EXPECT_NE(second.find("\"second\""), std::string::npos) << second;
    EXPECT_NE(second.find("\"nonce\":\"3\""), std::string::npos) << second;
    EXPECT_GE(Clock::now() - firstAt, timing.sendGap);

    // Acknowledged at once: the third still keeps the gap from the second.
    fake.Message(Ack("3"));
    const auto secondAt = Clock::now();
    client.presence.Publish(Crew("third"), true);
    const std::string third = fake.Next();
    EXPECT_NE(third.find("\"third\""), std::string::npos);
    // The clock here starts after the server has read the second message, which is later than the
    // moment the client sent it. The measured gap can therefore come out slightly short, and 30 ms
    // are allowed for that.
    EXPECT_GE(Clock::now() - secondAt, timing.sendGap - 30ms);
}

TEST(DiscordPresence, PingsAreAnsweredAndFramesInOneReadAllHandled) {
    FakeDiscord fake;
    Client client(fake);
    client.presence.Publish(Crew("x"), true);
    fake.Greet();
    fake.Next();  // the activity
    // Four frames go out in one write. The second ping is last, so its pong shows that the client
    // worked through the ignored pong and the acknowledgement without stopping.
    fake.SendRaw(EncodeFrame(kPing, "beat-1") + EncodeFrame(kPong, "ignored") + EncodeFrame(kMessage, Ack("2")) +
                 EncodeFrame(kPing, "beat-2"));
    uint32_t opcode = 99;
    std::string payload;
    ASSERT_TRUE(fake.Read(opcode, payload));
    EXPECT_EQ(opcode, kPong);
    EXPECT_EQ(payload, "beat-1");
    ASSERT_TRUE(fake.Read(opcode, payload));
    EXPECT_EQ(opcode, kPong);
    EXPECT_EQ(payload, "beat-2");
    EXPECT_EQ(client.presence.status, Connected);
}

TEST(DiscordPresence, JoinInvitationsAreQueuedOnceUpToEight) {
    FakeDiscord fake;
    Client client(fake);
    client.presence.Publish(Crew("x"), true);
    fake.Greet();
    // Nonce 1 is the subscription's. Both the nonce and the event name inside data must match
    // before invitationsReady is set.
    fake.Message(R"({"cmd":"SUBSCRIBE","data":{"evt":"ACTIVITY_JOIN"},"evt":null,"nonce":"1"})");
    ASSERT_TRUE(WaitFor([&] { return client.presence.invitationsReady.load(); }));
    EXPECT_FALSE(client.presence.invitationError);

    auto join = [&](const std::string& secret) {
        fake.Message(R"({"cmd":"DISPATCH","data":{"secret":")" + secret + R"("},"evt":"ACTIVITY_JOIN"})");
    };
    join("pim:16:AAAAAB");
    join("pim:16:AAAAAB");
    fake.Message(R"({"cmd":"DISPATCH","data":{"secret":"wrong-evt"},"evt":"ACTIVITY_SPECTATE"})");
    // The secret sits in a nested object while the top-level data is empty. Only the top-level
    // data may be searched, so nothing is queued.
    fake.Message(R"({"cmd":"DISPATCH","other":{"data":{"secret":"nested"}},"data":{},"evt":"ACTIVITY_JOIN"})");
    // One byte over kMaxSecretBytes, so it is dropped.
    join(std::string(129, 's'));
    // Together with the first secret these make nine. The queue holds eight, so "secret-9" is the
    // one left out and the earlier ones survive.
    for (int i = 2; i <= 9; ++i) join("secret-" + std::to_string(i));
    fake.Message(R"({"cmd":"DISPATCH","data":{"secret":"not json)");  // never completes a string
    ASSERT_TRUE(fake.Sync());  // everything above has been handled

    std::vector<std::string> invites = client.presence.TakeInvites();
    std::vector<std::string> expected{"pim:16:AAAAAB"};
    for (int i = 2; i <= 8; ++i) expected.push_back("secret-" + std::to_string(i));
    EXPECT_EQ(invites, expected);
    // Taking the invitations empties the queue.
    EXPECT_TRUE(client.presence.TakeInvites().empty());
}

TEST(DiscordPresence, RefusedOrSilentSubscriptionOnlySetsTheInvitationError) {
    {
        FakeDiscord fake;
        Client client(fake);
        client.presence.Publish(Crew("x"), true);
        fake.Greet();
        // Carries the subscription's nonce, which sets it apart from errors that drop the
        // connection.
        fake.Message(R"({"cmd":"SUBSCRIBE","data":{"code":4000,"message":"no"},"evt":"ERROR","nonce":"1"})");
        EXPECT_TRUE(WaitFor([&] { return client.presence.invitationError.load(); }));
        EXPECT_FALSE(client.presence.invitationsReady);
        // The activity still goes out after the refusal, and its acknowledgement leaves the status
        // at Connected.
        fake.Next();
        fake.Message(Ack("2"));
        ASSERT_TRUE(fake.Sync());  // the answer has been handled
        EXPECT_EQ(client.presence.status, Connected);
    }
    FakeDiscord fake;
    Timing timing = Fast();
    Client client(fake, timing);
    client.presence.Publish(Crew("x"), true);
    fake.Greet();
    fake.Next();
    // The activity is answered but the subscription is not. The activity's deadline is thereby
    // lifted, and only the subscription's 400 ms run out, setting the flag and keeping the
    // connection.
    fake.Message(Ack("2"));
    EXPECT_FALSE(client.presence.invitationError);
    EXPECT_TRUE(WaitFor([&] { return client.presence.invitationError.load(); }));
    EXPECT_EQ(client.presence.status, Connected);
}

// Each case gets a new server and client, so the nonces start from 1 again. The error event uses
// nonce 77, which belongs to no message sent, and so counts as a failure of the whole connection.
TEST(DiscordPresence, BadFramesDropTheConnectionAndItComesBack) {
    struct Case {
        const char* what;
        std::string bytes;  // empty: the server hangs up
    } cases[] = {
        {"oversized", std::string("\x01\x00\x00\x00\x01\x00\x01\x00", 8)},
        {"opcode 5", EncodeFrame(5, "{}")},
        {"close", EncodeFrame(kClose, R"({"code":1000})")},
        {"handshake", EncodeFrame(kHandshake, "{}")},
        {"error event", EncodeFrame(kMessage, R"({"cmd":"SET_ACTIVITY","evt":"ERROR","nonce":"77"})")},
        {"hang-up", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDiscord fake;
        Timing timing = Fast();
        Client client(fake, timing);
        client.presence.Publish(Crew("x"), true);
        fake.Greet();
        fake.Next();
        if (c.bytes.empty()) fake.Drop();
        else fake.SendRaw(c.bytes);
        const auto lostAt = Clock::now();
        // Reconnecting lasts for the 150 ms retry delay, long enough for the 2 ms polling to see
        // it.
        EXPECT_TRUE(WaitFor([&] { return client.presence.status == Reconnecting; }));
        // A new attempt follows after the retry delay, with a fresh handshake and the activity again.
        EXPECT_EQ(fake.Greet(), R"({"cmd":"SUBSCRIBE","evt":"ACTIVITY_JOIN","nonce":"3"})");
        // The client may notice the loss shortly before lostAt is taken, hence the 20 ms of
        // tolerance.
        EXPECT_GE(Clock::now() - lostAt, timing.retry - 20ms);
        EXPECT_NE(fake.Next().find("SET_ACTIVITY"), std::string::npos);
    }
}

// Covers both uses of the answer deadline: first the wait for READY, then the wait for the
// activity's acknowledgement. Each time the server stays silent and expects the client to hang up
// by itself.
TEST(DiscordPresence, MissingAnswersDropTheConnection) {
    FakeDiscord fake;
    Timing timing = Fast();
    Client client(fake, timing);
    client.presence.Publish(Crew("x"), true);
    ASSERT_TRUE(fake.Accept());
    // No READY within the answer time.
    EXPECT_TRUE(fake.HungUp(timing.answer + 500ms));
    EXPECT_TRUE(WaitFor([&] { return client.presence.status == Reconnecting; }));
    // READY, but the activity is never answered.
    fake.Greet();
    // Read but deliberately left unanswered, so the pending nonce runs into the deadline.
    fake.Next();
    EXPECT_TRUE(fake.HungUp(timing.answer + 500ms));
    EXPECT_TRUE(WaitFor([&] { return client.presence.status == Reconnecting; }));
}

TEST(DiscordPresence, SharingOffClearsAndSharingOnRepublishes) {
    FakeDiscord fake;
    Client client(fake);
    Activity crew = Crew("x");
    client.presence.Publish(crew, true);
    fake.Greet();
    fake.Next();
    fake.Message(Ack("2"));
    fake.Message(R"({"cmd":"DISPATCH","data":{"secret":"pim:16:AAAAAB"},"evt":"ACTIVITY_JOIN"})");
    ASSERT_TRUE(WaitFor([&] { return client.presence.status == Connected; }));
    ASSERT_TRUE(fake.Sync());  // the answer and the invitation have been handled

    client.presence.Publish(crew, false);
    // Needs no waiting, because Publish empties the queue itself instead of leaving it to the
    // worker.
    EXPECT_TRUE(client.presence.TakeInvites().empty());
    EXPECT_EQ(fake.Next(), SetActivity("null", "3"));
    EXPECT_TRUE(fake.HungUp());
    // Off, by contrast, is set by the worker after it has closed the connection, so it has to be
    // awaited.
    EXPECT_TRUE(WaitFor([&] { return client.presence.status == Off; }));

    client.presence.Publish(crew, true);
    // Nonces keep counting across connections.
    EXPECT_EQ(fake.Greet(), R"({"cmd":"SUBSCRIBE","evt":"ACTIVITY_JOIN","nonce":"4"})");
    // The same activity is sent again although it was acknowledged before: that acknowledgement
    // belonged to the closed connection.
    EXPECT_EQ(fake.Next(), SetActivity(BuildActivityJson(crew, client.presence.config), "5"));
}

TEST(DiscordPresence, DestroyingClearsThePresenceFirst) {
    FakeDiscord fake;
    auto client = std::make_unique<Client>(fake);
    client->presence.Publish(Crew("x"), true);
    fake.Greet();
    fake.Next();
    fake.Message(Ack("2"));
    ASSERT_TRUE(fake.Sync());  // the answer has been handled
    const auto start = Clock::now();
    // Destruction joins the worker, which sends the clearing message within the short shutdown
    // limit. The message can be read afterwards because data already sent survives the sender's
    // closing of a local socket.
    client.reset();
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_EQ(fake.Next(), SetActivity("null", "3"));
    EXPECT_TRUE(fake.HungUp());
}

TEST(DiscordPresence, PublishingNeverWaitsForTheSocket) {
    FakeDiscord fake;
    Client client(fake);
    client.presence.Publish(Crew("x"), true);
    ASSERT_TRUE(fake.Accept());  // the handshake is never read and READY never comes
    const auto start = Clock::now();
    // Each publish only replaces the wanted activity under the mutex, which the worker does not
    // hold while it uses the socket.
    for (int i = 0; i < 200; ++i) client.presence.Publish(Crew("crew " + std::to_string(i)), true);
    EXPECT_LT(Clock::now() - start, 5s);  // a wait on the socket would never end
}

TEST(DiscordGeneral, TextsAndLinks) {
    // Control characters are removed, not replaced by spaces. The literal is split because "\x01c"
    // would be read as a single hex escape.
    EXPECT_EQ(Ferrant::Presence::CleanText("a\tb\x01" "c", 128), "abc");
    EXPECT_EQ(Ferrant::Presence::CleanText("ab\xc3\xa9", 3), "ab");  // never half a character
    EXPECT_EQ(Ferrant::Presence::CleanText("ab\xc3\xa9", 4), "ab\xc3\xa9");
    for (const char* good : {"https://a.io", "https://example.com/x?y=1"})
        EXPECT_TRUE(Ferrant::Presence::IsHttpsLink(good)) << good;
    // In order: one character shorter than the shortest accepted link, plain http, a space, a
    // quotation mark, and a link of 257 bytes.
    for (const std::string& bad : {std::string("https://a.i"), std::string("http://example.com"),
                                   std::string("https://a b.io"), std::string("https://a\"b.io"),
                                   "https://" + std::string(249, 'a')})
        EXPECT_FALSE(Ferrant::Presence::IsHttpsLink(bad)) << bad;
}

// Compares complete JSON texts, so the order of the fields is checked along with which ones are
// left out.
TEST(DiscordGeneral, ActivityJson) {
    using A = Ferrant::Presence::Activity;
    std::string longDetails;
    // The limit of 128 bytes holds exactly 64 of these characters, so the expected text can be cut
    // with substr without splitting one.
    for (int i = 0; i < 100; ++i) longDetails += "\xc3\xa9";  // 200 bytes of two-byte characters
    A full;
    full.details = "Route 7";
    full.state = "x";  // too short: left out
    full.largeImage = "van";
    full.largeImageText = "The van";
    full.smallImage = "https://cdn.example/icon.png";
    full.smallImageText = "i";  // too short: left out
    full.partyId = "room-1";
    full.joinSecret = "zw:ABCDEF";
    full.partySize = 1;
    full.partyCapacity = 4;
    full.startTime = 1700000000;
    full.buttons = {{"Site", "https://example.com/zoftr"}};
    A buttons;
    buttons.details = "Menu";
    // An image key with a space is left out, and its text goes with it.
    buttons.largeImage = "Bad Key";
    buttons.largeImageText = "ignored with its image";
    // The second button is dropped for its http link and the third for its empty label. "One" and
    // "Three" then fill the two places, which leaves none for "Four".
    buttons.buttons = {{"One", "https://example.com/1"}, {"Two", "http://example.com/2"}, {"", "https://example.com/3"},
                       {"Three", "https://example.com/3"}, {"Four", "https://example.com/4"}};
    A controls;
    controls.details = longDetails + "tail";
    controls.state = "Dr\x01iv\ning";
    // The expected JSON has neither this id nor the join secret, but the party size remains.
    controls.partyId = "p";
    controls.joinSecret = "secret";
    controls.partySize = 2;
    controls.partyCapacity = 2;
    struct Case {
        A activity;
        std::string json;
    } cases[] = {
        {A{}, R"({"type":0})"},
        {full,
         R"({"type":0,"details":"Route 7","timestamps":{"start":1700000000},"assets":{"large_image":"van","large_text":"The van","small_image":"https://cdn.example/icon.png"},"party":{"id":"room-1","size":[1,4]},"secrets":{"join":"zw:ABCDEF"},"instance":true})"},
        {buttons,
         R"({"type":0,"details":"Menu","buttons":[{"label":"One","url":"https://example.com/1"},{"label":"Three","url":"https://example.com/3"}]})"},
        {controls, "{\"type\":0,\"details\":\"" + longDetails.substr(0, 128) + "\",\"state\":\"Driving\",\"party\":{\"size\":[2,2]}}"},
    };
    for (const Case& c : cases) EXPECT_EQ(Ferrant::Presence::ActivityJson(c.activity), c.json);
}

TEST(DiscordGeneral, RefusalsJoinSecretsAndANewApplicationId) {
    FakeDiscord fake;
    const std::string idA = "123456789012345678", idB = "223456789012345678";
    Ferrant::Presence presence(fake.Bases(), Fast());
    EXPECT_EQ(presence.status, Ferrant::Presence::Off);
    Ferrant::Presence::Activity activity;
    activity.details = "Route 7";
    presence.Publish(idA, activity, true);
    EXPECT_EQ(fake.Greet(idA), R"({"cmd":"SUBSCRIBE","evt":"ACTIVITY_JOIN","nonce":"1"})");
    EXPECT_EQ(fake.Next(), SetActivity(Ferrant::Presence::ActivityJson(activity), "2"));
    EXPECT_EQ(presence.status, Ferrant::Presence::Ready);

    // A refused activity: the reason is kept and the same activity is not sent again.
    fake.Message(R"({"cmd":"SET_ACTIVITY","data":{"code":4000,"message":"child \"buttons\" fails"},"evt":"ERROR","nonce":"2"})");
    // The 400 ms exceed the send gap of 250 ms, so a resend would be seen. Unlike the lobby
    // client, this one keeps its connection when an activity is refused.
    EXPECT_EQ(fake.Next(400ms), "");
    EXPECT_EQ(presence.status, Ferrant::Presence::Ready);

    fake.Message(R"({"cmd":"DISPATCH","data":{"secret":"zw:ABCDEF"},"evt":"ACTIVITY_JOIN"})");
    EXPECT_TRUE(WaitFor([&] { return presence.LatestJoinSecret() == "zw:ABCDEF"; }));
    // LatestJoinSecret only looks, while TakeJoinSecret also removes the secret, as the next check
    // shows.
    EXPECT_EQ(presence.TakeJoinSecret(), "zw:ABCDEF");
    EXPECT_EQ(presence.LatestJoinSecret(), "");

    // Another application id: clear, hang up, greet again with the new id.
    presence.Publish(idB, activity, true);
    EXPECT_EQ(fake.Next(), SetActivity("null", "3"));
    EXPECT_TRUE(fake.HungUp());
    fake.Greet(idB);
    // The clearing message took nonce 3 and the new subscription 4, so the activity carries 5.
    EXPECT_NE(fake.Next().find("\"nonce\":\"5\""), std::string::npos);

    // An error that answers nothing pending drops the connection.
    fake.Message(R"({"cmd":"SET_ACTIVITY","data":{"message":"odd"},"evt":"ERROR","nonce":"99"})");
    EXPECT_TRUE(WaitFor([&] { return presence.status == Ferrant::Presence::Retrying; }));
    // Switching sharing off must also work while the client is between connections.
    presence.Publish(idB, activity, false);
    EXPECT_TRUE(WaitFor([&] { return presence.status == Ferrant::Presence::Off; }));
}

TEST(DiscordGeneral, TheRefusalMessageIsKeptForTheGame) {
    FakeDiscord fake;
    Ferrant::Presence presence(fake.Bases(), Fast());
    Ferrant::Presence::Activity activity;
    activity.details = "Route 7";
    presence.Publish(kAppId, activity, true);
    fake.Greet();
    fake.Next();
    fake.Message(R"({"cmd":"SET_ACTIVITY","data":{"code":4000,"message":"bad \"buttons\""},"evt":"ERROR","nonce":"2"})");
    std::string error;
    EXPECT_TRUE(WaitFor([&] {
        // Taking the error also clears it, so the text has to be kept from the very call that
        // found it.
        error = presence.TakeError();
        return !error.empty();
    }));
    // The escaped quotation marks of the JSON arrive unescaped.
    EXPECT_EQ(error, "bad \"buttons\"");
    EXPECT_EQ(presence.TakeError(), "");
}

TEST(DiscordGeneral, ABadFrameDropsTheConnectionAndDestroyingClears) {
    FakeDiscord fake;
    Timing timing = Fast();
    auto presence = std::make_unique<Ferrant::Presence>(fake.Bases(), timing);
    Ferrant::Presence::Activity activity;
    activity.details = "Route 7";
    presence->Publish(kAppId, activity, true);
    fake.Greet();
    fake.Next();
    fake.SendRaw(std::string("\x01\x00\x00\x00\x01\x00\x01\x00", 8));  // 65537 bytes announced
    const auto lostAt = Clock::now();
    EXPECT_TRUE(WaitFor([&] { return presence->status == Ferrant::Presence::Retrying; }));
    fake.Greet();
    EXPECT_GE(Clock::now() - lostAt, timing.retry - 20ms);
    EXPECT_EQ(presence->status, Ferrant::Presence::Ready);
    // The first connection used nonces 1 and 2 and the new subscription 3. The clearing message on
    // destruction is therefore 5.
    EXPECT_EQ(fake.Next(), SetActivity(Ferrant::Presence::ActivityJson(activity), "4"));
    fake.Message(Ack("4"));
    ASSERT_TRUE(fake.Sync());
    presence.reset();
    EXPECT_EQ(fake.Next(), SetActivity("null", "5"));
    EXPECT_TRUE(fake.HungUp());
}
