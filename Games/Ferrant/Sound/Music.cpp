/*
 * Plays one current song frame by frame at a varying rate, with the sound it leaves behind fading
 * out as tails. A worker thread decodes songs and publishes each through its state: 0 waiting, 1
 * ready, -1 unusable. A cue stays in pending_ until its song is decoded, ApplyCue turns it into
 * armed_, and Advance makes the switch when the position or delay is reached. Update renders ahead
 * into the device's ring, or renders into nothing so the song's clock still runs. Positions count
 * song frames, and history_ relates rendered frames to what is being heard.
 */
#include "Games/Ferrant/Sound/Music.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Audio/Device.h"
#include "Engine/Audio/Vorbis.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Lifecycle.h"

namespace fs = std::filesystem;

namespace Ferrant {

namespace {

constexpr double kRatePole = 0.000906618;  // 1 - exp(-1 / 1102.5): a rate change settles in about 25 ms
// Steps per frame of the hold level: 3000 frames down, about 68 ms at 44.1 kHz, and 600 up, about
// 14 ms.
constexpr double kHoldDown = 1.0 / 3000.0, kHoldUp = 1.0 / 600.0;
// Fade lengths in frames, at 44.1 kHz about 10 ms for a cut or jump, 82 ms for a switch at the end
// and 372 ms for a loop.
constexpr double kCutFade = 420, kEndFade = 3600, kLoopFade = 16384;
// NowPlaying looks back by the ring's content plus the latency, about 0.5 s each at most; this
// keeps roughly 1.4 s.
constexpr double kHistoryKeep = 16384 + 44100;
constexpr size_t kMaxTails = 6;
constexpr double kRingSeconds = 0.5;
constexpr double kAheadSeconds = 0.1;  // how far the frame step keeps deck 0 filled
// Far beyond any song, yet exact in a double and safe to turn into a frame count.
constexpr double kFarFrames = 1e15;

// floor() for the sample index without a library call on baseline x86-64.
inline double FloorIndex(double x) {
    // Values outside the range, and NaN, come back unchanged because casting them to int64_t would
    // be undefined. The cast cuts towards zero, so negative fractions need a step down: -1.5
    // becomes -1, then -2.
    if (!(x > -9e15 && x < 9e15)) return x;
    const double t = double(int64_t(x));
    return t > x ? t - 1 : t;
}

double FiniteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Text beyond 511 characters is cut off.
std::string Format(const char* format, auto... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

const char* ModeWords(int mode) {
    switch (mode) {
        case Music::OnBeat: return "on the beat";
        case Music::AtEnd: return "at the end";
        case Music::In: return "in";
        default: return "now";
    }
}

// An offline device is fed too, although it is not running.
bool Feedable(const Vorn::Audio::Device* device) {
    return device && (device->running.load() || device->offline);
}

}  // namespace

// 2646000 is 44100 * 60, so 120 bpm gives 22050 frames a beat. Both limits are excluded, and NaN
// fails the test as well.
std::optional<double> FramesPerBeat(double bpm) {
    if (!(bpm > 20 && bpm < 400)) return std::nullopt;
    return 2646000.0 / bpm;
}

// Fills frames with interleaved left and right samples. The reason is written only for Damaged;
// the other failures are told by the result alone.
DecodeResult DecodeSong(const std::string& bytes, std::vector<int16_t>& frames, std::string* reason) {
    frames.clear();
    if (bytes.empty()) return DecodeResult::NotRead;
    int channels = 0;
    long rate = 0;
    std::string error;
    if (!Vorn::Audio::DecodeVorbisStereo16(bytes, frames, channels, rate, error)) {
        if (reason) *reason = error;
        return DecodeResult::Damaged;
    }
    // Playback takes one song frame per output frame at rate 1 and does no resampling, so a 48 kHz
    // song would sound slow and low.
    if (rate != 44100 || channels < 1 || channels > 2) {
        frames.clear();
        return DecodeResult::WrongFormat;
    }
    if (frames.empty()) {
        if (reason) *reason = "the song holds no sound";
        return DecodeResult::Damaged;
    }
    return DecodeResult::Ok;
}

Music::Music() = default;

// The worker holds raw Song pointers, so it must be joined before songs_ goes away. It sees stop_
// between songs, which means a decode under way is finished first.
Music::~Music() {
    SaveRecording();
    {
        std::lock_guard lock(queueMutex_);
        stop_ = true;
    }
    if (worker_.joinable()) worker_.join();
}

// --- Songs and the decode worker ---

void Music::Add(const fs::path& audioFolder, const std::string& name, const std::string& file, double beats,
                double offset, bool loops, std::optional<double> loopBeat, std::optional<double> bpm) {
    // A ".." part is refused wherever it stands, even in a path that would end up inside the
    // folder again.
    const fs::path relative(file);
    bool inside = !file.empty() && !relative.has_root_path();
    for (const fs::path& part : relative)
        if (part == "..") inside = false;
    if (!inside) throw std::invalid_argument("snd.music_add: '" + file + "' is not a file under Audio");
    if (!std::isfinite(beats) || beats <= 0)
        throw std::invalid_argument("snd.music_add: the song '" + name + "' needs a number of beats above 0");

    const fs::path path = Vorn::Package::AssetPath(audioFolder / relative).lexically_normal();
    // The loop start is kept at least one beat before the end where the song has that much: 64
    // beats with a loopBeat of 64 loop from 63.
    const double from = std::clamp(FiniteOr(loopBeat.value_or(0), 0), 0.0, std::max(beats - 1, 0.0));
    const double own = bpm ? FramesPerBeat(*bpm).value_or(0) : 0;
    const double start = std::clamp(FiniteOr(offset, 0), -kFarFrames, kFarFrames);
    // Adding a known name again with the same path updates its numbers without another decode.
    // With another path the first song stays as it was.
    for (const std::unique_ptr<Song>& song : songs_) {
        if (song->name != name) continue;
        if (song->path == path) {
            song->beats = beats;
            song->offset = start;
            song->loops = loops;
            song->loopBeat = from;
            song->ownFramesPerBeat = own;
        }
        return;
    }
    auto song = std::make_unique<Song>();
    song->name = name;
    song->path = path;
    song->beats = beats;
    song->offset = start;
    song->loops = loops;
    song->loopBeat = from;
    song->ownFramesPerBeat = own;
    // The pointer stays valid as songs_ grows, since the vector moves only the unique_ptrs.
    Song* queued = song.get();
    songs_.push_back(std::move(song));
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(queued);
    }
    StartWorker();
}

// At most one worker runs at a time; the exchange lets just the caller that finds the flag false
// start one.
void Music::StartWorker() {
    if (workerRunning_.exchange(true)) return;
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (worker_.joinable()) worker_.join();  // an earlier worker that found its queue empty
    worker_ = std::thread(&Music::Worker, this);
}

void Music::Worker() {
    for (;;) {
        Song* song = nullptr;
        {
            std::lock_guard lock(queueMutex_);
            // The flag is cleared under the same lock as the empty check. Add queues its song
            // under that lock before it reads the flag, so either this worker still sees the song
            // or Add starts a new worker.
            if (stop_ || queue_.empty()) {
                workerRunning_ = false;
                return;
            }
            song = queue_.front();
            queue_.pop_front();
        }
        std::string bytes;
        const bool read = Vorn::Package::ReadFile(song->path, bytes);
        std::string reason;
        const DecodeResult result = read ? DecodeSong(bytes, song->samples, &reason) : DecodeResult::NotRead;
        const std::string where = "cannot use music " + song->path.string();
        if (result == DecodeResult::Ok) song->frames = int64_t(song->samples.size() / 2);
        else if (result == DecodeResult::Damaged) song->problem = where + ": " + reason;
        else song->problem = where + (result == DecodeResult::NotRead ? " (not read)" : " (it must be 44.1 kHz, one or two channels)");
        if (result != DecodeResult::Ok) std::fprintf(stderr, "FERRANT: %s\n", song->problem.c_str());
        {
            std::lock_guard lock(queueMutex_);
            // The release store publishes samples, frames and problem, which were written without
            // a lock; readers load the state with acquire first. Holding the mutex keeps
            // WaitForDecoding from missing the change between its check and its sleep.
            song->state.store(result == DecodeResult::Ok ? 1 : -1, std::memory_order_release);
        }
        decoded_.notify_all();
    }
}

// A song that failed counts as finished, so a damaged file does not block this for ever.
void Music::WaitForDecoding() const {
    std::unique_lock lock(queueMutex_);
    decoded_.wait(lock, [&] {
        return std::none_of(songs_.begin(), songs_.end(), [](const auto& s) { return s->state.load() == 0; });
    });
}

const Song* Music::FindSong(const std::string& name) const {
    for (const std::unique_ptr<Song>& song : songs_)
        if (song->name == name) return song.get();
    return nullptr;
}

// With a name, true only for a song that can be played; an unknown name is false. Without one,
// true once nothing is waiting, even if songs failed or none were added.
bool Music::Ready(const std::optional<std::string>& name) const {
    if (name) {
        const Song* song = FindSong(*name);
        return song && song->state.load(std::memory_order_acquire) == 1;
    }
    return std::none_of(songs_.begin(), songs_.end(), [](const auto& s) { return s->state.load() == 0; });
}

std::string Music::Problems() const {
    std::string out;
    for (const std::unique_ptr<Song>& song : songs_) {
        if (song->state.load(std::memory_order_acquire) != -1) continue;
        if (!out.empty()) out += "; ";
        out += song->problem;
    }
    return out;
}

// --- Positions ---

double Music::LengthOf(const Song& song) const { return song.beats * song.FramesPerBeatWith(sharedFramesPerBeat_); }

double Music::LoopStartOf(const Song& song) const {
    return song.loopBeat * song.FramesPerBeatWith(sharedFramesPerBeat_);
}

// Brings a position past the end back into the loop: with length 100 and loop start 20, 250
// becomes 20 + fmod(230, 80) = 90. A song that does not loop, or whose loop is under one frame,
// gives its length.
double Music::Place(const Song& song, double position) const {
    const double length = LengthOf(song);
    if (position < length) return position;
    const double loopStart = LoopStartOf(song);
    if (song.loops && length - loopStart >= 1) return loopStart + std::fmod(position - loopStart, length - loopStart);
    return length;
}

double Music::CurrentBeat() const {
    return current_ ? position_ / current_->FramesPerBeatWith(sharedFramesPerBeat_) : 0;
}

// The armed song comes first, as a pending one may still be decoding.
std::string Music::NextSongName() const {
    if (armed_) return armed_->next->name;
    if (pending_) return pending_->song->name;
    return {};
}

double Music::Latency() const {
    return device_ ? latency_ + double(device_->MusicBuffered(0)) / kMusicRate : 0;
}

// Works out which frame is at the listener's ear by taking the ring's content and the latency off
// the rendered count, finds the last segment begun by then, and runs on from its position at its
// rate.
Music::NowInfo Music::NowPlaying() const {
    NowInfo now;
    now.playing = current_ ? current_->name : "";
    now.next = NextSongName();
    now.latency = Latency();
    now.rate = rate_;
    double heard = double(rendered_);
    if (device_) heard -= double(device_->MusicBuffered(0)) + latency_ * kMusicRate;
    const Segment* at = nullptr;
    for (const Segment& segment : history_)
        if (double(segment.start) <= heard) at = &segment;
    if (at && at->song) {
        const double spb = at->song->FramesPerBeatWith(sharedFramesPerBeat_);
        now.heard = at->song->name;
        now.heardBeat = Place(*at->song, at->position + (heard - double(at->start)) * at->rate) / spb;
    }
    return now;
}

// --- Events and the recording ---

void Music::Log(const std::string& text) {
    // The time stamp counts recorded frames, so a line in the log matches the same moment in the
    // recording.
    if (!recording_) return;
    lines_.push_back(Format("%9.3f  ", double(RecordedFrames()) / kMusicRate) + text);
}

void Music::Note(const std::string& text) { Log(text); }

void Music::StartRecording(const std::string& path) {
    if (recording_) return;
    recording_ = true;
    recordPath_ = path;
    recorded_.reserve(17640000);  // 200 s of stereo
}

// Writes the samples as a WAV file and the events as a text file beside it. False means that there
// was nothing to save or that a write failed.
bool Music::SaveRecording() {
    if (!recording_ || recorded_.empty()) return false;
    const uint32_t data = uint32_t(recorded_.size() * 2);
    std::string wav;
    wav.reserve(44 + data);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        wav.push_back(char(v & 0xff));
        wav.push_back(char(v >> 8));
    };
    wav += "RIFF";
    // The RIFF size leaves out its own 8 bytes: 44 header bytes - 8 = 36, plus the samples.
    u32(data + 36);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    // Bytes per second: 44100 frames of two 2-byte samples.
    u32(176400);
    u16(4);
    u16(16);
    wav += "data";
    u32(data);
    for (int16_t s : recorded_) u16(uint16_t(s));
    std::string log;
    for (const std::string& line : lines_) log += line + "\n";
    // Emptied before the writes, so a failed save does not keep the samples for another try.
    recorded_.clear();
    lines_.clear();
    saveFailure_ = {};
    // Each file keeps its own reason; the log goes only beside the recording it tells of.
    const auto write = [this](const std::string& what, const std::string& path, const std::string& bytes) {
        const Vorn::Lifecycle::Doing doing("writing the " + what + " to " + path);
        const Vorn::Util::AtomicResult written = Vorn::Util::WriteNamedOutputFile(path, bytes);
        if (written.Ok()) return true;
        std::fprintf(stderr, "FERRANT: cannot save the %s %s: %s\n", what.c_str(), path.c_str(), written.message.c_str());
        saveFailure_ = {path, written.code, written.message};
        return false;
    };
    return write("music recording", recordPath_, wav) && write("music recording's log", recordPath_ + ".txt", log);
}

