#pragma once
// Helpers of the MPEG-1 tests: fixture bytes, decoding a whole clip, and ffmpeg, libmpeg2 and mpg123
// as the yardsticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Platform/Process.h"
#include "Games/Veyl/Video/Mpeg1Stream.h"

namespace Vorn::Video::Testing {

inline std::string Fixture(const std::string& name) {
  return std::string(VORN_SOURCE_DIR) + "/Games/Veyl/Video/TestData/" + name;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Picture {
  double time = 0;
  std::vector<uint8_t> i420;  // cropped to the picture size
};

inline void AppendPlane(std::vector<uint8_t>& out, const Mpeg1Plane& p, int w, int h) {
  for (int y = 0; y < h; ++y) out.insert(out.end(), p.data + size_t(y) * size_t(p.width), p.data + size_t(y) * size_t(p.width) + w);
}

inline Picture ToI420(const Mpeg1Frame& f) {
  Picture pic;
  pic.time = f.time;
  AppendPlane(pic.i420, f.y, f.width, f.height);
  AppendPlane(pic.i420, f.cb, (f.width + 1) / 2, (f.height + 1) / 2);
  AppendPlane(pic.i420, f.cr, (f.width + 1) / 2, (f.height + 1) / 2);
  return pic;
}

struct Decoded {
  std::vector<Picture> pictures;
  std::vector<float> sound;
  std::vector<double> block_times;
  int width = 0, height = 0;
  bool ended = false;
};

// Plays the whole clip through the stream clock in 10 ms steps.
inline Decoded DecodeAll(const std::vector<uint8_t>& bytes, bool audio = true) {
  Decoded d;
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  stream->SetPictureCallback(
      [](Mpeg1Stream*, const Mpeg1Frame* f, void* u) {
        auto* d = static_cast<Decoded*>(u);
        d->width = f->width;
        d->height = f->height;
        d->pictures.push_back(ToI420(*f));
      },
      &d);
  if (audio) {
    stream->SetSoundCallback(
        [](Mpeg1Stream*, const Mpeg1Samples* s, void* u) {
          auto* d = static_cast<Decoded*>(u);
          d->block_times.push_back(s->time);
          d->sound.insert(d->sound.end(), s->interleaved, s->interleaved + s->count * 2);
        },
        &d);
  } else {
    stream->SetAudioEnabled(false);
  }
  for (int step = 0; step < 1000000 && !stream->has_ended; ++step) stream->Decode(0.01);
  d.ended = stream->has_ended;
  return d;
}

// Runs ffmpeg quietly on one thread with these arguments; true when it exits 0.
inline bool Ffmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-threads", "1"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Vorn::Util::RunAndWait(argv) == 0;
}

inline std::string TempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("veyl_video_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// A clip made by ffmpeg from its test pattern and a tone, once per test program.
inline std::string MakeClip(const std::string& name, const std::vector<std::string>& args) {
  std::string path = TempPath(name);
  if (!std::filesystem::exists(path)) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"-f", "mpeg", path + ".part"});
    EXPECT_TRUE(Ffmpeg(all)) << name;
    std::filesystem::rename(path + ".part", path);
  }
  return path;
}

// A layer II tone (`Mpeg2Sound`) and MPEG-2 video muxed by ffmpeg into an MPEG-1 system stream,
// with the sound or without it.
inline std::string Mpeg2Sound() {
  std::string path = TempPath("tone.mp2");
  if (!std::filesystem::exists(path)) {
    EXPECT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.5", "-ac", "2", "-c:a",
                        "mp2", "-b:a", "128k", "-f", "mp2", path + ".part"}));
    std::filesystem::rename(path + ".part", path);
  }
  return path;
}
inline std::string Mpeg2VideoInSystemStream(bool sound) {
  std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=0.4"};
  if (sound) args.insert(args.end(), {"-i", Mpeg2Sound(), "-c:a", "copy"});
  args.insert(args.end(), {"-c:v", "mpeg2video", "-g", "6", "-bf", "2"});
  return MakeClip(sound ? "mpeg2_in_mpeg1.mpg" : "mpeg2_in_mpeg1_silent.mpg", args);
}

