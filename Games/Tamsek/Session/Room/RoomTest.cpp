// Host and client of a kitchen room over loopback UDP, the host on a free port.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Room/RoomClient.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"
#include "Games/Tamsek/Session/Room/RoomTestSupport.h"

using namespace Tamsek;

namespace {

// Runs a room host and its guests in one process and checks the rules for joining, input,
// snapshots, rosters, departures and timeouts between them. A test usually joins guests through
// the fixture, changes host or client state directly, sends, waits, ticks the receiving side and
// inspects both ends. Timeouts follow the fixture's simulated clock, which is passed to both
// sides' Tick; the impaired-link test uses real time instead. Delivery goes through real sockets,
// so a wait for arrival has to stand between a send and the Tick meant to read it. Where a test
// needs a foreign version, a hand-made packet or a silent partner, a bare Transport plays that
// side.
const std::string kShift = "shifts/endless.lua";

using Testing::Arrived;

// Every datagram waiting on a raw socket, expanded.
std::vector<std::vector<uint8_t>> Drain(Vorn::Net::Transport& t) {
    // Takes only what is already waiting and does not block, so callers wait for arrival first
    // when they count on a packet. A datagram that fails to expand is left out, so the result can
    // be shorter than what was received.
    std::vector<Vorn::Net::Datagram> got;
    t.Receive(got);
    std::vector<std::vector<uint8_t>> out;
    for (auto& d : got) {
        std::vector<uint8_t> p = d.payload;
        if (Wire::Expand(p)) out.push_back(p);
    }
    return out;
}

int CountType(const std::vector<std::vector<uint8_t>>& packets, Wire::PacketType type) {
    int n = 0;
    for (const auto& p : packets) n += Wire::TypeOf(p) == uint8_t(type);
    return n;
}

struct Room : ::testing::Test {
    // The host's kitchen starts from seed 7 and each guest's from seed 1, so equal hashes later
    // are not simply two Sims started with the same arguments.
    std::unique_ptr<Sim> hostSim = Testing::FreshKitchen("endless", 4, 7);
    RoomHost host;
    // Simulated seconds. Pump advances it, some tests set it directly, and nothing ties it to real
    // time.
    double now = 100;

    // Seat 0 is made the host's own before anyone connects, which is why the first guest in these
    // tests gets seat 1.
    void SetUp() override {
        hostSim->chefs[0].active = 1;
        hostSim->chefs[0].name = "Host";
        ASSERT_TRUE(host.Open(0));  // any free port: parallel runs never meet
    }

    // The port is known only once SetUp has opened the host, because port 0 leaves the choice to
    // the system.
    std::string HostAddress() const { return "127.0.0.1:" + std::to_string(host.transport.LocalPort()); }
    Vorn::Net::Endpoint HostEndpoint() const { return Vorn::Net::ParseEndpoint(HostAddress(), 1); }

    struct Player {
        RoomClient client;
        std::unique_ptr<Sim> sim = Testing::FreshKitchen("endless", 4, 1);
    };

    // Leaves the guest with one Hello sent and no reply read; Join or a Pump has to carry the
    // handshake on. The chosen apron, 3, is checked on the host's side later.
    std::unique_ptr<Player> Connect(uint64_t netId, const std::string& name = "Guest") {
        auto p = std::make_unique<Player>();
        p->client.netId = netId;
        p->client.name = name;
        p->client.look.apron = 3;
        EXPECT_TRUE(p->client.ConnectDirect(HostAddress()));
        p->client.SendHello();
        // SendHello takes no time, so the moment of sending is recorded here on the test clock.
        p->client.lastHello = now;
        return p;
    }

    // One frame of each side; a pending Welcome is applied the way the session does. Callers wait
    // for what they sent to arrive (Arrived) before the frame that should read it.
    void Pump(std::initializer_list<Player*> players, int frames = 1, double dt = 0.02) {
        // The host ticks first, so anything a client sends in its Tick reaches the host in the
        // next frame at the earliest. All sides of a frame see the same time, since the clock
        // moves only at the end.
        for (int i = 0; i < frames; ++i) {
            host.Tick(*hostSim, kShift, 1, now);
            for (Player* p : players) {
                p->client.Tick(p->sim.get(), now);
                // Tick only marks a Welcome as pending; the kitchen changes when ApplySnapshot
                // runs. Without this step a guest would stay on its own starting Sim.
                if (p->client.pendingShift) p->client.ApplySnapshot(*p->sim);
            }
            now += dt;
        }
    }

    // Frames until `done`, at most `frames`; between frames it waits (a little while) for a
    // datagram to reach the host or a player, so a late delivery costs real time, not frames.
    template <class F>
    bool PumpUntil(F done, std::initializer_list<Player*> players, int frames = 20, double dt = 0.02) {
        // The condition is tested before the first frame, so no frame runs if it already holds,
        // and again after each Pump to skip a needless wait. The result of Arrived is ignored: a
        // quiet 100 ms just leads to the next frame, whose later time can trigger repeats. The
        // return value is false when the frames run out.
        for (int i = 0; i < frames && !done(); ++i) {
            Pump(players, 1, dt);
            if (done()) break;
            std::vector<const Vorn::Net::Transport*> sockets{&host.transport};
            for (Player* p : players) sockets.push_back(&p->client.transport);
            Arrived(sockets, std::chrono::milliseconds(100));
        }
        return done();
    }

