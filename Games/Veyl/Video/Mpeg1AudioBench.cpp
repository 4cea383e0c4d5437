// Layer II decoding speed on one core, sound only on every side: the same elementary stream file on
// tmpfs (five minutes of stereo at 44.1 kHz, 192 or 224 kbit/s) decoded to nothing by whole processes:
//   ours:    this program run as `--decode FILE` (reads the file as it goes, decodes every frame to
//            floats);
//   mpg123:  `mpg123 -q -t FILE` (its fastest decoder for this CPU, 16-bit output, nothing written),
//            and with `-e f32` (float output, as ours);
//   ffmpeg:  `ffmpeg -threads 1 -c:a mp2float -i FILE -f null -` and its default fixed-point decoder.
// Each side's start-up is the same command stopped after one frame (`--frames 1`, `-n 1`,
// `-frames:a 1`), taken off its own time. Rounds interleave the sides; each ratio is the
// yardstick's time over ours in processor time (user and system as the kernel accounts the child
// at its exit, which a busy machine swings far less than the wall clock), printed as min, median
// and max over the rounds.
// Three files: a tone (few subbands coded) and noise with a tone (nearly all subbands coded) at
// 192 kbit/s, and the noise at 224 kbit/s. They are made in a folder of this run's own, removed at
// the end. veyl_video_Mpeg1AudioBench [rounds]: 7 rounds by default.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Platform/Process.h"
#include "Games/Veyl/Video/Mpeg1Audio.h"

using namespace Vorn::Video;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The child: decode the file's frames (all, or the first `frames`) and say how many. The file is
// read as it is decoded, 64 KiB at a time, as mpg123 and ffmpeg read theirs.
int DecodeFile(const std::string& path, long frames) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 2;
  auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(1 << 17));
  buffer->SetLoadCallback(
      [](Mpeg1Buffer* b, void* user) {
        static uint8_t chunk[1 << 16];
        size_t n = std::fread(chunk, 1, sizeof chunk, static_cast<std::FILE*>(user));
        if (n > 0) b->Write(chunk, n);
        else b->SignalEnd();
      },
      file);
  Mpeg1AudioDecoder decoder(std::move(buffer));
  long blocks = 0;
  float checksum = 0;
  while (frames <= 0 || blocks < frames) {
    if (const Mpeg1Samples* s = decoder.Decode()) {
      ++blocks;
      checksum += s->interleaved[blocks % 2304];
    } else if (decoder.Buffer().Ended()) {
      break;
    }
  }
  std::fclose(file);
  // The sum keeps the samples in use; it is never NaN for a clean clip.
  return blocks > 0 && checksum == checksum ? 0 : 1;
}

// The child's processor seconds, -1 when it failed.
double Run(const std::vector<std::string>& argv) {
  Vorn::Util::ChildUse child;
  if (Vorn::Util::RunAndWait(argv, child) != 0) return -1;
  return child.cpuSeconds;
}

struct Side {
  const char* name;
  std::vector<std::string> whole, one_frame;
  std::vector<double> cpu;  // decode seconds (start-up off) per round
};

void Print(const char* what, std::vector<double> r) {
  std::sort(r.begin(), r.end());
  std::printf("  %-34s min %.2fx  median %.2fx  max %.2fx\n", what, r.front(), r[r.size() / 2], r.back());
}