inline std::vector<uint8_t> FfmpegPictures(const std::string& clip) {
  std::string out = TempPath("ref.yuv");
  EXPECT_TRUE(Ffmpeg({"-i", clip, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p", out}));
  return ReadBytes(out);
}

inline std::vector<float> FfmpegSound(const std::string& clip, bool mono = false) {
  std::string out = TempPath("ref.f32");
  EXPECT_TRUE(Ffmpeg({"-c:a", "mp2float", "-i", clip, "-map", "0:a", "-f", "f32le", "-c:a", "pcm_f32le", out}));
  auto bytes = ReadBytes(out);
  std::vector<float> s(bytes.size() / 4);
  std::memcpy(s.data(), bytes.data(), s.size() * 4);
  if (mono) {
    // Our output carries a single channel on both sides.
    std::vector<float> both(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) both[2 * i] = both[2 * i + 1] = s[i];
    return both;
  }
  return s;
}

// The largest difference of any sample between our pictures and a reference's, over the reference's.
inline int WorstDifference(const std::vector<Picture>& ours, const std::vector<std::vector<uint8_t>>& ref) {
  int worst = 0;
  for (size_t i = 0; i < ref.size() && i < ours.size(); ++i) {
    EXPECT_EQ(ours[i].i420.size(), ref[i].size()) << "picture " << i;
    for (size_t j = 0; j < ref[i].size() && j < ours[i].i420.size(); ++j)
      worst = std::max(worst, std::abs(int(ours[i].i420[j]) - int(ref[i][j])));
  }
  return worst;
}

inline double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double e = 0;
  for (size_t i = 0; i < n; ++i) e += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
  if (e == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (e / double(n)));
}

// libmpeg2's pictures of a system stream, or of a bare video stream (mpeg2dec's pgm output: luma,
// then the two chroma planes side by side), as I420 cropped to width x height; with a width of 0
// each picture whole, at its own size (a multiple of 16), which goes to `sizes`.
inline std::vector<std::vector<uint8_t>> Libmpeg2Pictures(const std::string& clip, int width, int height,
                                                          bool system = true,
                                                          std::vector<std::pair<int, int>>* sizes = nullptr) {
  std::vector<std::string> argv = {"mpeg2dec", "-o", "pgmpipe", clip};
  if (system) argv.insert(argv.begin() + 1, "-s");
  std::FILE* pipe = Vorn::Util::OpenPipe(argv, "r");
  EXPECT_NE(pipe, nullptr) << "mpeg2dec";
  std::vector<std::vector<uint8_t>> out;
  if (!pipe) return out;
  std::vector<uint8_t> all;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) all.insert(all.end(), chunk, chunk + n);
  EXPECT_EQ(Vorn::Util::ClosePipe(pipe), 0) << "mpeg2dec";
  size_t at = 0;
  while (at < all.size()) {
    int w = 0, h = 0, max = 0, used = 0;
    std::string head(all.begin() + long(at), all.begin() + long(std::min(all.size(), at + 64)));
    if (std::sscanf(head.c_str(), "P5 %d %d %d%n", &w, &h, &max, &used) != 3) break;
    at += size_t(used) + 1;
    const bool whole = width == 0;
    if (whole) width = w, height = h * 2 / 3;
    if (sizes) sizes->emplace_back(width, height);
    if (at + size_t(w) * size_t(h) > all.size() || w < width || h * 2 / 3 < height) break;
    const uint8_t* p = all.data() + at;
    std::vector<uint8_t> pic;
    for (int y = 0; y < height; ++y) pic.insert(pic.end(), p + y * w, p + y * w + width);
    const int cw = (width + 1) / 2, ch = (height + 1) / 2, chroma_top = h * 2 / 3;
    for (int half = 0; half < 2; ++half)
      for (int y = 0; y < ch; ++y) {
        const uint8_t* row = p + size_t(chroma_top + y) * size_t(w) + size_t(half * w / 2);
        pic.insert(pic.end(), row, row + cw);
      }
    out.push_back(std::move(pic));
    at += size_t(w) * size_t(h);
    if (whole) width = 0;
  }
  return out;
}

// mpg123's decode of a layer II file, as interleaved float stereo.
inline std::vector<float> Mpg123Sound(const std::string& path) {
  std::FILE* pipe = Vorn::Util::OpenPipe({"mpg123", "-q", "-e", "f32", "-s", path}, "r");
  EXPECT_NE(pipe, nullptr) << "mpg123";
  std::vector<float> out;
  if (!pipe) return out;
  float chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, sizeof(float), 4096, pipe)) > 0) out.insert(out.end(), chunk, chunk + n);
  EXPECT_EQ(Vorn::Util::ClosePipe(pipe), 0) << "mpg123";
  return out;
}

