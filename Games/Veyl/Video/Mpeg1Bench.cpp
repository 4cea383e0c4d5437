// Decoding speed against ffmpeg on one core: a 30 s 640 x 480 clip at 30 pictures a second, 4 Mbit/s,
// GOP 15 with B pictures and 192 kbit/s stereo. Both sides decode the same file from memory (ffmpeg from
// the page cache) to nothing; the ratio is ffmpeg's user time over ours, video and sound apart.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Games/Veyl/Video/Mpeg1Stream.h"

using namespace Vorn::Video;

namespace {

double UserSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6;
}

double FfmpegUserSeconds(const std::string& clip, const char* map) {
  std::string cmd = "ffmpeg -hide_banner -nostdin -benchmark -threads 1 -i '" + clip + "' -map " + map +
                    " -f null - 2>&1 | grep -o 'utime=[0-9.]*'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[128] = {};
  double t = -1;
  if (fgets(line, sizeof line, p)) t = std::atof(line + 6);
  pclose(p);
  return t;
}

double OursVideo(const std::vector<uint8_t>& bytes, int& pictures) {
  double start = UserSeconds();
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  stream->SetAudioEnabled(false);
  pictures = 0;
  while (stream->DecodeVideo()) ++pictures;
  return UserSeconds() - start;
}

double OursAudio(const std::vector<uint8_t>& bytes, int& blocks) {
  double start = UserSeconds();
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  stream->SetVideoEnabled(false);
  blocks = 0;
  stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples*, void* u) { ++*static_cast<int*>(u); }, &blocks);
  for (int i = 0; i < 100000 && !stream->has_ended; ++i) stream->Decode(0.5);
  return UserSeconds() - start;
}

void Print(const char* what, std::vector<double> r) {
  std::sort(r.begin(), r.end());
  std::printf("%s: %.2fx ffmpeg (min %.2f, median %.2f, max %.2f)\n", what, r[r.size() / 2], r.front(),
              r[r.size() / 2], r.back());
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / "veyl_mpeg1_bench";
  std::filesystem::create_directories(dir);
  std::string clip = (dir / "clip.mpg").string();
  if (!std::filesystem::exists(clip)) {
    std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=size=640x480:rate=30:duration=30 -f lavfi -i "
                       "sine=frequency=440:sample_rate=44100:duration=30 -ac 2 -c:v mpeg1video -b:v 4M -g 15 -bf 2 "
                       "-c:a mp2 -b:a 192k -f mpeg '" + clip + "'";
    if (std::system(make.c_str()) != 0) {
      std::fprintf(stderr, "ffmpeg could not make the clip\n");
      return 1;
    }
  }
  std::ifstream in(clip, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> video, audio;
  for (int round = 0; round < 3; ++round) {
    int pictures = 0, blocks = 0;
    double ov = OursVideo(bytes, pictures);
    double fv = FfmpegUserSeconds(clip, "0:v");
    double oa = OursAudio(bytes, blocks);
    double fa = FfmpegUserSeconds(clip, "0:a");
    std::printf("round %d: ours %.3f s video (%d pictures), %.3f s sound (%d blocks); ffmpeg %.3f s, %.3f s\n",
                round, ov, pictures, oa, blocks, fv, fa);
    video.push_back(fv / ov);
    audio.push_back(fa / oa);
  }
  Print("video", video);
  Print("audio", audio);
  return 0;
}
