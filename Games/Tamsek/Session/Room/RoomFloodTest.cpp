// A kitchen room under a flood of spoofed Hellos from hundreds of loopback addresses, directly and
// through the relay: real guests still join, the flood takes no seat and draws less than it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "Engine/Online/RelayDatagram.h"
#include "Engine/Testing/SpoofFlood.h"
#include "Engine/Testing/TestRelay.h"
#include "Games/Tamsek/Session/Room/RoomClient.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"
#include "Games/Tamsek/Session/Room/RoomTestSupport.h"

using namespace Tamsek;
namespace Relay = Vorn::Net::Relay;
using Vorn::Testing::SpoofFlood;

namespace {

const std::string kShift = "shifts/endless.lua";
using Clock = std::chrono::steady_clock;
constexpr size_t kMiB = 1024 * 1024;
// Generous for a machine loaded ten times over; the measured time is printed.
constexpr double kSeatCeiling = 12.0;

// The fixture keeps pointers to guests, so a Guest has to stay in place while frames run.
struct Guest {
    RoomClient client;
    std::unique_ptr<Sim> sim = Testing::FreshKitchen("endless", 4, 1);
    double lastProfile = 0;
};

struct Flooded : ::testing::Test {
    std::unique_ptr<Sim> hostSim = Testing::FreshKitchen("endless", 4, 7);
    RoomHost host;
    Clock::time_point start = Clock::now();
    double lastRoster = 0;
    std::vector<Guest*> guests;
    Vorn::Net::Endpoint hostAt;

    // Seat 0 belongs to the host's own chef and guests start at seat 1. Port 0 lets the system
    // pick a free port, which is why hostAt is built after Open.
    void SetUp() override {
        hostSim->chefs[0].active = 1;
        hostSim->chefs[0].name = "Host";
        host.lobby = true;
        ASSERT_TRUE(host.Open(0));
        hostAt = Vorn::Net::ParseEndpoint("127.0.0.1", host.transport.LocalPort());
    }

    // Starting at 1000 makes zeroed time stamps look long past, so the first roster and profile go
    // out without delay, and a time never equals the zero that marks an unset handshake deadline.
    double Now() const { return 1000 + std::chrono::duration<double>(Clock::now() - start).count(); }