inline void ExpectSameSound(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  double worst = 0;
  for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, double(std::fabs(got[i] - want[i])));
  // Both decode in floating point; 1e-4 is under one step of 16-bit sound.
  EXPECT_LT(worst, 1e-4) << what;
}

// A 33-bit stamp with its 4-bit prefix, as packs and packets carry it.
inline void PutStamp(std::vector<uint8_t>& out, int prefix, uint64_t ticks) {
  out.push_back(uint8_t(prefix << 4 | (ticks >> 29 & 0x0E) | 1));
  out.push_back(uint8_t(ticks >> 22));
  out.push_back(uint8_t(ticks >> 14 | 1));
  out.push_back(uint8_t(ticks >> 7));
  out.push_back(uint8_t(ticks << 1 | 1));
}

// Our own system stream, which no muxer here writes: a pack for every packet, the sound a frame a
// packet, and the video cut into packets of `chunk` bytes spread over the sound's time `lag` seconds
// behind it, so that the last pictures' data comes after all of the sound's. Without sound, the video
// alone in packets of `chunk` bytes.
inline std::vector<uint8_t> MuxVideoLate(const std::vector<uint8_t>& video, const std::vector<uint8_t>& sound, size_t chunk,
                                  double lag) {
  static const int kKbps[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
  static const int kRates[4] = {44100, 48000, 32000, 0};
  struct Unit {
    double time;
    int id;
    std::vector<uint8_t> payload;
    long long pts;
  };
  std::vector<Unit> units;
  double t = 0;
  for (size_t at = 0; at + 4 <= sound.size();) {
    const int rate = kRates[sound[at + 2] >> 2 & 3], kbps = kKbps[sound[at + 2] >> 4];
    const size_t size = size_t(144 * kbps * 1000 / rate + (sound[at + 2] >> 1 & 1));
    EXPECT_TRUE(sound[at] == 0xFF && size > 4) << "a layer II frame at " << at;
    if (sound[at] != 0xFF || size <= 4) break;
    units.push_back({t, 0xC0, {sound.begin() + long(at), sound.begin() + long(std::min(sound.size(), at + size))},
                     std::llround((t + 0.2) * 90000)});
    t += 1152.0 / rate;
    at += size;
  }
  const size_t pieces = (video.size() + chunk - 1) / chunk;
  if (t == 0) t = 1;
  for (size_t j = 0; j < pieces; ++j) {
    const size_t from = j * chunk;
    units.push_back({double(j) / double(pieces) * t + lag, 0xE0,
                     {video.begin() + long(from), video.begin() + long(std::min(video.size(), from + chunk))},
                     j == 0 ? 18000 : -1});
  }
  std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.time < b.time; });
  std::vector<uint8_t> out;
  for (size_t i = 0; i < units.size(); ++i) {
    out.insert(out.end(), {0, 0, 1, 0xBA});
    PutStamp(out, 0x2, uint64_t(units[i].time * 90000));
    out.insert(out.end(), {0x80, 0x27, 0x11});  // mux rate 2500 (x 50 bytes a second)
    if (i == 0) {
      // One sound stream (or none) and one video stream.
      out.insert(out.end(), {0, 0, 1, 0xBB, 0, 12, 0x80, 0x27, 0x11, uint8_t(sound.empty() ? 0 : 0x04), 0xE1, 0xFF,
                             0xC0, 0xC0, 0x20, 0xE0, 0xE0, 0x2E});
    }
    const Unit& u = units[i];
    const size_t length = u.payload.size() + (u.pts >= 0 ? 5 : 1);
    out.insert(out.end(), {0, 0, 1, uint8_t(u.id), uint8_t(length >> 8), uint8_t(length)});
    if (u.pts >= 0) PutStamp(out, 0x2, uint64_t(u.pts));
    else out.push_back(0x0F);
    out.insert(out.end(), u.payload.begin(), u.payload.end());
  }
  out.insert(out.end(), {0, 0, 1, 0xB9});
  return out;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// mpeg2enc's MPEG-1 video of an ffmpeg source (`seconds` long), with its sequence end code or without.
