// Decoding speed on one core: a 30 s 640 x 480 clip at 30 pictures a second, 4 Mbit/s, GOP 15 with
// B pictures and 192 kbit/s stereo, in tmpfs when the machine has one; its pictures are timed here.
//
// Pictures, against libmpeg2 (`mpeg2dec -s -o null`) and ffmpeg (`-threads 1 -map 0:v -f null`), each
// of which decodes every picture and writes none: two comparisons.
//  - decode alone: our decoder over the file in memory, timed on its own thread, against each
//    yardstick's whole run less its start-up;
//  - whole processes: our dump tool (`veyl_mpeg1_dump clip --null`, which maps the file, decodes
//    every picture and writes none) against each yardstick's process, each less its own start-up.
// A start-up is the same command on the clip's first picture alone (a copy of it made once), so
// loading, linking and opening are taken off both sides. Rounds interleave all sides; each ratio is
// their time over ours, in wall-clock time and in processor time (user and system of a process as
// the kernel accounts it at its exit, our decoding thread's own for decode alone), which a busy
// machine swings far less.
//
// The sound has a benchmark of its own on sound-only files (Mpeg1AudioBench), so neither side here
// reads bytes it does not decode.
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

#ifndef VEYL_MPEG1_DUMP
#define VEYL_MPEG1_DUMP "veyl_mpeg1_dump"  // from the PATH when the build did not say where it is
#endif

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

// One run of a program with its output thrown away (through the shell's exec, the same on every
// side). wall < 0 when it failed.
Use Process(const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1"};
  argv.insert(argv.end(), command.begin(), command.end());
  Vorn::Util::ChildUse child;
  double start = Seconds(CLOCK_MONOTONIC);
  if (Vorn::Util::RunAndWait(argv, child) != 0) return {-1, -1};
  return {Seconds(CLOCK_MONOTONIC) - start, child.cpuSeconds};
}

// The three decoders of pictures as whole processes over `clip`.
std::vector<std::string> OursCommand(const std::string& clip) { return {VEYL_MPEG1_DUMP, clip, "--null"}; }
std::vector<std::string> Libmpeg2Command(const std::string& clip) { return {"mpeg2dec", "-s", "-o", "null", clip}; }
std::vector<std::string> FfmpegCommand(const std::string& clip) {
  return {"ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-i", clip, "-map", "0:v", "-f", "null", "-"};
}

Use Net(Use full, Use start) {
  if (full.wall < 0 || start.wall < 0) return {-1, -1};
  return {full.wall - start.wall, full.cpu - start.cpu};
}

void Print(const char* what, std::vector<double> r, const char* yardstick = "ffmpeg") {
  std::sort(r.begin(), r.end());
  std::printf("%s: %.2fx %s (min %.2f, median %.2f, max %.2f)\n", what, r[r.size() / 2], yardstick, r.front(),
              r[r.size() / 2], r.back());
}

// Pictures: decode alone and whole processes against libmpeg2 and ffmpeg, rounds interleaved.
bool VideoRounds(const std::string& clip, const std::string& first, const std::vector<uint8_t>& bytes, int rounds) {
  std::printf("pictures: yardsticks libmpeg2 (mpeg2dec -s -o null) and ffmpeg -threads 1 (-f null) on %s, their "
              "start-up (the same command on %s) taken off; ours decoding from memory on its thread (decode "
              "alone) and as the process veyl_mpeg1_dump --null less its own start-up (whole process)\n",
              clip.c_str(), first.c_str());
  using Command = std::vector<std::string> (*)(const std::string&);
  const Command commands[3] = {&OursCommand, &Libmpeg2Command, &FfmpegCommand};
  int pictures = 0;
  // One warm-up of each side.
  OursVideo(bytes, pictures);
  for (Command c : commands) Process(c(clip)), Process(c(first));
  // [yardstick][decode alone, whole process][wall, cpu]
  std::vector<double> ratios[2][2][2];
  for (int round = 0; round < rounds; ++round) {
    Use alone = OursVideo(bytes, pictures);
    Use net[3];
    for (int i = 0; i < 3; ++i) net[i] = Net(Process(commands[i](clip)), Process(commands[i](first)));
    for (const Use& u : net) {
      if (u.wall < 0) {
        std::fprintf(stderr, "a decoder of pictures failed\n");
        return false;
      }
    }
    std::printf("round %d: %d pictures; ours %.3f s wall / %.3f s cpu alone, %.3f / %.3f whole; libmpeg2 %.3f / "
                "%.3f; ffmpeg %.3f / %.3f\n",
                round, pictures, alone.wall, alone.cpu, net[0].wall, net[0].cpu, net[1].wall, net[1].cpu, net[2].wall,
                net[2].cpu);
    for (int y = 0; y < 2; ++y) {
      const Use& theirs = net[1 + y];
      ratios[y][0][0].push_back(theirs.wall / alone.wall);
      ratios[y][0][1].push_back(theirs.cpu / alone.cpu);
      ratios[y][1][0].push_back(theirs.wall / net[0].wall);
      ratios[y][1][1].push_back(theirs.cpu / net[0].cpu);
    }
  }
  const char* names[2] = {"libmpeg2", "ffmpeg"};
  for (int y = 0; y < 2; ++y) {
    Print("video decode alone, wall clock", ratios[y][0][0], names[y]);
    Print("video decode alone, processor time", ratios[y][0][1], names[y]);
    Print("video whole process, wall clock", ratios[y][1][0], names[y]);
    Print("video whole process, processor time", ratios[y][1][1], names[y]);
  }
  return true;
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
  // The clip's first picture alone, for the start-ups.
  std::string first = (dir / "first.mpg").string();
  if (!std::filesystem::exists(first)) {
    std::string part = first + ".part";
    if (!Ffmpeg({"-i", clip, "-map", "0:v", "-c", "copy", "-frames:v", "1", "-f", "mpeg", part})) {
      std::fprintf(stderr, "ffmpeg could not cut the first picture\n");
      return 1;
    }
    std::filesystem::rename(part, first);
  }
  std::ifstream in(clip, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!VideoRounds(clip, first, bytes, rounds)) return 1;
  return 0;
}
