#include "Games/Veyl/Video/Mpeg1Stream.h"

#include <cmath>

namespace Vorn::Video {

Mpeg1Stream::Mpeg1Stream(std::unique_ptr<Mpeg1Demux> d) : demux(std::move(d)) {
  video_enabled = true;
  audio_enabled = true;
  InitDecoders();
}

std::unique_ptr<Mpeg1Stream> Mpeg1Stream::FromMemory(const uint8_t* bytes, size_t size) {
  auto source = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Fixed(bytes, size));
  return std::make_unique<Mpeg1Stream>(std::make_unique<Mpeg1Demux>(std::move(source)));
}

void Mpeg1Stream::LoadVideo(Mpeg1Buffer*, void* user) {
  auto* s = static_cast<Mpeg1Stream*>(user);
  s->ReadPackets(s->video_packet_type);
}

void Mpeg1Stream::LoadAudio(Mpeg1Buffer* buffer, void* user) {
  auto* s = static_cast<Mpeg1Stream*>(user);
  if (s->HasQueuedAudio()) {
    const Queued q = s->queued_audio_[s->queued_next_++];
    if (!s->HasQueuedAudio()) {
      s->queued_audio_.clear();
      s->queued_next_ = 0;
    }
    buffer->Write(q.data, q.length, q.stamp);
    return;
  }
  s->ReadPackets(s->audio_packet_type);
}

double Mpeg1Stream::StampOf(const Mpeg1Packet& p) {
  const double start = demux->Times().start;
  if (p.pts == -1 || start == -1) return Mpeg1Buffer::NoStamp;
  return Mpeg1Demux::Elapsed(p.pts, start);
}

void Mpeg1Stream::ReadPackets(int wanted) {
  while (const Mpeg1Packet* p = demux->Decode()) {
    const int type = p->type;
    if (!video_buffer_ && video_enabled && type == Mpeg1Demux::VideoStream) {
      OpenVideo(p);
    } else if (!audio_buffer_ && audio_enabled && type == Mpeg1Demux::AudioStream + audio_stream_index) {
      OpenAudio(p);
    } else if (video_buffer_ && type == video_packet_type && video_packet_type != 0) {
      video_buffer_->Write(p->data, p->length, StampOf(*p));
    } else if (audio_buffer_ && type == audio_packet_type && audio_packet_type != 0) {
      if (HasQueuedAudio()) {
        queued_audio_.push_back({p->data, p->length, StampOf(*p)});
        continue;
      }
      audio_buffer_->Write(p->data, p->length, StampOf(*p));
    } else {
      OpenAnnounced();
      continue;
    }
    // `p` may be gone now: opening a decoder reads on.
    const bool written = p->length > 0;
    OpenAnnounced();
    // An empty packet gives the buffer nothing: read on to one that does.
    if (type == wanted && written) return;
  }
  if (demux->HasEnded()) {
    if (video_buffer_) video_buffer_->SignalEnd();
    if (audio_buffer_ && !HasQueuedAudio()) audio_buffer_->SignalEnd();
  }
}

// Each decoder reads as soon as it exists, which may call the packet reader again: the buffer is
// known and its packet type set before the decoder is made, and the packet that opened it (valid
// only until the demultiplexer reads on) is in the buffer first.
void Mpeg1Stream::OpenVideo(const Mpeg1Packet* first) {
  if (video_enabled) video_packet_type = Mpeg1Demux::VideoStream;
  auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(131072));
  buffer->SetLoadCallback(&LoadVideo, this);
  if (first) buffer->Write(first->data, first->length, StampOf(*first));
  video_buffer_ = buffer.get();
  video_ = std::make_unique<Mpeg1VideoDecoder>(std::move(buffer));
  // Pictures count from the first one plain playback shows, at its time (also when a later system
  // header opens them).
  video_->time_offset = video_->grid_offset = demux->Times().first_picture;
  video_->time = video_->time_offset;
}

void Mpeg1Stream::OpenAudio(const Mpeg1Packet* first) {
  if (audio_enabled) audio_packet_type = Mpeg1Demux::AudioStream + audio_stream_index;
  auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(131072));
  buffer->SetLoadCallback(&LoadAudio, this);
  if (first) buffer->Write(first->data, first->length, StampOf(*first));
  audio_buffer_ = buffer.get();
  audio_ = std::make_unique<Mpeg1AudioDecoder>(std::move(buffer));
  // Sound that joins a stream already playing starts on the stream's clock.
  if (time > 0 && audio_->SampleRate() > 0) {
    audio_->samples_decoded = (long long)(time * audio_->SampleRate());
    audio_->time = double(audio_->samples_decoded) / audio_->SampleRate();
  }
}

// A stream that a system header after the first announced, opened once its own packets are wanted
// (a disabled stream's decoder would read on through the whole source for data that never comes).
void Mpeg1Stream::OpenAnnounced() {
  if (!video_buffer_ && video_enabled && demux->video_bound > 0) OpenVideo(nullptr);
  if (!audio_buffer_ && audio_enabled && demux->audio_bound > 0) OpenAudio(nullptr);
}

