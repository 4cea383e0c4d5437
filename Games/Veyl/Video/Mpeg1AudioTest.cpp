#include <gtest/gtest.h>

#include <cstring>

#include "Games/Veyl/Video/Mpeg1TestUtil.h"

using namespace Vorn::Video;
using namespace Vorn::Video::Testing;

namespace {

double SnrDb(const std::vector<float>& ours, const std::vector<float>& ref, size_t n) {
  double signal = 0, error = 0;
  for (size_t i = 0; i < n; ++i) {
    signal += double(ref[i]) * double(ref[i]);
    error += double(ours[i] - ref[i]) * double(ours[i] - ref[i]);
  }
  return error == 0 ? 200 : 10 * std::log10(signal / error);
}

struct SoundClip {
  const char* name;
  bool mono;
};

void PrintTo(const SoundClip& c, std::ostream* os) { *os << c.name; }

class SoundAgainstFfmpeg : public ::testing::TestWithParam<SoundClip> {};

TEST_P(SoundAgainstFfmpeg, BlocksMatchTheReference) {
  std::string path = Fixture(GetParam().name);
  Decoded d = DecodeAll(ReadBytes(path));
  std::vector<float> ref = FfmpegSound(path, GetParam().mono);
  ASSERT_FALSE(d.block_times.empty());
  EXPECT_EQ(d.sound.size(), d.block_times.size() * 1152 * 2);
  ASSERT_EQ(d.sound.size(), ref.size());
  EXPECT_GE(SnrDb(d.sound, ref, ref.size()), 60);
}

INSTANTIATE_TEST_SUITE_P(Clips, SoundAgainstFfmpeg,
                         ::testing::Values(SoundClip{"ipb_320x240.mpg", false}, SoundClip{"ntsc_mono.mpg", true},
                                           SoundClip{"audio_48k.mpg", false}));

TEST(Mpeg1Audio, SingleChannelPlaysTheSameOnBothSides) {
  Decoded d = DecodeAll(ReadBytes(Fixture("ntsc_mono.mpg")));
  ASSERT_FALSE(d.sound.empty());
  double energy = 0;
  for (size_t i = 0; i < d.sound.size(); i += 2) {
    ASSERT_EQ(d.sound[i], d.sound[i + 1]);
    energy += d.sound[i] * d.sound[i];
  }
  EXPECT_GT(energy, 1.0);
}

TEST(Mpeg1Audio, BlocksAt48kHzAreStampedEvery24ms) {
  auto bytes = ReadBytes(Fixture("audio_48k.mpg"));
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(stream->InitDecoders());
  ASSERT_NE(stream->Audio(), nullptr);
  EXPECT_EQ(stream->Audio()->SampleRate(), 48000);
  Decoded d = DecodeAll(bytes);
  ASSERT_GE(d.block_times.size(), 3u);
  for (size_t i = 0; i < d.block_times.size(); ++i) EXPECT_NEAR(d.block_times[i], 0.024 * double(i), 1e-9);
}

// Layer II frames straight from an elementary stream buffer.
struct LayerII {
  size_t blocks = 0;
  std::vector<float> sound;
};

LayerII DecodeLayerII(const uint8_t* bytes, size_t size) {
  auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(1024));
  buffer->Write(bytes, size);
  buffer->SignalEnd();
  Mpeg1AudioDecoder decoder(std::move(buffer));
  LayerII out;
  for (int i = 0; i < 10000; ++i) {
    if (const Mpeg1Samples* s = decoder.Decode()) {
      ++out.blocks;
      out.sound.insert(out.sound.end(), s->interleaved, s->interleaved + s->count * 2);
    } else if (decoder.Buffer().Ended()) {
      break;
    }
  }
  return out;
}

LayerII DecodeLayerII(const std::vector<uint8_t>& bytes) { return DecodeLayerII(bytes.data(), bytes.size()); }

