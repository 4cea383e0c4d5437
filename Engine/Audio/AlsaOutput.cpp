/*
 * Plays fixed-size buffers through an ALSA PCM that is opened non-blocking. A caller asks how many
 * buffers fit, writes them, starts the stream explicitly once the queue is filled, and then waits
 * for room or for a wake event. Errors from ALSA calls go through one recovery routine, which also
 * remembers underruns until they are asked for. Recovery from an underrun leaves the stream
 * prepared but stopped, so it has to be filled and started again.
 */
#include "Engine/Audio/AlsaOutput.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "Engine/Audio/Device.h"

namespace Vorn::Audio {

namespace {

// alsa-lib prints its own diagnostics on standard error; the caller reports the one that matters.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

constexpr snd_pcm_uframes_t kQueueFrames = snd_pcm_uframes_t(BufferCount) * BufferFrames;

}  // namespace

std::unique_ptr<AlsaOutput> AlsaOutput::Open(const std::string& name, int channels, std::string& error) {
    snd_lib_error_set_handler(QuietAlsaErrors);
    snd_pcm_t* pcm = nullptr;
    int rc = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0) {
        error = snd_strerror(rc);
        return nullptr;
    }
    // From here on the PCM is open, so each failure must return through this helper, which closes
    // it.
    auto fail = [&](const char* what, int code) {
        error = std::string(what) + ": " + snd_strerror(code);
        snd_pcm_close(pcm);
        return nullptr;
    };

    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    if ((rc = snd_pcm_hw_params_any(pcm, hw)) < 0) return fail("hw params", rc);
    // Lets ALSA convert the rate in software, so that the exact rate demanded below can also
    // succeed on a card that runs at another one.
    snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
    if ((rc = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0) return fail("access", rc);
    if ((rc = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE)) < 0) return fail("format", rc);
    if ((rc = snd_pcm_hw_params_set_channels(pcm, hw, unsigned(channels))) < 0) return fail("channels", rc);
    unsigned rate = SampleRate;
    if ((rc = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0)) < 0) return fail("rate", rc);
    snd_pcm_uframes_t period = BufferFrames;
    int dir = 0;
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir);
    snd_pcm_uframes_t bufferSize = kQueueFrames;
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &bufferSize);
    if ((rc = snd_pcm_hw_params(pcm, hw)) < 0) return fail("hw params", rc);
    // The "near" call may settle on another size, and FreeBuffers needs the real one to work out
    // how much is queued.
    snd_pcm_hw_params_get_buffer_size(hw, &bufferSize);
    bool canPause = snd_pcm_hw_params_can_pause(hw) == 1;

    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_sw_params_current(pcm, sw);
    snd_pcm_uframes_t boundary = 0;
    snd_pcm_sw_params_get_boundary(sw, &boundary);
    // Playback starts only when the thread says so, after the queue was filled once.
    snd_pcm_sw_params_set_start_threshold(pcm, sw, boundary);
    // Makes poll report room only once a whole buffer fits.
    snd_pcm_sw_params_set_avail_min(pcm, sw, BufferFrames);
    if ((rc = snd_pcm_sw_params(pcm, sw)) < 0) return fail("sw params", rc);
    if ((rc = snd_pcm_prepare(pcm)) < 0) return fail("prepare", rc);

    return std::unique_ptr<AlsaOutput>(new AlsaOutput(pcm, channels, bufferSize, canPause));
}

AlsaOutput::AlsaOutput(snd_pcm_t* pcm, int channels, snd_pcm_uframes_t bufferSize, bool canPause)
    : pcm_(pcm), channels_(channels), bufferSize_(bufferSize), canPause_(canPause) {
    int count = snd_pcm_poll_descriptors_count(pcm_);
    // One slot more than ALSA needs: the last one is for the wake descriptor that Wait fills in. A
    // negative count is taken as zero.
    fds_.resize(size_t(std::max(count, 0)) + 1);
    if (count > 0) snd_pcm_poll_descriptors(pcm_, fds_.data(), unsigned(count));
}

AlsaOutput::~AlsaOutput() {
    // Discards what is still queued, so closing does not play it out.
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
}

