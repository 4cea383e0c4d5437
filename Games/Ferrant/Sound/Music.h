#pragma once
// Ferrant::Music: the game's songs, played sample-accurately against a beat clock so the scripts
// can change songs now, on a beat, at a song's end or after a delay, jump inside a song, loop it
// from a chosen beat and let the previous song ring out.
//
//   Song             one added name and file, decoded whole into memory by the worker thread
//   DecodeSong       Ogg Vorbis bytes to 16-bit stereo frames (44.1 kHz, one or two channels)
//   Music            the engine: song list, decode worker, cue and switch, tails, hold, rate,
//                    the heard-position history and the recording
//
// Songs decode on the worker, which touches neither GL nor Lua; everything else runs on the main
// thread. The mixed frames reach the audio thread only through the device's deck-0 ring.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Vorn::Audio { class Device; }

namespace Ferrant {

inline constexpr double kMusicRate = 44100.0;
inline constexpr double kDefaultFramesPerBeat = 15564.70588235294;  // 170 beats a minute

// Frames per beat for a bpm strictly between 20 and 400, else nothing.
std::optional<double> FramesPerBeat(double bpm);

enum class DecodeResult { Ok, NotRead, WrongFormat, Damaged };
// Decodes a whole Ogg Vorbis file into interleaved 16-bit stereo (a mono file fills both sides);
// reason says what is wrong with a damaged one.
DecodeResult DecodeSong(const std::string& bytes, std::vector<int16_t>& frames, std::string* reason = nullptr);

struct Song {
    std::string name;
    std::filesystem::path path;
    double beats = 1;
    double offset = 0;  // frames added to the play position when reading (skips a lead-in)
    bool loops = false;
    double loopBeat = 0;
    double ownFramesPerBeat = 0;  // 0: the shared tempo
    std::vector<int16_t> samples;  // interleaved stereo, written by the worker before state turns 1
    int64_t frames = 0;
    std::atomic<int> state{0};  // 0 waiting, 1 ready, -1 failed
    std::string problem;

    double FramesPerBeatWith(double shared) const { return ownFramesPerBeat > 0 ? ownFramesPerBeat : shared; }
};

class Music {
public:
    enum Mode { Now = 0, OnBeat = 1, AtEnd = 2, In = 3 };

    Music();
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // --- What the snd.music_* entries call ---
    // Throws std::invalid_argument when the file leaves the Audio folder or the beats are not a
    // finite number above 0.
    void Add(const std::filesystem::path& audioFolder, const std::string& name, const std::string& file, double beats,
             double offset, bool loops, std::optional<double> loopBeat, std::optional<double> bpm);
    bool Cue(const std::string& name, const std::string& mode, double x, double fromBeat);
    void Stop(double fadeSeconds);
    void Jump(double beat);
    void SetTempo(double bpm, std::optional<double> latency);
    void Hold(bool on);
    void SetRate(double rate);
    void SetGain(double gain, std::optional<double> time);
    bool Ready(const std::optional<std::string>& name) const;
    std::string Problems() const;
    void Note(const std::string& text);
    void StartRecording(const std::string& path);
    // A file of the recording that could not be written: its path, errno and reason.
    struct RecordingFailure {
        std::string path;  // empty: nothing failed
        int code = 0;
        std::string reason;
    };
    // Writes the recording and then its ".txt" log when frames were recorded, each as every output
    // the user names is (a log without its recording is not written); a file that could not be
    // written is said on standard error with its reason and kept as the last save's failure.
    // False when nothing was written or a file could not be.
    bool SaveRecording();
    // What the last save could not write (an empty path: it wrote all, or nothing was saved yet).
    const RecordingFailure& LastSaveFailure() const { return saveFailure_; }

    struct NowInfo {
        std::string heard;
        double heardBeat = 0;
        std::string playing;
        std::string next;
        double latency = 0;
        double rate = 1;
    };
    NowInfo NowPlaying() const;

