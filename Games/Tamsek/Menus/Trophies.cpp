// Helpers of the trophy rules.
#include "Games/Tamsek/Menus/Trophies.h"

namespace Tamsek {

std::string TrophyCounterName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c == '=' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    return out;
}

}  // namespace Tamsek
