// MPEG-1 system streams, and the same bytes as bare video and layer II elementary streams.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Games/Veyl/Video/Mpeg1Stream.h"

using namespace Vorn::Video;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    auto stream = Mpeg1Stream::FromMemory(data, size);
    stream->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame*, void*) {}, nullptr);
    stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples*, void*) {}, nullptr);
    for (int step = 0; step < 2000 && !stream->has_ended; ++step) stream->Decode(0.05);
    // Forwards, backwards, past the end and before the start: each one found or left as it was.
    for (double target : {0.5, 0.1, 1e9, -1.0}) {
      stream->Seek(target);
      for (int step = 0; step < 20 && !stream->has_ended; ++step) stream->Decode(0.05);
    }
  }
  {
    // Sound alone: a decoder that a later system header or the first packet opens.
    auto stream = Mpeg1Stream::FromMemory(data, size);
    stream->SetVideoEnabled(false);
    stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples*, void*) {}, nullptr);
    for (int step = 0; step < 200 && !stream->has_ended; ++step) stream->Decode(0.05);
  }
  {
    auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(1024));
    buffer->Write(data, size);
    buffer->SignalEnd();
    Mpeg1VideoDecoder video(std::move(buffer));
    for (int i = 0; i < 200 && video.Decode(); ++i) {
    }
  }
  {
    auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(1024));
    buffer->Write(data, size);
    buffer->SignalEnd();
    Mpeg1AudioDecoder audio(std::move(buffer));
    for (int i = 0; i < 2000 && !audio.Buffer().Ended(); ++i) audio.Decode();
  }
  return 0;
}
