// The day a room plays, until the room's day choice replaces this file.
#include <algorithm>

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

std::string Session::RoomShift() const {
    const std::string day = online == 2 ? client.selectedShift : shiftPath;
    const std::vector<std::string> days = PlayableShifts();
    return std::find(days.begin(), days.end(), day) != days.end() ? day : std::string();
}

}  // namespace Tamsek
