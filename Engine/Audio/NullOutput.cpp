/*
 * Models a sound card by comparing the frames written with the time since Start, without keeping
 * any samples. Buffers are written first and then started; after RanDry reports true, both steps
 * are needed again.
 */
#include "Engine/Audio/NullOutput.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "Engine/Audio/Device.h"

namespace Vorn::Audio {

namespace {
constexpr uint64_t kQueueFrames = uint64_t(BufferCount) * BufferFrames;
}

double NullOutput::PlayedFrames(Clock::time_point now) const {
    if (!started_) return 0.0;
    Clock::time_point until = held_ ? heldAt_ : now;
    return std::chrono::duration<double>(until - startTime_).count() * SampleRate;
}

int NullOutput::FreeBuffers() {
    // Elapsed time can run past what was written; the cap keeps the unsigned subtraction below
    // from wrapping.
    double played = std::min<double>(PlayedFrames(Clock::now()), double(written_));
    uint64_t queued = written_ - static_cast<uint64_t>(played);
    // Rounds down, so a partly played buffer is not free yet.
    return static_cast<int>((kQueueFrames - std::min(queued, kQueueFrames)) / BufferFrames);
}

bool NullOutput::RanDry() {
    if (!started_ || held_ || PlayedFrames(Clock::now()) < double(written_)) return false;
    started_ = false;
    written_ = 0;
    return true;
}

bool NullOutput::Write(const int16_t*) {
    written_ += BufferFrames;
    return true;
}

bool NullOutput::Start() {
    if (started_) return true;
    started_ = true;
    held_ = false;
    startTime_ = Clock::now();
    return true;
}

bool NullOutput::Hold(bool hold) {
    if (hold == held_) return true;
    Clock::time_point now = Clock::now();
    // Time held must not count as played. Started at 0 s, held at 2 s and released at 5 s, the
    // start moves to 3 s, so 2 s have played.
    if (hold) heldAt_ = now;
    else startTime_ += now - heldAt_;
    held_ = hold;
    return true;
}

bool NullOutput::Wait(int wakeFd) {
    // Sleep until the oldest queued buffer has played out, or until woken.
    timespec timeout{0, 0};
    timespec* timeoutPtr = &timeout;
    if (started_ && !held_) {
        // With a full queue this equals BufferFrames: one buffer must play before another fits.
        double freeAt = double(written_) - double(kQueueFrames) + BufferFrames;  // played frames needed
        double seconds = (freeAt - PlayedFrames(Clock::now())) / SampleRate;
        if (seconds > 0) {
            timeout.tv_sec = static_cast<time_t>(seconds);
            timeout.tv_nsec = static_cast<long>((seconds - double(timeout.tv_sec)) * 1e9);
        }
    } else if (held_ || FreeBuffers() == 0) {
        timeoutPtr = nullptr;  // nothing plays until someone wakes us
    }
    pollfd fd{wakeFd, POLLIN, 0};
    int rc = ppoll(&fd, 1, timeoutPtr, nullptr);
    // A timeout and an interrupting signal both count as success.
    return rc >= 0 || errno == EINTR;
}

}  // namespace Vorn::Audio
