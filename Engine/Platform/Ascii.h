#pragma once
// Letter case and character classes of ASCII, whatever the process's locale. GLFW sets LC_CTYPE
// from the environment, and under a Turkish one std::toupper('i') stays 'i'; identifiers, file
// names, wire texts and labels built from ASCII must not change with the player's language.
// Bytes outside ASCII are never letters, digits or space here, and case leaves them as they are.
#include <string>
#include <string_view>

namespace Vorn::Util {

constexpr bool IsAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiAlpha(unsigned char c) { return IsAsciiUpper(c) || IsAsciiLower(c); }
constexpr bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiAlnum(unsigned char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
constexpr bool IsAsciiXDigit(unsigned char c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Space, tab, line feed, vertical tab, form feed and carriage return, as the C locale has them.
constexpr bool IsAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsAsciiCntrl(unsigned char c) { return c < 0x20 || c == 0x7F; }
constexpr bool IsAsciiGraph(unsigned char c) { return c > 0x20 && c < 0x7F; }
constexpr bool IsAsciiPunct(unsigned char c) { return IsAsciiGraph(c) && !IsAsciiAlnum(c); }

constexpr char AsciiUpper(char c) {
    return IsAsciiLower(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
    return IsAsciiUpper(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ToAsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}
inline std::string ToAsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

}  // namespace Vorn::Util
