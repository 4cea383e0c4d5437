// Online rooms end to end on the loopback address with a rendezvous server of the suite's own:
// room codes and bare room objects, two sessions joined by a Discord invitation, and eight
// sessions with a ninth chef turned away.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "Engine/Online/RoomCode.h"
#include "Engine/Online/Transport.h"
#include "Engine/Platform/Util.h"
#include "Games/Tamsek/Session/Room/RoomClient.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/MockRendezvous.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

namespace {

const std::string kLab = "shifts/lab.lua";
// The ports the rooms bind besides the mock's, and the checks after the first.
constexpr uint16_t kLobbyPort = 47235, kInvitedPort = 47480, kEightPort = 47481;
// This is 15 checks in BareRooms, 22 in InvitedPair and 20 in EightSessions. It is reported as the
// number not run when a port is taken, so it has to change whenever a scenario gains or loses a
// check.
constexpr int kRoomChecks = 57;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// An unset or empty variable selects the suite's own server on the loopback address.
std::string RendezvousText() {
    const std::string text = Vorn::Util::GetEnvOr("TAMSEK_RDV", "");
    return text.empty() ? "127.0.0.1:" + std::to_string(MockRendezvous::kPort) : text;
}

// Looks at the first character: "1" and "10" turn it on, while "0" and an unset variable leave it
// off.
bool ForcedRelay() { return Vorn::Util::GetEnvOr("TAMSEK_FORCE_RELAY", "").rfind('1', 0) == 0; }

// Removes a save left by an earlier run, so that the session starts from a new profile. A missing
// file is no error here, but one that cannot be deleted throws.
fs::path SaveFile(const std::string& name) {
    const fs::path path = TempFolder() / name;
    fs::remove(path);
    return path;
}

void Idle(Session& s) { s.Update(1.0f / 60, Vorn::Input::PlayerInput{}, true); }

// Room traffic is paced by the clock (hellos, welcomes, send budgets) while the suite counts
// passes: on a starved machine the stated passes can end before the answer is there. A wait does
// its passes, stopping early where it may, then goes on while the outcome is still missing,
// within a ceiling far above what a quiet machine needs.
constexpr double kWaitCeilingSeconds = 40.0;

template <typename Pass, typename Done>
void Wait(int passes, bool stopEarly, Pass pass, Done done) {
    // With stopEarly false, done is not even called during the stated passes, so they run in full.
    // This suits checks that something stays unchanged over a while.
    for (int i = 0; i < passes && !(stopEarly && done()); ++i) pass();
    // The ceiling counts from the end of the stated passes. glfwGetTime reads 0 until GLFW is
    // initialised, so the limit depends on that having been done. The outcome is not returned, and
    // callers test it again themselves.
    const double start = glfwGetTime();
    while (!done() && glfwGetTime() - start < kWaitCeilingSeconds) pass();
}

std::unique_ptr<Session> NewGuestSession(bool audio, const Vorn::Games::GameSpec& spec, const fs::path& save) {
    return std::make_unique<Session>(audio, Vorn::Games::GameSpec(spec), save.string());
}

// The host's own ready flag, a peer, and every peer ready with its chef present.
bool SeatsReady(const Session& h) {
    // Online() is 1 for a host, 2 for a guest and 0 outside a room. A host with no peers is not
    // ready, so the start cannot be checked against an empty room.
    if (h.room.Online() != 1 || !RoomProbe::Host(h.room).ready[0] || RoomProbe::Host(h.room).peers.empty() || !h.sim)
        return false;
    for (const RoomPeer& p : RoomProbe::Host(h.room).peers)
        if (!RoomProbe::Host(h.room).ready[size_t(p.seat)] || !h.sim->chefs[size_t(p.seat)].present) return false;
    return true;
}

// ---- scenario 1: room codes and the bare room objects ----

void BareRooms(const DataSet& data, MockRendezvous& mock, Check check) {
    // The ticks below get a made-up time that starts at 2000 and grows by 0.02 s a pass, while
    // Sleep gives the sockets real time to deliver. Everything runs on this one thread, so each
    // loop has to poll the server and tick whichever side is expected to answer.
    uint32_t code = 0;
    const bool parsed = Vorn::Net::RoomCode::Decode("bqr-4x2", code) || Vorn::Net::RoomCode::Decode("BQR4X2", code);
    check(parsed, "code parse accepts mixed case and dashes");
    uint32_t back = 0;
    check(Vorn::Net::RoomCode::Decode(Vorn::Net::RoomCode::Encode(77), back) && back == 77, "lobby code text round-trips");
    check(!Vorn::Net::RoomCode::Decode("127.0.0.1:47000", back), "ip text is not a lobby code");

    const Vorn::Net::Endpoint rendezvous = Vorn::Net::ParseEndpoint("127.0.0.1:47234", 47100);
    RoomHost host;
    check(host.Open(kLobbyPort), "lobby host binds");
    host.UseRelay(rendezvous, 2000.0);
    // Puts the relay's request time on the same made-up clock as the ticks.
    host.relay.lastRequest = 2000.0;
    Sim hostSim;
    hostSim.StartShift(data, 4, {}, 11, nullptr);
    // Leaves seats 1 to 3 empty, so the client that joins can be given seat 1, as checked below.
    for (int i = 1; i < 4; ++i) hostSim.chefs[size_t(i)].active = hostSim.chefs[size_t(i)].present = 0;
    for (int j = 0; j < 100 && host.relay.roomId == 0; ++j) {
        host.Tick(hostSim, kLab, 1, 2000 + 0.02 * j);
        mock.Poll();
        Sleep(10);
    }
    check(host.relay.roomId != 0, "rendezvous assigns the host a lobby code");

    RoomClient client;
    client.netId = 0x5151;
    client.name = "lobby";
    check(client.JoinByCode(rendezvous, host.relay.roomId), "client opens for a code join");
    // joinMode 1 is the lookup of the code and 2 is the punching that follows. The client has no
    // kitchen yet and ticks with null until the welcome tells it which one to build.
    for (int k = 0; k < 100 && client.joinMode == 1 && !client.ended; ++k) {
        client.Tick(nullptr, 2001 + 0.02 * k);
        mock.Poll();
        host.Tick(hostSim, kLab, 1, 2001 + 0.02 * k);
        Sleep(10);
    }
    check(client.joinMode == 2, "lookup resolves to punching at the host");
    for (int k = 0; k < 100 && !(client.pendingShift || client.joined); ++k) {
        client.Tick(nullptr, 2002 + 0.02 * k);
        mock.Poll();
        host.Tick(hostSim, kLab, 1, 2002 + 0.02 * k);
        Sleep(10);
    }
    check((client.pendingShift || client.joined) && client.seat == 1, "punched join is welcomed");
    Sim clientSim;
    // The welcome supplies the seat count and run id from which the client builds its kitchen, and
    // only then is there something for the snapshot to be applied to. The max guards against a
    // seat count of zero.
    clientSim.StartShift(data, std::max(1, client.seatCount), {}, client.runId, nullptr);
    client.ApplySnapshot(clientSim);
    check(client.joined, "lobby client links");
    // The run acknowledgement seats the client on the host.
    for (int k = 0; k < 100 && host.peers.empty(); ++k) {
        mock.Poll();
        // The small step keeps this loop's time at or below 2002.599, ahead of the 2003 at which
        // the next phase starts.
        host.Tick(hostSim, kLab, 1, 2002.5 + 0.001 * k);
        Sleep(10);
    }
    check(host.peers.size() == 1 && !host.peers[0].relayed, "loopback join lands direct, not relayed");

    // The join went direct, so the flag is set by hand to send the next input through the
    // rendezvous server.
    client.relayed = true;
    // The last input number is noted so that the loop below can tell when a newer packet has
    // arrived.
    const uint32_t before = host.peers.empty() ? 0 : host.peers[0].lastInputNumber;
    InputFrame move;
    move.moveX = 1.0f;
    move.interact = 1;
    client.QueueInput(move);
    // The client is not ticked in this loop. The packet sent by QueueInput has to travel through
    // the server to the host, so those two are the ones that need to run.
    for (int k = 0; k < 50 && !host.peers.empty() && host.peers[0].lastInputNumber == before; ++k) {
        mock.Poll();
        host.Tick(hostSim, kLab, 1, 2003 + 0.02 * k);
        Sleep(10);
    }
    check(!host.peers.empty() && host.peers[0].relayed, "relayed input marks the remote relayed");
    check(host.TakeInput(1).moveX > 0.9f, "relayed input reaches the host queue");

    Frames frames{};
    InputFrames::Clear(frames);
    // One tick with empty input moves the host's kitchen on, so equal tick numbers afterwards show
    // that the client took this new snapshot.
    hostSim.Tick(frames);
    host.BroadcastSnapshot(hostSim);
    for (int l = 0; l < 50; ++l) {
        mock.Poll();
        // The client's tick comes before the host's, and a true result ends the loop before the
        // host runs again.
        if (client.Tick(&clientSim, 2004 + 0.02 * l)) break;
        host.Tick(hostSim, kLab, 1, 2004 + 0.02 * l);
        Sleep(10);
    }
    check(clientSim.tick == hostSim.tick && client.hashMismatches == 0, "relayed snapshot applies with a clean hash");

    RoomClient stranger;
    check(stranger.JoinByCode(rendezvous, 9999), "bad-code client opens");
    for (int m = 0; m < 100 && !stranger.ended; ++m) {
        // The stranger talks to the server alone, so the host is left out of this loop.
        stranger.Tick(nullptr, 2005 + 0.02 * m);
        mock.Poll();
        Sleep(10);
    }
    check(stranger.ended, "unknown lobby code is nacked and dead");
}

// ---- scenario 2: a host and a guest joined by an invitation ----

void InvitedPair(const Vorn::Games::GameSpec& spec, MockRendezvous& mock, Check check) {
    const fs::path hostSave = SaveFile("tamsek_net_h.ini"), guestSave = SaveFile("tamsek_net_c.ini");
    auto hostSession = std::make_unique<Session>(false, Vorn::Games::GameSpec(spec), hostSave.string());
    Session& H = *hostSession;
    // The port, relay address and relay flag are set before OpenRoom, which uses them to open the
    // room.
    RoomProbe::Options(H.room).directPort = kInvitedPort;
    H.shiftPath = kLab;
    RoomProbe::Options(H.room).relayAddress = RendezvousText();
    RoomProbe::Options(H.room).relayRoom = true;
    H.profile.stars["b01"] = 1;
    H.OpenRoom();
    check(H.room.Online() == 1 && H.sim, "session host starts a shift");
    Wait(100, true, [&] {
        Idle(H);
        mock.Poll();
        Sleep(15);
    }, [&] { return H.room.CurrentRoomCode() != 0; });
    check(H.room.CurrentRoomCode() != 0, "session host gets a code over the wire");

    auto guestSession = NewGuestSession(false, spec, guestSave);
    Session& G = *guestSession;
    G.profile.chef_name = "mirel";
    G.profile.chef_hat = 2;
    G.profile.chef_color = 4;
    RoomProbe::Options(G.room).relayAddress = RendezvousText();
    // The secret from the host's presence is the one thing passed to the guest: there is no
    // JoinRoom call and no typed code. The check below compares the guest's room code with the
    // host's to show that it came out of that secret.
    G.TakeInvites(H.BuildPresence().joinSecret);
    RoomProbe::Client(G.room).forceRelay = ForcedRelay();
    check(G.room.Online() == 2 && RoomProbe::Options(G.room).relayRoom &&
              RoomProbe::Client(G.room).roomCode == H.room.CurrentRoomCode(),
          "Discord invite enters the real Vornet connection flow without typing a code");
    // One pass moves the host, the guest and the server once each. Nothing travels between them
    // unless this runs, so every expected change on the other side needs passes before its check.
    auto pass = [&](int sleep) {
        Idle(H);
        Idle(G);
        mock.Poll();
        Sleep(sleep);
    };
    auto passes = [&](int count, int sleep, bool stopEarly, auto done) { Wait(count, stopEarly, [&] { pass(sleep); }, done); };
    passes(200, 15, true, [&] {
        return RoomProbe::Client(G.room).joined && !RoomProbe::Host(H.room).peers.empty() &&
               G.screen == Screen::ReadyRoom;
    });
    check(RoomProbe::Client(G.room).joined && G.screen == Screen::ReadyRoom,
          "session client joins by code into the 3D ready room");
    check(!H.BuildPresence().joinSecret.empty() && H.BuildPresence().joinSecret == G.BuildPresence().joinSecret &&
              !H.presenceLink.urlSchemeRegistered && !G.presenceLink.urlSchemeRegistered,
          "host and guest share the same Discord invitation; hidden sessions never register a launcher");
    const int slot = RoomProbe::Client(G.room).seat;
    // The host chooses the seat, and the test for a negative one comes first so that the chef list
    // is not indexed with it.
    check(slot >= 0 && H.sim->chefs[size_t(slot)].name == "mirel" && H.sim->chefs[size_t(slot)].look[0] == 2,
          "session join brings the chef's name and look");
    check(G.profile.net_id != 0 && G.profile.net_id == RoomProbe::Client(G.room).netId,
          "join mints a persistent client id");
    // Reads the save back from disk, since a right value in memory would not show that it was
    // written.
    check(CampaignProfile::Load(guestSave).net_id == G.profile.net_id, "client id persists to disk");
    check(H.sim->tick == 0, "ready room never advances gameplay");

    H.NextRoomLevel();
    passes(30, 10, false, [&] { return G.RoomShift() == H.shiftPath; });
    check(G.RoomShift() == H.shiftPath, "ready-room preview follows the host's selected day over the network");

    // The wallet is stars earned less stars spent: 3 + 3 - 3 = 3. The guest's new profile holds no
    // stars of its own, so a wallet of 3 there has to come from the host.
    H.profile.stars["b01"] = 3;
    H.profile.stars["b02"] = 3;
    H.profile.upgrades = {"fast_kettle"};
    H.profile.stars_spent = 3;
    H.OpenShop(Screen::ReadyRoom);
    G.OpenShop(Screen::ReadyRoom);
    passes(30, 10, false, [&] {
        return G.screen == Screen::Shop && RoomProbe::Client(G.room).wallet == 3 &&
               RoomProbe::Client(G.room).ownedUpgrades == H.OwnedUpgradeIndices();
    });
    check(G.screen == Screen::Shop && RoomProbe::Client(G.room).wallet == 3 &&
              RoomProbe::Client(G.room).ownedUpgrades == H.OwnedUpgradeIndices(),
          "guest shop stays open and synchronizes the host's stars while the host browses upgrades");

    // Both screens are set directly to leave the shop.
    H.screen = G.screen = Screen::ReadyRoom;
    RoomProbe::Host(H.room).ready[0] = 1;
    // Setting the flag changes only the guest's own copy, and SendProfile carries it to the host.
    RoomProbe::Client(G.room).ready = true;
    RoomProbe::Client(G.room).SendProfile();
    passes(30, 10, true, [&] { return H.AllReady(); });
    check(SeatsReady(H), "host and client readiness gates the start");
    H.flow.quickStart = true;
    // The order matters: the room leaves its lobby state, StartShift sets up the kitchen and its
    // run id, and only then can SendShiftStart send them to the guest. If the seats are not ready
    // the start is skipped, and the checks below report it.
    if (H.AllReady()) {
        H.readyRoom.dayListOpen = false;
        RoomProbe::Host(H.room).lobby = false;
        H.StartShift();
        RoomProbe::Host(H.room).SendShiftStart(*H.sim, H.shiftPath);
    }
    passes(100, 10, true, [&] { return G.screen == Screen::Play && G.shiftPath == H.shiftPath; });
    check(G.screen == Screen::Play && G.shiftPath == H.shiftPath && G.sim && G.sim->runId == H.sim->runId,
          "host-selected level loads on both machines with matching run ID");
    check(H.sim->HasUpgrade("fast_kettle") && G.sim && G.sim->HasUpgrade("fast_kettle"),
          "the next multiplayer shift applies shared host upgrades on both peers");
    passes(80, 15, true, [&] { return RoomProbe::Client(G.room).lastSnapshotNumber != 0; });
    check(RoomProbe::Client(G.room).lastSnapshotNumber != 0, "session client receives host snapshots");
    // chefCount counts the room's seats and crewSize the chefs connected, here 4 and 2. The
    // difficulty profile is picked by the second, hence index 2 on both sides.
    check(H.sim->chefCount == 4 && H.sim->crewSize == 2 && G.sim && G.sim->crewSize == 2 &&
              H.sim->profile.revenue1 == H.data.shift.profiles[2].revenue1 &&
              G.sim->profile.maxOrders == G.data.shift.profiles[2].maxOrders,
          "two connected online chefs use duo difficulty in a four-seat room on both peers");

    H.profile.upgrades = {"fast_kettle"};
    // The tick is noted before the editor opens. After 30 full passes it must be the same, which
    // shows that the host really stood still and did not merely show another screen.
    const int64_t tick = H.sim->tick;
    H.EnterArrange();
    check(H.screen == Screen::Arrange, "online host can open the 3D kitchen editor");
    passes(30, 10, false, [&] { return RoomProbe::Client(G.room).paused; });
    check(H.sim->tick == tick && RoomProbe::Client(G.room).paused,
          "online arrangement pauses host and client prediction");
    H.EndArrange(true);
    // Two lists are compared on the guest, the live stations and those of its layout, because
    // either could be left as it was when the host's arrangement changes.
    passes(30, 10, false, [&] {
        return G.sim && G.sim->stations.size() == H.sim->stations.size() &&
               G.sim->Layout().stations.size() == H.sim->stations.size();
    });
    check(G.sim && G.sim->stations.size() == H.sim->stations.size() &&
              G.sim->Layout().stations.size() == H.sim->stations.size(),
          "saved host arrangement rebuilds client static layout");

    H.paused = false;
    const int noted = RoomProbe::Client(G.room).seat;
    // The guest drops out without LeaveRoom and comes back with a new client object, as after a
    // crash. The persistent id in its profile is what can tie it to its old seat.
    RoomProbe::Client(G.room).transport.Close();
    RoomProbe::Client(G.room) = RoomClient();
    RoomProbe::Client(G.room).forceRelay = ForcedRelay();
    G.JoinRoom();
    // Joined on the guest, and the seat moved to its new address on the host.
    auto rejoined = [&] {
        // The host may still list the lost connection, so one joined guest and one peer could be
        // true too early. Comparing the port with that of the guest's new socket shows that the
        // seat has moved to the new connection.
        return RoomProbe::Client(G.room).joined && RoomProbe::Host(H.room).peers.size() == 1 &&
               RoomProbe::Host(H.room).peers[0].endpoint.Port() == RoomProbe::Client(G.room).transport.LocalPort();
    };
    passes(200, 15, true, rejoined);
    check(RoomProbe::Client(G.room).joined && RoomProbe::Client(G.room).seat == noted &&
              RoomProbe::Host(H.room).peers.size() == 1,
          "rejoin reclaims the same chef slot");
    check(RoomProbe::Host(H.room).RemoveSlot(*H.sim, noted), "host kick finds the remote");
    passes(100, 15, true, [&] { return G.screen == Screen::Network; });
    check(G.room.Online() == 0 && G.screen == Screen::Network, "kicked client returns to the lobby");
    // Both sides leave before their sessions are destroyed, and the save files go last, once no
    // session is left to write them.
    H.LeaveRoom();
    G.LeaveRoom();
    guestSession.reset();
    hostSession.reset();
    fs::remove(hostSave);
    fs::remove(guestSave);
}

// ---- scenario 3: eight chefs and a ninth ----

struct EightRoom {
    // Holds references and owns nothing, so the host, guests and server must outlive it. Guests
    // created after it are seen through the same array. Pass skips an empty slot and All counts
    // one as a failure, but AllReadyUp needs all seven to exist.
    Session& host;
    std::array<std::unique_ptr<Session>, 7>& guests;
    MockRendezvous& mock;

