#pragma once
// Full-screen MPEG-1 playback for the boot intro: the stream decodes into three single-channel
// textures drawn through a YCbCr program, and the soundtrack goes to an engine sound device of
// its own. The session advances `stream` each frame; the player never advances itself.
#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "Engine/Audio/Device.h"
#include "Games/Veyl/Video/Mpeg1Stream.h"

namespace Veyl {

class VideoPlayer {
public:
    VideoPlayer() = default;
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Throws std::runtime_error when a shader does not compile; false with `error` set otherwise.
    bool Open(const std::wstring& path, bool audio, float volume);
    void Close();
    bool Seek(double seconds);
    void Draw(int x, int y, int w, int h, float alpha);

    bool Playing() const { return stream != nullptr; }

    std::string error;
    std::string bytes;
    std::unique_ptr<Vorn::Video::Mpeg1Stream> stream;
    std::unique_ptr<Vorn::Audio::Device> audio;
    GLuint program = 0, vao = 0, textures[3] = {0, 0, 0};
    GLint uvMaxLoc = -1, alphaLoc = -1;
    int width = 0, height = 0;
    int texWidth[3] = {0, 0, 0}, texHeight[3] = {0, 0, 0};
    double frame_rate = 0, duration = -1, time = 0;
    bool frame_ready = false, ended = false;
    // Sound wanted, but no audio stream known yet at `Open`; the device opens at its first block.
    bool soundPending = false;
    float soundVolume = 1.0f;
    // The stream time up to which sound has been written to the ring (-1 after a seek: the clock's).
    double soundEnd = 0;

private:
    static void OnPicture(Vorn::Video::Mpeg1Stream*, const Vorn::Video::Mpeg1Frame* frame, void* user);
    static void OnSound(Vorn::Video::Mpeg1Stream*, const Vorn::Video::Mpeg1Samples* samples, void* user);
    void Upload(const Vorn::Video::Mpeg1Frame& frame);
    void OpenSound(float volume);
    void EnableSound();
    bool BuildProgram();
};

}  // namespace Veyl
