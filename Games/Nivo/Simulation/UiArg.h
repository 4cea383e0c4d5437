#pragma once
// One argument of a UI text or UI script call, as the rules' objective and chip answers give
// them to the UI.
#include <cstdint>
#include <string>

namespace Nivo {

struct UiArg {
    int32_t kind = 0;  // 0 none of these, 1 boolean, 2 number, 3 string
    double number = 0;
    bool boolean = false;
    std::string text;
};

}  // namespace Nivo
