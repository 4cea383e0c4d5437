#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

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
    EXPECT_LE(WorstDifference(without.pictures, ref), 3);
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
    EXPECT_LE(WorstDifference(d.pictures, ref), 3);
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

namespace {

// Two ffmpeg clips joined as `cat` joins them: the second's sequence headers carry other matrices, or
// another picture size. Our pictures must be the two clips' own, one after the other, and agree with
// libmpeg2's.
TEST(Mpeg1Video, JoinedClipsPlayEachWithItsOwnSequenceHeader) {
  auto flat = [](int first, int rest) {
    std::string m = std::to_string(first);
    for (int i = 1; i < 64; ++i) m += "," + std::to_string(rest);
    return m;
  };
  auto clip = [](const std::string& name, const std::string& source, std::vector<std::string> matrices) {
    std::vector<std::string> args = {"-f", "lavfi", "-i", source + ",trim=duration=0.6", "-c:v", "mpeg1video", "-g",
                                     "6", "-bf", "2", "-q:v", "3"};
    args.insert(args.end(), matrices.begin(), matrices.end());
    return MakeClip(name, args);
  };
  const std::string coarse = clip("join_coarse.mpg", "testsrc2=size=176x144:rate=25",
                                  {"-intra_matrix", flat(8, 40), "-inter_matrix", flat(40, 40)});
  const std::string plain = clip("join_plain.mpg", "mandelbrot=size=176x144:rate=25", {});
  const std::string fine = clip("join_fine.mpg", "cellauto=size=176x144:rate=25",
                                {"-intra_matrix", flat(8, 9), "-inter_matrix", flat(12, 12)});
  const std::string smaller = clip("join_small.mpg", "testsrc2=size=160x128:rate=25", {});
  const struct {
    std::string first, second;
  } cases[] = {{coarse, plain}, {plain, coarse}, {coarse, fine}, {fine, plain}, {coarse, smaller}, {smaller, fine}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first + " then " + c.second);
    auto joined = ReadBytes(c.first);
    const auto second = ReadBytes(c.second);
    joined.insert(joined.end(), second.begin(), second.end());
    const std::string path = TempPath("joined" + std::to_string(n++) + ".mpg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(joined.data()), std::streamsize(joined.size()));

    Decoded want = DecodeAll(ReadBytes(c.first), false);
    const Decoded after = DecodeAll(second, false);
    want.pictures.insert(want.pictures.end(), after.pictures.begin(), after.pictures.end());
    const Decoded got = DecodeAll(joined, false);
    ASSERT_EQ(got.pictures.size(), 30u);
    ASSERT_EQ(got.pictures.size(), want.pictures.size());
    for (size_t i = 0; i < got.pictures.size(); ++i) {
      EXPECT_EQ(got.pictures[i].time, i / 25.0) << i;
      EXPECT_TRUE(got.pictures[i].i420 == want.pictures[i].i420) << "picture " << i;
    }
    // libmpeg2 keeps back the last two pictures (no sequence end code) and follows a new size.
    std::vector<std::pair<int, int>> sizes;
    const auto ref = Libmpeg2Pictures(path, 0, 0, true, &sizes);
    ASSERT_EQ(ref.size() + 2, got.pictures.size());
    for (size_t i = 0; i < ref.size(); ++i)
      EXPECT_EQ(got.pictures[i].i420.size(), size_t(sizes[i].first * sizes[i].second * 3 / 2)) << "picture " << i;
    EXPECT_LE(WorstDifference(got.pictures, ref), 3);
  }
}

// A bare video stream of D pictures, which no encoder here writes: every macroblock intra with a DC
// term alone for each block and an end-of-macroblock bit. The DC terms are drawn at random.
std::vector<uint8_t> DPictures(int mb_width, int mb_height, int pictures, unsigned seed) {
  VideoWriter w;
  w.Code(0xB3);
  w.Put(uint32_t(mb_width * 16), 12), w.Put(uint32_t(mb_height * 16), 12), w.Put(1, 4), w.Put(3, 4);
  w.Put(0x3FFFF, 18), w.Put(1, 1), w.Put(20, 10), w.Put(0, 1), w.Put(0, 1), w.Put(0, 1);
  w.Code(0xB8);
  w.Put(0, 25), w.Put(1, 1), w.Put(0, 1), w.Put(0, 5);  // time code, closed group, not broken
  static const char* const kLuma[] = {"100", "00", "01", "101", "110", "1110", "11110", "111110", "1111110"};
  static const char* const kChroma[] = {"00", "01", "10", "110", "1110", "11110", "111110", "1111110", "11111110"};
  std::mt19937 random(seed);
  for (int p = 0; p < pictures; ++p) {
    w.Code(0x00);
    w.Put(uint32_t(p), 10), w.Put(4, 3), w.Put(0xFFFF, 16), w.Put(0, 1);
    for (int row = 0; row < mb_height; ++row) {
      w.Code(uint8_t(row + 1));
      w.Put(8, 5), w.Put(0, 1);
      int predictor[3] = {128, 128, 128};
      for (int col = 0; col < mb_width; ++col) {
        w.Bits("1"), w.Bits("1");  // increment 1, intra
        for (int block = 0; block < 6; ++block) {
          int& pred = predictor[block < 4 ? 0 : block - 3];
          // Now and then a jump across the whole range, else a small step.
          const int value = random() % 4 == 0 ? int(random() % 256) : std::clamp(pred + int(random() % 21) - 10, 0, 255);
          const int diff = value - pred;
          int size = 0;
          while ((1 << size) <= std::abs(diff)) ++size;
          w.Bits(block < 4 ? kLuma[size] : kChroma[size]);
          if (size) w.Put(uint32_t(diff > 0 ? diff : diff + (1 << size) - 1), size);
          pred = value;
        }
        w.Bits("1");  // end of macroblock
      }
    }
  }
  w.End();
  return w.bytes;
}

TEST(Mpeg1Video, DPicturesDecodeAsLibmpeg2DecodesThem) {
  const struct {
    int mb_width, mb_height, pictures;
  } cases[] = {{3, 2, 4}, {11, 9, 6}, {1, 1, 1}};
  unsigned seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mb_width * 16) + " x " + std::to_string(c.mb_height * 16));
    const auto bytes = DPictures(c.mb_width, c.mb_height, c.pictures, seed++);
    const std::string path = TempPath("d" + std::to_string(seed) + ".m1v");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const int width = c.mb_width * 16, height = c.mb_height * 16;
    const auto ref = Libmpeg2Pictures(path, width, height, false);
    ASSERT_EQ(ref.size(), size_t(c.pictures));
    // Through a system stream (ours: ffmpeg's muxer drops D pictures), as the player meets them.
    const Decoded got = DecodeAll(MuxVideoLate(bytes, {}, 2048, 0), false);
    ASSERT_EQ(got.pictures.size(), ref.size());
    for (size_t i = 0; i < ref.size(); ++i) {
      EXPECT_EQ(got.pictures[i].time, i / 25.0);
      EXPECT_TRUE(got.pictures[i].i420 == ref[i]) << "picture " << i;
    }
  }
}

}  // namespace