// An underrun (-EPIPE) is noted for RanDry before the stream is prepared again. Other errors go to
// snd_pcm_recover, which handles interruption and suspend and hands back the rest as failures.
bool AlsaOutput::Recover(int err) {
    if (err == -EPIPE) {
        dry_ = true;
        return snd_pcm_prepare(pcm_) >= 0;
    }
    return snd_pcm_recover(pcm_, err, 1) >= 0;
}

// Returns how many whole buffers can be written now, or -1 when the stream cannot be recovered.
// The card's buffer may be larger than the intended queue, so room is measured against the queue
// to keep latency down. With a queue of 3072 frames, a card buffer of 4096 and 2048 available,
// 2048 are queued and the room is 1024 frames.
int AlsaOutput::FreeBuffers() {
    snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) {
        if (!Recover(int(avail))) return -1;
        avail = snd_pcm_avail_update(pcm_);
        if (avail < 0) return -1;
    }
    snd_pcm_uframes_t queued = bufferSize_ - std::min<snd_pcm_uframes_t>(snd_pcm_uframes_t(avail), bufferSize_);
    if (queued >= kQueueFrames) return 0;
    snd_pcm_uframes_t room = std::min<snd_pcm_uframes_t>(kQueueFrames - queued, snd_pcm_uframes_t(avail));
    return int(room / BufferFrames);
}

// Reports an underrun once, then clears the flag. The state check catches one that no other call
// has run into yet.
bool AlsaOutput::RanDry() {
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_XRUN) Recover(-EPIPE);
    bool dry = dry_;
    dry_ = false;
    return dry;
}

bool AlsaOutput::Write(const int16_t* frames) {
    snd_pcm_uframes_t done = 0;
    // Writes may be partial, so the loop continues from the frames already taken. The cap on
    // attempts, with waits of up to 20 ms, bounds a stalled card to about two seconds.
    for (int attempt = 0; done < BufferFrames && attempt < 100; ++attempt) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames + done * unsigned(channels_), BufferFrames - done);
        if (n >= 0) {
            done += snd_pcm_uframes_t(n);
        } else if (n == -EAGAIN) {
            snd_pcm_wait(pcm_, 20);
        } else if (!Recover(int(n))) {
            return false;
        }
    }
    return done == BufferFrames;
}

bool AlsaOutput::Start() {
    snd_pcm_state_t state = snd_pcm_state(pcm_);
    if (state == SND_PCM_STATE_RUNNING) return true;
    // A dropped or stopped stream must be prepared before it can start.
    if (state != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm_) < 0) return false;
    int rc = snd_pcm_start(pcm_);
    return rc >= 0 || Recover(rc);
}

bool AlsaOutput::Hold(bool hold) {
    if (canPause_) {
        snd_pcm_state_t state = snd_pcm_state(pcm_);
        // Only a running stream can be paused and only a paused one resumed; in other states there
        // is nothing to do, which counts as success.
        if (hold && state != SND_PCM_STATE_RUNNING) return true;
        if (!hold && state != SND_PCM_STATE_PAUSED) return true;
        return snd_pcm_pause(pcm_, hold ? 1 : 0) >= 0;
    }
    // Without hardware pause the queue is dropped; the thread refills and restarts it.
    if (hold) return snd_pcm_drop(pcm_) >= 0;
    return snd_pcm_prepare(pcm_) >= 0;
}

// Returns true for room, a stream error, a wake event or a stream that is not running, without
// telling which; false means that poll itself failed. The wake descriptor is not read here, so its
// event stays pending for the caller.
bool AlsaOutput::Wait(int wakeFd) {
    const size_t n = fds_.size() - 1;
    for (;;) {
        if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return true;  // nothing would ever wake us
        fds_[n] = pollfd{wakeFd, POLLIN, 0};
        for (size_t i = 0; i < n; ++i) fds_[i].revents = 0;
        // The one-second limit brings the loop back to the state check even if no event arrives.
        int rc = poll(fds_.data(), nfds_t(n + 1), 1000);
        if (rc < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (rc == 0) continue;
        if (fds_[n].revents & POLLIN) return true;
        unsigned short revents = 0;
        // ALSA's descriptors may signal events that differ from the stream's own, so they have to
        // be translated before testing for room.
        snd_pcm_poll_descriptors_revents(pcm_, fds_.data(), unsigned(n), &revents);
        if (revents & (POLLOUT | POLLERR)) return true;
    }
}

}  // namespace Vorn::Audio
