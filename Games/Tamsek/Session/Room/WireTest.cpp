/*
 * Checks the wire code and both ends of the edge protocol in memory, without any transport. Frames
 * and looks are written to a byte vector and read back, with limits tried just inside and just
 * outside. The queue and the receiver are tested apart, with hand-made numbers standing for lost,
 * early and repeated datagrams. Compression is checked by a round trip and by damaged copies of
 * one valid packet, which Expand must refuse and leave unchanged.
 */
#include "Games/Tamsek/Session/Room/Wire.h"

#include <gtest/gtest.h>

using namespace Tamsek;
using Vorn::Net::ByteReader;
using Vorn::Net::ByteWriter;

namespace {

// Checks the encoded size on every call. The reader's verdict is returned only if ok is given, so
// a test of invalid fields can expect a failure.
InputFrame RoundTrip(const InputFrame& f, bool* ok = nullptr) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    Wire::WriteInputFrame(w, f);
    EXPECT_EQ(bytes.size(), Wire::kInputFrameBytes);
    ByteReader r(bytes);
    InputFrame back = Wire::ReadInputFrame(r);
    if (ok) *ok = r.Ok();
    return back;
}

InputFrame Press() {
    InputFrame f;
    f.interact = 1;
    return f;
}

}  // namespace

TEST(Wire, FrameAxesClampAndSurvive) {
    InputFrame f;
    f.moveX = 0.5f;
    f.moveZ = -0.25f;
    InputFrame b = RoundTrip(f);
    // The tolerance covers the cut to 16 bits: 0.5 is sent as 16383 and read back as about
    // 0.49998.
    EXPECT_NEAR(b.moveX, 0.5f, 0.001f);
    EXPECT_NEAR(b.moveZ, -0.25f, 0.001f);
    f.moveX = 1.7f;
    f.moveZ = -3.0f;
    b = RoundTrip(f);
    // Clamped values land on plus or minus 32767 and divide back to exactly 1 and -1.
    EXPECT_FLOAT_EQ(b.moveX, 1.0f);
    EXPECT_FLOAT_EQ(b.moveZ, -1.0f);
}

TEST(Wire, FrameButtonsAndCues) {
    InputFrame f;
    f.interact = f.work = f.workHeld = f.drop = f.pingTicket = 1;
    // Negative values travel as unsigned bytes, -1 as 0xFF, and must regain their sign when read.
    f.cycleTicket = -1;
    f.emote = 5;
    f.cueDirection = -1;
    f.cueStep = 5;
    f.cueStation = 12;
    f.cueBatch = 0xDEADBEEF;
    bool ok = false;
    InputFrame b = RoundTrip(f, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(b.interact, 1);
    EXPECT_EQ(b.work, 1);
    EXPECT_EQ(b.workHeld, 1);
    EXPECT_EQ(b.drop, 1);
    EXPECT_EQ(b.pingTicket, 1);
    EXPECT_EQ(b.otherInteract, 0);
    EXPECT_EQ(b.cycleTicket, -1);
    EXPECT_EQ(b.emote, 5);
    EXPECT_EQ(b.cueDirection, -1);
    EXPECT_EQ(b.cueStep, 5);
    EXPECT_EQ(b.cueStation, 12);
    EXPECT_EQ(b.cueBatch, 0xDEADBEEFu);

    // The other hand's buttons use bits 32 and 64, so this frame's button byte is 96 and must not
    // spill into interact or work.
    InputFrame other;
    other.otherInteract = other.otherWork = 1;
    b = RoundTrip(other);
    EXPECT_EQ(b.otherInteract, 1);
    EXPECT_EQ(b.otherWork, 1);
    EXPECT_EQ(b.interact, 0);
    EXPECT_EQ(b.work, 0);
    EXPECT_EQ(b.cueStation, -1);
}

TEST(Wire, FrameInvalidCueFieldsFailTheReader) {
    struct Case {
        int8_t direction;
        uint8_t step;
        bool ok;
    } cases[] = {{2, 0, false}, {-2, 0, false}, {0, 6, false}, {1, 5, true}};
    for (const Case& c : cases) {
        InputFrame f;
        f.cueDirection = c.direction;
        f.cueStep = c.step;
        // Starts as the opposite of the expected verdict, so the case fails if RoundTrip does not
        // set it.
        bool ok = !c.ok;
        RoundTrip(f, &ok);
        EXPECT_EQ(ok, c.ok) << int(c.direction) << " " << int(c.step);
    }
    // A short frame fails too.
    std::vector<uint8_t> shortBytes(14, 0);
    // One byte short of a frame. Zeros are valid in every field, so only the missing byte can fail
    // the reader.
    ByteReader r(shortBytes);
    Wire::ReadInputFrame(r);
    EXPECT_FALSE(r.Ok());
}

TEST(Wire, LookStyleBits) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    Wire::ChefLook look;
    look.headwear = 3;
    look.pattern = 2;
    look.build = true;
    look.twoHands = true;
    Wire::WriteLook(w, look);
    ASSERT_EQ(bytes.size(), 4u);
    // Pattern 2, plus 0x20 for twoHands and 0x40 for build.
    EXPECT_EQ(bytes[3], 0x62);
    ByteReader r(bytes);
    Wire::ChefLook back = Wire::ReadLook(r);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(back.headwear, 3);
    EXPECT_EQ(back.pattern, 2);
    EXPECT_TRUE(back.build && back.twoHands);
    // Bit 7 lies outside the 0x63 that a style byte may use.
    bytes[3] = 0x80;
    ByteReader bad(bytes);
    Wire::ReadLook(bad);
    EXPECT_FALSE(bad.Ok());
}

