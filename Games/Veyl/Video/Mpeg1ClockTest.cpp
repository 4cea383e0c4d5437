// Pictures and sound on one clock, in streams cut and joined the usual ways (ffmpeg's trims, concat
// and -itsoffset, its lowest rates; mpeg2enc and mplex): plain playback and every seek keep both on
// their stamps, checked against plain playback, the stamps and ffmpeg's own decode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>

#include <functional>
#include <future>
#include <random>

#include "Games/Veyl/Video/Mpeg1TestUtil.h"

using namespace Vorn::Video;
using namespace Vorn::Video::Testing;

namespace {

constexpr double kSoundFrame = 1152.0 / 44100;

// A program's standard output.
std::string Output(const std::vector<std::string>& argv) {
  std::FILE* pipe = Vorn::Util::OpenPipe(argv, "r");
  EXPECT_NE(pipe, nullptr) << argv[0];
  std::string out;
  if (!pipe) return out;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  EXPECT_EQ(Vorn::Util::ClosePipe(pipe), 0) << argv[0];
  return out;
}

std::vector<std::vector<double>> Csv(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) row.push_back(std::atof(cell.c_str()));
    if (!row.empty() && !line.empty()) rows.push_back(row);
  }
  return rows;
}

// Once per test program: ffmpeg with `args`, writing `name`.
std::string Made(const std::string& name, std::vector<std::string> args) {
  const std::string path = TempPath(name);
  if (!std::filesystem::exists(path)) {
    args.push_back(path + ".part");
    EXPECT_TRUE(Ffmpeg(args)) << name;
    std::filesystem::rename(path + ".part", path);
  }
  return path;
}

// A moving picture that turns white for one picture at each of `flashes` and a 1 kHz beep starting
// at each: they are stamped together.
std::vector<std::string> Probe(double seconds, const std::vector<double>& flashes, const std::string& size) {
  std::string video = "testsrc2=s=" + size + ":r=25:d=" + std::to_string(seconds), on;
  for (double f : flashes) {
    if (!on.empty()) on += "+";
    on += "between(t," + std::to_string(f) + "," + std::to_string(f + 0.035) + ")";
  }
  video += ",drawbox=c=white:t=fill:enable='" + on + "'";
  std::string beep;
  for (double f : flashes) beep += "+between(t," + std::to_string(f) + "," + std::to_string(f + 0.05) + ")";
  const std::string wave = "0.5*sin(2*PI*1000*t)*(0" + beep + ")";
  return {"-f", "lavfi", "-i", video, "-f", "lavfi", "-i",
          "aevalsrc='" + wave + "|" + wave + "':s=44100:d=" + std::to_string(seconds)};
}

std::string FfmpegProbe(const std::string& name, double seconds, const std::vector<double>& flashes,
                        const std::string& size = "176x144", const std::string& kbps = "300k") {
  std::vector<std::string> args = Probe(seconds, flashes, size);
  args.insert(args.end(), {"-c:v", "mpeg1video", "-b:v", kbps, "-g", "12", "-bf", "2", "-c:a", "mp2", "-b:a", "64k",
                           "-f", "mpeg"});
  return Made(name, args);
}

// A Video CD of the probe: mpeg2enc's pictures and ffmpeg's layer II, muxed by mplex.
std::string VcdProbe(const std::string& name) {
  const std::string path = TempPath(name);
  if (std::filesystem::exists(path)) return path;
  const std::vector<std::string> probe = Probe(3, {2.0}, "352x288");
  const std::string y4m = TempPath(name + ".y4m"), m1v = TempPath(name + ".m1v"), mp2 = TempPath(name + ".mp2");
  EXPECT_TRUE(Ffmpeg({probe[0], probe[1], probe[2], probe[3], "-pix_fmt", "yuv420p", "-f", "yuv4mpegpipe", y4m}));
  const auto pictures = ReadBytes(y4m);
  std::FILE* in = Vorn::Util::OpenPipe({"mpeg2enc", "-v", "0", "-f", "1", "-o", m1v}, "w");
  EXPECT_NE(in, nullptr) << "mpeg2enc";
  if (!in) return path;
  std::fwrite(pictures.data(), 1, pictures.size(), in);
  EXPECT_EQ(Vorn::Util::ClosePipe(in), 0) << "mpeg2enc";
  EXPECT_TRUE(Ffmpeg({probe[4], probe[5], probe[6], probe[7], "-c:a", "mp2", "-b:a", "224k", "-f", "mp2", mp2}));
  EXPECT_EQ(Vorn::Util::RunAndWait({"mplex", "-v", "0", "-f", "1", "-o", path, m1v, mp2}), 0) << "mplex";
  return path;
}

