// Seeks over streams of every rate and packet layout the encoders and our own writer give: each
// lands on the picture plain playback shows, a seek that fails leaves playback as it was, and
// packets shorter than their own headers lose nothing.
#include <gtest/gtest.h>

#include <future>
#include <random>

#include "Games/Veyl/Video/Mpeg1TestUtil.h"

using namespace Vorn::Video;
using namespace Vorn::Video::Testing;

namespace {

// An ffmpeg clip of `size` at `kbps` video kilobits a second, in packets of `packet` bytes.
std::string FfmpegClip(const std::string& name, const std::string& size, int kbps, int packet, int gop = 12) {
  const std::string rate = std::to_string(kbps) + "k";
  return MakeClip(name, {"-f", "lavfi", "-i", Source(size, 3), "-f", "lavfi", "-i", Tone(3), "-ac", "2", "-c:v",
                         "mpeg1video", "-b:v", rate, "-g", std::to_string(gop), "-bf", "2", "-c:a", "mp2", "-b:a", "64k", "-packetsize",
                         std::to_string(packet)});
}

// mpeg2enc's video at `kbps` with a longer sound, muxed by mplex: the stream ends in sound alone.
std::string Mpeg2encClip(const std::string& name, int kbps) {
  const std::string video = Mpeg2encVideo(name, Source("176x144", 4), {"-b", std::to_string(kbps)}, true, 2.5);
  const std::string sound = TempPath(name + ".mp2");
  if (!std::filesystem::exists(sound))
    EXPECT_TRUE(Ffmpeg({"-f", "lavfi", "-i", Tone(3.5), "-ac", "2", "-c:a", "mp2", "-b:a", "64k", "-f", "mp2", sound}));
  return Mplex(name + ".mpg", {video}, {sound});
}

std::string OurClip(const std::string& name, const MuxOptions& options) {
  const std::string path = TempPath(name);
  if (!std::filesystem::exists(path)) {
    const Elementary e = LowRateElementary();
    WriteBytes(path, MuxEachPicture(e.video, e.sound, options));
  }
  return path;
}

struct Seen {
  std::vector<Picture> pictures;
  std::vector<float> sound;
};

std::unique_ptr<Mpeg1Stream> Open(const std::vector<uint8_t>& bytes, Seen& seen) {
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  stream->audio_lead_time = 0.14;
  stream->SetPictureCallback(
      [](Mpeg1Stream*, const Mpeg1Frame* f, void* u) { static_cast<Seen*>(u)->pictures.push_back(ToI420(*f)); },
      &seen);
  stream->SetSoundCallback(
      [](Mpeg1Stream*, const Mpeg1Samples* s, void* u) {
        auto& sound = static_cast<Seen*>(u)->sound;
        sound.insert(sound.end(), s->interleaved, s->interleaved + s->count * 2);
      },
      &seen);
  return stream;
}

// The first picture of plain playback at or after `target`.
size_t Due(const Decoded& plain, double target) {
  size_t want = 0;
  while (want + 1 < plain.pictures.size() && plain.pictures[want].time < target - 1e-6) ++want;
  return want;
}

// Seeks forwards, backwards and at random over every stream of the table: a list of what went wrong.
std::vector<std::string> SeekEverywhere(const std::string& clip) {
  std::vector<std::string> faults;
  const auto bytes = ReadBytes(clip);
  const Decoded plain = DecodeAll(bytes, false);
  if (plain.pictures.size() < 40) return {clip + ": only " + std::to_string(plain.pictures.size()) + " pictures"};
  std::vector<double> targets;
  for (size_t i = 0; i < plain.pictures.size(); i += 3) targets.push_back(plain.pictures[i].time);
  for (size_t i = plain.pictures.size(); i-- > 0;)
    if (i % 5 == 1) targets.push_back(plain.pictures[i].time + 0.013);
  std::mt19937 random(11);
  for (int i = 0; i < 20; ++i) targets.push_back(plain.pictures[random() % plain.pictures.size()].time);
  Seen seen;
  auto stream = Open(bytes, seen);
  for (double target : targets) {
    seen = Seen();
    const bool ok = stream->Seek(target);
    const size_t want = Due(plain, target);
    std::string at = clip + ": seek to " + std::to_string(target);
    if (!ok || seen.pictures.empty()) {
      faults.push_back(at + " failed");
      continue;
    }
    if (seen.pictures.back().time != plain.pictures[want].time)
      faults.push_back(at + " shows " + std::to_string(seen.pictures.back().time) + " for " +
                       std::to_string(plain.pictures[want].time));
    else if (seen.pictures.back().i420 != plain.pictures[want].i420)
      faults.push_back(at + " shows other samples");
    // The picture after it too.
    const Mpeg1Frame* next = stream->DecodeVideo();
    if (want + 1 < plain.pictures.size() && (!next || next->time != plain.pictures[want + 1].time ||
                                             ToI420(*next).i420 != plain.pictures[want + 1].i420))
      faults.push_back(at + ": the next picture is not plain playback's");
  }
  return faults;
}

TEST(Mpeg1Seek, EverySeekLandsOnThePicturePlainPlaybackShows) {
  // Made one after the other (the makers share their temporary files), then searched in parallel.
  const std::vector<std::string> clips = {
      FfmpegClip("seek_64k.mpg", "176x144", 64, 2048),
      FfmpegClip("seek_150k.mpg", "176x144", 150, 2048),
      FfmpegClip("seek_150k_512.mpg", "176x144", 150, 512),
      FfmpegClip("seek_100k_4096.mpg", "160x120", 100, 4096, 15),
      FfmpegClip("seek_400k_1024.mpg", "320x240", 400, 1024, 9),
      FfmpegClip("seek_1500k.mpg", "320x240", 1500, 2048, 6),
      Mpeg2encClip("seek_enc_150k", 150),
      Mpeg2encClip("seek_enc_64k", 64),
      OurClip("seek_sparse.mpg", {700, true, false}),
      OurClip("seek_sparse_small.mpg", {180, true, false}),
      OurClip("seek_sparse_short.mpg", {400, true, true}),
  };
  std::vector<std::future<std::vector<std::string>>> runs;
  for (const std::string& clip : clips) runs.push_back(std::async(std::launch::async, SeekEverywhere, clip));
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::vector<std::string> faults = runs[i].get();
    EXPECT_TRUE(faults.empty()) << clips[i] << ": " << faults.size() << " faults, the first: " << (faults.empty() ? "" : faults.front());
  }
}

