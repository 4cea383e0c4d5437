#pragma once
// MPEG-1 audio layer II decoder: blocks of 1152 stereo float samples, each stamped with its time.
#include <cstdint>
#include <memory>

#include "Games/Veyl/Video/Mpeg1Buffer.h"
#include "Games/Veyl/Video/Mpeg1Synth.h"

namespace Vorn::Video {

struct Mpeg1Samples {
  static constexpr int Count = 1152;
  double time = 0;
  int count = Count;
  float interleaved[Count * 2];
};

class Mpeg1AudioDecoder {
 public:
  explicit Mpeg1AudioDecoder(std::unique_ptr<Mpeg1Buffer> buffer);

  int SampleRate() const;
  const Mpeg1Samples* Decode();
  void Rewind();
  Mpeg1Buffer& Buffer() { return *buffer_; }

  double time = 0;
  long long samples_decoded = 0;
  int next_frame_size = 0;  // bytes still to come of the pending frame; 0 = none

 private:
  struct QuantClass {
    int levels;
    int group;  // 1 when three samples share one code
    int bits;
  };
  int DecodeHeader();
  void DecodeFrame();
  void ReadSamples(int ch, int sb, int part, int32_t* out);
  void Requantize(int ch, int sb, int part, const int32_t* fractions, int32_t* out) const;

  std::unique_ptr<Mpeg1Buffer> buffer_;
  int sample_rate_index_ = 3;
  int bitrate_index_ = 0;
  int mode_ = 0;
  int bound_ = 0;
  bool has_header_ = false;
  int v_pos_ = 0;
  const QuantClass* allocation_[2][32];
  int scale_select_[2][32];
  int scale_factor_[2][32][3];
  int32_t sample_[2][32][3];
  float v_[2][1024];
  alignas(32) float u_[2][32];
  Synth::PairFunction synth_pair_ = Synth::BestPair();
  Mpeg1Samples samples_;
};

}  // namespace Vorn::Video
