// The day planner as the session fills it: the campaign's days, the profile, and what the
// planner's buttons do to the session.
#include <string>
#include <vector>

#include "Games/Tamsek/Menus/Lobby.h"
#include "Games/Tamsek/Session/ChefProfile.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

namespace Tamsek {

// A count and its star: the shop's prices and the planner's stars to spend.
void Session::ShopRow(const UI::Canvas& canvas, float x, float y, int count, float size, uint32_t colour) const {
    PaintStarCount(canvas, x, y, count, size, colour);
}

void Session::DrawDayTags(const UI::Canvas& canvas, const DataSet& day, float cx, float y, float s, float W) {
    PaintDayTags(canvas, day, cx, y, s, W, fixture.trophySheetPage < 0);
}

void Session::DrawLobby() {
    const std::vector<std::string> days = PlayableShifts();
    LobbyView view{.data = data, .profile = profile, .days = days, .localCrew = localCrew,
                   .cachedArt = fixture.trophySheetPage < 0, .shiftIndex = shiftIndex, .dayPage = seatKeys.dayPage,
                   .dayPageByPad = seatKeys.dayPageByPad};
    view.dayData = [this](const std::string& path) -> const DataSet& { return ShiftData(path); };
    view.unlocked = [this](const std::string& path) { return ShiftUnlocked(path); };
    view.stars = [this](const std::string& id) { return ShiftStars(id); };
    view.newOnDay = [this](const std::string& path) { return NewOnDay(path); };
    view.noticeSeen = [this] {
        profile.star_shop_notice = false;
        SaveProfile(*this);
    };
    view.openShop = [this] { OpenShop(Screen::Lobby); };
    view.arrange = [this](const std::string& path) { LoadShift(path); };
    view.back = [this] { screen = Screen::Title; };
    view.chef = [this] { OpenChefCreator(*this, Screen::Lobby); };
    const std::string day = PaintLobby(view);
    if (!day.empty() && screen == Screen::Lobby) {
        shiftPath = day;
        StartShift();
    }
}

}  // namespace Tamsek