bool Mpeg1Stream::InitDecoders() {
  if (has_decoders) return true;
  if (!demux->HasHeaders()) return false;
  demux->Times();
  if (demux->video_bound > 0 && !video_buffer_) OpenVideo(nullptr);
  if (demux->audio_bound > 0 && !audio_buffer_) OpenAudio(nullptr);
  has_decoders = true;
  return true;
}

void Mpeg1Stream::SetAudioEnabled(bool enabled) {
  audio_enabled = enabled;
  audio_packet_type = enabled && audio_ ? Mpeg1Demux::AudioStream + audio_stream_index : 0;
}

void Mpeg1Stream::SetVideoEnabled(bool enabled) {
  video_enabled = enabled;
  video_packet_type = enabled && video_ && !video_->Refusal() ? Mpeg1Demux::VideoStream : 0;
}

void Mpeg1Stream::DropRefusedVideo() {
  if (video_ && video_->Refusal()) video_packet_type = 0;
}

void Mpeg1Stream::End() { has_ended = true; }

void Mpeg1Stream::Decode(double seconds) {
  if (!InitDecoders()) {
    // A fixed source searched to its end without headers will never play.
    if (demux->HasEnded()) End();
    return;
  }
  DropRefusedVideo();
  bool video_part = picture_callback_ && video_packet_type != 0 && video_;
  bool audio_part = sound_callback_ && audio_packet_type != 0 && audio_;
  if (!video_part && !audio_part && !demux->HasEnded()) {
    // A stream that only a later system header or its first packet opens: read on until it does.
    const bool want_video = picture_callback_ && video_enabled && !video_buffer_;
    const bool want_audio = sound_callback_ && audio_enabled && !audio_buffer_;
    if (want_video || want_audio)
      ReadPackets(want_video ? Mpeg1Demux::VideoStream : Mpeg1Demux::AudioStream + audio_stream_index);
    video_part = picture_callback_ && video_packet_type != 0 && video_;
    audio_part = sound_callback_ && audio_packet_type != 0 && audio_;
  }
  if (!video_part && !audio_part) {
    // Nothing can take part, so nothing will ever come out.
    End();
    return;
  }
  // A part is over only when it gives nothing after the source has ended: before that, the other
  // part's reading may still bring its data (its packets may lie behind the other's to the end).
  bool video_failed = false, audio_failed = false;
  bool video_over = false, audio_over = false;
  double start = time;
  for (;;) {
    bool progress = false;
    if (video_part && !video_failed && !held_ && start + seconds > video_->time) {
      held_ = video_->Decode();
      if (!held_) {
        video_failed = true;
        video_over = demux->HasEnded();
      }
    }
    if (held_ && start + seconds > held_->time) {
      const Mpeg1Frame* frame = held_;
      held_ = nullptr;
      picture_callback_(this, frame, picture_user_);
      progress = true;
    }
    if (audio_part && !audio_failed && start + seconds + audio_lead_time > audio_->time) {
      if (const Mpeg1Samples* samples = audio_->Decode()) {
        sound_callback_(this, samples, sound_user_);
        continue;
      }
      audio_failed = true;
      audio_over = demux->HasEnded() && !HasQueuedAudio();
    }
    if (!progress && video_failed && !video_over && demux->HasEnded()) {
      // The sound's reading reached the end after the pictures' last try: they may all be held now.
      video_failed = false;
      continue;
    }
    if (!progress) break;
  }
  // Refused video's packets are dropped from now on; the sound plays on.
  DropRefusedVideo();
  if ((video_part && (!video_over || held_)) || (audio_part && !audio_over) || !demux->HasEnded()) {
    time += seconds;
  } else {
    End();
  }
}

const Mpeg1Frame* Mpeg1Stream::DecodeVideo() {
  if (!InitDecoders()) return nullptr;
  if (!video_buffer_ && video_enabled && !demux->HasEnded()) ReadPackets(Mpeg1Demux::VideoStream);
  if (video_packet_type == 0 || !video_) return nullptr;
  const Mpeg1Frame* frame = held_ ? held_ : video_->Decode();
  held_ = nullptr;
  DropRefusedVideo();
  if (frame) time = frame->time;
  // Sound that runs on past the last picture still plays.
  else if (demux->HasEnded() && !(AudioTakesPart() && !audio_->Buffer().Ended())) End();
  return frame;
}

// The pictures of a seek's search come from a demultiplexer of its own, its video packets alone.
// The sound read past on the way is kept (by place), for the sound after the picture.
void Mpeg1Stream::LoadSearch(Mpeg1Buffer* buffer, void* user) {
  auto* search = static_cast<Search*>(user);
  Mpeg1Stream& s = *search->stream;
  while (const Mpeg1Packet* p = search->demux->Decode()) {
    if (p->type == Mpeg1Demux::VideoStream && p->length > 0) {
      buffer->Write(p->data, p->length, s.StampOf(*p));
      return;
    }
    if (s.audio_packet_type != 0 && p->type == s.audio_packet_type && p->length > 0)
      search->audio.push_back({p->data, p->length, s.StampOf(*p)});
  }
  if (search->demux->HasEnded()) buffer->SignalEnd();
}

