/*
 * Translates between GLFW key and pad codes and the names scripts use, and turns raw pad readings
 * into values and held states. The key table is built by one constexpr function and searched in
 * order by name. The held rules keep no state: the caller passes in the previous answer, and that
 * picks the press or the release threshold. A caller must therefore store each result and hand it
 * back with the next reading.
 */
#include "Games/Ferrant/Session/Input.h"

#include <cctype>
#include <cmath>

#include "Engine/Platform/Ascii.h"

namespace Ferrant {

namespace {

// The add calls must come to exactly 81. One more would write past the array; one fewer would
// leave an entry with a null name, which KeyCodeForName would then compare against. A new key
// means changing the size here, at KeyNames and in the header.
constexpr std::array<KeyName, 81> MakeKeyNames() {
    std::array<KeyName, 81> t{};
    int n = 0;
    auto add = [&](int key, const char* name) { t[n++] = {key, name}; };
    add(265, "up");
    add(264, "down");
    add(263, "left");
    add(262, "right");
    add(32, "space");
    add(257, "enter");
    add(256, "escape");
    add(258, "tab");
    add(259, "back");
    add(300, "f11");
    add(291, "f2");
    constexpr const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                       "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    // GLFW letter codes follow ASCII capitals, so "a" is 65 and "z" is 65 + 25 = 90.
    for (int i = 0; i < 26; ++i) add(65 + i, letters[i]);
    constexpr const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 9; ++i) add(49 + i, digits[i]);
    add(48, "0");
    add(340, "shift");
    add(344, "rshift");
    add(341, "ctrl");
    add(345, "rctrl");
    add(342, "alt");
    add(346, "ralt");
    add(44, "comma");
    add(46, "period");
    add(47, "slash");
    add(59, "semicolon");
    add(39, "quote");
    add(92, "backslash");
    add(96, "grave");
    add(45, "minus");
    add(61, "equal");
    add(91, "[");
    add(93, "]");
    add(268, "home");
    add(269, "end");
    add(266, "pageup");
    add(267, "pagedown");
    add(260, "insert");
    add(261, "delete");
    constexpr const char* keypad[] = {"kp0", "kp1", "kp2", "kp3", "kp4", "kp5", "kp6", "kp7", "kp8", "kp9"};
    for (int i = 0; i < 10; ++i) add(320 + i, keypad[i]);
    add(335, "kpenter");
    return t;
}

}  // namespace

const std::array<KeyName, 81> KeyNames = MakeKeyNames();

// The order matters to the hooks and is not numeric: pad_right (12) comes last, after pad_left
// (14). Index 8 has no name.
const std::array<PadButtonName, 14> PadButtonNames = {{
    {0, "pad_a"},
    {1, "pad_b"},
    {2, "pad_x"},
    {3, "pad_y"},
    {4, "pad_lb"},
    {5, "pad_rb"},
    {6, "pad_back"},
    {7, "pad_start"},
    {9, "pad_ls"},
    {10, "pad_rs"},
    {11, "pad_up"},
    {13, "pad_down"},
    {14, "pad_left"},
    {12, "pad_right"},
}};

int KeyCodeForName(std::string_view name) {
    for (const KeyName& k : KeyNames)
        if (name == k.name) return k.key;
    return -1;
}

// Subtracting the threshold before scaling avoids a jump at the edge: 0.59 gives 0.41 / 0.82 =
// 0.5, and -1 gives -1.
float DeadZone(float v) {
    if (!(std::fabs(v) > 0.18f)) return 0.0f;  // NaN reads as rest too
    return std::copysign((std::fabs(v) - 0.18f) / 0.82f, v);
}

// A direction is pressed above 0.55 and let go at 0.35 or below, so 0.4 keeps a held one but
// starts none. The second test drops a direction the other axis outweighs: 0.6 against 0.9 fails,
// as 0.648 is needed, while an even diagonal holds both.
bool StickDirectionHeld(float along, float cross, bool held) {
    return along > (held ? 0.35f : 0.55f) && along >= 0.72f * std::fabs(cross);
}

// Between -0.2 and 0.2 the previous answer stands, so a trigger resting near the middle does not
// flicker.
bool TriggerHeld(float value, bool held) { return value > (held ? -0.2f : 0.2f); }

bool IsRepeatingPadName(std::string_view name) {
    for (const char* n : {"pad_up", "pad_down", "pad_left", "pad_right", "pad_ls_up", "pad_ls_down", "pad_ls_left",
                          "pad_ls_right"})
        if (name == n) return true;
    return false;
}

std::string PadStyleFor(const char* gamepadName, const char* joystickName) {
    const std::string text =
        Vorn::Util::ToAsciiLower(std::string(gamepadName ? gamepadName : "") + " " + (joystickName ? joystickName : ""));
    // Sony's pads call themselves "Wireless Controller", and so does Microsoft's newer Xbox pad.
    if (text.find("xbox") != std::string::npos) return "xbox";
    for (const char* mark : {"ps4", "ps5", "dualsense", "dualshock", "playstation", "sony", "wireless controller"})
        if (text.find(mark) != std::string::npos) return "ps";
    return "xbox";
}

}  // namespace Ferrant
