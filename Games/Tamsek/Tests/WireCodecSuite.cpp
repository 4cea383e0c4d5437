// The online building blocks end to end: the quantised input frame, the kitchen snapshot, and a
// real room host and client over loopback UDP (hello and welcome, room metadata, readiness, chef
// identity on disk, input delivery, prediction, snapshots and leaving).
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Games/Tamsek/Story/Campaign.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Room/RoomClient.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"
#include "Games/Tamsek/Session/Room/Wire.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kHostPort = 47123;
// The checks of Loopback::Run after the host's bind, from the client's socket to the last seat.
constexpr int kRoomChecks = 22;
// The same path loads the data, goes into the host's tick and is compared with the client's
// shiftPath, so it has to name one shift throughout.
const std::string kLab = "shifts/lab.lua";

// Real time, to let a loopback datagram arrive before the other end ticks. The ticks themselves
// run on Loopback's made-up clock.
void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Writes the frame into a buffer and reads it straight back. ok needs both an unfailed reader and
// no bytes left over, so a field that is written but not read shows up here.
InputFrame RoundTrip(const InputFrame& f, bool& ok) {
    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    Wire::WriteInputFrame(w, f);
    Vorn::Net::ByteReader r(bytes);
    const InputFrame back = Wire::ReadInputFrame(r);
    ok = r.Ok() && r.Remaining() == 0;
    return back;
}

void InputFrames(Check check) {
    InputFrame a;
    a.moveX = 0.5f;
    a.moveZ = -0.25f;
    a.interact = a.work = 1;
    a.otherWork = a.otherInteract = 1;
    a.workHeld = 1;
    a.drop = 1;
    a.cycleTicket = -1;
    a.emote = 5;
    bool ok = false;
    const InputFrame ra = RoundTrip(a, ok);
    // The axes are quantised on the wire, so they are compared within 0.001 instead of exactly.
    check(ok && std::fabs(ra.moveX - 0.5f) < 0.001f && std::fabs(ra.moveZ + 0.25f) < 0.001f,
          "command move axes survive wire quantization");
    check(ra.interact && ra.work && ra.workHeld && ra.otherInteract && ra.drop && ra.cycleTicket == -1,
          "command edges and cycle round-trip");
    check(ra.emote == 5, "emote edge round-trips the wire");
    // Sets the left-hand fields alone, so a mix-up of the two hands would show as interact or work
    // being set.
    InputFrame b;
    b.otherInteract = b.otherWork = 1;
    const InputFrame rb = RoundTrip(b, ok);
    check(ok && rb.otherInteract && rb.otherWork && !rb.interact && !rb.work, "left-hand edges and holds round-trip the wire");
}

// Writes one sim and reads it into another that was started differently and has not ticked. Values
// such as the tick can then agree only if they came through the bytes.
void Snapshot(const DataSet& data, Check check) {
    Sim source;
    source.StartShift(data, 2, {}, 11, nullptr);
    // One crew member with two seats allocated: the different numbers let the later check tell
    // crewSize from chefCount.
    source.SetCrewSize(1);
    RunIdleTicks(source, 600);
    source.revenue += 42;
    Chef& c1 = source.chefs[1];
    c1.position = c1.previousPosition = Point{3.5f, 2.5f};
    c1.name = "mirel";
    c1.look = {2, 4, 5, 3};
    // Build and twoHands are set crosswise: chef 1 has 0 and 1, while chef 0 is expected to have 1
    // and 0. Reading one field in place of the other, or one chef for the other, fails a check.
    c1.build = 0;
    c1.twoHands = 1;
    source.chefs[0].twoHands = 0;
    source.clockHeld = 1;
    c1.emote = 3;
    c1.emoteUntil = source.tick + 99;

    Sim target;
    target.StartShift(data, 2, {}, 99, nullptr);
    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::Write(w, source);
    Vorn::Net::ByteReader r(bytes);
    const bool read = KitchenSnapshot::Read(r, target) && r.Ok();
    const Chef& t1 = target.chefs[1];
    check(read && target.tick == source.tick && target.customerRng == source.customerRng && target.revenue == source.revenue,
          "sim snapshot round-trips clock, rng and score");
    check(t1.position.x == 3.5f && target.chefCount == 2 && target.runId == source.runId,
          "snapshot carries player state and run id");
    check(target.crewSize == 1 && target.chefCount == 2 && target.Layout().id == source.Layout().id,
          "snapshot separates actual service crew from allocated seats and layout");
    check(t1.name == "mirel" && t1.look[0] == 2 && t1.look[1] == 4, "snapshot carries chef identity");
    check(target.clockHeld && t1.look[2] == 5 && t1.look[3] == 3, "practice and additional cosmetics survive snapshots");
    check(t1.build == 0 && target.chefs[0].build == 1, "each chef's build survives snapshots");
    check(t1.twoHands == 1 && target.chefs[0].twoHands == 0, "each chef's cooking style survives snapshots apart from the build");
    check(t1.emote == 3 && t1.emoteUntil == c1.emoteUntil, "snapshot carries emote state");
    check(target.customers.size() == source.customers.size() && target.items.size() == source.items.size() &&
              target.stations.size() == source.stations.size(),
          "snapshot carries orders, items and stations");
}

