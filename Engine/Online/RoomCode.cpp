/*
 * Converts between a number and its six-character code, most significant digit first. Encode and
 * Decode share kAlphabet, whose order sets the digit values, so reordering it would change the
 * meaning of existing codes.
 */
#include "Engine/Online/RoomCode.h"

namespace Vorn::Net::RoomCode {

std::string Encode(uint32_t value) {
    std::string code(6, 'A');
    // Fills from the right: 32 is 1 * 31 + 1 and gives "AAAABB".
    for (int pos = 5; pos >= 1; --pos) {
        code[pos] = kAlphabet[value % 31];
        value /= 31;
    }
    code[0] = kAlphabet[value % 31];
    return code;
}

bool Decode(std::string_view text, uint32_t& out) {
    char normal[6];  // no allocation: a seventh character already fails
    size_t count = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '-') continue;
        if (count == sizeof normal) return false;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        normal[count++] = c;
    }
    if (count != sizeof normal) return false;
    uint32_t value = 0;
    for (char c : normal) {
        auto digit = kAlphabet.find(c);
        if (digit == std::string_view::npos) return false;
        // Six digits stay below 31^6 = 887503681, so this cannot overflow 32 bits.
        value = value * 31 + static_cast<uint32_t>(digit);
    }
    out = value;
    return true;
}

}  // namespace Vorn::Net::RoomCode
