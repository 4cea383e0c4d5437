#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "Games/Veyl/Video/Mpeg1TestUtil.h"

using namespace Vorn::Video;
using namespace Vorn::Video::Testing;

namespace {

struct Clip {
  const char* name;
  bool exact;
};

class AgainstFfmpeg : public ::testing::TestWithParam<Clip> {};

TEST_P(AgainstFfmpeg, EveryPictureMatchesInOrderAndQuality) {
  std::string path = Fixture(GetParam().name);
  Decoded d = DecodeAll(ReadBytes(path), false);
  std::vector<uint8_t> ref = FfmpegPictures(path);
  ASSERT_GT(d.width, 0);
  size_t luma = size_t(d.width) * size_t(d.height);
  size_t chroma = size_t((d.width + 1) / 2) * size_t((d.height + 1) / 2);
  size_t frame = luma + 2 * chroma;
  ASSERT_EQ(ref.size() % frame, 0u);
  ASSERT_EQ(d.pictures.size(), ref.size() / frame);
  double sum_y = 0, sum_c = 0;
  for (size_t i = 0; i < d.pictures.size(); ++i) {
    const uint8_t* ours = d.pictures[i].i420.data();
    const uint8_t* theirs = ref.data() + i * frame;
    if (GetParam().exact) {
      ASSERT_EQ(0, std::memcmp(ours, theirs, frame)) << "picture " << i;
    }
    double y = Psnr(ours, theirs, luma);
    double c = Psnr(ours + luma, theirs + luma, 2 * chroma);
    EXPECT_GE(y, 38) << "luma of picture " << i;
    EXPECT_GE(c, 38) << "chroma of picture " << i;
    sum_y += y;
    sum_c += c;
  }
  EXPECT_GE(sum_y / double(d.pictures.size()), 44);
  EXPECT_GE(sum_c / double(d.pictures.size()), 44);
}

INSTANTIATE_TEST_SUITE_P(Clips, AgainstFfmpeg,
                         ::testing::Values(Clip{"ipb_320x240.mpg", false}, Clip{"ipb_330x250.mpg", false},
                                           Clip{"intra_matrix.mpg", false}, Clip{"ntsc_mono.mpg", false},
                                           Clip{"audio_48k.mpg", false}, Clip{"flat.mpg", true},
                                           Clip{"moving_box_240x176.mpg", false}, Clip{"busy_352x240.mpg", false}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(Mpeg1Video, PicturesAreWithinALevelOrTwoOfLibmpeg2) {
  // libmpeg2 keeps back the last pictures of a stream without a sequence end code; the rest must
  // agree. Intra pictures differ only by the two transforms' roundings (both meet IEEE 1180); in
  // predicted pictures a difference can pass on through the references.
  struct Case {
    const char* clip;
    int worst;
    double mse;
  } cases[] = {{"intra_matrix.mpg", 1, 0.01},
               {"ipb_320x240.mpg", 3, 0.03},
               {"busy_352x240.mpg", 3, 0.03},
               {"moving_box_240x176.mpg", 3, 0.03},
               {"vcd_352x240.mpg", 3, 0.03}};
  for (const Case& c : cases) {
    Decoded d = DecodeAll(ReadBytes(Fixture(c.clip)), false);
    ASSERT_GT(d.width, 0) << c.clip;
    auto ref = Libmpeg2Pictures(Fixture(c.clip), d.width, d.height);
    ASSERT_GE(ref.size() + 2, d.pictures.size()) << c.clip;
    ASSERT_LE(ref.size(), d.pictures.size()) << c.clip;
    int worst = 0;
    double squares = 0, count = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
      const auto& ours = d.pictures[i].i420;
      ASSERT_EQ(ours.size(), ref[i].size()) << c.clip;
      for (size_t j = 0; j < ours.size(); ++j) {
        int e = int(ours[j]) - int(ref[i][j]);
        worst = std::max(worst, std::abs(e));
        squares += double(e * e);
      }
      count += double(ours.size());
    }
    EXPECT_LE(worst, c.worst) << c.clip;
    EXPECT_LE(squares / count, c.mse) << c.clip;
  }
}

// ffmpeg never ends its streams with a sequence end code; the last picture must come out whole all
// the same, as it does when the end code is there (and as libmpeg2 decodes it then).
TEST(Mpeg1Video, TheLastPictureIsWholeWithoutASequenceEndCode) {
  const char* sources[] = {"mandelbrot=size=320x240:rate=25", "testsrc2=size=176x144:rate=25",
                           "cellauto=size=208x160:rate=25"};
  int n = 0;
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    const std::string name = "end" + std::to_string(n++);
    const std::string bare = TempPath(name + ".m1v"), ended = TempPath(name + "_end.m1v");
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", std::string(source) + ",trim=duration=0.6", "-c:v", "mpeg1video", "-q:v",
                        "4", "-bf", "2", "-g", "12", "-f", "mpeg1video", bare}));
    auto bytes = ReadBytes(bare);
    ASSERT_GT(bytes.size(), 4u);
    ASSERT_NE(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{0, 0, 1, 0xB7}));
    bytes.insert(bytes.end(), {0, 0, 1, 0xB7});
    {
      std::ofstream out(ended, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Both wrapped in system streams, as the player meets them.
    const std::string bare_mpg = TempPath(name + ".mpg"), ended_mpg = TempPath(name + "_end.mpg");
    ASSERT_TRUE(Ffmpeg({"-i", bare, "-c", "copy", "-f", "mpeg", bare_mpg}));
    ASSERT_TRUE(Ffmpeg({"-i", ended, "-c", "copy", "-f", "mpeg", ended_mpg}));
    Decoded without = DecodeAll(ReadBytes(bare_mpg), false), with = DecodeAll(ReadBytes(ended_mpg), false);
    ASSERT_EQ(without.pictures.size(), 15u);
    ASSERT_EQ(with.pictures.size(), without.pictures.size());
    for (size_t i = 0; i < with.pictures.size(); ++i)
      EXPECT_EQ(without.pictures[i].i420, with.pictures[i].i420) << "picture " << i;
    // libmpeg2 with the end code gives every picture; ours without it agree within the transforms'
    // roundings.
    auto ref = Libmpeg2Pictures(ended_mpg, without.width, without.height);
    ASSERT_EQ(ref.size(), without.pictures.size());
    int worst = 0;
    for (size_t i = 0; i < ref.size(); ++i)
      for (size_t j = 0; j < ref[i].size(); ++j)
        worst = std::max(worst, std::abs(int(without.pictures[i].i420[j]) - int(ref[i][j])));
    EXPECT_LE(worst, 3);
  }
}

