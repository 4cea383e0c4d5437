// The developer test kitchen's side in the session: opening it, starting the chosen lesson
// solo or for the room, and the table upgrades a table lesson lends.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "Games/Tamsek/Menus/TestKitchen.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

// Runs only when spec.dev is set and this machine is not a client in a room (Online() 2; 1 is the
// host). shiftPath is looked up among the lessons so that the list opens on it; a shift that is no
// lesson leaves the earlier selection alone.
void Session::OpenTestKitchen() {
    if (!spec.dev || room.Online() == 2) return;
    const std::vector<std::string>& lessons = LessonShifts();
    const auto at = std::find(lessons.begin(), lessons.end(), shiftPath);
    if (at != lessons.end()) selectedLesson = int32_t(at - lessons.begin());
    if (room.Online() == 1) room.RosterChanged();
    screen = Screen::TestKitchen;
    screenTime = 0;
    paused = false;
    seats.ResetLocalInput();
    CloseSettings();
}

void Session::StartLesson() {
    if (room.Online() == 2) return;
    const std::vector<std::string>& lessons = LessonShifts();
    // The selection is clamped because the menu's callback stores whatever index it is handed:
    // with five lessons, 9 becomes 4 and -2 becomes 0.
    shiftPath = lessons[size_t(std::clamp(selectedLesson, 0, int32_t(lessons.size()) - 1))];
    // A host only sets the lesson and moves to the ready room; StartShift is called here for solo
    // play alone.
    if (room.Online() == 1) {
        room.RosterChanged();
        screen = Screen::ReadyRoom;
        screenTime = 0;
        return;
    }
    StartShift();
}

// The table upgrades a table lesson lends.
std::vector<int32_t> Session::PatioProps() const {
    std::vector<int32_t> out;
    if (!data.shift.tableLesson) return out;
    for (const char* id : {"patio_table", "patio_shade", "table_caddy"}) {
        // Only indices of zero or more are kept, so the list can hold fewer than three.
        const int32_t index = IndexOf(data.upgradeIndex, id);
        if (index >= 0) out.push_back(index);
    }
    return out;
}

std::string Session::LessonText() const { return LessonInstruction(data.shift, sim.get()); }

void Session::DrawTestKitchen() {
    TestKitchenView view{.brandArt = brandArt, .lessons = LessonShifts(), .selected = selectedLesson,
                         .hosting = room.Online() == 1, .localCrew = localCrew};
    view.lesson = [this](const std::string& path) -> const DataSet* {
        try {
            // The pointer refers to the object ShiftData returns, and a lesson that throws while
            // loading becomes null instead of ending the draw.
            return &ShiftData(path);
        } catch (const std::exception&) {
            return nullptr;
        }
    };
    view.select = [this](int32_t lesson) { selectedLesson = lesson; };
    view.start = [this] { StartLesson(); };
    const bool hosting = room.Online() == 1;
    view.back = [this, hosting] {
        screen = hosting ? Screen::ReadyRoom : Screen::Title;
        screenTime = 0;
    };
    DrawTestKitchenScreen(view);
}

}  // namespace Tamsek
