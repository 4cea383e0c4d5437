#include "Games/Veyl/Video/Mpeg1Audio.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Vorn::Video {
namespace {

const int kSampleRates[4] = {44100, 48000, 32000, 0};
const int kBitrates[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};

// Quantiser classes: steps, grouped, bits per code.
struct Class {
  int levels, group, bits;
};
const Class kClasses[17] = {
    {3, 1, 5},      {5, 1, 7},      {7, 0, 3},      {9, 1, 10},     {15, 0, 4},     {31, 0, 5},
    {63, 0, 6},     {127, 0, 7},    {255, 0, 8},    {511, 0, 9},    {1023, 0, 10},  {2047, 0, 11},
    {4095, 0, 12},  {8191, 0, 13},  {16383, 0, 14}, {32767, 0, 15}, {65535, 0, 16},
};
enum { L3, L5, L7, L9, L15, L31, L63, L127, L255, L511, L1023, L2047, L4095, L8191, L16383, L32767, L65535 };

// One row of an allocation table: the code width and the class of each code (0 = none).
struct Row {
  int bits;
  int classes[16];
};
const Row kRowA0 = {4, {-1, L3, L7, L15, L31, L63, L127, L255, L511, L1023, L2047, L4095, L8191, L16383, L32767, L65535}};
const Row kRowA1 = {4, {-1, L3, L5, L7, L9, L15, L31, L63, L127, L255, L511, L1023, L2047, L4095, L8191, L65535}};
const Row kRowA2 = {3, {-1, L3, L5, L7, L9, L15, L31, L65535}};
const Row kRowA3 = {2, {-1, L3, L5, L65535}};
const Row kRowC0 = {4, {-1, L3, L5, L9, L15, L31, L63, L127, L255, L511, L1023, L2047, L4095, L8191, L16383, L32767}};
const Row kRowC1 = {3, {-1, L3, L5, L9, L15, L31, L63, L127}};

struct Table {
  int sblimit;
  const Row* rows[32];
};
Table MakeTable(char which) {
  Table t{};
  if (which == 'a' || which == 'b') {
    t.sblimit = which == 'a' ? 27 : 30;
    for (int sb = 0; sb < t.sblimit; ++sb)
      t.rows[sb] = sb < 3 ? &kRowA0 : sb < 11 ? &kRowA1 : sb < 23 ? &kRowA2 : &kRowA3;
  } else {
    t.sblimit = which == 'c' ? 8 : 12;
    for (int sb = 0; sb < t.sblimit; ++sb) t.rows[sb] = sb < 2 ? &kRowC0 : &kRowC1;
  }
  return t;
}
const Table kTables[4] = {MakeTable('a'), MakeTable('b'), MakeTable('c'), MakeTable('d')};

const Table& ChooseTable(int rate_index, int bitrate_per_channel) {
  if (bitrate_per_channel <= 48) return rate_index == 2 ? kTables[3] : kTables[2];
  if (bitrate_per_channel <= 80 || rate_index == 1) return kTables[0];
  return kTables[1];
}

const int32_t kScaleBase[3] = {33554432, 26632170, 21137968};

// (L - 1 - 2c) / L of full scale for a code c of L steps, as the standard's C and D constants give;
// the sign is turned. Twelve more fractional bits than 16-bit output needs keep quiet subbands exact
// to float.
int32_t Fraction(int levels, int code) { return int32_t((int64_t(levels - 1 - 2 * code) << 27) / levels); }

// The same for the wide codes (11 to 16 bits, too many for a table), by a product in double: the
// quotient is either 0 or at least 1 / levels from a whole number, far more than the product's
// error (under 2^-25), so the cut gives Fraction's value.
inline int32_t WideFraction(int levels, double per_level, int code) {
  return int32_t(double(levels - 1 - 2 * code) * per_level);
}

// Every code's fraction for the classes of up to ten bits (a grouped code gives its three), and the
// scalefactor values: 0 for index 63, else 2 x 2^(-index/3) with 24 fractional bits.
struct Requant {
  std::vector<int32_t> fractions[17];
  double per_level[17];
  int32_t scale[64];
  Requant() {
    for (int c = 0; c < 17; ++c) {
      const Class& q = kClasses[c];
      per_level[c] = 134217728.0 / q.levels;
      if (q.group) {
        for (int code = 0; code < 1 << q.bits; ++code) {
          int rest = code;
          for (int i = 0; i < 3; ++i, rest /= q.levels)
            fractions[c].push_back(Fraction(q.levels, i < 2 ? rest % q.levels : rest));
        }
      } else if (q.bits <= 10) {
        for (int code = 0; code < 1 << q.bits; ++code) fractions[c].push_back(Fraction(q.levels, code));
      }
    }
    for (int sf = 0; sf < 64; ++sf) {
      int shift = sf / 3;
      scale[sf] = sf == 63 ? 0 : (kScaleBase[sf % 3] + ((1 << shift) >> 1)) >> shift;
    }
  }
};
const Requant kRequant;

// Bits from a frame copied out whole, with zeros after it as far as any read may go.
struct FrameBits {
  const uint8_t* data;
  uint64_t position;
  uint32_t Read(int bits) {
    uint32_t value = uint32_t((LoadBigEndian64(data + (position >> 3)) << (position & 7)) >> (64 - bits));
    position += uint64_t(bits);
    return value;
  }
};

void Interleave(const float* left, const float* right, float* out) {
  for (int i = 0; i < Mpeg1Samples::Count; i += 4) {
    const __m128 l = _mm_load_ps(left + i), r = _mm_load_ps(right + i);
    _mm_storeu_ps(out + 2 * i, _mm_unpacklo_ps(l, r));
    _mm_storeu_ps(out + 2 * i + 4, _mm_unpackhi_ps(l, r));
  }
}

}  // namespace

