#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "Engine/Online/Transport.h"
#include "Engine/Testing/SpoofFlood.h"

using namespace Vorn::Net;

namespace {

struct Pair {
    Transport a, b;
    Endpoint toA, toB;
    Pair() {
        EXPECT_TRUE(a.Open(0));
        EXPECT_TRUE(b.Open(0));
        toA = ParseEndpoint("127.0.0.1:" + std::to_string(a.LocalPort()), 1);
        toB = ParseEndpoint("127.0.0.1:" + std::to_string(b.LocalPort()), 1);
    }
};

// Waits briefly for loopback delivery and returns what arrived.
std::vector<Datagram> ReceiveFor(Transport& t, int ms) {
    std::vector<Datagram> all, got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        t.Receive(got);
        for (auto& d : got) all.push_back(std::move(d));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return all;
}

}  // namespace

TEST(Transport, ExchangesDatagramsOnLoopback) {
    Pair p;
    std::vector<uint8_t> hello{'X', 'J', 1, 2, 3};
    std::vector<uint8_t> big(65000, 0xAB);
    ASSERT_TRUE(p.b.Send(p.toA, hello));
    ASSERT_TRUE(p.b.Send(p.toA, big));
    auto got = ReceiveFor(p.a, 100);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].payload, hello);
    EXPECT_EQ(got[1].payload, big);
    // An IPv4 peer on a dual-stack socket shows up as plain IPv4.
    EXPECT_EQ(got[0].from.Family(), AF_INET);
    EXPECT_TRUE(got[0].from == p.toB);

    std::vector<Datagram> none;
    p.a.Close();
    EXPECT_EQ(p.a.Receive(none), 0u);
    EXPECT_FALSE(p.a.Send(p.toB, hello));
}

TEST(Transport, DatagramSizesAtTheEdges) {
    Pair p;
    // Empty datagrams are read and skipped, never handed over, and never end the drain.
    ASSERT_TRUE(p.b.Send(p.toA, {}));
    ASSERT_TRUE(p.b.Send(p.toA, {9}));
    ASSERT_TRUE(p.b.Send(p.toA, {}));
    ASSERT_TRUE(p.b.Send(p.toA, {}));
    ASSERT_TRUE(p.b.Send(p.toA, {8}));
    std::vector<Datagram> got, some;
    for (int i = 0; i < 1000 && got.size() < 2; ++i) {
        if (p.a.Receive(some) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (auto& d : some) got.push_back(std::move(d));
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].payload, std::vector<uint8_t>{9});
    EXPECT_EQ(got[1].payload, std::vector<uint8_t>{8});

    // The largest IPv4 payload arrives whole; one no socket can carry is refused and harms nothing.
    std::vector<uint8_t> largest(65507);
    for (size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(p.b.Send(p.toA, largest));
    EXPECT_FALSE(p.b.Send(p.toA, std::vector<uint8_t>(65535, 1)));
    ASSERT_TRUE(p.b.Send(p.toA, {5}));
    auto all = ReceiveFor(p.a, 60);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].payload, largest);
    EXPECT_EQ(all[1].payload, std::vector<uint8_t>{5});
}

TEST(Transport, Ipv4OnlySwitch) {
    setenv("VORN_IPV4_ONLY", "1", 1);
    Transport t;
    ASSERT_TRUE(t.Open(0));
    EXPECT_EQ(t.Family(), AF_INET);
    EXPECT_FALSE(t.Send(ParseEndpoint("[::1]:7000", 1), {1}));
    t.Close();
    for (const char* value : {"0", ""}) {
        setenv("VORN_IPV4_ONLY", value, 1);
        Transport d;
        ASSERT_TRUE(d.Open(0));
        EXPECT_EQ(d.Family(), AF_INET6) << value;
    }
    unsetenv("VORN_IPV4_ONLY");
}

