#include "Games/Veyl/Video/Mpeg1Demux.h"

#include <algorithm>
#include <cmath>

namespace Vorn::Video {

Mpeg1Demux::Mpeg1Demux(std::unique_ptr<Mpeg1Buffer> source) : source_(std::move(source)) {}

double Mpeg1Demux::ReadTime() {
  uint64_t clock = uint64_t(source_->Read(3)) << 30;
  source_->Skip(1);
  clock |= uint64_t(source_->Read(15)) << 15;
  source_->Skip(1);
  clock |= source_->Read(15);
  source_->Skip(1);
  return double(clock) / 90000.0;
}

bool Mpeg1Demux::HasHeaders() {
  if (has_headers_) return true;
  Mpeg1Buffer& s = *source_;
  if (!has_pack_header_) {
    if (start_code_ != 0xBA) {
      do {
        start_code_ = s.NextStartCode();
      } while (start_code_ != 0xBA && start_code_ != -1);
      if (start_code_ == -1) return false;
    }
    if (!s.Has(64)) return false;
    start_code_ = -1;
    if (s.Read(4) != 0x2) return false;  // an MPEG-2 pack header
    system_clock_ref = ReadTime();
    s.Skip(1);
    s.Skip(22);
    s.Skip(1);
    has_pack_header_ = true;
    resync_ = false;
  }
  if (!has_system_header_) {
    if (start_code_ != 0xBB) {
      do {
        start_code_ = s.NextStartCode();
      } while (start_code_ != 0xBB && start_code_ != -1);
      if (start_code_ == -1) return false;
    }
    if (!s.Has(56)) return false;
    start_code_ = -1;
    ReadSystemHeader();
    has_system_header_ = true;
  }
  has_headers_ = true;
  return true;
}

// The stream counts of a system header (read from its length field), then on past its stream
// entries. A later header may announce streams the first did not, so each bound keeps the most any
// header has announced.
void Mpeg1Demux::ReadSystemHeader() {
  Mpeg1Buffer& s = *source_;
  const size_t end = s.Tell() + 2 + s.Peek(16);
  s.Skip(16);
  s.Skip(24);
  audio_bound = std::max(audio_bound, int(s.Read(6)));
  s.Skip(5);
  video_bound = std::max(video_bound, int(s.Read(5)));
  if (end > s.Tell() && s.Has((end - s.Tell()) * 8)) s.SeekTo(end);
}

static bool IsWanted(int code) { return code == 0xBD || (code >= 0xC0 && code <= 0xC3) || code == 0xE0; }

// After a jump into the middle of the source, whether the start code `code` just read begins a
// header or packet of the system layer: a start code follows where its length says it ends (or only
// zeros to the end). Bytes inside a packet rarely chain on like that.
bool Mpeg1Demux::Chains(int code) {
  Mpeg1Buffer& s = *source_;
  if (code < 0xBA || !s.IsFixed()) return code >= 0xBA;
  const size_t at = s.Tell();
  size_t end;
  if (code == 0xBA) {
    if (!s.Has(64) || s.Peek(4) != 0x2) return false;
    end = at + 8;
  } else {
    if (!s.Has(16)) return false;
    end = at + 2 + s.Peek(16);
  }
  // Zero bytes may pad the way to the next start code, or to the end.
  const size_t size = s.Length();
  const uint8_t* d = s.Data();
  size_t next = end;
  while (next < size && d[next] == 0) ++next;
  return next == size || (next >= end + 2 && d[next] == 1);
}

// Passes over what follows the start code `code` that is not a wanted packet: a pack header, a system
// header, or a packet of any other stream by its length. Codes outside the system layer (bytes
// between packets) are scanned on from. False when the bytes are not all there yet.
bool Mpeg1Demux::StepOver(int code) {
  Mpeg1Buffer& s = *source_;
  if (code == 0xBA) {
    if (!s.Has(64)) return false;
    // Anything but an MPEG-1 pack header is scanned on from.
    if (s.Peek(4) == 0x2) s.Skip(64);
    return true;
  }
  if (code == 0xBB) {
    if (!s.Has(56)) return false;
    ReadSystemHeader();
    return true;
  }
  if (code < 0xBC) return true;
  if (!s.Has(16)) return false;
  const size_t length = s.Peek(16);
  if (!s.Has((2 + length) * 8)) return false;
  s.SeekTo(s.Tell() + 2 + length);
  return true;
}

const Mpeg1Packet* Mpeg1Demux::Decode() {
  if (!HasHeaders()) return nullptr;
  Mpeg1Buffer& s = *source_;
  if (next_skip_ > 0) {
    if (!s.Has(next_skip_ * 8)) return nullptr;
    s.Skip(next_skip_ * 8);
    next_skip_ = 0;
  }
  if (incomplete_) {
    if (!s.Has(packet_.length * 8)) return nullptr;
    incomplete_ = false;
    return FinishPacket();
  }
  for (;;) {
    if (start_code_ == -1) {
      start_code_ = s.NextStartCode();
      if (start_code_ == -1) return nullptr;
    }
    if (resync_) {
      if (!Chains(start_code_)) {
        start_code_ = -1;
        continue;
      }
      resync_ = false;
    }
    if (IsWanted(start_code_)) {
      packet_start_ = s.Tell();
      const Mpeg1Packet* p = ReadPacket(start_code_);
      // A header that cannot be a packet's is scanned on from; else the packet, or the wait for its bytes.
      if (p || incomplete_ || start_code_ != -1) return p;
      continue;
    }
    if (!StepOver(start_code_)) return nullptr;
    start_code_ = -1;
  }
}

const Mpeg1Packet* Mpeg1Demux::FinishPacket() {
  packet_.data = source_->Data() + source_->Tell();
  next_skip_ = packet_.length;
  return &packet_;
}

const Mpeg1Packet* Mpeg1Demux::ReadPacket(int type) {
  Mpeg1Buffer& s = *source_;
  if (!s.Has(128)) return nullptr;
  start_code_ = -1;
  packet_.type = type;
  int length = int(s.Read(16));
  length -= s.SkipBytes(0xFF);
  if (s.Read(2) == 0x1) {
    s.Skip(16);
    length -= 2;
  }
  int pts_dts = int(s.Read(2));
  if (pts_dts == 0x3) {
    packet_.pts = ReadTime();
    last_pts = packet_.pts;
    s.Skip(40);
    length -= 10;
  } else if (pts_dts == 0x2) {
    packet_.pts = ReadTime();
    last_pts = packet_.pts;
    length -= 5;
  } else if (pts_dts == 0x0) {
    packet_.pts = -1;
    s.Skip(4);
    length -= 1;
  } else {
    return nullptr;
  }
  // A hostile length below the header size gives an empty payload.
  packet_.length = size_t(std::max(length, 0));
  if (!s.Has(packet_.length * 8)) {
    incomplete_ = true;
    return nullptr;
  }
  return FinishPacket();
}

void Mpeg1Demux::JumpTo(size_t at) {
  source_->SeekTo(at);
  ForgetPacket();
  start_code_ = -1;
  resync_ = true;
}

void Mpeg1Demux::Rewind() { JumpTo(0); }

Mpeg1Demux::Place Mpeg1Demux::Save() const {
  return {source_->Tell(), start_code_, next_skip_, incomplete_, resync_, last_pts, packet_, packet_start_};
}

void Mpeg1Demux::Restore(const Place& place) {
  source_->SeekTo(place.position);
  start_code_ = place.start_code;
  next_skip_ = place.next_skip;
  incomplete_ = place.incomplete;
  resync_ = place.resync;
  last_pts = place.last_pts;  // the stamp that belongs to the restored position
  packet_ = place.packet;
  packet_start_ = place.packet_start;
}

double Mpeg1Demux::Elapsed(double pts, double start) {
  constexpr double Wrap = double(uint64_t(1) << 33) / 90000.0;
  double d = pts - start;
  if (d < -Wrap / 2) d += Wrap;
  else if (d >= Wrap / 2) d -= Wrap;
  return d;
}

const Mpeg1Packet* Mpeg1Demux::NextPacket() {
  for (;;) {
    const size_t before = source_->Tell();
    if (const Mpeg1Packet* p = Decode()) return p;
    // Only a header that could not be read gives nothing while the reading moves on.
    if (HasEnded() || source_->Tell() == before) return nullptr;
  }
}

double Mpeg1Demux::StartTime(int type) {
  if (start_time_ != -1) return start_time_;
  const Place place = Save();
  JumpTo(0);
  while (const Mpeg1Packet* p = NextPacket()) {
    if (p->type == type) {
      start_time_ = p->pts;
      if (start_time_ != -1) break;
    }
  }
  Restore(place);
  return start_time_;
}

double Mpeg1Demux::Duration(int type) {
  size_t size = source_->TotalSize();
  if (duration_ != -1 && duration_size_ == size) return duration_;
  const Place place = Save();
  double last = -1;
  for (size_t range = 65536; range <= 4194304; range *= 2) {
    JumpTo(range > size ? 0 : size - range);
    while (const Mpeg1Packet* p = NextPacket()) {
      if (p->type == type && p->pts != -1) last = p->pts;
    }
    if (last != -1 || range > size) break;
  }
  if (last != -1) {
    duration_ = Elapsed(last, StartTime(type));
  }
  Restore(place);
  duration_size_ = size;
  return duration_;
}

// Every sequence header of the stream `type` that differs from the one before, by the packet it
// starts in: a seek lands after the last of them before its packet, whose matrices hold there (an
// encoder may write one header a clip, so it can lie anywhere before).
void Mpeg1Demux::IndexSequenceHeaders(int type) {
  const Place place = Save();
  JumpTo(0);
  std::vector<uint8_t> header;  // being gathered, across packets when it is cut
  size_t header_packet = 0;
  auto finish = [&](std::vector<uint8_t>& h) {
    if (sequence_headers_.empty() || sequence_headers_.back().second != h)
      sequence_headers_.emplace_back(header_packet, h);
    h.clear();
  };
  // The header's size: its 12 bytes, then each matrix its flag says follows.
  auto size_of = [](const std::vector<uint8_t>& h) -> size_t {
    if (h.size() < 12) return 140;
    const bool intra = (h[11] >> 1) & 1;
    if (!intra) return (h[11] & 1) ? 76 : 12;
    if (h.size() < 76) return 140;
    return (h[75] & 1) ? 140 : 76;
  };
  while (const Mpeg1Packet* p = NextPacket()) {
    if (p->type != type) continue;
    size_t from = 0;
    if (!header.empty()) {
      while (from < p->length && header.size() < size_of(header)) header.push_back(p->data[from++]);
      if (header.size() < size_of(header)) continue;
      finish(header);
    }
    for (size_t i = from; i + 4 <= p->length; ++i) {
      const uint8_t* d = p->data + i;
      if (d[0] != 0 || d[1] != 0 || d[2] != 1 || d[3] != 0xB3) continue;
      header_packet = packet_start_;
      size_t at = i;
      while (at < p->length && (header.size() < 12 || header.size() < size_of(header))) header.push_back(p->data[at++]);
      if (header.size() < size_of(header)) break;
      finish(header);
      i = at - 1;
    }
  }
  if (!header.empty()) finish(header);
  has_sequence_index_ = true;
  Restore(place);
}

const std::vector<uint8_t>* Mpeg1Demux::SequenceHeaderBefore(size_t packet, int type) {
  if (!has_sequence_index_) IndexSequenceHeaders(type);
  const std::vector<uint8_t>* found = nullptr;
  for (const auto& [at, bytes] : sequence_headers_) {
    if (at >= packet) break;
    found = &bytes;
  }
  return found;
}

const Mpeg1Packet* Mpeg1Demux::Seek(double seconds, int type) {
  if (!HasHeaders()) return nullptr;
  double duration = Duration(type);
  // Without a positive duration there is no rate to aim with.
  if (!(duration > 0)) return nullptr;
  Mpeg1Buffer& s = *source_;
  long long size = (long long)s.TotalSize();
  long long rate = (long long)(double(size) / duration);
  const double start = StartTime(type);
  // Times are counted from the start, which a wrap of the clock between the two does not disturb.
  double target = std::clamp(seconds, 0.0, duration);
  double span = 1;
  // Every search starts from the beginning of the source, so where the previous seek and its sound
  // left the source changes nothing.
  JumpTo(0);
  double cur_time = 0;
  for (int iteration = 0; iteration < 32; ++iteration) {
    // A rate estimated from packets that were not in step would jump nowhere (or backwards).
    if (rate <= 0) rate = std::max<long long>((long long)(double(size) / duration), 1);
    long long cur_pos = (long long)s.Tell();
    double jump = (target - cur_time - span) * double(rate);
    long long seek_pos = cur_pos + (long long)std::clamp(jump, -1e15, 1e15);
    seek_pos = std::clamp(seek_pos, 0LL, std::max(size - 256, 0LL));
    JumpTo(size_t(seek_pos));

    bool found_in_range = false;
    bool found_any = false;
    double first_time = 0;
    long long remembered = -1;
    while (const Mpeg1Packet* p = NextPacket()) {
      if (p->type != type || p->pts == -1) continue;
      found_any = true;
      const double time = Elapsed(p->pts, start);
      if (time > target || time < target - span) {
        double diff = time - cur_time;
        // A zero difference keeps the rate.
        if (diff != 0) rate = (long long)(double(seek_pos - cur_pos) / diff);
        cur_time = time;
        break;
      }
      if (!found_in_range) {
        found_in_range = true;
        first_time = time;
      }
      if (p->length > 6) {
        const uint8_t* d = p->data;
        for (size_t i = 0; i + 6 < p->length; ++i) {
          if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1 && d[i + 3] == 0) {
            if (((d[i + 5] & 0x38) >> 3) == 1) remembered = (long long)packet_start_;
            break;
          }
        }
      }
    }
    if (remembered != -1) {
      JumpTo(size_t(remembered));
      resync_ = false;
      packet_start_ = size_t(remembered);
      return ReadPacket(type);
    }
    if (found_in_range) {
      span *= 2;
      target = first_time;
    } else if (!found_any) {
      double diff = duration - cur_time;
      if (diff != 0) rate = (long long)(double(seek_pos - cur_pos) / diff);
      cur_time = duration;
    }
  }
  return nullptr;
}

}  // namespace Vorn::Video