Mpeg1AudioDecoder::Mpeg1AudioDecoder(std::unique_ptr<Mpeg1Buffer> buffer) : buffer_(std::move(buffer)) {
  std::memset(v_, 0, sizeof v_);
  std::memset(sample_, 0, sizeof sample_);
  std::memset(samples_.interleaved, 0, sizeof samples_.interleaved);
  // The first header that the next one confirms gives the stream's sampling frequency.
  FindFrame(true);
}

bool Mpeg1AudioDecoder::Holds(size_t bits) {
  // Each try loads one more packet at most.
  for (int tries = 0; tries < 8; ++tries) {
    if (buffer_->Has(bits)) return true;
    if (buffer_->Ended()) return false;
  }
  return false;
}

bool Mpeg1AudioDecoder::FindFrame(bool first) {
  for (;;) {
    if (next_frame_size == 0) {
      if (!buffer_->Has(48)) return false;
      next_frame_size = DecodeHeader();
      // A rejected header has consumed its bits; the search goes on behind them.
      if (next_frame_size == 0) continue;
    }
    if (verified_) return true;
    // Until it is confirmed or refused, the header's bytes are kept: the search may go back to them.
    if (!holding_) {
      holding_ = true;
      discarding_ = buffer_->discard_read_bytes;
      buffer_->discard_read_bytes = false;
    }
    int follows = NextHeaderFollows();
    if (follows < 0) return false;
    Release();
    if (new_rate_index_ >= 0 && follows > 0) {
      rate_changed_ = true;
      next_frame_size = 0;
      new_rate_index_ = -1;
      return false;
    }
    if (follows > 0) return verified_ = true;
    Refuse();
    if (first) {
      // A false header gave no sampling frequency.
      has_header_ = false;
      sample_rate_index_ = 3;
    }
  }
}

int Mpeg1AudioDecoder::SampleRate() const { return kSampleRates[sample_rate_index_]; }

void Mpeg1AudioDecoder::FollowStamp(double stamp) {
  const int rate = SampleRate();
  if (stamp == Mpeg1Buffer::NoStamp || rate <= 0) return;
  if (!stamped_) {
    stamped_ = true;
    skew_ = samples_decoded == 0 && std::fabs(stamp) < 0.5 * Mpeg1Samples::Count / rate ? -stamp : 0;
  }
  const double want = stamp + skew_;
  // More than 0.1 s back or a second ahead is a break in the stamps, not a place.
  if (std::fabs(want - time) <= 0.001 || want - time < -0.1 || want - time > 1) return;
  samples_decoded = std::llround(want * rate);
  time = double(samples_decoded) / double(rate);
}

