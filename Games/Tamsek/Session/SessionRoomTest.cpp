// Two kitchen sessions in one process: a host and a guest joined over loopback, directly and
// through the test relay by room code, with and without simulated impairment.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Engine/Online/DiscordPayload.h"
#include "Engine/Online/RoomCode.h"
#include "Engine/Testing/TestRelay.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;

namespace {

// Binds a free UDP port that no one else may share; returns the socket and sets `port`.
int TakePort(uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof at;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(at.sin_port);
    return fd;
}

class RoomFlow : public TamsekTest::SessionTest {
protected:
    std::unique_ptr<Session> MakeAt(const std::string& file) {
        return std::make_unique<Session>(false, spec, (dir / file).string());
    }
    void Step(Session& h, Session& g, int frames = 1) {
        const Vorn::Input::PlayerInput none{};
        for (int i = 0; i < frames; ++i) {
            h.Update(1.0f / 60.0f, none, true);
            g.Update(1.0f / 60.0f, none, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    template <class F>
    bool StepUntil(Session& h, Session& g, F done, int limit = 1500) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step(h, g);
        }
        return done();
    }
    void Impair(Session& h, Session& g) {
        Vorn::Net::Impairment bad;
        bad = Vorn::Net::Impairment::Parse("delay=40 jitter=10 loss=3");
        RoomProbe::Host(h.room).transport.SetImpairment(bad);
        RoomProbe::Client(g.room).transport.SetImpairment(bad);
    }

    // The whole flow from the ready room to a guest chef walking in the host's kitchen and the
    // host closing the room.
    void Play(Session& h, Session& g, bool impaired) {
        ASSERT_EQ(h.room.Online(), 1) << h.room.Status();
        EXPECT_EQ(h.screen, Screen::ReadyRoom);
        EXPECT_TRUE(RoomProbe::Host(h.room).lobby);
        ASSERT_EQ(g.room.Online(), 2) << g.room.Status();
        if (impaired) Impair(h, g);
        ASSERT_TRUE(StepUntil(h, g, [&] {
            return RoomProbe::Client(g.room).joined && RoomProbe::Client(g.room).lobby && g.screen == Screen::ReadyRoom;
        })) << g.room.Status();
        EXPECT_EQ(g.shiftPath, h.shiftPath);
        EXPECT_FALSE(h.AllReady());
        // A roster of a new revision clears the guest's flag, so both keep saying they are ready.
        ASSERT_TRUE(StepUntil(h, g, [&] {
            RoomProbe::Host(h.room).ready[0] = 1;
            RoomProbe::Client(g.room).ready = true;
            return h.AllReady();
        }));
        h.StartWhenReady();
        EXPECT_EQ(h.screen, Screen::Play);
        ASSERT_TRUE(StepUntil(h, g, [&] {
            return g.screen == Screen::Play && g.sim && !RoomProbe::Client(g.room).lobby &&
                   g.sim->runId == h.sim->runId;
        }));
        EXPECT_EQ(g.sim->runId, h.sim->runId);
        const int w = RoomProbe::Client(g.room).seat;
        ASSERT_GE(w, 1);
        h.flow.introTip = -1;
        h.sim->clockHeld = 0;
        const Point before = h.sim->chefs[size_t(w)].position;
        for (int i = 0; i < 90; ++i) {
            g.seats.frames[0].moveX = 1;
            g.seats.frames[0].moveZ = 0;
            Step(h, g);
        }
        const Point after = h.sim->chefs[size_t(w)].position;
        EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 0.3f) << "the guest's chef never walked";
        if (!impaired) EXPECT_EQ(RoomProbe::Client(g.room).hashMismatches, 0);
        h.LeaveRoom();
        ASSERT_TRUE(StepUntil(h, g, [&] { return g.room.Online() == 0; }, 600));
        EXPECT_EQ(g.screen, Screen::Network);
        EXPECT_EQ(g.room.Status(), "the host ended the session");
    }
};

}  // namespace

