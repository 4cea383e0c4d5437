// The day planner as the session fills it: the campaign's days, the profile, and what the
// planner's buttons do to the session.
#include <string>
#include <vector>

#include "Games/Tamsek/Menus/Lobby.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

// A count and its star: the shop's prices and the planner's stars to spend.
void Session::ShopRow(const UI::Canvas& canvas, float x, float y, int count, float size, uint32_t colour) const {
    PaintStarCount(canvas, x, y, count, size, colour);
}

void Session::DrawDayTags(const UI::Canvas& canvas, const DataSet& day, float cx, float y, float s, float W) {
    PaintDayTags(canvas, day, cx, y, s, W, trophySheetPage < 0);
}

void Session::DrawLobby() {
    const std::vector<std::string> days = PlayableShifts();
    LobbyView view{.data = data, .profile = profile, .days = days, .localCrew = localCrew,
                   .cachedArt = trophySheetPage < 0, .shiftIndex = shiftIndex, .dayPage = dayPage,
                   .dayPageByPad = dayPageByPad};
    view.dayData = [this](const std::string& path) -> const DataSet& { return ShiftData(path); };
    view.unlocked = [this](const std::string& path) { return ShiftUnlocked(path); };
    view.stars = [this](const std::string& id) { return ShiftStars(id); };
    view.newOnDay = [this](const std::string& path) { return NewOnDay(path); };
    view.noticeSeen = [this] {
        profile.star_shop_notice = false;
        SaveProfile();
    };
    view.openShop = [this] { OpenShop(Screen::Lobby); };
    view.arrange = [this](const std::string& path) { LoadShift(path); };
    view.back = [this] { screen = Screen::Title; };
    view.chef = [this] {
        chefReturn = Screen::Lobby;
        chefTurn = 0;
        screen = Screen::Chef;
    };
    const std::string day = PaintLobby(view);
    if (!day.empty() && screen == Screen::Lobby) {
        shiftPath = day;
        StartShift();
    }
}

}  // namespace Tamsek
