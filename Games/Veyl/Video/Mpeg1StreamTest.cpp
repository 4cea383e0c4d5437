#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Games/Veyl/Video/Mpeg1TestUtil.h"

using namespace Vorn::Video;
using namespace Vorn::Video::Testing;

namespace {

// Sets the four bits after every sequence header's sizes (the frame rate code), or the sizes themselves.
std::vector<uint8_t> PatchSequenceHeaders(std::vector<uint8_t> bytes, bool sizes, int rate_code) {
  for (size_t i = 0; i + 8 < bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB3) {
      if (sizes) bytes[i + 4] = bytes[i + 5] = bytes[i + 6] = 0;
      else bytes[i + 7] = uint8_t((bytes[i + 7] & 0xF0) | rate_code);
    }
  }
  return bytes;
}

TEST(Mpeg1Stream, PicturesAreStampedByCountAndThePlanesArePadded) {
  auto bytes = ReadBytes(Fixture("ipb_330x250.mpg"));
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(stream->InitDecoders());
  const Mpeg1Frame* f = stream->DecodeVideo();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->width, 330);
  EXPECT_EQ(f->height, 250);
  EXPECT_EQ(f->y.width, 336);
  EXPECT_EQ(f->y.height, 256);
  EXPECT_EQ(f->cb.width, 168);
  EXPECT_EQ(f->cr.height, 128);
  double rate = stream->Video()->frame_rate;
  EXPECT_DOUBLE_EQ(rate, 25);
  Decoded d = DecodeAll(bytes, false);
  ASSERT_GT(d.pictures.size(), 4u);
  for (size_t i = 0; i < d.pictures.size(); ++i) EXPECT_DOUBLE_EQ(d.pictures[i].time, double(i) / rate);
  EXPECT_TRUE(d.ended);

  auto ntsc = ReadBytes(Fixture("ntsc_mono.mpg"));
  auto s2 = Mpeg1Stream::FromMemory(ntsc.data(), ntsc.size());
  ASSERT_TRUE(s2->InitDecoders());
  ASSERT_NE(s2->DecodeVideo(), nullptr);
  EXPECT_NEAR(s2->Video()->frame_rate, 23.976, 1e-3);
}

TEST(Mpeg1Stream, RejectedSequenceHeadersGivePicturesOfNoneAndTheStreamEnds) {
  auto bytes = ReadBytes(Fixture("flat.mpg"));
  for (auto patched : {PatchSequenceHeaders(bytes, true, 0), PatchSequenceHeaders(bytes, false, 0),
                       PatchSequenceHeaders(bytes, false, 9)}) {
    Decoded d = DecodeAll(patched, false);
    EXPECT_TRUE(d.pictures.empty());
    EXPECT_TRUE(d.ended);
  }
}

// Sets the audio and video bounds of every system header, from the `first`.
std::vector<uint8_t> PatchSystemHeaders(std::vector<uint8_t> bytes, size_t first, int audio, int video) {
  size_t seen = 0;
  for (size_t i = 0; i + 12 < bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xBB && seen++ >= first) {
      bytes[i + 9] = uint8_t((bytes[i + 9] & 0x03) | audio << 2);
      bytes[i + 10] = uint8_t((bytes[i + 10] & 0xE0) | video);
    }
  }
  return bytes;
}

TEST(Mpeg1Stream, StreamsNoSystemHeaderAnnouncesOpenByTheirFirstPacket) {
  auto bytes = ReadBytes(Fixture("flat.mpg"));
  Decoded want = DecodeAll(bytes, false);
  ASSERT_FALSE(want.pictures.empty());
  Decoded got = DecodeAll(PatchSystemHeaders(bytes, 0, 0, 0), false);
  ASSERT_EQ(got.pictures.size(), want.pictures.size());
  for (size_t i = 0; i < got.pictures.size(); ++i) {
    EXPECT_EQ(got.pictures[i].time, want.pictures[i].time);
    EXPECT_TRUE(got.pictures[i].i420 == want.pictures[i].i420) << i;
  }
  EXPECT_TRUE(got.ended);

  // Nothing announced and no packet of a stream it plays: the stream ends.
  auto none = PatchSystemHeaders(bytes, 0, 0, 0);
  for (size_t i = 0; i + 4 < none.size(); ++i)
    if (none[i] == 0 && none[i + 1] == 0 && none[i + 2] == 1 && none[i + 3] == 0xE0) none[i + 3] = 0xE1;
  auto stream = Mpeg1Stream::FromMemory(none.data(), none.size());
  stream->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame*, void*) {}, nullptr);
  stream->Decode(0.1);
  EXPECT_TRUE(stream->has_ended);
  EXPECT_FALSE(stream->Seek(0));
}

