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
  const size_t length = s.Peek(16);
  const size_t end = s.Tell() + 2 + length;
  s.Skip(16);
  // A header too short for its counts holds none: the start code behind it is not read into them.
  if (length < 6) return;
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

// The header's fields are read only inside the packet's own length: a packet too short for what its
// header claims (an empty one, all stuffing, a stamp cut short) is stepped over whole, so that the
// next packet's start code is never taken for part of it.
const Mpeg1Packet* Mpeg1Demux::ReadPacket(int type) {
  Mpeg1Buffer& s = *source_;
  if (!s.Has(128)) return nullptr;
  start_code_ = -1;
  packet_.type = type;
  const size_t length = s.Peek(16);
  auto byte = [&](size_t i) -> int {
    if (i >= length || !s.Has((3 + i) * 8)) return -1;
    return s.Data()[s.Tell() + 2 + i];
  };
  size_t at = 0;
  while (byte(at) == 0xFF) ++at;
  int flags = byte(at);
  if (flags >= 0 && (flags >> 6) == 0x1) {
    at += 2;  // the buffer scale and size
    flags = byte(at);
  }
  const int stamps = flags < 0 ? -1 : (flags >> 4) & 0x3;
  const size_t stamp_bytes = stamps == 0x3 ? 10 : stamps == 0x2 ? 5 : 1;
  if (flags < 0 || stamps == 0x1 || at + stamp_bytes > length) {
    if (s.Has((2 + length) * 8)) s.SeekTo(s.Tell() + 2 + length);
    else s.Skip(16);  // cut off by the end of the data: scanned on from
    return nullptr;
  }
  s.Skip(16 + at * 8);
  if (stamps == 0x0) {
    packet_.pts = -1;
    s.Skip(8);
  } else {
    s.Skip(4);
    packet_.pts = ReadTime();
    last_pts = packet_.pts;
    if (stamps == 0x3) s.Skip(40);
  }
  packet_.length = length - at - stamp_bytes;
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

namespace {

double FrameRateOf(int code) {
  static const double rates[16] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
  return rates[code & 15];
}

}  // namespace

// The first picture plain playback shows is the first reference picture after the first sequence
// header; its time comes from the first stamp of a picture after that header, through the
// pictures' temporal references (the stamp may be a later picture's, in its group or the next).
const Mpeg1Demux::Timeline& Mpeg1Demux::Times() {
  if (has_times_) return times_;
  has_times_ = true;
  if (!source_->IsFixed() || !HasHeaders()) return times_;
  const Place place = Save();
  JumpTo(0);
  constexpr size_t Reach = size_t(8) << 20;
  double audio = -1;
  double rate = 0;
  bool sequence = false;
  std::vector<int> group_last;  // per group after the first sequence header: its highest reference
  int first_group = -1, first_reference = -1;  // the first reference picture's
  int stamp_group = -1, stamp_reference = -1;
  double stamp_time = -1;
  struct Stamp {
    size_t from, to;
    double time;
  };
  std::vector<Stamp> stamps;
  std::vector<uint8_t> tail;  // the last bytes of the video packet before, for codes cut across
  std::vector<size_t> tail_at;
  size_t unit = SIZE_MAX;
  size_t found_at = SIZE_MAX;
  while (const Mpeg1Packet* p = NextPacket()) {
    const size_t payload = size_t(p->data - source_->Data());
    if (payload > Reach) break;
    if (p->type == AudioStream) {
      if (audio == -1 && p->pts != -1) audio = p->pts;
    } else if (p->type == VideoStream && stamp_time == -1) {
      if (p->pts != -1) stamps.push_back({payload, payload + p->length, p->pts});
      std::vector<uint8_t> bytes = tail;
      std::vector<size_t> at = tail_at;
      for (size_t k = 0; k < p->length; ++k) {
        bytes.push_back(p->data[k]);
        at.push_back(payload + k);
      }
      size_t i = 0;
      for (; i + 6 <= bytes.size(); ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
        const int code = bytes[i + 3];
        if (code == 0xB3 || code == 0xB8) {
          if (unit == SIZE_MAX) unit = at[i];
          if (code == 0xB3 && !sequence) {
            if (i + 8 > bytes.size()) break;
            sequence = true;
            rate = FrameRateOf(bytes[i + 7]);
            group_last.push_back(-1);
          } else if (code == 0xB8 && sequence && group_last.back() != -1) {
            group_last.push_back(-1);
          }
        } else if (code == 0x00) {
          const size_t first = unit != SIZE_MAX ? unit : at[i];
          unit = SIZE_MAX;
          double stamp = -1;
          while (!stamps.empty() && stamps.front().from <= first) {
            if (first < stamps.front().to) stamp = stamps.front().time;
            stamps.erase(stamps.begin());
          }
          if (!sequence) continue;
          const int reference = bytes[i + 4] << 2 | bytes[i + 5] >> 6;
          const int kind = bytes[i + 5] >> 3 & 7;
          const int group = int(group_last.size()) - 1;
          group_last.back() = std::max(group_last.back(), reference);
          if (first_group == -1 && (kind == 1 || kind == 2)) {
            first_group = group;
            first_reference = reference;
          }
          if (stamp != -1 && first_group != -1) {
            stamp_group = group;
            stamp_reference = reference;
            stamp_time = stamp;
            break;
          }
        }
      }
      const size_t keep = std::min(bytes.size(), std::max<size_t>(i, bytes.size() > 7 ? bytes.size() - 7 : 0));
      tail.assign(bytes.begin() + long(keep), bytes.end());
      tail_at.assign(at.begin() + long(keep), at.end());
    }
    // A stream of one kind alone is known once 2 MB have passed without the other (a later system
    // header may announce a stream the first did not).
    if (audio != -1 && stamp_time != -1) break;
    if (audio != -1 || stamp_time != -1) {
      if (found_at == SIZE_MAX) found_at = payload;
      if (payload > found_at + (size_t(2) << 20)) break;
    }
  }
  Restore(place);
  double video = -1;
  if (stamp_time != -1 && rate > 0) {
    // Pictures from the first reference picture to the stamped one, in display order.
    long long between = stamp_reference - first_reference;
    for (int g = first_group; g < stamp_group; ++g) between += group_last[size_t(g)] + 1;
    video = stamp_time - double(between) / rate;
  }
  // Sound that leads the pictures by less than half a sound frame starts with them.
  if (video != -1 && (audio == -1 || audio >= video - 0.013)) times_.start = video;
  else times_.start = audio;
  if (video != -1 && times_.start != -1) {
    times_.first_picture = Elapsed(video, times_.start);
  }
  return times_;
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
    const double start = Times().start;
    duration_ = Elapsed(last, start != -1 ? start : StartTime(type));
  }
  Restore(place);
  duration_size_ = size;
  return duration_;
}

