/*
 * Checks the MPEG-1 buffer and demuxer against small streams written bit by bit in memory, and
 * against a few fixture clips. A BitWriter lays down the headers and then the packets, DemuxOver
 * wraps the bytes in a fixed buffer, and the test reads back bounds, packets, times or seek
 * results. The expected numbers follow from the arguments given to the writer.
 */
#include <gtest/gtest.h>

#include "Games/Veyl/Video/Mpeg1TestUtil.h"

using namespace Vorn::Video;
using namespace Vorn::Video::Testing;

namespace {

struct BitWriter {
  std::vector<uint8_t> bytes;
  int bits = 0;
  // Appends the low n bits of value, highest first: Put(0x5, 3) on an empty writer leaves the byte
  // 0xA0. Start codes and payload land on byte boundaries only because the fields before them add
  // up to whole bytes.
  void Put(uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bits % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> (bits % 8));
      ++bits;
    }
  }
  void Code(uint8_t code) { Put(0x000001, 24), Put(code, 8); }
  // The 33 bits of a time go out as 3, 15 and 15, each followed by a 1 bit, which with the 4-bit
  // prefix makes exactly 5 bytes. 90000 ticks, one second, split into 0, 2 and 24464.
  void Stamp(int prefix, uint64_t ticks) {
    Put(uint64_t(prefix), 4);
    Put(ticks >> 30, 3), Put(1, 1), Put((ticks >> 15) & 0x7FFF, 15), Put(1, 1), Put(ticks & 0x7FFF, 15), Put(1, 1);
  }
  void Headers(int audio_bound = 1, int video_bound = 1, int marker = 0x2) {
    Code(0xBA);
    if (marker == 0x2) {
      Stamp(0x2, 0);
      Put(1, 1), Put(1000, 22), Put(1, 1);
    } else {
      Put(0x1, 2), Put(0, 62);  // an MPEG-2 pack header
    }
    Code(0xBB);
    // The length of 6 counts the bytes after itself, 48 bits in all, so a change to a field's
    // width must change it too.
    Put(6, 16), Put(1, 1), Put(1000, 22), Put(1, 1), Put(uint64_t(audio_bound), 6), Put(0, 4), Put(1, 1),
        Put(uint64_t(video_bound), 5), Put(0xFF, 8);
  }
  // A video packet: stuffing, an optional buffer field, and PTS+DTS, PTS or no stamp.
  void Packet(int type, size_t payload, int stuffing, bool buffer, int stamps, uint64_t pts) {
    // The length covers all that follows it, not just the payload: 20 payload bytes with 3 of
    // stuffing, a buffer field and two stamps give 20 + 3 + 2 + 10 = 35. With no stamp, the single
    // byte 0x0F still counts.
    size_t length = payload + size_t(stuffing) + (buffer ? 2 : 0) + (stamps == 2 ? 10 : stamps == 1 ? 5 : 1);
    Code(uint8_t(type));
    Put(length, 16);
    for (int i = 0; i < stuffing; ++i) Put(0xFF, 8);
    if (buffer) Put(0x1, 2), Put(1, 1), Put(40, 13);
    if (stamps == 2) Stamp(0x3, pts), Stamp(0x1, pts);
    else if (stamps == 1) Stamp(0x2, pts);
    else Put(0x0F, 8);
    for (size_t i = 0; i < payload; ++i) Put(0xAB, 8);
  }
};

std::unique_ptr<Mpeg1Demux> DemuxOver(const std::vector<uint8_t>& bytes) {
  return std::make_unique<Mpeg1Demux>(std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Fixed(bytes.data(), bytes.size())));
}

TEST(Mpeg1Buffer, StartCodesNeedFiveBytesAndBitsReadMostSignificantFirst) {
  const uint8_t four[] = {0, 0, 1, 0xB3};
  Mpeg1Buffer a = Mpeg1Buffer::Fixed(four, 4);
  EXPECT_EQ(a.NextStartCode(), -1);
  EXPECT_TRUE(a.Ended());
  const uint8_t five[] = {0, 0, 1, 0xB3, 0xA5};
  Mpeg1Buffer b = Mpeg1Buffer::Fixed(five, 5);
  EXPECT_EQ(b.NextStartCode(), 0xB3);
  EXPECT_EQ(b.Read(3), 0x5u);
  EXPECT_EQ(b.Read(5), 0x05u);
  EXPECT_EQ(b.Read(8), 0u);  // past the end reads zeros
}

TEST(Mpeg1Buffer, FixedRefusesWritesAndGrowingDoubles) {
  const uint8_t bytes[] = {1, 2, 3};
  Mpeg1Buffer fixed = Mpeg1Buffer::Fixed(bytes, 3);
  EXPECT_EQ(fixed.Write(bytes, 3), 0u);
  EXPECT_EQ(fixed.Length(), 3u);
  Mpeg1Buffer grow = Mpeg1Buffer::Growing(131072);
  std::vector<uint8_t> big(200000, 7);
  EXPECT_EQ(grow.Write(big.data(), big.size()), big.size());
  EXPECT_EQ(grow.Capacity(), 262144u);
  EXPECT_EQ(grow.Read(8), 7u);
}

