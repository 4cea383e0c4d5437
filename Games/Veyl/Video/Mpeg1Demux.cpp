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

// The stream counts of a system header; a later header may announce streams the first did not, so
// each bound keeps the most any header has announced.
void Mpeg1Demux::ReadSystemHeader() {
  Mpeg1Buffer& s = *source_;
  s.Skip(16);
  s.Skip(24);
  audio_bound = std::max(audio_bound, int(s.Read(6)));
  s.Skip(5);
  video_bound = std::max(video_bound, int(s.Read(5)));
}

static bool IsWanted(int code) { return code == 0xBD || (code >= 0xC0 && code <= 0xC3) || code == 0xE0; }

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
  if (start_code_ == -1) {
    do {
      start_code_ = s.NextStartCode();
      if (start_code_ == 0xBB && s.Has(56)) ReadSystemHeader();
    } while (start_code_ != -1 && !IsWanted(start_code_));
    if (start_code_ == -1) return nullptr;
  }
  return ReadPacket(start_code_);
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

void Mpeg1Demux::Rewind() {
  source_->Rewind();
  ForgetPacket();
  start_code_ = -1;
}

double Mpeg1Demux::StartTime(int type) {
  if (start_time_ != -1) return start_time_;
  size_t position = source_->Tell();
  int start_code = start_code_;
  double last = last_pts;
  source_->Rewind();
  ForgetPacket();
  start_code_ = -1;
  while (const Mpeg1Packet* p = Decode()) {
    if (p->type == type) {
      start_time_ = p->pts;
      if (start_time_ != -1) break;
    }
  }
  source_->SeekTo(position);
  start_code_ = start_code;
  last_pts = last;  // the stamp that belongs to the restored position
  ForgetPacket();
  return start_time_;
}

double Mpeg1Demux::Duration(int type) {
  size_t size = source_->TotalSize();
  if (duration_ != -1 && duration_size_ == size) return duration_;
  size_t position = source_->Tell();
  int start_code = start_code_;
  double restored_pts = last_pts;
  double last = -1;
  for (size_t range = 65536; range <= 4194304; range *= 2) {
    size_t from = range > size ? 0 : size - range;
    source_->SeekTo(from);
    ForgetPacket();
    start_code_ = -1;
    while (const Mpeg1Packet* p = Decode()) {
      if (p->type == type && p->pts != -1) last = p->pts;
    }
    if (last != -1 || range > size) break;
  }
  if (last != -1) {
    duration_ = last - StartTime(type);
  }
  source_->SeekTo(position);
  start_code_ = start_code;
  last_pts = restored_pts;
  ForgetPacket();
  duration_size_ = size;
  return duration_;
}

const Mpeg1Packet* Mpeg1Demux::Seek(double seconds, int type) {
  if (!HasHeaders()) return nullptr;
  double duration = Duration(type);
  // Without a positive duration there is no rate to aim with.
  if (!(duration > 0)) return nullptr;
  Mpeg1Buffer& s = *source_;
  long long size = (long long)s.TotalSize();
  long long rate = (long long)(double(size) / duration);
  double start = StartTime(type);
  double target = std::clamp(seconds, 0.0, duration) + start;
  double span = 1;
  // Every search starts from the beginning of the source, so where the previous seek and its sound
  // left the source changes nothing.
  s.SeekTo(0);
  double cur_time = start;
  for (int iteration = 0; iteration < 32; ++iteration) {
    // A rate estimated from packets that were not in step would jump nowhere (or backwards).
    if (rate <= 0) rate = std::max<long long>((long long)(double(size) / duration), 1);
    long long cur_pos = (long long)s.Tell();
    double jump = (target - cur_time - span) * double(rate);
    long long seek_pos = cur_pos + (long long)std::clamp(jump, -1e15, 1e15);
    seek_pos = std::clamp(seek_pos, 0LL, std::max(size - 256, 0LL));
    s.SeekTo(size_t(seek_pos));
    ForgetPacket();
    start_code_ = -1;

    bool found_in_range = false;
    bool found_any = false;
    double first_time = 0;
    long long remembered = -1;
    for (;;) {
      int code;
      do {
        code = s.NextStartCode();
      } while (code != -1 && code != type);
      if (code == -1) break;
      long long packet_start = (long long)s.Tell();
      const Mpeg1Packet* p = ReadPacket(code);
      ForgetPacket();
      if (!p || p->pts == -1) continue;
      found_any = true;
      if (p->pts > target || p->pts < target - span) {
        double diff = p->pts - cur_time;
        // A zero difference keeps the rate.
        if (diff != 0) rate = (long long)(double(seek_pos - cur_pos) / diff);
        cur_time = p->pts;
        break;
      }
      if (!found_in_range) {
        found_in_range = true;
        first_time = p->pts;
      }
      if (p->length > 6) {
        const uint8_t* d = p->data;
        for (size_t i = 0; i + 6 < p->length; ++i) {
          if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1 && d[i + 3] == 0) {
            if (((d[i + 5] & 0x38) >> 3) == 1) remembered = packet_start;
            break;
          }
        }
      }
    }
    if (remembered != -1) {
      s.SeekTo(size_t(remembered));
      ForgetPacket();
      start_code_ = -1;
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