inline std::string Mpeg2encVideo(const std::string& name, const std::string& source, std::vector<std::string> options,
                                 bool end_code = true, double seconds = 2) {
  const std::string m1v = TempPath(name + ".m1v");
  if (std::filesystem::exists(m1v)) return m1v;
  const std::string y4m = TempPath(name + ".y4m");
  EXPECT_TRUE(Ffmpeg({"-f", "lavfi", "-i", source + ",trim=duration=" + std::to_string(seconds), "-pix_fmt", "yuv420p",
                      "-f", "yuv4mpegpipe", y4m}));
  const auto pictures = ReadBytes(y4m);
  std::vector<std::string> argv = {"mpeg2enc", "-v", "0", "-f", "0", "-a", "1", "-o", m1v};
  argv.insert(argv.end(), options.begin(), options.end());
  std::FILE* in = Vorn::Util::OpenPipe(argv, "w");
  EXPECT_NE(in, nullptr) << "mpeg2enc";
  if (!in) return m1v;
  std::fwrite(pictures.data(), 1, pictures.size(), in);
  EXPECT_EQ(Vorn::Util::ClosePipe(in), 0) << "mpeg2enc";
  if (!end_code) std::filesystem::resize_file(m1v, std::filesystem::file_size(m1v) - 4);
  return m1v;
}

// The video streams one after the other, muxed by mplex, with the layer II files `sounds` beside them.
inline std::string Mplex(const std::string& name, const std::vector<std::string>& videos,
                         const std::vector<std::string>& sounds = {}) {
  const std::string path = TempPath(name);
  if (std::filesystem::exists(path)) return path;
  std::vector<uint8_t> joined;
  for (const std::string& v : videos) {
    const auto bytes = ReadBytes(v);
    joined.insert(joined.end(), bytes.begin(), bytes.end());
  }
  const std::string m1v = TempPath(name + ".m1v");
  WriteBytes(m1v, joined);
  std::vector<std::string> argv = {"mplex", "-v", "0", "-f", "0", "-o", path, m1v};
  argv.insert(argv.end(), sounds.begin(), sounds.end());
  EXPECT_EQ(Vorn::Util::RunAndWait(argv), 0) << "mplex";
  return path;
}

// How `MuxEachPicture` writes its stream.
struct MuxOptions {
  size_t chunk = 2048;   // video payload bytes a packet
  bool sparse = false;   // stamps only 1 in 3 to 1 in 15 of the packets a picture starts in
  bool short_packets = false;  // before every fifth packet, one that is empty or shorter than its own stamp
  // Every intra picture starts a packet, the headers before it ending the one before; each packet
  // stamped with the first picture whose unit (its headers on) starts in it, as the standard says
  // (that is the next picture's stamp in the packet the intra picture starts).
  bool headers_apart = false;
};

