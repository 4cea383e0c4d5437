// The day list and its unlock rule, until the menus' day list and its data cache replace this
// file: the campaign days in order, then every endless shift file.
#include <algorithm>

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

std::vector<std::string> Session::PlayableShifts() const {
    std::vector<std::string> list;
    for (const std::string& id : data.campaign) list.push_back("shifts/" + id + ".lua");
    for (const std::string& path : shiftList)
        if (path.find("endless") != std::string::npos) list.push_back(path);
    return list;
}

int32_t Session::ShiftStars(const std::string& id) const {
    const auto it = profile.stars.find(id);
    return it == profile.stars.end() ? 0 : it->second;
}

bool Session::ShiftUnlocked(const std::string& shift) const {
    if (spec.dev) return true;
    const auto& days = data.campaign;
    for (size_t i = 0; i < days.size(); ++i) {
        if (shift != "shifts/" + days[i] + ".lua") continue;
        return i == 0 || ShiftStars(days[i - 1]) > 0 || ShiftStars(days[i]) > 0;
    }
    if (shift.find("endless") == std::string::npos) return true;
    return profile.endless || ShiftStars("g06") > 0;
}

std::string Session::RoomShift() const {
    const std::string day = online == 2 ? client.selectedShift : shiftPath;
    const std::vector<std::string> days = PlayableShifts();
    return std::find(days.begin(), days.end(), day) != days.end() ? day : std::string();
}

}  // namespace Tamsek