// `ffmpeg -i clip -ss at -c copy`, with more options before the output.
std::string Trimmed(const std::string& clip, const std::string& name, double at, std::vector<std::string> more = {},
                    const std::string& format = "mpeg") {
  std::vector<std::string> args = {"-i", clip, "-ss", std::to_string(at), "-c", "copy"};
  args.insert(args.end(), more.begin(), more.end());
  args.insert(args.end(), {"-f", format});
  return Made(name, args);
}

// Joined by ffmpeg's concat demuxer or its concat protocol, `times` copies.
std::string Concat(const std::string& clip, const std::string& name, int times, bool protocol) {
  if (protocol) {
    std::string list = "concat:";
    for (int i = 0; i < times; ++i) list += (i ? "|" : "") + clip;
    return Made(name, {"-i", list, "-c", "copy", "-f", "mpeg"});
  }
  const std::string list = TempPath(name + ".txt");
  {
    std::ofstream out(list);
    for (int i = 0; i < times; ++i) out << "file '" << clip << "'\n";
  }
  return Made(name, {"-f", "concat", "-safe", "0", "-i", list, "-c", "copy", "-f", "mpeg"});
}

struct Played {
  std::vector<Picture> pictures;
  std::vector<double> block_times;
  std::vector<float> sound;
  // Where each picture and block came, in stream time.
  std::vector<double> picture_at, block_at;
};

struct Player {
  std::unique_ptr<Mpeg1Stream> stream;
  Played got;
  explicit Player(const std::vector<uint8_t>& bytes) : Player(bytes.data(), bytes.size()) {}
  Player(const uint8_t* bytes, size_t size) : stream(Mpeg1Stream::FromMemory(bytes, size)) {
    stream->audio_lead_time = 0.14;
    stream->SetPictureCallback(
        [](Mpeg1Stream* s, const Mpeg1Frame* f, void* u) {
          auto* p = static_cast<Played*>(u);
          p->pictures.push_back(ToI420(*f));
          p->picture_at.push_back(s->time);
        },
        &got);
    stream->SetSoundCallback(
        [](Mpeg1Stream* s, const Mpeg1Samples* b, void* u) {
          auto* p = static_cast<Played*>(u);
          p->block_times.push_back(b->time);
          p->block_at.push_back(s->time);
          p->sound.insert(p->sound.end(), b->interleaved, b->interleaved + b->count * 2);
        },
        &got);
  }
  // Plays on in steps of 10 ms, for `seconds` of stream time or to the end.
  void Run(double seconds = 1e9) {
    for (double t = 0; t < seconds && !stream->has_ended; t += 0.01) stream->Decode(0.01);
  }
};

// The times of the white pictures and of the beeps' starts.
std::vector<double> Flashes(const Played& p) {
  std::vector<double> out;
  bool white = false;
  for (const Picture& pic : p.pictures) {
    const size_t luma = pic.i420.size() * 2 / 3;
    double sum = 0;
    for (size_t i = 0; i < luma; ++i) sum += pic.i420[i];
    const bool now = sum / double(luma) > 200;
    if (now && !white) out.push_back(pic.time);
    white = now;
  }
  return out;
}

std::vector<double> Beeps(const Played& p) {
  std::vector<double> out;
  double last = -1;
  for (size_t i = 0; i < p.sound.size() / 2; ++i) {
    if (std::fabs(p.sound[2 * i]) < 0.05) continue;
    const double t = p.block_times[i / 1152] + double(i % 1152) / 44100;
    if (last < 0 || t > last + 0.2) out.push_back(t);
    last = t;
  }
  return out;
}

// ffmpeg's own decode: the white pictures' and beeps' times from the stream's start (the earliest
// stamp ffmpeg finds).
struct Reference {
  std::vector<double> flashes, beeps;
};