// The same with the bytes written a piece at a time between calls, as packets arrive; the buffer
// drops what has been read whenever it is written.
LayerII DecodeInPieces(const uint8_t* bytes, size_t size, size_t piece) {
  Mpeg1AudioDecoder decoder(std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(64)));
  LayerII out;
  auto take = [&] {
    while (const Mpeg1Samples* s = decoder.Decode()) {
      ++out.blocks;
      out.sound.insert(out.sound.end(), s->interleaved, s->interleaved + s->count * 2);
    }
  };
  for (size_t at = 0; at < size; at += piece) {
    decoder.Buffer().Write(bytes + at, std::min(piece, size - at));
    take();
  }
  decoder.Buffer().SignalEnd();
  take();
  return out;
}

// Where each whole frame begins and how many channels it has, from the headers one after another.
struct Frame {
  size_t at;
  int channels;
};

std::vector<Frame> Frames(const std::vector<uint8_t>& d) {
  static const int kRates[4] = {44100, 48000, 32000, 0};
  static const int kBitrates[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
  std::vector<Frame> frames;
  for (size_t i = 0; i + 4 <= d.size();) {
    int bitrate = kBitrates[d[i + 2] >> 4], rate = kRates[(d[i + 2] >> 2) & 3];
    if (d[i] != 0xFF || (d[i + 1] & 0xFE) != 0xFC || bitrate == 0 || rate == 0) break;
    frames.push_back({i, (d[i + 3] >> 6) == 3 ? 1 : 2});
    i += size_t(bitrate * 144000 / rate + ((d[i + 2] >> 1) & 1));
  }
  return frames;
}

// mpg123's decode as floats, a single channel on both sides.
std::vector<float> Mpg123Sound(const std::string& path) {
  std::string out = TempPath("mpg123.f32");
  EXPECT_EQ(0, Vorn::Util::RunAndWait({"mpg123", "-q", "-e", "f32", "--stereo", "-O", out, path})) << path;
  auto bytes = ReadBytes(out);
  std::vector<float> s(bytes.size() / 4);
  std::memcpy(s.data(), bytes.data(), s.size() * 4);
  return s;
}

struct SwitchingClip {
  const char* name;
  size_t frames;
};

void PrintTo(const SwitchingClip& c, std::ostream* os) { *os << c.name; }

class LayerIIAgainstMpg123 : public ::testing::TestWithParam<SwitchingClip> {};

// Stereo and joint stereo frame by frame as twolame chooses them, runs of stereo and single-channel
// frames, runs of 192 and 96 kbit/s frames: every frame decodes by its own header. Besides, mp2enc's
// 32 kHz frames with CRCs.
TEST_P(LayerIIAgainstMpg123, EveryFrameDecodesByItsOwnHeader) {
  std::string path = Fixture(GetParam().name);
  auto bytes = ReadBytes(path);
  std::vector<Frame> frames = Frames(bytes);
  ASSERT_EQ(frames.size(), GetParam().frames);
  LayerII ours = DecodeLayerII(bytes);
  std::vector<float> ref = Mpg123Sound(path);
  ASSERT_EQ(ours.blocks, frames.size());
  ASSERT_EQ(ours.sound.size(), ref.size());
  double signal = 0, error = 0, worst = 0;
  for (size_t f = 0; f < frames.size(); ++f) {
    // Where the channels change, mpg123 starts its filter afresh and we carry on with what each side
    // played; the filter holds 480 samples of the past.
    size_t from = f > 0 && frames[f].channels != frames[f - 1].channels ? 480 : 0;
    for (size_t i = (f * 1152 + from) * 2; i < (f + 1) * 1152 * 2; ++i) {
      double d = double(ours.sound[i]) - double(ref[i]);
      signal += double(ref[i]) * double(ref[i]);
      error += d * d;
      worst = std::max(worst, std::fabs(d));
    }
    if (frames[f].channels == 1)
      for (size_t i = f * 1152 * 2; i < (f + 1) * 1152 * 2; i += 2) ASSERT_EQ(ours.sound[i], ours.sound[i + 1]) << "frame " << f;
  }
  EXPECT_GT(signal, 1.0);
  EXPECT_GE(10 * std::log10(signal / error), 85);
  // Below half a 16-bit step everywhere.
  EXPECT_LT(worst, 1.0 / 65536);
  // The same frames muxed into a system stream by ffmpeg play the same through the stream.
  Decoded d = DecodeAll(ReadBytes(MakeClip(std::string(GetParam().name) + ".mpg", {"-i", path, "-c:a", "copy"})));
  EXPECT_TRUE(d.ended);
  EXPECT_EQ(d.sound, ours.sound);
}

INSTANTIATE_TEST_SUITE_P(Clips, LayerIIAgainstMpg123,
                         ::testing::Values(SwitchingClip{"layer2_joint_switch.mp2", 39},
                                           SwitchingClip{"layer2_mono_stereo.mp2", 39},
                                           SwitchingClip{"layer2_bitrate_switch.mp2", 39},
                                           SwitchingClip{"layer2_mp2enc_32k_crc.mp2", 16},
                                           SwitchingClip{"tone_192k.mp2", 12}));

TEST(Mpeg1Audio, AnotherBitrateDecodesToo) {
  auto a = ReadBytes(Fixture("tone_192k.mp2"));
  auto b = ReadBytes(Fixture("tone_96k.mp2"));
  std::vector<uint8_t> all = a;
  all.insert(all.end(), b.begin(), b.end());
  all.insert(all.end(), a.begin(), a.end());
  EXPECT_EQ(DecodeLayerII(all).blocks, 2 * Frames(a).size() + Frames(b).size());
}

// Ten frames at 44.1 kHz, ten at 48 kHz and ten more at 44.1 kHz: the sound ends with the first ten
// (as mpg123 gives them decoding those alone), and starts again after a rewind.
TEST(Mpeg1Audio, AnotherSamplingFrequencyEndsTheSound) {
  auto bytes = ReadBytes(Fixture("layer2_rate_change.mp2"));
  std::vector<Frame> frames = Frames(bytes);
  ASSERT_EQ(frames.size(), 30u);
  auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(1024));
  buffer->Write(bytes.data(), bytes.size());
  buffer->SignalEnd();
  Mpeg1AudioDecoder decoder(std::move(buffer));
  EXPECT_EQ(decoder.SampleRate(), 44100);
  std::vector<float> first;
  for (int round = 0; round < 2; ++round) {
    std::vector<float> sound;
    for (int i = 0; i < 1000 && !decoder.Buffer().Ended(); ++i)
      if (const Mpeg1Samples* s = decoder.Decode()) sound.insert(sound.end(), s->interleaved, s->interleaved + 2304);
    EXPECT_TRUE(decoder.Buffer().Ended());
    EXPECT_EQ(sound.size(), 10u * 2304) << "round " << round;
    EXPECT_EQ(decoder.SampleRate(), 44100);
    if (round == 0) first = sound;
    else EXPECT_EQ(sound, first);
    // As a seek does: the buffer starts again empty and is filled anew.
    decoder.Rewind();
    decoder.Buffer().Write(bytes.data(), bytes.size());
    decoder.Buffer().SignalEnd();
  }
  // Through the stream the sound ends there too, and so does the stream.
  Decoded d = DecodeAll(ReadBytes(MakeClip("layer2_rate_change.mpg", {"-i", Fixture("layer2_rate_change.mp2"), "-c:a", "copy"})));
  EXPECT_TRUE(d.ended);
  EXPECT_EQ(d.sound, first);
  std::string ten = TempPath("ten_frames.mp2");
  std::ofstream(ten, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(frames[10].at));
  std::vector<float> ref = Mpg123Sound(ten);
  ASSERT_EQ(ref.size(), first.size());
  double worst = 0;
  for (size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::fabs(double(first[i]) - double(ref[i])));
  EXPECT_LT(worst, 1.0 / 65536);
}