// mpg123's decode of a layer II file, as interleaved float stereo.
std::vector<float> Mpg123Sound(const std::string& path) {
  std::FILE* pipe = Vorn::Util::OpenPipe({"mpg123", "-q", "-e", "f32", "-s", path}, "r");
  EXPECT_NE(pipe, nullptr) << "mpg123";
  std::vector<float> out;
  if (!pipe) return out;
  float chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, sizeof(float), 4096, pipe)) > 0) out.insert(out.end(), chunk, chunk + n);
  EXPECT_EQ(Vorn::Util::ClosePipe(pipe), 0) << "mpg123";
  return out;
}

void ExpectSameSound(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  double worst = 0;
  for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, double(std::fabs(got[i] - want[i])));
  // Both decode in floating point; 1e-4 is under one step of 16-bit sound.
  EXPECT_LT(worst, 1e-4) << what;
}

TEST(Mpeg1Stream, VideoCdSoundThatALaterSystemHeaderAnnouncesPlaysWhole) {
  // Made by mjpegtools for a Video CD (tools/make_vcd_fixture.sh): the first pack's system header
  // announces only the video, the second pack's only the sound.
  const std::string clip = Fixture("vcd_352x240.mpg");
  auto bytes = ReadBytes(clip);
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(stream->InitDecoders());
  ASSERT_NE(stream->Audio(), nullptr);
  EXPECT_EQ(stream->Audio()->SampleRate(), 44100);
  EXPECT_EQ(stream->audio_packet_type, 0xC0);

  std::vector<float> mpg123 = Mpg123Sound(Fixture("vcd_352x240.mp2"));
  ASSERT_EQ(mpg123.size(), 11u * 1152 * 2);
  Decoded d = DecodeAll(bytes);
  EXPECT_EQ(d.pictures.size(), 6u);
  EXPECT_TRUE(d.ended);
  ExpectSameSound(d.sound, mpg123, "against mpg123");
  ExpectSameSound(d.sound, FfmpegSound(clip), "against ffmpeg");

  // Sound alone, and the sound of a stream that announces it nowhere: the same samples.
  for (auto source : {bytes, PatchSystemHeaders(bytes, 0, 0, 1)}) {
    Decoded alone;
    auto s = Mpeg1Stream::FromMemory(source.data(), source.size());
    s->SetVideoEnabled(false);
    s->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples* b, void* u) {
      auto* sound = static_cast<std::vector<float>*>(u);
      sound->insert(sound->end(), b->interleaved, b->interleaved + b->count * 2);
    }, &alone.sound);
    for (int i = 0; i < 10000 && !s->has_ended; ++i) s->Decode(0.01);
    EXPECT_TRUE(s->has_ended);
    ExpectSameSound(alone.sound, mpg123, "sound alone");
  }
}

TEST(Mpeg1Stream, Mpeg2VideoIsRefusedAndItsSoundPlaysWhole) {
  // ffmpeg puts MPEG-2 video into an MPEG-1 system stream when asked: its pictures would be noise.
  const std::string clip = Mpeg2VideoInSystemStream(true);
  auto bytes = ReadBytes(clip);
  ASSERT_EQ(bytes.size() > 4 ? bytes[4] >> 4 : 0, 2) << "an MPEG-1 pack header";
  Decoded d = DecodeAll(bytes);
  EXPECT_TRUE(d.pictures.empty());
  EXPECT_TRUE(d.ended);
  ExpectSameSound(d.sound, Mpg123Sound(Mpeg2Sound()), "against mpg123");
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  EXPECT_EQ(stream->DecodeVideo(), nullptr);
  ASSERT_NE(stream->Video(), nullptr);
  EXPECT_STREQ(stream->Video()->Refusal(), "not MPEG-1 video");
  EXPECT_FALSE(stream->Video()->HasHeader());
  EXPECT_EQ(stream->video_packet_type, 0);
  stream->SetVideoEnabled(true);
  EXPECT_EQ(stream->video_packet_type, 0);
  EXPECT_FALSE(stream->Seek(0.2));

  // Without sound there is nothing to play: the stream ends at once.
  auto silent = ReadBytes(Mpeg2VideoInSystemStream(false));
  auto s = Mpeg1Stream::FromMemory(silent.data(), silent.size());
  int pictures = 0;
  s->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame*, void* u) { ++*static_cast<int*>(u); }, &pictures);
  for (int i = 0; i < 3 && !s->has_ended; ++i) s->Decode(0.04);
  EXPECT_TRUE(s->has_ended);
  EXPECT_EQ(pictures, 0);
}