Reference FfmpegReference(const std::string& clip) {
  Reference r;
  const double start = std::atof(Output({"ffprobe", "-v", "error", "-show_entries", "format=start_time", "-of",
                                         "csv=p=0", clip}).c_str());
  bool white = false;
  for (const auto& row : Csv(Output({"ffprobe", "-v", "error", "-f", "lavfi", "-i", "movie=" + clip + ",signalstats",
                                     "-show_entries", "frame=pts_time:frame_tags=lavfi.signalstats.YAVG", "-of",
                                     "csv=p=0"}))) {
    if (row.size() < 2) continue;
    if (row[1] > 200 && !white) r.flashes.push_back(row[0] - start);
    white = row[1] > 200;
  }
  const double sound_start = std::atof(Output({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                               "frame=pts_time", "-of", "csv=p=0", "-read_intervals", "%+#1", clip})
                                           .c_str());
  const std::string raw = TempPath("reference.f32");
  EXPECT_TRUE(Ffmpeg({"-i", clip, "-map", "0:a", "-ac", "1", "-f", "f32le", raw}));
  const auto bytes = ReadBytes(raw);
  std::vector<float> mono(bytes.size() / 4);
  std::memcpy(mono.data(), bytes.data(), mono.size() * 4);
  double last = -1;
  for (size_t i = 0; i < mono.size(); ++i) {
    if (std::fabs(mono[i]) < 0.05) continue;
    const double t = sound_start - start + double(i) / 44100;
    if (last < 0 || t > last + 0.2) r.beeps.push_back(t);
    last = t;
  }
  return r;
}

// Every beep within one sound frame of its white picture, as many of each as `want`.
void ExpectTogether(const std::vector<double>& flashes, const std::vector<double>& beeps, size_t want,
                    const std::string& what) {
  ASSERT_EQ(flashes.size(), want) << what << ": white pictures";
  ASSERT_EQ(beeps.size(), want) << what << ": beeps";
  for (size_t i = 0; i < want; ++i)
    EXPECT_LT(std::fabs(beeps[i] - flashes[i]), kSoundFrame)
        << what << ": beep " << i << " at " << beeps[i] << ", its picture at " << flashes[i];
}

// Rows of one white picture and beep: played plainly, after seeks before the flash in any order,
// and against ffmpeg.
TEST(Mpeg1Clock, PictureAndSoundKeepTheirStampsTrimmedOrNot) {
  const std::string ffmpeg = FfmpegProbe("clock_probe.mpg", 4, {2.0});
  const std::string vcd = VcdProbe("clock_vcd.mpg");
  const std::vector<std::string> rows = {
      ffmpeg,
      Trimmed(ffmpeg, "clock_probe_ss.mpg", 1.3),
      Trimmed(ffmpeg, "clock_probe_ss2.mpg", 0.7),
      vcd,
      Trimmed(vcd, "clock_vcd_ss.mpg", 1.3, {}, "vcd"),
  };
  for (const std::string& clip : rows) {
    SCOPED_TRACE(clip);
    const auto bytes = ReadBytes(clip);
    Player plain(bytes);
    plain.Run();
    const std::vector<double> flashes = Flashes(plain.got);
    ExpectTogether(flashes, Beeps(plain.got), 1, "plain playback");
    if (flashes.size() != 1) continue;
    // The picture comes when the clock reaches its time (the session shows what came last).
    for (size_t i = 0; i < plain.got.pictures.size(); ++i)
      EXPECT_LT(plain.got.picture_at[i] - plain.got.pictures[i].time, 0.0101) << "picture " << i << " late";

    const Reference ref = FfmpegReference(clip);
    ASSERT_EQ(ref.flashes.size(), 1u) << "ffmpeg's white pictures";
    ASSERT_EQ(ref.beeps.size(), 1u) << "ffmpeg's beeps";
    EXPECT_LT(std::fabs(flashes[0] - ref.flashes[0]), kSoundFrame) << "the picture against ffmpeg's";
    EXPECT_LT(std::fabs(Beeps(plain.got)[0] - ref.beeps[0]), kSoundFrame) << "the beep against ffmpeg's";

    Player sought(bytes);
    // Sound resumes from the first packet stamped after the picture: these seeks land early enough
    // for it to hold the beep.
    for (double before : {1.2, 0.6, 0.35}) {
      const double target = flashes[0] - before;
      if (target < 0) continue;
      sought.got = Played();
      ASSERT_TRUE(sought.stream->Seek(target)) << target;
      sought.Run(before + 0.5);
      const std::vector<double> seen = Flashes(sought.got);
      ExpectTogether(seen, Beeps(sought.got), 1, "after a seek to " + std::to_string(target));
      if (!seen.empty()) EXPECT_NEAR(seen[0], flashes[0], 1e-6) << "after a seek to " << target;
    }
  }
}