    // True once the host has recorded this guest's acknowledgement of the current run. The
    // client's own joined flag can be set earlier, before that acknowledgement has travelled back.
    bool Seated(uint64_t netId) const {
        for (const RoomPeer& peer : host.peers)
            if (peer.netId == netId && peer.acknowledgedRun == hostSim->runId) return true;
        return false;
    }

    // Waits for both ends to agree, for up to 20 frames or 0.4 simulated seconds. The player is
    // returned even if that fails, so a test has to check the outcome itself.
    std::unique_ptr<Player> Join(uint64_t netId) {
        auto p = Connect(netId);
        PumpUntil([&] { return p->client.joined && Seated(netId); }, {p.get()});
        return p;
    }
};

}  // namespace

TEST_F(Room, HelloWelcomeApplyRunAckThenInputAndSnapshots) {
    auto p = Join(0xA1);
    RoomClient& c = p->client;
    ASSERT_TRUE(c.joined) << c.status << " ended " << c.ended << " pending " << c.pendingShift;
    EXPECT_EQ(c.seat, 1);
    EXPECT_EQ(c.seatCount, 4);
    EXPECT_EQ(c.shiftPath, kShift);
    ASSERT_EQ(host.peers.size(), 1u);
    EXPECT_EQ(host.peers[0].acknowledgedRun, hostSim->runId);
    EXPECT_TRUE(host.peers[0].confirmed);
    EXPECT_EQ(hostSim->chefs[1].name, "Guest");
    // Connect set look.apron to 3; in the Sim it is the second entry of the chef's look.
    EXPECT_EQ(hostSim->chefs[1].look[1], 3);
    EXPECT_EQ(KitchenSnapshot::Hash(*p->sim), KitchenSnapshot::Hash(*hostSim));
    EXPECT_EQ(p->sim->chefs[0].name, "Host");

    // A press acts on exactly one host tick; movement follows the newest packet.
    InputFrame press;
    press.interact = 1;
    press.moveX = 0.5f;
    c.QueueInput(press);
    InputFrame still;
    still.moveX = 0.5f;
    c.QueueInput(still);
    c.QueueInput(still);  // repeats the edge
    ASSERT_TRUE(Arrived(host.transport));
    Pump({p.get()});
    // All three inputs concern a single press, so the last accepted edge is 1 whether one or all
    // of the datagrams were read. The first TakeInput hands out the press and the second does not,
    // while both follow the movement.
    EXPECT_EQ(host.peers[0].receiver.LastAccepted(), 1u);
    const InputFrame a = host.TakeInput(1);
    const InputFrame b = host.TakeInput(1);
    EXPECT_EQ(a.interact, 1);
    EXPECT_EQ(b.interact, 0);
    EXPECT_NEAR(b.moveX, 0.5f, 0.001f);
    EXPECT_EQ(host.TakeInput(2).moveX, 0.0f);  // nobody holds seat 2

    // A snapshot applies, acknowledges the edge and keeps the kitchens in step.
    hostSim->revenue = 77;
    // Revenue was changed in the host's Sim alone, so 77 on the client can only have come through
    // this broadcast. The same packet carries the acknowledgement that empties the client's
    // pending edges.
    host.BroadcastSnapshot(*hostSim);
    ASSERT_TRUE(Arrived(c.transport));
    EXPECT_TRUE(c.Tick(p->sim.get(), now));
    EXPECT_EQ(p->sim->revenue, 77);
    EXPECT_TRUE(c.edges.Pending().empty());
    EXPECT_EQ(c.hashMismatches, 0);

    // Snapshots numbered 5, 4, 6: the 4 is stale.
    int applied = 0;
    // A broadcast is numbered one above hostPacketNumber, so 4, 3 and 5 give 5, 4 and 6. Each is
    // received and ticked before the next is sent, so the three are judged one at a time; Tick
    // returns true for 5 and 6, giving 2.
    for (uint32_t n : {4u, 3u, 5u}) {
        host.hostPacketNumber = n;
        host.BroadcastSnapshot(*hostSim);
        ASSERT_TRUE(Arrived(c.transport));
        applied += c.Tick(p->sim.get(), now);
    }
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(c.lastSnapshotNumber, 6u);
}