// The last sequence header of the stream `type` that starts in [from, until): gathered across the
// packets it is cut into.
bool Mpeg1Demux::ScanSequenceHeaders(size_t from, size_t until, int type, size_t& found_at,
                                     std::vector<uint8_t>& found) {
  JumpTo(from);
  std::vector<uint8_t> header;  // being gathered
  size_t header_at = 0;
  bool any = false;
  // The header's size: its 12 bytes, then each matrix its flag says follows.
  auto size_of = [](const std::vector<uint8_t>& h) -> size_t {
    if (h.size() < 12) return 140;
    const bool intra = (h[11] >> 1) & 1;
    if (!intra) return (h[11] & 1) ? 76 : 12;
    if (h.size() < 76) return 140;
    return (h[75] & 1) ? 140 : 76;
  };
  auto finish = [&] {
    found = header;
    found_at = header_at;
    any = true;
    header.clear();
  };
  while (const Mpeg1Packet* p = NextPacket()) {
    if (p->type != type) continue;
    const size_t payload = size_t(p->data - source_->Data());
    if (payload >= until && header.empty()) break;
    size_t from_byte = 0;
    if (!header.empty()) {
      while (from_byte < p->length && header.size() < size_of(header)) header.push_back(p->data[from_byte++]);
      if (header.size() < size_of(header)) continue;
      finish();
    }
    for (size_t i = from_byte; i + 4 <= p->length && payload + i < until; ++i) {
      const uint8_t* d = p->data + i;
      if (d[0] != 0 || d[1] != 0 || d[2] != 1 || d[3] != 0xB3) continue;
      header_at = payload + i;
      size_t at = i;
      while (at < p->length && (header.size() < 12 || header.size() < size_of(header))) header.push_back(p->data[at++]);
      if (header.size() < size_of(header)) break;
      finish();
      i = at - 1;
    }
  }
  if (!header.empty() && header.size() >= 12) finish();
  return any;
}

