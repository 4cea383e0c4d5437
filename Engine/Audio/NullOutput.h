#pragma once
// A sink with no sound card behind it that consumes frames at 44100 a second of the steady
// clock, so the output thread, its rings and its underrun accounting run as they would on a card.
#include <chrono>

#include "Engine/Audio/Output.h"

namespace Vorn::Audio {

class NullOutput final : public Output {
public:
    int FreeBuffers() override;
    bool RanDry() override;
    bool Write(const int16_t* frames) override;
    bool Start() override;
    bool Hold(bool hold) override;
    bool Wait(int wakeFd) override;
    bool IsNullSink() const override { return true; }

private:
    using Clock = std::chrono::steady_clock;
    double PlayedFrames(Clock::time_point now) const;

    bool started_ = false;
    bool held_ = false;
    Clock::time_point startTime_{};
    Clock::time_point heldAt_{};
    uint64_t written_ = 0;  // frames queued since the stream was last prepared
};

}  // namespace Vorn::Audio
