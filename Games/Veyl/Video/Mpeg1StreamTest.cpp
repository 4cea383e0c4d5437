#include <gtest/gtest.h>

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

TEST(Mpeg1Stream, AStreamThatAnnouncesNothingEnds) {
  auto bytes = ReadBytes(Fixture("flat.mpg"));
  // The system header's audio and video bounds.
  for (size_t i = 0; i + 12 < bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xBB) {
      bytes[i + 9] &= 0x03;
      bytes[i + 10] &= 0xE0;
      break;
    }
  }
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  stream->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame*, void*) {}, nullptr);
  stream->Decode(0.1);
  EXPECT_TRUE(stream->has_ended);
  EXPECT_FALSE(stream->Seek(0));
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
