// The kitchen suites that bind fixed loopback ports, each run alone under the port lock.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Engine/Online/RelayDatagram.h"
#include "Engine/Online/Transport.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Tests/FixedPorts.h"
#include "Games/Tamsek/Tests/MockRendezvous.h"
#include "Games/Tamsek/Tests/SuiteHarness.h"

TEST(LockedSuite, WireCodec) {
    const Vorn::Testing::FixedPortsLock ports(Tamsek::Tests::kFixedPorts);
    Tamsek::Tests::RunAlone("WireCodec", 36);
}

using Tamsek::Tests::SessionSuite;
TEST_F(SessionSuite, Rendezvous) {
    const Vorn::Testing::FixedPortsLock ports(Tamsek::Tests::kFixedPorts);
    Tamsek::Tests::RunAlone("Rendezvous", -1);
}
// With the relay forced the guest skips hole punching, and the suite passes as well.
TEST_F(SessionSuite, RendezvousThroughAForcedRelay) {
    const Vorn::Testing::FixedPortsLock ports(Tamsek::Tests::kFixedPorts);
    ::setenv("TAMSEK_FORCE_RELAY", "1", 1);
    Tamsek::Tests::RunAlone("Rendezvous", -1);
    ::unsetenv("TAMSEK_FORCE_RELAY");
}

// The mock rendezvous on its fixed port: refusals, room numbering and who may relay.
TEST(MockRendezvous, RefusesUnknownRoomsAndStrangers) {
    const Vorn::Testing::FixedPortsLock ports(Tamsek::Tests::kFixedPorts);
    namespace Relay = Vorn::Net::Relay;
    Tamsek::Tests::MockRendezvous mock;
    ASSERT_TRUE(mock.Open());
    const Vorn::Net::Endpoint at = Vorn::Net::ParseEndpoint("127.0.0.1:47234", 47100);
    Vorn::Net::Transport host, stranger;
    ASSERT_TRUE(host.Open(0));
    ASSERT_TRUE(stranger.Open(0));
    auto answers = [&](Vorn::Net::Transport& t) {
        mock.Poll();
        std::vector<Vorn::Net::Datagram> got;
        for (int i = 0; i < 50 && got.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            mock.Poll();
            t.Receive(got);
        }
        // Anything more (there should be nothing) arrives within a few milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mock.Poll();
        std::vector<Vorn::Net::Datagram> more;
        t.Receive(more);
        for (auto& d : more) got.push_back(std::move(d));
        return got;
    };

    // Forwarding before the mock has heard from the sender: silence.
    stranger.Send(at, Relay::Forward(0x7F000001, host.LocalPort(), {1, 2, 3}));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    mock.Poll();
    std::vector<Vorn::Net::Datagram> none;
    host.Receive(none);
    EXPECT_TRUE(none.empty());

    // Two registrations from one endpoint are two rooms.
    host.Send(at, Relay::Register());
    auto first = answers(host);
    host.Send(at, Relay::Register());
    auto second = answers(host);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].payload, Relay::Registered(1));
    EXPECT_EQ(second[0].payload, Relay::Registered(2));

    const std::vector<uint8_t> refusal{'X', 'J', 0x64, 0x00};
    for (uint32_t room : {0u, 9999u, 3u}) {
        stranger.Send(at, Relay::Resolve(room));
        auto got = answers(stranger);
        ASSERT_EQ(got.size(), 1u) << room;
        EXPECT_EQ(got[0].payload, refusal) << room;
    }
    stranger.Send(at, Relay::Resolve(2));
    auto found = answers(stranger);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].payload.size(), 13u);
    EXPECT_EQ(found[0].payload, Relay::Found(2, 0x7F000001, host.LocalPort()));
    auto told = answers(host);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].payload, Relay::Found(2, 0x7F000001, stranger.LocalPort()));

    // Now both are known: a forward is delivered, naming its sender.
    stranger.Send(at, Relay::Forward(0x7F000001, host.LocalPort(), {1, 2, 3}));
    auto delivered = answers(host);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].payload, Relay::Delivered(0x7F000001, stranger.LocalPort(), {1, 2, 3}));
}
