#pragma once
// One argument of a UI text or UI script call: a boolean, a number or a string. The rules'
// objective and chip answers come as these too.
#include <cstdint>
#include <string>

namespace Nivo {

struct UiArg {
    int32_t kind = 0;  // 0 none of these, 1 boolean, 2 number, 3 string
    double number = 0;
    bool flag = false;
    std::string text;

    UiArg() = default;
    UiArg(bool value) : kind(1), flag(value) {}
    UiArg(int value) : kind(2), number(value) {}
    UiArg(double value) : kind(2), number(value) {}
    UiArg(const char* value) : kind(3), text(value ? value : "") {}
    UiArg(std::string&& value) : kind(3), text(std::move(value)) {}
    UiArg(const std::string& value) : kind(3), text(value) {}
};

// Named makers, where a call's arguments read better with their kinds shown.
inline UiArg Num(double v) { return UiArg(v); }
inline UiArg Flag(bool v) { return UiArg(v); }
inline UiArg Str(const std::string& v) { return UiArg(v); }

}  // namespace Nivo
