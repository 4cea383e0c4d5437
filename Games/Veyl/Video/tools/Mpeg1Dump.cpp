// veyl_mpeg1_dump IN.mpg OUT.yuv [OUT.f32]: pictures in display order as raw I420 cropped to the picture
// size, the sound as interleaved float32 stereo, and one "picture <n> <time>" line per picture.
// veyl_mpeg1_dump IN.mpg --null: decodes the pictures and writes nothing (as a yardstick's null output).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Games/Veyl/Video/Mpeg1Stream.h"

using namespace Vorn::Video;

namespace {
struct Out {
  FILE* yuv = nullptr;
  FILE* pcm = nullptr;
  int pictures = 0;
};

void WritePlane(FILE* f, const Mpeg1Plane& p, int w, int h) {
  for (int y = 0; y < h; ++y) fwrite(p.data + size_t(y) * size_t(p.width), 1, size_t(w), f);
}

void OnPicture(Mpeg1Stream*, const Mpeg1Frame* frame, void* user) {
  auto* out = static_cast<Out*>(user);
  std::printf("picture %d %.6f\n", out->pictures++, frame->time);
  WritePlane(out->yuv, frame->y, frame->width, frame->height);
  int cw = (frame->width + 1) / 2, ch = (frame->height + 1) / 2;
  WritePlane(out->yuv, frame->cb, cw, ch);
  WritePlane(out->yuv, frame->cr, cw, ch);
}

void OnSound(Mpeg1Stream*, const Mpeg1Samples* samples, void* user) {
  auto* out = static_cast<Out*>(user);
  if (out->pcm) fwrite(samples->interleaved, sizeof(float), size_t(samples->count) * 2, out->pcm);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: veyl_mpeg1_dump IN.mpg OUT.yuv [OUT.f32]\n");
    return 2;
  }
  // The file mapped, not copied: a yardstick like mpeg2dec reads it in small pieces and never holds
  // a copy, and copying it here would cost a tenth of the decoding.
  int fd = ::open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const size_t size = size_t(st.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  struct Bytes {
    const uint8_t* p;
    size_t n;
    const uint8_t* data() const { return p; }
    size_t size() const { return n; }
  } bytes{static_cast<const uint8_t*>(mapped), size};
  if (std::string(argv[2]) == "--null") {
    auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
    stream->SetAudioEnabled(false);
    long pictures = 0;
    stream->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame*, void* u) { ++*static_cast<long*>(u); }, &pictures);
    for (long step = 0; !stream->has_ended && step < 10000000; ++step) stream->Decode(1.0 / 100.0);
    std::printf("%ld pictures\n", pictures);
    return 0;
  }
  Out out;
  out.yuv = std::fopen(argv[2], "wb");
  if (argc > 3) out.pcm = std::fopen(argv[3], "wb");
  if (!out.yuv || (argc > 3 && !out.pcm)) {
    std::fprintf(stderr, "cannot write the output\n");
    return 1;
  }
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  stream->SetPictureCallback(&OnPicture, &out);
  if (out.pcm) stream->SetSoundCallback(&OnSound, &out);
  else stream->SetAudioEnabled(false);
  // Step the clock until the stream reports its end; a hostile file must end too.
  for (long step = 0; !stream->has_ended && step < 10000000; ++step) stream->Decode(1.0 / 100.0);
  std::fclose(out.yuv);
  if (out.pcm) std::fclose(out.pcm);
  return 0;
}
