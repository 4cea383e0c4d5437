/*
 * Reads little-endian integers and length-prefixed strings; the wider integer reads are built from
 * ReadU8, which does their bounds check.
 */
#include "Engine/Online/ByteCodec.h"

namespace Vorn::Net {

void ByteWriter::WriteString(const std::string& s) {
    WriteU16(static_cast<uint16_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
}

uint8_t ByteReader::ReadU8() {
    if (!ok_) return 0;
    if (remaining_ == 0) {
        ok_ = false;
        return 0;
    }
    --remaining_;
    return *cursor_++;
}

uint16_t ByteReader::ReadU16() {
    // Two statements, because the operands of | have no fixed order and the low byte must be taken
    // first.
    uint16_t lo = ReadU8();
    uint16_t hi = ReadU8();
    return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t ByteReader::ReadU32() {
    uint32_t lo = ReadU16();
    uint32_t hi = ReadU16();
    return lo | (hi << 16);
}

std::string ByteReader::ReadString() {
    uint16_t length = ReadU16();
    if (!ok_) return {};
    if (length > remaining_) {
        // Using up the rest makes Remaining() 0 after a cut string.
        ok_ = false;
        remaining_ = 0;
        return {};
    }
    std::string s(reinterpret_cast<const char*>(cursor_), length);
    cursor_ += length;
    remaining_ -= length;
    return s;
}

}  // namespace Vorn::Net