TEST(EdgeQueue, HeldButtonsMakeOneEdgePerChange) {
    InputEdgeQueue q;
    InputFrame held;
    held.work = 1;
    held.moveX = 0.7f;
    // Only the first push differs from the held frame; the other nine match it and add nothing.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(q.Push(held));
    EXPECT_EQ(q.Pending().size(), 1u);  // the press
    InputFrame released;
    EXPECT_TRUE(q.Push(released));
    EXPECT_EQ(q.Pending().size(), 2u);  // the release
    // A momentary press is one edge; its going away is none.
    InputFrame press = Press();
    EXPECT_TRUE(q.Push(press));
    EXPECT_TRUE(q.Push(released));  // interact is momentary: no edge when it goes away
    EXPECT_EQ(q.Pending().size(), 3u);
    EXPECT_EQ(q.Held().interact, 0);
    // Axes and cue fields never make an edge.
    InputFrame moved;
    moved.moveZ = 1;
    moved.cueStep = 3;
    moved.cueStation = 2;
    moved.cueBatch = 9;
    EXPECT_TRUE(q.Push(moved));
    EXPECT_EQ(q.Pending().size(), 3u);
    EXPECT_EQ(q.Latest(), 3u);
}

TEST(EdgeQueue, LimitOf128) {
    InputEdgeQueue q;
    for (int i = 0; i < 128; ++i) ASSERT_TRUE(q.Push(Press()));
    EXPECT_FALSE(q.Push(Press()));
    EXPECT_EQ(q.Latest(), 128u);
    EXPECT_TRUE(q.Push(InputFrame{}));  // no edge: still accepted
    q.Acknowledge(1);
    EXPECT_TRUE(q.Push(Press()));
    // The refused push used up no number, so the sequence has no hole that would stall the
    // receiver.
    EXPECT_EQ(q.Latest(), 129u);
}

TEST(EdgeQueue, AcknowledgeAndWrite) {
    InputEdgeQueue q;
    for (int i = 0; i < 9; ++i) q.Push(Press());
    q.Acknowledge(2);
    ASSERT_EQ(q.Pending().front().number, 3u);  // 3..9 pending
    q.Acknowledge(5);
    EXPECT_EQ(q.Pending().front().number, 6u);
    EXPECT_EQ(q.Pending().size(), 4u);
    q.Acknowledge(10);  // above the latest: ignored
    EXPECT_EQ(q.Pending().size(), 4u);

    for (int i = 0; i < 20; ++i) q.Push(Press());
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    q.Write(w);
    // Four edges were left and 20 were added, but only 16 of the 24 are written. Each takes 19
    // bytes, a four-byte number and a 15-byte frame, after the held frame and the count, for 320
    // in all.
    EXPECT_EQ(bytes.size(), 15u + 1u + 16u * 19u);
    ByteReader r(bytes);
    // Skips the held frame to reach the edge count.
    Wire::ReadInputFrame(r);
    EXPECT_EQ(r.ReadU8(), 16);
    EXPECT_EQ(r.ReadU32(), 6u);  // oldest first
}

TEST(EdgeReceiver, InOrderOnceEach) {
    InputEdgeReceiver rx;
    for (uint32_t n = 1; n <= 4; ++n) rx.Accept(n, Press());
    EXPECT_EQ(rx.LastAccepted(), 4u);
    rx.Accept(6, Press());  // beyond a gap
    EXPECT_EQ(rx.LastAccepted(), 4u);
    rx.Accept(5, Press());
    rx.Accept(6, Press());
    rx.Accept(6, Press());  // repeat
    EXPECT_EQ(rx.LastAccepted(), 6u);
    EXPECT_EQ(rx.Queued(), 6u);

    // Receiver order 1, 3, 2, 3: the 3 before 2 is dropped, the repeat of 3 lands.
    InputEdgeReceiver order;
    std::vector<uint32_t> got;
    for (uint32_t n : {1u, 3u, 2u, 3u}) {
        InputFrame f;
        // The emote carries the edge's number, so the order of release can be read from the
        // results.
        f.emote = static_cast<uint8_t>(n);
        order.Accept(n, f);
    }
    InputFrame live;
    live.moveX = 0.3f;
    for (int i = 0; i < 4; ++i) got.push_back(order.Next(live).emote);
    // The fourth call finds the queue empty and repeats frame 3 with its momentary emote cleared,
    // hence the 0.
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 2, 3, 0}));
}