// The first picture of plain playback at or after `target`.
size_t Due(const Played& plain, double target) {
  size_t want = 0;
  while (want + 1 < plain.pictures.size() && plain.pictures[want].time < target - 1e-6) ++want;
  return want;
}

// Seeks over the whole stream, below its first picture and past its end: a list of what went wrong.
std::vector<std::string> SeekEverywhere(const std::string& clip) {
  std::vector<std::string> faults;
  const auto bytes = ReadBytes(clip);
  Player plain(bytes);
  plain.Run();
  const Played& p = plain.got;
  if (p.pictures.size() < 20) return {"only " + std::to_string(p.pictures.size()) + " pictures"};
  Player sought(bytes);
  const double duration = sought.stream->Demux().Duration(Mpeg1Demux::VideoStream);
  if (!(std::fabs(duration - p.pictures.back().time) < 0.2))
    faults.push_back("a duration of " + std::to_string(duration) + " for a last picture at " +
                     std::to_string(p.pictures.back().time));
  std::vector<double> targets = {0, p.pictures[0].time / 2, p.pictures[0].time};
  for (size_t i = 0; i < p.pictures.size(); i += 7) targets.push_back(p.pictures[i].time);
  for (size_t i = p.pictures.size(); i-- > 0;)
    if (i % 11 == 3) targets.push_back(p.pictures[i].time + 0.013);
  std::mt19937 random(7);
  for (int i = 0; i < 12; ++i) targets.push_back(p.pictures[random() % p.pictures.size()].time);
  for (double target : targets) {
    sought.got = Played();
    const bool ok = sought.stream->Seek(target);
    const size_t want = Due(p, target);
    const std::string at = "seek to " + std::to_string(target);
    if (!ok || sought.got.pictures.empty()) {
      faults.push_back(at + " failed");
      continue;
    }
    const Picture& shown = sought.got.pictures.back();
    // Times placed by stamps (at joins) come from different stamps on the two ways: equal to a tick.
    if (std::fabs(shown.time - p.pictures[want].time) > 1e-6)
      faults.push_back(at + " shows " + std::to_string(shown.time) + " for " + std::to_string(p.pictures[want].time));
    else if (shown.i420 != p.pictures[want].i420)
      faults.push_back(at + " shows other samples");
    // The sound goes on from the first packet stamped after the picture, on plain playback's time
    // line (within half a sound frame: sound stamped that close to the pictures' start counts from
    // it in plain playback).
    if (!sought.got.block_times.empty()) {
      const double first = sought.got.block_times[0];
      double nearest = 1e9;
      for (double t : p.block_times) nearest = std::min(nearest, std::fabs(t - first));
      if (nearest > kSoundFrame / 2 + 0.001 || first < shown.time - kSoundFrame || first > shown.time + 0.5)
        faults.push_back(at + ": sound from " + std::to_string(first) + " with the picture at " +
                         std::to_string(shown.time) + ", " + std::to_string(nearest) + " s off plain playback's");
    }
  }
  return faults;
}

