// Picture decoding speed on one core against libmpeg2, by kind of clip: whole processes on the same
// file in tmpfs, ours (`veyl_mpeg1_dump CLIP --null`, which maps the file and decodes every picture
// through the stream, writing none) against `mpeg2dec -s -o null CLIP`. Each side's start-up is the
// same command on the clip's first picture alone (a copy made once), taken off its own time, so
// loading, linking and opening count on neither side. Rounds interleave both sides over every clip;
// each ratio is libmpeg2's time over ours, in processor time (user and system of the child as the
// kernel accounts it at its exit, which a busy machine swings far less than the wall clock),
// printed as min, median and max over the rounds, then the worst clip against the aim of 1.3x on
// every clip (a loaded machine moves the ratios; a clip under the aim is said, not failed on).
//
// The clips are short (made at run time by ffmpeg and mjpegtools' mpeg2enc, in a folder of this
// run's own that is removed at the end) and, where one encode would be too short to time, their
// elementary stream is repeated before it is wrapped: the decoders pass over the sequence end codes
// and the sequence headers between the copies.
//
// veyl_video_Mpeg1Bench [rounds]: 5 rounds by default.
// The sound has a benchmark of its own on sound-only files (Mpeg1AudioBench).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Platform/Process.h"

#ifndef VEYL_MPEG1_DUMP
#define VEYL_MPEG1_DUMP "veyl_mpeg1_dump"  // from the PATH when the build did not say where it is
#endif

namespace fs = std::filesystem;

namespace {

bool Quiet(const std::vector<std::string>& argv) {
  std::vector<std::string> sh = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1"};
  sh.insert(sh.end(), argv.begin(), argv.end());
  return Vorn::Util::RunAndWait(sh) == 0;
}

// One run with its output thrown away (through the shell's exec, the same on both sides): its
// processor seconds, -1 when it failed.
double Process(const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1"};
  argv.insert(argv.end(), command.begin(), command.end());
  Vorn::Util::ChildUse child;
  if (Vorn::Util::RunAndWait(argv, child) != 0) return -1;
  return child.cpuSeconds;
}

bool Ffmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y"});
  return Quiet(args);
}

