// The ready room and its day page as the session fills them: the room's day, the crew's seats
// and readiness, and what the buttons do to the room.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "Games/Tamsek/Menus/ReadyRoom.h"
#include "Games/Tamsek/Session/ChefProfile.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

// The room's day: only ever one of the session's own shift files, else empty.
std::string Session::RoomShift() const {
    std::string path;
    if (room.Online() == 1) path = shiftPath;
    else if (!room.HostSelectedShift().empty()) path = room.HostSelectedShift();
    else path = room.HostShiftPath();
    // A peer's text is only ever a name to look up, never a file to load.
    return std::find(shiftList.begin(), shiftList.end(), path) != shiftList.end() ? path : std::string();
}

std::string Session::SelectedShift() const {
    if (readyRoom.dayListOpen) {
        const std::vector<std::string> days = PlayableShifts();
        if (!days.empty()) return days[size_t(std::clamp(readyRoom.browsedDay, 0, int32_t(days.size()) - 1))];
    }
    return RoomShift();
}

// Builds or keeps the preview of a day; true when one stands.
bool Session::PreviewDay(const std::string& path) {
    if (path.empty()) return false;
    const int32_t crew = std::clamp(room.Online() == 2   ? int32_t(room.RoomSeats())
                                    : room.Online() == 1 ? room.Options().roomSize
                                                         : localCrew,
                                    1, 8);
    std::vector<int32_t> upgrades;
    try {
        if (room.Online() == 0) {
            // The owned upgrades this day can use, as the session's own indices.
            const DataSet& day = ShiftData(path);
            for (const UpgradeDef& u : data.upgrades) {
                if (std::find(profile.upgrades.begin(), profile.upgrades.end(), u.id) == profile.upgrades.end()) continue;
                if (!day.CheckUpgradeNeeds(u)) continue;
                const int32_t index = IndexOf(data.upgradeIndex, u.id);
                if (index >= 0) upgrades.push_back(index);
            }
        }
    } catch (const std::exception&) {
        upgrades.clear();  // the load below fails the same way and says so
    }
    // A room's kitchen is the authored one; offline the player's saved layouts apply.
    return dayPreviewer.Show(spec, renderer, path, crew, upgrades, room.Online() == 0 ? &profile.layout : nullptr);
}

void Session::FocusCurrentDay() {
    if (room.Online() != 1) return;
    readyRoom.FocusDay(PlayableShifts(), RoomShift());
}

std::string Session::DayTitle(const std::string& path, const DataSet& day) const {
    return Tamsek::DayTitle(path, day, PlayableShifts());
}

std::string Session::DayDetails(const DataSet& day) const {
    // The star target follows the chefs present in the running kitchen, within the room's seats.
    int crew = 1;
    if (sim) {
        const int m = room.Online() == 2 ? std::clamp(int(room.RoomSeats()), 1, 8) : room.Options().roomSize;
        int present = 0;
        for (const Chef& c : sim->chefs) present += c.present ? 1 : 0;
        crew = std::clamp(present, 1, m);
    }
    return Tamsek::DayDetails(day, crew);
}

void Session::DrawRoomDays() {
    const std::string selected = SelectedShift();
    const bool preview = PreviewDay(selected);
    const std::vector<std::string> days = PlayableShifts();
    RoomDaysView view{.brandArt = brandArt, .days = days, .selected = selected, .preview = preview,
                      .host = room.Online() == 1};
    view.dayData = [this](const std::string& path) -> const DataSet& { return ShiftData(path); };
    view.unlocked = [this](const std::string& path) { return ShiftUnlocked(path); };
    view.details = [this](const DataSet& day) { return DayDetails(day); };
    view.choose = [this](int32_t index) { ChooseRoomLevel(index); };
    view.openShop = [this] { OpenShop(Screen::ReadyRoom); };
    readyRoom.DrawDays(view);
}

void Session::DrawReadyRoom() {
    if (readyRoom.dayListOpen && room.Online() == 1) {
        DrawRoomDays();
        return;
    }
    readyRoom.dayListOpen = false;
    const std::string day = RoomShift();
    const bool preview = PreviewDay(day);
    ReadyRoomView view{.brandArt = brandArt, .online = room.Online(), .sim = sim.get(), .day = day, .preview = preview,
                       .code = room.ShownRoomCode(),
                       .relay = room.ShownThroughRelay(),
                       .shownAddress = room.ShownAddress(), .dev = spec.dev};
    view.seatReady = [this](int i) { return room.SeatReady(i); };
    view.mineReady = [this] { return room.OwnReady(); };
    view.allReady = [this] { return AllReady(); };
    view.dayData = [this](const std::string& path) -> const DataSet& { return ShiftData(path); };
    view.title = [this](const std::string& path, const DataSet& d) { return DayTitle(path, d); };
    view.details = [this](const DataSet& d) { return DayDetails(d); };
    view.browseDays = [this] { FocusCurrentDay(); };
    view.testKitchen = [this] { OpenTestKitchen(); };
    view.leave = [this] {
        LeaveRoom();
        screen = Screen::Network;
    };
    view.chef = [this] { OpenChefCreator(*this, Screen::ReadyRoom); };
    view.shop = [this] { OpenShop(Screen::ReadyRoom); };
    view.toggleReady = [this] { room.ToggleReady(); };
    view.start = [this] { StartWhenReady(); };
    readyRoom.Draw(view);
}

}  // namespace Tamsek
