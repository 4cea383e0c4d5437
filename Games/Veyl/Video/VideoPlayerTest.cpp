/*
 * Runs the player against small clips in an offscreen GL context and checks what it leaves behind:
 * textures, uniforms, pixels, clocks and the frames written to the music deck. A test opens a
 * clip, advances `stream->Decode` itself where playback is needed, since the player never steps on
 * its own, and then reads the player's public fields or the target's pixels. Expected values come
 * from constants, from a separate decode of the same bytes, or from a second player driven
 * alongside. Helpers below read back the luma texture so that whole pictures can be compared
 * between players.
 */
#include "Games/Veyl/Video/VideoPlayer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Engine/Platform/Util.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Veyl/Video/Mpeg1TestUtil.h"

using Vorn::Video::Testing::DecodeAll;
using Vorn::Video::Testing::Fixture;
using Vorn::Video::Testing::ReadBytes;

namespace {

// `Open` takes a wide path while the fixture helpers build narrow ones, so paths pass through
// here; the expected error texts stay narrow, as `Open` converts back before it reports.
std::wstring W(const std::string& s) { return Vorn::Util::ToWide(s); }

// Supplies the GL context that `Open` needs for its shaders and textures. Players are locals of
// the test bodies, so their destructors delete GL objects while `gl` is still alive.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in `SetUp` returns at once and keeps the test body from running, so no body sees
        // a null `gl`.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(64, 48);
        gl->BindOffscreen();
    }
    void Clear(float r, float g, float b) {
        glViewport(0, 0, 64, 48);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Pixels are packed with red in the top byte and alpha in the lowest: for 0x3366ccff, shift 24
    // gives 0x33, 16 gives 0x66 and 8 gives 0xcc.
    int Channel(uint32_t px, int shift) { return int((px >> shift) & 0xff); }
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
};

// Sound stays off in every case. With sound wanted, a clip whose pictures are refused can still
// open for its soundtrack, and `Open` would return true.
TEST_F(VideoPlayerTest, RefusesWhatItCannotPlay) {
    const std::string empty = Vorn::Video::Testing::TempPath("empty.mpg");
    // Leaves a file of zero bytes, which `Open` reports just like one it cannot read.
    std::ofstream(empty, std::ios::binary).close();
    struct Case {
        std::string path, error;
    } cases[] = {
        {Fixture("no_such_clip.mpg"), "cannot read video " + Fixture("no_such_clip.mpg")},
        {empty, "cannot read video " + empty},
        {Fixture("random.bin"), "not an MPEG-1 system stream"},
        {Fixture("mpeg2.vob"), "not an MPEG-1 system stream"},
        // MPEG-2 video in an MPEG-1 system stream, played without sound: nothing left to play.
        {Vorn::Video::Testing::Mpeg2VideoInSystemStream(true), "not MPEG-1 video: "},
        {Vorn::Video::Testing::Mpeg2VideoInSystemStream(false), "not MPEG-1 video: "},
    };
    for (const Case& c : cases) {
        Veyl::VideoPlayer p;
        EXPECT_FALSE(p.Open(W(c.path), false, 1.0f)) << c.path;
        // `rfind` with position 0 can match only at the start, so this is a prefix test; `Open`
        // appends the path or a detail after some of these texts.
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << p.error;
        // `Close` clears these but keeps `error`. The refused MPEG-2 clips get as far as a built
        // program, so for them a zero `program` shows that the late failure path cleans up too.
        EXPECT_EQ(p.stream, nullptr);
        EXPECT_EQ(p.program, 0u);
        EXPECT_TRUE(p.bytes.empty());
    }
}