// --- What the scripts ask ---

void Music::SetTempo(double bpm, std::optional<double> latency) {
    // A tempo out of range leaves the old one. position_ counts frames, so a new tempo changes
    // beats and lengths but does not move the song.
    if (auto spb = FramesPerBeat(bpm)) sharedFramesPerBeat_ = *spb;
    if (latency && std::isfinite(*latency)) latency_ = std::clamp(*latency, -0.25, 0.5);
}

// True also for a song still being decoded; its cue waits and starts later. A newer cue replaces a
// pending one, and an unknown mode word means now.
bool Music::Cue(const std::string& name, const std::string& modeText, double x, double fromBeat) {
    Song* song = nullptr;
    for (const std::unique_ptr<Song>& s : songs_)
        if (s->name == name) {
            song = s.get();
            break;
        }
    if (!song || song->state.load(std::memory_order_acquire) == -1) return false;
    const int mode = modeText == "beat" ? OnBeat : modeText == "end" ? AtEnd : modeText == "in" ? In : Now;
    x = std::clamp(FiniteOr(x, 1), -kFarFrames, kFarFrames);
    fromBeat = std::clamp(FiniteOr(fromBeat, 0), 0.0, kFarFrames);
    pending_ = PendingCue{song, mode, x, fromBeat};
    Log(Format("asked for %s %s %.2f from beat %.2f (playing %s at beat %.2f)", name.c_str(), ModeWords(mode), x,
               fromBeat, current_ ? current_->name.c_str() : "-", CurrentBeat()));
    ApplyCue();
    return true;
}