TEST(Mpeg1Seek, PacketsShorterThanTheirHeadersLoseNothing) {
  const Elementary e = LowRateElementary();
  const auto clean = MuxEachPicture(e.video, e.sound, {2048, false, false});
  const auto dirty = MuxEachPicture(e.video, e.sound, {2048, false, true});
  const std::string clean_path = TempPath("short_clean.mpg"), dirty_path = TempPath("short_dirty.mpg");
  WriteBytes(clean_path, clean);
  WriteBytes(dirty_path, dirty);
  const Decoded want = DecodeAll(clean), got = DecodeAll(dirty);
  ASSERT_EQ(want.pictures.size(), 75u);
  ASSERT_EQ(got.pictures.size(), want.pictures.size());
  for (size_t i = 0; i < got.pictures.size(); ++i) {
    EXPECT_EQ(got.pictures[i].time, want.pictures[i].time) << i;
    EXPECT_TRUE(got.pictures[i].i420 == want.pictures[i].i420) << "picture " << i;
  }
  // ffmpeg plays both files alike, and our sound is its sound of the clean file.
  const std::vector<float> reference = FfmpegSound(clean_path);
  ASSERT_EQ(FfmpegSound(dirty_path), reference);
  ExpectSameSound(got.sound, reference, "against ffmpeg");
  const std::vector<uint8_t> ref = FfmpegPictures(clean_path);
  const size_t frame = want.pictures[0].i420.size();
  ASSERT_EQ(ref.size(), frame * want.pictures.size());
  for (size_t i = 0; i < got.pictures.size(); ++i)
    EXPECT_GE(Psnr(got.pictures[i].i420.data(), ref.data() + i * frame, frame), 38) << "picture " << i;
}

