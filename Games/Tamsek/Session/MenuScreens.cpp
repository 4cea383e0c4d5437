// The session's side of the menu screens: each fills its screen's view from the session and
// hands it over; the calls back are the session's own operations.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Online/DiscordPresence.h"
#include "Games/Tamsek/Menus/DiscordInvite.h"
#include "Games/Tamsek/Menus/Network.h"
#include "Games/Tamsek/Menus/Pause.h"
#include "Games/Tamsek/Menus/Title.h"
#include "Games/Tamsek/Session/ChefProfile.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// A title card's act ("multiplayer", "trophies", "chef", "settings", "credits", "help").
void TitleEntry(Session& s, const std::string& id) {
    // The id is stored before it is matched, so titleScreen.menu changes for an unknown id as
    // well; no branch runs then and the screen stays as it was.
    s.titleScreen.menu = id;
    if (id == "multiplayer") {
        s.OpenNetwork();
    } else if (id == "trophies") {
        s.screen = Screen::Trophies;
    } else if (id == "chef") {
        OpenChefCreator(s, Screen::Title);
    } else if (id == "settings") {
        s.OpenSettings();
    } else if (id == "credits") {
        s.OpenCredits(Screen::Title, false);
    } else if (id == "help") {
        s.screen = Screen::Help;
    }
}

}  // namespace

void Session::DrawTitle() {
    // Polled before the view is filled, so the version and link read below are the ones left by
    // this poll.
    updates.Poll();
    TitleView view{.brandArt = brandArt, .studioStatus = studioState.studioStatus, .updateVersion = updates.version,
                   .updateUrl = updates.url};
    TitleProgress& p = view.progress;
    p.n = int(data.campaign.size());
    for (const std::string& id : data.campaign) p.stars += ShiftStars(id);
    std::string nextPath;
    // The loop has no break, so the last unlocked shift in campaign order wins: with a, b and c in
    // the campaign and a and b unlocked, nextPath ends as "shifts/b.lua".
    for (const std::string& id : data.campaign)
        if (ShiftUnlocked("shifts/" + id + ".lua")) nextPath = "shifts/" + id + ".lua";
    // With nothing unlocked the first shift is offered. An empty campaign leaves nextPath empty,
    // which is why the name lookup below tests it again.
    if (nextPath.empty() && p.n > 0) nextPath = "shifts/" + data.campaign[0] + ".lua";
    p.any = profile.tutorial_done || !profile.stars.empty();
    // A pointer into the shift data, not a copy of the name: that data has to stay in place until
    // titleScreen.Draw returns.
    if (p.any && !nextPath.empty()) p.nextName = &ShiftData(nextPath).shift.name;
    view.anyStars = !profile.stars.empty();
    view.trophyTotal = int(data.achievements.size());
    // Counts the profile's trophies that the current achievement list still defines, while
    // trophiesOwned below takes the profile's whole set. A profile with five ids, one of them no
    // longer in the list, gives 4 earned and 5 owned.
    for (const AchievementDef& d : data.achievements) view.trophiesEarned += profile.trophy.count(d.id) ? 1 : 0;
    view.trophiesOwned = int(profile.trophy.size());
    view.dev = spec.dev;
    view.setLanguage = [this](int value) { settingValues.language = value; };
    view.trophyArt = [this](const UI::Canvas& canvas, const std::string& icon, float x, float y, float size) {
        TrophyArt(canvas, icon, x, y, size, true, "");
    };
    view.playFromTitle = [this] { PlayFromTitle(); };
    view.openTestKitchen = [this] { OpenTestKitchen(); };
    view.openStudio = [this] { OpenStudio(); };
    view.entry = [this](const std::string& id) { TitleEntry(*this, id); };
    titleScreen.Draw(view);
}

void Session::DrawNetwork() {
    NetworkView view{.brandArt = brandArt, .relayRoom = room.Options().relayRoom, .roomSize = room.Options().roomSize,
                     .online = room.Online(), .statusText = room.Status()};
    view.setRelay = [this](bool relay) { room.SetRelayRoom(relay); };
    view.setRoomSize = [this](int32_t size) { room.SetRoomSize(size); };
    view.openRoom = [this] { OpenRoom(); };
    view.setJoinAddress = [this](const std::string& address) { room.SetJoinAddress(address); };
    view.joinRoom = [this] { JoinRoom(); };
    view.setStatus = [this](const std::string& text) { room.SetStatus(text); };
    // The screen is assigned after LeaveRoom(), so Title stands whatever screen leaving may have
    // set.
    view.back = [this] {
        LeaveRoom();
        screen = Screen::Title;
    };
    view.chef = [this] { OpenChefCreator(*this, Screen::Network); };
    network.Draw(view);
}

