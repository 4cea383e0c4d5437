// Every picture and sound sample the decoders give for the project's clips, against digests kept
// beside the fixtures: a faster decoder must give the same bytes. VEYL_MPEG1_RECORD=<file> writes
// the digests of the decoder as it stands instead of checking them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "Games/Veyl/Video/Mpeg1TestUtil.h"

using namespace Vorn::Video;
using namespace Vorn::Video::Testing;

namespace {

struct Digest {
  uint64_t h = 14695981039346656037ull;
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
};

std::string Hex(uint64_t v) {
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

// One line a clip: pictures, their digest (times and bytes), blocks, their digest (times and samples).
std::string Describe(const Decoded& d) {
  Digest pictures, sound;
  for (const Picture& p : d.pictures) {
    pictures.Add(&p.time, sizeof p.time);
    pictures.Add(p.i420.data(), p.i420.size());
  }
  for (double t : d.block_times) sound.Add(&t, sizeof t);
  sound.Add(d.sound.data(), d.sound.size() * sizeof(float));
  std::ostringstream out;
  out << d.pictures.size() << " " << Hex(pictures.h) << " " << d.block_times.size() << " " << Hex(sound.h);
  return out.str();
}

// Bare layer II frames through the sound decoder alone.
std::string DescribeLayerII(const std::vector<uint8_t>& bytes) {
  auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(1024));
  buffer->Write(bytes.data(), bytes.size());
  buffer->SignalEnd();
  Mpeg1AudioDecoder decoder(std::move(buffer));
  Decoded d;
  for (int i = 0; i < 100000; ++i) {
    if (const Mpeg1Samples* s = decoder.Decode()) {
      d.block_times.push_back(s->time);
      d.sound.insert(d.sound.end(), s->interleaved, s->interleaved + s->count * 2);
    } else if (decoder.Buffer().Ended()) {
      break;
    }
  }
  return Describe(d);
}

// Seeks with sound: the picture each lands on and the sound blocks it starts.
std::string DescribeSeeks(const std::vector<uint8_t>& bytes) {
  Decoded d;
  auto stream = Mpeg1Stream::FromMemory(bytes.data(), bytes.size());
  stream->audio_lead_time = 0.14;
  stream->SetPictureCallback([](Mpeg1Stream*, const Mpeg1Frame* f, void* u) {
    static_cast<Decoded*>(u)->pictures.push_back(ToI420(*f));
  }, &d);
  stream->SetSoundCallback([](Mpeg1Stream*, const Mpeg1Samples* s, void* u) {
    auto* d = static_cast<Decoded*>(u);
    d->block_times.push_back(s->time);
    d->sound.insert(d->sound.end(), s->interleaved, s->interleaved + s->count * 2);
  }, &d);
  for (double t : {1.5, 0.3, 0.9, 0.0, 1.2}) stream->Seek(t);
  return Describe(d);
}

const char* const kClips[] = {
    "Games/Veyl/Video/intro.mpg",
    "Games/Veyl/Video/TestData/ipb_320x240.mpg",
    "Games/Veyl/Video/TestData/ipb_330x250.mpg",
    "Games/Veyl/Video/TestData/intra_matrix.mpg",
    "Games/Veyl/Video/TestData/ntsc_mono.mpg",
    "Games/Veyl/Video/TestData/audio_48k.mpg",
    "Games/Veyl/Video/TestData/flat.mpg",
    "Games/Veyl/Video/TestData/moving_box_240x176.mpg",
    "Games/Veyl/Video/TestData/busy_352x240.mpg",
    "Games/Veyl/Video/TestData/truncated.mpg",
    "Games/Veyl/Video/TestData/vcd_352x240.mpg",
    // A non-intra matrix of 1 to 5 (and an intra one of 255), so that small levels dequantise to 0.
    "Games/Veyl/Video/TestData/extreme_matrix.mpg",
    "Games/Veyl/Video/TestData/tone_192k.mp2",
    "Games/Veyl/Video/TestData/tone_96k.mp2",
};

std::map<std::string, std::string> Current() {
  std::map<std::string, std::string> lines;
  // Damaged bytes: codes that do not exist, vectors and runs out of range, missing ends.
  for (const char* clip : {"ipb_320x240.mpg", "moving_box_240x176.mpg", "busy_352x240.mpg"}) {
    auto bytes = ReadBytes(Fixture(clip));
    for (size_t i = 4096; i < bytes.size(); i += 1499) bytes[i] ^= uint8_t(1 << (i % 8));
    lines[std::string(clip) + " damaged"] = Describe(DecodeAll(bytes));
  }
  for (const char* clip : kClips) {
    auto bytes = ReadBytes(std::string(VORN_SOURCE_DIR) + "/" + clip);
    EXPECT_FALSE(bytes.empty()) << clip;
    std::string name = clip;
    if (name.ends_with(".mp2")) {
      lines[name] = DescribeLayerII(bytes);
    } else {
      lines[name] = Describe(DecodeAll(bytes));
      lines[name + " video-only"] = Describe(DecodeAll(bytes, false));
      lines[name + " seeks"] = DescribeSeeks(bytes);
    }
  }
  return lines;
}

TEST(Mpeg1Digest, EveryPictureAndSampleIsAsRecorded) {
  std::map<std::string, std::string> now = Current();
  if (const char* record = std::getenv("VEYL_MPEG1_RECORD")) {
    std::ofstream out(record);
    for (const auto& [name, line] : now) out << name << " " << line << "\n";
    GTEST_SKIP() << "recorded into " << record;
  }
  std::ifstream in(Fixture("digests.txt"));
  ASSERT_TRUE(in) << "no digests beside the fixtures";
  std::map<std::string, std::string> want;
  std::string line;
  while (std::getline(in, line)) {
    // The name is everything before the last four fields.
    size_t cut = line.size();
    for (int i = 0; i < 4 && cut != std::string::npos; ++i) cut = line.rfind(' ', cut - 1);
    ASSERT_NE(cut, std::string::npos) << line;
    want[line.substr(0, cut)] = line.substr(cut + 1);
  }
  EXPECT_EQ(want.size(), now.size());
  for (const auto& [name, line] : now) EXPECT_EQ(line, want[name]) << name;
}

}  // namespace
