#pragma once
// What the session reads from its game folder before anything else: the shift list and the
// cursor's hot spots.
#include <filesystem>
#include <string>
#include <vector>

namespace Tamsek {

// The shifts a game folder offers: "shifts/<file>" for every .lua file of Scripts/shifts whose
// name does not begin with ".", sorted byte-wise. A missing folder gives none.
std::vector<std::string> ListShiftFiles(const std::filesystem::path& shiftsFolder);

struct CursorSpots {
    float arrowX = 4.5f, arrowY = 4.5f;
    float handX = 25.5f, handY = 4.5f;
};
// Records of a word and two numbers; "hand" sets the hand, any other word the arrow. Reading
// stops at the first record that fails; a missing file keeps the defaults.
CursorSpots ReadCursorSpots(const std::filesystem::path& file);

}  // namespace Tamsek
