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
std::vector<const Mpeg1Samples*> DecodeFrames(Mpeg1AudioDecoder& decoder, size_t& blocks) {
  blocks = 0;
  for (int i = 0; i < 10000; ++i) {
    if (decoder.Decode()) ++blocks;
    else if (decoder.Buffer().Ended()) break;
  }
  return {};
}

TEST(Mpeg1Audio, AnotherBitrateIsRefusedAndDecodingGoesOn) {
  auto a = ReadBytes(Fixture("tone_192k.mp2"));
  auto b = ReadBytes(Fixture("tone_96k.mp2"));
  auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(1024));
  buffer->Write(a.data(), a.size());
  buffer->Write(b.data(), b.size());
  buffer->Write(a.data(), a.size());
  buffer->SignalEnd();
  Mpeg1AudioDecoder decoder(std::move(buffer));
  EXPECT_EQ(decoder.SampleRate(), 44100);
  size_t blocks = 0;
  DecodeFrames(decoder, blocks);
  // 192 kbit/s at 44.1 kHz: 626 bytes a frame without padding.
  size_t frames_a = 0;
  for (size_t i = 0; i + 1 < a.size(); ++i)
    if (a[i] == 0xFF && (a[i + 1] & 0xFE) == 0xFC && ((a[i + 2] >> 4) == 10)) ++frames_a;
  EXPECT_EQ(blocks, 2 * frames_a);
}

}  // namespace
