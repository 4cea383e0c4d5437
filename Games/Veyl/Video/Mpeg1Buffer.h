#pragma once
// Bit reader over MPEG-1 bytes: the whole file (fixed) or an elementary stream filled packet by packet (growing).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Vorn::Video {

// Big-endian 64 bits from `p`; eight bytes must be held there.
inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return __builtin_bswap64(word);
}

// A binary code tree: each node holds an entry for bit 0 and for bit 1. An entry is a child index (> 0),
// a leaf (LeafFlag | value as 16 bits), or 0 for a code that does not exist. The table gives, for
// every value of the next `bits` bits (at most MaxTableBits), what the walk over them ends with: a
// value and the bits it took, or, for a longer code, where its second table starts in `rest`, which
// the `rest_bits` bits after those resolve the same way (bits taken counted from the end of the first
// `bits`). Tables are small, so that the tables of every tree a macroblock reads stay in the nearest
// cache together; the longer codes are the rare ones.
struct Mpeg1CodeTree {
  static constexpr int32_t LeafFlag = 0x40000000;
  static constexpr int Invalid = -32768;
  static constexpr int MaxTableBits = 8;
  struct Entry {
    const char* bits;
    int value;
  };
  struct Step {
    int16_t value;   // the decoded value (Invalid for a code that does not exist), or where in `rest`
    int16_t length;  // bits taken; 0 when the code goes on past the first `bits` bits
  };
  std::vector<int32_t> nodes;  // pairs
  int bits = 1;
  int rest_bits = 0;
  Step table[1 << MaxTableBits];
  std::vector<Step> rest;
  Mpeg1CodeTree(const Entry* entries, size_t count);
};

class Mpeg1Buffer {
 public:
  using LoadCallback = void (*)(Mpeg1Buffer* buffer, void* user);

  // The whole source in memory; the bytes are not owned and must outlive the buffer.
  static Mpeg1Buffer Fixed(const uint8_t* bytes, size_t size);
  // An elementary stream that grows as packets are written.
  static Mpeg1Buffer Growing(size_t capacity);

  Mpeg1Buffer(Mpeg1Buffer&&) noexcept = default;
  Mpeg1Buffer& operator=(Mpeg1Buffer&&) noexcept = default;

  void SetLoadCallback(LoadCallback callback, void* user) {
    load_ = callback;
    load_user_ = user;
  }

  bool Has(size_t bits);
  uint32_t Read(int bits) {
    size_t at = size_t(position_ >> 3);
    if (bits > 0 && at + 8 <= length_) {
      // Eight bytes in hand: one big-endian load covers any 32 bits at any offset.
      uint32_t value = uint32_t((Load64(at) << (position_ & 7)) >> (64 - bits));
      position_ += uint64_t(bits);
      return value;
    }
    return ReadSlow(bits);
  }
  uint32_t Peek(int bits) {
    uint64_t saved = position_;
    uint32_t value = Read(bits);
    position_ = saved;
    return value;
  }
  void Skip(size_t bits) {
    if (position_ + bits <= uint64_t(length_) * 8 || Has(bits)) position_ += bits;
  }
  void Align() { position_ = (position_ + 7) & ~uint64_t(7); }
  int SkipBytes(uint8_t value);
  int NextStartCode();
  int ReadCode(const Mpeg1CodeTree& tree) {
    // With eight bytes held, the next bits are looked up at once; else walked a bit at a time.
    if (size_t(position_ >> 3) + 8 > length_) return WalkCode(tree, 0, 0);
    uint32_t next = uint32_t((Load64(size_t(position_ >> 3)) << (position_ & 7)) >> (64 - tree.bits));
    const Mpeg1CodeTree::Step step = tree.table[next];
    if (step.length != 0) [[likely]] {
      position_ += uint64_t(step.length);
      return step.value;
    }
    // The bits after the first look-up's are in the same eight bytes (codes are at most 16 bits long).
    uint64_t after = (Load64(size_t(position_ >> 3)) << (position_ & 7)) << tree.bits;
    const Mpeg1CodeTree::Step second = tree.rest[size_t(step.value) + size_t(after >> (64 - tree.rest_bits))];
    position_ += uint64_t(tree.bits + second.length);
    return second.value;
  }
  // `stamp`: the time of the first unit (picture or sound frame) that starts in these bytes, as a
  // time stamp gives it, or NoStamp.
  static constexpr double NoStamp = -1e300;
  size_t Write(const uint8_t* bytes, size_t n, double stamp = NoStamp);
  // The stamp of the bytes that hold the unit starting at stream byte `first` (see `Offset`), or
  // NoStamp; stamps of earlier bytes are dropped, as no unit can start in them any more.
  double TakeStamp(uint64_t first);
  // Where byte `at` of the held bytes lies in the whole stream written (growing buffers).
  uint64_t Offset(size_t at) const { return base_ + at; }
  void Rewind();
  void SeekTo(size_t byte);
  size_t Tell() const { return size_t(position_ >> 3); }
  void SignalEnd() {
    total_size_ = length_;
    size_known_ = true;
  }
  // Drops the whole bytes already read (growing buffers only).
  void DiscardReadBytes();

  bool Ended() const { return ended_; }
  // A look-ahead returns to where it started (it never discarded anything).
  uint64_t BitPosition() const { return position_; }
  void SetBitPosition(uint64_t bits) { position_ = bits; }
  void ClearEnded() { ended_ = false; }
  bool IsFixed() const { return fixed_; }
  size_t Length() const { return length_; }
  size_t Capacity() const { return fixed_ ? length_ : owned_.size(); }
  size_t TotalSize() const { return total_size_; }
  const uint8_t* Data() const { return data_; }
  bool discard_read_bytes = false;

 private:
  Mpeg1Buffer() = default;
  // Big-endian 64 bits from byte `at`; eight bytes must be held there.
  uint64_t Load64(size_t at) const { return LoadBigEndian64(data_ + at); }
  uint32_t ReadSlow(int bits);
  // Asks the load callback for more; true when it wrote anything.
  bool Load();
  int WalkCode(const Mpeg1CodeTree& tree, size_t node, int depth);
  void MarkEndIfComplete() {
    if (size_known_ && length_ == total_size_) ended_ = true;
  }

  uint64_t position_ = 0;
  size_t length_ = 0;
  size_t total_size_ = 0;
  bool size_known_ = false;  // an empty source is known to be empty
  bool ended_ = false;
  bool fixed_ = true;
  uint64_t written_ = 0;  // bytes ever written, so that a load that added nothing is known
  uint64_t base_ = 0;     // the stream byte of the first byte held
  struct Stamp {
    uint64_t from, to;
    double time;
  };
  std::vector<Stamp> stamps_;  // of the bytes written that no unit has started in yet, in order
  size_t stamps_done_ = 0;     // how many at the front are dropped
  LoadCallback load_ = nullptr;
  void* load_user_ = nullptr;
  const uint8_t* data_ = nullptr;
  std::vector<uint8_t> owned_;
};

}  // namespace Vorn::Video
