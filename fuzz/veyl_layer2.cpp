// Layer II elementary streams through the sound decoder, written into its buffer in pieces (as the
// packet reader does) so that every wait for more data is met, with a rewind and refill half way
// (as a seek does). Every sample must be finite and bounded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Games/Veyl/Video/Mpeg1Audio.h"

using namespace Vorn::Video;

namespace {

void Check(const Mpeg1Samples* s) {
  for (int i = 0; i < s->count * 2; ++i)
    if (!std::isfinite(s->interleaved[i]) || std::fabs(s->interleaved[i]) > 1000) __builtin_trap();
}

void Play(Mpeg1AudioDecoder& decoder, const uint8_t* data, size_t size, size_t piece) {
  for (size_t at = 0; at < size; at += piece) {
    decoder.Buffer().Write(data + at, size - at < piece ? size - at : piece);
    for (int i = 0; i < 64; ++i) {
      const Mpeg1Samples* s = decoder.Decode();
      if (!s) break;
      Check(s);
    }
  }
  decoder.Buffer().SignalEnd();
  for (int i = 0; i < 4000 && !decoder.Buffer().Ended(); ++i)
    if (const Mpeg1Samples* s = decoder.Decode()) Check(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte chooses the piece size.
  const size_t piece = size_t(data[0]) * 8 + 1;
  ++data;
  --size;
  Mpeg1AudioDecoder decoder(std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(256)));
  Play(decoder, data, size / 2, piece);
  decoder.Rewind();
  Play(decoder, data + size / 2, size - size / 2, piece);
  return 0;
}
