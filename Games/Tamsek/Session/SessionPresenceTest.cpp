// What the Discord activity shows, and what a join secret does.
#include "Engine/Online/DiscordPayload.h"
#include "Engine/Online/RoomCode.h"
#include "Engine/Testing/FakeDiscord.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;

namespace {
// Checks what BuildPresence derives from the session and how TakeInvites treats a join secret.
// Most of it sets session fields directly, and the room's internals through RoomProbe, so no
// second player is needed. The last test goes the whole way, from PublishPresence to a fake
// desktop client.
class Presence : public TamsekTest::SessionTest {};
}  // namespace

// The session is offline with a crew of one, so state and party stay the same in each row while
// details change. Credits covers the default case, which sets no text.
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
        // The screen's number is printed to tell which row failed.
        EXPECT_EQ(a.details, row.details) << int(row.screen);
        EXPECT_EQ(a.state, "Solo kitchen");
        EXPECT_EQ(a.partySize, 0);
        EXPECT_TRUE(a.joinSecret.empty());
    }
}

TEST_F(Presence, LocalCrewOnThePlayScreen) {
    auto s = Playing();
    s->localCrew = 3;
    // A held clock would give "Getting ready" whatever the phase, so it is released before the
    // phases are compared.
    s->sim->clockHeld = 0;
    s->sim->phase = 0;
    auto a = s->BuildPresence();
    EXPECT_EQ(a.details, s->data.shift.name.empty() ? s->data.shift.id : s->data.shift.name);
    EXPECT_EQ(a.state, "Local co-op / Preparing");
    EXPECT_EQ(a.partySize, 3);
    EXPECT_EQ(a.partyMax, 8);
    // The phase is still 0 here, which shows that the pause wins over it.
    s->paused = true;
    EXPECT_EQ(s->BuildPresence().state, "Local co-op / Paused");
    s->paused = false;
    s->sim->phase = 2;
    EXPECT_EQ(s->BuildPresence().state, "Local co-op / Last orders");
    s->screen = Screen::Results;
    // The details kept from the play screen are the bare day name, so they serve as the expected
    // ending.
    EXPECT_EQ(s->BuildPresence().details, "Shift complete / " + a.details);
}

TEST_F(Presence, JoinSecretOnlyInARelayRoomWithAFreeSeat) {
    auto s = Playing();
    // Takes the host's role without opening a room; the role is given back at the end.
    s->room.SetRole(1);
    RoomProbe::Options(s->room).relayRoom = true;
    RoomProbe::Options(s->room).roomSize = 4;
    // The id must not be 0, for which BuildPresence makes no invitation.
    RoomProbe::Host(s->room).relay.roomId = 12345;
    // Empties all seats first, so the party size depends only on those filled here and not on the
    // crew that Playing set up.
    for (Chef& c : s->sim->chefs) c.active = c.present = 0;
    s->sim->chefs[0].active = s->sim->chefs[0].present = 1;
    EXPECT_TRUE(s->BuildPresence().joinSecret.empty()) << "no invitations once the shift runs";
    RoomProbe::Host(s->room).lobby = true;  // the crew gathers in the ready room
    auto a = s->BuildPresence();
    // Compares the beginning only, as the phase follows after it.
    EXPECT_EQ(a.state.rfind("Vornet co-op", 0), 0u);
    EXPECT_EQ(a.partySize, 1);
    EXPECT_EQ(a.partyMax, 4);
    EXPECT_EQ(a.partyId, "pim-" + Vorn::Net::RoomCode::Encode(12345));
    EXPECT_EQ(a.joinSecret, Vorn::Discord::MakeJoinSecret(12345));
    // Fills the room to 4 of 4, so the invitation has to vanish although the crew is still
    // gathering.
    for (int i = 0; i < 4; ++i) s->sim->chefs[size_t(i)].active = s->sim->chefs[size_t(i)].present = 1;
    a = s->BuildPresence();
    EXPECT_TRUE(a.partyId.empty());
    EXPECT_TRUE(a.joinSecret.empty());
    RoomProbe::Options(s->room).relayRoom = false;
    // Frees a seat again, 3 of 4, so the empty secret is due to the direct room and not to a full
    // crew.
    s->sim->chefs[3].active = 0;
    EXPECT_TRUE(s->BuildPresence().joinSecret.empty()) << "a direct room has no secret";
    s->room.SetRole(0);
}