TEST(Mpeg1Clock, EverySeekShowsThePicturePlainPlaybackShowsThen) {
  const std::string probe = FfmpegProbe("clock_probe.mpg", 4, {2.0});
  const std::string group300 = Made(
      "clock_group300.mpg", {"-f", "lavfi", "-i", Source("64x48", 16), "-f", "lavfi", "-i", Tone(16), "-ac", "2", "-c:v",
                             "mpeg1video", "-b:v", "100k", "-g", "300", "-bf", "2", "-c:a", "mp2", "-b:a", "64k", "-f", "mpeg"});
  const std::string piece = FfmpegProbe("clock_piece.mpg", 1, {0.5}, "176x144", "300k");
  const std::string video = Made("clock_video.m1v", {"-f", "lavfi", "-i", Source("64x48", 2), "-c:v", "mpeg1video",
                                                     "-b:v", "100k", "-g", "12", "-bf", "2", "-f", "mpeg1video"});
  const std::string sound = Made("clock_sound.mp2", {"-f", "lavfi", "-i", Tone(64), "-ac", "2", "-c:a", "mp2", "-b:a",
                                                     "32k", "-f", "mp2"});
  auto low = [](const std::string& name, const std::string& size, const std::string& kbps) {
    return Made(name, {"-f", "lavfi", "-i", Source(size, 3), "-f", "lavfi", "-i", Tone(3), "-ac", "2", "-c:v",
                       "mpeg1video", "-b:v", kbps, "-g", "12", "-bf", "2", "-c:a", "mp2", "-b:a", "64k", "-f", "mpeg"});
  };
  // The same low rates with each intra picture's headers ending a packet and the picture starting
  // the next, that packet stamped with the next picture's time (our writer: none of the clips tried
  // here puts a packet's end there).
  auto apart = [](const std::string& name, const std::string& size, const std::string& kbps) {
    const std::string path = TempPath(name);
    if (!std::filesystem::exists(path)) {
      const std::string m1v = Made(name + ".m1v", {"-f", "lavfi", "-i", Source(size, 3), "-c:v", "mpeg1video", "-b:v",
                                                   kbps, "-g", "12", "-bf", "2", "-f", "mpeg1video"});
      const std::string mp2 = Made(name + ".mp2", {"-f", "lavfi", "-i", Tone(3), "-ac", "2", "-c:a", "mp2", "-b:a",
                                                   "64k", "-f", "mp2"});
      WriteBytes(path, MuxEachPicture(ReadBytes(m1v), ReadBytes(mp2), {2048, false, false, true}));
    }
    return path;
  };
  struct Row {
    std::string name, clip;
  };
  const std::vector<Row> rows = {
      {"-ss -c copy", Trimmed(probe, "clock_seek_ss.mpg", 1.3)},
      {"-ss -copyinkf mid-group", Trimmed(probe, "clock_seek_inkf.mpg", 1.1, {"-copyinkf"})},
      {"-ss -copyinkf in a 300-picture group", Trimmed(group300, "clock_seek_inkf300.mpg", 5, {"-copyinkf"})},
      {"-itsoffset 60 on the pictures",
       Made("clock_seek_itsoffset.mpg", {"-itsoffset", "60", "-i", video, "-i", sound, "-c", "copy", "-f", "mpeg"})},
      {"concat demuxer, 40 joins", Concat(piece, "clock_seek_concat.mpg", 40, false)},
      {"concat protocol, 30 joins", Concat(piece, "clock_seek_concatp.mpg", 30, true)},
      {"48 kbit/s 176x144", low("clock_seek_48k.mpg", "176x144", "48k")},
      {"100 kbit/s 64x48", low("clock_seek_100k.mpg", "64x48", "100k")},
      {"48 kbit/s 176x144, headers apart", apart("clock_seek_48k_apart.mpg", "176x144", "48k")},
      {"100 kbit/s 64x48, headers apart", apart("clock_seek_100k_apart.mpg", "64x48", "100k")},
  };
  std::vector<std::future<std::vector<std::string>>> runs;
  for (const Row& row : rows) runs.push_back(std::async(std::launch::async, SeekEverywhere, row.clip));
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> faults = runs[i].get();
    std::string first;
    for (size_t f = 0; f < faults.size() && f < 3; ++f) first += (f ? "; " : "") + faults[f];
    EXPECT_TRUE(faults.empty()) << rows[i].name << ": " << faults.size() << " faults, the first: " << first;
  }
}