    // --- The frame step ---
    // The session's update: notices a new or vanished device (opening deck 0's ring), then keeps
    // the ring filled ahead when the device plays or renders offline, else renders dt by the clock.
    void Update(double dt, Vorn::Audio::Device* device);
    // The scripts' clock: renders 44100 x clamp(dt, 0, 0.25) frames, the fraction carried, no deck.
    void Step(double dt);
    // Forgets the device (its bank is being replaced); the next Update links the new one.
    void Detach();
    // Mixes count frames into out (interleaved stereo floats, may be null) and records them.
    void Render(float* out, int64_t count);
    // Blocks until no song waits for decoding (tests and tools).
    void WaitForDecoding() const;

    // --- Views ---
    double Latency() const;
    double FramesPerBeatShared() const { return sharedFramesPerBeat_; }
    double LatencySetting() const { return latency_; }
    double TargetRate() const { return targetRate_; }
    double SmoothedRate() const { return rate_; }
    double Gain() const { return gain_; }
    double GainTime() const { return gainTime_; }
    bool Held() const { return hold_; }
    bool Recording() const { return recording_; }
    int64_t Rendered() const { return rendered_; }
    int64_t RecordedFrames() const { return int64_t(recorded_.size() / 2); }
    const std::vector<std::string>& EventLines() const { return lines_; }
    const Song* Current() const { return current_; }
    double Position() const { return position_; }
    double CurrentBeat() const;
    std::string NextSongName() const;
    int TailCount() const { return int(tails_.size()); }
    int TailFade(int i) const { return int(tails_[size_t(i)].fade); }
    bool DeckFed() const { return device_ != nullptr; }
    const Song* FindSong(const std::string& name) const;

private:
    struct Tail {
        const Song* song;
        double position;
        double fade;
        double left;
        double invFade;
        bool ringOut;
        const int16_t* data;  // the song's samples, its frame count and read shift, at hand
        double end;
        double shift;
    };
    struct Segment {
        int64_t start;
        const Song* song;
        double position;
        double rate;
    };

    double LengthOf(const Song& song) const;
    double LoopStartOf(const Song& song) const;
    double Place(const Song& song, double position) const;  // wrapped into the loop or limited to the end
    void Log(const std::string& text);
    void ApplyCue();
    void FadeTail(const Song* song, double position, double fade, bool ringOut);
    void MarkSegment();
    void SwitchToNext();
    void Advance(float& left, float& right);
    void StartWorker();
    void Worker();

    std::vector<std::unique_ptr<Song>> songs_;
    mutable std::mutex queueMutex_;
    mutable std::condition_variable decoded_;
    std::deque<Song*> queue_;
    std::atomic<bool> workerRunning_{false};
    std::atomic<bool> stop_{false};
    std::thread worker_;

    double sharedFramesPerBeat_ = kDefaultFramesPerBeat;
    double latency_ = 0.02;
    double targetRate_ = 1, rate_ = 1, loggedRate_ = 1;
    double gain_ = 0.5, gainTime_ = 0.3, recordGain_ = 0.5;
    double gainPole_ = 7.558293e-05;  // 1 - exp(-1 / (0.3 s x 44100))
    bool hold_ = false;
    double holdLevel_ = 1;

    Song* current_ = nullptr;
    double position_ = 0;
    double fadeIn_ = 0, fadeInLength_ = 1;

    struct PendingCue {
        Song* song = nullptr;
        int mode = Now;
        double x = 1, fromBeat = 0;
    };
    std::optional<PendingCue> pending_;
    struct Armed {
        Song* next = nullptr;
        double switchAt = 0;
        double start = 0;
        double delay = 0;
        bool atEnd = false;
    };
    std::optional<Armed> armed_;

    std::vector<Tail> tails_;
    std::deque<Segment> history_;
    int64_t rendered_ = 0;
    double carry_ = 0;

    Vorn::Audio::Device* device_ = nullptr;
    Vorn::Audio::Device* seenDevice_ = nullptr;

    bool recording_ = false;
    std::string recordPath_;
    RecordingFailure saveFailure_;
    std::vector<int16_t> recorded_;
    std::vector<std::string> lines_;
    std::vector<float> scratch_;
};

}  // namespace Ferrant