void Music::ApplyCue() {
    if (!pending_) return;
    Song* song = pending_->song;
    const int state = song->state.load(std::memory_order_acquire);
    // Still decoding: the cue stays pending, and Advance tries again on each frame.
    if (state == 0) return;
    const PendingCue cue = *pending_;
    pending_.reset();
    if (state < 0) return;

    Armed armed;
    armed.next = song;
    armed.start = Place(*song, std::min(cue.fromBeat * song->FramesPerBeatWith(sharedFramesPerBeat_), kFarFrames));
    // Takes off the delay before rendered sound is heard, so the time holds for the listener: 2 s
    // with a latency of 0.12 s leaves 1.88 s.
    const double seconds = std::max(cue.x - Latency(), 0.0);
    if (current_) {
        const double length = LengthOf(*current_);
        const double p = position_;
        double at = p;
        if (cue.mode == OnBeat) {
            const double grid = std::max(cue.x, 0.25) * current_->FramesPerBeatWith(sharedFramesPerBeat_);
            // The + 1 sends a position already on the grid to the next line: with a grid of 88200
            // and p = 88200, ceil(88201 / 88200) is 2, so the switch is at 176400. It never goes
            // past the song's end.
            at = std::min(std::ceil((p + 1) / grid) * grid, length);
        } else if (cue.mode == AtEnd) {
            at = length;
        } else if (cue.mode == In) {
            // Seconds become song frames through the rate, because position_ moves by rate_ per
            // output frame. The floor of 0.05 keeps the switch ahead of p when the song has almost
            // stopped.
            at = p + std::min(seconds * kMusicRate * std::max(rate_, 0.05), kFarFrames);
        }
        armed.switchAt = at;
        armed.atEnd = at >= length - 0.5;
    } else if (cue.mode == In) {
        // With no song there is no position to wait for, so the delay counts output frames.
        armed.delay = std::min(seconds * kMusicRate, kFarFrames);
    }
    armed_ = armed;
}