// Film grain at every quantiser width makes every kind of coefficient code: at 1 most levels need the
// escape, many its long form (past 127); at 2 to 8 the long codes and two short codes in a row; at
// 31 a few short codes a block. Intra, predicted and bidirectional blocks each read them, and every
// picture must agree with libmpeg2's within the transforms' roundings: a code read to the wrong place
// or length shows at once as a difference of tens of levels.
TEST(Mpeg1Video, EveryKindOfCoefficientCodeReadsAsLibmpeg2ReadsIt) {
  for (const char* quantiser : {"1", "2", "5", "8", "31"}) {
    SCOPED_TRACE(std::string("quantiser ") + quantiser);
    const std::string clip = TempPath(std::string("grain_q") + quantiser + ".mpg");
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=176x144:rate=25,noise=alls=40:allf=t,trim=duration=0.4",
                        "-c:v", "mpeg1video", "-q:v", quantiser, "-bf", "2", "-g", "6", "-f", "mpeg", clip}));
    Decoded d = DecodeAll(ReadBytes(clip), false);
    ASSERT_EQ(d.pictures.size(), 10u);
    auto ref = Libmpeg2Pictures(clip, d.width, d.height);
    ASSERT_GE(ref.size() + 2, d.pictures.size());
    ASSERT_LE(ref.size(), d.pictures.size());
    int worst = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
      ASSERT_EQ(d.pictures[i].i420.size(), ref[i].size());
      for (size_t j = 0; j < ref[i].size(); ++j)
        worst = std::max(worst, std::abs(int(d.pictures[i].i420[j]) - int(ref[i][j])));
    }
    EXPECT_LE(worst, 3);
  }
}

}  // namespace

namespace {

// Hand-written elementary streams of one 16 x 16 macroblock a picture.
struct VideoWriter {
  std::vector<uint8_t> bytes;
  int bits = 0;
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bits % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> (bits % 8));
      ++bits;
    }
  }
  void Bits(const char* s) {
    for (; *s; ++s) Put(*s == '1', 1);
  }
  void Code(uint8_t code) {
    while (bits % 8) Put(0, 1);
    Put(0x000001, 24);
    Put(code, 8);
  }
  void Sequence(int matrix_value = 0) {
    Code(0xB3);
    Put(16, 12), Put(16, 12), Put(1, 4), Put(3, 4), Put(0x3FFFF, 18), Put(1, 1), Put(20, 10), Put(0, 1);
    Put(matrix_value ? 1 : 0, 1);
    for (int i = 0; matrix_value && i < 64; ++i) Put(uint32_t(i == 0 ? 8 : matrix_value), 8);
    Put(0, 1);
  }
  void Picture(int type) {
    Code(0x00);
    Put(0, 10), Put(uint32_t(type), 3), Put(0xFFFF, 16);
    if (type == 2 || type == 3) Put(0, 1), Put(1, 3);
    if (type == 3) Put(0, 1), Put(1, 3);
    Put(0, 1);
    Code(0x01);
    Put(8, 5), Put(0, 1);
  }
  // An intra macroblock whose luma blocks carry the DC difference `dc_diff` (size 3 code) on block 0.
  void IntraMacroblock(const char* block0_ac = "") {
    Bits("1"), Bits("1");               // increment 1, intra
    Bits("101"), Bits("110"), Bits(block0_ac), Bits("10");  // block 0: DC +6
    for (int b = 1; b < 4; ++b) Bits("100"), Bits("10");
    for (int b = 4; b < 6; ++b) Bits("00"), Bits("10");
  }
  void End() { Code(0xB7); }
};