TEST_F(VideoPlayerTest, TexturesFollowThePaddedPlanes) {
    struct Case {
        // Planes are padded to whole 16-pixel macroblocks: 330x250 becomes 336x256 of luma and
        // 168x128 of each chroma. 320x240 is already a multiple of 16 and stays as it is.
        const char* clip;
        int w, h, yw, yh, cw, ch;
    } cases[] = {{"ipb_320x240.mpg", 320, 240, 320, 240, 160, 120}, {"ipb_330x250.mpg", 330, 250, 336, 256, 168, 128}};
    for (const Case& c : cases) {
        Veyl::VideoPlayer p;
        ASSERT_TRUE(p.Open(W(Fixture(c.clip)), false, 1.0f)) << p.error;
        EXPECT_TRUE(p.frame_ready);
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        EXPECT_EQ(p.texWidth[0], c.yw);
        EXPECT_EQ(p.texHeight[0], c.yh);
        EXPECT_EQ(p.texWidth[1], c.cw);
        EXPECT_EQ(p.texHeight[2], c.ch);
        // `uUvMax` is set only while drawing, so a draw must come before the read. For the padded
        // clip it holds 330/336 and 250/256, which keeps the padding off the screen.
        p.Draw(0, 0, 64, 48, 1.0f);
        float uv[2] = {0, 0};
        glGetUniformfv(p.program, p.uvMaxLoc, uv);
        EXPECT_FLOAT_EQ(uv[0], float(c.w) / float(c.yw));
        EXPECT_FLOAT_EQ(uv[1], float(c.h) / float(c.yh));
    }
}

