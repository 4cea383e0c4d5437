/*
 * Plays whole clips through Mpeg1Stream and compares the pictures, sound and clocks that come out
 * with plain playback or with ffmpeg, mpg123 and libmpeg2. Clips are read from fixtures or made on
 * the spot, and some have their header bytes patched or extra packets put in before the stream is
 * opened. A stream is driven by steps of Decode, by DecodeVideo or by Seek, and its callbacks
 * store results through the user pointer they were registered with. The stream reads the caller's
 * bytes in place, so the vector given to FromMemory has to outlive the stream.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Games/Veyl/Video/Mpeg1TestUtil.h"

using namespace Vorn::Video;
using namespace Vorn::Video::Testing;

namespace {

// Sets the four bits after every sequence header's sizes (the frame rate code), or the sizes themselves.
std::vector<uint8_t> PatchSequenceHeaders(std::vector<uint8_t> bytes, bool sizes, int rate_code) {
  // The bound keeps index i + 7, the last byte touched, inside the vector.
  for (size_t i = 0; i + 8 < bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB3) {
      // Width and height are twelve bits each and fill these three bytes, so zeroing them gives a
      // 0x0 picture, and rate_code is then ignored. Otherwise only the low four bits change: 0x13
      // with rate_code 9 becomes 0x19, which keeps the aspect code in the high half.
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
  // Planes cover whole 16x16 macroblocks: 330 rounds up to 21 * 16 = 336 and 250 to 16 * 16 = 256.
  // The chroma planes are half that each way, 168 by 128, while the frame's own width and height
  // keep the coded size.
  EXPECT_EQ(f->y.width, 336);
  EXPECT_EQ(f->y.height, 256);
  EXPECT_EQ(f->cb.width, 168);
  EXPECT_EQ(f->cr.height, 128);
  double rate = stream->Video()->frame_rate;
  EXPECT_DOUBLE_EQ(rate, 25);
  Decoded d = DecodeAll(bytes, false);
  ASSERT_GT(d.pictures.size(), 4u);
  // Times come from the picture count, not from adding up steps, so picture 3 is at 3 / 25 = 0.12
  // with no drift.
  for (size_t i = 0; i < d.pictures.size(); ++i) EXPECT_DOUBLE_EQ(d.pictures[i].time, double(i) / rate);
  EXPECT_TRUE(d.ended);

  auto ntsc = ReadBytes(Fixture("ntsc_mono.mpg"));
  auto s2 = Mpeg1Stream::FromMemory(ntsc.data(), ntsc.size());
  ASSERT_TRUE(s2->InitDecoders());
  ASSERT_NE(s2->DecodeVideo(), nullptr);
  EXPECT_NEAR(s2->Video()->frame_rate, 23.976, 1e-3);
}

// The three variants are a zero size, rate code 0, which the standard forbids, and rate code 9,
// which lies past the eight defined rates. None may yield a picture, and playback must still come
// to an end instead of waiting for one.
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
  // The count goes up only when the start code matches, because it stands last in the condition.
  // With first = 1 the first system header keeps its bounds and the later ones are changed.
  size_t seen = 0;
  for (size_t i = 0; i + 12 < bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xBB && seen++ >= first) {
      // The audio bound is the top six bits of this byte and the video bound the low five of the
      // next; the masks keep the flag bits that share those bytes. The shift binds tighter than
      // the or, so audio = 1 sets 0x04.
      bytes[i + 9] = uint8_t((bytes[i + 9] & 0x03) | audio << 2);
      bytes[i + 10] = uint8_t((bytes[i + 10] & 0xE0) | video);
    }
  }
  return bytes;
}

// With both bounds at zero InitDecoders opens no decoder. Decode then has to read on until
// ReadPackets meets a video packet, which opens the decoder and must itself reach the decoder's
// buffer, or the first picture would be lost.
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
  // Moves the video to stream id 0xE1, which ReadPackets passes over, since it takes only the one
  // video id.
  for (size_t i = 0; i + 4 < none.size(); ++i)
    if (none[i] == 0 && none[i + 1] == 0 && none[i + 2] == 1 && none[i + 3] == 0xE0) none[i + 3] = 0xE1;
  auto stream = Mpeg1Stream::FromMemory(none.data(), none.size());
  stream->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame*, void*) {}, nullptr);
  // One call is enough: no decoder exists, so ReadPackets runs to the end of the source without
  // opening one, and Decode ends the stream because no part can play.
  stream->Decode(0.1);
  EXPECT_TRUE(stream->has_ended);
  // Seek needs an open video stream; with video_packet_type still 0 it returns false before it
  // reads anything.
  EXPECT_FALSE(stream->Seek(0));
}

TEST(Mpeg1Stream, VideoCdSoundThatALaterSystemHeaderAnnouncesPlaysWhole) {
  // Made by mjpegtools for a Video CD (tools/make_vcd_fixture.sh): the first pack's system header
  // announces only the video, the second pack's only the sound.
  const std::string clip = Fixture("vcd_352x240.mpg");
  auto bytes = ReadBytes(clip);
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(stream->InitDecoders());
  // The sound decoder exists this early because making the video decoder reads packets at once.
  // That reading passes the second pack's header, and the sound is opened as soon as audio_bound
  // is above zero.
  ASSERT_NE(stream->Audio(), nullptr);
  EXPECT_EQ(stream->Audio()->SampleRate(), 44100);
  EXPECT_EQ(stream->audio_packet_type, 0xC0);

  std::vector<float> mpg123 = Mpg123Sound(Fixture("vcd_352x240.mp2"));
  // Eleven layer II frames of 1152 samples in two channels, 25344 floats or about 0.29 s at 44.1
  // kHz. Fixing the length here keeps a truncated reference from passing as a match.
  ASSERT_EQ(mpg123.size(), 11u * 1152 * 2);
  Decoded d = DecodeAll(bytes);
  EXPECT_EQ(d.pictures.size(), 6u);
  EXPECT_TRUE(d.ended);
  ExpectSameSound(d.sound, mpg123, "against mpg123");
  ExpectSameSound(d.sound, FfmpegSound(clip), "against ffmpeg");

  // Sound alone, and the sound of a stream that announces it nowhere: the same samples.
  for (auto source : {bytes, PatchSystemHeaders(bytes, 0, 0, 1)}) {
    // In the second source the audio bound is zero, so the sound can only open through its first
    // packet.
    Decoded alone;
    auto s = Mpeg1Stream::FromMemory(source.data(), source.size());
    // A video decoder may already have been made by the constructor. Disabling the video sets its
    // packet type to 0, so Decode leaves it out and ReadPackets drops its packets while looking
    // for sound.
    s->SetVideoEnabled(false);
    // The callback is a plain function pointer, so the lambda cannot capture and the vector
    // travels as the user pointer. The count is per channel, hence twice as many interleaved
    // floats.
    s->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples* b, void* u) {
      auto* sound = static_cast<std::vector<float>*>(u);
      sound->insert(sound->end(), b->interleaved, b->interleaved + b->count * 2);
    }, &alone.sound);
    // The limit of 10000 steps, 100 s of playback, turns a stream that never ends into a failed
    // check instead of a hang.
    for (int i = 0; i < 10000 && !s->has_ended; ++i) s->Decode(0.01);
    EXPECT_TRUE(s->has_ended);
    ExpectSameSound(alone.sound, mpg123, "sound alone");
  }
}

TEST(Mpeg1Stream, Mpeg2VideoIsRefusedAndItsSoundPlaysWhole) {
  // ffmpeg puts MPEG-2 video into an MPEG-1 system stream when asked: its pictures would be noise.
  const std::string clip = Mpeg2VideoInSystemStream(true);
  auto bytes = ReadBytes(clip);
  // An MPEG-1 pack header has the bits 0010 right after its start code, where an MPEG-2 one starts
  // with 01. This makes sure that only the video inside is MPEG-2.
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
  // DecodeVideo clears the packet type once the decoder has refused the video. Enabling the video
  // again must not bring it back, because SetVideoEnabled asks for the refusal too.
  EXPECT_EQ(stream->video_packet_type, 0);
  stream->SetVideoEnabled(true);
  EXPECT_EQ(stream->video_packet_type, 0);
  EXPECT_FALSE(stream->Seek(0.2));

  // Without sound there is nothing to play: the stream ends at once.
  auto silent = ReadBytes(Mpeg2VideoInSystemStream(false));
  auto s = Mpeg1Stream::FromMemory(silent.data(), silent.size());
  int pictures = 0;
  s->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame*, void* u) { ++*static_cast<int*>(u); }, &pictures);
  // If the refusal only shows during the first call, that call clears the video's packet type at
  // its end and the next one finds no part left to play. Three steps therefore leave room to
  // spare.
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
  // A picture is due only when the clock is strictly past its time, and 0 > 0 is false, so the one
  // at time 0 waits. Sound is compared with the clock plus the lead and goes out without any step
  // of time.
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
  // The same stream serves every target, and the order mixes jumps back with jumps forward.
  for (double target : {1.5, 0.0, 0.5, 1.0, 1.92}) {
    calls = 0;
    ASSERT_TRUE(stream->Seek(target)) << target;
    EXPECT_GE(got.time, target - 1e-9);
    // At 25 pictures a second the first picture at or after the target is less than 0.04 s past
    // it.
    EXPECT_LT(got.time, target + 0.04 + 1e-9);
    EXPECT_DOUBLE_EQ(stream->time, got.time);
    // Rounding undoes the division that made the time: 1.52 * 25 gives picture 38, even if the
    // product falls just short of it.
    size_t index = size_t(std::lround(got.time * 25));
    ASSERT_LT((index + 1) * frame, ref.size() + 1);
    // The match is by signal-to-noise ratio, not byte for byte, because MPEG-1 lets decoders
    // differ slightly in the rounding of their inverse transforms.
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
  // Pictures and sound are handed out only up to the clock, as no lead is set here. The clock
  // therefore has to reach the later of the two last times before the stream may end; the small
  // margin absorbs the rounding of many 0.01 steps.
  EXPECT_GE(stream->time + 1e-9, std::max(last_picture, last_block));
  // A further Decode must leave the ended state alone; only a successful Seek clears it.
  stream->Decode(0.01);
  EXPECT_TRUE(stream->has_ended);
}

}  // namespace

namespace {

// What a seek shows and plays: its picture, the clocks and the first sound blocks.
struct Landing {
  // The defaults of -1 cannot be taken for a real time or count, so a callback that never ran
  // shows in the comparison.
  bool ok = false;
  double picture_time = -1, stream_time = -1, audio_time = -1;
  long long samples = -1;
  std::vector<uint8_t> picture;
  std::vector<float> sound;
  // Compares every member, the times as exact doubles: two seeks count as equal only if they agree
  // to the last bit.
  bool operator==(const Landing&) const = default;
};

// Owns a stream whose callbacks write into now. They hold its address, so a Seeker must stay where
// it was built, and the bytes must outlive it.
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
    // Assigned in place, so the address the callbacks hold stays good and nothing from the
    // previous seek remains.
    now = Landing();
    // Seek calls the picture callback itself and then runs Decode(0), so the picture and the sound
    // up to the 0.14 s lead are already in now when it returns.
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
    // Keyed by tenths of a second as whole numbers, since 3 * 0.1 and 0.3 are different doubles
    // but both round to key 3.
    std::map<long, Landing> fresh;
    for (double t : targets) {
      // A new stream for each target has no past, which makes its landing the reference for the
      // long-lived stream below.
      Seeker s(bytes);
      fresh[std::lround(t * 10)] = s.Seek(t);
      ASSERT_TRUE(fresh[std::lround(t * 10)].ok) << clip << " fresh seek to " << t;
      EXPECT_GE(fresh[std::lround(t * 10)].picture_time, t - 1e-9) << clip << " " << t;
      // Close to the end there may be no sound packet stamped after the picture, so the last half
      // second is left out.
      if (t < duration - 0.5) EXPECT_FALSE(fresh[std::lround(t * 10)].sound.empty()) << clip << " " << t;
    }
    // Forward, backward, then 60 random jumps from a fixed seed so that a failure repeats, and
    // last a few short hops that include a return to the same target.
    std::vector<double> order = targets;
    std::vector<double> backwards(targets.rbegin(), targets.rend());
    order.insert(order.end(), backwards.begin(), backwards.end());
    std::mt19937 random(7);
    for (int i = 0; i < 60; ++i) order.push_back(targets[random() % targets.size()]);
    order.insert(order.end(), {7.0, 7.5, 3.2, 3.1, 3.2});
    Seeker one(bytes);
    double previous = -1;
    for (double t : order) {
      // The fixed targets 7.0 and 7.5 lie past the end of the six-second clip. They have no fresh
      // landing, and looking one up would add an empty entry to the map.
      if (t > duration) continue;
      Landing got = one.Seek(t);
      const Landing& want = fresh[std::lround(t * 10)];
      EXPECT_EQ(got.ok, want.ok) << clip << " seek to " << t << " after " << previous;
      // Exact equality is wanted: leftovers of an earlier seek, such as a held picture, queued
      // sound or sound decoder state, would show as a difference here.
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

namespace {

// The system layer as it lies in a file: pack headers, system headers and packets, each whole.
std::vector<std::vector<uint8_t>> SystemUnits(const std::vector<uint8_t>& bytes) {
  std::vector<std::vector<uint8_t>> units;
  size_t at = 0;
  while (at + 6 <= bytes.size()) {
    EXPECT_TRUE(bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1) << "a start code at " << at;
    const int code = bytes[at + 3];
    // An MPEG-1 pack header is always 12 bytes and the end code 4. The rest carry a 16-bit length
    // after the start code and id: bytes 0x07 0xEC mean 2028 more, 2034 in all.
    const size_t size = code == 0xBA ? 12 : code == 0xB9 ? 4 : 6 + size_t(bytes[at + 4] << 8 | bytes[at + 5]);
    // The minimum keeps the copy inside the file when the last unit claims more bytes than are
    // left.
    units.emplace_back(bytes.begin() + long(at), bytes.begin() + long(std::min(bytes.size(), at + size)));
    at += size;
  }
  return units;
}

// The payload has to begin with the packet's own header bytes, such as 0x0F for no stamps, and
// must stay under 65536 bytes to fit the length field.
std::vector<uint8_t> Packet(int id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> p = {0, 0, 1, uint8_t(id), uint8_t(payload.size() >> 8), uint8_t(payload.size())};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// After every pack (and its system header), a private stream 2 packet that holds what looks like a
// video packet, and a padding packet that holds what looks like a sound packet: a picture start code
// and a layer II frame header, each followed by noise.
std::vector<uint8_t> WithLookAlikes(const std::vector<uint8_t>& clean) {
  std::vector<uint8_t> video = {0x0F, 0, 0, 1, 0, 0x12, 0x34, 0x56, 0, 0, 1, 1};
  std::vector<uint8_t> sound = {0x0F, 0xFF, 0xFD, 0x94, 0x00};
  // The noise is computed, so each run builds the same bytes; the casts keep the low eight bits,
  // as in 7 * 37 + 11 = 270, which becomes 14.
  for (int i = 0; i < 40; ++i) video.push_back(uint8_t(i * 37 + 11)), sound.push_back(uint8_t(i * 53 + 7));
  // The inner packet is complete, header included. A demultiplexer that searched for the next
  // start code instead of stepping over the outer packet by its length would play it.
  std::vector<uint8_t> extra = Packet(0xBF, Packet(0xE0, video));
  std::vector<uint8_t> padding = Packet(0xC0, sound);
  padding.insert(padding.end(), 8, 0xFF);
  padding = Packet(0xBE, padding);
  extra.insert(extra.end(), padding.begin(), padding.end());

  std::vector<uint8_t> out;
  const auto units = SystemUnits(clean);
  for (size_t i = 0; i < units.size(); ++i) {
    out.insert(out.end(), units[i].begin(), units[i].end());
    // A system header has to follow its pack header directly, so the extra packets wait until
    // after it. A pack header without one takes them at once; the size test comes first so that
    // units[i + 1] is never read past the end.
    const bool pack_ends = units[i][3] == 0xBB || (units[i][3] == 0xBA && (i + 1 == units.size() || units[i + 1][3] != 0xBB));
    if (pack_ends) out.insert(out.end(), extra.begin(), extra.end());
  }
  return out;
}

TEST(Mpeg1Stream, PacketsOfStreamsNotPlayedAreSteppedOverWhateverTheyHold) {
  const std::string clean_path = MakeClip("lookalike_clean.mpg",
      {"-f", "lavfi", "-i", "testsrc2=size=176x144:rate=25:duration=1.6", "-f", "lavfi", "-i",
       "sine=frequency=550:sample_rate=44100:duration=1.6", "-ac", "2", "-c:v", "mpeg1video", "-g", "8", "-bf", "2",
       "-c:a", "mp2", "-b:a", "128k"});
  const auto clean = ReadBytes(clean_path);
  const auto dirty = WithLookAlikes(clean);
  // The two extra packets add 64 + 65 = 129 bytes a pack, so this asks for at least 16 packs with
  // look-alikes in them.
  ASSERT_GT(dirty.size(), clean.size() + 2000);
  const std::string dirty_path = TempPath("lookalike_dirty.mpg");
  std::ofstream(dirty_path, std::ios::binary).write(reinterpret_cast<const char*>(dirty.data()), std::streamsize(dirty.size()));

  const Decoded want = DecodeAll(clean), got = DecodeAll(dirty);
  ASSERT_EQ(got.pictures.size(), want.pictures.size());
  ASSERT_EQ(got.pictures.size(), 40u);
  for (size_t i = 0; i < got.pictures.size(); ++i) {
    EXPECT_EQ(got.pictures[i].time, want.pictures[i].time) << i;
    EXPECT_TRUE(got.pictures[i].i420 == want.pictures[i].i420) << "picture " << i;
  }
  EXPECT_TRUE(got.sound == want.sound);
  EXPECT_TRUE(got.ended);

  // The references read the two files alike, and as we do.
  const auto ref = Libmpeg2Pictures(dirty_path, got.width, got.height);
  ASSERT_TRUE(ref == Libmpeg2Pictures(clean_path, got.width, got.height));
  // The video here has no end code put after it, so libmpeg2 may keep back its last pictures; up
  // to two may be missing from the reference.
  ASSERT_GE(ref.size() + 2, got.pictures.size());
  ASSERT_LE(ref.size(), got.pictures.size());
  EXPECT_LE(WorstDifference(got.pictures, ref), 3);
  const std::string sound = TempPath("lookalike.mp2");
  ASSERT_TRUE(Ffmpeg({"-i", clean_path, "-map", "0:a", "-c", "copy", "-f", "mp2", sound}));
  ExpectSameSound(got.sound, Mpg123Sound(sound), "against mpg123");
  ExpectSameSound(got.sound, FfmpegSound(dirty_path), "against ffmpeg");

  // Seeks find the same pictures and sound through them.
  Seeker a(clean), b(dirty);
  // Compares whole landings, so the sound and the clocks must agree as well as the picture.
  for (double t : {1.2, 0.0, 0.7, 1.5, 0.3}) EXPECT_TRUE(b.Seek(t) == a.Seek(t)) << "seek to " << t;
}

}  // namespace

namespace {

TEST(Mpeg1Stream, EveryHeldPictureIsShownBeforeTheEnd) {
  // The video ends with its end code, so libmpeg2 gives its last pictures too.
  const std::string video = TempPath("late.m1v"), sound = TempPath("late.mp2");
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1.2", "-c:v", "mpeg1video", "-g",
                      "12", "-bf", "2", "-f", "mpeg1video", video}));
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1.2", "-ac", "2", "-c:a",
                      "mp2", "-b:a", "384k", "-f", "mp2", sound}));
  auto elementary = ReadBytes(video);
  // The sequence end code, 00 00 01 B7.
  elementary.insert(elementary.end(), {0, 0, 1, 0xB7});
  const auto sound_bytes = ReadBytes(sound);
  // ffmpeg's own muxing of the same streams plays the pictures as they are.
  const std::string plain_path = TempPath("late_plain.mpg"), ended = TempPath("late_ended.m1v");
  std::ofstream(ended, std::ios::binary).write(reinterpret_cast<const char*>(elementary.data()), std::streamsize(elementary.size()));
  ASSERT_TRUE(Ffmpeg({"-i", ended, "-c", "copy", "-f", "mpeg", plain_path}));
  const Decoded plain = DecodeAll(ReadBytes(plain_path), false);
  ASSERT_EQ(plain.pictures.size(), 30u);
  const std::vector<float> mpg123 = Mpg123Sound(sound);

  // Each case sets the size of the video packets and how far they lie behind the sound. With a
  // long lag the sound's reading can reach the end of the source after the pictures' last try has
  // failed, and Decode must then try them again before it ends the stream.
  struct Case {
    size_t chunk;
    double lag;
  } cases[] = {{2, 1.0}, {5, 0.9}, {16, 0.6}, {64, 1.1}, {2048, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("packets of " + std::to_string(c.chunk) + " bytes, " + std::to_string(c.lag) + " s late");
    const auto muxed = MuxVideoLate(elementary, sound_bytes, c.chunk, c.lag);
    const std::string path = TempPath("late.mpg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(muxed.data()), std::streamsize(muxed.size()));
    const Decoded got = DecodeAll(muxed);
    EXPECT_TRUE(got.ended);
    ASSERT_EQ(got.pictures.size(), plain.pictures.size());
    for (size_t i = 0; i < got.pictures.size(); ++i) {
      // Only the first packet is stamped, so the pictures are counted from it (ffmpeg's muxing of
      // the bare stream stamps its first B pictures a picture late, and is played so).
      EXPECT_EQ(got.pictures[i].time, double(i) / 25) << i;
      EXPECT_TRUE(got.pictures[i].i420 == plain.pictures[i].i420) << "picture " << i;
    }
    ExpectSameSound(got.sound, mpg123, "against mpg123");
    const auto ref = Libmpeg2Pictures(path, got.width, got.height);
    ASSERT_EQ(ref.size(), got.pictures.size());
    EXPECT_LE(WorstDifference(got.pictures, ref), 3);
  }
}

}  // namespace

namespace {

// Only a video stream is multiplexed, so a seek in such a clip finishes once its picture is shown.
std::string Mpeg2encClip(const std::string& name, const std::string& rate) {
  return Mplex(name, {Mpeg2encVideo(name, "testsrc2=size=160x128:rate=" + rate, {})});
}

TEST(Mpeg1Stream, ASeekStampsEachPictureAsPlainPlaybackDoes) {
  // Every picture's own stamp as a target, at every rate, from both encoders; and a stream whose
  // clock wraps past 2^33 ticks 0.6 s in (ffmpeg offsets its stamps to just before the wrap).
  auto ffmpeg = [](const std::string& name, const std::string& rate, std::vector<std::string> extra) {
    std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=" + rate + ":duration=2",
                                     "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2",
                                     "-c:a", "mp2", "-c:v", "mpeg1video", "-g", "9", "-bf", "2"};
    args.insert(args.end(), extra.begin(), extra.end());
    return MakeClip(name, args);
  };
  // Stamps are 33 bits at 90 kHz, so they wrap after 2^33 / 90000, about 95443.72 s.
  const double wrap = double(uint64_t(1) << 33) / 90000;
  // mpeg2enc writes one sequence header a sequence: three joined, the middle one with other matrices,
  // whose matrices must hold wherever a seek lands.
  const std::vector<std::string> sequences = {
      Mpeg2encVideo("seek_first", "testsrc2=size=160x128:rate=25", {}, false),
      Mpeg2encVideo("seek_kvcd", "mandelbrot=size=160x128:rate=25", {"-K", "kvcd"}, false),
      Mpeg2encVideo("seek_last", "cellauto=size=160x128:rate=25", {})};
  const std::vector<std::string> clips = {
      ffmpeg("seek_23976.mpg", "24000/1001", {}),
      ffmpeg("seek_25.mpg", "25", {}),
      ffmpeg("seek_2997.mpg", "30000/1001", {}),
      ffmpeg("seek_50.mpg", "50", {}),
      ffmpeg("seek_5994.mpg", "60000/1001", {}),
      ffmpeg("seek_2997_wrap.mpg", "30000/1001", {"-output_ts_offset", std::to_string(wrap - 0.6)}),
      Mpeg2encClip("seek_enc_23976.mpg", "24000/1001"),
      Mpeg2encClip("seek_enc_25.mpg", "25"),
      Mpeg2encClip("seek_enc_2997.mpg", "30000/1001"),
      Mpeg2encClip("seek_enc_50.mpg", "50"),
      Mpeg2encClip("seek_enc_5994.mpg", "60000/1001"),
      Mplex("seek_enc_matrices.mpg", sequences),
  };
  for (const std::string& clip : clips) {
    SCOPED_TRACE(clip);
    const auto bytes = ReadBytes(clip);
    const Decoded plain = DecodeAll(bytes, false);
    // Two seconds at 24000/1001 give 48 pictures, the fewest of the five rates.
    ASSERT_GE(plain.pictures.size(), 48u);
    Seeker seeker(bytes);
    // Each picture's stamp, then the same backwards, a target just past each of a few, and jumps.
    std::vector<double> targets;
    // A picture's own time is the hardest target: rounding either way could land on its neighbour.
    // Seek accepts a picture up to one tick, 1 / 90000 s, before the target for this reason.
    for (const Picture& p : plain.pictures) targets.push_back(p.time);
    for (size_t i = plain.pictures.size(); i-- > 0;) targets.push_back(plain.pictures[i].time);
    // One millisecond is about 90 ticks, well beyond that allowance, so these must land on the
    // following picture. The last picture is left out because none follows it.
    for (size_t i = 0; i + 1 < plain.pictures.size(); i += 7) targets.push_back(plain.pictures[i].time + 0.001);
    std::mt19937 random(3);
    for (int i = 0; i < 20; ++i) targets.push_back(plain.pictures[random() % plain.pictures.size()].time);
    for (double target : targets) {
      const Landing got = seeker.Seek(target);
      ASSERT_TRUE(got.ok) << "seek to " << target;
      // The first picture at or after the target, with its stamp from plain playback.
      size_t want = 0;
      while (want + 1 < plain.pictures.size() && plain.pictures[want].time < target - 1e-6) ++want;
      // Exact equality holds only if Seek works the time out from the picture's place in the
      // stream, as plain playback does, and not from its rounded stamp.
      EXPECT_EQ(got.picture_time, plain.pictures[want].time) << "seek to " << target;
      EXPECT_TRUE(got.picture == plain.pictures[want].i420) << "seek to " << target;
      // The pictures after it too.
      for (size_t next = want + 1; next < std::min(want + 3, plain.pictures.size()); ++next) {
        // These come from the decoder and demultiplexer that the seek put in place, so they show
        // that its picture count and its reading carry on correctly. Near the end fewer than two
        // are left to check.
        const Mpeg1Frame* f = seeker.stream->DecodeVideo();
        ASSERT_NE(f, nullptr) << "after a seek to " << target;
        EXPECT_EQ(f->time, plain.pictures[next].time) << "after a seek to " << target;
      }
    }
  }
}

}  // namespace
