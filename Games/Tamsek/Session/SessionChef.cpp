// The saved chef as a kitchen chef, the chef creator's confirm, the title's two entries and the
// service window that opens a held kitchen.
#include <algorithm>

#include "Games/Tamsek/Session/ChefProfile.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

namespace Tamsek {

// Turns the saved profile into the chef seen in the kitchen and decides which screen a player
// reaches from the title. The creator's confirm cleans and saves the profile, then copies the look
// either into the local simulation or, on a client, into the room's guest look. Both title entries
// detour through the creator until a chef exists, handing it the screen to go on to. OpenWindow
// runs with the frame time and releases the held clock once its countdown is spent.
std::string CleanChefName(const std::string& name) {
    std::string out;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass, so UTF-8 letters survive, while "Po;s=y" with a tab and a line
        // break becomes "Posy".
        if (c < 0x20 || c == 0x7f || c == ';' || c == '=') continue;
        out += ch;
    }
    if (out.size() > 24) {
        // With 23 ASCII letters and one two-byte letter, byte 24 is a continuation byte, so the
        // cut steps back to 23 and drops the whole letter.
        size_t cut = 24;
        // Continuation bytes (10xxxxxx) belong to the character before them.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    return out.empty() ? "Chef" : out;
}

void OpenChefCreator(Session& session, Screen returnTo) {
    session.chefCreator.returnTo = returnTo;
    session.chefCreator.turn = 0;
    session.screen = Screen::Chef;
}

Chef Session::LocalChef() const {
    Chef c;
    c.active = 1;
    c.present = 1;
    c.name = profile.chef_name.empty() ? "Chef" : profile.chef_name;
    c.look = {uint8_t(profile.chef_hat & 0xFF), uint8_t(profile.chef_color & 0xFF), uint8_t(profile.chef_skin & 0xFF),
              uint8_t(profile.chef_pattern & 0xFF)};
    c.build = profile.chef_build != 0;
    c.twoHands = profile.chef_style < 0 ? profile.chef_build != 0 : profile.chef_style != 0;
    return c;
}

void Session::ApplyChefProfile() {
    // Build is settled before style, because an unset style takes its value from the build.
    if (profile.chef_build < 0) profile.chef_build = 1;
    if (profile.chef_style < 0) profile.chef_style = profile.chef_build != 0 ? 1 : 0;
    profile.chef_name = CleanChefName(profile.chef_name);
    profile.chef_created = true;
    SaveProfile(*this);

    for (const AchievementDef& a : data.achievements)
        if (a.kind == "chef" && a.argument.empty() && a.goal <= 1 && !profile.trophy.count(a.id)) UnlockTrophy(a);

    const Chef me = LocalChef();
    if (sim && room.Online() != 2) {
        Chef& c = sim->chefs[0];
        c.name = me.name;
        c.look = me.look;
        c.build = me.build;
        // The hand style changes only before the first tick and with empty hands, so a running
        // shift never has it switched under a held item.
        if (sim->tick == 0 && c.HandsEmpty()) c.twoHands = me.twoHands;
        if (room.Online() == 1) room.ClearOwnReady();
    }
    if (room.Online() == 2) {
        Wire::ChefLook look;
        look.headwear = uint8_t(profile.chef_hat);
        look.apron = uint8_t(profile.chef_color);
        look.skin = uint8_t(profile.chef_skin);
        look.pattern = uint8_t(profile.chef_pattern & 3);
        look.build = profile.chef_build != 0;
        look.twoHands = profile.chef_style != 0;
        room.SetGuestLook(profile.chef_name, look);
        room.ClearOwnReady();
    }
}

void Session::PlayFromTitle() {
    localCrew = 1;
    seats.Reset();
    if (!profile.chef_created) {
        OpenChefCreator(*this, Screen::Play);  // the creator goes on to play from the title
        screenTime = 0;
        return;
    }
    if (!profile.tutorial_done && profile.StarCount() == 0 && !spec.dev) {
        shiftPath = "shifts/tutorial.lua";
        StartShift();
        return;
    }
    shiftIndex = 0;
    if (!spec.dev) {
        const std::vector<std::string> days = PlayableShifts();
        // There is no break, so the last unlocked campaign day wins. Its position is looked up in
        // PlayableShifts, the list that shiftIndex counts in.
        for (size_t i = 0; i < data.campaign.size(); ++i) {
            const std::string path = "shifts/" + data.campaign[i] + ".lua";
            if (!ShiftUnlocked(path)) continue;
            const auto at = std::find(days.begin(), days.end(), path);
            shiftIndex = at != days.end() ? int32_t(at - days.begin()) : int32_t(i);
        }
    }
    // Six days fill a page: index 13 lies on page 2, counted from 0.
    seatKeys.dayPage = shiftIndex / 6;
    screen = Screen::Lobby;
    screenTime = 0;
}

void Session::OpenNetwork() {
    room.SetRelayRoom(true);
    room.SetStatus({});
    readyRoom.dayListOpen = false;
    if (profile.chef_created) {
        screen = Screen::Network;
    } else {
        OpenChefCreator(*this, Screen::Network);
    }
    screenTime = 0;
}

void Session::OpenWindow(float dt) {
    if (!sim) return;
    const bool sandbox = data.shift.sandbox;
    if (sim->handsOnDone && !profile.IntroSeen("hands_on") && !studioState.studioPreview && tours.kind == 0 &&
        !sandbox && screen == Screen::Play) {
        profile.MarkIntroSeen("hands_on");
        SaveProfile(*this);
    }
    const bool inviteShown = presenceLink.InviteShown();
    if (!sim->clockHeld || sandbox || paused || inviteShown || screen != Screen::Play || loop.windowCountdown <= 0 ||
        room.Online() == 2)
        return;
    // Clamping makes the end exactly 0, so the equality test below is reliable: 0.2 left with a
    // step of 0.3 gives 0, not -0.1.
    loop.windowCountdown = std::max(0.0f, loop.windowCountdown - dt);
    if (loop.windowCountdown == 0 && sim->IsLessonDone()) {
        sim->clockHeld = 0;
        seats.ResetLocalInput();
        AddToast("The window is open. Welcome your guests!", 2.5f);
    }
}

}  // namespace Tamsek