std::vector<std::vector<uint8_t>> DecodeElementary(const std::vector<uint8_t>& bytes, std::vector<double>* times = nullptr) {
  auto buffer = std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Growing(1024));
  buffer->Write(bytes.data(), bytes.size());
  buffer->SignalEnd();
  Mpeg1VideoDecoder decoder(std::move(buffer));
  std::vector<std::vector<uint8_t>> out;
  while (const Mpeg1Frame* f = decoder.Decode()) {
    out.emplace_back(f->y.data, f->y.data + 256);
    if (times) times->push_back(f->time);
    if (out.size() > 16) break;
  }
  return out;
}

TEST(Mpeg1Video, ReferencePicturesComeAfterTheirBPictures) {
  VideoWriter w;
  w.Sequence();
  w.Picture(1);
  w.IntraMacroblock();
  w.Picture(2);
  w.Bits("1"), w.Bits("01"), w.Bits("1010");  // pattern only: block 0 coded
  w.Bits("1"), w.Bits("0"), w.Bits("10");     // first coefficient +1, end
  w.Picture(3);
  w.Bits("1"), w.Bits("0010"), w.Bits("1"), w.Bits("1");  // forward, zero vector
  w.Picture(3);
  w.Bits("1"), w.Bits("010"), w.Bits("1"), w.Bits("1");  // backward, zero vector
  w.End();
  std::vector<double> times;
  auto pictures = DecodeElementary(w.bytes, &times);
  ASSERT_EQ(pictures.size(), 4u);
  // The I picture holds 134 in block 0; the P picture adds 3 there: (3 x 8 x 16) / 16 = 24, made odd
  // to 23, prescaled by 32 and rounded away by 8 bits.
  const int expected[] = {134, 134, 137, 137};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pictures[size_t(i)][0], expected[i]) << i;
    EXPECT_EQ(pictures[size_t(i)][8], 134) << i;
    EXPECT_DOUBLE_EQ(times[size_t(i)], i / 25.0);
  }
}

TEST(Mpeg1Video, AMacroblockInTheLastBitsOfTheDataIsDecoded) {
  // The P picture's one macroblock (forward, zero vector, block 0 coded) is 12 bits long and ends
  // the data: fewer bits than a start code's zeros are left when it begins.
  auto stream = [](bool end_code) {
    VideoWriter w;
    w.Sequence();
    w.Picture(1);
    w.IntraMacroblock();
    w.Picture(2);
    w.Bits("1"), w.Bits("1"), w.Bits("1"), w.Bits("1"), w.Bits("1010");  // forward, zero vector, block 0
    w.Bits("1"), w.Bits("0"), w.Bits("10");                              // first coefficient +1, end
    if (end_code) w.End();
    return DecodeElementary(w.bytes);
  };
  auto bare = stream(false), ended = stream(true);
  ASSERT_EQ(bare.size(), 2u);
  EXPECT_EQ(bare, ended);
  EXPECT_EQ(bare[1][0], 137);
  EXPECT_EQ(bare[1][8], 134);
}

TEST(Mpeg1Video, ARunPastTheBlockDropsOnlyThatBlock) {
  VideoWriter w;
  w.Sequence();
  w.Picture(1);
  w.IntraMacroblock("000001" "111111" "00000101");  // escape: run 63, level 5
  w.End();
  auto pictures = DecodeElementary(w.bytes);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0][0], 0);       // block 0 left as it was
  EXPECT_EQ(pictures[0][8], 134);     // block 1 predicted from block 0's DC
  EXPECT_EQ(pictures[0][8 * 16], 134);
}

TEST(Mpeg1Video, EachSequenceHeadersMatricesHoldFromItOn) {
  // Two intra pictures with one AC coefficient each, a sequence header before each: the second
  // picture must look as it does in a stream of its own header alone. 0 is the default matrix.
  auto stream = [](std::vector<int> matrices) {
    VideoWriter w;
    for (int m : matrices) {
      w.Sequence(m);
      w.Picture(1);
      w.IntraMacroblock("11" "0");
    }
    w.End();
    return DecodeElementary(w.bytes);
  };
  const auto plain = stream({0}), heavy = stream({200});
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(heavy.size(), 1u);
  ASSERT_NE(plain[0], heavy[0]);
  const struct {
    int first, second;
  } cases[] = {{0, 200}, {200, 0}, {200, 200}, {0, 0}};
  for (const auto& c : cases) {
    const auto got = stream({c.first, c.second});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], c.first ? heavy[0] : plain[0]) << c.first << " then " << c.second;
    EXPECT_EQ(got[1], c.second ? heavy[0] : plain[0]) << c.first << " then " << c.second;
  }
}

}  // namespace
