// Touch prompts: keyboard-and-pad controls turned into touch glyphs or removed.
#include "Games/Tamsek/Data/ControlPrompt.h"

#include <gtest/gtest.h>

namespace Tamsek {
namespace {

const std::string kAct = "\xEE\x84\xAF";
const std::string kSwap = "\xEE\x84\xB0";
const std::string kMenu = "\xEE\x84\xB1";
const std::string kCamera = "\xEE\x84\xB2";

TEST(ControlPrompt, Forms) {
    struct Case {
        std::string text, touch;
    } cases[] = {
        {"", ""},
        {"F / B: leave", "Leave"},
        {"Hold E / A: play", "Tap it to play"},
        {"Hold E / A: play now", "Hold " + kAct + ": play now"},  // not whole: the phrase pass
        {"E / A: pick up", kAct + ": pick up"},
        {"Q / LB: left hand", kSwap + ": left hand"},
        {"Esc / Start: pause", kMenu + ": pause"},  // one phrase, not Esc and leftovers
        {"Esc: back", kMenu + ": back"},
        {"Right stick: look", kCamera + ": look"},
        {"F / B: set down", ""},  // the control goes, the line starts with ':' and is dropped
        {"xE / A", "xE / A"},      // letters, digits and '_' block a match
        {"E / A2", "E / A2"},
        {"_E / A", "_E / A"},
        {"[E / A]", "[" + kAct + "]"},  // brackets do not
        {"E/A or E / RB", kAct + " or " + kAct},
        {"WASD / left stick: move", kAct + ": move"},
        {"WASD / sticky", "WASD / sticky"},
        {"E / A: cook\nO / D-pad up: orders", kAct + ": cook"},
        {"O / D-pad up: orders\nE / A: cook", kAct + ": cook"},
        {"E / A  /  R", kAct},                  // a trailing separator is cut
        {"E / A: serve  /  T", kAct + ": serve"},
        {"Space / X / Alt", kAct},              // the dangling separator and spaces go
        {"E / A  /  F / B  ", kAct},
        {"   \n  : x\n E / A: go", " " + kAct + ": go"},  // leading spaces of a kept line stay
        {"  /  R", "  /  R"},                    // not longer than the separator: kept
        {"Alt", ""},
        {"Altogether", "Altogether"},
        {"العصاية اليمين: بص حواليك", kCamera + ": بص حواليك"},
        {"اضغط E / A عشان تشيل", "اضغط " + kAct + " عشان تشيل"},  // Arabic around is copied as it is
        {"WASD / عصاية الدراع الشمال: اتحرك", kAct + ": اتحرك"},
        {"O / فوق: الطلبات\nQ / LB: الإيد الشمال", kSwap + ": الإيد الشمال"},
    };
    for (const Case& c : cases) EXPECT_EQ(ControlPrompt(c.text), c.touch) << c.text;
}

}  // namespace
}  // namespace Tamsek