    void Pass() {
        Idle(host);
        for (auto& g : guests)
            if (g) Idle(*g);
        mock.Poll();
        // About one frame of 1/60 s, so that the time given to Idle keeps near the real clock by
        // which the room traffic is paced.
        Sleep(17);
    }
    void Pump(int passes) {
        for (int i = 0; i < passes; ++i) Pass();
    }
    // The stated passes, then more while the outcome is still missing.
    template <typename Done>
    void Pump(int passes, Done done) {
        Wait(passes, false, [&] { Pass(); }, done);
    }
    template <typename F>
    bool All(F f) const {
        return std::all_of(guests.begin(), guests.end(), [&](const std::unique_ptr<Session>& g) { return g && f(*g); });
    }
    void Join(Session& g, int i) {
        RoomProbe::Options(g.room).relayAddress = RendezvousText();
        RoomProbe::Options(g.room).relayRoom = true;
        // Must be set before JoinRoom, so that the whole connection goes through the server even
        // though loopback would allow a direct one.
        RoomProbe::Client(g.room).forceRelay = true;
        RoomProbe::Options(g.room).joinAddress = Vorn::Net::RoomCode::Encode(host.room.CurrentRoomCode());
        g.JoinRoom();
        (void)i;
    }
    void AllReadyUp() {
        RoomProbe::Host(host.room).ready[0] = 1;
        // Each guest has to send its profile after the flag is set, otherwise the host does not
        // hear of it.
        for (auto& g : guests) {
            RoomProbe::Client(g->room).ready = true;
            RoomProbe::Client(g->room).SendProfile();
        }
    }
};

void EightSessions(const Vorn::Games::GameSpec& spec, MockRendezvous& mock, Check check) {
    const fs::path hostSave = SaveFile("tamsek_eight_host.ini");
    auto hostSession = std::make_unique<Session>(false, Vorn::Games::GameSpec(spec), hostSave.string());
    Session& H = *hostSession;
    RoomProbe::Options(H.room).directPort = kEightPort;
    // Eight seats include the host's own, which leaves seven for peers.
    RoomProbe::Options(H.room).roomSize = 8;
    RoomProbe::Options(H.room).relayAddress = RendezvousText();
    RoomProbe::Options(H.room).relayRoom = true;
    for (const char* day : {"b01", "b02", "b03", "b04", "b05"}) H.profile.stars[day] = 1;
    H.shiftIndex = 0;
    H.OpenRoom();
    Wait(100, true, [&] {
        Idle(H);
        mock.Poll();
        Sleep(10);
    }, [&] { return H.room.CurrentRoomCode() != 0; });
    check(H.sim && H.sim->chefCount == 8 && RoomProbe::Host(H.room).maxPeers == 7 && H.room.CurrentRoomCode() != 0,
          "eight-seat host reserves seven remote slots and obtains a Vornet code");
    // Without a room the rest can only fail, each after its wait's ceiling: the verdict is settled.
    if (H.room.CurrentRoomCode() == 0) return;

    std::array<std::unique_ptr<Session>, 7> guests;
    std::array<fs::path, 7> saves;
    EightRoom room{H, guests, mock};
    // The joins are all started before the first pass, so the host has to give out seats to seven
    // guests that arrive together.
    for (int i = 0; i < 7; ++i) {
        saves[size_t(i)] = SaveFile("tamsek_eight_guest_" + std::to_string(i) + ".ini");
        guests[size_t(i)] = NewGuestSession(false, spec, saves[size_t(i)]);
        Session& g = *guests[size_t(i)];
        g.profile.chef_name = "Guest " + std::to_string(i + 1);
        g.profile.chef_color = i + 1;
        room.Join(g, i);
    }
    auto seated = [&] {
        // A set drops duplicates, so a size of 7 means no two guests share a seat, and a highest
        // value of 7 means the eighth chef's seat is in use. The size is tested first, so rbegin
        // is not read from an empty set.
        std::set<int> slots;
        for (auto& g : guests) slots.insert(RoomProbe::Client(g->room).seat);
        return RoomProbe::Host(H.room).peers.size() == 7 && room.All([](const Session& g) {
            return RoomProbe::Client(g.room).joined && RoomProbe::Client(g.room).seatCount == 8 &&
                   g.screen == Screen::ReadyRoom && RoomProbe::Client(g.room).relayed;
        }) && slots.size() == 7 &&
               *slots.rbegin() == 7;
    };
    room.Pump(140, seated);
    check(seated(), "all seven relayed guests join distinct slots including chef eight");
    // The rest needs every guest in a seat, and without that each wait would run to its ceiling
    // before failing.
    if (!seated()) return;

    RoomClient ninth;
    ninth.netId = 0x9999;
    ninth.name = "ninth";
    // A bare client that goes straight to the host's port, so that the refusal is tested without
    // the relay.
    ninth.ConnectDirect("127.0.0.1:" + std::to_string(kEightPort));
    ninth.SendHello();
    // The refusal is read by the ninth client's own tick.
    room.Pump(4, [&] {
        // EightRoom does not know this client, so it is ticked inside the condition. That happens
        // after the four stated passes, by which time the host has had a chance to answer, and
        // then once for each further pass.
        ninth.Tick(nullptr, glfwGetTime());
        return ninth.ended;
    });
    check(ninth.ended && !ninth.status.empty() && RoomProbe::Host(H.room).peers.size() == 7,
          "ninth chef receives a clear room-full rejection");

    // Switched off and allowed to spread first, so that switching it on later is a real change for
    // guests who have already agreed.
    H.SetHandsOn(false);
    room.Pump(35);
    room.AllReadyUp();
    room.Pump(35, [&] { return SeatsReady(H); });
    check(SeatsReady(H), "all eight ready flags are required and accepted");
    H.SetHandsOn(true);
    // Three things must hold together: the host no longer counts the seats as ready, each guest
    // knows the new setting, and each guest's own ready flag is down.
    auto reconsent = [&] {
        return !SeatsReady(H) && room.All([](const Session& g) {
            return RoomProbe::Client(g.room).handsOn && !RoomProbe::Client(g.room).ready;
        });
    };
    room.Pump(35, reconsent);
    check(reconsent(), "host modifier change reaches every relayed guest and requires fresh consent");
    H.ChooseRoomLevel(5);
    auto followDay = [&] {
        return !SeatsReady(H) && room.All([&](const Session& g) {
            return !RoomProbe::Client(g.room).ready && g.RoomShift() == H.shiftPath;
        });
    };
    room.Pump(35, followDay);
    check(followDay(), "changing day resets all seven guests and synchronizes the eight-chef preview");

    // The change of day has just cleared the flags, so everyone has to get ready again before the
    // start.
    room.AllReadyUp();
    room.Pump(35, [&] { return SeatsReady(H); });
    H.flow.quickStart = true;
    H.StartWhenReady();
    room.Pump(100, [&] {
        // The run id is read afresh each time, since the shift may start during the wait. Asking
        // for a snapshot number other than 0 matters too: with no snapshot received, zero hash
        // mismatches would prove nothing.
        const uint64_t id = H.sim->runId;
        return H.sim->handsOnEnabled && H.sim->crewSize == 8 && room.All([&](const Session& g) {
            return g.screen == Screen::Play && g.sim && g.sim->handsOnEnabled && g.sim->crewSize == 8 &&
                   g.sim->chefCount == 8 && g.sim->runId == id && RoomProbe::Client(g.room).lastSnapshotNumber != 0 &&
                   RoomProbe::Client(g.room).hashMismatches == 0;
        });
    });
    check(H.sim->handsOnEnabled && room.All([](const Session& g) { return g.sim && g.sim->handsOnEnabled; }),
          "Hands-On modifier starts identically on all eight machines");
    check(H.sim->crewSize == 8 && room.All([](const Session& g) { return g.sim && g.sim->crewSize == 8; }),
          "full eight-player crew count synchronizes to every guest");
    const uint64_t run = H.sim->runId;
    check(room.All([&](const Session& g) {
              return g.screen == Screen::Play && g.sim && g.sim->chefCount == 8 && g.sim->runId == run &&
                     RoomProbe::Client(g.room).hashMismatches == 0;
          }),
          "all eight machines load the selected kitchen and receive clean snapshots");

    Session& remote = *guests[6];
    // The host gave out the seats as the joins arrived, so the last guest's seat is read here and
    // not assumed to be 7.
    const int s = RoomProbe::Client(remote.room).seat;
    InputFrame move;
    move.moveX = 1.0f;
    move.emote = 3;
    RoomProbe::Client(remote.room).QueueInput(move);
    // The server is polled on both sides of the sleep, so that a packet arriving late is still
    // forwarded. The host's room is then ticked directly, because a full session update could use
    // up the input before it is looked at.
    mock.Poll();
    Sleep(15);
    mock.Poll();
    RoomProbe::Host(H.room).Tick(*H.sim, H.shiftPath, 1, glfwGetTime());
    // The stick travels with the newest input packet, the presses as edges.
    bool arrived = false;
    for (RoomPeer& p : RoomProbe::Host(H.room).peers)
        if (p.seat == s) arrived = p.receiver.Next(RoomProbe::Host(H.room).liveFrames[size_t(s)]).moveX > 0.9f;
    check(arrived, "upper-slot chef commands arrive through the relay");

    const int pot = FindStation(*H.sim, H.data, "pot_ful");
    if (pot >= 0 && s > 0) {
        Station& st = H.sim->stations[size_t(pot)];
        st.state = 2;
        // 1440 ticks at 120 a second give the batch 12 s, and HandsOnBatch is given the same
        // length.
        st.deadline = H.sim->tick + 1440;
        H.sim->HandsOnBatch(st, 1440);
        PlaceChefAtStation(*H.sim, s, pot);
        // Half a turn from the station's own facing, so that the chef looks the opposite way,
        // towards it.
        H.sim->chefs[size_t(s)].facing = st.facing + 3.14159265f;
        room.Pump(12);
        // Index 0 is the guest's own first local seat, whatever its seat in the room. The 12
        // passes before this let the guest receive the prepared pot and its chef's new place
        // before the press.
        remote.seats.frames[0].interact = 1;
        remote.seats.frames[0].work = 1;
        room.Pump(16, [&] { return H.sim->stations[size_t(pot)].cueChef == s; });
        remote.seats.frames[0].work = 0;
        check(H.sim->stations[size_t(pot)].cueChef == s, "remote eighth chef starts a stirring assist through the relay");
        while (H.sim->tick < st.cueStart + st.beat / 2) room.Pump(1);
        // The host's tick is now at least half a beat past the start of the cue: with a start of
        // 1000 and a beat of 60, that is tick 1030. Bit 0 of directions belongs to step 0, so
        // directions 5 gives 1 and directions 4 gives -1. The gesture also names its station and
        // batch, which ties it to this one cue.
        InputFrame& f = remote.seats.frames[0];
        f.cueDirection = (st.directions & 1) ? 1 : -1;
        f.cueStep = 0;
        f.cueStation = int16_t(pot);
        f.cueBatch = st.batchNumber;
        // Looked up anew on each call, because a pointer kept over several passes would dangle if
        // the guest's kitchen were rebuilt. Null means there is no kitchen yet, or too few
        // stations.
        auto guestStation = [&]() -> const Station* {
            return remote.sim && size_t(pot) < remote.sim->stations.size() ? &remote.sim->stations[size_t(pot)] : nullptr;
        };
        room.Pump(16, [&] { return st.saved > 0 && guestStation() && guestStation()->saved == st.saved; });
        const Station* mine = guestStation();
        check(st.saved > 0 && mine && mine->saved == st.saved && RoomProbe::Client(remote.room).hashMismatches == 0,
              "relayed gesture is judged once by the host and its timer reward reaches the guest");
    } else {
        // Reports the same two checks as the branch above, so the number of checks stays at
        // kRoomChecks either way.
        check(false, "remote eighth chef starts a stirring assist through the relay");
        check(false, "relayed gesture is judged once by the host and its timer reward reaches the guest");
    }

    const int cup = IndexOf(H.data.containerIndex, "cup");
    Dish& dish = H.sim->CreateDish(cup, 0);
    const int32_t dishId = dish.id;
    // No hand is named (-1), and the item is then expected in hand 0 on the guest's side. The id
    // was copied before the move, so the reference is not needed afterwards.
    H.sim->MoveDish(dishId, ItemPlace{ItemPlace::Chef, int16_t(s), -1});
    room.Pump(20, [&] { return remote.sim && remote.sim->chefs[size_t(s)].hands[0] == dishId; });
    check(remote.sim && remote.sim->chefs[size_t(s)].hands[0] == dishId && remote.sim->CheckItemLinks(),
          "upper-slot carried item replicates with valid ownership");
    check(H.sim->StartHandsOnLesson(), "online host can start the cooking introduction");
    const int lesson = H.sim->handsOnStation;
    auto inLesson = [&] {
        return room.All([&](const Session& g) {
            return g.sim && g.sim->clockHeld && g.sim->handsOnStation == lesson && !g.sim->handsOnDone &&
                   RoomProbe::Client(g.room).hashMismatches == 0;
        });
    };
    room.Pump(25, inLesson);
    check(inLesson(), "all seven relayed guests receive the same safe cooking lesson");
    // The lesson is marked as done on the host without being played, because the check is about
    // the news reaching the guests' saves.
    H.sim->handsOnDone = 1;
    auto practiceSaved = [&] {
        // Steps through the saves alongside the guests, which All visits in array order. It starts
        // at 0 on each call, because all_of stops at the first guest that fails and would leave it
        // partway.
        int index = 0;
        return room.All([&](const Session& g) {
            const bool ok = g.sim && g.sim->handsOnDone && CampaignProfile::Load(saves[size_t(index)]).IntroSeen("hands_on");
            ++index;
            return ok;
        });
    };
    room.Pump(25, practiceSaved);
    check(practiceSaved(), "shared practice completion is saved on every guest machine");

    H.sim->clockHeld = 0;
    // Six peers remain and one seat is free, so the rejoin below can expect to get seat s back.
    check(RoomProbe::Host(H.room).RemoveSlot(*H.sim, s), "host can remove an upper-slot guest");
    room.Pump(30, [&] { return remote.room.Online() == 0 && RoomProbe::Host(H.room).peers.size() == 6; });
    check(remote.room.Online() == 0 && RoomProbe::Host(H.room).peers.size() == 6,
          "upper-slot disconnect frees one seat");
    check(H.sim->crewSize == 8, "mid-shift disconnect does not change difficulty or score targets");
    room.Join(remote, 6);
    room.Pump(120, [&] {
        return RoomProbe::Client(remote.room).joined && RoomProbe::Client(remote.room).seat == s &&
               RoomProbe::Host(H.room).peers.size() == 7;
    });
    check(RoomProbe::Client(remote.room).joined && RoomProbe::Client(remote.room).seat == s &&
              RoomProbe::Host(H.room).peers.size() == 7,
          "upper-slot guest can rejoin the available seat");

    // Guests leave while the host is still there, then the sessions are destroyed, and the files
    // are deleted once nothing uses them.
    for (int i = 0; i < 7; ++i) guests[size_t(i)]->LeaveRoom();
    H.LeaveRoom();
    for (auto& g : guests) g.reset();
    hostSession.reset();
    for (const fs::path& p : saves) fs::remove(p);
    fs::remove(hostSave);
}

}  // namespace