TEST_F(Room, RejoinTakesTheSeatOnlyAfterTheOldAddressFallsSilent) {
    auto first = Join(0xB2);
    ASSERT_TRUE(first->client.joined);
    const Vorn::Net::Endpoint old = host.peers[0].endpoint;

    // A new address with the same net id while the old one still talks: no Welcome, no move.
    auto second = Connect(0xB2);
    // 25 frames of 0.1 s make 2.5 s, longer than the silence a takeover needs. The refusal
    // therefore comes from the old address still being heard, not from too little time having
    // passed.
    for (int i = 0; i < 25; ++i) {
        first->client.SendProfile();
        ASSERT_TRUE(Arrived(host.transport));  // the old address is heard before every host frame
        Pump({first.get(), second.get()}, 1, 0.1);
    }
    EXPECT_FALSE(second->client.joined);
    EXPECT_FALSE(second->client.pendingShift);
    ASSERT_EQ(host.peers.size(), 1u);
    EXPECT_TRUE(host.peers[0].endpoint == old);

    // The old address goes quiet; 2 s later the seat moves to the new one.
    const double quietFrom = now;
    // Only the second player is pumped, so the first sends nothing more. Both conditions are
    // needed because the client's view and the host's stored endpoint change at different moments.
    // The 60 frames allow 6 simulated seconds.
    PumpUntil([&] { return second->client.joined && !(host.peers[0].endpoint == old); }, {second.get()}, 60, 0.1);
    ASSERT_TRUE(second->client.joined) << second->client.status;
    EXPECT_GE(now - quietFrom, RoomHost::kTakeoverSilence);
    ASSERT_EQ(host.peers.size(), 1u);
    EXPECT_EQ(host.peers[0].seat, 1);
    EXPECT_EQ(second->client.seat, 1);
    EXPECT_FALSE(host.peers[0].endpoint == old);
    EXPECT_EQ(host.peers[0].receiver.LastAccepted(), 0u);
}

TEST_F(Room, FullRoomAndVersionRefusals) {
    // The limit counts guests and not the host: with 1, the first guest joins and the second is
    // refused.
    host.maxPeers = 1;
    auto first = Join(1);
    ASSERT_TRUE(first->client.joined);
    auto second = Connect(2);
    PumpUntil([&] { return second->client.ended; }, {first.get(), second.get()}, 3);
    EXPECT_TRUE(second->client.ended);
    EXPECT_EQ(second->client.status, "This room is full.");

    Vorn::Net::Transport raw;
    ASSERT_TRUE(raw.Open(0));
    Wire::HelloPacket old;
    old.protocol = 15;
    old.netId = 3;
    // The Hello goes out as written, without compression, and the host still reads it and answers
    // the mismatch with a refusal.
    raw.Send(HostEndpoint(), old.Write());
    ASSERT_TRUE(Arrived(host.transport));
    Pump({first.get()});
    ASSERT_TRUE(Arrived(raw));
    const auto got = Drain(raw);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Wire::ReadRefusal(got[0]), "Different game versions. Both players need Tamsek 0.8.1.");

    // A host of another version: the client names the mismatch itself.
    RoomClient c;
    // The raw socket now changes roles and acts as the host. It learns the client's address from
    // the Hello, which is why the datagrams are received directly: Drain would drop the sender.
    ASSERT_TRUE(c.ConnectDirect("127.0.0.1:" + std::to_string(raw.LocalPort())));
    c.SendHello();
    ASSERT_TRUE(Arrived(raw));
    std::vector<Vorn::Net::Datagram> hello;
    raw.Receive(hello);
    ASSERT_EQ(hello.size(), 1u);
    Wire::WelcomePacket w;
    w.protocol = 17;
    std::vector<uint8_t> welcome = w.Write(*hostSim);
    raw.Send(hello[0].from, welcome);
    ASSERT_TRUE(Arrived(c.transport));
    // No Sim is passed, so the client has to recognise the foreign protocol from the Welcome
    // alone, before any kitchen is touched.
    c.Tick(nullptr, now);
    EXPECT_TRUE(c.ended);
    EXPECT_EQ(c.status, "Different game versions. Please update Tamsek.");
}

