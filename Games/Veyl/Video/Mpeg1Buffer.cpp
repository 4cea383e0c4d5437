#include "Games/Veyl/Video/Mpeg1Buffer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace Vorn::Video {

Mpeg1CodeTree::Mpeg1CodeTree(const Entry* entries, size_t count) {
  nodes.assign(2, 0);
  for (size_t e = 0; e < count; ++e) {
    size_t node = 0;
    const char* bits = entries[e].bits;
    for (; *bits; ++bits) {
      int bit = *bits == '1';
      int32_t& slot = nodes[node * 2 + bit];
      if (bits[1] == 0) {
        slot = LeafFlag | (entries[e].value & 0xFFFF);
      } else {
        if (slot == 0) {
          slot = int32_t(nodes.size() / 2);
          nodes.push_back(0);
          nodes.push_back(0);
        }
        node = size_t(nodes[node * 2 + bit]);
      }
    }
  }
  size_t longest = 1;
  for (size_t e = 0; e < count; ++e) longest = std::max(longest, std::strlen(entries[e].bits));
  bits = int(std::min(longest, size_t(MaxTableBits)));
  rest_bits = int(longest) - bits;
  // What the walk from `node`, `taken` bits into the code, ends with over the `width` bits of
  // `index`: bits taken (counted from `taken`) and value, or the node reached, length 0.
  auto walk = [&](size_t node, size_t index, int width) {
    Step step{0, 0};
    for (int depth = 0; depth < width; ++depth) {
      int bit = int(index >> (width - 1 - depth)) & 1;
      int32_t entry = nodes[node * 2 + size_t(bit)];
      if (entry == 0 || (entry & LeafFlag)) return Step{int16_t(entry == 0 ? Invalid : int16_t(entry & 0xFFFF)), int16_t(depth + 1)};
      node = size_t(entry);
      step = {int16_t(node), 0};
    }
    return step;
  };
  for (size_t index = 0; index < (size_t(1) << bits); ++index) {
    Step step = walk(0, index, bits);
    if (step.length == 0) {
      // A longer code: its second table, one per node the first bits reach.
      size_t node = size_t(step.value);
      step.value = int16_t(rest.size());
      for (size_t after = 0; after < (size_t(1) << rest_bits); ++after) rest.push_back(walk(node, after, rest_bits));
    }
    table[index] = step;
  }
}

Mpeg1Buffer Mpeg1Buffer::Fixed(const uint8_t* bytes, size_t size) {
  Mpeg1Buffer b;
  b.fixed_ = true;
  b.data_ = bytes;
  b.length_ = size;
  b.total_size_ = size;
  b.size_known_ = true;
  return b;
}

Mpeg1Buffer Mpeg1Buffer::Growing(size_t capacity) {
  Mpeg1Buffer b;
  b.fixed_ = false;
  b.owned_.resize(capacity);
  b.data_ = b.owned_.data();
  b.discard_read_bytes = true;
  return b;
}

bool Mpeg1Buffer::Load() {
  if (!load_) return false;
  const uint64_t before = written_;
  load_(this, load_user_);
  return written_ != before;
}

bool Mpeg1Buffer::Has(size_t bits) {
  // Packets may be smaller than what is asked for: load until it is there or nothing more comes.
  while (position_ + bits > uint64_t(length_) * 8) {
    if (!Load()) {
      MarkEndIfComplete();
      return false;
    }
  }
  return true;
}

uint32_t Mpeg1Buffer::ReadSlow(int bits) {
  if (bits <= 0) return 0;
  if (!Has(size_t(bits))) {
    if (!ended_) return 0;  // the bits may still come
    // At the end of the source the bits that are left come first, then zeros, as if an end code
    // followed: a last macroblock within the last bits is read whole.
    const uint64_t end = uint64_t(length_) * 8;
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i) {
      const uint64_t at = position_ + uint64_t(i);
      const int bit = at < end ? (data_[at >> 3] >> (7 - (at & 7))) & 1 : 0;
      value = (value << 1) | uint32_t(bit);
    }
    position_ = std::max(position_, end);
    return value;
  }
  uint32_t value = 0;
  while (bits > 0) {
    int current = data_[position_ >> 3];
    int remaining = 8 - int(position_ & 7);
    int take = remaining < bits ? remaining : bits;
    value = (value << take) | ((current >> (remaining - take)) & ((1u << take) - 1));
    position_ += uint64_t(take);
    bits -= take;
  }
  return value;
}


