#pragma once
// Plays an MPEG-1 system stream: feeds the video and audio decoders from the demultiplexer, hands out
// the pictures and sound blocks that fall due, seeks and ends.
#include <memory>
#include <vector>

#include "Games/Veyl/Video/Mpeg1Audio.h"
#include "Games/Veyl/Video/Mpeg1Demux.h"
#include "Games/Veyl/Video/Mpeg1Video.h"

namespace Vorn::Video {

class Mpeg1Stream {
 public:
  using PictureCallback = void (*)(Mpeg1Stream* stream, const Mpeg1Frame* frame, void* user);
  using SoundCallback = void (*)(Mpeg1Stream* stream, const Mpeg1Samples* samples, void* user);

  explicit Mpeg1Stream(std::unique_ptr<Mpeg1Demux> demux);
  // Over bytes the caller keeps alive for the stream's life.
  static std::unique_ptr<Mpeg1Stream> FromMemory(const uint8_t* bytes, size_t size);

  bool InitDecoders();
  void Decode(double seconds);
  bool Seek(double seconds);
  const Mpeg1Frame* DecodeVideo();
  void SetAudioEnabled(bool enabled);
  void SetVideoEnabled(bool enabled);

  void SetPictureCallback(PictureCallback callback, void* user) {
    picture_callback_ = callback;
    picture_user_ = user;
  }
  void SetSoundCallback(SoundCallback callback, void* user) {
    sound_callback_ = callback;
    sound_user_ = user;
  }
  Mpeg1VideoDecoder* Video() { return video_.get(); }
  Mpeg1AudioDecoder* Audio() { return audio_.get(); }
  Mpeg1Demux& Demux() { return *demux; }

  std::unique_ptr<Mpeg1Demux> demux;
  double time = 0;
  bool has_ended = false;
  bool has_decoders = false;
  bool video_enabled = true;
  int video_packet_type = 0;
  bool audio_enabled = true;
  int audio_stream_index = 0;
  int audio_packet_type = 0;
  double audio_lead_time = 0;

 private:
  static void LoadVideo(Mpeg1Buffer* buffer, void* user);
  static void LoadAudio(Mpeg1Buffer* buffer, void* user);
  static void LoadSearch(Mpeg1Buffer* buffer, void* user);
  void ReadPackets(int wanted);
  // The time a packet's stamp gives on the stream's time line, or none.
  double StampOf(const Mpeg1Packet& p);
  bool AudioTakesPart() const { return sound_callback_ && audio_packet_type != 0 && audio_; }
  void OpenVideo(const Mpeg1Packet* first);
  void OpenAudio(const Mpeg1Packet* first);
  void OpenAnnounced();
  void End();
  void DropRefusedVideo();

  // The decoders' buffers, known before the decoders finish construction (they read at once).
  Mpeg1Buffer* video_buffer_ = nullptr;
  Mpeg1Buffer* audio_buffer_ = nullptr;
  std::unique_ptr<Mpeg1VideoDecoder> video_;
  // A picture decoded before its time (its stamp put it later than the count did), held until then.
  const Mpeg1Frame* held_ = nullptr;
  // Sound packets read past while the pictures were read on (a seek decodes its pictures from a
  // reading of its own); they go to the sound decoder before any read after them.
  struct Queued {
    const uint8_t* data;
    size_t length;
    double stamp;
  };
  std::vector<Queued> queued_audio_;
  size_t queued_next_ = 0;
  bool HasQueuedAudio() const { return queued_next_ < queued_audio_.size(); }
  // A seek's own reading, with the sound it passed.
  struct Search {
    Mpeg1Stream* stream;
    std::unique_ptr<Mpeg1Demux> demux;
    std::vector<Queued> audio;
  };
  std::unique_ptr<Mpeg1AudioDecoder> audio_;
  PictureCallback picture_callback_ = nullptr;
  void* picture_user_ = nullptr;
  SoundCallback sound_callback_ = nullptr;
  void* sound_user_ = nullptr;
};

}  // namespace Vorn::Video
