/*
 * Feeds damaged, foreign and empty input to Mpeg1Stream and requires only that playback reaches
 * its end; what is decoded is not checked.
 */
#include <gtest/gtest.h>

#include <random>

#include "Games/Veyl/Video/Mpeg1TestUtil.h"

using namespace Vorn::Video;
using namespace Vorn::Video::Testing;

namespace {

// Plays a damaged file to its end; the step bound turns a hang into a failure.
bool PlaysToItsEnd(const std::vector<uint8_t>& bytes) {
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  stream->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame*, void*) {}, nullptr);
  stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples*, void*) {}, nullptr);
  // 20000 steps of 0.04 allow 800 seconds of playback.
  for (int step = 0; step < 20000 && !stream->has_ended; ++step) stream->Decode(0.04);
  return stream->has_ended;
}

TEST(Mpeg1Robustness, TruncatedRandomAndForeignFilesReachTheirEnd) {
  for (const char* name : {"truncated.mpg", "random.bin", "mpeg2.vob", "tone_96k.mp2"}) {
    EXPECT_TRUE(PlaysToItsEnd(ReadBytes(Fixture(name)))) << name;
  }
  EXPECT_TRUE(PlaysToItsEnd({}));
}

TEST(Mpeg1Robustness, BitFlippedFilesReachTheirEnd) {
  auto clean = ReadBytes(Fixture("ntsc_mono.mpg"));
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    // Each seed damages a fresh copy, so flips do not pile up and a failing seed can be replayed
    // alone.
    auto bytes = clean;
    // One flip per full 10000 bytes plus one: 25000 bytes get three.
    for (size_t k = 0; k < bytes.size() / 10000 + 1; ++k) {
      size_t bit = rng() % (bytes.size() * 8);
      bytes[bit / 8] ^= uint8_t(1u << (bit % 8));
    }
    ASSERT_TRUE(PlaysToItsEnd(bytes)) << "seed " << seed;
  }
}

}  // namespace
