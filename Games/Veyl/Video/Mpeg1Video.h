#pragma once
// MPEG-1 video decoder: pictures of three 8-bit planes in display order, each stamped with its time.
#include <cstdint>
#include <memory>
#include <vector>

#include "Games/Veyl/Video/Mpeg1Buffer.h"
#include "Games/Veyl/Video/Mpeg1Idct.h"

namespace Vorn::Video {

struct Mpeg1Plane {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t* data = nullptr;
};

struct Mpeg1Frame {
  double time = 0;
  int width = 0;
  int height = 0;
  Mpeg1Plane y, cr, cb;
  bool whole = true;  // its slices reached its last macroblock (false when the data ended inside it)
  double stamp = Mpeg1Buffer::NoStamp;  // the time its packet's stamp gives it, until it is shown
};

class Mpeg1VideoDecoder {
 public:
  explicit Mpeg1VideoDecoder(std::unique_ptr<Mpeg1Buffer> buffer);
  // The block pointers point into the decoder itself.
  Mpeg1VideoDecoder(Mpeg1VideoDecoder&&) = delete;

  bool HasHeader();
  const Mpeg1Frame* Decode();
  void Rewind();
  Mpeg1Buffer& Buffer() { return *buffer_; }
  // Why the stream's pictures are not decoded (null while they are): set for good at a sequence
  // extension, the mark of MPEG-2 video, which would decode as noise.
  const char* Refusal() const { return refusal_; }

  double frame_rate = 0;
  // Pictures are shown at `time_offset` + their count / `frame_rate`; a stamp that puts a picture
  // elsewhere moves the offset.
  double time_offset = 0;
  double grid_offset = 0;  // the time of the first picture: the offset of the count from it
  double time = 0;
  long long frames_decoded = 0;
  int width = 0;
  int height = 0;

 private:
  bool ReadSequenceHeader();
  void DecodePicture();
  void DecodeSlice(int slice);
  void DecodeDcSlice(int slice);
  bool DecodeMacroblock(bool first);
  int DecodeMotion(int r_size, int previous);
  void DecodeMotionPair(int r_size, int& h, int& v);
  void PredictMacroblock();
  void Predict(const Mpeg1Frame& source, int mv_x, int mv_y, bool average);
  void CopyStill(const Mpeg1Frame& source, const Mpeg1Frame* other);
  bool StillSources(const Mpeg1Frame*& still, const Mpeg1Frame*& other) const;
  void CopyStillRun(const Mpeg1Frame& source, const Mpeg1Frame* other, int row, int col, int count);
  // Block 0..5 of the macroblock, into or onto the samples at `dest` (rows `stride` apart), read from
  // bit position `pos`, which it moves past the block (the buffer's own position is set only where
  // the buffer reads for it); inlined into the macroblock's loop over its blocks, where a call for
  // each block cost more than its code.
  [[gnu::always_inline]] inline void DecodeBlock(int block, uint8_t* dest, int stride, uint64_t& pos);
  template <bool Intra>
  [[gnu::always_inline]] inline bool ReadCoefficients(int start, const uint8_t* matrix, bool& only_dc,
                                                      uint64_t& pos);
  void StampAndCount(Mpeg1Frame* frame);
  const int32_t* LevelTable(bool intra, int quantizer);

  std::unique_ptr<Mpeg1Buffer> buffer_;
  int mb_width_ = 0, mb_height_ = 0, mb_size_ = 0;
  int luma_width_ = 0, luma_height_ = 0, chroma_width_ = 0, chroma_height_ = 0;
  int start_code_ = -1;
  // Where the unit of the next picture starts in the stream (its sequence or group header, else its
  // picture start code), and the stamp it takes from there.
  static constexpr uint64_t NoUnit = ~uint64_t(0);
  uint64_t unit_start_ = NoUnit;
  double picture_stamp_ = Mpeg1Buffer::NoStamp;
  bool picture_noted_ = false;
  // Called right behind each start code read: a packet's stamp is the first picture's whose unit
  // starts in it.
  void NoteUnit(int code) {
    if (code == 0xB3 || code == 0xB8) {
      if (unit_start_ == NoUnit) unit_start_ = buffer_->Offset(buffer_->Tell() - 4);
    } else if (code == 0x00 && !picture_noted_) {
      picture_stamp_ = buffer_->TakeStamp(unit_start_ != NoUnit ? unit_start_ : buffer_->Offset(buffer_->Tell() - 4));
      unit_start_ = NoUnit;
      picture_noted_ = true;
    }
  }
  int picture_type_ = 0;
  bool full_pel_forward_ = false, full_pel_backward_ = false;
  int forward_r_size_ = 0, backward_r_size_ = 0;

  int mb_address_ = 0, mb_row_ = 0, mb_col_ = 0;
  int quantizer_scale_ = 0;
  int dc_y_ = 128, dc_cb_ = 128, dc_cr_ = 128;
  int forward_h_ = 0, forward_v_ = 0, backward_h_ = 0, backward_v_ = 0;
  bool mb_intra_ = false, mb_pattern_ = false, mb_backward_ = false, mb_forward_ = false, mb_quant_ = false;

  Mpeg1Frame frames_[3];
  Mpeg1Frame* current_ = &frames_[0];
  Mpeg1Frame* forward_ = &frames_[1];
  Mpeg1Frame* backward_ = &frames_[2];
  std::vector<uint8_t> memory_;
  bool has_sequence_header_ = false;
  const char* refusal_ = nullptr;
  bool has_reference_ = false;
  int references_ = 0;  // I and P pictures decoded since the last rewind

  uint8_t intra_matrix_[64] = {};
  uint8_t non_intra_matrix_[64] = {};
  // Blocks are read into one buffer while the other's transform waits: the transform's vector loads
  // of a block just written value by value would wait for those stores, so each block's transform
  // runs once the next block's codes are being read (and at the end of its slice).
  alignas(32) int32_t blocks_[2][64];
  int32_t* block_ = blocks_[0];
  struct Pending {
    int32_t* block = nullptr;
    uint8_t* dest = nullptr;
    int stride = 0;
    bool intra = false;
  } pending_;
  void RunPending() {
    if (pending_.block) idct_(pending_.block, pending_.dest, pending_.stride, pending_.intra);
    pending_.block = nullptr;
  }
  // Per scan position, for the quantiser `scaled_for_`: quantiser times matrix (doubled for intra).
  int32_t scaled_[2][64];
  int scaled_for_[2] = {-1, -1};
  // Per intra or not and quantiser (0..31), zeros twice, then the prescaled values of levels 1 to
  // LevelsPerPosition, each positive then negative, and for each of those the 64 scan positions side by side (the small
  // levels most blocks hold share a few cache lines); each quantiser's table is filled when first
  // used. 40 is the largest level a code holds without an escape, so no code falls outside it.
  static constexpr int LevelsPerPosition = 40;
  static constexpr int LevelRows = 2 * LevelsPerPosition + 2;
  std::vector<int32_t> levels_;
  bool levels_ready_[2][32] = {};
  const int32_t* levels_now_[2] = {nullptr, nullptr};  // the table of `scaled_for_`
  Idct::Function idct_ = Idct::Best();
};

}  // namespace Vorn::Video
