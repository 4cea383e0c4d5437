// Decoding speed against ffmpeg on one core: a 30 s 640 x 480 clip at 30 pictures a second, 4 Mbit/s,
// GOP 15 with B pictures and 192 kbit/s stereo. Both sides decode the same file to nothing (ffmpeg's
// `-f null` takes each decoded picture by reference and writes nothing; ours hands each picture out
// as it lies in the decoder's planes), ours from memory, ffmpeg (-threads 1) from tmpfs when the
// machine has one; rounds alternate. Each ratio is ffmpeg's time over ours, video and sound apart,
// with ffmpeg's start-up (the same command stopped after one frame) taken off its side, in two
// yardsticks: wall-clock time, and processor time (our decoding thread's against ffmpeg's user and
// system time as the kernel accounts it at its exit), which a busy machine swings far less. ffmpeg
// runs its default layer II decoder (fixed point).
#include <time.h>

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

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Wall-clock and processor seconds of one run.
struct Use {
  double wall = 0, cpu = 0;
};

bool Ffmpeg(const std::vector<std::string>& args, Vorn::Util::ChildUse* use = nullptr) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  Vorn::Util::ChildUse ignored;
  return Vorn::Util::RunAndWait(argv, use ? *use : ignored) == 0;
}

// One ffmpeg decode of `map` to nothing, the file read `passes` times over; `frames` > 0 stops it
// after that many frames. wall < 0 when it failed.
Use FfmpegUse(const std::string& clip, const std::string& map, int frames, int passes) {
  std::vector<std::string> args = {"-threads", "1", "-stream_loop", std::to_string(passes - 1),
                                   "-i", clip, "-map", map};
  if (frames > 0) args.insert(args.end(), {"-frames", std::to_string(frames)});
  args.insert(args.end(), {"-f", "null", "-"});
  Vorn::Util::ChildUse child;
  double start = Seconds(CLOCK_MONOTONIC);
  if (!Ffmpeg(args, &child)) return {-1, -1};
  return {Seconds(CLOCK_MONOTONIC) - start, child.cpuSeconds};
}

// Times `work` on this thread.
template <class F>
Use Ours(F&& work) {
  double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
  work();
  return {Seconds(CLOCK_MONOTONIC) - wall, Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu};
}

Use OursVideo(const std::vector<uint8_t>& bytes, int& pictures) {
  return Ours([&] {
    auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
    stream->SetAudioEnabled(false);
    pictures = 0;
    while (stream->DecodeVideo()) ++pictures;
  });
}

Use OursAudio(const std::vector<uint8_t>& bytes, int& blocks, int passes) {
  return Ours([&] {
    blocks = 0;
    for (int pass = 0; pass < passes; ++pass) {
      auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
      stream->SetVideoEnabled(false);
      stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples*, void* u) { ++*static_cast<int*>(u); },
                               &blocks);
      for (int i = 0; i < 100000 && !stream->has_ended; ++i) stream->Decode(0.5);
    }
  });
}

void Print(const char* what, std::vector<double> r) {
  std::sort(r.begin(), r.end());
  std::printf("%s: %.2fx ffmpeg (min %.2f, median %.2f, max %.2f)\n", what, r[r.size() / 2], r.front(),
              r[r.size() / 2], r.back());
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // tmpfs where there is one, so that neither side reads a disk.
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                          : std::filesystem::temp_directory_path();
  auto dir = base / "veyl_mpeg1_bench";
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
  std::printf("yardstick: ffmpeg -threads 1 decoding the same file (%s) to nothing, its start-up taken off; "
              "wall-clock time, and processor time (our decoding thread's, ffmpeg's user and system)\n",
              clip.c_str());
  std::vector<double> video_wall, video_cpu, audio_wall, audio_cpu;
  // Sound decodes ten times faster than the pictures: both sides read the file ten times over for it,
  // so that ffmpeg's start-up does not drown what is measured.
  const int sound_passes = 10;
  // One warm-up of each side.
  int pictures = 0, blocks = 0;
  OursVideo(bytes, pictures);
  OursAudio(bytes, blocks, 1);
  FfmpegUse(clip, "0:v", 0, 1);
  FfmpegUse(clip, "0:a", 0, 1);
  for (int round = 0; round < rounds; ++round) {
    Use ov = OursVideo(bytes, pictures);
    Use fv = FfmpegUse(clip, "0:v", 0, 1);
    Use fv0 = FfmpegUse(clip, "0:v", 1, 1);
    Use oa = OursAudio(bytes, blocks, sound_passes);
    Use fa = FfmpegUse(clip, "0:a", 0, sound_passes);
    Use fa0 = FfmpegUse(clip, "0:a", 1, sound_passes);
    if (fv.wall < 0 || fa.wall < 0 || fv0.wall < 0 || fa0.wall < 0) {
      std::fprintf(stderr, "ffmpeg failed\n");
      return 1;
    }
    std::printf("round %d: video (%d pictures) ours %.3f s wall / %.3f s cpu, ffmpeg %.3f - %.3f s wall / "
                "%.3f - %.3f s cpu; sound (%d blocks) ours %.3f / %.3f, ffmpeg %.3f - %.3f / %.3f - %.3f\n",
                round, pictures, ov.wall, ov.cpu, fv.wall, fv0.wall, fv.cpu, fv0.cpu, blocks, oa.wall, oa.cpu,
                fa.wall, fa0.wall, fa.cpu, fa0.cpu);
    video_wall.push_back((fv.wall - fv0.wall) / ov.wall);
    video_cpu.push_back((fv.cpu - fv0.cpu) / ov.cpu);
    audio_wall.push_back((fa.wall - fa0.wall) / oa.wall);
    audio_cpu.push_back((fa.cpu - fa0.cpu) / oa.cpu);
  }
  Print("video, wall clock", video_wall);
  Print("video, processor time", video_cpu);
  Print("audio, wall clock", audio_wall);
  Print("audio, processor time", audio_cpu);
  return 0;
}