// The search and the pictures up to the target are decoded by a demultiplexer and a video decoder
// of their own, which take the place of the stream's only once the picture is found: a seek that
// fails leaves the stream's reading, pictures and sound as they were.
bool Mpeg1Stream::Seek(double seconds) {
  if (!InitDecoders() || video_packet_type == 0 || !video_ || !demux->Source().IsFixed()) return false;
  const int type = video_packet_type;
  const double start = demux->Times().start != -1 ? demux->Times().start : demux->StartTime(type);
  const double offset = demux->Times().first_picture;
  const double duration = demux->Duration(type);
  double target = seconds < 0 ? 0 : seconds;
  if (duration >= 0 && target > duration) target = duration;
  // A target given as a stamp is met by the picture a fraction of a tick before it. The duration ends
  // at the last stamped packet, which may come before the last picture: a later target is met by the
  // last picture there is.
  double due = (seconds < 0 ? 0 : seconds) - 1.0 / 90000;
  std::unique_ptr<Search> search;
  std::unique_ptr<Mpeg1VideoDecoder> video;
  const Mpeg1Frame* frame = nullptr;
  for (int attempt = 0; attempt < 3 && !frame; ++attempt) {
    std::unique_ptr<Mpeg1Demux> reading = demux->Fork();
    const Mpeg1Packet* packet = reading->Seek(target, type);
    if (!packet) return false;
    search = std::make_unique<Search>(Search{this, std::move(reading), {}});
    // The sequence header in force there first: its matrices, which may not be those last read.
    auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(131072));
    const size_t at = size_t(packet->data - search->demux->Source().Data());
    const double elapsed = Mpeg1Demux::Elapsed(packet->pts, start);
    const Mpeg1Packet landing = *packet;
    // The picture's stamp goes with the first bytes of its unit.
    double stamp = elapsed;
    if (const std::vector<uint8_t>* header = search->demux->SequenceHeaderBefore(at, type)) {
      buffer->Write(header->data(), header->size(), stamp);
      stamp = Mpeg1Buffer::NoStamp;
    }
    buffer->Write(landing.data, landing.length, stamp);
    buffer->SetLoadCallback(&LoadSearch, search.get());
    video = std::make_unique<Mpeg1VideoDecoder>(std::move(buffer));
    // The picture's place in the stream, from its stamp: stamps are whole clock ticks, and at rates
    // like 30000/1001 a picture's lies a fraction of a tick off its count, either side.
    const double rate = video->frame_rate;
    const Mpeg1Demux::Found found = search->demux->Landed();
    video->frames_decoded = rate > 0 ? found.index : 0;
    video->grid_offset = offset;
    video->time_offset = found.counted || rate <= 0 ? offset : elapsed - double(found.index) / rate;
    video->time = found.counted && rate > 0 ? offset + double(video->frames_decoded) / rate : elapsed;
    double last_whole = -1;
    while (const Mpeg1Frame* next = video->Decode()) {
      frame = next;
      if (frame->time >= due) break;
      if (frame->whole) last_whole = frame->time;
    }
    // Video that the decoder refuses on the way has no picture at the target.
    if (!frame || video->Refusal()) return false;
    // The data ended inside the picture: the last whole one before it is shown instead.
    if (!frame->whole && search->demux->HasEnded() && last_whole >= 0) {
      frame = nullptr;
      target = due = last_whole;
    }
  }
  if (!frame) return false;
  video->Buffer().SetLoadCallback(&LoadVideo, this);
  video_buffer_ = &video->Buffer();
  video_ = std::move(video);
  demux = std::move(search->demux);
  held_ = nullptr;
  queued_audio_.clear();
  queued_next_ = 0;
  has_ended = false;
  time = frame->time;
  if (picture_callback_) picture_callback_(this, frame, picture_user_);
  if (audio_packet_type == 0 || !audio_) return true;

  audio_->Rewind();
  audio_->time = 0;
  audio_->samples_decoded = 0;
  audio_->next_frame_size = 0;
  // The first sound packet stamped after the picture: among those the pictures' reading passed, or
  // those that follow.
  auto after = [&](double stamp) { return stamp != Mpeg1Buffer::NoStamp && stamp > time; };
  size_t k = 0;
  while (k < search->audio.size() && !after(search->audio[k].stamp)) ++k;
  Queued first{};
  if (k < search->audio.size()) {
    first = search->audio[k];
    queued_audio_.assign(search->audio.begin() + long(k) + 1, search->audio.end());
  } else {
    const Mpeg1Packet* p;
    while ((p = demux->Decode()) != nullptr) {
      if (p->type == video_packet_type) {
        video_->Buffer().Write(p->data, p->length, StampOf(*p));
      } else if (p->type == audio_packet_type && after(StampOf(*p))) {
        break;
      }
    }
    if (!p) return true;
    first = {p->data, p->length, StampOf(*p)};
  }
  audio_->time = first.stamp;
  audio_->samples_decoded = (long long)(audio_->time * audio_->SampleRate());
  audio_->Buffer().Write(first.data, first.length, first.stamp);
  Decode(0);
  return true;
}

}  // namespace Vorn::Video
