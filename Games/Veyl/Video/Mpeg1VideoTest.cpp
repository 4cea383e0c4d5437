#include <gtest/gtest.h>

#include <cstring>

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
                                           Clip{"audio_48k.mpg", false}, Clip{"flat.mpg", true}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