bool MakeClip(const std::string& path, const std::string& filter, const std::string& rate) {
  if (std::filesystem::exists(path)) return true;
  // Thirty seconds from ffmpeg's layer II encoder, written ten times over: five minutes.
  std::string part = path + ".30s.mp2";
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y"};
  argv.insert(argv.end(), {"-filter_complex", filter, "-ac", "2", "-ar", "44100", "-c:a", "mp2", "-b:a", rate,
                           "-f", "mp2", part});
  if (Vorn::Util::RunAndWait(argv) != 0) return false;
  std::vector<uint8_t> once = ReadFile(part);
  std::filesystem::remove(part);
  std::ofstream out(path + ".part", std::ios::binary);
  for (int i = 0; i < 10; ++i) out.write(reinterpret_cast<const char*>(once.data()), std::streamsize(once.size()));
  out.close();
  std::filesystem::rename(path + ".part", path);
  return !once.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--decode") == 0) {
    long frames = argc >= 5 && std::strcmp(argv[3], "--frames") == 0 ? std::atol(argv[4]) : 0;
    return DecodeFile(argv[2], frames);
  }
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                          : std::filesystem::temp_directory_path();
  const auto dir = base / ("veyl_mpeg1_audio_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } cleanup{dir};
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const char* noise = "anoisesrc=color=pink:sample_rate=44100:duration=30:amplitude=0.25:seed=1[l];"
                      "anoisesrc=color=brown:sample_rate=44100:duration=30:amplitude=0.3:seed=2[r];"
                      "sine=frequency=440:sample_rate=44100:duration=30,asplit[t1][t2];"
                      "[l][t1]amix=inputs=2[lt];[r][t2]amix=inputs=2[rt];[lt][rt]amerge=inputs=2";
  struct Clip {
    const char* name;
    const char* filter;
    const char* rate;
  } clips[] = {
      {"tone", "sine=frequency=440:sample_rate=44100:duration=30", "192k"},
      {"noise", noise, "192k"},
      {"noise-224k", noise, "224k"},
  };
  std::printf("yardsticks: mpg123 -t (16-bit and float output) and ffmpeg -threads 1 (float and fixed-point "
              "layer II decoders), whole processes on the same sound-only file, each side's one-frame run "
              "taken off its time; ratio = yardstick time / our time, %d rounds\n",
              rounds);
  std::string summary;
  for (const Clip& clip : clips) {
    std::string path = (dir / (std::string(clip.name) + ".mp2")).string();
    if (!MakeClip(path, clip.filter, clip.rate)) {
      std::fprintf(stderr, "ffmpeg could not make the %s clip\n", clip.name);
      return 1;
    }
    std::vector<std::string> ff = {"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-threads", "1"};
    auto ffmpeg = [&](bool fixed, bool one) {
      std::vector<std::string> a = ff;
      if (!fixed) a.insert(a.end(), {"-c:a", "mp2float"});
      a.insert(a.end(), {"-i", path});
      if (one) a.insert(a.end(), {"-frames:a", "1"});
      a.insert(a.end(), {"-f", "null", "-"});
      return a;
    };
    std::vector<Side> sides = {
        {"ours", {self, "--decode", path}, {self, "--decode", path, "--frames", "1"}, {}},
        {"mpg123 -t", {"mpg123", "-q", "-t", path}, {"mpg123", "-q", "-t", "-n", "1", path}, {}},
        {"mpg123 -t -e f32", {"mpg123", "-q", "-t", "-e", "f32", path},
         {"mpg123", "-q", "-t", "-e", "f32", "-n", "1", path}, {}},
        {"ffmpeg mp2float", ffmpeg(false, false), ffmpeg(false, true), {}},
        {"ffmpeg mp2 (fixed point)", ffmpeg(true, false), ffmpeg(true, true), {}},
    };
    // A warm-up of every side.
    for (Side& s : sides) {
      if (Run(s.whole) < 0 || Run(s.one_frame) < 0) {
        std::fprintf(stderr, "%s failed\n", s.name);
        return 1;
      }
    }
    for (int round = 0; round < rounds; ++round) {
      for (Side& s : sides) {
        const double whole = Run(s.whole), one = Run(s.one_frame);
        if (whole < 0 || one < 0) {
          std::fprintf(stderr, "%s failed\n", s.name);
          return 1;
        }
        s.cpu.push_back(whole - one);
      }
    }
    std::printf("%s, 300 s at %sbit/s (%s): ours decodes in %.3f s cpu (median)\n", clip.name, clip.rate, path.c_str(),
                [&] { auto c = sides[0].cpu; std::sort(c.begin(), c.end()); return c[c.size() / 2]; }());
    for (size_t i = 1; i < sides.size(); ++i) {
      std::vector<double> cpu;
      for (int r = 0; r < rounds; ++r) cpu.push_back(sides[i].cpu[size_t(r)] / sides[0].cpu[size_t(r)]);
      std::printf(" %s\n", sides[i].name);
      Print("processor time", cpu);
      if (i == 1) {
        std::sort(cpu.begin(), cpu.end());
        summary += std::string(summary.empty() ? "" : ", ") + clip.name + " " + std::to_string(cpu[cpu.size() / 2]).substr(0, 4) + "x";
      }
    }
  }
  std::printf("against mpg123 -t, processor time (median): %s\n", summary.c_str());
  return 0;
}