// `copies` copies of the elementary stream `m1v` in one system stream at `out`.
bool Wrap(const std::string& m1v, int copies, const std::string& out) {
  std::ifstream in(m1v, std::ios::binary);
  const std::string once((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (once.empty()) return false;
  const std::string joined = m1v + ".joined.m1v";
  {
    std::ofstream o(joined, std::ios::binary);
    for (int i = 0; i < copies; ++i) o.write(once.data(), std::streamsize(once.size()));
  }
  return Ffmpeg({"-f", "mpegvideo", "-i", joined, "-c", "copy", "-f", "mpeg", out});
}

struct Clip {
  std::string name, what;
  std::string path, first;
  std::vector<double> cpu;  // libmpeg2 over ours, per round
};

// ffmpeg's encoder from a lavfi source: `seconds` encoded, `copies` of it wrapped.
bool FfmpegClip(const fs::path& dir, Clip& c, const std::string& source, std::vector<std::string> options, int copies) {
  const std::string m1v = (dir / (c.name + ".m1v")).string();
  std::vector<std::string> args = {"-f", "lavfi", "-i", source, "-c:v", "mpeg1video"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-f", "mpeg1video", m1v});
  return Ffmpeg(args) && Wrap(m1v, copies, c.path);
}

// mjpegtools' encoder (generic MPEG-1, as mplex wraps it for a player) over ffmpeg's pictures.
bool Mpeg2encClip(const fs::path& dir, Clip& c, const std::string& source, const std::string& kbits, int copies) {
  const std::string y4m = (dir / (c.name + ".y4m")).string(), m1v = (dir / (c.name + ".m1v")).string();
  if (!Ffmpeg({"-f", "lavfi", "-i", source, "-pix_fmt", "yuv420p", "-f", "yuv4mpegpipe", y4m})) return false;
  std::vector<std::string> sh = {"sh", "-c", "exec mpeg2enc -v 0 -f 0 -b \"$1\" -V 230 -q 3 -o \"$2\" < \"$3\"", "sh",
                                 kbits, m1v, y4m};
  if (Vorn::Util::RunAndWait(sh) != 0) return false;
  fs::remove(y4m);
  return Wrap(m1v, copies, c.path);
}

void Print(const char* what, std::vector<double> r) {
  std::sort(r.begin(), r.end());
  std::printf("    %-15s min %.2fx  median %.2fx  max %.2fx\n", what, r.front(), r[r.size() / 2], r.back());
}

// The median processor-time ratio every clip is to reach.
constexpr double kAim = 1.3;

double Median(std::vector<double> r) {
  std::sort(r.begin(), r.end());
  return r[r.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // tmpfs where there is one, so that neither side reads a disk.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path dir = base / ("veyl_mpeg1_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } cleanup{dir};

  const std::string grain = ",noise=alls=24:allf=t";
  std::vector<Clip> clips = {
      {"own", "640 x 480 test pattern, 4 Mbit/s, GOP 15 with B pictures (10 s)", "", "", {}},
      {"vcd", "352 x 240 Video CD, 1150 kbit/s (10 s)", "", "", {}},
      {"pal", "720 x 576 test pattern, 6 Mbit/s (4 x 2 s)", "", "", {}},
      {"hd", "1920 x 1080 test pattern, 15 Mbit/s (2 x 1 s)", "", "", {}},
      {"pal-grain", "720 x 576 with film grain, 10 Mbit/s (2 x 2 s)", "", "", {}},
      {"hd-grain", "1920 x 1080 with film grain, 25 Mbit/s (2 s)", "", "", {}},
      {"mpeg2enc", "720 x 576 with light grain from mpeg2enc, 8 Mbit/s (4 x 1 s)", "", "", {}},
  };
  std::printf("pictures: ours (veyl_mpeg1_dump CLIP --null) against libmpeg2 (mpeg2dec -s -o null CLIP), whole "
              "processes on one core, each side's start-up (the same command on the clip's first picture) taken "
              "off; ratio = libmpeg2's time / ours, %d rounds interleaved\n",
              rounds);
  for (Clip& c : clips) {
    c.path = (dir / (c.name + ".mpg")).string();
    c.first = (dir / (c.name + "-first.mpg")).string();
    bool made = false;
    if (c.name == "own")
      made = FfmpegClip(dir, c, "testsrc2=size=640x480:rate=30:duration=10", {"-b:v", "4M", "-g", "15", "-bf", "2"}, 1);
    else if (c.name == "vcd")
      made = FfmpegClip(dir, c, "testsrc2=size=352x240:rate=30000/1001:duration=10",
                        {"-b:v", "1150k", "-maxrate", "1150k", "-minrate", "1150k", "-bufsize", "327680", "-g", "18",
                         "-bf", "2"},
                        1);
    else if (c.name == "pal")
      made = FfmpegClip(dir, c, "testsrc2=size=720x576:rate=25:duration=2", {"-b:v", "6M", "-g", "12", "-bf", "2"}, 4);
    else if (c.name == "hd")
      made = FfmpegClip(dir, c, "testsrc2=size=1920x1080:rate=25:duration=1", {"-b:v", "15M", "-g", "12", "-bf", "2"}, 2);
    else if (c.name == "pal-grain")
      made = FfmpegClip(dir, c, "testsrc2=size=720x576:rate=25:duration=2" + grain,
                        {"-b:v", "10M", "-maxrate", "10M", "-bufsize", "4M", "-g", "12", "-bf", "2"}, 2);
    else if (c.name == "hd-grain")
      made = FfmpegClip(dir, c, "testsrc2=size=1920x1080:rate=25:duration=2" + grain,
                        {"-b:v", "25M", "-maxrate", "25M", "-bufsize", "8M", "-g", "12", "-bf", "2"}, 1);
    else if (c.name == "mpeg2enc")
      made = Mpeg2encClip(dir, c, "testsrc2=size=720x576:rate=25:duration=1,noise=alls=8:allf=t", "8000", 4);
    made = made && Ffmpeg({"-i", c.path, "-map", "0:v", "-c", "copy", "-frames:v", "1", "-f", "mpeg", c.first});
    if (!made) {
      std::fprintf(stderr, "could not make the %s clip (ffmpeg and mjpegtools' mpeg2enc are needed)\n", c.name.c_str());
      return 1;
    }
  }
  auto ours = [](const std::string& clip) { return std::vector<std::string>{VEYL_MPEG1_DUMP, clip, "--null"}; };
  auto theirs = [](const std::string& clip) { return std::vector<std::string>{"mpeg2dec", "-s", "-o", "null", clip}; };
  // One warm-up of each side on every clip.
  for (const Clip& c : clips) {
    if (Process(ours(c.path)) < 0 || Process(theirs(c.path)) < 0) {
      std::fprintf(stderr, "a decoder failed on the %s clip\n", c.name.c_str());
      return 1;
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (Clip& c : clips) {
      // Sides in turn, which goes first alternating by round.
      double u[2][2];
      for (int k = 0; k < 2; ++k) {
        const int side = (k + round) % 2;
        auto command = side == 0 ? ours : theirs;
        u[side][0] = Process(command(c.path));
        u[side][1] = Process(command(c.first));
      }
      for (auto& side : u) {
        if (side[0] < 0 || side[1] < 0) {
          std::fprintf(stderr, "a decoder failed on the %s clip\n", c.name.c_str());
          return 1;
        }
      }
      const double our_cpu = u[0][0] - u[0][1], their_cpu = u[1][0] - u[1][1];
      c.cpu.push_back(their_cpu / our_cpu);
      std::printf("round %d %-9s ours %.3f s cpu, libmpeg2 %.3f\n", round, c.name.c_str(), our_cpu, their_cpu);
    }
  }
  const Clip* worst = nullptr;
  for (const Clip& c : clips) {
    std::printf("%s: %s\n", c.name.c_str(), c.what.c_str());
    Print("processor time", c.cpu);
    if (!worst || Median(c.cpu) < Median(worst->cpu)) worst = &c;
  }
  std::printf("worst clip by processor time: %s, %.2fx libmpeg2 (median; aim %.1fx on every clip)\n",
              worst->name.c_str(), Median(worst->cpu), kAim);
  for (const Clip& c : clips)
    if (Median(c.cpu) < kAim) std::printf("%s: under the aim (%.2fx)\n", c.name.c_str(), Median(c.cpu));
  return 0;
}
