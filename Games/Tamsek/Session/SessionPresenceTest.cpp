// What the Discord activity shows, and what a join secret does.
#include "Engine/Online/DiscordPayload.h"
#include "Engine/Online/RoomCode.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;

namespace {
class Presence : public TamsekTest::SessionTest {};
}  // namespace

TEST_F(Presence, DetailsAndStatesByScreen) {
    auto s = Make();
    const struct {
        Screen screen;
        const char* details;
    } rows[] = {
        {Screen::Title, "At the main menu"},          {Screen::ReadyRoom, "In the ready room"},
        {Screen::Lobby, "In the ready room"},         {Screen::Starting, "Choosing the next day"},
        {Screen::Shop, "Choosing kitchen upgrades"},  {Screen::Help, "Learning the kitchen"},
        {Screen::Arrange, "Arranging the kitchen"},   {Screen::Chef, "Creating a chef"},
        {Screen::Network, "Getting the crew together"}, {Screen::TestKitchen, "Trying the test kitchen"},
        {Screen::Credits, ""},
    };
    for (const auto& row : rows) {
        s->screen = row.screen;
        const auto a = s->BuildPresence();
        EXPECT_EQ(a.details, row.details) << int(row.screen);
        EXPECT_EQ(a.state, "Solo kitchen");
        EXPECT_EQ(a.partySize, 0);
        EXPECT_TRUE(a.joinSecret.empty());
    }
}

TEST_F(Presence, LocalCrewOnThePlayScreen) {
    auto s = Playing();
    s->localCrew = 3;
    s->sim->clockHeld = 0;
    s->sim->phase = 0;
    auto a = s->BuildPresence();
    EXPECT_EQ(a.details, s->data.shift.name.empty() ? s->data.shift.id : s->data.shift.name);
    EXPECT_EQ(a.state, "Local co-op / Preparing");
    EXPECT_EQ(a.partySize, 3);
    EXPECT_EQ(a.partyMax, 8);
    s->paused = true;
    EXPECT_EQ(s->BuildPresence().state, "Local co-op / Paused");
    s->paused = false;
    s->sim->phase = 2;
    EXPECT_EQ(s->BuildPresence().state, "Local co-op / Last orders");
    s->screen = Screen::Results;
    EXPECT_EQ(s->BuildPresence().details, "Shift complete / " + a.details);
}

TEST_F(Presence, JoinSecretOnlyInARelayRoomWithAFreeSeat) {
    auto s = Playing();
    s->online = 1;
    s->relayRoom = true;
    s->roomSize = 4;
    s->host.relay.roomId = 12345;
    for (Chef& c : s->sim->chefs) c.active = c.present = 0;
    s->sim->chefs[0].active = s->sim->chefs[0].present = 1;
    auto a = s->BuildPresence();
    EXPECT_EQ(a.state.rfind("Vornet co-op", 0), 0u);
    EXPECT_EQ(a.partySize, 1);
    EXPECT_EQ(a.partyMax, 4);
    EXPECT_EQ(a.partyId, "pim-" + Vorn::Net::RoomCode::Encode(12345));
    EXPECT_EQ(a.joinSecret, Vorn::Discord::MakeJoinSecret(12345));
    for (int i = 0; i < 4; ++i) s->sim->chefs[size_t(i)].active = s->sim->chefs[size_t(i)].present = 1;
    a = s->BuildPresence();
    EXPECT_TRUE(a.partyId.empty());
    EXPECT_TRUE(a.joinSecret.empty());
    s->relayRoom = false;
    s->sim->chefs[3].active = 0;
    EXPECT_TRUE(s->BuildPresence().joinSecret.empty()) << "a direct room has no secret";
    s->online = 0;
}

TEST_F(Presence, Invites) {
    auto s = Make();
    s->TakeInvites("not a secret");
    EXPECT_EQ(s->inviteError, "This invite is invalid or uses a different game version. Ask for a new invite.");
    s->DismissInvite();

    // In the room already: nothing happens.
    s->online = 1;
    s->relayRoom = true;
    s->host.relay.roomId = 4242;
    s->screen = Screen::ReadyRoom;
    s->TakeInvites(Vorn::Discord::MakeJoinSecret(4242));
    EXPECT_EQ(s->pendingInvite, 0u);
    EXPECT_EQ(s->online, 1);
    s->online = 0;
    s->relayRoom = false;
    s->host.relay.roomId = 0;

    // During play the invite waits for the player.
    s->screen = Screen::Play;
    s->TakeInvites(Vorn::Discord::MakeJoinSecret(777));
    EXPECT_EQ(s->pendingInvite, 777u);
    EXPECT_EQ(s->screen, Screen::Play);
    s->DismissInvite();

    // On the title it joins at once.
    s->screen = Screen::Title;
    s->relayAddress = "127.0.0.1:1";
    s->TakeInvites(Vorn::Discord::MakeJoinSecret(777));
    EXPECT_EQ(s->screen, Screen::Network);
    EXPECT_TRUE(s->relayRoom);
    EXPECT_EQ(s->joinAddress, Vorn::Net::RoomCode::Encode(777));
    EXPECT_EQ(s->online, 2) << s->statusText;
    s->LeaveRoom();
}