TEST(Mpeg1Stream, DecodeZeroDeliversSoundUpToTheLeadButNoPicture) {
  auto bytes = ReadBytes(Fixture("ipb_320x240.mpg"));
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  int pictures = 0, blocks = 0;
  stream->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame*, void* u) { ++*static_cast<int*>(u); }, &pictures);
  stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples*, void* u) { ++*static_cast<int*>(u); }, &blocks);
  stream->audio_lead_time = 0.14;
  stream->Decode(0);
  EXPECT_EQ(pictures, 0);
  // 0.14 s at 44.1 kHz is a little over five blocks of 1152.
  EXPECT_EQ(blocks, 6);
  EXPECT_EQ(stream->time, 0);
}

TEST(Mpeg1Stream, SeeksGiveThePictureFfmpegShowsAtOrAfterTheTarget) {
  std::string path = Fixture("ipb_320x240.mpg");
  auto bytes = ReadBytes(path);
  Decoded all = DecodeAll(bytes, false);
  std::vector<uint8_t> ref = FfmpegPictures(path);
  size_t frame = all.pictures[0].i420.size();
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  Picture got;
  int calls = 0;
  stream->SetPictureCallback(
      [](Mpeg1Stream*, const Mpeg1Frame* f, void* u) { *static_cast<Picture*>(u) = ToI420(*f); }, &got);
  stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples*, void* u) { ++*static_cast<int*>(u); }, &calls);
  stream->audio_lead_time = 0.14;
  for (double target : {1.5, 0.0, 0.5, 1.0, 1.92}) {
    calls = 0;
    ASSERT_TRUE(stream->Seek(target)) << target;
    EXPECT_GE(got.time, target - 1e-9);
    EXPECT_LT(got.time, target + 0.04 + 1e-9);
    EXPECT_DOUBLE_EQ(stream->time, got.time);
    size_t index = size_t(std::lround(got.time * 25));
    ASSERT_LT((index + 1) * frame, ref.size() + 1);
    EXPECT_GE(Psnr(got.i420.data(), ref.data() + index * frame, frame), 38) << target;
    if (target < 1.5) EXPECT_GT(calls, 0) << "sound follows the seek to " << target;
  }
  // Past the end seeks to the end.
  EXPECT_TRUE(stream->Seek(100));
  EXPECT_NEAR(got.time, 1.96, 1e-9);
}

TEST(Mpeg1Stream, VideoEndsBeforeSoundAndTheClockRunsOnUntilBoth) {
  auto bytes = ReadBytes(Fixture("ntsc_mono.mpg"));
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  double last_picture = 0, last_block = 0;
  stream->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame* f, void* u) { *static_cast<double*>(u) = f->time; },
                             &last_picture);
  stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples* s, void* u) { *static_cast<double*>(u) = s->time; },
                           &last_block);
  int steps = 0;
  while (!stream->has_ended && steps < 100000) {
    stream->Decode(0.01);
    ++steps;
  }
  ASSERT_TRUE(stream->has_ended);
  EXPECT_GE(stream->time + 1e-9, std::max(last_picture, last_block));
  stream->Decode(0.01);
  EXPECT_TRUE(stream->has_ended);
}

}  // namespace