TEST(Transport, ImpairmentParsing) {
    const struct { const char* text; int delay, jitter; float loss; bool enabled; } cases[] = {
        {"", 0, 0, 0.0f, false},
        {"delay=50", 50, 0, 0.0f, true},
        {"delay=12.9,jitter=5;loss=25", 12, 5, 0.25f, true},
        {"loss=150", 0, 0, 1.0f, true},
        {"loss=-3", 0, 0, 0.0f, false},
        {"delay=abc", 0, 0, 0.0f, false},
        {"jitter=-10 delay=-5", -5, -10, 0.0f, false},
        {"delay=1e30 jitter=nan", INT32_MAX, 0, 0.0f, true},
    };
    for (const auto& c : cases) {
        Impairment i = Impairment::Parse(c.text);
        EXPECT_EQ(i.delayMs, c.delay) << c.text;
        EXPECT_EQ(i.jitterMs, c.jitter) << c.text;
        EXPECT_FLOAT_EQ(i.loss, c.loss) << c.text;
        EXPECT_EQ(i.enabled, c.enabled) << c.text;
    }
}

TEST(Transport, ImpairmentDropsAndDelays) {
    {
        Pair p;
        p.a.SetImpairment(Impairment::Parse("loss=100"));
        for (int i = 0; i < 20; ++i) p.b.Send(p.toA, {uint8_t(i)});
        EXPECT_TRUE(ReceiveFor(p.a, 60).empty());
    }
    {
        Pair p;
        p.a.SetImpairment(Impairment::Parse("loss=50"));
        for (int i = 0; i < 200; ++i) p.b.Send(p.toA, {uint8_t(i)});
        size_t kept = ReceiveFor(p.a, 80).size();
        EXPECT_GT(kept, 50u);
        EXPECT_LT(kept, 150u);
    }
    {
        Pair p;
        p.a.SetImpairment(Impairment::Parse("delay=50"));
        p.b.Send(p.toA, {7});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<Datagram> got;
        auto drained = std::chrono::steady_clock::now();
        EXPECT_EQ(p.a.Receive(got), 0u);
        while (got.empty() && std::chrono::steady_clock::now() - drained < std::chrono::seconds(2)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            p.a.Receive(got);
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_GE(std::chrono::steady_clock::now() - drained, std::chrono::milliseconds(49));
    }
    {
        Pair p;
        p.a.SetImpairment(Impairment::Parse("delay=40"));
        p.b.Send(p.toA, {7});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<Datagram> got;
        p.a.Receive(got);
        p.a.Close();  // drops what is pending
        ASSERT_TRUE(p.a.Open(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(p.a.Receive(got), 0u);
    }
}

TEST(Transport, ParseEndpoint) {
    Endpoint e = ParseEndpoint("127.0.0.1:47000", 9);
    EXPECT_EQ(e.Family(), AF_INET);
    EXPECT_EQ(e.Port(), 47000);
    EXPECT_EQ(ParseEndpoint("[::1]:7000", 9).ToString(), "[::1]:7000");
    EXPECT_EQ(ParseEndpoint("[::1]", 9).ToString(), "[::1]:9");
    EXPECT_EQ(ParseEndpoint("::1", 9).ToString(), "[::1]:9");
    EXPECT_EQ(ParseEndpoint("localhost", 9).ToString(), "127.0.0.1:9");
    EXPECT_EQ(ParseEndpoint("", 9).ToString(), "127.0.0.1:9");
    EXPECT_EQ(ParseEndpoint("[::ffff:127.0.0.1]:5", 9).ToString(), "127.0.0.1:5");

    for (const char* bad : {"host:0", "host:70000", "host:-5"}) {
        try {
            ParseEndpoint(bad, 9);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& err) {
            EXPECT_STREQ(err.what(), "Port must be between 1 and 65535.") << bad;
        }
    }
    EXPECT_THROW(ParseEndpoint("host:abc", 9), std::invalid_argument);
    EXPECT_THROW(ParseEndpoint("host:99999999999", 9), std::out_of_range);
    try {
        ParseEndpoint("[::1", 9);
        ADD_FAILURE();
    } catch (const std::runtime_error& err) {
        EXPECT_STREQ(err.what(), "Unclosed '[' in address '[::1'.");
    }
    try {
        // An empty label fails inside the resolver, so no query leaves the machine.
        ParseEndpoint("no-such..host", 9);
        ADD_FAILURE();
    } catch (const std::runtime_error& err) {
        EXPECT_STREQ(err.what(), "Could not resolve server 'no-such..host'.");
    }
}

TEST(Transport, MoveTakesTheSocket) {
    Transport a;
    ASSERT_TRUE(a.Open(0));
    uint16_t port = a.LocalPort();
    Transport b(std::move(a));
    EXPECT_FALSE(a.IsOpen());
    EXPECT_TRUE(b.IsOpen());
    EXPECT_EQ(b.LocalPort(), port);
}

// What a second host on a taken port gets, from this process and from another one (a forked
// child, as a second program would be); both address families, as Open tries them.
TEST(Transport, ABoundPortIsTheHostsAlone) {
    for (const char* ipv4Only : {"", "1"}) {
        SCOPED_TRACE(std::string("VORN_IPV4_ONLY=") + ipv4Only);
        setenv("VORN_IPV4_ONLY", ipv4Only, 1);
        Transport first;
        ASSERT_TRUE(first.Open(0));
        const uint16_t port = first.LocalPort();
        ASSERT_NE(port, 0);
        for (const char* other : {"", "1"}) {
            setenv("VORN_IPV4_ONLY", other, 1);
            Transport second;
            EXPECT_FALSE(second.Open(port)) << "second host with VORN_IPV4_ONLY=" << other;
            EXPECT_FALSE(second.IsOpen());
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Transport mine;
                _exit(mine.Open(port) ? 0 : 3);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3) << "another process took the port";
        }
        // The first host still gets what is sent to its port.
        setenv("VORN_IPV4_ONLY", ipv4Only, 1);
        Transport peer;
        ASSERT_TRUE(peer.Open(0));
        const std::vector<uint8_t> hello{'X', 'J', 7};
        ASSERT_TRUE(peer.Send(ParseEndpoint("127.0.0.1:" + std::to_string(port), 1), hello));
        std::vector<Datagram> got;
        for (int i = 0; i < 500 && got.empty(); ++i) {
            first.Receive(got);
            if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].payload, hello);
        // A quick restart: the port opens again as soon as its host closed it.
        first.Close();
        Transport again;
        EXPECT_TRUE(again.Open(port));
        EXPECT_EQ(again.LocalPort(), port);
    }
    unsetenv("VORN_IPV4_ONLY");
}

TEST(Transport, LocalAddressIsDotted) {
    std::string addr = LocalAddress();
    EXPECT_FALSE(addr.empty());
    EXPECT_EQ(addr.rfind("169.254.", 0), std::string::npos);
}

// Ten thousand empty datagrams a second from one source while a peer sends sixty real ones a
// second: the receiver, draining every few milliseconds, still gets the peer's datagrams (a drain
// that stopped at each empty one read almost none of them).
TEST(TransportFlood, EmptyDatagramsDoNotStarveARealPeer) {
    Pair p;
    Vorn::Testing::SpoofFlood::Options options;
    options.senders = 1;
    options.perSecond = 10000;
    options.seconds = 3.0;
    options.maxDatagrams = 30000;
    const Endpoint toA = p.toA;
    Vorn::Testing::SpoofFlood flood(options, [&](int, size_t, Endpoint& to, std::vector<uint8_t>& payload) {
        to = toA;
        payload.clear();
    });
    size_t sent = 0, heard = 0, empty = 0;
    auto nextSend = std::chrono::steady_clock::now();
    std::vector<Datagram> got;
    while (flood.Running()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextSend) {
            p.b.Send(p.toA, {'Z', 'W', 1, static_cast<uint8_t>(sent)});
            ++sent;
            nextSend += std::chrono::microseconds(16667);
        }
        p.a.Receive(got);
        for (const Datagram& d : got) {
            if (d.payload.empty()) ++empty;
            else if (d.from == p.toB) ++heard;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 50; ++i) {
        p.a.Receive(got);
        for (const Datagram& d : got) heard += !d.payload.empty() && d.from == p.toB;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("%zu empty datagrams sent, %zu of %zu real ones heard\n", flood.sent.load(), heard, sent);
    EXPECT_GE(flood.sent.load(), options.maxDatagrams / 4);
    EXPECT_EQ(empty, 0u);
    ASSERT_GT(sent, 0u);
    // Loopback drops only when the socket's queue overflows; a busy machine may lose a few.
    EXPECT_GE(heard * 10, sent * 8);
}