// The settings window is drawn here instead of the pause menu while it is open.
void Session::DrawPause(GLFWwindow* window, const std::string& saveError) {
    // Returns before the control family is touched, so an open studio keeps its own.
    if (studioState.studioOpen || studio.open) return;
    UI::Restore<int> family(UI::ControlFamily);
    // A negative seat is raised to 0, so the hints follow the first seat when the keyboard has no
    // chef.
    UI::SetControlFamily(seats.ControlMode(std::max(0, KeyboardChefSeat())));
    UI::PadFamily = seats.lastPadFamily;
    // A nonzero code is an invite still waiting for an answer; it holds back the settings window
    // as well as the pause menu.
    if (presenceLink.pendingInvite != 0) return;
    // Tested before the paused and Play conditions, so the settings window can also be drawn on
    // other screens.
    if (settings.settingsModal) {
        DrawSettings(window, saveError);
        return;
    }
    if (!paused || screen != Screen::Play || slots.settingsOpen) return;

    // Read once and cleared at once: just the first pause menu drawn after the settings gets
    // fromSettings as true, and the next frame gets false.
    const bool fromSettings = settings.pausedBeforeSettings;
    settings.pausedBeforeSettings = false;
    // The view holds a pointer to this list, so it must live until DrawPauseMenu returns. It is
    // filled for a host with guests and a live sim; otherwise the view gets null instead of an
    // empty list.
    std::vector<PauseCrewMember> crew;
    if (room.Online() == 1 && !room.Peers().empty() && sim)
        for (const RoomPeer& peer : room.Peers()) crew.push_back({peer.name, peer.seat, peer.relayed});
    PauseView view{.fromSettings = fromSettings, .roomCode = room.Online() == 1 ? room.CurrentRoomCode() : 0u,
                   .client = room.Online() == 2, .sandbox = data.shift.sandbox, .leaveSession = room.Online() != 0,
                   .crew = crew.empty() ? nullptr : &crew, .saveError = saveError};
    view.resume = [this] {
        paused = false;
        seats.ResetLocalInput();
    };
    view.openSettings = [this] { OpenSettings(); };
    // The shift is started first, so what the host then sends its guests is the new run and not
    // the one just abandoned.
    view.restart = [this] {
        StartShift();
        if (room.Online() == 1 && sim) room.SendShiftStart(*sim, shiftPath);
    };
    view.anotherTest = [this] { OpenTestKitchen(); };
    view.arrange = [this] { EnterArrange(); };
    view.remove = [this](int32_t seat) { room.RemoveSlot(*sim, seat); };
    view.exit = [this] {
        paused = false;
        screen = Screen::Title;
        LeaveRoom();
    };
    DrawPauseMenu(view);
}

void Session::DrawDiscordInvite() {
    DiscordInviteView view{.notice = presenceLink.inviteError, .pendingInvite = presenceLink.pendingInvite};
    // The presence state is gathered when no invite is shown; otherwise these fields keep the
    // view's defaults. Each loaded value is read once here, so the dialog works from a single
    // reading per frame.
    if (!presenceLink.InviteShown()) {
        view.invitable = !BuildPresence().joinSecret.empty();
        view.validId = Vorn::Discord::IsValidApplicationId(presenceLink.presence.config.applicationId);
        view.sharing = profile.discord_presence;
        view.discordStatus = int(presenceLink.presence.status.load());
        view.invitationError = presenceLink.presence.invitationError.load();
        view.invitationsReady = presenceLink.presence.invitationsReady.load();
    }
    view.opensLinks = tours.kind == 0 && !fixture.shown;
    view.dismiss = [this] { DismissInvite(); };
    view.accept = [this](uint32_t code) { AcceptInvite(code); };
    view.setNotice = [this](const std::string& text) { presenceLink.inviteError = text; };
    view.enableSharing = [this] {
        // The preference is set before Save() so that the file receives it. A failed save turns it
        // off again, keeping memory in step with what was stored, and PublishPresence() runs after
        // either outcome.
        profile.discord_presence = true;
        if (!profile.Save(savePath)) {
            profile.discord_presence = false;
            presenceLink.inviteError = "Could not save the Discord preference. Try again.";
        }
        PublishPresence();
    };
    DrawDiscordInviteDialog(view);
}

}  // namespace Tamsek
