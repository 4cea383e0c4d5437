#include "Games/Veyl/Video/Mpeg1Audio.h"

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

// Requantised values carry 2^27, the window 2^15; the codes run opposite to the sign.
const float kOutputScale = float(-1.0 / 4398046511104.0);

const int32_t kScaleBase[3] = {33554432, 26632170, 21137968};

// (L - 1 - 2c) / L of full scale for a code c of L steps, as the standard's C and D constants give;
// the sign is turned. Twelve more fractional bits than 16-bit output needs keep quiet subbands exact
// to float.
int32_t Fraction(int levels, int code) { return int32_t((int64_t(levels - 1 - 2 * code) << 27) / levels); }

// Every code's fraction for the classes of up to ten bits (a grouped code gives its three), and the
// scalefactor values: 0 for index 63, else 2 x 2^(-index/3) with 24 fractional bits.
struct Requant {
  std::vector<int32_t> fractions[17];
  int32_t scale[64];
  Requant() {
    for (int c = 0; c < 17; ++c) {
      const Class& q = kClasses[c];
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

}  // namespace

Mpeg1AudioDecoder::Mpeg1AudioDecoder(std::unique_ptr<Mpeg1Buffer> buffer) : buffer_(std::move(buffer)) {
  std::memset(v_, 0, sizeof v_);
  std::memset(sample_, 0, sizeof sample_);
  std::memset(samples_.interleaved, 0, sizeof samples_.interleaved);
  next_frame_size = DecodeHeader();
}

int Mpeg1AudioDecoder::SampleRate() const { return kSampleRates[sample_rate_index_]; }

void Mpeg1AudioDecoder::Rewind() {
  buffer_->Rewind();
  time = 0;
  samples_decoded = 0;
  next_frame_size = 0;
  // Sound after a seek does not carry the synthesis history of what played before it.
  v_pos_ = 0;
  std::memset(v_, 0, sizeof v_);
  std::memset(sample_, 0, sizeof sample_);
}

int Mpeg1AudioDecoder::DecodeHeader() {
  Mpeg1Buffer& b = *buffer_;
  if (!b.Has(48)) return 0;
  b.SkipBytes(0x00);
  int sync = int(b.Read(11));
  if (sync != 0x7FF) {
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
  }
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
  if (has_header_ &&
      (bitrate_index != bitrate_index_ || rate_index != sample_rate_index_ || mode != mode_))
    return 0;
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

const Mpeg1Samples* Mpeg1AudioDecoder::Decode() {
  if (next_frame_size == 0) {
    if (!buffer_->Has(48)) return nullptr;
    next_frame_size = DecodeHeader();
    if (next_frame_size == 0) return nullptr;
  }
  if (!buffer_->Has(size_t(next_frame_size) * 8)) return nullptr;
  DecodeFrame();
  next_frame_size = 0;
  samples_.time = time;
  samples_decoded += Mpeg1Samples::Count;
  time = double(samples_decoded) / double(SampleRate());
  return &samples_;
}

void Mpeg1AudioDecoder::ReadSamples(int ch, int sb, int part, int32_t* out) {
  const QuantClass* q = allocation_[ch][sb];
  if (!q) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  Mpeg1Buffer& b = *buffer_;
  const std::vector<int32_t>& fractions = kRequant.fractions[reinterpret_cast<const Class*>(q) - kClasses];
  int32_t m[3];
  if (q->group) {
    const int32_t* three = fractions.data() + 3 * b.Read(q->bits);
    m[0] = three[0];
    m[1] = three[1];
    m[2] = three[2];
  } else if (!fractions.empty()) {
    for (int i = 0; i < 3; ++i) m[i] = fractions[b.Read(q->bits)];
  } else {
    for (int i = 0; i < 3; ++i) m[i] = Fraction(q->levels, int(b.Read(q->bits)));
  }
  Requantize(ch, sb, part, m, out);
  if (ch == 0 && sb >= bound_ && mode_ != 3) {
    // Above the bound both channels share the codes, each with its own scalefactor.
    Requantize(1, sb, part, m, sample_[1][sb]);
  }
}

void Mpeg1AudioDecoder::Requantize(int ch, int sb, int part, const int32_t* fractions, int32_t* out) const {
  int64_t F = kRequant.scale[scale_factor_[ch][sb][part]];
  for (int i = 0; i < 3; ++i) out[i] = int32_t((fractions[i] * F) >> 24);
}

void Mpeg1AudioDecoder::DecodeFrame() {
  Mpeg1Buffer& b = *buffer_;
  int channels = mode_ == 3 ? 1 : 2;
  const Table& table = ChooseTable(sample_rate_index_, kBitrates[bitrate_index_] / channels);
  int sblimit = table.sblimit;
  int bound = bound_ < sblimit ? bound_ : sblimit;

  for (int sb = 0; sb < sblimit; ++sb) {
    const Row& row = *table.rows[sb];
    int chs = sb < bound ? channels : 1;
    for (int ch = 0; ch < chs; ++ch) {
      int code = int(b.Read(row.bits));
      int c = row.classes[code];
      allocation_[ch][sb] = c < 0 ? nullptr : reinterpret_cast<const QuantClass*>(&kClasses[c]);
    }
    if (chs == 1 && channels == 2) allocation_[1][sb] = allocation_[0][sb];
  }
  for (int sb = sblimit; sb < 32; ++sb) allocation_[0][sb] = allocation_[1][sb] = nullptr;
  for (int sb = 0; sb < sblimit; ++sb)
    for (int ch = 0; ch < channels; ++ch)
      if (allocation_[ch][sb]) scale_select_[ch][sb] = int(b.Read(2));
  for (int sb = 0; sb < sblimit; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      if (!allocation_[ch][sb]) continue;
      int* sf = scale_factor_[ch][sb];
      switch (scale_select_[ch][sb]) {
        case 0: sf[0] = int(b.Read(6)); sf[1] = int(b.Read(6)); sf[2] = int(b.Read(6)); break;
        case 1: sf[0] = sf[1] = int(b.Read(6)); sf[2] = int(b.Read(6)); break;
        case 2: sf[0] = sf[1] = sf[2] = int(b.Read(6)); break;
        default: sf[0] = int(b.Read(6)); sf[1] = sf[2] = int(b.Read(6)); break;
      }
    }
    if (channels == 1) {
      scale_select_[1][sb] = scale_select_[0][sb];
      std::memcpy(scale_factor_[1][sb], scale_factor_[0][sb], sizeof scale_factor_[0][sb]);
    }
  }
  if (channels == 1)
    for (int sb = 0; sb < 32; ++sb) allocation_[1][sb] = allocation_[0][sb];

  int out = 0;
  int32_t values[2][32];
  for (int part = 0; part < 3; ++part) {
    for (int quad = 0; quad < 4; ++quad) {
      for (int sb = 0; sb < sblimit; ++sb) {
        ReadSamples(0, sb, part, sample_[0][sb]);
        if (channels == 1) {
          for (int i = 0; i < 3; ++i) sample_[1][sb][i] = sample_[0][sb][i];
        } else if (sb < bound) {
          ReadSamples(1, sb, part, sample_[1][sb]);
        } else if (!allocation_[0][sb]) {
          for (int i = 0; i < 3; ++i) sample_[1][sb][i] = 0;
        }
      }
      for (int sb = sblimit; sb < 32; ++sb)
        for (int i = 0; i < 3; ++i) sample_[0][sb][i] = sample_[1][sb][i] = 0;
      for (int i = 0; i < 3; ++i) {
        v_pos_ = (v_pos_ - 64) & 1023;
        for (int ch = 0; ch < 2; ++ch)
          for (int sb = 0; sb < 32; ++sb) values[ch][sb] = sample_[ch][sb][i];
        const int32_t* const inputs[2] = {values[0], values[1]};
        float* const v[2] = {v_[0], v_[1]};
        float* const u[2] = {u_[0], u_[1]};
        synth_pair_(inputs, v, v_pos_, u);
        for (int ch = 0; ch < 2; ++ch)
          for (int j = 0; j < 32; ++j) samples_.interleaved[(out + j) * 2 + ch] = u_[ch][j] * kOutputScale;
        out += 32;
      }
    }
  }
  b.Align();
}

}  // namespace Vorn::Video