TEST_F(Room, WelcomeChecks) {
    Vorn::Net::Transport raw;
    ASSERT_TRUE(raw.Open(0));
    struct Case {
        const char* name;
        int seat, count;
        std::string path;
        bool valid;
    };
    // Each refused case breaks a rule the first one keeps. Seat 1 of 9 is below its count, so the
    // count itself is at fault; seat 4 of 4 fails because seats run from 0 to count - 1. The long
    // path is 7 bytes of prefix plus 90 letters, 97 in all.
    const Case cases[] = {
        {"fine", 1, 4, kShift, true},
        {"seat 8", 8, 8, kShift, false},
        {"no seats", 0, 0, kShift, false},
        {"nine seats", 1, 9, kShift, false},
        {"seat equal to the count", 4, 4, kShift, false},
        {"dot dot", 1, 4, "shifts/../x.lua", false},
        {"no prefix", 1, 4, "levels/x.lua", false},
        {"97 bytes", 1, 4, "shifts/" + std::string(90, 'a'), false},
        {"1 byte", 1, 4, "s", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A refused client has ended, so each case needs a new one. The raw socket is shared,
        // though, and each case expects exactly one waiting Hello; a repeat sent during one case
        // would be found by the next. Setting lastHello marks the Hello as just sent.
        RoomClient c;
        ASSERT_TRUE(c.ConnectDirect("127.0.0.1:" + std::to_string(raw.LocalPort())));
        c.SendHello();
        c.lastHello = now;
        ASSERT_TRUE(Arrived(raw));
        std::vector<Vorn::Net::Datagram> hello;
        raw.Receive(hello);
        ASSERT_EQ(hello.size(), 1u);
        Wire::WelcomePacket w;
        w.seat = static_cast<uint8_t>(k.seat);
        w.chefCount = static_cast<uint8_t>(k.count);
        w.shiftPath = k.path;
        // The kitchen is the same real one in every case, so only the header fields can decide the
        // outcome.
        raw.Send(hello[0].from, Wire::Compress(w.Write(*hostSim)));
        ASSERT_TRUE(Arrived(c.transport));
        c.Tick(nullptr, now);
        EXPECT_EQ(c.pendingShift, k.valid);
        EXPECT_EQ(c.ended, !k.valid);
        if (!k.valid) EXPECT_EQ(c.status, "Invalid host welcome.");
    }
}

TEST_F(Room, ReadinessNeedsTheCurrentRevision) {
    host.lobby = true;
    auto p = Join(0xC3);
    ASSERT_TRUE(p->client.joined);
    Pump({p.get()});
    host.SendRoster(*hostSim, kShift);
    ASSERT_TRUE(Arrived(p->client.transport));
    Pump({p.get()});
    ASSERT_TRUE(p->client.rosterReceived);
    EXPECT_EQ(p->client.revision, static_cast<uint32_t>(host.revision));
    EXPECT_EQ(p->client.selectedShift, kShift);

    // Upgrades this build does not know are dropped from the mirrored list.
    ASSERT_GE(p->sim->data->upgrades.size(), 2u);
    // Both 9999 and -3 fall outside the known upgrades. The rest keep their order, and the size
    // check above makes sure that 0 and 1 exist.
    host.ownedUpgrades = {0, 9999, 1, -3};
    host.SendRoster(*hostSim, kShift);
    ASSERT_TRUE(Arrived(p->client.transport));
    Pump({p.get()});
    EXPECT_EQ(p->client.ownedUpgrades, (std::vector<int32_t>{0, 1}));

    // A Profile for an older revision updates nothing but last seen.
    p->client.ready = true;
    // The client is already ready here, but one revision behind. The host must not count a
    // readiness given for a room that has since changed; the same flag counts once the revision
    // matches.
    p->client.revision = static_cast<uint32_t>(host.revision - 1);
    p->client.SendProfile();
    ASSERT_TRUE(Arrived(host.transport));
    Pump({p.get()});
    EXPECT_EQ(host.ready[1], 0);
    p->client.revision = static_cast<uint32_t>(host.revision);
    p->client.name = "Renamed";
    p->client.SendProfile();
    ASSERT_TRUE(Arrived(host.transport));
    Pump({p.get()});
    EXPECT_EQ(host.ready[1], 1);
    EXPECT_EQ(hostSim->chefs[1].name, "Renamed");

    // A newcomer voids it; the roster tells the client, whose own flag drops.
    auto q = Join(0xC4);
    ASSERT_TRUE(q->client.joined);
    EXPECT_EQ(host.ready[1], 0);
    // The host has cleared its own entry, but p cannot know that until a roster arrives. The same
    // roster marks seat 2 active in p's Sim, where q now sits.
    host.SendRoster(*hostSim, kShift);
    ASSERT_TRUE(Arrived(p->client.transport));
    ASSERT_TRUE(Arrived(q->client.transport));
    Pump({p.get(), q.get()});
    EXPECT_FALSE(p->client.ready);
    EXPECT_EQ(p->sim->chefs[2].active, 1);
}

TEST_F(Room, PauseEmptiesInputsAndTheyNeverActLater) {
    auto p = Join(0xD4);
    ASSERT_TRUE(p->client.joined);
    host.paused = true;
    InputFrame press;
    press.interact = 1;
    press.work = 1;
    p->client.QueueInput(press);
    ASSERT_TRUE(Arrived(host.transport));
    Pump({p.get()}, 2);
    EXPECT_EQ(host.peers[0].receiver.Queued(), 0u);
    host.paused = false;
    p->client.SendInput();  // the edge again, as every Input repeats it until acknowledged
    ASSERT_TRUE(Arrived(host.transport));
    Pump({p.get()}, 2);
    // An empty queue while paused is not enough: the client still held the press and sent it again
    // after the pause. It must count as already handled, or it would act now, long after the
    // player pressed.
    const InputFrame f = host.TakeInput(1);
    EXPECT_EQ(f.interact, 0);
    EXPECT_EQ(f.work, 0);
}

TEST_F(Room, SilentPeerIsDroppedAfterTenSeconds) {
    auto p = Join(0xE5);
    ASSERT_TRUE(p->client.joined);
    // Times are set from the host's own lastSeen, so 9.9 s and 10.5 s fall on either side of the
    // limit however many frames the join took. Only the host ticks, so the guest sends nothing
    // new.
    const double last = host.peers[0].lastSeen;
    now = last + 9.9;
    host.Tick(*hostSim, kShift, 1, now);
    EXPECT_EQ(host.peers.size(), 1u);
    now = last + 10.5;
    host.Tick(*hostSim, kShift, 1, now);
    EXPECT_TRUE(host.peers.empty());
    EXPECT_EQ(hostSim->chefs[1].active, 0);
    host.lobby = true;
    // The next roster shows the seat free (sent to nobody, so read it from a fresh peer).
    auto q = Join(0xE6);
    host.SendRoster(*hostSim, kShift);
    ASSERT_TRUE(Arrived(q->client.transport));
    Pump({q.get()});
    EXPECT_EQ(q->sim->chefs[1].active, 1);  // the newcomer took seat 1 again
    EXPECT_EQ(q->client.seat, 1);
}

TEST_F(Room, LeaveWithEachReason) {
    auto a = Join(1);
    auto b = Join(2);
    auto c = Join(3);
    ASSERT_EQ(host.peers.size(), 3u);
    // The copy is needed to show that one departure raises the revision by exactly one.
    const int32_t revision = host.revision;

    a->client.Leave();  // 0: the client leaves
    ASSERT_TRUE(Arrived(host.transport));
    Pump({a.get(), b.get(), c.get()});
    EXPECT_EQ(host.peers.size(), 2u);
    for (const RoomPeer& peer : host.peers) EXPECT_NE(peer.seat, 1);
    EXPECT_EQ(host.revision, revision + 1);
    EXPECT_EQ(hostSim->chefs[1].active, 0);

    // The seat is read before the client hears of its removal, after which it is -1. Seat 7 has no
    // peer, so RemoveSlot reports false and changes nothing the test relies on.
    EXPECT_TRUE(host.RemoveSlot(*hostSim, b->client.seat));  // 1: removed
    EXPECT_FALSE(host.RemoveSlot(*hostSim, 7));
    ASSERT_TRUE(Arrived(b->client.transport));
    Pump({b.get(), c.get()});
    // A removed guest and a closed room are told apart by separate flags, and removal leaves the
    // status text empty.
    EXPECT_TRUE(b->client.removed);
    EXPECT_FALSE(b->client.closed);
    EXPECT_TRUE(b->client.status.empty());
    EXPECT_EQ(b->client.seat, -1);

    host.Close(*hostSim);  // 2: the room closes
    ASSERT_TRUE(Arrived(c->client.transport));
    Pump({c.get()});
    EXPECT_TRUE(c->client.closed);
    EXPECT_FALSE(c->client.joined);
    EXPECT_TRUE(host.peers.empty());
}

TEST_F(Room, ForgedHellosDrawAtMostOneWelcomeAndHoldNoSeat) {
    auto p = Join(0xF1);
    ASSERT_TRUE(p->client.joined);
    Vorn::Net::Transport raw;
    ASSERT_TRUE(raw.Open(0));
    Wire::HelloPacket forged;
    forged.netId = 0x5151;
    forged.name = "Forger";
    const int32_t revision = host.revision;
    std::vector<std::vector<uint8_t>> got;
    const double firstHello = now;
    // Twenty Hellos go out within 0.1 simulated seconds and none of the replies is answered. They
    // must share one pending entry, leave the revision alone, since a change would void the
    // guests' readiness, and put no name in the kitchen.
    for (int i = 0; i < 20; ++i) {
        raw.Send(HostEndpoint(), forged.Write());
        ASSERT_TRUE(Arrived(host.transport));
        host.Tick(*hostSim, kShift, 1, now);
        now += 0.005;
        for (auto& q : Drain(raw)) got.push_back(q);
    }
    EXPECT_LE(CountType(got, Wire::PacketType::Welcome), 1);
    ASSERT_EQ(host.peers.size(), 1u);
    EXPECT_EQ(host.pending.Size(), 1u);
    EXPECT_EQ(host.revision, revision);
    for (const Chef& chef : hostSim->chefs) EXPECT_NE(chef.name, "Forger");

    // Broadcasts and shift-start repeats go to the confirmed peer only.
    got.clear();
    for (int i = 0; i < 10; ++i) {
        host.BroadcastSnapshot(*hostSim);
        host.SendRoster(*hostSim, kShift);
        host.SendShiftStart(*hostSim, kShift);
        host.Tick(*hostSim, kShift, 1, now);
        now += 0.2;
        // The confirmed peer has its copies: what the host sent the forger would be there too.
        ASSERT_TRUE(Arrived(p->client.transport));
        for (auto& q : Drain(raw)) got.push_back(q);
        // The rounds cover 2 simulated seconds; the guest keeps talking and reading so that
        // neither side counts the other as silent.
        p->client.SendProfile();
        p->client.Tick(p->sim.get(), now);
    }
    EXPECT_TRUE(got.empty());

    // Unanswered, the forged sender goes 10 s after its first Hello, however often it repeats.
    while (now < firstHello + 9.8) {
        // The loop starts 2.1 s after the first Hello and steps by 0.5, so the last repeat goes
        // out at 9.6 s.
        raw.Send(HostEndpoint(), forged.Write());
        p->client.SendProfile();
        ASSERT_TRUE(Arrived(host.transport));
        host.Tick(*hostSim, kShift, 1, now);
        ASSERT_EQ(host.peers.size(), 1u);
        ASSERT_EQ(host.pending.Size(), 1u);
        now += 0.5;
    }
    // At 10.2 s the last repeat is only 0.6 s old, so the entry can expire only if its age is
    // counted from the first Hello. The real guest sends a Profile once more, as its own silence
    // limit would otherwise come into play.
    now = firstHello + 10.2;
    p->client.SendProfile();
    ASSERT_TRUE(Arrived(host.transport));
    host.Tick(*hostSim, kShift, 1, now);
    EXPECT_EQ(host.pending.Size(), 0u);
    EXPECT_EQ(host.peers.size(), 1u);
    EXPECT_EQ(host.peers[0].netId, 0xF1u);
}

TEST_F(Room, ImpairedLinkActsEveryEdgeOnceInOrder) {
    const auto impaired = Vorn::Net::Impairment::Parse("delay=50 jitter=20 loss=10");
    ASSERT_TRUE(impaired.enabled);
    // The same impairment is set on both transports, so inputs and the snapshots that acknowledge
    // them both suffer it.
    host.transport.SetImpairment(impaired);
    Player player;
    player.client.netId = 0x1234;
    ASSERT_TRUE(player.client.ConnectDirect(HostAddress()));
    player.client.transport.SetImpairment(impaired);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    std::vector<int> sent, acted;
    // Three independent schedules in seconds: client frames at 60 a second, host ticks at 120 and
    // snapshots at 15.
    double nextSnapshot = 0, nextFrame = 0, nextTick = 0;
    int frame = 0;
    while (seconds() < 60.0) {  // about 5 s; a busy machine gets fewer turns a second
        const double t = seconds();
        host.Tick(*hostSim, kShift, 1, t);
        player.client.Tick(player.sim.get(), t);
        if (player.client.pendingShift) player.client.ApplySnapshot(*player.sim);
        ASSERT_FALSE(player.client.ended) << player.client.status;
        if (t >= nextFrame && player.client.joined) {
            nextFrame = t + 1.0 / 60;
            // A press (tagged by its emote) on every other frame, 120 in all.
            InputFrame f;
            f.moveX = 0.25f;
            // The counter advances on every frame, so presses stay on alternate frames; 120 of
            // them take about 4 s.
            if (frame++ % 2 == 0 && sent.size() < 120) {
                f.interact = 1;
                // Tags run 1 to 8 and start over: press 0 gets 1, press 7 gets 8, press 8 gets 1
                // again. Neighbours always differ, so a lost, doubled or swapped press shows when
                // the lists are compared.
                f.emote = static_cast<uint8_t>(sent.size() % 8 + 1);
                sent.push_back(f.emote);
            }
            player.client.QueueInput(f);
        }
        // Ticks missed during a slow turn are made up here, each taking one input. Frames and
        // snapshots are instead rescheduled from the current time and not made up.
        while (nextTick <= t) {
            nextTick += 1.0 / 120;
            const InputFrame in = host.TakeInput(1);
            if (in.interact) acted.push_back(in.emote);
        }
        if (t >= nextSnapshot) {
            nextSnapshot = t + 1.0 / 15;
            host.BroadcastSnapshot(*hostSim);
        }
        // All three conditions are needed: the pending list is also empty before the first press,
        // and the host may have acted on a press whose acknowledgement is still on its way.
        if (sent.size() == 120 && player.client.edges.Pending().empty() && acted.size() == 120) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(player.client.joined);
    EXPECT_EQ(sent.size(), 120u);
    EXPECT_EQ(acted, sent);
}

TEST_F(Room, SnapshotsKeepTheLocalPredictionWithinReach) {
    auto p = Join(0x99);
    ASSERT_TRUE(p->client.joined);
    ASSERT_EQ(p->client.seat, 1);
    Pump({p.get()});  // the RunAck
    const Point at{3.0f, 3.0f};
    struct Case {
        const char* name;
        float offset;
        std::vector<RoomClient::TrailPoint> trail;
        float expectX;
        bool trailKept;
    };
    // The host has the chef at x = 3. One metre off, 4.0 moves back by 0.25 to 3.75. At 2.0 m off,
    // 5.0 is too far and the trail comes no nearer than 2.5 m, so the host wins. In the last case
    // the line from (3.5, 2) to (3.5, 4) passes 0.5 m away, and a quarter of that takes 5.0 to
    // 4.875. Its end points are over 1.1 m away, so the stretch between them counts.
    const Case cases[] = {
        {"1.0 m: kept, a quarter of the way back", 1.0f, {}, 3.75f, true},
        {"0.04 m: inside the dead band", 0.04f, {}, 3.04f, true},
        {"2.0 m: the host's position stands", 2.0f, {{0, 5.5f, 3.0f}, {0, 6.0f, 3.0f}}, 3.0f, false},
        {"2.0 m but the trail passes near", 2.0f, {{0, 3.5f, 2.0f}, {0, 3.5f, 4.0f}}, 4.875f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostSim->chefs[1].position = hostSim->chefs[1].previousPosition = at;
        p->sim->chefs[1].position = {at.x + c.offset, at.y};
        p->client.trail = c.trail;
        host.BroadcastSnapshot(*hostSim);
        ASSERT_TRUE(Arrived(p->client.transport));
        ASSERT_TRUE(p->client.Tick(p->sim.get(), now));
        EXPECT_NEAR(p->sim->chefs[1].position.x, c.expectX, 1e-4f);
        EXPECT_NEAR(p->sim->chefs[1].position.y, at.y, 1e-4f);
        // Cases without a trail expect it to stay empty; whether it is kept or cleared shows only
        // in the two that have one.
        EXPECT_EQ(!p->client.trail.empty(), c.trailKept && !c.trail.empty());
    }
}

TEST_F(Room, AWelcomeForANewRunDropsPendingEdges) {
    auto p = Join(0x42);
    ASSERT_TRUE(p->client.joined);
    Pump({p.get()});
    InputFrame press;
    press.interact = 1;
    p->client.QueueInput(press);
    p->client.QueueInput(press);
    ASSERT_EQ(p->client.edges.Pending().size(), 2u);

    // Clearing the acknowledgement makes the host offer the same run again. The client's presses
    // still belong to that run, so both must survive.
    host.peers[0].acknowledgedRun = 0;  // the same run, welcomed again
    host.SendShiftStart(*hostSim, kShift);
    ASSERT_TRUE(Arrived(p->client.transport));
    p->client.Tick(p->sim.get(), now);
    EXPECT_TRUE(p->client.pendingShift);
    EXPECT_EQ(p->client.edges.Pending().size(), 2u);

    hostSim->runId += 1;  // a new run
    host.SendShiftStart(*hostSim, kShift);
    ASSERT_TRUE(Arrived(p->client.transport));
    // The Welcome is received but not applied here, so the run id changes and the old edges go on
    // receipt, without waiting for ApplySnapshot.
    p->client.Tick(p->sim.get(), now);
    EXPECT_EQ(p->client.runId, hostSim->runId);
    EXPECT_TRUE(p->client.edges.Pending().empty());
}

TEST_F(Room, ClientTimeOutsAndTheEdgeLimit) {
    // Nobody answers: the handshake ends 15 s after the first tick.
    Vorn::Net::Transport silent;
    ASSERT_TRUE(silent.Open(0));
    RoomClient lonely;
    ASSERT_TRUE(lonely.ConnectDirect("127.0.0.1:" + std::to_string(silent.LocalPort())));
    // This first tick starts the handshake clock at the fixture's time of 100, so the limit is
    // measured from there and not from zero.
    lonely.Tick(nullptr, now);
    lonely.Tick(nullptr, now + 14.9);
    EXPECT_FALSE(lonely.ended);
    lonely.Tick(nullptr, now + 15.1);
    EXPECT_TRUE(lonely.ended);
    EXPECT_TRUE(lonely.status.empty());

    // A joined client that hears nothing for 10 s is out of the room.
    auto p = Join(0x77);
    ASSERT_TRUE(p->client.joined);
    // Later times go to the client's Tick alone; the fixture's clock stays put, so the next guest
    // can still join normally.
    const double heard = p->client.lastHeard;
    p->client.Tick(p->sim.get(), heard + 9.9);
    EXPECT_TRUE(p->client.joined);
    p->client.Tick(p->sim.get(), heard + 10.1);
    EXPECT_FALSE(p->client.joined);
    EXPECT_EQ(p->client.seat, -1);

    // 128 unacknowledged edges are the most a client keeps; the next ends the connection.
    auto q = Join(0x78);
    ASSERT_TRUE(q->client.joined);
    InputFrame press;
    press.interact = 1;
    // The host does not tick during the loop, so nothing is acknowledged and all 128 edges stay
    // pending. An input without a press adds none; the 129th press is one too many.
    for (int i = 0; i < 128; ++i) q->client.QueueInput(press);
    EXPECT_TRUE(q->client.joined);
    InputFrame still;
    q->client.QueueInput(still);  // no edge: still fine
    EXPECT_TRUE(q->client.joined);
    q->client.QueueInput(press);
    EXPECT_FALSE(q->client.joined);
    EXPECT_TRUE(q->client.ended);
    EXPECT_EQ(q->client.status, "Connection too slow to keep kitchen actions in sync. Please rejoin.");
}

// A Hello from an address not yet seen to receive draws a Welcome of the kitchen as the run
// opened, no larger than a first contact needs, not the busy kitchen of the moment; a guest of
// this protocol still joins on it and has the kitchen as it is once seated.
TEST_F(Room, AFirstWelcomeCarriesTheOpeningKitchenAndTheGuestStillJoins) {
    // The host receives its Sim with each call, so the fixture's kitchen can be replaced after
    // opening. 120 * 60 ticks are a minute of play at 120 a second.
    hostSim = Testing::BusyKitchen("endless", 4, 120 * 60, false);
    hostSim->chefs[0].active = 1;
    hostSim->chefs[0].name = "Host";
    Wire::WelcomePacket header;
    // The header has to match what the host will put in its Welcome to a first guest, because the
    // sizes are compared to the byte.
    header.seat = 1;
    header.chefCount = static_cast<uint8_t>(hostSim->chefCount);
    header.runId = hostSim->runId;
    header.shiftPath = kShift;
    const size_t busyWelcome = Wire::Compress(header.Write(*hostSim)).size();
    // The run as it opened, with the crew as it is now.
    auto opening = Testing::FreshKitchen("endless", hostSim->chefCount, hostSim->runId);
    opening->runId = hostSim->runId;
    // Names and looks take up space in the packet too, so the rebuilt opening kitchen needs the
    // present crew before it is measured.
    for (size_t i = 0; i < opening->chefs.size(); ++i) {
        opening->chefs[i].active = hostSim->chefs[i].active;
        opening->chefs[i].present = hostSim->chefs[i].present;
        opening->chefs[i].name = hostSim->chefs[i].name;
        opening->chefs[i].look = hostSim->chefs[i].look;
        opening->chefs[i].build = hostSim->chefs[i].build;
    }
    const size_t openingWelcome = Wire::Compress(header.Write(*opening)).size();
    ASSERT_LT(openingWelcome + 200, busyWelcome) << "the busy kitchen must weigh more for this to show anything";

    Vorn::Net::Transport raw;
    ASSERT_TRUE(raw.Open(0));
    Wire::HelloPacket hello;
    hello.netId = 0x7777;
    hello.name = "Stranger";
    raw.Send(HostEndpoint(), hello.Write());
    std::vector<Vorn::Net::Datagram> got;
    ASSERT_TRUE(Arrived(host.transport));
    // The clock stands still here, so no repeat falls due through passing time; the waits add up
    // to 10 real seconds at most.
    for (int i = 0; i < 200 && got.empty(); ++i) {
        host.Tick(*hostSim, kShift, 1, now);
        Arrived(raw, std::chrono::milliseconds(50));
        raw.Receive(got);
    }
    ASSERT_EQ(got.size(), 1u);
    std::vector<uint8_t> welcome = got[0].payload;
    // Expand works in place, so the size on the wire has to be taken first.
    const size_t sent = welcome.size();
    ASSERT_TRUE(Wire::Expand(welcome));
    ASSERT_EQ(Wire::TypeOf(welcome), uint8_t(Wire::PacketType::Welcome));
    EXPECT_EQ(sent, openingWelcome);
    std::printf("a %zu-byte Hello drew a %zu-byte Welcome (the busy kitchen's is %zu)\n", hello.Write().size(), sent,
                busyWelcome);

    auto p = Connect(0xA7);
    // Join is not used because it would run on until the guest is seated, and the state between
    // joining and seating is what gets checked next.
    for (int i = 0; i < 20 && !p->client.joined; ++i) Pump({p.get()});
    ASSERT_TRUE(p->client.joined) << p->client.status;
    // Already on the opening kitchen the guest sees who is in the room.
    for (size_t i = 0; i < p->sim->chefs.size(); ++i)
        EXPECT_EQ(p->sim->chefs[i].active && p->sim->chefs[i].present, hostSim->chefs[i].active && hostSim->chefs[i].present) << i;
    EXPECT_EQ(p->sim->chefs[0].name, "Host");
    for (int i = 0; i < 20 && !Seated(0xA7); ++i) Pump({p.get()});
    ASSERT_TRUE(Seated(0xA7));
    // The guest joined on the opening kitchen, so the hashes meet only once the current one has
    // been applied. The host's Sim is not ticked meanwhile, so the target stays fixed.
    for (int i = 0; i < 20 && KitchenSnapshot::Hash(*p->sim) != KitchenSnapshot::Hash(*hostSim); ++i) Pump({p.get()});
    EXPECT_EQ(KitchenSnapshot::Hash(*p->sim), KitchenSnapshot::Hash(*hostSim));
    EXPECT_EQ(p->sim->chefs[0].name, "Host");
    EXPECT_FALSE(p->client.ended) << p->client.status;
}
