// The test kitchen's entry points, until its screen replaces this file: a developer chooses one
// of the practice lessons; offline it starts at once, a host takes the crew to the ready room.
#include <algorithm>

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

void Session::OpenTestKitchen() {
    if (!spec.dev || online == 2) return;
    const std::vector<std::string>& lessons = LessonShifts();
    const auto at = std::find(lessons.begin(), lessons.end(), shiftPath);
    if (at != lessons.end()) lessonIndex = int32_t(at - lessons.begin());
    if (online == 1) {
        host.lobby = true;
        host.ready.fill(0);
        host.revision += 1;
        rosterTimer = 0.2f;
    }
    screen = Screen::TestKitchen;
    screenTime = 0;
    paused = false;
    introTip = -1;
    windowCountdown = 0;
    CloseSettings();
}

void Session::StartLesson() {
    if (online == 2) return;
    const std::vector<std::string>& lessons = LessonShifts();
    lessonIndex = std::clamp<int32_t>(lessonIndex, 0, int32_t(lessons.size()) - 1);
    shiftPath = lessons[size_t(lessonIndex)];
    if (online == 0) {
        StartShift();
        return;
    }
    host.ready.fill(0);
    host.revision += 1;
    rosterTimer = 0.2f;
    screen = Screen::ReadyRoom;
    screenTime = 0;
}

std::vector<int32_t> Session::PatioProps() const {
    std::vector<int32_t> out;
    if (!data.shift.tableLesson) return out;
    for (const char* id : {"patio_table", "patio_shade", "table_caddy"}) {
        const int32_t index = IndexOf(data.upgradeIndex, id);
        if (index >= 0) out.push_back(index);
    }
    return out;
}

}  // namespace Tamsek
