#pragma once
// What a --ui-screen fixture (SessionFixtures.cpp) leaves for the frames it is shown in.
#include <cstdint>
#include <string>

namespace Tamsek {

struct UiFixture {
    std::string pending;  // the fixture to apply at the first frame
    bool shown = false;   // a fixture is shown
    bool live = false;    // a "-live" one: feedback animations play instead of being skipped
    int32_t trophySheetPage = -1;
    bool foodSheet = false;
    bool keyArt = false;
};

}  // namespace Tamsek
