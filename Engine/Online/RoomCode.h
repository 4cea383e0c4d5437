#pragma once
// Six-character room codes: a base-31 number over an alphabet without I, L, O, 0 and 1.
#include <cstdint>
#include <string>
#include <string_view>

namespace Vorn::Net::RoomCode {

inline constexpr std::string_view kAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

// Values of 31^6 and above wrap.
std::string Encode(uint32_t value);
// Ignores white space and '-', upper-cases ASCII; out is written only on success.
bool Decode(std::string_view text, uint32_t& out);

}  // namespace Vorn::Net::RoomCode
