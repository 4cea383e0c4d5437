/*
 * Runs a relay and its peers in one thread over real loopback transports, following one room from
 * request to join to forward, then an unknown code and an outsider. Each step sends a datagram and
 * lets Await drive the relay, because nothing else calls Poll. The steps build on each other: the
 * code from the first reply is used to join, and the address in the join reply is the forward's
 * target.
 */
#include "Games/Tamsek/Session/Room/TestRelay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "Engine/Online/RelayDatagram.h"

using namespace Vorn::Net;

namespace {

// Polls the relay and the listener until a relay reply arrives (or a second passes).
std::optional<Relay::Message> Await(Tamsek::TestRelay& relay, Transport& t, const Endpoint& relayAt) {
    for (int i = 0; i < 200; ++i) {
        relay.Poll();
        std::vector<Datagram> in;
        t.Receive(in);
        // Returning at the first parsed reply discards whatever else came in the same batch.
        for (const Datagram& d : in)
            if (d.from == relayAt)
                if (auto m = Relay::Parse(d.payload)) return m;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

Endpoint Loopback(const Transport& t) { return Relay::MakeIPv4(0x7F000001, t.LocalPort()); }

}  // namespace

TEST(TestRelay, RoomJoinForwardAndUnknownCode) {
    Tamsek::TestRelay relay;
    ASSERT_TRUE(relay.Open(0));
    // Address is built from the local port, so it is read only after Open.
    const Endpoint at = relay.Address();
    Transport host, client;
    ASSERT_TRUE(host.Open(0));
    ASSERT_TRUE(client.Open(0));

    host.Send(at, Relay::RoomRequest());
    auto e = Await(relay, host, at);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->type, Relay::kEstablished);
    const uint32_t code = e->number;

    client.Send(at, Relay::JoinRequest(code));
    auto toClient = Await(relay, client, at);
    ASSERT_TRUE(toClient);
    EXPECT_EQ(toClient->type, Relay::kFound);
    EXPECT_EQ(toClient->number, code);
    EXPECT_EQ(toClient->address, 0x7F000001u);
    EXPECT_EQ(toClient->port, host.LocalPort());
    auto toHost = Await(relay, host, at);
    ASSERT_TRUE(toHost);
    EXPECT_EQ(toHost->type, Relay::kFound);
    EXPECT_EQ(toHost->port, client.LocalPort());

    const std::vector<uint8_t> hello = {'Q', 'X', 1, 16, 0};
    client.Send(at, Relay::Forward(toClient->address, toClient->port, hello));
    auto g = Await(relay, host, at);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->type, Relay::kForwarded);
    EXPECT_EQ(g->payload, hello);
    EXPECT_EQ(Relay::MakeIPv4(g->address, g->port), Loopback(client));

    // One room was requested, so code + 1 was never given out.
    client.Send(at, Relay::JoinRequest(code + 1));
    auto d = Await(relay, client, at);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, Relay::kDropped);

    // A stranger cannot use the relay to reach a room's members.
    Transport stranger;
    ASSERT_TRUE(stranger.Open(0));
    const size_t before = relay.Forwarded();
    stranger.Send(at, Relay::Forward(0x7F000001, host.LocalPort(), hello));
    // No reply is expected here, so the test polls for about 40 ms and compares the counter
    // instead of awaiting a message.
    for (int i = 0; i < 20; ++i) {
        relay.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(relay.Forwarded(), before);
}
