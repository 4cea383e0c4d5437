/*
 * Loads the bank, passes the session's requests to the mixer and runs the thread that renders
 * buffers into the output. One-shots and gain changes are copied into rings, while loop levels,
 * effects and deck targets are stored in atomics. Where a request needs samples, the bank is asked
 * for them before the request is published. Trigger, Play and SetVoiceGains do nothing unless the
 * device is running or offline. The output thread ends once running turns false, through Close or
 * a failed output, and Close must still join it and release what it used.
 */
#include "Engine/Audio/Device.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "Engine/Audio/Output.h"
#include "Engine/Audio/SoundBank.h"

namespace Vorn::Audio {

namespace {

// NaN and both infinities give the lower bound, so an infinite gain becomes 0 rather than the
// maximum. The test is needed because std::clamp would hand a NaN back.
float ClampFinite(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// Static, so that the reference Sample returns for a bad index stays valid after the call.
const std::vector<float>& EmptySample() {
    static const std::vector<float> empty;
    return empty;
}

// Sleeps without a timeout until the eventfd has a count, retrying only after a signal. The count
// is left in place for DrainWake.
void WaitForWake(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

// A read takes the whole count and resets it to zero; the next one fails at once because the
// descriptor is non-blocking, which ends the loop.
void DrainWake(int fd) {
    uint64_t value = 0;
    while (read(fd, &value, sizeof value) > 0) {
    }
}

}  // namespace

Device::Device(bool audio, const std::string& folder, const std::vector<std::string>& names, DeviceConfig config)
    : config_(config) {
    variants_ = std::max(config.variants, 1);
    config_.variants = variants_;
    if (config.decodeOnFirstUse) {
        lazy_ = OpenSoundBank(folder, names, variants_);
        samples_ = &lazy_->Table();
        variantCounts = lazy_->Counts();
    } else {
        samples_ = LoadSoundBank(folder, names, variants_, &variantCounts);
    }
    soundCount_ = int(names.size());
    // UINT64_MAX marks a sound whose loop has not streamed yet; ReadyLoop replaces it with the
    // frame count at the first request.
    streamFrom_.assign(size_t(soundCount_), UINT64_MAX);

    roundRobin_.assign(size_t(soundCount_), 0);
    loopLevels_ = std::make_unique<std::atomic<float>[]>(size_t(soundCount_));
    busEffects_ = std::make_unique<BusEffect[]>(size_t(soundCount_));
    // Reserved here so that adding voices up to this number does not allocate while mixing.
    voices_.reserve(MaxVoices);
    loops_.reserve(size_t(soundCount_));
    loopOf_.assign(size_t(soundCount_), -1);
    config_.channels = std::clamp(config.channels, 1, 2);
    buffer_.assign(size_t(BufferFrames) * 2, 0);

    compressor_.threshold = config.threshold;
    compressor_.knee = config.knee;
    compressor_.ratio = config.ratio;
    compressor_.attack = config.attack;
    compressor_.release = config.release;
    // Setup derives its values from the five settings above, so it has to follow them.
    compressor_.Setup(float(SampleRate));

    if (!audio) return;
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) output_ = OpenOutput(config_.channels);
    if (!output_) {
        Close();
        return;
    }
    // Set before the thread exists, since the thread's loop would end at once if it found the flag
    // false.
    running.store(true);
    try {
        thread_ = std::thread(AudioThread, this);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the wake descriptor would stay
        // open without this call.
        Close();
        throw;
    }
}

Device::~Device() { Close(); }

void Device::Wake() {
    if (wakeFd_ < 0) return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

// The order matters: the flag and the wake bring the thread out of its wait, and only after the
// join may the output and descriptor go, since the thread uses both. A second call finds nothing
// left to release, so the destructor may follow an explicit Close.
void Device::Close() {
    running.exchange(false);
    Wake();
    if (thread_.joinable()) thread_.join();
    output_.reset();
    if (wakeFd_ >= 0) {
        close(wakeFd_);
        wakeFd_ = -1;
    }
}

// Stays true after a failed output has ended the thread, until Close joins and releases.
bool Device::HasResources() const { return output_ != nullptr || wakeFd_ >= 0 || thread_.joinable(); }

bool Device::OutputIsNullSink() const { return output_ && output_->IsNullSink(); }

void Device::Trigger(int value) {
    if (!running.load() && !offline) return;
    const uint32_t w = triggerWrite_.load(std::memory_order_relaxed);
    // The counters run freely and wrap at 32 bits; the unsigned difference still holds, as write 2
    // less read 4294967290 gives 8. A full ring drops the request.
    if (w - triggerRead_.load(std::memory_order_acquire) >= TriggerRingSize) return;
    // Negative commands such as StopAllCommand have no samples to load but are queued all the
    // same.
    if (value >= 0 && value < soundCount_) Ready(value);
    triggerRing_[w % TriggerRingSize] = value;
    // The release store publishes the slot, so it must come after the slot and its samples are
    // written.
    triggerWrite_.store(w + 1, std::memory_order_release);
}

uint32_t Device::Play(PlayRequest& request) {
    if (!running.load() && !offline) return 0;
    if (request.sound < 0 || request.sound >= soundCount_) return 0;
    const uint32_t w = playWrite_.load(std::memory_order_relaxed);
    if (w - playRead_.load(std::memory_order_acquire) >= PlayRingSize) return 0;
    Ready(request.sound);
    uint32_t id = voiceIdCounter_.fetch_add(1);
    // 0 means a refused request to callers, so the id is drawn again when the counter wraps to it.
    if (id == 0) id = voiceIdCounter_.fetch_add(1);
    request.voiceId = id;
    playRing_[w % PlayRingSize] = request;
    playWrite_.store(w + 1, std::memory_order_release);
    return id;
}

void Device::SetVoiceGains(uint32_t voiceId, float left, float right) {
    if (voiceId == 0 || (!running.load() && !offline)) return;
    const uint32_t w = gainWrite_.load(std::memory_order_relaxed);
    if (w - gainRead_.load(std::memory_order_acquire) >= GainRingSize) return;
    // A non-finite gain silences that side; finite gains pass through without a clamp.
    gainRing_[w % GainRingSize] = VoiceGains{voiceId, std::isfinite(left) ? left : 0.0f, std::isfinite(right) ? right : 0.0f};
    gainWrite_.store(w + 1, std::memory_order_release);
}

// With a bank that decodes on first use, each call on a started loop also extends its stream, so a
// long loop relies on repeated calls.
void Device::SetBusVolume(int sound, float level) {
    if (sound < 0 || sound >= soundCount_) return;
    const float clamped = ClampFinite(level, 0.0f, 1.0f);
    // Once a loop has started, its stream keeps being filled also while its level is 0, since it
    // fades out over the frames after.
    if (clamped > 0.0f || streamFrom_[size_t(sound)] != UINT64_MAX) ReadyLoop(sound);
    loopLevels_[size_t(sound)].store(clamped);  // after the samples, which the mixer reads once it loads this
}

void Device::Ready(int sound) {
    if (lazy_) lazy_->Load(sound);
}

void Device::ReadyLoop(int sound) {
    if (!lazy_ || lazy_->IsWhole(sound)) return;
    // Nothing mixes a device without output unless it is offline; an offline caller mixes as far
    // ahead as it likes, so it gets the whole sound.
    if (offline) {
        lazy_->Load(sound);
        return;
    }
    if (!running.load()) return;
    // The loop cannot have played more frames than were rendered since it first could start; the
    // stream stays a lead ahead of that, and gains a step each call until it is whole.
    constexpr uint64_t kLead = uint64_t(SampleRate) * 8, kStep = uint64_t(SampleRate) * 4;
    const uint64_t rendered = uint64_t(buffersWritten.load()) * BufferFrames;
    uint64_t& from = streamFrom_[size_t(sound)];
    if (from == UINT64_MAX) from = rendered;
    // The first call asks for at least 8 s, 352800 frames. With 352800 streamed and 430 buffers
    // (220160 frames) rendered since, the next asks for the larger of 529200 and 572960.
    lazy_->Stream(sound, std::max(lazy_->StreamedFrames(sound) + kStep, rendered - from + kLead));
}

void Device::SetBusEffect(int sound, const BusEffectSettings& s) {
    if (sound < 0 || sound >= soundCount_) return;
    BusEffect& e = busEffects_[size_t(sound)];
    e.gain.exchange(ClampFinite(s.gain, 0.0f, 4.0f));
    e.pan.exchange(ClampFinite(s.pan, -1.0f, 1.0f));
    e.cutoff.exchange(ClampFinite(s.cutoff, 0.0f, 22050.0f));
    e.resonance.exchange(ClampFinite(s.resonance, -40.0f, 40.0f));
    e.gainTime.exchange(ClampFinite(s.gainTime, 0.001f, 10.0f));
    e.panTime.exchange(ClampFinite(s.panTime, 0.001f, 10.0f));
    e.cutoffTime.exchange(ClampFinite(s.cutoffTime, 0.001f, 10.0f));
    e.start.exchange(ClampFinite(s.start, 0.0f, 3600.0f));
    e.constantPowerPan.exchange(s.constantPowerPan ? 1 : 0);
    Ready(sound);  // an effect loop may start anywhere in its sound
    // Stored last, so a mixer that first sees the effect enabled also finds its settings and
    // samples.
    e.enabled.exchange(1);
}

void Device::Pause() {
    // The output thread holds the sink when it sees the flag; wake it so it does so now.
    if (!paused.exchange(true)) Wake();
}

// The paused thread sleeps without a timeout, so clearing the flag alone would not bring it back.
void Device::Resume() {
    if (paused.exchange(false)) Wake();
}

bool Device::OpenMusicRing(int deck, double seconds) {
    if (deck < 0 || deck > 1 || !std::isfinite(seconds)) return false;
    const uint64_t capacity = uint64_t(std::clamp(seconds, 0.0, 600.0) * SampleRate);
    if (capacity == 0) return false;
    DeckState& d = decks_[deck];
    // A deck already active reports success whatever length was asked, and its ring is not
    // resized.
    if (d.active.load(std::memory_order_acquire)) return true;
    // Set up before the deck turns active; the mixer only looks at an active deck.
    d.ring.assign(size_t(capacity) * 2, 0.0f);
    d.capacity = capacity;
    d.write.exchange(0);
    d.read.exchange(0);
    d.active.store(1, std::memory_order_release);
    return true;
}

// Returns the frames taken, which may be fewer than count when the ring is nearly full; the caller
// keeps the rest.
int Device::WriteMusic(int deck, const float* frames, int count) {
    if (deck < 0 || deck > 1 || count <= 0) return 0;
    DeckState& d = decks_[deck];
    if (!d.active.load(std::memory_order_acquire)) return 0;
    const uint64_t w = d.write.load(std::memory_order_relaxed);
    const uint64_t buffered = w - d.read.load(std::memory_order_acquire);
    const uint64_t take = std::min<uint64_t>(uint64_t(count), d.capacity - std::min(buffered, d.capacity));
    // At most two runs: up to the end of the ring, then from its start.
    const uint64_t slot = w % d.capacity;
    // With capacity 1000, write 2900 and read 2100, 800 frames are buffered and 200 fit: slot is
    // 900, so 100 go to the end and 100 to the start.
    const uint64_t first = std::min(take, d.capacity - slot);
    std::copy_n(frames, first * 2, d.ring.data() + slot * 2);
    std::copy_n(frames + first * 2, (take - first) * 2, d.ring.data());
    d.write.store(w + take, std::memory_order_release);
    return int(take);
}

void Device::SetMusicDeck(int deck, float volume, float time) {
    if (deck < 0 || deck > 1) return;
    decks_[deck].volumeTarget.exchange(std::isfinite(volume) ? std::clamp(volume, 0.0f, 4.0f) : 0.0f);
    // Unlike the effect times, a non-finite time becomes 0.5 s, the field's default, not the lower
    // bound.
    decks_[deck].smoothingTime.exchange(std::isfinite(time) ? std::clamp(time, 0.001f, 30.0f) : 0.5f);
}

const SampleTable& Device::Samples() const {
    if (lazy_) lazy_->LoadAll();
    return *samples_;
}

const std::vector<float>& Device::Sample(int sound, int variant) const {
    if (sound < 0 || sound >= soundCount_ || variant < 0 || variant >= variants_) return EmptySample();
    if (lazy_) lazy_->Load(sound);
    // The variants of a sound lie side by side: with 4 variants, sound 3 variant 1 is entry 13.
    return (*samples_)[size_t(sound) * size_t(variants_) + size_t(variant)];
}

uint64_t Device::MusicBuffered(int deck) const {
    if (deck < 0 || deck > 1) return 0;
    return decks_[deck].write.load(std::memory_order_acquire) - decks_[deck].read.load(std::memory_order_acquire);
}

int32_t Device::MusicStarved(int deck) const {
    return deck < 0 || deck > 1 ? 0 : decks_[deck].starved.load(std::memory_order_relaxed);
}

void AudioThread(Device* device) {
    // In place of the "Audio" scheduling class: a higher priority where the process may take one
    // (a failure is ignored), and a name that shows in profilers and debuggers.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), -10);
    pthread_setname_np(pthread_self(), "vorn-audio");
    Device& d = *device;
    Output& out = *d.output_;
    int16_t* buffer = d.buffer_.data();
    bool started = false;
    bool held = false;

    while (d.running.load()) {
        // Drained before the flags are read: a wake arriving later leaves the descriptor readable,
        // so the next wait returns at once and no change is missed.
        DrainWake(d.wakeFd_);
        if (!d.running.load()) break;

        if (d.paused.load()) {
            // An output that has not started has nothing to hold. A hold that fails is tried again
            // at the next wake while still paused.
            if (started && !held) held = out.Hold(true);
            d.pauseHeld.store(true);
            WaitForWake(d.wakeFd_);
            continue;
        }
        d.pauseHeld.store(false);
        if (held) {
            if (!out.Hold(false)) break;
            held = false;
            started = false;  // Start again once refilled (a no-op where the sink kept playing state)
        }

        if (started && out.RanDry()) {
            d.underruns.fetch_add(1);
            // After an underrun the free buffers are filled again before Start is called below.
            started = false;
        }
        const int free = out.FreeBuffers();
        if (free < 0) {
            d.running.store(false);
            break;
        }
        // Testing running between buffers lets Close finish without waiting for a full refill.
        for (int i = 0; i < free && d.running.load(); ++i) {
            d.Render(buffer, BufferFrames);
            if (!out.Write(buffer)) {
                d.running.store(false);
                break;
            }
            // Counted only once the output has accepted the buffer; ReadyLoop measures loop
            // progress by it.
            d.buffersWritten.fetch_add(1);
        }
        // Starts only after the fill above, so there is sound queued; a pause that arrived
        // meanwhile puts the start off.
        if (!started && d.running.load() && !d.paused.load()) {
            if (!out.Start()) {
                d.running.store(false);
                break;
            }
            started = true;
        }
        if (d.running.load() && !out.Wait(d.wakeFd_)) d.running.store(false);
    }
}

}  // namespace Vorn::Audio
