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
  // The largest frame (384 kbit/s at 32 kHz, padded), and what one part of a damaged frame may read
  // past its end (two channels, 32 subbands, three 16-bit codes).
  static constexpr int FrameBytesMax = 1729;
  static constexpr int OverrunMax = 2 * 32 * 3 * 16 / 8;
  int DecodeHeader();
  // 1 when a header of the pending one's sampling frequency begins where the pending frame ends (or
  // the stream ends with the frame), 0 when something else does, -1 when that is not known yet.
  int NextHeaderFollows();
  // Whether `bits` more are held, loading up to eight times for them (a frame or the next header
  // may lie beyond the packet in hand).
  bool Holds(size_t bits);
  // Makes the next header pending, passing over rejected and false ones as far as the data held
  // goes: true when one is pending and confirmed. Before the first frame (`first`) a false header's sampling
  // frequency is forgotten.
  bool FindFrame(bool first);
  // Lets the buffer drop read bytes again, as it did before a header was held.
  void Release();
  // Drops the pending header as a false sync; the search goes on from its second byte.
  void Refuse();
  void DecodeFrame();

  std::unique_ptr<Mpeg1Buffer> buffer_;
  int sample_rate_index_ = 3;
  int bitrate_index_ = 0;
  int mode_ = 0;
  int bound_ = 0;
  bool has_header_ = false;
  bool in_sync_ = false;   // the buffer stands right behind a decoded frame
  bool verified_ = false;  // the pending header is confirmed and its frame is to be decoded
  size_t header_byte_ = 0;  // where the pending header's sync begins
  uint64_t header_offset_ = 0;  // and where in the whole stream written
  bool holding_ = false;     // the buffer keeps read bytes until the pending header is confirmed
  bool discarding_ = false;  // whether the buffer dropped read bytes before
  bool rate_changed_ = false;  // the sound has ended at a change of sampling frequency
  int new_rate_index_ = -1;    // the pending header, right behind a frame, has this other frequency
  // Blocks are stamped by counting samples; a packet's stamp that puts its first frame more than a
  // millisecond elsewhere moves the count there. Sound whose first stamp lies within half a block
  // of the start counts from 0, and its later stamps keep that distance.
  bool stamped_ = false;
  double skew_ = 0;
  void FollowStamp(double stamp);
  int v_pos_ = 0;
  // The frame's requantised values by channel, subband and step; the padding past the 36 steps is 0.
  alignas(32) int32_t sample_[2][32][Synth::RowSteps];
  uint32_t silent_rows_[2] = {~0u, ~0u};  // rows known to hold only zeros
  alignas(32) float v_[2][1024];
  alignas(32) float planar_[2][Mpeg1Samples::Count];
  // The frame copied out, one byte more for a start within a byte, and the eight bytes a read loads.
  uint8_t frame_[FrameBytesMax + 1 + OverrunMax + 8];
  Synth::Function synth_ = Synth::Best();
  Mpeg1Samples samples_;
};

}  // namespace Vorn::Video