void Mpeg1AudioDecoder::Rewind() {
  Release();
  stamped_ = false;
  skew_ = 0;
  buffer_->Rewind();
  time = 0;
  samples_decoded = 0;
  next_frame_size = 0;
  in_sync_ = verified_ = rate_changed_ = false;
  new_rate_index_ = -1;
  // Sound after a seek does not carry the synthesis history of what played before it.
  v_pos_ = 0;
  std::memset(v_, 0, sizeof v_);
  std::memset(sample_, 0, sizeof sample_);
  silent_rows_[0] = silent_rows_[1] = ~0u;
}

int Mpeg1AudioDecoder::DecodeHeader() {
  Mpeg1Buffer& b = *buffer_;
  if (!b.Has(48)) return 0;
  b.SkipBytes(0x00);
  header_byte_ = b.Tell();
  // Right behind a decoded frame a header is taken as it comes; anywhere else only when the next
  // header confirms it, since frame data holds sync patterns too.
  verified_ = in_sync_;
  in_sync_ = false;
  int sync = int(b.Read(11));
  if (sync != 0x7FF) {
    verified_ = false;
    // Resynchronise on 0xFF 0xFC/0xFD from the current byte.
    b.Align();
    const uint8_t* d = b.Data();
    size_t at = b.Tell() > 0 ? b.Tell() - 1 : 0;
    size_t length = b.Length();
    size_t found = length;
    for (size_t i = at; i + 1 < length; ++i) {
      if (d[i] == 0xFF && (d[i + 1] == 0xFC || d[i + 1] == 0xFD)) {
        found = i;
        break;
      }
    }
    if (found == length) {
      b.SetBitPosition(uint64_t(length > 0 ? length - 1 : 0) * 8);
      return 0;
    }
    b.SetBitPosition(uint64_t(found) * 8 + 11);
    header_byte_ = found;
  }
  header_offset_ = b.Offset(header_byte_);
  int version = int(b.Read(2));
  int layer = int(b.Read(2));
  int has_crc = !b.Read(1);
  if (version != 3 || layer != 2) return 0;
  int bitrate_index = int(b.Read(4));
  int rate_index = int(b.Read(2));
  if (bitrate_index < 1 || bitrate_index > 14 || rate_index == 3) return 0;
  int padding = int(b.Read(1));
  b.Skip(1);
  int mode = int(b.Read(2));
  // Bitrate and mode may change from frame to frame. Another sampling frequency anywhere but right
  // behind a frame is a false sync; there it is a change, which ends the sound, or a damaged header,
  // and the next header tells which.
  if (has_header_ && rate_index != sample_rate_index_) {
    if (!verified_) return 0;
    verified_ = false;
    b.Skip(6);
    if (has_crc) b.Skip(16);
    int size = kBitrates[bitrate_index] * 144000 / kSampleRates[rate_index] + padding - 4 - (has_crc ? 2 : 0);
    if (size <= 0) return 0;
    new_rate_index_ = rate_index;
    return size;
  }
  has_header_ = true;
  bitrate_index_ = bitrate_index;
  sample_rate_index_ = rate_index;
  mode_ = mode;
  int extension = int(b.Read(2));
  if (mode == 1) bound_ = extension * 4 + 4;
  else bound_ = mode == 3 ? 0 : 32;
  b.Skip(4);
  if (has_crc) b.Skip(16);
  int size = kBitrates[bitrate_index] * 144000 / kSampleRates[rate_index] + padding - 4 - (has_crc ? 2 : 0);
  return size > 0 ? size : 0;
}

int Mpeg1AudioDecoder::NextHeaderFollows() {
  Mpeg1Buffer& b = *buffer_;
  // Zero bytes may stand between frames; a few of them are looked past.
  for (size_t more = 4; more <= 64; more *= 2) {
    if (!Holds((size_t(next_frame_size) + more) * 8)) return b.Ended() ? 1 : -1;
    const uint8_t* d = b.Data() + b.Tell() + size_t(next_frame_size);
    size_t zeros = 0;
    while (zeros + 4 <= more && d[zeros] == 0) ++zeros;
    if (zeros + 4 > more) continue;
    const int bitrate_index = d[zeros + 2] >> 4, rate_index = (d[zeros + 2] >> 2) & 3;
    return d[zeros] == 0xFF && (d[zeros + 1] & 0xFE) == 0xFC && bitrate_index >= 1 && bitrate_index <= 14 &&
                   rate_index == (new_rate_index_ >= 0 ? new_rate_index_ : sample_rate_index_)
               ? 1
               : 0;
  }
  return 0;
}