TEST_F(RoomFlow, DirectRoomCleanAndImpaired) {
    for (bool impaired : {false, true}) {
        SCOPED_TRACE(impaired ? "impaired" : "clean");
        auto h = MakeAt(impaired ? "h2.ini" : "h1.ini");
        auto g = MakeAt(impaired ? "g2.ini" : "g1.ini");
        RoomProbe::Options(h->room).directPort = 0;  // any free port
        RoomProbe::Options(h->room).relayRoom = RoomProbe::Options(g->room).relayRoom = false;  // a direct room
        h->OpenRoom();
        ASSERT_EQ(h->room.Online(), 1) << h->room.Status();
        RoomProbe::Options(g->room).joinAddress =
            "127.0.0.1:" + std::to_string(RoomProbe::Host(h->room).transport.LocalPort());
        g->JoinRoom();
        EXPECT_NE(g->profile.net_id, 0u);
        Play(*h, *g, impaired);
    }
}

TEST_F(RoomFlow, RelayRoomByCodeCleanAndImpaired) {
    Vorn::Testing::TestRelay relay;  // on a free port
    for (bool impaired : {false, true}) {
        SCOPED_TRACE(impaired ? "impaired" : "clean");
        auto h = MakeAt(impaired ? "h2.ini" : "h1.ini");
        auto g = MakeAt(impaired ? "g2.ini" : "g1.ini");
        RoomProbe::Options(h->room).relayAddress = RoomProbe::Options(g->room).relayAddress = relay.Address();
        RoomProbe::Options(h->room).relayRoom = RoomProbe::Options(g->room).relayRoom = true;
        RoomProbe::Options(h->room).directPort = 0;
        h->OpenRoom();
        ASSERT_EQ(h->room.Online(), 1) << h->room.Status();
        ASSERT_TRUE(StepUntil(*h, *g, [&] { return RoomProbe::Host(h->room).relay.roomId != 0; }, 600));
        // The invitation names the room the relay gave, and the guest joins by that code.
        uint32_t invited = 0;
        ASSERT_TRUE(Vorn::Discord::ParseJoinSecret(h->BuildPresence().joinSecret, invited));
        EXPECT_EQ(invited, RoomProbe::Host(h->room).relay.roomId);
        RoomProbe::Options(g->room).joinAddress = Vorn::Net::RoomCode::Encode(invited);
        g->JoinRoom();
        Play(*h, *g, impaired);
    }
}

TEST_F(RoomFlow, StatusTexts) {
    {
        // A port already taken by a socket that does not share it.
        uint16_t port = 0;
        const int taken = TakePort(port);
        ASSERT_GE(taken, 0);
        auto h = MakeAt("a.ini");
        RoomProbe::Options(h->room).directPort = port;
        RoomProbe::Options(h->room).relayRoom = false;
        h->OpenRoom();
        EXPECT_EQ(h->room.Online(), 0);
        EXPECT_EQ(h->room.Status(), "could not open UDP :" + std::to_string(port));
        close(taken);
    }
    {
        // A second kitchen hosting on the port of a room already open is refused; the first
        // room keeps its port.
        auto first = MakeAt("a1.ini");
        RoomProbe::Options(first->room).directPort = 0;
        RoomProbe::Options(first->room).relayRoom = false;
        first->OpenRoom();
        ASSERT_EQ(first->room.Online(), 1) << first->room.Status();
        const uint16_t port = RoomProbe::Host(first->room).transport.LocalPort();
        ASSERT_NE(port, 0);
        auto second = MakeAt("a2.ini");
        RoomProbe::Options(second->room).directPort = port;
        RoomProbe::Options(second->room).relayRoom = false;
        second->OpenRoom();
        EXPECT_EQ(second->room.Online(), 0);
        EXPECT_EQ(second->room.Status(), "could not open UDP :" + std::to_string(port));
        EXPECT_TRUE(RoomProbe::Host(first->room).transport.IsOpen());
        EXPECT_EQ(RoomProbe::Host(first->room).transport.LocalPort(), port);
    }
    {
        auto h = MakeAt("b.ini");
        RoomProbe::Options(h->room).relayRoom = true;
        RoomProbe::Options(h->room).relayAddress.clear();
        h->OpenRoom();
        EXPECT_EQ(h->room.Online(), 0);
        EXPECT_EQ(h->room.Status(), "Vornet is unavailable. Please try again later.");
    }
    {
        auto g = MakeAt("c.ini");
        RoomProbe::Options(g->room).joinAddress = "[::1";
        g->JoinRoom();
        EXPECT_EQ(g->room.Online(), 0);
        EXPECT_FALSE(g->room.Status().empty());
    }
    {
        auto g = MakeAt("d.ini");
        g->room.SetRole(2);
        RoomProbe::Client(g->room).shiftPath = "shifts/nowhere.lua";
        RoomProbe::Client(g->room).pendingShift = true;
        g->ApplyHostShift();
        EXPECT_TRUE(RoomProbe::Client(g->room).ended);
        g->Update(1.0f / 60.0f, {}, true);
        EXPECT_EQ(g->room.Online(), 0);
        EXPECT_EQ(g->screen, Screen::Network);
        EXPECT_EQ(g->room.Status(), "The host selected an unknown level.");
    }
}

