#pragma once
// The boot-intro video player; the decoder and playback come with the video work.
namespace Veyl {

class VideoPlayer {
public:
    bool Playing() const { return false; }
    void Close() {}
};

}  // namespace Veyl