void Mpeg1AudioDecoder::Release() {
  if (!holding_) return;
  holding_ = false;
  buffer_->discard_read_bytes = discarding_;
}

void Mpeg1AudioDecoder::Refuse() {
  // The search goes on from the byte after the false sync.
  buffer_->SetBitPosition(uint64_t(header_byte_ + 1) * 8);
  next_frame_size = 0;
  in_sync_ = verified_ = false;
  new_rate_index_ = -1;
}

const Mpeg1Samples* Mpeg1AudioDecoder::Decode() {
  if (rate_changed_) {
    // What follows is passed over, so that it is not kept either, and the buffer reports its end.
    buffer_->SetBitPosition(uint64_t(buffer_->Length()) * 8);
    buffer_->Has(8);
    return nullptr;
  }
  if (!FindFrame(false)) return nullptr;
  if (!Holds(size_t(next_frame_size) * 8)) return nullptr;
  FollowStamp(buffer_->TakeStamp(header_offset_));
  DecodeFrame();
  next_frame_size = 0;
  in_sync_ = true;
  samples_.time = time;
  samples_decoded += Mpeg1Samples::Count;
  time = double(samples_decoded) / double(SampleRate());
  return &samples_;
}

void Mpeg1AudioDecoder::DecodeFrame() {
  Mpeg1Buffer& b = *buffer_;
  // The frame is copied out whole, so that its bits are read with no checks; a damaged frame that
  // reads past its end reads zeros and stops at the end of that part.
  const uint64_t start = b.BitPosition();
  const uint64_t frame_bits = uint64_t(next_frame_size) * 8;
  const size_t bytes = size_t(((start & 7) + frame_bits + 7) >> 3);
  std::memcpy(frame_, b.Data() + (start >> 3), bytes);
  std::memset(frame_ + bytes, 0, OverrunMax + 8);
  FrameBits r{frame_, start & 7};
  const uint64_t end = (start & 7) + frame_bits;

  const int channels = mode_ == 3 ? 1 : 2;
  const Table& table = ChooseTable(sample_rate_index_, kBitrates[bitrate_index_] / channels);
  const int sblimit = table.sblimit;
  const int bound = channels == 1 ? 0 : bound_ < sblimit ? bound_ : sblimit;

  // The class of each coded subband (-1 for none); from the bound on, both channels share it.
  int cls[2][32];
  for (int sb = 0; sb < 32; ++sb) cls[0][sb] = cls[1][sb] = -1;
  for (int sb = 0; sb < sblimit; ++sb) {
    const Row& row = *table.rows[sb];
    if (sb < bound) {
      for (int ch = 0; ch < 2; ++ch) cls[ch][sb] = row.classes[r.Read(row.bits)];
    } else {
      cls[0][sb] = cls[1][sb] = row.classes[r.Read(row.bits)];
    }
  }
  int select[2][32];
  for (int sb = 0; sb < sblimit; ++sb)
    for (int ch = 0; ch < channels; ++ch)
      if (cls[ch][sb] >= 0) select[ch][sb] = int(r.Read(2));
  int64_t scale[2][32][3];
  for (int sb = 0; sb < sblimit; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      if (cls[ch][sb] < 0) continue;
      int sf[3];
      switch (select[ch][sb]) {
        case 0: sf[0] = int(r.Read(6)); sf[1] = int(r.Read(6)); sf[2] = int(r.Read(6)); break;
        case 1: sf[0] = sf[1] = int(r.Read(6)); sf[2] = int(r.Read(6)); break;
        case 2: sf[0] = sf[1] = sf[2] = int(r.Read(6)); break;
        default: sf[0] = int(r.Read(6)); sf[1] = sf[2] = int(r.Read(6)); break;
      }
      for (int part = 0; part < 3; ++part) scale[ch][sb][part] = kRequant.scale[sf[part]];
    }
  }
  if (r.position > end)
    for (int sb = 0; sb < 32; ++sb) cls[0][sb] = cls[1][sb] = -1;

  // What each coded subband reads for a triple, in the order of the bits, and where its values go.
  // Above the bound one triple of codes serves both channels, each with its own scalefactor.
  struct Coded {
    int bits;
    int group;
    const int32_t* fractions;  // by code (three by code for a grouped class); none for wide codes
    double per_level;          // 2^27 / steps, for wide codes
    int levels;
    int outputs;
    int32_t* out[2];
    int64_t scale[2][3];
  };
  Coded coded[64];
  int count = 0;
  for (int sb = 0; sb < sblimit; ++sb) {
    const int shared = sb >= bound && channels == 2;
    for (int ch = 0; ch < (shared ? 1 : channels); ++ch) {
      const int c = cls[ch][sb];
      if (c < 0) continue;
      Coded& e = coded[count++];
      e.bits = kClasses[c].bits;
      e.group = kClasses[c].group;
      e.fractions = kRequant.fractions[c].empty() ? nullptr : kRequant.fractions[c].data();
      e.per_level = kRequant.per_level[c];
      e.levels = kClasses[c].levels;
      e.outputs = shared ? 2 : 1;
      for (int o = 0; o < e.outputs; ++o) {
        e.out[o] = sample_[ch + o][sb];
        for (int part = 0; part < 3; ++part) e.scale[o][part] = scale[ch + o][sb][part];
      }
    }
  }
  // Rows without codes hold zeros; they are cleared when they fall silent.
  for (int ch = 0; ch < channels; ++ch) {
    for (int sb = 0; sb < 32; ++sb) {
      const uint32_t bit = 1u << sb;
      if (cls[ch][sb] >= 0) {
        silent_rows_[ch] &= ~bit;
      } else if (!(silent_rows_[ch] & bit)) {
        std::memset(sample_[ch][sb], 0, Synth::Steps * sizeof(int32_t));
        silent_rows_[ch] |= bit;
      }
    }
  }

  // Twelve times three samples per subband; the first four triples take the first scalefactor, and
  // so on.
  for (int triple = 0; triple < 12; ++triple) {
    const int part = triple >> 2, step = triple * 3;
    for (int n = 0; n < count; ++n) {
      const Coded& e = coded[n];
      int32_t m0, m1, m2;
      if (e.group) {
        const int32_t* three = e.fractions + 3 * r.Read(e.bits);
        m0 = three[0];
        m1 = three[1];
        m2 = three[2];
      } else if (e.fractions) {
        m0 = e.fractions[r.Read(e.bits)];
        m1 = e.fractions[r.Read(e.bits)];
        m2 = e.fractions[r.Read(e.bits)];
      } else {
        m0 = WideFraction(e.levels, e.per_level, int(r.Read(e.bits)));
        m1 = WideFraction(e.levels, e.per_level, int(r.Read(e.bits)));
        m2 = WideFraction(e.levels, e.per_level, int(r.Read(e.bits)));
      }
      int64_t f = e.scale[0][part];
      int32_t* to = e.out[0] + step;
      to[0] = int32_t((m0 * f) >> 24);
      to[1] = int32_t((m1 * f) >> 24);
      to[2] = int32_t((m2 * f) >> 24);
      if (e.outputs == 2) {
        f = e.scale[1][part];
        to = e.out[1] + step;
        to[0] = int32_t((m0 * f) >> 24);
        to[1] = int32_t((m1 * f) >> 24);
        to[2] = int32_t((m2 * f) >> 24);
      }
    }
    if (r.position > end) {
      // Damaged: the rest of the frame is silence.
      for (int n = 0; n < count; ++n)
        for (int o = 0; o < coded[n].outputs; ++o)
          std::memset(coded[n].out[o] + step + 3, 0, size_t(Synth::Steps - step - 3) * sizeof(int32_t));
      break;
    }
  }

  synth_(sample_[0], v_[0], v_pos_, planar_[0]);
  if (channels == 2) {
    synth_(sample_[1], v_[1], v_pos_, planar_[1]);
  } else {
    // A single channel plays on both sides, and is both sides' history when stereo frames follow.
    std::memcpy(v_[1], v_[0], sizeof v_[0]);
  }
  v_pos_ = (v_pos_ - Synth::Steps * 64) & 1023;
  Interleave(planar_[0], planar_[channels - 1], samples_.interleaved);
  // Past the frame, with any ancillary data at its end.
  b.SetBitPosition(start + frame_bits);
  b.Align();
}

}  // namespace Vorn::Video