    // One frame of the host and of every guest, at the cadences the sessions keep.
    void Frame() {
        const double t = Now();
        host.Tick(*hostSim, kShift, 1, t);
        if (t - lastRoster >= 0.2) {
            host.SendRoster(*hostSim, kShift);
            // Repeating this resends the Welcome to a seated peer until its RunAck for the current
            // run arrives, so one lost datagram does not stall a join.
            host.SendShiftStart(*hostSim, kShift);
            lastRoster = t;
        }
        for (Guest* g : guests) {
            g->client.Tick(g->sim.get(), t);
            // Tick only stores the Welcome; the guest counts as joined after this call.
            if (g->client.pendingShift) g->client.ApplySnapshot(*g->sim);
            if (g->client.joined && t - g->lastProfile >= 0.2) {
                g->client.SendProfile();
                g->lastProfile = t;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // The host's view of a join. Seat sets acknowledgedRun to zero, so a match means the guest has
    // also answered the Welcome sent after it was seated.
    bool Seated(uint64_t netId) const {
        for (const RoomPeer& peer : host.peers)
            if (peer.netId == netId && peer.acknowledgedRun == hostSim->runId) return true;
        return false;
    }

    void Direct(Guest& g, uint64_t netId, const std::string& name) {
        g.client.netId = netId;
        g.client.name = name;
        ASSERT_TRUE(g.client.ConnectDirect(hostAt.ToString()));
        g.client.SendHello();
        // Without the stamp, the next Tick would send a second Hello at once instead of half a
        // second later.
        g.client.lastHello = Now();
        guests.push_back(&g);
    }

    bool WaitSeated(Guest& g, double seconds) {
        const double end = Now() + seconds;
        while (Now() < end && !(g.client.joined && Seated(g.client.netId)) && !g.client.ended) Frame();
        // Both sides must agree, since the client believes it has joined as soon as it has sent
        // its RunAck, before the host has seen it.
        return g.client.joined && Seated(g.client.netId);
    }

    // Minus one means not yet, which no value of Now can be. Resident memory is sampled on
    // construction, so a Watch must be created before its flood.
    struct Watch {
        double askedAt = -1, seatedAt = -1;
        size_t residentBefore = Vorn::Testing::ResidentBytes(), residentPeak = 0, pendingPeak = 0, punchPeak = 0;
    };

    // Runs frames while the flood lasts: the first guest must stay, the second is asked to join
    // once the flood has been going for three seconds.
    void Ride(SpoofFlood& flood, Guest& first, Guest& second, const std::function<void()>& join, Watch& w) {
        const double floodStart = Now();
        int frames = 0;
        while (flood.Running()) {
            Frame();
            const double t = Now();
            if (w.askedAt < 0 && t - floodStart >= 3.0) {
                join();
                w.askedAt = Now();
            }
            // Uses the time read right after the frame, and keeps the first moment at which both
            // sides agree.
            if (w.askedAt >= 0 && w.seatedAt < 0 && second.client.joined && Seated(second.client.netId)) w.seatedAt = t;
            ASSERT_TRUE(first.client.joined) << first.client.status;
            ASSERT_TRUE(Seated(first.client.netId));
            ASSERT_FALSE(second.client.ended) << second.client.status;
            w.pendingPeak = std::max(w.pendingPeak, host.pending.Size());
            w.punchPeak = std::max(w.punchPeak, host.punches.size());
            // Sampling memory every 50th frame keeps the measuring from slowing the frames; one
            // more sample follows the loop.
            if (++frames % 50 == 0) w.residentPeak = std::max(w.residentPeak, Vorn::Testing::ResidentBytes());
        }
        w.residentPeak = std::max(w.residentPeak, Vorn::Testing::ResidentBytes());
    }

    // Judges the run once the flood is over. Memory growth subtracts the smaller of peak and
    // start, because the sizes are unsigned: a start of 100 MiB and a peak of 90 give 0 instead of
    // wrapping to a huge number.
    void CheckAfter(const SpoofFlood& flood, const Watch& w, int32_t revisionBefore, const char* what) {
        const double floodSeconds = SpoofFlood::Options{}.seconds;
        std::printf("%s: %zu spoofed datagrams (%zu bytes), %zu bytes answered to them; second guest seated "
                    "after %.2f s; pending peak %zu, host table %zu bytes, resident growth %.1f MiB\n",
                    what, flood.sent.load(), flood.sentBytes.load(), host.unconfirmedSends.SentBytes(),
                    w.seatedAt - w.askedAt, w.pendingPeak, host.pending.Footprint(),
                    double(w.residentPeak - std::min(w.residentPeak, w.residentBefore)) / kMiB);
        // A flood that hardly got going would prove nothing, so at least half of the planned
        // datagrams must have left.
        EXPECT_GE(flood.sent.load(), SpoofFlood::Options{}.maxDatagrams / 2);
        ASSERT_GE(w.seatedAt, 0) << "the second guest was never seated";
        EXPECT_LT(w.seatedAt - w.askedAt, kSeatCeiling);
        ASSERT_EQ(host.peers.size(), 2u);
        // One newcomer, one change of the room; nothing of the flood reached a chef.
        EXPECT_EQ(host.revision, revisionBefore + 1);
        for (const Chef& chef : hostSim->chefs) EXPECT_NE(chef.name, "Spoof");
        EXPECT_LE(w.pendingPeak, RoomHost::kMaxPending);
        EXPECT_LE(w.punchPeak, RoomHost::kMaxPunches);
        EXPECT_LT(w.residentPeak - std::min(w.residentPeak, w.residentBefore), 32 * kMiB);
        EXPECT_LT(host.pending.Footprint(), 32 * kMiB);
        // What the flood drew back is bounded by the budget and stays below what it sent.
        const Vorn::Net::UnconfirmedSendLimit::Limits limits;
        // The budget also refills outside the flood, while guests join, so the bound allows 30
        // more seconds of it and a further 64 KiB.
        EXPECT_LE(double(host.unconfirmedSends.SentBytes()),
                  limits.overallRate * (floodSeconds + 30) + limits.overallBurst + 64 * 1024);
        EXPECT_LT(host.unconfirmedSends.SentBytes(), flood.sentBytes.load());
    }
};

// Each sender gets its own net id, far from the guests' ids, so the host sees separate newcomers
// and not rejoins of a seated guest. CheckAfter looks for this name among the chefs.
std::vector<uint8_t> SpoofedHello(int sender) {
    Wire::HelloPacket h;
    h.netId = 0x5000000u + uint64_t(sender);
    h.name = "Spoof";
    return h.Write();
}

}  // namespace

TEST_F(Flooded, SpoofedHellosTakeNoSeatAndARealGuestStillJoins) {
    Guest first, second;
    Direct(first, 0xA1, "Ann");
    ASSERT_TRUE(WaitSeated(first, 10)) << first.client.status;
    // Taken after the first guest is seated, so the second guest accounts for the one change
    // CheckAfter expects.
    const int32_t revision = host.revision;

    Watch w;
    SpoofFlood flood({}, [&](int sender, size_t, Vorn::Net::Endpoint& to, std::vector<uint8_t>& payload) {
        to = hostAt;
        payload = SpoofedHello(sender);
    });
    // The comparison of bytes answered with bytes sent depends on how small a spoofed Hello is, so
    // its size is pinned here.
    ASSERT_EQ(SpoofedHello(0).size(), 24u);
    Ride(flood, first, second, [&] { Direct(second, 0xB2, "Bea"); }, w);
    CheckAfter(flood, w, revision, "direct");
    EXPECT_LT(flood.answerBytes.load(), flood.sentBytes.load());
}

TEST_F(Flooded, ThroughTheRelayTheFloodTakesNoSeatEither) {
    Vorn::Testing::TestRelay relay(0);
    const Vorn::Net::Endpoint relayAt = Vorn::Net::ParseEndpoint(relay.Address(), 0);
    // Dating the last request two seconds back lets the first Frame register, since the host waits
    // more than one second between requests.
    host.UseRelay(relayAt, Now() - 2);
    for (int i = 0; i < 2000 && host.relay.roomId == 0; ++i) Frame();
    const uint32_t room = host.relay.roomId;
    ASSERT_NE(room, 0u);

    Guest first, second;
    auto byCode = [&](Guest& g, uint64_t netId, const std::string& name) {
        g.client.netId = netId;
        g.client.name = name;
        // JoinByCode copies this flag into relayed, so it must be set before the call. It also
        // keeps the client from trying the direct path, which loopback would allow.
        g.client.forceRelay = true;
        ASSERT_TRUE(g.client.JoinByCode(relayAt, room));
        guests.push_back(&g);
    };
    byCode(first, 0xC1, "Cy");
    ASSERT_TRUE(WaitSeated(first, 10)) << first.client.status;
    ASSERT_TRUE(host.peers[0].relayed);
    const int32_t revision = host.revision;

    // Half the flood forwards Hellos to the host, half asks the relay for the room, which
    // introduces every spoofed address to the host.
    Watch w;
    const uint16_t hostPort = host.transport.LocalPort();
    SpoofFlood flood({}, [&](int sender, size_t n, Vorn::Net::Endpoint& to, std::vector<uint8_t>& payload) {
        to = relayAt;
        // The kinds alternate in blocks of 400: n from 0 to 399 forwards Hellos, 400 to 799 asks
        // for the room, then forwarding resumes. The number passed to Forward is the loopback
        // address in host byte order.
        payload = (n / 400) % 2 ? Relay::Resolve(room) : Relay::Forward(0x7f000001, hostPort, SpoofedHello(sender));
    });
    Ride(flood, first, second, [&] { byCode(second, 0xD2, "Di"); }, w);
    CheckAfter(flood, w, revision, "relayed");
    EXPECT_TRUE(host.peers[1].relayed);
}
