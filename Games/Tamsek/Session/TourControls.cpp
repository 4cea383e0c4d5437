/*
 * Keeps one process-wide map from name to rectangle, built on first use; marking a name again
 * replaces its rectangle, and a failed lookup leaves the caller's output untouched.
 */
#include "Games/Tamsek/Session/TourControls.h"

#include <map>

namespace Tamsek::TourControls {

namespace {
std::map<std::string, Rect>& Marks() {
    static std::map<std::string, Rect> marks;
    return marks;
}
}  // namespace

void Mark(const std::string& id, const Rect& rect) { Marks()[id] = rect; }

bool Find(const std::string& id, Rect& out) {
    const auto it = Marks().find(id);
    if (it == Marks().end()) return false;
    out = it->second;
    return true;
}

void Clear() { Marks().clear(); }

}  // namespace Tamsek::TourControls