namespace {

// What a seek shows and plays: its picture, the clocks and the first sound blocks.
struct Landing {
  bool ok = false;
  double picture_time = -1, stream_time = -1, audio_time = -1;
  long long samples = -1;
  std::vector<uint8_t> picture;
  std::vector<float> sound;
  bool operator==(const Landing&) const = default;
};

struct Seeker {
  std::unique_ptr<Mpeg1Stream> stream;
  Landing now;
  explicit Seeker(const std::vector<uint8_t>& bytes) : stream(Mpeg1Stream::FromMemory(bytes.data(), bytes.size())) {
    stream->audio_lead_time = 0.14;
    stream->SetPictureCallback(
        [](Mpeg1Stream*, const Mpeg1Frame* f, void* u) {
          auto* l = static_cast<Landing*>(u);
          l->picture_time = f->time;
          l->picture = ToI420(*f).i420;
        },
        &now);
    stream->SetSoundCallback(
        [](Mpeg1Stream*, const Mpeg1Samples* s, void* u) {
          auto* l = static_cast<Landing*>(u);
          l->sound.insert(l->sound.end(), s->interleaved, s->interleaved + s->count * 2);
        },
        &now);
  }
  Landing Seek(double target) {
    now = Landing();
    now.ok = stream->Seek(target);
    now.stream_time = stream->time;
    if (stream->Audio()) {
      now.audio_time = stream->Audio()->time;
      now.samples = stream->Audio()->samples_decoded;
    }
    return now;
  }
};

TEST(Mpeg1Stream, EverySeekWithSoundLandsWhereAFreshSeekLands) {
  // Sound on, B pictures, several groups a second and one a second.
  std::vector<std::string> clips = {
      MakeClip("cif8.mpg", {"-f", "lavfi", "-i", "testsrc2=size=352x288:rate=25:duration=8", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=44100:duration=8", "-ac", "2", "-c:v", "mpeg1video",
                            "-b:v", "900k", "-g", "12", "-bf", "2", "-c:a", "mp2", "-b:a", "128k"}),
      MakeClip("qvga6.mpg", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=6", "-f", "lavfi", "-i",
                             "sine=frequency=330:sample_rate=44100:duration=6", "-ac", "2", "-c:v", "mpeg1video",
                             "-b:v", "1500k", "-g", "30", "-bf", "2", "-c:a", "mp2", "-b:a", "192k"}),
  };
  for (const std::string& clip : clips) {
    auto bytes = ReadBytes(clip);
    ASSERT_GT(bytes.size(), 100000u) << clip;
    double duration = 0;
    {
      Seeker probe(bytes);
      ASSERT_TRUE(probe.stream->InitDecoders());
      duration = probe.stream->Demux().Duration(Mpeg1Demux::VideoStream);
    }
    ASSERT_GT(duration, 5) << clip;
    std::vector<double> targets;
    for (int i = 0; i * 0.1 <= duration; ++i) targets.push_back(i * 0.1);
    std::map<long, Landing> fresh;
    for (double t : targets) {
      Seeker s(bytes);
      fresh[std::lround(t * 10)] = s.Seek(t);
      ASSERT_TRUE(fresh[std::lround(t * 10)].ok) << clip << " fresh seek to " << t;
      EXPECT_GE(fresh[std::lround(t * 10)].picture_time, t - 1e-9) << clip << " " << t;
      if (t < duration - 0.5) EXPECT_FALSE(fresh[std::lround(t * 10)].sound.empty()) << clip << " " << t;
    }
    std::vector<double> order = targets;
    std::vector<double> backwards(targets.rbegin(), targets.rend());
    order.insert(order.end(), backwards.begin(), backwards.end());
    std::mt19937 random(7);
    for (int i = 0; i < 60; ++i) order.push_back(targets[random() % targets.size()]);
    order.insert(order.end(), {7.0, 7.5, 3.2, 3.1, 3.2});
    Seeker one(bytes);
    double previous = -1;
    for (double t : order) {
      if (t > duration) continue;
      Landing got = one.Seek(t);
      const Landing& want = fresh[std::lround(t * 10)];
      EXPECT_EQ(got.ok, want.ok) << clip << " seek to " << t << " after " << previous;
      EXPECT_EQ(got.picture_time, want.picture_time) << clip << " seek to " << t << " after " << previous;
      EXPECT_EQ(got.audio_time, want.audio_time) << clip << " seek to " << t << " after " << previous;
      EXPECT_EQ(got.samples, want.samples) << clip << " seek to " << t << " after " << previous;
      EXPECT_TRUE(got.picture == want.picture) << clip << " seek to " << t << " after " << previous;
      EXPECT_TRUE(got.sound == want.sound) << clip << " seek to " << t << " after " << previous;
      previous = t;
    }
  }
}

}  // namespace
