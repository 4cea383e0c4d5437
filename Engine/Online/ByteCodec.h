#pragma once
// Little-endian packet codec shared by every room protocol.
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn::Net {

// Appends to a caller-owned byte vector.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    // Inline: a kitchen snapshot is tens of thousands of these, fifteen times a second.
    void WriteU8(uint8_t v) { out_.push_back(v); }
    void WriteU16(uint16_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v & 0xff), static_cast<uint8_t>(v >> 8)};
        out_.insert(out_.end(), b, b + 2);
    }
    void WriteU32(uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
        out_.insert(out_.end(), b, b + 4);
    }
    void WriteU64(uint64_t v) {
        WriteU32(static_cast<uint32_t>(v & 0xffffffffu));
        WriteU32(static_cast<uint32_t>(v >> 32));
    }
    void WriteBool(bool v) { out_.push_back(v ? 1 : 0); }
    // A 16-bit length and the bytes; callers keep strings under 65536 bytes.
    void WriteString(const std::string& s);

private:
    std::vector<uint8_t>& out_;
};

// A view over caller-owned bytes. A read that runs out clears ok; every later read yields zero,
// so a caller can read a whole packet and test Ok() once.
class ByteReader {
public:
    ByteReader(const uint8_t* data, uint64_t size) : cursor_(data), remaining_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    std::string ReadString();
    bool Ok() const { return ok_; }
    // Marks the read as failed (a field out of range), so later reads yield zero too.
    void Fail() { ok_ = false; }
    uint64_t Remaining() const { return remaining_; }

private:
    const uint8_t* cursor_;
    uint64_t remaining_;
    bool ok_ = true;
};

}  // namespace Vorn::Net
