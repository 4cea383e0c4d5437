#pragma once
// Demultiplexer of an MPEG-1 system stream: pack and system headers, packets by stream id, timing and seeking.
// Every packet is stepped over by its own length, so bytes inside the packets of other streams (padding,
// private data) are never taken for headers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Games/Veyl/Video/Mpeg1Buffer.h"

namespace Vorn::Video {

struct Mpeg1Packet {
  int type = 0;            // stream id: 0xBD, 0xC0..0xC3, 0xE0
  double pts = -1;         // seconds, -1 without a time stamp
  size_t length = 0;       // payload bytes
  const uint8_t* data = nullptr;
};

class Mpeg1Demux {
 public:
  static constexpr int PrivateStream = 0xBD;
  static constexpr int AudioStream = 0xC0;
  static constexpr int VideoStream = 0xE0;

  // Over the whole source held in memory (the bytes are not owned).
  explicit Mpeg1Demux(std::unique_ptr<Mpeg1Buffer> source);

  bool HasHeaders();
  // The next packet of a wanted stream id, valid until the next call; nullptr when there is none.
  const Mpeg1Packet* Decode();
  void Rewind();
  double StartTime(int type);
  // The stream's time line: its start (the earliest stamp of the first picture shown and of the
  // sound; sound that leads the pictures by less than half a sound frame counts from the pictures'
  // start) as a time stamp, and the time of the first picture shown, from there. The start is -1
  // without stamps; read once, from the first few megabytes.
  struct Timeline {
    double start = -1;
    double first_picture = 0;
  };
  const Timeline& Times();
  // To the last stamp of the stream `type`, from the stream's start.
  double Duration(int type);
  // The packet of the stream `type` from the start code of the intra picture to decode from for the
  // time `seconds` (its time stamp that picture's), with the reading behind it; nullptr, with the
  // reading where it was, when there is none.
  const Mpeg1Packet* Seek(double seconds, int type);
  // The picture the last `Seek` found: its count from the first picture, its time, and whether the
  // time is the count's.
  struct Found {
    long long index;
    double time;
    bool counted;
  };
  Found Landed() const { return {landing_.index, landing_.time, landing_.counted}; }
  // A demultiplexer over the same bytes (a fixed source) that reads on from where this one stands.
  std::unique_ptr<Mpeg1Demux> Fork() const;
  // The last sequence header (start code on) of the stream `type` that starts before file byte
  // `byte`, or nullptr.
  const std::vector<uint8_t>* SequenceHeaderBefore(size_t byte, int type);
  // Behind the start code of the packet read last.
  size_t PacketStart() const { return packet_start_; }
  // Seconds from `start` to the stamp `pts`, across a wrap of the 33-bit clock.
  static double Elapsed(double pts, double start);
  bool HasEnded() const { return source_->Ended(); }
  Mpeg1Buffer& Source() { return *source_; }

  // The most audio and video streams any system header read so far has announced.
  int audio_bound = 0;
  int video_bound = 0;
  double system_clock_ref = 0;
  double last_pts = -1;

 private:
  // Where reading stands: restored whole after a look elsewhere (start time, duration).
  struct Place {
    size_t position = 0;
    int start_code = -1;
    size_t next_skip = 0;
    bool incomplete = false;
    bool resync = false;
    double last_pts = -1;
    Mpeg1Packet packet;
    size_t packet_start = 0;
  };

  struct Landing {
    size_t file = 0;    // the intra picture's start code in the file
    size_t packet = 0;  // behind the start code of the packet it starts in
    long long index = 0;  // its place in display order
    double rate = 0;
    double time = 0;       // its time from the stream's start
    bool counted = false;  // that time is the first picture's plus index / rate
  };
  Landing landing_;
  bool FirstStampFrom(size_t at, int type, double start, size_t& packet, double& time);
  size_t PlaceBefore(double time, int type, double start, double duration);
  bool FindIntra(size_t from, double target, int type, double start, double offset, bool first, Landing& landing);
  double ReadTime();
  void ReadSystemHeader();
  bool Chains(int code);
  bool StepOver(int code);
  const Mpeg1Packet* ReadPacket(int type);
  const Mpeg1Packet* FinishPacket();
  // The next packet, past headers that cannot be read; nullptr at the end of the data.
  const Mpeg1Packet* NextPacket();
  void ForgetPacket() {
    next_skip_ = 0;
    incomplete_ = false;
  }
  // Reads on from byte `at` of the source, which may lie inside a packet.
  void JumpTo(size_t at);
  Place Save() const;
  void Restore(const Place& place);

  std::unique_ptr<Mpeg1Buffer> source_;
  double start_time_ = -1;
  double duration_ = -1;
  size_t duration_size_ = 0;
  int start_code_ = -1;
  bool has_pack_header_ = false;
  bool has_system_header_ = false;
  bool has_headers_ = false;
  Mpeg1Packet packet_;
  size_t next_skip_ = 0;
  bool incomplete_ = false;
  bool resync_ = false;  // after a jump: the next start code must chain on to be taken
  size_t packet_start_ = 0;  // behind the start code of the packet read last
  bool has_times_ = false;
  Timeline times_;
  // Sequence headers found so far, by the file byte they start at.
  std::map<size_t, std::vector<uint8_t>> sequence_headers_;
  // The last sequence header of the stream `type` that starts in [from, until), with its place.
  bool ScanSequenceHeaders(size_t from, size_t until, int type, size_t& at, std::vector<uint8_t>& header);
};

}  // namespace Vorn::Video