void Music::Stop(double fadeSeconds) {
    const double fade = std::clamp(FiniteOr(fadeSeconds, 0.05) * kMusicRate, 64.0, kFarFrames);
    Log("stop");
    pending_.reset();
    armed_.reset();
    if (!current_) return;
    // The tail copies the position, so it must be made before current_ is cleared. The segment
    // marked afterwards has no song, which lets NowPlaying report silence once it is heard.
    FadeTail(current_, position_, fade, false);
    current_ = nullptr;
    MarkSegment();
}

void Music::Jump(double beat) {
    if (!current_ || !std::isfinite(beat)) return;
    const double spb = current_->FramesPerBeatWith(sharedFramesPerBeat_);
    Log(Format("jump in %s from beat %.2f to %.2f", current_->name.c_str(), CurrentBeat(), beat));
    // The old place fades out as a tail while the new one fades in over the same 420 frames, which
    // avoids a click. The tail needs the old position_, so it comes first.
    FadeTail(current_, position_, kCutFade, false);
    position_ = Place(*current_, std::min(std::max(beat, 0.0) * spb, kFarFrames));
    fadeIn_ = fadeInLength_ = kCutFade;
    MarkSegment();
}

void Music::Hold(bool on) {
    if (on == hold_) return;
    hold_ = on;
    Log(on ? "hold" : "go on");
    // The ring still holds sound rendered before the hold, so the deck is turned down too;
    // holdLevel_ alone would act only on frames rendered from now on.
    if (device_) device_->SetMusicDeck(0, on ? 0.0f : float(gain_), on ? 0.012f : 0.04f);
}