TEST(Mpeg1Demux, PacketFieldsAndTimeStamps) {
  BitWriter w;
  w.Headers();
  // 2^32 ticks set the topmost of the 33 bits, so a reader that kept only 32 would give 0 instead
  // of 47721.858844 seconds.
  w.Packet(0xE0, 20, 3, true, 2, uint64_t(1) << 32);
  w.Packet(0xE0, 9, 0, false, 0, 0);
  w.Packet(0xC0, 4, 0, false, 1, 90000);
  for (int i = 0; i < 16; ++i) w.Put(0, 8);  // a packet header is read with 16 bytes in hand
  auto demux = DemuxOver(w.bytes);
  ASSERT_TRUE(demux->HasHeaders());
  EXPECT_EQ(demux->audio_bound, 1);
  EXPECT_EQ(demux->video_bound, 1);
  const Mpeg1Packet* p = demux->Decode();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, 0xE0);
  EXPECT_EQ(p->length, 20u);
  EXPECT_NEAR(p->pts, 47721.858844, 1e-6);
  EXPECT_EQ(p->data[0], 0xAB);
  p = demux->Decode();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->length, 9u);
  EXPECT_EQ(p->pts, -1);
  p = demux->Decode();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, 0xC0);
  EXPECT_DOUBLE_EQ(p->pts, 1.0);
  EXPECT_EQ(demux->Decode(), nullptr);
}

TEST(Mpeg1Demux, Mpeg2PackHeaderIsRefused) {
  BitWriter w;
  w.Headers(1, 1, 0x1);
  EXPECT_FALSE(DemuxOver(w.bytes)->HasHeaders());
  auto vob = ReadBytes(Fixture("mpeg2.vob"));
  auto demux = DemuxOver(vob);
  for (int i = 0; i < 1000 && !demux->HasEnded(); ++i) EXPECT_FALSE(demux->HasHeaders());
  EXPECT_TRUE(demux->HasEnded());
}

TEST(Mpeg1Demux, DurationFindsALateStampInTheSecondRange) {
  BitWriter w;
  w.Headers();
  w.Packet(0xE0, 16, 0, false, 1, 90000);
  std::vector<uint8_t> bytes = w.bytes;
  size_t size = 10 * 1000 * 1000;
  // The zeros hold no start code, and the late packet begins at byte 9900000. A search over less
  // than the last 100000 bytes would miss it; with it the duration is 11 - 1 = 10 seconds.
  bytes.resize(size - 100 * 1000, 0);
  BitWriter tail;
  tail.Packet(0xE0, 16, 0, false, 1, 11 * 90000);
  bytes.insert(bytes.end(), tail.bytes.begin(), tail.bytes.end());
  bytes.resize(size, 0);
  auto demux = DemuxOver(bytes);
  EXPECT_DOUBLE_EQ(demux->StartTime(0xE0), 1.0);
  EXPECT_DOUBLE_EQ(demux->Duration(0xE0), 10.0);
}

TEST(Mpeg1Demux, SeekWithoutAPositiveDurationFindsNothing) {
  BitWriter none;
  none.Headers();
  none.Packet(0xE0, 16, 0, false, 0, 0);
  EXPECT_EQ(DemuxOver(none.bytes)->Seek(1.0, 0xE0), nullptr);
  BitWriter one;
  one.Headers();
  one.Packet(0xE0, 16, 0, false, 1, 90000);
  // The only stamp is both first and last, so the duration is 0 and even a seek to 0 gives null.
  EXPECT_EQ(DemuxOver(one.bytes)->Seek(0.0, 0xE0), nullptr);
}

TEST(Mpeg1Demux, SeekToZeroGivesThePacketOfTheFirstIntraPicture) {
  auto bytes = ReadBytes(Fixture("ipb_320x240.mpg"));
  auto demux = DemuxOver(bytes);
  const Mpeg1Packet* p = demux->Seek(0, 0xE0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, 0xE0);
  bool intra = false;
  for (size_t i = 0; i + 6 < p->length; ++i) {
    if (p->data[i] == 0 && p->data[i + 1] == 0 && p->data[i + 2] == 1 && p->data[i + 3] == 0) {
      // After the start code come 10 bits of picture number and 3 of type, so the type sits in
      // bits 5 to 3 of the sixth byte: 0x08 gives 1, an intra picture. The loop bound keeps that
      // byte inside the packet.
      intra = ((p->data[i + 5] >> 3) & 7) == 1;
      break;
    }
  }
  EXPECT_TRUE(intra);
  EXPECT_NEAR(p->pts - demux->StartTime(0xE0), 0.0, 1e-9);
}

}  // namespace

namespace {

TEST(Mpeg1Demux, LaterSystemHeadersAddWhatTheyAnnounce) {
  // Video CD style: the first system header announces the video alone, the second the sound alone.
  auto bytes = ReadBytes(Fixture("vcd_352x240.mpg"));
  auto demux = std::make_unique<Mpeg1Demux>(std::make_unique<Mpeg1Buffer>(Mpeg1Buffer::Fixed(bytes.data(), bytes.size())));
  ASSERT_TRUE(demux->HasHeaders());
  EXPECT_EQ(demux->video_bound, 1);
  EXPECT_EQ(demux->audio_bound, 0);
  int audio_packets = 0;
  // The second system header is met only by reading on, so the sound bound is checked again during
  // and after this loop.
  while (const Mpeg1Packet* p = demux->Decode()) {
    if (p->type == Mpeg1Demux::AudioStream) {
      // The second header comes before the first sound packet.
      if (audio_packets++ == 0) EXPECT_EQ(demux->audio_bound, 1);
    }
  }
  EXPECT_GT(audio_packets, 0);
  EXPECT_EQ(demux->audio_bound, 1);
  EXPECT_EQ(demux->video_bound, 1) << "a header that announces no video takes none away";
}

}  // namespace