TEST_F(VideoPlayerTest, ALaterPictureSizeIsDrawnWhole) {
    // Two clips joined: the second's sequence header brings another size, and the draw crops to it.
    auto joined = ReadBytes(Fixture("ipb_330x250.mpg"));
    const auto second = ReadBytes(Fixture("ipb_320x240.mpg"));
    joined.insert(joined.end(), second.begin(), second.end());
    const std::string path = Vorn::Video::Testing::TempPath("joined_sizes.mpg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(joined.data()), std::streamsize(joined.size()));
    Veyl::VideoPlayer p;
    ASSERT_TRUE(p.Open(W(path), false, 1.0f)) << p.error;
    // `Open` decodes at most ten steps of 5 ms, so the player is still inside the first clip here.
    EXPECT_EQ(p.width, 330);
    // The step limit stops a stream that never ends from hanging the test; the assertion after the
    // loop tells the two exits apart.
    for (int i = 0; i < 10000 && !p.stream->has_ended; ++i) p.stream->Decode(0.02);
    ASSERT_TRUE(p.stream->has_ended);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    // The new plane size differs from the stored one, so `Upload` has to allocate the texture
    // again instead of updating part of the old one.
    EXPECT_EQ(p.texWidth[0], 320);
    p.Draw(0, 0, 64, 48, 1.0f);
    float uv[2] = {0, 0};
    glGetUniformfv(p.program, p.uvMaxLoc, uv);
    EXPECT_FLOAT_EQ(uv[0], 1.0f);
    EXPECT_FLOAT_EQ(uv[1], 1.0f);
}

TEST_F(VideoPlayerTest, DrawsOpaqueBlendedOrNothing) {
    Veyl::VideoPlayer p;
    Clear(0, 0, 0);
    p.Draw(0, 0, 64, 48, 1.0f);  // never opened
    EXPECT_EQ(gl->Pixel(32, 24), 0x000000ffu);

    ASSERT_TRUE(p.Open(W(Fixture("flat.mpg")), false, 1.0f)) << p.error;
    // One case for each early return: an alpha below the 0.001 threshold, and an empty width.
    for (auto [w, a] : {std::pair{64, 0.0005f}, std::pair{0, 1.0f}}) {
        Clear(0, 0, 0);
        p.Draw(0, 0, w, 48, a);
        EXPECT_EQ(gl->Pixel(32, 24), 0x000000ffu) << w << " " << a;
    }
    // White behind an opaque draw would show up in the result if any blending took place.
    Clear(1, 1, 1);
    p.Draw(0, 0, 64, 48, 1.0f);
    const uint32_t full = gl->Pixel(32, 24);
    EXPECT_NEAR(Channel(full, 24), 0x33, 4);
    EXPECT_NEAR(Channel(full, 16), 0x66, 4);
    EXPECT_NEAR(Channel(full, 8), 0xcc, 4);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    Clear(1, 1, 1);
    p.Draw(0, 0, 64, 48, 0.5f);
    const uint32_t half = gl->Pixel(32, 24);
    // Over white, half alpha gives the mean of the picture and 255: a red of 51 becomes (51 + 255)
    // / 2 = 153.
    for (int shift : {24, 16, 8}) EXPECT_NEAR(Channel(half, shift), (Channel(full, shift) + 255) / 2, 3);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(VideoPlayerTest, SoundDeviceOnlyFor44kSoundtracks) {
    // Volumes outside 0 to 1 are clamped before they reach the deck.
    for (auto [volume, deck] : {std::pair{1.7f, 1.0f}, std::pair{-0.5f, 0.0f}}) {
        Veyl::VideoPlayer p;
        ASSERT_TRUE(p.Open(W(Fixture("ipb_320x240.mpg")), true, volume)) << p.error;
        ASSERT_NE(p.audio, nullptr);
        EXPECT_FLOAT_EQ(p.audio->MusicDeck(0).volumeTarget.load(), deck);
        // The ring is opened for 2.0 s and its capacity counts stereo frames: 2 * 44100 = 88200.
        EXPECT_EQ(p.audio->MusicDeck(0).capacity, 88200u);
        EXPECT_EQ(p.stream->audio_packet_type, 0xC0);
    }
    // Two ways to end up without a device: a soundtrack at another rate, and a caller who wants no
    // sound. Both switch the stream's audio off, which leaves the packet type at 0.
    for (auto [clip, sound] : {std::pair{"audio_48k.mpg", true}, std::pair{"ipb_320x240.mpg", false}}) {
        Veyl::VideoPlayer p;
        ASSERT_TRUE(p.Open(W(Fixture(clip)), sound, 1.0f)) << p.error;
        EXPECT_EQ(p.audio, nullptr) << clip;
        EXPECT_EQ(p.stream->audio_packet_type, 0);
    }
}

TEST_F(VideoPlayerTest, SoundThatALaterSystemHeaderOrItsFirstPacketOpensIsPlayed) {
    // The Video CD clip announces its sound in the second pack only: the device opens with its first
    // block, and every block reaches the deck.
    {
        Veyl::VideoPlayer p;
        ASSERT_TRUE(p.Open(W(Fixture("vcd_352x240.mpg")), true, 0.5f)) << p.error;
        EXPECT_EQ(p.width, 352);
        EXPECT_EQ(p.height, 240);
        for (int i = 0; i < 1000 && !p.stream->has_ended; ++i) p.stream->Decode(0.01);
        ASSERT_NE(p.audio, nullptr);
        // The volume given to `Open` has to survive in `soundVolume` until the first block opens
        // the device.
        EXPECT_FLOAT_EQ(p.audio->MusicDeck(0).volumeTarget.load(), 0.5f);
        // Eleven blocks of 1152 frames make 12672. Inserted silence or a trimmed overlap would
        // alter the count.
        EXPECT_EQ(p.audio->MusicDeck(0).write.load(), 11u * 1152u);
    }
    // 48 kHz sound announced nowhere still plays silently.
    auto bytes = ReadBytes(Fixture("audio_48k.mpg"));
    // Finds each system header by its start code and clears the upper six bits of its tenth byte,
    // the count of audio streams, keeping the two flag bits. Adding 12 to `i`, rather than
    // subtracting it from the size, avoids unsigned wraparound on short data.
    for (size_t i = 0; i + 12 < bytes.size(); ++i)
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xBB) bytes[i + 9] &= 0x03;
    const std::string path = Vorn::Video::Testing::TempPath("unannounced_48k.mpg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Veyl::VideoPlayer p;
    ASSERT_TRUE(p.Open(W(path), true, 1.0f)) << p.error;
    for (int i = 0; i < 300 && !p.stream->has_ended; ++i) p.stream->Decode(0.01);
    ASSERT_NE(p.stream->Audio(), nullptr);
    EXPECT_EQ(p.stream->Audio()->SampleRate(), 48000);
    EXPECT_EQ(p.audio, nullptr);
}

TEST_F(VideoPlayerTest, RefusedMpeg2VideoLeavesItsSoundPlaying) {
    const std::string clip = Vorn::Video::Testing::Mpeg2VideoInSystemStream(true);
    Veyl::VideoPlayer p;
    ASSERT_TRUE(p.Open(W(clip), true, 1.0f)) << p.error;
    // A successful `Open` can still set `error`, so the return value, not the text, decides
    // whether there is something to play.
    EXPECT_EQ(p.error, "not MPEG-1 video: " + clip);
    EXPECT_EQ(p.width, 0);
    ASSERT_NE(p.audio, nullptr);
    for (int i = 0; i < 1000 && !p.stream->has_ended; ++i) p.stream->Decode(0.01);
    EXPECT_TRUE(p.stream->has_ended);
    // The program was built, but without an uploaded picture `Draw` returns early; the black pixel
    // below depends on this flag.
    EXPECT_FALSE(p.frame_ready);
    // Every block of the half-second tone reaches the deck.
    EXPECT_EQ(p.audio->MusicDeck(0).write.load(), 20u * 1152u);
    Clear(0, 0, 0);
    p.Draw(0, 0, 64, 48, 1.0f);
    EXPECT_EQ(gl->Pixel(32, 24), 0x000000ffu) << "nothing drawn";
}

TEST_F(VideoPlayerTest, SeekShowsThePictureAfterTheTarget) {
    const auto all = DecodeAll(ReadBytes(Fixture("ipb_320x240.mpg")), false);
    const double target = 1.0;
    size_t first = 0;
    while (first < all.pictures.size() && all.pictures[first].time < target) ++first;
    ASSERT_LT(first + 1, all.pictures.size());
    // `Seek` decodes one more picture after the stream's own seek, hence `first + 1`. With
    // pictures at 0.96, 1.00 and 1.04, `first` is the one at 1.00 and the player shows 1.04.
    const auto& want = all.pictures[first + 1];

    Veyl::VideoPlayer p;
    ASSERT_TRUE(p.Open(W(Fixture("ipb_320x240.mpg")), false, 1.0f)) << p.error;
    ASSERT_TRUE(p.Seek(target));
    EXPECT_NEAR(p.time, want.time, 1e-6);
    EXPECT_FALSE(p.ended);
    std::vector<uint8_t> y(size_t(p.texWidth[0]) * size_t(p.texHeight[0]));
    glBindTexture(GL_TEXTURE_2D, p.textures[0]);
    // Rows are read without padding to match the buffer's size; 4 is GL's default and is put back
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, y.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Samples a grid instead of every pixel. The texture row is indexed by its padded width and
    // the reference by the picture's 320.
    for (int row = 0; row < 240; row += 37)
        for (int col = 0; col < 320; col += 29)
            ASSERT_EQ(y[size_t(row) * size_t(p.texWidth[0]) + size_t(col)], want.i420[size_t(row) * 320 + size_t(col)])
                << row << "," << col;
}

// What a seek leaves on screen: the clock and the luma texture.
struct Shown {
    bool ok = false;
    double time = -1;
    std::vector<uint8_t> y;
    bool operator==(const Shown&) const = default;
};

// Reads the whole padded luma plane, one byte per texel. The player must have uploaded a picture,
// since the texture's size comes from `texWidth` and `texHeight`.
std::vector<uint8_t> Luma(const Veyl::VideoPlayer& p) {
    std::vector<uint8_t> y(size_t(p.texWidth[0]) * size_t(p.texHeight[0]));
    glBindTexture(GL_TEXTURE_2D, p.textures[0]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, y.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return y;
}

Shown SeekAndRead(Veyl::VideoPlayer& p, double target) {
    Shown s;
    s.ok = p.Seek(target);
    s.time = p.time;
    s.y = Luma(p);
    return s;
}

// A seek must depend on its target alone. Each target is first sought on a new player, then one
// player visits them all in mixed order and must match exactly, clock included.
TEST_F(VideoPlayerTest, SeeksInAnyOrderWithSoundShowWhatAFreshPlayerShows) {
    const std::wstring clip = W(Fixture("ipb_320x240.mpg"));
    std::vector<double> targets;
    for (int i = 0; i <= 19; ++i) targets.push_back(i * 0.1);
    std::vector<Shown> fresh;
    for (double t : targets) {
        Veyl::VideoPlayer p;
        ASSERT_TRUE(p.Open(clip, true, 1.0f)) << p.error;
        fresh.push_back(SeekAndRead(p, t));
        ASSERT_TRUE(fresh.back().ok) << t;
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < targets.size(); ++i) order.push_back(i);
    for (size_t i = targets.size(); i-- > 0;) order.push_back(i);
    // 7 and 20 share no factor, so this visits each target once in jumps: 3, 10, 17, 4, 11 and so
    // on, seven forward or thirteen back.
    for (size_t i = 0; i < 20; ++i) order.push_back((i * 7 + 3) % targets.size());
    Veyl::VideoPlayer p;
    ASSERT_TRUE(p.Open(clip, true, 1.0f)) << p.error;
    for (size_t i : order) {
        Shown got = SeekAndRead(p, targets[i]);
        EXPECT_EQ(got.ok, fresh[i].ok) << targets[i];
        EXPECT_EQ(got.time, fresh[i].time) << targets[i];
        EXPECT_TRUE(got.y == fresh[i].y) << targets[i];
    }
}

// A seek that fails leaves the picture, the clock and the sound as they were, and playback goes on as
// without it; one that succeeds takes the sound along to the new place.
TEST_F(VideoPlayerTest, AFailedSeekChangesNothingAndASeekTakesTheSound) {
    const std::string path = Vorn::Video::Testing::TempPath("player_joined.mpg");
    Vorn::Video::Testing::WriteBytes(path, Vorn::Video::Testing::JoinedWithMpeg2());
    // `plain` is the control: it takes the same decode steps but never seeks.
    Veyl::VideoPlayer plain, p;
    ASSERT_TRUE(plain.Open(W(path), true, 1.0f)) << plain.error;
    ASSERT_TRUE(p.Open(W(path), true, 1.0f)) << p.error;
    for (int i = 0; i < 50; ++i) plain.stream->Decode(0.02), p.stream->Decode(0.02);
    // `p.time` is written by `Open`, `Seek` and `Close`, while the stream's clock moves with each
    // decode, so after a second of playback they are checked separately.
    const double time = p.time, clock = p.stream->time, sound = p.stream->Audio()->time;
    const std::vector<uint8_t> shown = Luma(p);
    EXPECT_FALSE(p.Seek(3.0));
    EXPECT_TRUE(Luma(p) == shown);
    EXPECT_EQ(p.time, time);
    EXPECT_EQ(p.stream->time, clock);
    EXPECT_EQ(p.stream->Audio()->time, sound);
    EXPECT_FALSE(p.ended);
    // State damaged by the failed seek might show only in later pictures or blocks, so both
    // players run on for another half second before they are compared.
    for (int i = 0; i < 25; ++i) plain.stream->Decode(0.02), p.stream->Decode(0.02);
    EXPECT_EQ(p.stream->time, plain.stream->time);
    EXPECT_TRUE(Luma(p) == Luma(plain));
    EXPECT_EQ(p.stream->Audio()->time, plain.stream->Audio()->time);
    EXPECT_EQ(p.stream->Audio()->samples_decoded, plain.stream->Audio()->samples_decoded);

    // The sound goes on from the new place, the lead ahead of the picture.
    ASSERT_TRUE(p.Seek(0.5));
    // Sound is decoded in blocks of 1152 frames, about 0.026 s each, so its clock meets the lead
    // only to within a block or so; 0.06 allows for that.
    EXPECT_NEAR(p.stream->Audio()->time, p.time + p.stream->audio_lead_time, 0.06);
}

TEST_F(VideoPlayerTest, CloseTwiceThenOpenAgain) {
    Veyl::VideoPlayer p;
    ASSERT_TRUE(p.Open(W(Fixture("ipb_330x250.mpg")), false, 1.0f));
    p.Close();
    // The first `Close` zeroes every handle it deletes, so the second finds nothing to release.
    p.Close();
    EXPECT_EQ(p.stream, nullptr);
    EXPECT_EQ(p.width, 0);
    EXPECT_FALSE(p.frame_ready);
    EXPECT_FALSE(p.Seek(0.5));
    ASSERT_TRUE(p.Open(W(Fixture("ipb_320x240.mpg")), false, 1.0f));
    EXPECT_EQ(p.width, 320);
    // `Close` also resets the stored plane sizes. Stale ones that matched the next clip would make
    // `Upload` update a new texture that has no storage yet.
    EXPECT_EQ(p.texWidth[0], 320);
}

// ffmpeg's clip with its sound moved 0.3 s after its pictures: the ring holds silence until the
// sound's time, so that the sound plays on its stamps (it would play at once, 0.3 s early).
TEST_F(VideoPlayerTest, SoundStampedAfterThePicturesWaitsBehindSilence) {
    namespace T = Vorn::Video::Testing;
    const std::string base = T::MakeClip("player_sound_base.mpg",
        {"-f", "lavfi", "-i", T::Source("176x144", 2), "-f", "lavfi", "-i", T::Tone(2), "-ac", "2", "-c:v",
         "mpeg1video", "-b:v", "300k", "-c:a", "mp2", "-b:a", "64k"});
    const std::string clip = T::TempPath("player_sound_late.mpg");
    // The same file is read twice. The offset applies to the second input only, and the sound is
    // taken from there and the pictures from the first; copying the streams leaves the encoded
    // data unchanged.
    ASSERT_TRUE(T::Ffmpeg({"-i", base, "-itsoffset", "0.3", "-i", base, "-map", "0:v", "-map", "1:a", "-c", "copy",
                           "-f", "mpeg", clip}));
    const T::Decoded plain = DecodeAll(ReadBytes(clip));
    ASSERT_FALSE(plain.block_times.empty());
    const double first = plain.block_times[0];
    // Makes sure the shift really reached the file, as the checks below would prove little without
    // a gap.
    ASSERT_GT(first, 0.25);
    Veyl::VideoPlayer p;
    ASSERT_TRUE(p.Open(W(clip), true, 1.0f)) << p.error;
    for (int i = 0; i < 50; ++i) p.stream->Decode(0.01);
    ASSERT_NE(p.audio, nullptr);
    const auto& deck = p.audio->MusicDeck(0);
    // Half a second of decoding plus the sound's lead stays below the 2 s ring, so nothing has
    // wrapped and index 0 is the first frame written.
    const size_t written = size_t(deck.write.load());
    ASSERT_GT(written, 0u);
    // The ring starts playing at the clock's 0, when the first block comes (its time is known only
    // once it is decoded): silence up to its time goes first, then the blocks (the sound's own first
    // samples are near silence too, the encoder's and decoder's delay).
    size_t sound = 0;
    while (sound < written && std::fabs(deck.ring[2 * sound]) < 1e-6f && std::fabs(deck.ring[2 * sound + 1]) < 1e-6f) ++sound;
    EXPECT_GE(double(sound) / 44100, first - 0.001) << "the sound at " << first << ", " << written << " frames";
    EXPECT_LE(double(sound) / 44100, first + 0.03) << "the sound at " << first << ", " << written << " frames";
    // What follows the silence must be whole blocks. With a first stamp of 0.3 the silence is
    // 13230 frames, and any remainder would mean a block was cut or padded.
    EXPECT_EQ((written - size_t(std::lround(first * 44100))) % 1152, 0u);
}

}  // namespace
