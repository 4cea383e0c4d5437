#pragma once
// Binary save values: fixed-width, least significant byte first on every host, so a save
// written on one machine reads the same on any other.
//
//   WriteU16 / WriteU32 / WriteF32   append to a byte stream
//   ReadU16 / ReadU32 / ReadF32      read back; a short read fails and leaves the value alone
#include <cstdint>
#include <iosfwd>

namespace Vorn::Save {

void WriteU16(std::ostream& out, uint16_t value);
void WriteU32(std::ostream& out, uint32_t value);
// The IEEE-754 bit pattern as a 32-bit value.
void WriteF32(std::ostream& out, float value);

bool ReadU16(std::istream& in, uint16_t& value);
bool ReadU32(std::istream& in, uint32_t& value);
bool ReadF32(std::istream& in, float& value);

}  // namespace Vorn::Save