// Holds both ends of the room in one thread, with a sim for each. The steps of Run share this
// state and depend on their order: Join sets the seat and run id that Inputs and Prediction use,
// and Leaving removes the peer they need.
struct Loopback {
    Loopback(const DataSet& d, Check c) : data(d), check(c) {}
    const DataSet& data;
    Check check;
    RoomHost host;
    RoomClient client;
    Sim hostSim;
    Sim clientSim;
    double now = 1000.0;

    // Each tick of either end moves the clock on by 0.1, however long the real waits take, so what
    // host and client see of time is the same on each run.
    double Now() {
        now += 0.1;
        return now;
    }
    void TickHost() { host.Tick(hostSim, kLab, 1, Now()); }
    // Passing no sim is for the tick that receives the welcome, before clientSim has been started.
    bool TickClient(bool withSim = true) { return client.Tick(withSim ? &clientSim : nullptr, Now()); }

    void Run() {
        hostSim.StartShift(data, 4, {}, 11, nullptr);
        hostSim.chefs[0].active = 1;
        // Cleared first, so that the reason given below cannot be an error left over from an
        // earlier call.
        errno = 0;
        if (!host.Open(kHostPort)) {
            // The room's checks would talk to whatever holds the port: none of them runs.
            const std::string reason = errno == EADDRINUSE ? "UDP " + std::to_string(kHostPort) + " is in use"
                                                           : "UDP " + std::to_string(kHostPort) + ": " + std::strerror(errno);
            check(false, "host socket binds: " + reason);
            check.NotRun(kRoomChecks, "the room's " + std::to_string(kRoomChecks) + " checks did not run: " + reason);
            return;
        }
        check(true, "host socket binds");
        check(client.ConnectDirect("127.0.0.1:" + std::to_string(kHostPort)), "client socket opens");
        Join();
        Metadata();
        Identity();
        Inputs();
        Prediction();
        Leaving();
    }

    // The handshake takes two host ticks: the first answers the hello with a welcome, the second
    // reads the client's acknowledgement. Between them the client starts its own sim and applies
    // the snapshot.
    void Join() {
        client.name = "mirel";
        client.look.headwear = 2;
        client.look.apron = 4;
        client.SendHello();
        Wait(30);
        TickHost();  // the Welcome goes out; the seat waits for the client's answer
        Wait(30);
        TickClient(false);
        check(client.pendingShift && client.seat == 1 && client.seatCount == 4 && client.shiftPath == kLab,
              "welcome assigns the client's slot and shift");
        // Seat count and run id come from the welcome, so the client's sim has the host's shape
        // before the snapshot is applied to it.
        clientSim.StartShift(data, client.seatCount, {}, client.runId, nullptr);
        client.ApplySnapshot(clientSim);
        check(client.joined && clientSim.tick == hostSim.tick, "client links and shadows the host sim");
        Wait(20);
        TickHost();  // the run acknowledgement confirms the peer
        check(host.peers.size() == 1 && host.peers[0].seat == 1, "host assigns the first remote seat");
        // The emptiness test keeps peers[0] from being read when no peer joined, since the check
        // above does not guard this line.
        check(!host.peers.empty() && host.peers[0].name == "mirel" && hostSim.chefs[1].look[0] == 2 &&
                  hostSim.chefs[1].look[1] == 4,
              "hello carries chef identity into the sim");
    }