// Our own system stream of a video and a layer II elementary stream (25 pictures a second): a pack
// before every packet, the video in packets of `chunk` bytes stamped with the time of the first
// picture that starts in them (0.5 s on), the sound a frame a packet, interleaved by time.
inline std::vector<uint8_t> MuxEachPicture(const std::vector<uint8_t>& video, const std::vector<uint8_t>& sound,
                                           const MuxOptions& options, double fps = 25) {
  struct Unit {
    double time;
    int id;
    size_t from, to;
    long long pts;
  };
  std::vector<Unit> units;
  // Each picture's start and its place in display order.
  std::vector<std::pair<size_t, long long>> pictures;
  std::vector<size_t> unit_starts, intra_starts;
  long long gop_base = 0, gop_count = 0;
  size_t unit = SIZE_MAX;
  for (size_t i = 0; i + 6 <= video.size(); ++i) {
    if (video[i] != 0 || video[i + 1] != 0 || video[i + 2] != 1) continue;
    if ((video[i + 3] == 0xB3 || video[i + 3] == 0xB8) && unit == SIZE_MAX) unit = i;
    if (video[i + 3] == 0xB8) {
      gop_base += gop_count;
      gop_count = 0;
    } else if (video[i + 3] == 0x00) {
      const long long tr = video[i + 4] << 2 | video[i + 5] >> 6;
      pictures.emplace_back(i, gop_base + tr);
      unit_starts.push_back(unit != SIZE_MAX ? unit : i);
      if ((video[i + 5] >> 3 & 7) == 1 && unit != SIZE_MAX) intra_starts.push_back(i);
      unit = SIZE_MAX;
      gop_count = std::max(gop_count, tr + 1);
    }
  }
  const int gaps[] = {3, 7, 15, 5, 11, 9, 4, 13};
  size_t next_picture = 0, decoded = 0;
  int since = 1 << 20, gap = 0;
  size_t next_intra = 0, next_unit = 0;
  for (size_t from = 0, to = 0; from < video.size(); from = to) {
    to = std::min(video.size(), from + options.chunk);
    long long pts = -1;
    if (options.headers_apart) {
      while (next_intra < intra_starts.size() && intra_starts[next_intra] <= from) ++next_intra;
      if (next_intra < intra_starts.size() && intra_starts[next_intra] < to) to = intra_starts[next_intra];
      while (next_unit < unit_starts.size() && unit_starts[next_unit] < from) ++next_unit;
      if (next_unit < unit_starts.size() && unit_starts[next_unit] < to)
        pts = std::llround((0.5 + double(pictures[next_unit].second) / fps) * 90000);
      while (next_picture < pictures.size() && pictures[next_picture].first < to) ++next_picture, ++decoded;
    } else if (next_picture < pictures.size() && pictures[next_picture].first < to) {
      const long long display = pictures[next_picture].second;
      while (next_picture < pictures.size() && pictures[next_picture].first < to) ++next_picture, ++decoded;
      if (!options.sparse || ++since >= gaps[gap % 8]) {
        pts = std::llround((0.5 + double(display) / fps) * 90000);
        if (since < (1 << 20)) ++gap;
        since = 0;
      }
    }
    units.push_back({double(decoded) / fps, 0xE0, from, to, pts});
  }
  static const int kKbps[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
  static const int kRates[4] = {44100, 48000, 32000, 0};
  double t = 0;
  for (size_t at = 0; at + 4 <= sound.size();) {
    const int rate = kRates[sound[at + 2] >> 2 & 3], kbps = kKbps[sound[at + 2] >> 4];
    const size_t size = rate ? size_t(144 * kbps * 1000 / rate + (sound[at + 2] >> 1 & 1)) : 0;
    EXPECT_TRUE(sound[at] == 0xFF && size > 4) << "a layer II frame at " << at;
    if (sound[at] != 0xFF || size <= 4) break;
    units.push_back({t, 0xC0, at, std::min(sound.size(), at + size), std::llround((t + 0.5) * 90000)});
    t += 1152.0 / rate;
    at += size;
  }
  std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.time < b.time; });
  // Empty, all stuffing, a stamp cut short, a buffer field and both stamps cut short, an empty system
  // header and an empty padding packet.
  const std::vector<std::vector<uint8_t>> shorts = {
      {0, 0, 1, 0xE0, 0, 0}, {0, 0, 1, 0xC0, 0, 2, 0xFF, 0xFF}, {0, 0, 1, 0xE0, 0, 3, 0x21, 0, 1},
      {0, 0, 1, 0xC0, 0, 0}, {0, 0, 1, 0xE0, 0, 6, 0x40, 0x20, 0x31, 0, 1, 0}, {0, 0, 1, 0xC0, 0, 1, 0x0F},
      {0, 0, 1, 0xBB, 0, 0}, {0, 0, 1, 0xBE, 0, 0}};
  std::vector<uint8_t> out;
  for (size_t i = 0; i < units.size(); ++i) {
    const Unit& u = units[i];
    out.insert(out.end(), {0, 0, 1, 0xBA});
    PutStamp(out, 0x2, uint64_t(u.time * 90000));
    out.insert(out.end(), {0x80, 0x27, 0x11});
    if (i == 0) {
      out.insert(out.end(), {0, 0, 1, 0xBB, 0, 12, 0x80, 0x27, 0x11, uint8_t(sound.empty() ? 0 : 0x04), 0xE1, 0xFF,
                             0xC0, 0xC0, 0x20, 0xE0, 0xE0, 0x2E});
    }
    if (options.short_packets && i % 5 == 4) out.insert(out.end(), shorts[i / 5 % shorts.size()].begin(), shorts[i / 5 % shorts.size()].end());
    const std::vector<uint8_t>& from = u.id == 0xE0 ? video : sound;
    const size_t length = u.to - u.from + (u.pts >= 0 ? 5 : 1);
    out.insert(out.end(), {0, 0, 1, uint8_t(u.id), uint8_t(length >> 8), uint8_t(length)});
    if (u.pts >= 0) PutStamp(out, 0x2, uint64_t(u.pts));
    else out.push_back(0x0F);
    out.insert(out.end(), from.begin() + long(u.from), from.begin() + long(u.to));
  }
  out.insert(out.end(), {0, 0, 1, 0xB9});
  return out;
}