// Read back from the byte in ranges that double, so that a seek reads about as far back as the
// header lies, however long the file.
const std::vector<uint8_t>* Mpeg1Demux::SequenceHeaderBefore(size_t byte, int type) {
  const Place place = Save();
  const std::vector<uint8_t>* result = nullptr;
  for (size_t range = 65536;; range *= 2) {
    const size_t from = byte > range ? byte - range : 0;
    size_t at = 0;
    std::vector<uint8_t> header;
    if (ScanSequenceHeaders(from, byte, type, at, header)) {
      result = &(sequence_headers_[at] = std::move(header));
      break;
    }
    if (from == 0) break;
  }
  Restore(place);
  return result;
}

std::unique_ptr<Mpeg1Demux> Mpeg1Demux::Fork() const {
  auto fork = std::make_unique<Mpeg1Demux>(
      std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Fixed(source_->Data(), source_->Length())));
  fork->audio_bound = audio_bound;
  fork->video_bound = video_bound;
  fork->system_clock_ref = system_clock_ref;
  fork->start_time_ = start_time_;
  fork->duration_ = duration_;
  fork->duration_size_ = duration_size_;
  fork->has_pack_header_ = has_pack_header_;
  fork->has_system_header_ = has_system_header_;
  fork->has_headers_ = has_headers_;
  fork->has_times_ = has_times_;
  fork->times_ = times_;
  fork->sequence_headers_ = sequence_headers_;
  fork->Restore(Save());
  return fork;
}

bool Mpeg1Demux::FirstStampFrom(size_t at, int type, double start, size_t& packet, double& time) {
  JumpTo(at);
  while (const Mpeg1Packet* p = NextPacket()) {
    if (p->type != type || p->pts == -1) continue;
    packet = packet_start_;
    time = Elapsed(p->pts, start);
    return true;
  }
  return false;
}

// A place from which the first stamp of the stream `type` is not after `time` (0 when there is none):
// interpolated between the (position, stamp) pairs of two packets that enclose it, every other step
// halved, and never closer than an eighth of the range to either end, so that each step shrinks it.
size_t Mpeg1Demux::PlaceBefore(double time, int type, double start, double duration) {
  const size_t size = source_->TotalSize();
  size_t lo = 0, hi = size, lo_packet = 0, hi_packet = size;
  double lo_time = 0, hi_time = duration;
  for (int step = 0; step < 64 && hi - lo > 16384; ++step) {
    const size_t range = hi - lo;
    double guess = double(lo) + double(range) / 2;
    if (step % 2 == 0 && hi_time > lo_time && hi_packet > lo_packet)
      guess = double(lo_packet) + (time - lo_time) / (hi_time - lo_time) * double(hi_packet - lo_packet);
    const size_t at = size_t(std::clamp(guess, double(lo + range / 8), double(hi - range / 8)));
    size_t packet = 0;
    double stamp = 0;
    if (!FirstStampFrom(at, type, start, packet, stamp) || stamp > time) {
      hi = at;
      hi_packet = packet > at ? packet : at;
      hi_time = packet > at ? std::max(stamp, lo_time) : duration;
    } else {
      lo = at;
      lo_packet = packet;
      lo_time = stamp;
    }
  }
  return lo;
}