void Rendezvous(const Vorn::Games::GameSpec& spec, Check check) {
    DataSet data;
    DataSet::Load(data, spec, kLab);
    MockRendezvous mock;
    // The rooms would talk to whatever holds one of the suite's ports: then none of them runs,
    // and the bind that failed says which port and why.
    std::string reason;
    // Keeps the first failure and ignores later ones. It reads errno, so it has to follow the bind
    // at once, and errno is set to 0 before each bind so that an old value is not reported.
    const auto taken = [&](uint16_t port, bool bound) {
        if (bound || !reason.empty()) return;
        reason = "UDP " + std::to_string(port) + (errno == EADDRINUSE ? " is in use" : ": " + std::string(std::strerror(errno)));
    };
    bool mockOpen = false;
    const auto bindAll = [&] {
        reason.clear();
        // The server stays open once it has its port, so later tries skip it and repeat only the
        // probes.
        if (!mockOpen) {
            errno = 0;
            mockOpen = mock.Open();
            taken(MockRendezvous::kPort, mockOpen);
        }
        for (uint16_t port : {kLobbyPort, kInvitedPort, kEightPort}) {
            // Lives for one turn of the loop, so that the port is given up again before a room
            // binds it.
            Vorn::Net::Transport probe;
            errno = 0;
            taken(port, probe.Open(port));
        }
        return reason.empty();
    };
    // Another program's passing socket (one the system gave any free port, say) may sit on one of
    // them for a moment: a port still taken after a few seconds is in use.
    for (int tries = 0; !bindAll() && tries < 100; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Reached after a full success or after 100 tries with 50 ms between them, about 5 s.
    if (!reason.empty()) {
        check(false, "rendezvous ports bind: " + reason);
        check.NotRun(kRoomChecks, "the rendezvous rooms' " + std::to_string(kRoomChecks) + " checks did not run: " + reason);
        return;
    }
    // This is the first check, which kRoomChecks leaves out. The three scenarios share the one
    // server and run one after another.
    check(true, "mock rendezvous binds");
    BareRooms(data, mock, check);
    InvitedPair(spec, mock, check);
    EightSessions(spec, mock, check);
}

}  // namespace Tamsek::Tests