TEST_F(Presence, Invites) {
    auto s = Make();
    // Text that does not parse only sets the error.
    s->TakeInvites("not a secret");
    EXPECT_EQ(s->presenceLink.inviteError, "This invite is invalid or uses a different game version. Ask for a new invite.");
    s->DismissInvite();

    // In the room already: nothing happens.
    s->room.SetRole(1);
    RoomProbe::Options(s->room).relayRoom = true;
    RoomProbe::Host(s->room).relay.roomId = 4242;
    s->screen = Screen::ReadyRoom;
    s->TakeInvites(Vorn::Discord::MakeJoinSecret(4242));
    // The code was dropped, not parked: the early return comes before pendingInvite is written.
    EXPECT_EQ(s->presenceLink.pendingInvite, 0u);
    EXPECT_EQ(s->room.Online(), 1);
    // Back offline, or the invite on the title below would wait instead of joining.
    s->room.SetRole(0);
    RoomProbe::Options(s->room).relayRoom = false;
    RoomProbe::Host(s->room).relay.roomId = 0;

    // During play the invite waits for the player.
    s->screen = Screen::Play;
    s->TakeInvites(Vorn::Discord::MakeJoinSecret(777));
    // The code is parked and the screen stays, so the shift is not interrupted.
    EXPECT_EQ(s->presenceLink.pendingInvite, 777u);
    EXPECT_EQ(s->screen, Screen::Play);
    s->DismissInvite();

    // On the title it joins at once.
    s->screen = Screen::Title;
    // No relay has to answer at this address: the test looks only at the guest role and the
    // address that the join sets up.
    RoomProbe::Options(s->room).relayAddress = "127.0.0.1:1";
    s->TakeInvites(Vorn::Discord::MakeJoinSecret(777));
    EXPECT_EQ(s->screen, Screen::Network);
    EXPECT_TRUE(RoomProbe::Options(s->room).relayRoom);
    EXPECT_EQ(RoomProbe::Options(s->room).joinAddress, Vorn::Net::RoomCode::Encode(777));
    EXPECT_EQ(s->room.Online(), 2) << s->room.Status();
    s->LeaveRoom();
}

// The session's own publish, not a hand-made activity, is what the desktop client receives.
TEST_F(Presence, ActivityReachesTheDesktopClientAndSharingOffClearsIt) {
    Vorn::Testing::FakeDiscord fake;
    Vorn::Testing::TempDir data("tamsek-xdg");
    // The runtime folder is set before Make and unset right after, so the session has to pick up
    // the fake client's folder while it is built. The data folder stays set to the end, because
    // the URL scheme is registered only on publishing.
    setenv("XDG_RUNTIME_DIR", fake.Folder().c_str(), 1);
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);  // the URL scheme's desktop entry goes here
    auto s = Make();
    unsetenv("XDG_RUNTIME_DIR");
    // Publishing registers the URL scheme only with a valid application id and sharing on, so both
    // are set first.
    s->presenceLink.presence.config.applicationId = Vorn::Testing::kFakeDiscordAppId;
    s->profile.discord_presence = true;
    s->screen = Screen::Title;
    glfwShowWindow(Window());  // presence is only shared from a shown window
    s->PublishPresence();
    // The subscription to join events arrives ahead of the activity, so it is read first; Next
    // then returns the activity.
    EXPECT_EQ(fake.Greet(), R"({"cmd":"SUBSCRIBE","evt":"ACTIVITY_JOIN","nonce":"1"})");
    const std::string first = fake.Next();
    EXPECT_NE(first.find("\"cmd\":\"SET_ACTIVITY\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"details\":\"At the main menu\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"state\":\"Solo kitchen\""), std::string::npos) << first;
    // The entry's name carries the application id, and the temporary data folder keeps it out of
    // the user's own.
    EXPECT_TRUE(std::filesystem::exists(data / "applications" / (std::string("discord-") + Vorn::Testing::kFakeDiscordAppId + ".desktop")));

    s->profile.discord_presence = false;
    // Publishing with sharing off has two effects, tested in turn: a null activity is sent, then
    // the connection closes.
    s->PublishPresence();
    const std::string cleared = fake.Next();
    EXPECT_NE(cleared.find("\"activity\":null"), std::string::npos) << cleared;
    EXPECT_TRUE(fake.HungUp());
    // Undoes the showing above, as the window is not created by this test.
    glfwHideWindow(Window());
    unsetenv("XDG_DATA_HOME");
}