    // The roster goes from host to client and the profile comes back. Each direction needs a send,
    // a wait and a tick at the receiving end before its result can be checked.
    void Metadata() {
        host.lobby = true;  // the crew gathers in the ready room
        host.wallet = 731;
        host.ownedUpgrades = {0, 2};
        host.paused = true;
        host.SendRoster(hostSim, "shifts/b02.lua");
        Wait(20);
        TickClient();
        check(client.paused && client.selectedShift == "shifts/b02.lua", "room metadata and host pause reach the client");
        check(client.rosterReceived && client.wallet == 731 && client.ownedUpgrades == std::vector<int32_t>{0, 2},
              "host wallet and owned upgrades replicate in room metadata");

        client.ready = true;
        client.SendProfile();
        Wait(20);
        TickHost();
        check(host.ready[1] != 0, "matching room revision accepts readiness");
        // The revision moves on without a roster being sent, so the client's next profile still
        // belongs to the old one. Clearing ready[1] first means that a set flag could only come
        // from that stale profile.
        host.revision += 1;
        host.ready[1] = 0;
        client.SendProfile();
        Wait(20);
        TickHost();
        check(host.ready[1] == 0, "stale readiness cannot ready a changed level");
        host.SendRoster(hostSim, "shifts/b03.lua");
        Wait(20);
        TickClient();
        check(!client.ready && client.selectedShift == "shifts/b03.lua", "level changes clear client readiness");
        // Puts the room back on the lab shift, unpaused and out of the lobby, for the steps that
        // follow.
        host.paused = false;
        host.lobby = false;  // back in the kitchen
        host.SendRoster(hostSim, kLab);
        Wait(20);
        TickClient();

        Frames frames{};
        frames[0].emote = 6;
        // Ticks the client's sim without the host. The snapshot in Prediction later brings its
        // tick back into line with the host's.
        clientSim.Tick(frames);
        check(clientSim.chefs[0].emote == 6 && clientSim.chefs[0].emoteUntil > clientSim.tick,
              "emote edge sets the bubble in the sim");
    }

    // Needs no network: it saves a profile to the temporary folder, loads it back and removes the
    // file.
    void Identity() {
        const fs::path file = TempFolder() / "tamsek_id_test.ini";
        CampaignProfile saved;
        saved.chef_name = "mirel";
        saved.chef_hat = 3;
        saved.chef_color = 5;
        check(saved.Save(file), "identity save writes");
        const CampaignProfile loaded = CampaignProfile::Load(file);
        check(loaded.chef_name == "mirel" && loaded.chef_hat == 3 && loaded.chef_color == 5, "chef identity persists to disk");
        fs::remove(file);
    }

    void Inputs() {
        InputFrame press;
        press.moveX = 1.0f;
        press.interact = 1;
        press.work = 1;
        client.QueueInput(press);
        Wait(30);
        TickHost();
        const InputFrame got = host.TakeInput(1);
        check(got.interact && got.moveX > 0.9f, "client input reaches the host's slot queue");

        InputFrame release;
        release.moveX = 1.0f;
        // Both frames are pushed before a single SendInput, so they share a datagram. If the host
        // merged them, the first TakeInput would already carry the press.
        client.edges.Push(release);
        client.edges.Push(press);
        client.SendInput();
        Wait(30);
        TickHost();
        const InputFrame first = host.TakeInput(1);
        const InputFrame second = host.TakeInput(1);
        check(!first.interact && !first.work && second.interact, "release and re-press in one datagram reach distinct host ticks");

        const uint64_t run = client.runId;
        // An id one off stands for a kitchen that is over. The drop sent under it must not come
        // out of the host's queue.
        client.runId = run - 1;
        InputFrame stale;
        stale.drop = 1;
        client.QueueInput(stale);
        Wait(30);
        TickHost();
        check(!host.TakeInput(1).drop, "stale-run action datagrams cannot act in a new kitchen");
        client.runId = run;
        // Empties the queue after the id is restored, so the stale drop cannot go out again under
        // the valid run.
        client.edges.Clear();
    }