void Music::SetRate(double rate) {
    // Sets only the target; Advance glides rate_ towards it. A value that is not finite means
    // normal speed.
    targetRate_ = std::isfinite(rate) ? std::clamp(rate, 0.0, 3.0) : 1.0;
    // Small steps of a glide are not logged until they add up to 0.02.
    if (recording_ && std::abs(targetRate_ - loggedRate_) >= 0.02) {
        Log(Format("speed %.3f", targetRate_));
        loggedRate_ = targetRate_;
    }
}

void Music::SetGain(double gain, std::optional<double> time) {
    if (std::isfinite(gain)) gain_ = std::clamp(gain, 0.0, 2.0);
    gainTime_ = std::clamp(FiniteOr(time.value_or(0.3), 0.3), 0.005, 10.0);
    // The share of the remaining distance recordGain_ covers per frame, so the recording follows
    // the deck's fade. During a hold the deck is left silent, and Hold passes it the new gain on
    // release.
    gainPole_ = 1.0 - std::exp(-1.0 / (gainTime_ * kMusicRate));
    if (device_ && !hold_) device_->SetMusicDeck(0, float(gain_), float(gainTime_));
}

// --- The mix ---

void Music::FadeTail(const Song* song, double position, double fade, bool ringOut) {
    // Rounds to the nearest sample, as Advance does.
    const double index = std::floor(position + song->offset + 0.5);
    const double remaining = double(song->frames) - std::max(index, 0.0);
    if (remaining < 2) return;
    // Shortens the fade to end before the samples do: with 100 frames remaining, 420 becomes 98. A
    // tail that rings out keeps full gain to the song's last sample instead.
    if (!ringOut) fade = std::min(std::max(fade, 1.0), std::max(remaining - 2, 1.0));
    // At six tails the oldest, usually the most faded, makes room.
    if (tails_.size() >= kMaxTails) tails_.erase(tails_.begin());
    tails_.push_back(Tail{song, position, fade, fade, 1.0 / std::max(fade, 1.0), ringOut, song->samples.data(),
                          double(song->frames), song->offset + 0.5});
}

