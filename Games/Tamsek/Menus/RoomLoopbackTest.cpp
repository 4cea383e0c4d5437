// A host and a guest session in one process over loopback UDP, driven through the online menu
// and the ready room by pressing their controls.
#include <chrono>
#include <thread>
#include <vector>

#include "Games/Tamsek/Menus/ScreensTestSupport.h"
#include "Games/Tamsek/Session/ResultsShop.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"

namespace {

using Tamsek::RoomProbe;
using Tamsek::Screen;
using Tamsek::Session;
namespace UI = Tamsek::UI;

// Plays a room from its creation to the open kitchen with two Session objects stepped in turn on
// one thread. Messages travel through real sockets and arrive some frames after a press, so
// StepUntil repeats Step until a condition holds. Click presses a control, and On picks the
// session whose screen is drawn for it. The phases build on one another in a fixed order: the
// room, the guest's seat, the ready flags, a purchase, a new day and the start.
class RoomLoopback : public TamsekTest::ScreenSession {
protected:
    // Each session advances by a sixtieth of a second, whatever the clock says; the sleep is real
    // time in which datagrams can arrive.
    void Step(Session& h, Session& g) {
        const Vorn::Input::PlayerInput none{};
        h.Update(1.0f / 60.0f, none, true);
        g.Update(1.0f / 60.0f, none, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    template <class F>
    bool StepUntil(Session& h, Session& g, F done, int limit = 1500) {
        // At 2 ms a step, 1500 steps wait at least 3 seconds before giving up. done is asked again
        // for the result, so a condition that presses buttons has to bear one more call.
        for (int i = 0; i < limit && !done(); ++i) Step(h, g);
        return done();
    }
    // The lambda holds a reference, so the session has to outlive it.
    static auto On(Session& s) {
        return [&s] { s.DrawScreen(); };
    }
};

TEST_F(RoomLoopback, ACrewGathersReadiesAndOpensTheKitchen) {
    Session& h = *s_;
    auto guest = std::make_unique<Session>(false, spec, (dir / "guest.ini").string());
    Session& g = *guest;
    g.SetPalette(0);
    for (Session* s : {&h, &g}) {
        s->profile.chef_created = true;
        s->profile.tutorial_done = true;
        RoomProbe::Options(s->room).relayRoom = false;
        s->screen = Screen::Network;
    }
    h.profile.stars["b01"] = 3;  // a second day to choose
    RoomProbe::Options(h.room).directPort = 0;  // any free port

    ASSERT_TRUE(Click("createRoom", On(h)));
    ASSERT_EQ(h.room.Online(), 1) << h.room.Status();
    EXPECT_EQ(h.screen, Screen::ReadyRoom);
    ASSERT_TRUE(Click("ready", On(h)));
    EXPECT_EQ(RoomProbe::Host(h.room).ready[0], 1);
    ASSERT_TRUE(Click("roomStart", On(h)));
    EXPECT_EQ(h.screen, Screen::ReadyRoom) << "a host alone cannot open the kitchen";

    g.network.addressField = "127.0.0.1:" + std::to_string(RoomProbe::Host(h.room).transport.LocalPort());
    ASSERT_TRUE(Click("joinRoom", On(g)));
    ASSERT_EQ(g.room.Online(), 2) << g.room.Status();
    // Both ends are waited for, since the host's list of peers and the client's own flags are
    // filled separately.
    ASSERT_TRUE(StepUntil(h, g, [&] {
        return RoomProbe::Client(g.room).joined && RoomProbe::Client(g.room).lobby && g.screen == Screen::ReadyRoom &&
               !RoomProbe::Host(h.room).peers.empty();
    })) << g.room.Status();
    ASSERT_FALSE(RoomProbe::Host(h.room).peers.empty());
    const int seat = RoomProbe::Host(h.room).peers[0].seat;

    Frame(On(g));
    EXPECT_FALSE(Has("roomStart")) << "the client waits for the host";
    EXPECT_FALSE(Has("browseRoomDays"));
    ASSERT_TRUE(Click("roomStart", On(h)));
    EXPECT_EQ(h.screen, Screen::ReadyRoom) << "the guest is not ready yet";

    ASSERT_TRUE(Click("ready", On(g)));
    EXPECT_TRUE(RoomProbe::Client(g.room).ready);
    // A roster of a new revision may clear the guest's flag on the way; it says so again.
    ASSERT_TRUE(StepUntil(h, g, [&] {
        if (!RoomProbe::Client(g.room).ready) Click("ready", On(g));
        return RoomProbe::Host(h.room).ready[size_t(seat)] != 0;
    }));

    // A host's purchase clears every ready flag and reaches the guest with the next roster.
    int32_t bite = -1;
    // Found by id, so the order of the upgrades may change; a missing one leaves -1 and stops the
    // test below.
    for (size_t i = 0; i < h.data.upgrades.size(); ++i)
        if (h.data.upgrades[i].id == "first_bite") bite = int32_t(i);
    ASSERT_GE(bite, 0);
    // Nothing is owned beforehand, so the guest's list can be expected to hold exactly this one
    // upgrade.
    h.profile.upgrades.clear();
    h.profile.stars_spent = 0;
    ASSERT_TRUE(BuyShopUpgrade(h, bite));
    for (uint8_t flag : RoomProbe::Host(h.room).ready) EXPECT_EQ(flag, 0);
    ASSERT_TRUE(StepUntil(h, g, [&] { return RoomProbe::Client(g.room).ownedUpgrades == std::vector<int32_t>{bite}; }));
    EXPECT_EQ(RoomProbe::Client(g.room).wallet, RoomProbe::Host(h.room).wallet);

    // A new day: everyone readies up again.
    ASSERT_TRUE(Click("browseRoomDays", On(h)));
    EXPECT_TRUE(h.readyRoom.dayListOpen);
    const std::string before = h.shiftPath;
    h.readyRoom.browsedDay = 1;
    ASSERT_TRUE(Click("chooseRoomDay", On(h)));
    EXPECT_NE(h.shiftPath, before);
    EXPECT_FALSE(h.readyRoom.dayListOpen);
    for (uint8_t flag : RoomProbe::Host(h.room).ready) EXPECT_EQ(flag, 0);

    // Both flags are set again on every step, as a roster still on its way may clear them. Setting
    // the guest's flag directly is not enough: SendProfile has to carry it to the host.
    ASSERT_TRUE(StepUntil(h, g, [&] {
        RoomProbe::Host(h.room).ready[0] = 1;
        if (!RoomProbe::Client(g.room).ready) {
            RoomProbe::Client(g.room).ready = true;
            RoomProbe::Client(g.room).SendProfile();
        }
        return h.AllReady();
    }));
    ASSERT_TRUE(Click("roomStart", On(h)));
    EXPECT_EQ(h.screen, Screen::Play);
    g.LeaveRoom();
    h.LeaveRoom();
}

}  // namespace