    // First compares a whole tick with MoveChef alone in twin sims, using exact equality because
    // any difference would add up during prediction. Then it checks how snapshots meet a predicted
    // chef.
    void Prediction() {
        Sim a, b;
        a.StartShift(data, 1, {}, 3, nullptr);
        b.StartShift(data, 1, {}, 3, nullptr);
        Frames frames{};
        frames[0].moveX = 1.0f;
        a.Tick(frames);
        b.MoveChef(b.chefs[0], frames[0]);
        check(a.chefs[0].position.x == b.chefs[0].position.x && a.chefs[0].position.y == b.chefs[0].position.y &&
                  a.chefs[0].velocity.x == b.chefs[0].velocity.x && a.chefs[0].velocity.y == b.chefs[0].velocity.y,
              "MoveTick matches TickOnce movement for prediction");

        Chef& mine = clientSim.chefs[size_t(client.seat)];
        InputFrame walk;
        walk.moveZ = -1.0f;
        // Twenty steps the host knows nothing about, which puts the local chef well away from the
        // host's position for it.
        for (int i = 0; i < 20; ++i) clientSim.MoveChef(mine, walk);
        // A copy, because mine is a reference into clientSim and may change when the snapshot is
        // applied.
        const Point predicted = mine.position;
        RunIdleTicks(hostSim, 1);
        host.BroadcastSnapshot(hostSim);
        Wait(30);
        const bool applied = TickClient();
        check(applied && clientSim.tick == hostSim.tick, "snapshot applies to the client shadow sim");
        check(client.hashMismatches == 0, "snapshot hash verifies applied state");
        const Point authoritative = hostSim.chefs[size_t(client.seat)].position;
        auto dist = [](Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); };
        // Comparing distances allows a small correction. The strict less-than also fails if the
        // walk went nowhere, as both distances would then be equal.
        check(dist(mine.position, predicted) < dist(mine.position, authoritative),
              "snapshot preserves the predicted local chef over authoritative state");

        // The goal is written straight into the host's sim, so no onset event is sent. Tick 12000
        // lies inside the window from 10800 to 36000, and the client can learn of it through the
        // snapshot.
        hostSim.goalStart = 10800;
        hostSim.goalWindowEnd = 36000;
        hostSim.tick = 12000;
        RunIdleTicks(hostSim, 1);
        host.BroadcastSnapshot(hostSim);
        Wait(30);
        TickClient();
        check(clientSim.goalStart == 10800 && clientSim.goalWindowEnd == 36000 && clientSim.GoalWindowOpen() &&
                  client.hashMismatches == 0,
              "UDP client recovers goal state after missing the onset event");
    }

    void Leaving() {
        client.Leave();
        Wait(30);
        TickHost();
        check(host.peers.empty(), "bye frees the remote seat");
        RoomClient other;
        // The check is reached only when ConnectDirect returns normally. A throw records nothing,
        // which is why this step is not counted in kRoomChecks.
        try {
            other.ConnectDirect("not-an-address");
            check(false, "bad join text throws");
        } catch (const std::exception&) {
        }
    }
};

}  // namespace

void WireCodec(const Vorn::Games::GameSpec& spec, Check check) {
    DataSet data;
    DataSet::Load(data, spec, kLab);
    InputFrames(check);
    Snapshot(data, check);
    // Loopback keeps a reference to data, so data must outlive it. The heap keeps two sims, a host
    // and a client off the stack.
    auto loopback = std::make_unique<Loopback>(data, check);
    loopback->Run();
}

}  // namespace Tamsek::Tests
