// The room client against a relay of the test's own on loopback, with a clock the test steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "Engine/Online/RelayDatagram.h"
#include "Engine/Online/RoomCode.h"
#include "Engine/Testing/SpoofFlood.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Online/RoomClient.h"

namespace Relay = Vorn::Net::Relay;
using Ferrant::RoomClient;
using Ferrant::RoomMessage;
using Vorn::Net::Datagram;
using Vorn::Net::Endpoint;

namespace {

// A relay socket on loopback that records what reaches it.
struct FakeRelay {
    Vorn::Net::Transport socket;
    FakeRelay() { EXPECT_TRUE(socket.Bind(AF_INET, 0)); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(socket.LocalPort()); }
    // What has arrived: by default it waits (within a ceiling) for the first datagram and then
    // for a quiet spell, as a busy machine may deliver loopback datagrams late; with a wait in
    // milliseconds, everything that arrives within it.
    std::vector<Datagram> Take(int waitMs = -1) {
        std::vector<Datagram> got;
        const auto start = std::chrono::steady_clock::now();
        const auto ceiling = start + (waitMs < 0 ? std::chrono::milliseconds(30000) : std::chrono::milliseconds(waitMs));
        auto quietSince = start;
        for (;;) {
            std::vector<Datagram> some;
            socket.Receive(some);
            got.insert(got.end(), some.begin(), some.end());
            const auto now = std::chrono::steady_clock::now();
            if (!some.empty()) quietSince = now;
            if (now > ceiling) return got;
            if (waitMs < 0 && !got.empty() && now - quietSince > std::chrono::milliseconds(100)) return got;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    int Count(const std::vector<Datagram>& got, uint8_t type) {
        int n = 0;
        for (const Datagram& d : got) n += d.payload.size() >= 3 && d.payload[2] == type;
        return n;
    }
};

Endpoint Loopback(uint16_t port) { return Vorn::Net::ParseEndpoint("127.0.0.1:" + std::to_string(port), 1); }

struct Stepped {
    double now = 0;
    RoomClient client;
    Stepped() {
        client.clock = [this] { return now; };
    }
    // Polls a few times at the given time, letting datagrams in flight arrive on a busy machine;
    // the timers send nothing twice at one time.
    std::vector<RoomMessage> PollAt(double t) {
        now = t;
        std::vector<RoomMessage> all, inbox;
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            client.Poll(inbox);
            all.insert(all.end(), inbox.begin(), inbox.end());
        }
        return all;
    }
    // Polls at the given time until the condition holds: a busy machine may hand a loopback
    // datagram to the socket well after it was sent. False after a generous ceiling.
    // The messages of those polls are kept in `received`. `again` (when given) sends the awaited
    // datagram once more every 200 ms: on a machine full of other tests' floods a loopback
    // datagram can be dropped, and a state change it causes does not mind a repeat.
    template <class Condition>
    bool PollUntil(double t, Condition done, const std::function<void()>& again = nullptr) {
        now = t;
        received.clear();
        std::vector<RoomMessage> inbox;
        const auto start = std::chrono::steady_clock::now();
        const auto ceiling = start + std::chrono::seconds(30);
        auto resend = start + std::chrono::milliseconds(200);
        while (!done()) {
            const auto clock = std::chrono::steady_clock::now();
            if (clock > ceiling) return false;
            if (again && clock > resend) {
                again();
                resend = clock + std::chrono::milliseconds(200);
            }
            client.Poll(inbox);
            received.insert(received.end(), inbox.begin(), inbox.end());
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::vector<RoomMessage> received;
};

uint32_t Loopback4() { return 0x7F000001; }

// What reaches the sockets and passes the filter: waits (within a ceiling) until at least
// `atLeast` have come, then takes what follows until they have been quiet for a while. A count
// above the truth cannot come of a slow machine, so "at most" checks stay exact; "at least" ones
// wait for what they count.
template <class Keep>
std::vector<Datagram> ReceiveAll(const std::vector<Vorn::Net::Transport*>& sockets, size_t atLeast, Keep keep) {
    std::vector<Datagram> got;
    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto quietSince = std::chrono::steady_clock::now();
    for (;;) {
        bool any = false;
        for (Vorn::Net::Transport* t : sockets) {
            std::vector<Datagram> some;
            t->Receive(some);
            for (Datagram& d : some)
                if (keep(d)) got.push_back(std::move(d)), any = true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (any) quietSince = now;
        if (got.size() < atLeast ? now > ceiling : now - quietSince > std::chrono::milliseconds(100)) return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<Datagram> ReceiveAll(const std::vector<Vorn::Net::Transport*>& sockets, size_t atLeast) {
    return ReceiveAll(sockets, atLeast, [](const Datagram&) { return true; });
}

}  // namespace

TEST(RoomClient, HostRegistersUntilItHasARoomThenKeepsItAlive) {
    FakeRelay relay;
    Stepped host;
    ASSERT_TRUE(host.client.OpenSocket(0, relay.Address()));
    EXPECT_EQ(host.client.StateName(), "registering");
    host.PollAt(0.0);
    host.PollAt(0.5);
    EXPECT_EQ(relay.Count(relay.Take(), Relay::kRegister), 1);
    host.PollAt(1.0);
    auto got = relay.Take();
    ASSERT_EQ(relay.Count(got, Relay::kRegister), 1);
    const Endpoint hostAt = got[0].from;

    const uint32_t code = 123456;
    relay.socket.Send(hostAt, Relay::Registered(code));
    EXPECT_TRUE(host.PollUntil(1.2, [&] { return host.client.StateName() == "hosting"; },
                               [&] { relay.socket.Send(hostAt, Relay::Registered(code)); }))
        << host.client.StateName();
    EXPECT_EQ(host.client.roomCode, Vorn::Net::RoomCode::Encode(code));
    host.PollAt(5.0);
    host.PollAt(21.3);
    got = relay.Take();
    EXPECT_EQ(relay.Count(got, Relay::kRegister), 0);
    ASSERT_EQ(relay.Count(got, Relay::kKeepAlive), 1);
    EXPECT_EQ(Relay::Read(got[0].payload.data(), got[0].payload.size()).code, code);

    // The room is lost: the next poll registers again.
    relay.socket.Send(hostAt, Relay::Denied(2));
    EXPECT_TRUE(host.PollUntil(22.0, [&] { return host.client.StateName() == "registering"; },
                               [&] { relay.socket.Send(hostAt, Relay::Denied(2)); }))
        << host.client.StateName();
    EXPECT_EQ(host.client.roomCode, "");
    host.PollAt(22.1);
    EXPECT_EQ(relay.Count(relay.Take(), Relay::kRegister), 1);
}

TEST(RoomClient, GuestResolvesEveryEightTenthsAndGivesUpAtTenSeconds) {
    FakeRelay relay;
    Stepped guest;
    ASSERT_TRUE(guest.client.Start("abc-de-f", relay.Address()));
    EXPECT_EQ(guest.client.StateName(), "resolving");
    EXPECT_EQ(guest.client.roomCode, "ABCDEF");
    int resolves = 0;
    for (double t : {0.0, 0.4, 0.8, 1.2, 1.6}) {
        guest.PollAt(t);
        resolves += relay.Count(relay.Take(20), Relay::kResolve);
    }
    // Those sent last may still be on their way.
    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (resolves < 3 && std::chrono::steady_clock::now() < ceiling)
        resolves += relay.Count(relay.Take(20), Relay::kResolve);
    resolves += relay.Count(relay.Take(100), Relay::kResolve);
    EXPECT_EQ(resolves, 3);
    guest.PollAt(9.9);
    EXPECT_EQ(guest.client.StateName(), "resolving");
    guest.PollAt(10.0);
    EXPECT_EQ(guest.client.StateName(), "failed");
    EXPECT_EQ(guest.client.error, "Could not reach room server (rooms.vorn.invalid:47100).");
}

TEST(RoomClient, FoundPeersPunchThenTalkDirectlyOrThroughTheRelay) {
    FakeRelay relay;
    Stepped host, guest;
    ASSERT_TRUE(host.client.OpenSocket(0, relay.Address()));
    ASSERT_TRUE(guest.client.Start("ABCDEF", relay.Address()));
    const uint16_t hostPort = host.client.localPort, guestPort = guest.client.localPort;
    host.PollAt(0);
    guest.PollAt(0);
    relay.Take();

    // The relay tells each side about the other; the host greets its pending guest.
    relay.socket.Send(Loopback(hostPort), Relay::Found(1, Loopback4(), guestPort));
    relay.socket.Send(Loopback(guestPort), Relay::Found(1, Loopback4(), hostPort));
    ASSERT_TRUE(host.PollUntil(0.1, [&] { return host.client.pendingPeers.size() == 1; }));
    ASSERT_TRUE(guest.PollUntil(0.1, [&] { return guest.client.StateName() == "ready"; }, [&] {
        if (guest.client.StateName() == "resolving")
            relay.socket.Send(Loopback(guestPort), Relay::Found(1, Loopback4(), hostPort));
    }))
        << "the host's hello arrived directly: " << guest.client.StateName();
    EXPECT_FALSE(guest.client.peers.at(0).relayed);

    // The guest's first packet makes it a direct peer of the host and ends the pending entry.
    guest.client.SendTo(guest.client.peers[0].endpoint, false, {'Z', 'W', 1, 'h', 'i'});
    ASSERT_TRUE(host.PollUntil(0.2, [&] { return !host.received.empty(); }));
    const std::vector<RoomMessage> inbox = host.received;
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0].bytes, "hi");
    EXPECT_FALSE(inbox[0].relayed);
    ASSERT_EQ(host.client.peers.size(), 1u);
    EXPECT_EQ(host.client.peers[0].id, 1);
    EXPECT_TRUE(host.client.pendingPeers.empty());
}

TEST(RoomClient, PendingGuestsGetHellosEveryThirtyFiveHundredthsForEightSeconds) {
    FakeRelay relay;
    Stepped host;
    Vorn::Net::Transport silent;  // a guest that never answers
    ASSERT_TRUE(silent.Bind(AF_INET, 0));
    ASSERT_TRUE(host.client.OpenSocket(0, relay.Address()));
    relay.socket.Send(Loopback(host.client.localPort), Relay::Found(1, Loopback4(), silent.LocalPort()));
    ASSERT_TRUE(host.PollUntil(1.0, [&] { return host.client.pendingPeers.size() == 1; }));
    for (double t : {1.2, 1.4, 1.5, 7.0, 8.9}) host.PollAt(t);
    const uint16_t hostPort = host.client.localPort;
    const std::vector<Datagram> got =
        ReceiveAll({&silent}, 4, [&](const Datagram& d) { return d.from.Port() == hostPort; });
    EXPECT_EQ(got.size(), 4u);  // 1.0, 1.4, 7.0, 8.9
    host.PollAt(9.0);
    EXPECT_TRUE(host.client.pendingPeers.empty());
}

TEST(RoomClient, GuestWithoutADirectAnswerGoesThroughTheRelayAfterThreePointTwoSeconds) {
    FakeRelay relay;
    Stepped guest;
    Vorn::Net::Transport silentHost;
    ASSERT_TRUE(silentHost.Bind(AF_INET, 0));
    ASSERT_TRUE(guest.client.Start("ABCDEF", relay.Address()));
    relay.socket.Send(Loopback(guest.client.localPort), Relay::Found(1, Loopback4(), silentHost.LocalPort()));
    ASSERT_TRUE(guest.PollUntil(1.0, [&] { return guest.client.StateName() == "punching"; }, [&] {
        relay.socket.Send(Loopback(guest.client.localPort), Relay::Found(1, Loopback4(), silentHost.LocalPort()));
    }))
        << guest.client.StateName();
    guest.PollAt(4.1);
    EXPECT_EQ(guest.client.StateName(), "punching");
    guest.PollAt(4.25);
    EXPECT_EQ(guest.client.StateName(), "ready");
    EXPECT_TRUE(guest.client.peers.at(0).relayed);

    // Data to a relayed host goes as a forward; the relay's delivery comes back as data.
    guest.client.SendTo(guest.client.peers[0].endpoint, true, {'Z', 'W', 1, 'h', 'i'});
    auto got = relay.Take();
    ASSERT_EQ(relay.Count(got, Relay::kForward), 1);
    const Datagram& sent = *std::find_if(got.begin(), got.end(), [](const Datagram& d) { return d.payload[2] == 4; });
    const Relay::Message forward = Relay::Read(sent.payload.data(), sent.payload.size());
    EXPECT_EQ(forward.address, Loopback4());
    EXPECT_EQ(forward.port, silentHost.LocalPort());
    EXPECT_EQ(std::string(forward.payload.begin(), forward.payload.end()), "ZW\1hi");
    relay.socket.Send(Loopback(guest.client.localPort),
                      Relay::Delivered(Loopback4(), silentHost.LocalPort(), {'Z', 'W', 1, 'y', 'o'}));
    ASSERT_TRUE(guest.PollUntil(4.5, [&] { return !guest.received.empty(); }));
    const std::vector<RoomMessage> inbox = guest.received;
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0].bytes, "yo");
    EXPECT_TRUE(inbox[0].relayed);
}

TEST(RoomClient, ForcedRelaySendsEverythingAsForwards) {
    setenv("VORN_NET_RELAY", "1", 1);
    FakeRelay relay;
    Stepped guest;
    ASSERT_TRUE(guest.client.Start("ABCDEF", relay.Address()));
    unsetenv("VORN_NET_RELAY");
    EXPECT_TRUE(guest.client.relayForced);
    relay.socket.Send(Loopback(guest.client.localPort), Relay::Found(1, Loopback4(), 5000));
    EXPECT_TRUE(guest.PollUntil(0.5, [&] { return guest.client.StateName() == "ready"; },
                                [&] { relay.socket.Send(Loopback(guest.client.localPort), Relay::Found(1, Loopback4(), 5000)); }))
        << guest.client.StateName();
    EXPECT_TRUE(guest.client.peers.at(0).relayed);
}

TEST(RoomClient, DenialsAndRelayLookalikes) {
    const struct {
        std::vector<uint8_t> datagram;
        const char* error;
    } cases[] = {
        {Relay::Denied(2), "Room code expired."},
        {Relay::Denied(1), "Room is full."},
        {Relay::Denied(7), "Room code not found."},
        {{'X', 'J', 'd'}, "Room code not found."},
    };
    for (const auto& c : cases) {
        FakeRelay relay;
        Stepped guest;
        ASSERT_TRUE(guest.client.Start("ABCDEF", relay.Address()));
        relay.socket.Send(Loopback(guest.client.localPort), c.datagram);
        EXPECT_TRUE(guest.PollUntil(0.1, [&] { return guest.client.StateName() == "failed"; },
                                    [&] { relay.socket.Send(Loopback(guest.client.localPort), c.datagram); }))
            << guest.client.StateName();
        EXPECT_EQ(guest.client.error, c.error);
    }
    // "XJ" from anyone but the relay is dropped.
    FakeRelay relay, stranger;
    Stepped guest;
    ASSERT_TRUE(guest.client.Start("ABCDEF", relay.Address()));
    stranger.socket.Send(Loopback(guest.client.localPort), Relay::Found(1, Loopback4(), 5000));
    guest.PollAt(0.1);
    EXPECT_EQ(guest.client.StateName(), "resolving");
    EXPECT_TRUE(guest.client.peers.empty());
}

TEST(RoomClient, JoinTexts) {
    const struct {
        std::string text, relay, state, code, error;
    } cases[] = {
        {"ab-cd-ef", "127.0.0.1:9", "resolving", "ABCDEF", ""},
        {"ABCDEF", "", "failed", "", "No room-code server configured."},
        {"localhost", "", "ready", "", ""},
        {"", "", "ready", "", ""},
        {"ABCDEI", "", "failed", "", "Invalid room code or address: Could not resolve server 'ABCDEI'."},
        {"127.0.0.1:0", "", "failed", "", "Invalid room code or address: Port must be between 1 and 65535."},
        {"[::1", "", "failed", "", "Invalid room code or address: Unclosed '[' in address '[::1'."},
    };
    for (const auto& c : cases) {
        RoomClient client;
        client.Start(c.text, c.relay);
        EXPECT_EQ(client.StateName(), c.state) << c.text;
        EXPECT_EQ(client.roomCode, c.code) << c.text;
        EXPECT_EQ(client.error, c.error) << c.text;
    }
    RoomClient client;
    ASSERT_TRUE(client.Start("localhost", ""));
    EXPECT_EQ(client.peers.at(0).endpoint.ToString(), "127.0.0.1:47000");
}

TEST(RoomClient, RelayAddressComesFromNetworkCfg) {
    Vorn::Testing::TempDir dir("ferrant-net");
    EXPECT_EQ(Ferrant::RelayAddress(dir.Path()), "rooms.vorn.invalid:47100");
    Vorn::Testing::WriteBytes(dir / "network.cfg", "# vornet=1.2.3.4\nvornet=\r\n  \tvornet=10.0.0.5:9000  \r\nvornet=x\n");
    EXPECT_EQ(Ferrant::RelayAddress(dir.Path()), "10.0.0.5:9000");
    Vorn::Testing::WriteBytes(dir / "network.cfg", "other=1\n");
    EXPECT_EQ(Ferrant::RelayAddress(dir.Path()), "rooms.vorn.invalid:47100");
    for (const char* value : {"0", ""}) {
        setenv("VORN_NET_RELAY", value, 1);
        EXPECT_FALSE(Ferrant::RelayForcedByEnvironment()) << value;
    }
    setenv("VORN_NET_RELAY", "00", 1);
    EXPECT_TRUE(Ferrant::RelayForcedByEnvironment());
    unsetenv("VORN_NET_RELAY");
}

TEST(RoomClient, AFloodOfNewSendersTakesNoSeatAndTheListsStayBounded) {
    FakeRelay relay;
    Stepped host;
    ASSERT_TRUE(host.client.OpenSocket(0, relay.Address()));
    std::vector<std::unique_ptr<Vorn::Net::Transport>> senders;
    for (int i = 0; i < 40; ++i) {
        senders.push_back(std::make_unique<Vorn::Net::Transport>());
        ASSERT_TRUE(senders.back()->Bind(AF_INET, 0));
        senders.back()->Send(Loopback(host.client.localPort), {'Z', 'W', 2});
        relay.socket.Send(Loopback(host.client.localPort), Relay::Found(1, Loopback4(), uint16_t(6000 + i)));
    }
    // Until the last sender's hello and the last announcement have been read.
    const Endpoint lastSender = Loopback(senders.back()->LocalPort());
    ASSERT_TRUE(host.PollUntil(0.1, [&] {
        const auto& pending = host.client.pendingPeers;
        return host.client.unheard.Find(lastSender) &&
               std::any_of(pending.begin(), pending.end(), [](const auto& p) { return p.endpoint.Port() == 6039; });
    }));
    EXPECT_TRUE(host.client.peers.empty());
    // All forty share 127.0.0.1: a few per address are kept, the newest.
    EXPECT_EQ(host.client.unheard.Size(), Ferrant::kUnheardPerAddress);
    EXPECT_EQ(host.client.pendingPeers.size(), Ferrant::kMaxPendingPeers);
}

TEST(RoomClient, AGuestIsSeatedOnceItSendsTheHostsTokenBack) {
    Stepped host, guest;
    ASSERT_TRUE(host.client.OpenSocket(0, ""));
    ASSERT_TRUE(guest.client.Start("127.0.0.1:" + std::to_string(host.client.localPort), ""));
    for (double t = 0; t < 1.0 && host.client.peers.empty(); t += 0.1) {
        guest.PollAt(t);
        host.PollAt(t);
    }
    ASSERT_EQ(host.client.peers.size(), 1u);
    EXPECT_TRUE(host.client.peers[0].proven);
    EXPECT_EQ(host.client.peers[0].endpoint.Port(), guest.client.localPort);
    EXPECT_EQ(host.client.unheard.Size(), 0u);

    // A sender of a short hello draws nothing; a token it never saw seats nobody.
    Vorn::Net::Transport stranger;
    ASSERT_TRUE(stranger.Bind(AF_INET, 0));
    stranger.Send(Loopback(host.client.localPort), {'Z', 'W', 2});
    stranger.Send(Loopback(host.client.localPort), {'Z', 'W', 3, 1, 2, 3, 4, 5, 6, 7, 8});
    host.PollAt(1.1);
    const uint16_t hostPort = host.client.localPort;
    const std::vector<Datagram> got =
        ReceiveAll({&stranger}, 1, [&](const Datagram& d) { return d.from.Port() == hostPort; });
    EXPECT_EQ(got.size(), 1u) << "one token hello, for the datagram as long as it";
    EXPECT_EQ(host.client.peers.size(), 1u);
}

TEST(RoomClient, OlderGuestsThatNeverAnswerGetAFewSeatsOnDataAlone) {
    Stepped host;
    ASSERT_TRUE(host.client.OpenSocket(0, ""));
    std::vector<std::unique_ptr<Vorn::Net::Transport>> older;
    for (size_t i = 0; i < Ferrant::kMaxUnprovenPeers + 2; ++i) {
        older.push_back(std::make_unique<Vorn::Net::Transport>());
        ASSERT_TRUE(older.back()->Bind(AF_INET, 0));
    }
    // Spread over two polls: a few per address wait at once.
    for (size_t i = 0; i < older.size(); ++i) {
        older[i]->Send(Loopback(host.client.localPort), {'Z', 'W', 1, 'h', 'i'});
        if (i % 2) host.PollAt(0.1 * double(i));
    }
    // Until every one of them has been heard: seated, or waiting in the unheard list.
    auto heard = [&](const Vorn::Net::Transport& t) {
        const Endpoint at = Loopback(t.LocalPort());
        for (const Ferrant::RoomPeer& p : host.client.peers)
            if (p.endpoint.Port() == at.Port()) return true;
        return host.client.unheard.Find(at) != nullptr;
    };
    ASSERT_TRUE(host.PollUntil(1.0, [&] {
        return std::all_of(older.begin(), older.end(), [&](const auto& t) { return heard(*t); });
    }));
    ASSERT_EQ(host.client.peers.size(), Ferrant::kMaxUnprovenPeers);
    for (const Ferrant::RoomPeer& p : host.client.peers) EXPECT_FALSE(p.proven);
    // What goes to them is budgeted: a burst beyond it is dropped, not sent.
    const std::vector<uint8_t> big(7603, 'x');
    for (int i = 0; i < 20; ++i) host.client.SendTo(host.client.peers[0].endpoint, false, big);
    // Only the burst counts: a stray datagram of another test may reach a reused port.
    std::vector<Vorn::Net::Transport*> sockets;
    for (auto& t : older) sockets.push_back(t.get());
    const uint16_t hostPort = host.client.localPort;
    const std::vector<Datagram> got = ReceiveAll(sockets, 1, [&](const Datagram& d) {
        return d.from.Port() == hostPort && d.payload.size() == big.size();
    });
    EXPECT_GE(got.size(), 1u);
    EXPECT_LE(got.size(), 3u);
    // Silent for ten seconds, they give their seats up.
    host.PollAt(11.5);
    EXPECT_TRUE(host.client.peers.empty());
}

namespace {

const Ferrant::RoomPeer* PeerAt(const RoomClient& host, uint16_t port) {
    for (const Ferrant::RoomPeer& p : host.peers)
        if (p.endpoint.Port() == port && p.proven) return &p;
    return nullptr;
}

}  // namespace

// Hellos, long hellos and data from 400 loopback addresses, 5000 a second for 20 s, on the real
// clock: the guests of this build are seated and stay, the flood holds at most the few seats
// older guests may take on data alone, and it draws back less than it sends.
TEST(RoomClientFlood, SpoofedSendersTakeNoSeatFromRealGuests) {
    RoomClient host, first, second;
    ASSERT_TRUE(host.OpenSocket(0, ""));
    const Endpoint hostAt = Loopback(host.localPort);
    const std::string address = "127.0.0.1:" + std::to_string(host.localPort);
    std::vector<RoomMessage> inbox;
    double lastPing = 0;
    auto frame = [&](std::initializer_list<RoomClient*> guests) {
        host.Poll(inbox);
        // The host pings every peer twice a second, as the smoke script does.
        if (host.Now() - lastPing >= 0.5) {
            for (const Ferrant::RoomPeer& p : host.peers) host.SendTo(p.endpoint, p.relayed, {'Z', 'W', 1, 'p', 'i', 'n', 'g'});
            lastPing = host.Now();
        }
        for (RoomClient* g : guests) g->Poll(inbox);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    ASSERT_TRUE(first.Start(address, ""));
    for (int i = 0; i < 3000 && !PeerAt(host, first.localPort); ++i) frame({&first});
    ASSERT_TRUE(PeerAt(host, first.localPort));
    const int firstId = PeerAt(host, first.localPort)->id;

    const size_t residentBefore = Vorn::Testing::ResidentBytes();
    size_t residentPeak = residentBefore, unheardPeak = 0, unprovenPeak = 0;
    Vorn::Testing::SpoofFlood flood({}, [&](int, size_t n, Endpoint& to, std::vector<uint8_t>& payload) {
        to = hostAt;
        switch ((n / 400) % 3) {
        case 0: payload = {'Z', 'W', 2}; break;
        case 1: payload = {'Z', 'W', 2, 0, 0, 0, 0, 0, 0, 0, 0}; break;
        default: payload = {'Z', 'W', 1, 's', 'p', 'o', 'o', 'f', '!', '!', '!'}; break;
        }
    });
    const double floodStart = host.Now();
    double askedAt = -1, seatedAt = -1;
    int frames = 0;
    while (flood.Running()) {
        frame({&first, &second});
        const double t = host.Now();
        if (askedAt < 0 && t - floodStart >= 3.0) {
            ASSERT_TRUE(second.Start(address, ""));
            askedAt = host.Now();
        }
        if (askedAt >= 0 && seatedAt < 0 && PeerAt(host, second.localPort)) seatedAt = t;
        const Ferrant::RoomPeer* a = PeerAt(host, first.localPort);
        ASSERT_TRUE(a && a->id == firstId) << "the first guest dropped";
        unheardPeak = std::max(unheardPeak, host.unheard.Size());
        unprovenPeak = std::max<size_t>(
            unprovenPeak, size_t(std::count_if(host.peers.begin(), host.peers.end(), [](const auto& p) { return !p.proven; })));
        if (++frames % 50 == 0) residentPeak = std::max(residentPeak, Vorn::Testing::ResidentBytes());
    }
    residentPeak = std::max(residentPeak, Vorn::Testing::ResidentBytes());
    const size_t drawn = host.helloLimit.SentBytes() + host.unprovenLimit.SentBytes();
    std::printf("%zu spoofed datagrams (%zu bytes), %zu bytes sent to them; second guest seated after %.2f s; "
                "unheard peak %zu, unproven peak %zu, resident growth %.1f MiB\n",
                flood.sent.load(), flood.sentBytes.load(), drawn, seatedAt - askedAt, unheardPeak, unprovenPeak,
                double(residentPeak - std::min(residentPeak, residentBefore)) / (1024 * 1024));
    EXPECT_GE(flood.sent.load(), Vorn::Testing::SpoofFlood::Options{}.maxDatagrams / 2);
    ASSERT_GE(seatedAt, 0) << "the second guest was never seated";
    EXPECT_LT(seatedAt - askedAt, 12.0);  // generous for a loaded machine; the time is printed
    EXPECT_LE(unheardPeak, Ferrant::kMaxUnheard);
    EXPECT_LE(unprovenPeak, Ferrant::kMaxUnprovenPeers);
    EXPECT_LT(residentPeak - std::min(residentPeak, residentBefore), size_t(32) * 1024 * 1024);
    EXPECT_LT(drawn, flood.sentBytes.load());
    EXPECT_LT(flood.answerBytes.load(), flood.sentBytes.load());
}

// Empty datagrams, 10,000 a second from one source, at a host a guest then joins on the real
// clock: the guest is seated while the flood still runs (a drain that stopped at every empty
// datagram heard its greetings only now and then, and seated it after some 13 s).
TEST(RoomClientFlood, EmptyDatagramsDoNotKeepAGuestOut) {
    RoomClient host, guest;
    ASSERT_TRUE(host.OpenSocket(0, ""));
    const Endpoint hostAt = Loopback(host.localPort);
    Vorn::Testing::SpoofFlood::Options options;
    options.senders = 1;
    options.perSecond = 10000;
    options.seconds = 8.0;
    options.maxDatagrams = 80000;
    Vorn::Testing::SpoofFlood flood(options, [&](int, size_t, Endpoint& to, std::vector<uint8_t>& payload) {
        to = hostAt;
        payload.clear();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(guest.Start("127.0.0.1:" + std::to_string(host.localPort), ""));
    const double askedAt = host.Now();
    double seatedAt = -1;
    std::vector<RoomMessage> inbox;
    while (flood.Running() && seatedAt < 0) {
        host.Poll(inbox);
        guest.Poll(inbox);
        if (PeerAt(host, guest.localPort)) seatedAt = host.Now();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    std::printf("guest seated after %.2f s of the flood\n", seatedAt - askedAt);
    ASSERT_GE(seatedAt, 0) << "the guest was not seated while the flood ran";
}

// A late guest at a full room hears so within a second or two instead of waiting in silence; a
// "full" packet that does not carry its greeting's nonce, whoever sent it, changes nothing, and
// the reply is never longer than the greeting it answers.
TEST(RoomClient, AFullRoomTellsALateGuestSo) {
    Stepped host, guest;
    ASSERT_TRUE(host.client.OpenSocket(0, ""));
    for (size_t i = 0; i < Ferrant::kMaxPeers; ++i)
        ASSERT_TRUE(host.client.FindOrAddPeer(Ferrant::Ipv4Endpoint(0x7F000002 + uint32_t(i), 5000), false, 0));
    ASSERT_TRUE(guest.client.Start("127.0.0.1:" + std::to_string(host.client.localPort), ""));
    const Endpoint hostAt = Loopback(host.client.localPort);

    // Forged "full" packets from the host's address: one with no nonce, one with another nonce.
    std::vector<RoomMessage> inbox;
    const uint64_t wrong = guest.client.greetNonce ^ 0xFF;
    std::vector<uint8_t> forged = {'Z', 'W', Ferrant::kPacketFull};
    guest.client.HandleDatagram(hostAt, forged.data(), forged.size(), 0, inbox);
    for (size_t i = 0; i < Ferrant::kTokenBytes; ++i) forged.push_back(uint8_t(wrong >> (8 * i)));
    guest.client.HandleDatagram(hostAt, forged.data(), forged.size(), 0, inbox);
    EXPECT_EQ(guest.client.state, RoomClient::kReady);

    const size_t drawnBefore = host.client.helloLimit.SentBytes();
    for (double t = 0; t < 3.0 && guest.client.state != RoomClient::kFailed; t += 0.25) {
        guest.PollAt(t);
        host.PollAt(t);
    }
    EXPECT_EQ(guest.client.state, RoomClient::kFailed);
    EXPECT_EQ(guest.client.error, "Room is full.");
    EXPECT_EQ(host.client.peers.size(), Ferrant::kMaxPeers);
    EXPECT_GT(host.client.helloLimit.SentBytes(), drawnBefore);

    // A sender whose datagram is shorter than the reply draws nothing.
    Vorn::Net::Transport stranger;
    ASSERT_TRUE(stranger.Bind(AF_INET, 0));
    stranger.Send(hostAt, {'Z', 'W', 2});
    host.PollAt(4.0);
    std::vector<Datagram> got;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stranger.Receive(got);
    EXPECT_TRUE(got.empty());
}