void Music::MarkSegment() {
    const bool silent = hold_ && holdLevel_ <= 0;
    // The rate is 0 in a complete hold, since positions stand still there while rendered_ goes on
    // counting.
    history_.push_back(Segment{rendered_, current_, position_, silent ? 0.0 : rate_});
    while (history_.size() > 2 && double(history_[1].start) < double(rendered_) - kHistoryKeep) history_.pop_front();
}

void Music::SwitchToNext() {
    // Copied because the reset destroys the armed cue, whose fields are still needed below.
    const Armed armed = *armed_;
    armed_.reset();
    Log(Format("%s from beat %.2f (%s %s at beat %.2f)", armed.next->name.c_str(),
               armed.start / armed.next->FramesPerBeatWith(sharedFramesPerBeat_),
               current_ ? current_->name.c_str() : "nothing", armed.atEnd ? "ended" : "cut", CurrentBeat()));
    if (current_) FadeTail(current_, position_, armed.atEnd ? kEndFade : kCutFade, false);
    current_ = armed.next;
    position_ = armed.start;
    // No fade-in: the new song starts at full level, so its first beat keeps its attack. The old
    // one fades beneath it, longer when it had reached its end.
    fadeIn_ = 0;
    MarkSegment();
}

// Makes one output frame: glides the rate and levels, carries out cues, handles the song's end,
// then mixes the song and its tails. Cues come before the end check so that a switch armed for the
// end wins over another loop.
void Music::Advance(float& outLeft, float& outRight) {
    rate_ += (targetRate_ - rate_) * kRatePole;
    recordGain_ += (gain_ - recordGain_) * gainPole_;
    const bool wasSilent = hold_ && holdLevel_ <= 0;
    holdLevel_ = hold_ ? std::max(0.0, holdLevel_ - kHoldDown) : std::min(1.0, holdLevel_ + kHoldUp);
    const bool frozen = hold_ && holdLevel_ <= 0;
    // NowPlaying assumes one rate per segment, so a new one starts when the hold begins or ends
    // its silence, or once the rate has drifted by more than 0.005.
    if (frozen != wasSilent || (!frozen && !history_.empty() && std::abs(history_.back().rate - rate_) > 0.005))
        MarkSegment();

    if (pending_) ApplyCue();
    if (armed_) {
        if (!current_) {
            if (armed_->delay <= 0) SwitchToNext();
            else if (!frozen) armed_->delay -= 1;
        } else if (position_ >= armed_->switchAt) {
            SwitchToNext();
        }
    }
    if (current_) {
        const double length = LengthOf(*current_);
        if (position_ >= length) {
            const double loopStart = LoopStartOf(*current_);
            if (current_->loops && length - loopStart >= 1) {
                Log(current_->name + " goes round");
                FadeTail(current_, position_, kLoopFade, false);
                // Subtracting the loop's length keeps the fraction by which the song overshot, so
                // the beat does not slip.
                position_ -= length - loopStart;
                if (position_ >= length) position_ = Place(*current_, position_);
                // A switch beyond the end moves back with the position: with length 100, loop
                // start 20 and a switch at 130, it lies at 50 after one round.
                if (armed_) armed_->switchAt -= length - loopStart;
                fadeIn_ = fadeInLength_ = kLoopFade;
                MarkSegment();
            } else {
                Log(current_->name + " ended, nothing after it");
                // The samples may go on after the last counted beat, so the rest rings out at full
                // gain.
                FadeTail(current_, position_, 0, true);
                current_ = nullptr;
                MarkSegment();
            }
        }
    }

    double left = 0, right = 0;
    if (current_) {
        const double index = FloorIndex(position_ + current_->offset + 0.5);
        if (index >= double(current_->frames)) {
            current_ = nullptr;  // past the last sample
            MarkSegment();
        } else {
            // A negative offset can give an index below 0; the first sample is then held until the
            // index reaches it.
            const size_t at = size_t(std::max(index, 0.0)) * 2;
            // Rises in a line from 0 as the tail falls in a line from 1, so the two add up to 1
            // when both have the same length.
            const double gain = fadeIn_ > 0 ? 1 - fadeIn_ / fadeInLength_ : 1;
            left += current_->samples[at] * gain;
            right += current_->samples[at + 1] * gain;
            // In a complete hold neither the song nor its tails move, so both go on from the same
            // place after release.
            if (!frozen) {
                fadeIn_ = std::max(0.0, fadeIn_ - 1);
                position_ += rate_;
            }
        }
    }
    for (size_t i = 0; i < tails_.size();) {
        Tail& tail = tails_[i];
        const double index = FloorIndex(tail.position + tail.shift);
        // Erasing brings the next tail to index i, so i must not advance here.
        if (index >= tail.end || (!tail.ringOut && tail.left <= 0)) {
            tails_.erase(tails_.begin() + std::ptrdiff_t(i));
            continue;
        }
        const size_t at = size_t(std::max(index, 0.0)) * 2;
        const double gain = tail.ringOut ? 1 : tail.left * tail.invFade;
        left += tail.data[at] * gain;
        right += tail.data[at + 1] * gain;
        if (!frozen) {
            tail.position += rate_;
            tail.left -= 1;
        }
        ++i;
    }
    // Slow playback fades to silence: nothing at a rate of 0.05 or below, half at 0.15, full from
    // 0.25. The last factor turns 16-bit samples into -1..1.
    const double scale = std::clamp((rate_ - 0.05) * 5.0, 0.0, 1.0) * holdLevel_ * (1.0 / 32768.0);
    outLeft = float(left * scale);
    outRight = float(right * scale);
}

