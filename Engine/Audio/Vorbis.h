#pragma once
// Vorn::Audio::VorbisStream: decodes an Ogg Vorbis file held in memory with libvorbisfile. Every
// game's music goes through it. A damaged file gives an error text, never more frames than its
// bytes can hold (one packet per byte at most, half a long block each) nor more than half an hour.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorn::Audio {

inline constexpr int64_t kMaxMusicFrames = int64_t(44100) * 60 * 30;

class VorbisStream {
public:
    VorbisStream();
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Opens bytes, which must stay alive and unchanged while the stream is open. False with
    // Error() set when they are not a readable Ogg Vorbis stream.
    bool Open(const std::string& bytes);
    void Close();
    bool IsOpen() const;

    int Channels() const { return channels_; }
    long Rate() const { return rate_; }
    // The stream's stated length when the bytes can hold it, else what they can hold; at most
    // kMaxMusicFrames. A hint: decoding may end earlier.
    int64_t Length() const { return length_; }
    // The length the stream's last granule position states, uncapped; -1 when it states none.
    int64_t StatedLength() const { return stated_; }

    // Up to `frames` interleaved stereo frames. Channels past the file's own are silent unless
    // monoToBoth copies a mono file's channel into the right one. 0 at the end or on damage
    // (then Error() says why).
    int ReadStereo(float* into, int frames, bool monoToBoth);
    // Back to the first frame; false (with Error()) when the stream cannot seek there.
    bool Rewind();
    const std::string& Error() const { return error_; }

private:
    struct File;
    std::unique_ptr<File> file_;
    int channels_ = 0;
    long rate_ = 0;
    int64_t length_ = 0;
    int64_t stated_ = -1;
    int64_t limit_ = 0;
    int64_t decoded_ = 0;
    std::string error_;
};

// Decodes a whole file into 16-bit interleaved stereo (a mono file fills both sides). False with
// error set when it cannot be opened or is damaged before its end.
bool DecodeVorbisStereo16(const std::string& bytes, std::vector<int16_t>& frames, int& channels, long& rate,
                          std::string& error);

}  // namespace Vorn::Audio