// Remote chefs are drawn render_delay behind the newest snapshot, never past it, and a render
// tick that fell further behind than max_behind jumps to the target.
TEST_F(RoomFlow, SmoothingFollowsTheHistory) {
    auto g = Playing();
    g->room.SetRole(2);
    RoomProbe::Client(g->room).joined = true;
    RoomProbe::Client(g->room).seat = 1;
    g->sim->chefs[0].active = 1;
    g->data.online.renderDelay = 0.1f;
    g->data.online.catchUp = 5;
    g->data.online.maxBehind = 0.5f;
    auto record = [&](double tick, float x) {
        g->sim->tick = int64_t(tick);
        g->sim->chefs[0].position = {x, 2};
        g->TrimRemoteHistory();
    };
    record(100, 1);
    record(108, 2);
    g->SmoothRemoteChefs(1.0f / 60.0f);
    EXPECT_NEAR(g->room.RenderTick(), 108 - 12, 1e-3);  // first frame: straight to the target
    EXPECT_FLOAT_EQ(g->sim->chefs[0].position.x, 1.0f);
    for (int i = 0; i < 20; ++i) {
        g->SmoothRemoteChefs(1.0f / 60.0f);
        EXPECT_LE(g->room.RenderTick(), 108.0);
        EXPECT_LE(g->sim->chefs[0].position.x, 2.0f);
    }
    EXPECT_FLOAT_EQ(g->sim->chefs[0].position.x, 2.0f);
    // Far behind: the next snapshot is 2 s newer, so the render tick jumps.
    record(108 + 240, 5);
    g->SmoothRemoteChefs(1.0f / 60.0f);
    EXPECT_NEAR(g->room.RenderTick(), 348 - 12, 1e-3);
    // A resync (an older tick) clears the history.
    record(50, 0);
    EXPECT_EQ(g->room.HistorySize(), 1u);
}


// A frame held up far past its 0.05 s step (a starved machine) keeps the guest's trail: the host's
// copy, a few frames behind, must still find the steps it follows, or the guest's chef is pulled back.
TEST_F(RoomFlow, AHeldUpFrameKeepsTheTrail) {
    auto g = Playing();
    g->room.SetRole(2);
    RoomProbe::Client(g->room).joined = true;
    RoomProbe::Client(g->room).lobby = false;
    RoomProbe::Client(g->room).seat = 0;  // the only chef of a solo kitchen
    RoomProbe::Client(g->room).lastHeard = 1e9;  // no silence ends the link
    RoomProbe::Client(g->room).trailSeconds = 0.4f;
    g->screen = Screen::Play;
    g->paused = false;
    auto walk = [&](float dt) {
        g->seats.frames[0].moveX = 1;
        g->seats.frames[0].moveZ = 0;
        g->TickOnline(dt);
    };
    for (int i = 0; i < 10; ++i) walk(1.0f / 60.0f);
    ASSERT_EQ(RoomProbe::Client(g->room).trail.size(), 10u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    walk(0.5f);
    EXPECT_EQ(RoomProbe::Client(g->room).trail.size(), 11u);
    // Walking ages it: 0.4 s of walking later only the steps within 0.4 s remain.
    for (int i = 0; i < 30; ++i) walk(1.0f / 60.0f);
    ASSERT_FALSE(RoomProbe::Client(g->room).trail.empty());
    EXPECT_LE(RoomProbe::Client(g->room).trail.back().time - RoomProbe::Client(g->room).trail.front().time, 0.4 + 1e-6);
    EXPECT_GE(RoomProbe::Client(g->room).trail.size(), 23u);
}