void Music::Render(float* out, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        float left = 0, right = 0;
        Advance(left, right);
        // A null out still moves the song and fills the recording. The gain is not in these
        // samples because the deck applies it, so the recording multiplies its own.
        if (out) {
            out[i * 2] = left;
            out[i * 2 + 1] = right;
        }
        if (recording_) {
            const double g = recordGain_ * 2;
            // Clamped before the cast, since a louder sum would not fit 16 bits.
            recorded_.push_back(int16_t(std::lround(std::clamp(double(left) * g, -1.0, 1.0) * 32767.0)));
            recorded_.push_back(int16_t(std::lround(std::clamp(double(right) * g, -1.0, 1.0) * 32767.0)));
        }
        ++rendered_;
    }
}

void Music::Detach() {
    // Both are forgotten, so the next Update opens the ring again even if it is handed the same
    // pointer.
    device_ = nullptr;
    seenDevice_ = nullptr;
}

void Music::Update(double dt, Vorn::Audio::Device* device) {
    // Also true while no ring is open and the device can be fed, so a failed opening is tried
    // again on the next call.
    if (device != seenDevice_ || (device_ == nullptr && Feedable(device))) {
        seenDevice_ = device;
        device_ = nullptr;
        if (Feedable(device) && device->OpenMusicRing(0, kRingSeconds)) {
            device_ = device;
            device->SetMusicDeck(0, hold_ ? 0.0f : float(gain_), float(gainTime_));
        }
    }
    if (device_ && Feedable(device_)) {
        const int64_t ahead = int64_t(kAheadSeconds * kMusicRate);
        // Tops the ring up to 0.1 s: at 44.1 kHz that is 4410 frames, so with 3000 buffered 1410
        // are rendered. The device's use of the ring sets the pace here, not dt.
        const int64_t want = ahead - int64_t(device_->MusicBuffered(0));
        if (want <= 0) return;
        scratch_.resize(size_t(want) * 2);
        Render(scratch_.data(), want);
        device_->WriteMusic(0, scratch_.data(), int(want));
        return;
    }
    // Without a device, dt drives the clock. The fraction is carried over: at 44.1 kHz a step of
    // 1/144 s is 306.25 frames, and every fourth step renders one more.
    carry_ += std::clamp(FiniteOr(dt, 0), 0.0, 1.0) * kMusicRate;
    const double whole = std::floor(carry_);
    carry_ -= whole;
    Render(nullptr, int64_t(whole));
}

// Moves the music by dt alone and writes to no device; one call covers at most 0.25 s.
void Music::Step(double dt) {
    carry_ += std::clamp(FiniteOr(dt, 0), 0.0, 0.25) * kMusicRate;
    const double whole = std::floor(carry_);
    carry_ -= whole;
    Render(nullptr, int64_t(whole));
}

}  // namespace Ferrant
