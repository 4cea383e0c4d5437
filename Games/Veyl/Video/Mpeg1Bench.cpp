// Decoding speed against ffmpeg on one core: a 30 s 640 x 480 clip at 30 pictures a second, 4 Mbit/s,
// GOP 15 with B pictures and 192 kbit/s stereo. Both sides decode the same file to nothing, ours from
// memory, ffmpeg (-threads 1) from the page cache; rounds alternate. The ratio is ffmpeg's user time over
// ours, video and sound apart, with ffmpeg's start-up (the same command stopped after one frame) taken
// off its side. ffmpeg runs its default layer II decoder (fixed point).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Platform/Process.h"
#include "Games/Veyl/Video/Mpeg1Stream.h"

using namespace Vorn::Video;

namespace {

double UserSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6;
}

bool Ffmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Vorn::Util::RunAndWait(argv) == 0;
}

// User time of one ffmpeg decode of `map` to nothing, the file read `passes` times over; `frames` > 0
// stops it after that many frames.
double FfmpegUserSeconds(const std::string& clip, const std::string& map, int frames, int passes) {
  std::vector<std::string> args = {"-threads", "1", "-stream_loop", std::to_string(passes - 1),
                                   "-i", clip, "-map", map};
  if (frames > 0) args.insert(args.end(), {"-frames", std::to_string(frames)});
  args.insert(args.end(), {"-f", "null", "-"});
  double start = UserSeconds(RUSAGE_CHILDREN);
  if (!Ffmpeg(args)) return -1;
  return UserSeconds(RUSAGE_CHILDREN) - start;
}

double OursVideo(const std::vector<uint8_t>& bytes, int& pictures) {
  double start = UserSeconds(RUSAGE_SELF);
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  stream->SetAudioEnabled(false);
  pictures = 0;
  while (stream->DecodeVideo()) ++pictures;
  return UserSeconds(RUSAGE_SELF) - start;
}

double OursAudio(const std::vector<uint8_t>& bytes, int& blocks, int passes) {
  double start = UserSeconds(RUSAGE_SELF);
  blocks = 0;
  for (int pass = 0; pass < passes; ++pass) {
    auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
    stream->SetVideoEnabled(false);
    stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples*, void* u) { ++*static_cast<int*>(u); }, &blocks);
    for (int i = 0; i < 100000 && !stream->has_ended; ++i) stream->Decode(0.5);
  }
  return UserSeconds(RUSAGE_SELF) - start;
}

void Print(const char* what, std::vector<double> r) {
  std::sort(r.begin(), r.end());
  std::printf("%s: %.2fx ffmpeg (min %.2f, median %.2f, max %.2f)\n", what, r[r.size() / 2], r.front(),
              r[r.size() / 2], r.back());
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  auto dir = std::filesystem::temp_directory_path() / "veyl_mpeg1_bench";
  std::filesystem::create_directories(dir);
  std::string clip = (dir / "clip.mpg").string();
  if (!std::filesystem::exists(clip)) {
    std::string part = clip + ".part";
    if (!Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=30:duration=30", "-f", "lavfi", "-i",
                 "sine=frequency=440:sample_rate=44100:duration=30", "-ac", "2", "-c:v", "mpeg1video", "-b:v", "4M",
                 "-g", "15", "-bf", "2", "-c:a", "mp2", "-b:a", "192k", "-f", "mpeg", part})) {
      std::fprintf(stderr, "ffmpeg could not make the clip\n");
      return 1;
    }
    std::filesystem::rename(part, clip);
  }
  std::ifstream in(clip, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::printf("yardstick: ffmpeg -threads 1 decoding the same file to nothing (user time, its start-up taken off)\n");
  std::vector<double> video, audio;
  // Sound decodes ten times faster than the pictures: both sides read the file ten times over for it,
  // so that ffmpeg's start-up does not drown what is measured.
  const int sound_passes = 10;
  // One warm-up of each side.
  int pictures = 0, blocks = 0;
  OursVideo(bytes, pictures);
  OursAudio(bytes, blocks, 1);
  FfmpegUserSeconds(clip, "0:v", 0, 1);
  FfmpegUserSeconds(clip, "0:a", 0, 1);
  for (int round = 0; round < rounds; ++round) {
    double ov = OursVideo(bytes, pictures);
    double fv = FfmpegUserSeconds(clip, "0:v", 0, 1);
    double fv0 = FfmpegUserSeconds(clip, "0:v", 1, 1);
    double oa = OursAudio(bytes, blocks, sound_passes);
    double fa = FfmpegUserSeconds(clip, "0:a", 0, sound_passes);
    double fa0 = FfmpegUserSeconds(clip, "0:a", 1, sound_passes);
    if (fv < 0 || fa < 0 || fv0 < 0 || fa0 < 0) {
      std::fprintf(stderr, "ffmpeg failed\n");
      return 1;
    }
    std::printf("round %d: ours %.3f s video (%d pictures), %.3f s sound (%d blocks); ffmpeg %.3f s - %.3f s, "
                "%.3f s - %.3f s start-up\n",
                round, ov, pictures, oa, blocks, fv, fv0, fa, fa0);
    video.push_back((fv - fv0) / ov);
    audio.push_back((fa - fa0) / oa);
  }
  Print("video", video);
  Print("audio", audio);
  return 0;
}
