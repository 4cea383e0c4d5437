#pragma once
// The sound sink behind a device: 44100 Hz, 16-bit interleaved PCM, BufferCount buffers of
// BufferFrames frames queued. Back ends: AlsaOutput.h (a sound card) and NullOutput.h (a
// clock-paced sink that stands in where no sound device opens).
//
// Which one OpenOutput picks is the setting VORN_AUDIO:
//   unset or empty   ALSA "default"; the null sink when it cannot open
//   "null"           the null sink
//   "alsa"           ALSA "default" only
//   "alsa:NAME"      the ALSA device NAME only (a name that does not exist: no output at all)
#include <cstdint>
#include <memory>
#include <string>

namespace Vorn::Audio {

class Output {
public:
    virtual ~Output() = default;
    // Buffers the sink can take now (0..BufferCount), or -1 when the stream failed.
    virtual int FreeBuffers() = 0;
    // True once when the queue ran empty since the last look; the stream is then prepared again
    // and must be refilled and started.
    virtual bool RanDry() = 0;
    // Queues one buffer of BufferFrames frames.
    virtual bool Write(const int16_t* frames) = 0;
    // Starts playing what is queued.
    virtual bool Start() = 0;
    // Holds (true) or continues (false) playback, keeping what is queued.
    virtual bool Hold(bool hold) = 0;
    // Blocks until a buffer is free or wakeFd (an eventfd) becomes readable. False on failure.
    virtual bool Wait(int wakeFd) = 0;
    virtual bool IsNullSink() const { return false; }
};

// The sink the VORN_AUDIO setting asks for, or null when none opens (why goes to standard error).
std::unique_ptr<Output> OpenOutput(int channels);

}  // namespace Vorn::Audio