// A header damaged in its sampling frequency bits looks like a change of frequency; the next header,
// still at the stream's frequency, shows it is not one: that frame is lost, the sound goes on.
TEST(Mpeg1Audio, ADamagedFrequencyInAHeaderDoesNotEndTheSound) {
  auto bytes = ReadBytes(Fixture("layer2_joint_switch.mp2"));
  std::vector<Frame> frames = Frames(bytes);
  ASSERT_GT(frames.size(), 10u);
  std::vector<uint8_t> without(bytes.begin(), bytes.begin() + std::ptrdiff_t(frames[5].at));
  without.insert(without.end(), bytes.begin() + std::ptrdiff_t(frames[6].at), bytes.end());
  bytes[frames[5].at + 2] = uint8_t((bytes[frames[5].at + 2] & ~0x0C) | 0x04);  // 48 kHz
  LayerII damaged = DecodeLayerII(bytes);
  EXPECT_EQ(damaged.blocks, frames.size() - 1);
  EXPECT_EQ(damaged.sound, DecodeLayerII(without).sound);
}

// Frame data may hold a sync pattern and something like a header. Where the decoder has to search
// (at the start, after a seek, after damage), it takes a header only when the next one follows it.
TEST(Mpeg1Audio, AFalseHeaderInsideAFrameIsPassedOver) {
  auto bytes = ReadBytes(Fixture("layer2_joint_switch.mp2"));
  std::vector<Frame> frames = Frames(bytes);
  ASSERT_GT(frames.size(), 6u);
  // 160 kbit/s, 44.1 kHz, stereo, no CRC, twenty bytes before the end of frame 3.
  const uint8_t fake[4] = {0xFF, 0xFD, 0x90, 0x00};
  const size_t at = frames[4].at - 20;
  std::memcpy(bytes.data() + at, fake, 4);
  ASSERT_NE(bytes[at + 522], 0xFF);
  // In step, the fake header is only damaged data of frame 3.
  EXPECT_EQ(DecodeLayerII(bytes).blocks, frames.size());
  // From inside frame 3 the search meets the fake header first, and the sound begins with frame 4.
  LayerII cut = DecodeLayerII(bytes.data() + frames[3].at + 50, bytes.size() - frames[3].at - 50);
  LayerII from_next = DecodeLayerII(bytes.data() + frames[4].at, bytes.size() - frames[4].at);
  EXPECT_EQ(cut.blocks, frames.size() - 4);
  EXPECT_EQ(cut.sound, from_next.sound);
  // Also when the bytes come in pieces and the confirmation waits for the next one, while the buffer
  // would drop what lies behind the fake header.
  for (size_t piece : {7, 320, 400, 500}) {
    LayerII pieces = DecodeInPieces(bytes.data() + frames[3].at + 50, bytes.size() - frames[3].at - 50, piece);
    EXPECT_EQ(pieces.sound, from_next.sound) << "pieces of " << piece;
  }
  // With frame 3's own header damaged, the search from there meets the fake header too: frame 3 is
  // lost and the rest plays as if it had never been there.
  bytes[frames[3].at] = 0x12;
  std::vector<uint8_t> without(bytes.begin(), bytes.begin() + std::ptrdiff_t(frames[3].at));
  without.insert(without.end(), bytes.begin() + std::ptrdiff_t(frames[4].at), bytes.end());
  LayerII damaged = DecodeLayerII(bytes);
  EXPECT_EQ(damaged.blocks, frames.size() - 1);
  EXPECT_EQ(damaged.sound, DecodeLayerII(without).sound);
}

}  // namespace

namespace {

// A seek lands inside a frame, often among sync patterns of frame data and rejected headers: the
// sound up to the lead time still comes with the seek.
TEST(Mpeg1Audio, SoundComesWithEverySeek) {
  for (const char* name : {"busy_352x240.mpg", "ipb_320x240.mpg"}) {
    auto bytes = ReadBytes(Fixture(name));
    auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
    stream->audio_lead_time = 0.14;
    std::vector<double> times;
    stream->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame*, void*) {}, nullptr);
    stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples* s, void* u) {
      static_cast<std::vector<double>*>(u)->push_back(s->time);
    }, &times);
    for (double target : {0.1, 0.2, 0.25, 0.3, 0.35, 0.4, 0.05, 0.45}) {
      times.clear();
      ASSERT_TRUE(stream->Seek(target)) << name << " " << target;
      ASSERT_FALSE(times.empty()) << name << " " << target;
      EXPECT_GE(times.back() + 1152.0 / 44100, stream->time + stream->audio_lead_time) << name << " " << target;
    }
  }
}

}  // namespace