// Reads on from `from` to the first picture stamped after `target`, and finds the last intra picture
// shown at or before it that is held whole (a start code that ends it follows). A picture's place in
// display order comes from a stamp in its own group of pictures (the stamp of a packet belongs to the
// first picture that starts in it) through the temporal references, or from a neighbouring group seen
// whole; stamps are on few packets in some streams, and on no intra picture in others.
// With `first`, the first such intra picture, wherever it is shown. Places count from `offset`, the
// time of the first picture shown.
bool Mpeg1Demux::FindIntra(size_t from, double target, int type, double start, double offset, bool first,
                           Landing& landing) {
  constexpr double None = -1e300;
  struct Byte {
    uint8_t value;
    size_t file;    // its place in the file
    size_t packet;  // behind the start code of its packet
  };
  struct Group {
    bool known = false;
    long long base = 0;  // the display index of temporal reference 0, counted from `offset`
    double exact = 0;    // and its time, as the stamps give it
    int last = -1;       // the highest temporal reference seen
  };
  struct Intra {
    size_t file, packet;
    size_t group;
    int reference;
    bool whole;
  };
  std::vector<Group> groups;  // those whose header was read (the pictures before the first belong to none)
  std::vector<Intra> intra;
  struct Stamp {
    size_t from, to;  // the packet's payload in the file
    double time;
  };
  std::vector<Stamp> stamps;  // of packets no picture has started in yet
  std::vector<Byte> window;
  double rate = 0;
  if (const std::vector<uint8_t>* header = SequenceHeaderBefore(from, type); header && header->size() > 7)
    rate = FrameRateOf((*header)[7]);
  bool refused = false;
  bool open = false;  // the last picture started is an intra picture not yet ended
  bool past = false;
  size_t unit = SIZE_MAX;  // where the next picture's unit starts: its sequence or group header
  auto code_at = [&](size_t i) {
    const int code = window[i + 3].value;
    const bool ends = !(code >= 0x01 && code <= 0xAF) && code != 0xB2 && code != 0xB5;
    if (ends && open) {
      intra.back().whole = true;
      if (first && groups[intra.back().group].known) past = true;
    }
    if (ends) open = false;
    if ((code == 0xB3 || code == 0xB8) && unit == SIZE_MAX) unit = window[i].file;
    if (code == 0xB3) {
      rate = FrameRateOf(window[i + 7].value);
      refused = false;
    } else if (code == 0xB5 && window[i + 4].value >> 4 == 1) {
      // A sequence extension: MPEG-2 video, which the decoder refuses, is no place to start from.
      refused = true;
    } else if (code == 0xB8) {
      groups.emplace_back();
    } else if (code == 0x00) {
      const int reference = window[i + 4].value << 2 | window[i + 5].value >> 6;
      const int kind = window[i + 5].value >> 3 & 7;
      const size_t file = window[i].file;
      const size_t unit_start = unit != SIZE_MAX ? unit : file;
      unit = SIZE_MAX;
      double stamp = None;
      while (!stamps.empty() && stamps.front().from <= unit_start) {
        // A stamp whose packet holds this picture's first byte (of its headers) is this picture's.
        if (unit_start < stamps.front().to) stamp = stamps.front().time;
        stamps.erase(stamps.begin());
      }
      if (groups.empty()) {
        if (stamp > target && !first) past = true;
        return;
      }
      Group& g = groups.back();
      g.last = std::max(g.last, reference);
      if (stamp != None && !g.known && rate > 0) {
        g.known = true;
        g.base = std::llround((stamp - offset) * rate) - reference;
        g.exact = stamp - double(reference) / rate;
      }
      if (kind == 1 && !refused) {
        // The first intra picture of the stream is shown first.
        if (from == 0 && intra.empty() && groups.size() == 1 && !g.known) {
          g.known = true;
          g.base = -reference;
          g.exact = offset - double(reference) / rate;
        }
        intra.push_back({file, window[i].packet, groups.size() - 1, reference, false});
        open = true;
      }
      if (stamp > target && !first) past = true;
    }
  };
  // Start codes are searched across packets: each packet's bytes join the last seven of those before.
  JumpTo(from);
  while (!past) {
    const Mpeg1Packet* p = NextPacket();
    if (!p) break;
    if (p->type != type) continue;
    const size_t payload = size_t(p->data - source_->Data());
    if (p->pts != -1) stamps.push_back({payload, payload + p->length, Elapsed(p->pts, start)});
    for (size_t k = 0; k < p->length; ++k) window.push_back({p->data[k], payload + k, packet_start_});
    size_t i = 0;
    for (; i + 8 <= window.size() && !past; ++i)
      if (window[i].value == 0 && window[i + 1].value == 0 && window[i + 2].value == 1) code_at(i);
    window.erase(window.begin(), window.begin() + long(std::min(i, window.size())));
    if (stamps.size() > 64) stamps.erase(stamps.begin(), stamps.end() - 64);
  }
  // Groups seen whole pass their places on to their neighbours.
  for (size_t g = 0; g + 1 < groups.size(); ++g)
    if (groups[g].known && !groups[g + 1].known && groups[g].last >= 0) {
      groups[g + 1].known = true;
      groups[g + 1].base = groups[g].base + groups[g].last + 1;
      groups[g + 1].exact = groups[g].exact + double(groups[g].last + 1) / rate;
    }
  for (size_t g = groups.size(); g-- > 1;)
    if (groups[g].known && !groups[g - 1].known && groups[g - 1].last >= 0) {
      groups[g - 1].known = true;
      groups[g - 1].base = groups[g].base - groups[g - 1].last - 1;
      groups[g - 1].exact = groups[g].exact - double(groups[g - 1].last + 1) / rate;
    }
  for (size_t k = 0; k < intra.size(); ++k) {
    const Intra& i = intra[first ? k : intra.size() - 1 - k];
    const Group& g = groups[i.group];
    if (!i.whole || !g.known || rate <= 0) continue;
    const long long index = g.base + i.reference;
    // On the count from the first picture unless the stamps put it more than 2 ms elsewhere, as
    // plain playback places it.
    const double grid = offset + double(index) / rate, exact = g.exact + double(i.reference) / rate;
    const bool counted = std::fabs(exact - grid) <= 0.002;
    const double time = counted ? grid : exact;
    if (!first && time > target + 1e-6) continue;
    landing = {i.file, i.packet, index, rate, time, counted};
    return true;
  }
  return false;
}