// Clips joined many times: every white picture keeps its beep, and both sit where ffmpeg puts them.
TEST(Mpeg1Clock, JoinedClipsDoNotDrift) {
  const std::string piece = FfmpegProbe("clock_piece.mpg", 1, {0.5}, "176x144", "300k");
  struct Row {
    std::string clip;
    size_t joins;
  };
  const Row rows[] = {{Concat(piece, "clock_seek_concat.mpg", 40, false), 40},
                      {Concat(piece, "clock_seek_concatp.mpg", 30, true), 30},
                      {Concat(piece, "clock_seek_concat61.mpg", 61, false), 61}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.clip);
    const auto bytes = ReadBytes(row.clip);
    Player plain(bytes);
    plain.Run();
    const std::vector<double> flashes = Flashes(plain.got);
    ExpectTogether(flashes, Beeps(plain.got), row.joins, "plain playback");
    const Reference ref = FfmpegReference(row.clip);
    ASSERT_EQ(ref.flashes.size(), flashes.size());
    for (size_t i = 0; i < flashes.size(); ++i)
      EXPECT_LT(std::fabs(flashes[i] - ref.flashes[i]), kSoundFrame) << "white picture " << i << " against ffmpeg's";
    // And after a seek into the last join.
    Player sought(bytes);
    ASSERT_TRUE(sought.stream->Seek(flashes.back() - 0.3));
    sought.Run(1);
    ExpectTogether(Flashes(sought.got), Beeps(sought.got), 1, "after a seek into the last join");
    if (!Flashes(sought.got).empty()) EXPECT_NEAR(Flashes(sought.got)[0], flashes.back(), 1e-6);
  }
}

// -itsoffset 60 on the pictures: the sound plays alone for a minute, then the pictures come on
// their stamps, as ffmpeg places them.
TEST(Mpeg1Clock, PicturesWaitForTheirStampsBehindASoundOnlyHead) {
  const std::string video = Made("clock_video.m1v", {"-f", "lavfi", "-i", Source("64x48", 2), "-c:v", "mpeg1video",
                                                     "-b:v", "100k", "-g", "12", "-bf", "2", "-f", "mpeg1video"});
  const std::string sound = Made("clock_sound.mp2", {"-f", "lavfi", "-i", Tone(64), "-ac", "2", "-c:a", "mp2", "-b:a",
                                                     "32k", "-f", "mp2"});
  const std::string clip =
      Made("clock_seek_itsoffset.mpg", {"-itsoffset", "60", "-i", video, "-i", sound, "-c", "copy", "-f", "mpeg"});
  const double start = std::atof(Output({"ffprobe", "-v", "error", "-show_entries", "format=start_time", "-of",
                                         "csv=p=0", clip}).c_str());
  const double first = std::atof(Output({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                         "frame=pts_time", "-of", "csv=p=0", "-read_intervals", "%+#1", clip})
                                     .c_str());
  ASSERT_GT(first - start, 59);
  const auto bytes = ReadBytes(clip);
  Player plain(bytes);
  plain.Run(30);
  EXPECT_TRUE(plain.got.pictures.empty()) << "a picture " << plain.got.picture_at[0] << " s in";
  ASSERT_FALSE(plain.got.block_times.empty());
  EXPECT_LT(plain.got.block_times[0], kSoundFrame);
  plain.Run();
  ASSERT_EQ(plain.got.pictures.size(), 50u);
  EXPECT_LT(std::fabs(plain.got.pictures[0].time - (first - start)), 0.5 / 25);
  EXPECT_GE(plain.got.picture_at[0], plain.got.pictures[0].time - 0.01);
  // The sound runs on its own count all along: its last block where its samples put it.
  EXPECT_LT(std::fabs(plain.got.block_times.back() - double(plain.got.block_times.size() - 1) * kSoundFrame), 0.002);
}