// A failed seek: the next pictures and sound are those of playback without it.
TEST(Mpeg1Seek, ASeekThatFailsLeavesPlaybackWhereItWas) {
  // MPEG-1 video, then MPEG-2 video, which is refused: a seek into the second part finds no picture.
  const auto bytes = JoinedWithMpeg2();
  ASSERT_FALSE(bytes.empty());

  // Plain playback up to 1 s, then on.
  Seen plain;
  auto reference = Open(bytes, plain);
  for (int i = 0; i < 100; ++i) reference->Decode(0.01);
  const size_t pictures_then = plain.pictures.size(), sound_then = plain.sound.size();
  for (int i = 0; i < 100; ++i) reference->Decode(0.01);
  ASSERT_GT(plain.pictures.size(), pictures_then + 20);

  for (double target : {3.0, 2.5, 3.5}) {
    SCOPED_TRACE("seek to " + std::to_string(target));
    Seen seen;
    auto stream = Open(bytes, seen);
    for (int i = 0; i < 100; ++i) stream->Decode(0.01);
    ASSERT_EQ(seen.pictures.size(), pictures_then);
    const double time = stream->time;
    EXPECT_FALSE(stream->Seek(target));
    EXPECT_EQ(stream->time, time);
    EXPECT_EQ(seen.pictures.size(), pictures_then);
    EXPECT_EQ(seen.sound.size(), sound_then);
    for (int i = 0; i < 100; ++i) stream->Decode(0.01);
    ASSERT_EQ(seen.pictures.size(), plain.pictures.size());
    for (size_t i = pictures_then; i < seen.pictures.size(); ++i) {
      EXPECT_EQ(seen.pictures[i].time, plain.pictures[i].time) << i;
      EXPECT_TRUE(seen.pictures[i].i420 == plain.pictures[i].i420) << "picture " << i;
    }
    EXPECT_TRUE(seen.sound == plain.sound);
  }
}

TEST(Mpeg1Seek, PastTheEndOfACutFileIsTheLastWholePicture) {
  const std::string clip = FfmpegClip("cut_whole.mpg", "176x144", 150, 2048);
  const auto whole = ReadBytes(clip);
  const Decoded full = DecodeAll(whole, false);
  // Cut inside the last intra picture but one, well before its end.
  std::vector<size_t> intra;
  for (size_t i = 0; i + 6 < whole.size(); ++i)
    if (whole[i] == 0 && whole[i + 1] == 0 && whole[i + 2] == 1 && whole[i + 3] == 0 && (whole[i + 5] >> 3 & 7) == 1)
      intra.push_back(i);
  ASSERT_GE(intra.size(), 3u);
  const size_t at = intra[intra.size() - 2];
  size_t end = at + 4;
  while (!(whole[end] == 0 && whole[end + 1] == 0 && whole[end + 2] == 1 && whole[end + 3] == 0)) ++end;
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(at + (end - at) / 2));
  const Decoded plain = DecodeAll(cut, false);
  // The last picture of plain playback that is the uncut file's.
  size_t last = 0;
  while (last + 1 < plain.pictures.size() && plain.pictures[last + 1].i420 == full.pictures[last + 1].i420) ++last;
  ASSERT_GT(last, 20u);
  for (double target : {100.0, plain.pictures.back().time, plain.pictures[last].time}) {
    Seen seen;
    auto stream = Open(cut, seen);
    ASSERT_TRUE(stream->Seek(target)) << target;
    ASSERT_FALSE(seen.pictures.empty());
    EXPECT_EQ(seen.pictures.back().time, plain.pictures[last].time) << target;
    EXPECT_TRUE(seen.pictures.back().i420 == plain.pictures[last].i420) << target;
  }
}

}  // namespace