TEST(EdgeReceiver, HeldStateAndLiveAxes) {
    InputEdgeReceiver rx;
    InputFrame live;
    live.moveX = -0.5f;
    live.moveZ = 0.25f;
    InputFrame idle = rx.Next(live);
    EXPECT_FLOAT_EQ(idle.moveX, -0.5f);
    EXPECT_FLOAT_EQ(idle.moveZ, 0.25f);
    EXPECT_EQ(idle.interact, 0);
    EXPECT_EQ(idle.cueStation, -1);

    InputFrame pressWork;
    pressWork.work = 1;
    pressWork.interact = 1;
    // Differs from the live axis on purpose: the edge's own axes must not reach the result.
    pressWork.moveX = 1;
    rx.Accept(1, pressWork);
    InputFrame a = rx.Next(live);
    EXPECT_EQ(a.interact, 1);
    EXPECT_EQ(a.work, 1);
    EXPECT_FLOAT_EQ(a.moveX, -0.5f);
    InputFrame b = rx.Next(live);  // held work stays, interact acted once
    EXPECT_EQ(b.interact, 0);
    EXPECT_EQ(b.work, 1);
}

TEST(Wire, CompressAndExpand) {
    std::vector<uint8_t> small = Wire::Begin(Wire::PacketType::Snapshot);
    // One byte under the smallest size that Compress wraps.
    small.resize(1023, 7);
    EXPECT_EQ(Wire::Compress(small), small);

    std::vector<uint8_t> big = Wire::Begin(Wire::PacketType::Snapshot);
    big.resize(2000, 7);
    std::vector<uint8_t> wrapped = Wire::Compress(big);
    ASSERT_LT(wrapped.size(), big.size());
    EXPECT_EQ(wrapped[2], 11);
    std::vector<uint8_t> back = wrapped;
    ASSERT_TRUE(Wire::Expand(back));
    EXPECT_EQ(back, big);

    // Random bytes do not shrink: left as they are.
    std::vector<uint8_t> noisy = Wire::Begin(Wire::PacketType::Snapshot);
    // A fixed seed gives the same bytes on every run. The top byte is used because the low bits of
    // such a generator repeat in short cycles.
    uint32_t x = 1;
    while (noisy.size() < 4000) {
        x = x * 1103515245u + 12345u;
        noisy.push_back(static_cast<uint8_t>(x >> 24));
    }
    EXPECT_EQ(Wire::Compress(noisy), noisy);

    // Plain packets and short datagrams pass Expand untouched.
    std::vector<uint8_t> plain = small;
    EXPECT_TRUE(Wire::Expand(plain));
    EXPECT_EQ(plain, small);
    std::vector<uint8_t> tiny = {'Q', 'X'};
    EXPECT_TRUE(Wire::Expand(tiny));

    // Rewrites only the stated plain length in bytes 3 to 6 and leaves the valid stream behind it
    // alone.
    auto withLength = [&](uint32_t length) {
        std::vector<uint8_t> p = wrapped;
        for (int i = 0; i < 4; ++i) p[3 + i] = static_cast<uint8_t>(length >> (8 * i));
        return p;
    };
    std::vector<uint8_t> innerWrapped = Wire::Begin(Wire::PacketType::Compressed);
    innerWrapped.resize(2000, 7);
    // Compress looks at size, not type, so this works. Expand inflates it without error and then
    // refuses it for the inner type byte.
    std::vector<uint8_t> inner = Wire::Compress(innerWrapped);  // wraps a packet of type 11
    ASSERT_EQ(inner[2], 11);
    std::vector<uint8_t> corrupt = wrapped;
    // Bytes 9 and 10 lie past the seven-byte header and zlib's own two, so the damage hits the
    // deflate data itself.
    corrupt[9] ^= 0xFF;
    corrupt[10] ^= 0xFF;
    std::vector<uint8_t> badPrefix = wrapped;
    badPrefix[0] = 'X';
    std::vector<uint8_t> truncatedLength = {'Q', 'X', 11, 1, 2};
    // In order: below the minimum of 3, one above the maximum, a buffer one byte too small for the
    // stream, and one byte too large, which inflates but gives 2000 instead of 2001.
    std::vector<std::vector<uint8_t>> rejected = {withLength(2), withLength(1048577), withLength(1999),
                                                  withLength(2001), inner, corrupt, badPrefix, truncatedLength};
    for (size_t i = 0; i < rejected.size(); ++i) {
        std::vector<uint8_t> p = rejected[i];
        EXPECT_FALSE(Wire::Expand(p)) << i;
        EXPECT_EQ(p, rejected[i]) << i;
    }
}