int Mpeg1Buffer::SkipBytes(uint8_t value) {
  Align();
  int skipped = 0;
  for (;;) {
    if (position_ + 8 > uint64_t(length_) * 8 && !Has(8)) return skipped;
    if (data_[position_ >> 3] != value) return skipped;
    position_ += 8;
    ++skipped;
  }
}

int Mpeg1Buffer::NextStartCode() {
  Align();
  for (;;) {
    size_t at = size_t(position_ >> 3);
    if (at + 5 > length_) {
      if (!Has(40)) return -1;
      at = size_t(position_ >> 3);
    }
    // Scan what is held without calling back per byte: sixteen candidate places at a time, each a
    // zero, a zero and a one (the three loads read at most 18 bytes from `at`, all held).
    const uint8_t* p = data_;
    size_t last = length_ - 5;
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    while (at + 18 <= length_) {
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
      __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 2));
      __m128i hit = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero)), _mm_cmpeq_epi8(c, one));
      unsigned mask = unsigned(_mm_movemask_epi8(hit));
      if (mask) {
        at += size_t(__builtin_ctz(mask));
        break;
      }
      at += 16;
    }
    for (; at <= last; ++at) {
      if (p[at] == 0 && p[at + 1] == 0 && p[at + 2] == 1) {
        position_ = uint64_t(at + 4) * 8;
        return p[at + 3];
      }
    }
    position_ = uint64_t(at) * 8;
  }
}

int Mpeg1Buffer::WalkCode(const Mpeg1CodeTree& tree, size_t node, int depth) {
  // Bit by bit from `node`, `depth` bits into the code, asking for data only when it runs short.
  const int32_t* nodes = tree.nodes.data();
  for (; depth < 32; ++depth) {
    if (position_ >= uint64_t(length_) * 8 && !Has(1)) return Mpeg1CodeTree::Invalid;
    int bit = (data_[position_ >> 3] >> (7 - (position_ & 7))) & 1;
    ++position_;
    int32_t entry = nodes[node * 2 + size_t(bit)];
    if (entry == 0) return Mpeg1CodeTree::Invalid;
    if (entry & Mpeg1CodeTree::LeafFlag) return int16_t(entry & 0xFFFF);
    node = size_t(entry);
  }
  return Mpeg1CodeTree::Invalid;
}

void Mpeg1Buffer::DiscardReadBytes() {
  if (fixed_) return;
  size_t read = size_t(position_ >> 3);
  if (read == 0) return;
  read = std::min(read, length_);
  // An end already signalled stays where it was: after the bytes still held.
  if (size_known_) total_size_ -= std::min(read, total_size_);
  base_ += read;
  if (read == length_) {
    length_ = 0;
    position_ = 0;
    return;
  }
  std::memmove(owned_.data(), owned_.data() + read, length_ - read);
  length_ -= read;
  position_ -= uint64_t(read) * 8;
}

size_t Mpeg1Buffer::Write(const uint8_t* bytes, size_t n, double stamp) {
  if (fixed_) return 0;
  if (discard_read_bytes) DiscardReadBytes();
  if (stamp != NoStamp && n > 0) {
    if (stamps_done_ > 64 && stamps_done_ * 2 > stamps_.size()) {
      stamps_.erase(stamps_.begin(), stamps_.begin() + long(stamps_done_));
      stamps_done_ = 0;
    }
    stamps_.push_back({written_, written_ + n, stamp});
  }
  total_size_ = 0;
  size_known_ = false;
  size_t capacity = owned_.size() ? owned_.size() : 1;
  while (length_ + n > capacity) capacity *= 2;
  if (capacity != owned_.size()) {
    owned_.resize(capacity);
    data_ = owned_.data();
  }
  if (n) std::memcpy(owned_.data() + length_, bytes, n);
  length_ += n;
  written_ += n;
  ended_ = false;
  return n;
}

double Mpeg1Buffer::TakeStamp(uint64_t first) {
  double time = NoStamp;
  while (stamps_done_ < stamps_.size() && stamps_[stamps_done_].from <= first) {
    if (first < stamps_[stamps_done_].to) time = stamps_[stamps_done_].time;
    ++stamps_done_;
  }
  return time;
}

void Mpeg1Buffer::Rewind() { SeekTo(0); }

void Mpeg1Buffer::SeekTo(size_t byte) {
  ended_ = false;
  if (!fixed_) {
    if (byte == 0) {
      base_ = written_;
      stamps_.clear();
      stamps_done_ = 0;
      length_ = 0;
      total_size_ = 0;
      size_known_ = false;
      position_ = 0;
    }
    return;
  }
  if (byte < length_ || (byte == 0)) position_ = uint64_t(byte) * 8;
}

}  // namespace Vorn::Video