inline std::string Source(const std::string& size, double seconds) {
  return "testsrc2=size=" + size + ":rate=25:duration=" + std::to_string(seconds);
}

inline std::string Tone(double seconds) {
  return "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds);
}

// The elementary streams of a low-rate clip (176x144, 150 kbit/s, 3 s), for our own writer.
struct Elementary {
  std::vector<uint8_t> video, sound;
};

inline Elementary LowRateElementary() {
  const std::string video = TempPath("low.m1v"), sound = TempPath("low.mp2");
  if (!std::filesystem::exists(video))
    EXPECT_TRUE(Ffmpeg({"-f", "lavfi", "-i", Source("176x144", 3), "-c:v", "mpeg1video", "-b:v", "150k", "-g", "12",
                        "-bf", "2", "-f", "mpeg1video", video}));
  if (!std::filesystem::exists(sound))
    EXPECT_TRUE(Ffmpeg({"-f", "lavfi", "-i", Tone(3), "-ac", "2", "-c:a", "mp2", "-b:a", "64k", "-f", "mp2", sound}));
  return {ReadBytes(video), ReadBytes(sound)};
}

// 2 s of MPEG-1 video, then 2 s of MPEG-2 video (which the decoder refuses), with 3 s of sound.
inline std::vector<uint8_t> JoinedWithMpeg2() {
  const std::string first = TempPath("joined_first.m1v"), second = TempPath("joined_second.m2v");
  if (!Ffmpeg({"-f", "lavfi", "-i", Source("176x144", 2), "-c:v", "mpeg1video", "-b:v", "300k", "-g", "12", "-bf",
               "2", "-f", "mpeg1video", first}) ||
      !Ffmpeg({"-f", "lavfi", "-i", Source("176x144", 2), "-c:v", "mpeg2video", "-b:v", "300k", "-g", "12", "-bf",
               "2", "-f", "mpeg2video", second}))
    return {};
  auto video = ReadBytes(first);
  const auto more = ReadBytes(second);
  video.insert(video.end(), more.begin(), more.end());
  return MuxEachPicture(video, LowRateElementary().sound, {1024, false, false});
}

}  // namespace Vorn::Video::Testing