// Sound that runs on 10 s past the last picture: a seek to the last picture or past it plays it to
// its end, as plain playback does.
TEST(Mpeg1Clock, ASeekToTheLastPictureOrPastItPlaysTheSoundToItsEnd) {
  const std::string video = Made("clock_tail.m1v", {"-f", "lavfi", "-i", Source("64x48", 2), "-c:v", "mpeg1video",
                                                    "-b:v", "100k", "-g", "12", "-bf", "2", "-f", "mpeg1video"});
  const std::string sound = Made("clock_tail.mp2", {"-f", "lavfi", "-i", Tone(12), "-ac", "2", "-c:a", "mp2", "-b:a",
                                                    "192k", "-f", "mp2"});
  const std::string clip = Made("clock_tail.mpg", {"-i", video, "-i", sound, "-c", "copy", "-f", "mpeg"});
  const auto bytes = ReadBytes(clip);
  Player plain(bytes);
  plain.Run();
  ASSERT_EQ(plain.got.pictures.size(), 50u);
  ASSERT_GT(plain.got.block_times.back(), 11.5);
  for (double target : {plain.got.pictures.back().time, plain.got.pictures[45].time, 100.0}) {
    SCOPED_TRACE("seek to " + std::to_string(target));
    Player sought(bytes);
    ASSERT_TRUE(sought.stream->Seek(target));
    EXPECT_FALSE(sought.stream->DecodeVideo() && target > 50) << "a picture past the last";
    EXPECT_FALSE(sought.stream->has_ended);
    sought.Run();
    ASSERT_FALSE(sought.got.block_times.empty());
    EXPECT_NEAR(sought.got.block_times.back(), plain.got.block_times.back(), 0.001);
    const double from = std::min(target, plain.got.pictures.back().time);
    // From the first sound packet stamped after the picture.
    EXPECT_LT(sought.got.block_times.front() - from, 0.3);
    EXPECT_GE(sought.got.block_times.size() + 1, size_t((plain.got.block_times.back() - from) / kSoundFrame));
  }
}

// The pages of a mapped file that reading touches: the mapping is closed to reads, and each first
// touch of a page opens that page and counts it.
struct TouchedPages {
  static inline uint8_t* base = nullptr;
  static inline size_t size = 0;
  static inline long touched = 0;
  static void Handler(int, siginfo_t* info, void*) {
    auto* at = static_cast<uint8_t*>(info->si_addr);
    if (at < base || at >= base + size) {
      std::signal(SIGSEGV, SIG_DFL);
      return;
    }
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    ::mprotect(base + size_t(at - base) / page * page, page, PROT_READ);
    ++touched;
  }
  static void Close() {
    ::mprotect(base, size, PROT_NONE);
    touched = 0;
  }
};

// A file of 70 MB made by joining a clip: the first seek reads about as much as the later ones, not
// the whole file (counted in the pages of the file it reads).
TEST(Mpeg1Clock, TheFirstSeekOfALargeFileReadsNoMoreThanTheLaterOnes) {
  const std::string piece = Made("clock_large_piece.mpg", {"-f", "lavfi", "-i", Source("176x144", 10), "-f", "lavfi",
                                                           "-i", Tone(10), "-ac", "2", "-c:v", "mpeg1video", "-b:v",
                                                           "400k", "-g", "12", "-bf", "2", "-c:a", "mp2", "-b:a", "64k",
                                                           "-f", "mpeg"});
  const std::string clip = Concat(piece, "clock_large.mpg", 110, false);
  const int fd = ::open(clip.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const size_t size = size_t(std::filesystem::file_size(clip));
  ASSERT_GT(size, size_t(50) << 20);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  ASSERT_NE(map, MAP_FAILED);
  TouchedPages::base = static_cast<uint8_t*>(map);
  TouchedPages::size = size;
  struct sigaction action {}, before {};
  action.sa_sigaction = &TouchedPages::Handler;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGSEGV, &action, &before);
  Player player(static_cast<const uint8_t*>(map), size);
  std::vector<long> pages;
  for (double target : {600.0, 200.0, 900.0, 400.0}) {
    TouchedPages::Close();
    player.got = Played();
    const bool ok = player.stream->Seek(target);
    pages.push_back(TouchedPages::touched);
    ::mprotect(map, size, PROT_READ);
    EXPECT_TRUE(ok) << target;
    ASSERT_FALSE(player.got.pictures.empty()) << target;
    EXPECT_NEAR(player.got.pictures.back().time, target, 0.04) << target;
  }
  ::sigaction(SIGSEGV, &before, nullptr);
  ::munmap(map, size);
  std::filesystem::remove(clip);
  const long later = *std::max_element(pages.begin() + 1, pages.end());
  std::printf("pages the seeks read: %ld (first), %ld, %ld, %ld; %zu in the file\n", pages[0], pages[1], pages[2],
              pages[3], size / size_t(::sysconf(_SC_PAGESIZE)));
  EXPECT_LE(pages[0], 2 * later + 64) << "the first seek's pages, against " << later << " for later ones";
  EXPECT_LT(size_t(pages[0]) * size_t(::sysconf(_SC_PAGESIZE)), size / 8) << pages[0] << " pages";
}

}  // namespace
