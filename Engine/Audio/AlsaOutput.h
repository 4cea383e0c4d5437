#pragma once
// A sound card through ALSA: S16 interleaved at 44100 Hz, periods of BufferFrames, a queue of
// BufferCount periods, non-blocking writes and poll-based waits (so a wake event can end a wait).
#include <alsa/asoundlib.h>

#include <string>
#include <vector>

#include "Engine/Audio/Output.h"

namespace Vorn::Audio {

class AlsaOutput final : public Output {
public:
    // Opens the named PCM; on failure returns null and puts the reason in error.
    static std::unique_ptr<AlsaOutput> Open(const std::string& name, int channels, std::string& error);
    ~AlsaOutput() override;

    int FreeBuffers() override;
    bool RanDry() override;
    bool Write(const int16_t* frames) override;
    bool Start() override;
    bool Hold(bool hold) override;
    bool Wait(int wakeFd) override;

private:
    AlsaOutput(snd_pcm_t* pcm, int channels, snd_pcm_uframes_t bufferSize, bool canPause);
    bool Recover(int err);

    snd_pcm_t* pcm_;
    int channels_;
    snd_pcm_uframes_t bufferSize_;
    bool canPause_;
    bool dry_ = false;
    std::vector<pollfd> fds_;
};

}  // namespace Vorn::Audio
