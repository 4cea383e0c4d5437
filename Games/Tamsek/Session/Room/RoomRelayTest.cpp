// Rooms found by code through a loopback relay.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "Engine/Online/RelayDatagram.h"
#include "Engine/Online/RoomCode.h"
#include "Engine/Testing/TestRelay.h"
#include "Games/Tamsek/Session/Room/RoomClient.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"
#include "Games/Tamsek/Session/Room/RoomTestSupport.h"

using namespace Tamsek;
namespace Relay = Vorn::Net::Relay;

namespace {

const std::string kShift = "shifts/endless.lua";

using Testing::Arrived;

// Waits (up to a limit a busy machine stays well inside) until `done` holds.
template <class F>
bool WaitFor(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct Relayed : ::testing::Test {
    Vorn::Testing::TestRelay relay;  // on a free port
    Vorn::Net::Endpoint relayAt = Vorn::Net::ParseEndpoint(relay.Address(), 1);
    std::unique_ptr<Sim> hostSim = Testing::FreshKitchen("endless", 4, 7);
    std::unique_ptr<Sim> clientSim = Testing::FreshKitchen("endless", 4, 1);
    RoomHost host;
    RoomClient client;
    double now = 50;

    void SetUp() override {
        hostSim->chefs[0].active = 1;
        ASSERT_TRUE(host.Open(0));
        host.UseRelay(relayAt, now);
        client.netId = 77;
        client.name = "Guest";
    }

    void Step(bool withClient = true, double dt = 0.1) {
        host.Tick(*hostSim, kShift, 1, now);
        if (withClient) {
            client.Tick(clientSim.get(), now);
            if (client.pendingShift) client.ApplySnapshot(*clientSim);
        }
        now += dt;
    }

    // Waits a little while for a datagram to reach the host or the client (the relay answers from
    // its own thread), so that a late one costs real time rather than steps of the clock.
    void Deliver(bool withClient = true) {
        if (withClient) Arrived({&host.transport, &client.transport}, std::chrono::milliseconds(100));
        else Arrived(host.transport, std::chrono::milliseconds(100));
    }

    uint32_t OpenRoom() {
        for (int i = 0; i < 30 && host.relay.roomId == 0; ++i) {
            const double lastRequest = host.relay.lastRequest;
            Step(false);
            // A request went out on this step: the relay's answer comes before the next.
            if (host.relay.roomId == 0 && host.relay.lastRequest != lastRequest) Arrived(host.transport);
        }
        return host.relay.roomId;
    }

    // Joined on the client and seated on the host (the RunAck may still be on its way).
    bool JoinUntil(double seconds) {
        const double end = now + seconds;
        auto done = [&] { return (client.joined && !host.peers.empty()) || client.ended; };
        while (now < end && !done()) {
            Step();
            if (!done()) Deliver();
        }
        return client.joined;
    }
};

}  // namespace

TEST_F(Relayed, HostGetsACodeAndAJoinGoesDirect) {
    const uint32_t room = OpenRoom();
    ASSERT_NE(room, 0u);
    const std::string code = Vorn::Net::RoomCode::Encode(room);
    EXPECT_EQ(code.size(), 6u);
    uint32_t typed = 0;
    ASSERT_TRUE(Vorn::Net::RoomCode::Decode(code.substr(0, 3) + "-" + code.substr(3), typed));

    ASSERT_TRUE(client.JoinByCode(relayAt, typed));
    ASSERT_TRUE(JoinUntil(5)) << client.status;
    EXPECT_FALSE(client.relayed);
    EXPECT_EQ(client.joinMode, 2);
    ASSERT_EQ(host.peers.size(), 1u);
    EXPECT_FALSE(host.peers[0].relayed);
    EXPECT_TRUE(host.punches.empty());  // the client became a peer
    EXPECT_EQ(relay.forwarded.load(), 0);
}

TEST_F(Relayed, FoundStartsPunchesEveryFourTenthsUntilTenSeconds) {
    const uint32_t room = OpenRoom();
    ASSERT_NE(room, 0u);
    Vorn::Net::Transport guest;
    ASSERT_TRUE(guest.Open(0));
    guest.Send(relayAt, Relay::Resolve(room));
    std::vector<double> punches;
    double found = -1;
    for (int i = 0, waits = 0; i < 130; ++i) {
        // A punch is sent on the tick that moves the punch's next send on (or that adds it).
        const double nextSend = host.punches.empty() ? -1 : host.punches[0].nextSend;
        host.Tick(*hostSim, kShift, 1, now);
        if (found < 0 && !host.punches.empty()) found = now;
        const bool punched = !host.punches.empty() && host.punches[0].nextSend != nextSend;
        if (punched) Arrived(guest);
        std::vector<Vorn::Net::Datagram> got;
        guest.Receive(got);
        for (const auto& d : got)
            if (Wire::TypeOf(d.payload) == uint8_t(Wire::PacketType::Punch)) punches.push_back(now);
        // Until the relay's answer to the guest's request reaches the host (from the relay's own
        // thread), the clock stands still.
        if (found < 0 && waits++ < 100) {
            Arrived(host.transport, std::chrono::milliseconds(100));
            --i;
            continue;
        }
        now += 0.1;
    }
    ASSERT_GE(found, 0);
    ASSERT_GE(punches.size(), 3u);
    EXPECT_NEAR(punches[0] - found, 0.0, 1e-6);
    EXPECT_NEAR(punches[1] - found, 0.4, 0.11);  // ticks come every 0.1 s
    EXPECT_NEAR(punches[2] - found, 0.8, 0.21);
    EXPECT_LT(punches.back() - found, 10.0);
    EXPECT_GE(punches.back() - found, 9.4);
    EXPECT_TRUE(host.punches.empty());
}

TEST_F(Relayed, ForceRelayCarriesEverythingThroughTheRelay) {
    const uint32_t room = OpenRoom();
    ASSERT_NE(room, 0u);
    client.forceRelay = true;
    ASSERT_TRUE(client.JoinByCode(relayAt, room));
    EXPECT_TRUE(client.relayed);
    ASSERT_TRUE(JoinUntil(5)) << client.status;
    EXPECT_TRUE(client.relayed);
    EXPECT_EQ(client.joinMode, 0);
    ASSERT_EQ(host.peers.size(), 1u);
    EXPECT_TRUE(host.peers[0].relayed);
    // The RunAck comes back through the relay's own thread, which a loaded machine may hold up
    // past one step; the clock stands still meanwhile.
    Step();
    for (int i = 0; i < 200 && !host.peers[0].confirmed; ++i) {
        Deliver();
        Step(true, 0.0);
    }
    ASSERT_TRUE(host.peers[0].confirmed);
    // The relay counts a datagram after it has sent it on: its count may trail the host.
    EXPECT_TRUE(WaitFor([&] { return relay.forwarded.load() >= 3; }));  // Hello, Welcome, RunAck
    const int before = relay.forwarded.load();

    // The snapshot takes the same held-up thread: the client waits for it, the clock standing still.
    host.BroadcastSnapshot(*hostSim);
    bool applied = false;
    for (int i = 0; i < 500 && !applied; ++i) {
        Arrived(client.transport, std::chrono::milliseconds(100));
        applied = client.Tick(clientSim.get(), now);
    }
    EXPECT_TRUE(applied);
    EXPECT_TRUE(WaitFor([&] { return relay.forwarded.load() > before; }));
}

TEST_F(Relayed, ClientFallsBackToTheRelayWhenTheHostCannotBeReached) {
    // The relay names the host by a documentation address no packet reaches.
    relay.hostAlias = (192u << 24) | (0u << 16) | (2u << 8) | 10u;
    const uint32_t room = OpenRoom();
    ASSERT_NE(room, 0u);
    ASSERT_TRUE(client.JoinByCode(relayAt, room));
    double found = -1;
    while (now < 70 && !client.joined && !client.ended) {
        Step();
        if (found < 0 && client.joinMode == 2) found = now;
        if (found >= 0 && now - found < 7.9) {
            EXPECT_FALSE(client.relayed);
            EXPECT_TRUE(host.peers.empty());
        }
        // Nothing reaches either side while the client tries the host's unreachable address.
        if (found < 0 || client.relayed) Deliver();
    }
    ASSERT_TRUE(client.joined) << client.status;
    for (int i = 0; i < 200 && host.peers.empty(); ++i) {
        Deliver();
        Step(true, 0.0);
    }
    EXPECT_TRUE(client.relayed);
    EXPECT_GE(now - found, 8.0);
    ASSERT_EQ(host.peers.size(), 1u);
    EXPECT_TRUE(host.peers[0].relayed);
}

TEST_F(Relayed, UnknownCodeEndsTheJoin) {
    ASSERT_TRUE(client.JoinByCode(relayAt, 123456));
    for (int i = 0; i < 10 && !client.ended; ++i) {
        Step();
        if (!client.ended) Deliver();
    }
    EXPECT_TRUE(client.ended);
    EXPECT_FALSE(client.joined);
}

TEST_F(Relayed, RepliesFromOtherAddressesAreIgnored) {
    Vorn::Net::Transport stranger;
    ASSERT_TRUE(stranger.Open(0));
    ASSERT_TRUE(client.JoinByCode(relayAt, 4444));
    const auto clientAt = Vorn::Net::ParseEndpoint("127.0.0.1", client.transport.LocalPort());
    stranger.Send(clientAt, Relay::Found(4444, 0x7f000001, 9));
    stranger.Send(clientAt, Relay::Denied(0));
    const auto hostAt = Vorn::Net::ParseEndpoint("127.0.0.1", host.transport.LocalPort());
    stranger.Send(hostAt, Relay::Registered(999));
    stranger.Send(hostAt, Relay::Found(1, 0x7f000001, 9));
    ASSERT_TRUE(Arrived(host.transport));
    ASSERT_TRUE(Arrived(client.transport));
    host.Tick(*hostSim, kShift, 1, now);
    const uint32_t roomBefore = host.relay.roomId;
    EXPECT_NE(roomBefore, 999u);
    EXPECT_TRUE(host.punches.empty());
    client.Tick(clientSim.get(), now);
    EXPECT_EQ(client.joinMode, 1);
    EXPECT_FALSE(client.ended);
    EXPECT_FALSE(client.host.Port() == 9);

    // A relayed 'g' that names someone other than the host is dropped.
    RoomClient other;
    other.host = Ipv4Endpoint(0x7f000001, 47000, true);
    other.relayEndpoint = relayAt;
    std::vector<RoomClient::Packet> packets;
    Vorn::Net::Datagram g{relayAt, Relay::Delivered(0x7f000001, 47001, Wire::WriteRefusal("x"))};
    other.HandleRelay(g, packets, now);
    EXPECT_TRUE(packets.empty());
    g.payload = Relay::Delivered(0x7f000001, 47000, Wire::WriteRefusal("x"));
    other.HandleRelay(g, packets, now);
    EXPECT_EQ(packets.size(), 1u);
    // An 'f' for another room code is ignored.
    other.joinMode = 1;
    other.roomCode = 5;
    Vorn::Net::Datagram f{relayAt, Relay::Found(6, 0x7f000001, 1234)};
    other.HandleRelay(f, packets, now);
    EXPECT_EQ(other.joinMode, 1);
}