// The packet that holds the start of the intra picture to decode from for the target: the packet is
// returned from that picture's start code on, stamped with that picture's time. Nothing is moved
// when none is found.
const Mpeg1Packet* Mpeg1Demux::Seek(double seconds, int type) {
  if (!HasHeaders()) return nullptr;
  const double duration = Duration(type);
  // Without a positive duration there is no rate to aim with.
  if (!(duration > 0)) return nullptr;
  const double start = Times().start != -1 ? Times().start : StartTime(type);
  const double offset = Times().first_picture;
  const double target = std::clamp(seconds, 0.0, duration);
  const Place place = Save();
  Landing landing;
  bool found = false;
  // From a place a second before the target, then ever further back to the start.
  for (double back = 1;; back *= 2) {
    const size_t from = target - back <= 0 ? 0 : PlaceBefore(target - back, type, start, duration);
    found = FindIntra(from, target, type, start, offset, false, landing);
    if (found || from == 0) break;
  }
  // Before the first intra picture: the first one, which plain playback shows first too.
  if (!found) found = FindIntra(0, target, type, start, offset, true, landing);
  if (!found || landing.packet == 0) {
    Restore(place);
    return nullptr;
  }
  JumpTo(landing.packet - 4);
  const Mpeg1Packet* p = NextPacket();
  if (!p || p->type != type || packet_start_ != landing.packet) {
    Restore(place);
    return nullptr;
  }
  const size_t skip = landing.file - size_t(p->data - source_->Data());
  packet_.data += skip;
  packet_.length -= skip;
  packet_.pts = start + landing.time;
  landing_ = landing;
  return &packet_;
}

}  // namespace Vorn::Video
