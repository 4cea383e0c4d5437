/*
 * Turns integers and floats into bytes with shifts rather than by copying memory, so the host's
 * byte order never matters; floats travel as their bit pattern through the same two templates.
 */
#include "Engine/App/BinarySave.h"

#include <bit>
#include <istream>
#include <ostream>

namespace Vorn::Save {

namespace {

template <int Bytes>
void WriteLittle(std::ostream& out, uint32_t value) {
    char bytes[Bytes];
    // Byte i holds bits 8i to 8i+7: 0xFFFD in two bytes goes out as FD, FF.
    for (int i = 0; i < Bytes; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    out.write(bytes, Bytes);
}

template <int Bytes>
bool ReadLittle(std::istream& in, uint32_t& value) {
    unsigned char bytes[Bytes];
    if (!in.read(reinterpret_cast<char*>(bytes), Bytes)) return false;
    uint32_t result = 0;
    // The bytes are unsigned and widened before the shift; a signed byte such as FD would
    // sign-extend and fill the higher bits.
    for (int i = 0; i < Bytes; ++i) result |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    value = result;
    return true;
}

}  // namespace

void WriteU16(std::ostream& out, uint16_t value) { WriteLittle<2>(out, value); }
void WriteU32(std::ostream& out, uint32_t value) { WriteLittle<4>(out, value); }
void WriteF32(std::ostream& out, float value) { WriteLittle<4>(out, std::bit_cast<uint32_t>(value)); }

bool ReadU16(std::istream& in, uint16_t& value) {
    uint32_t wide = 0;
    if (!ReadLittle<2>(in, wide)) return false;
    value = static_cast<uint16_t>(wide);
    return true;
}

bool ReadU32(std::istream& in, uint32_t& value) { return ReadLittle<4>(in, value); }

bool ReadF32(std::istream& in, float& value) {
    uint32_t bits = 0;
    if (!ReadLittle<4>(in, bits)) return false;
    value = std::bit_cast<float>(bits);
    return true;
}

}  // namespace Vorn::Save
