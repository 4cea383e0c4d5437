/*
 * Checks the Vorbis decoder against stb_vorbis, against its own second pass and against files
 * damaged in memory. Two loops drain either decoder into the same interleaved stereo layout, so
 * results compare element by element. For the damage cases a good file is cut or has bits changed,
 * or is split into Ogg pages, edited and joined again with fresh checksums.
 */
#include "Engine/Audio/Vorbis.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Testing/TestSupport.h"

namespace Vorn::Audio {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> GameSongs() {
    std::vector<fs::path> songs;
    for (const auto& e : fs::recursive_directory_iterator(Vorn::Testing::SourceDir() / "Games"))
        if (e.is_regular_file() && e.path().extension() == ".ogg") songs.push_back(e.path());
    // Directory order is unspecified; sorting keeps the songs in the same order from run to run.
    std::sort(songs.begin(), songs.end());
    return songs;
}

// The earlier decoder's floats, asked for two channels as the music decks asked for them.
std::vector<float> StbStereo(const std::string& bytes) {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                           &error, nullptr);
    std::vector<float> out;
    if (!v) return out;
    std::vector<float> chunk(8192);
    for (;;) {
        // The size passed is in floats, the result in frames per channel: 8192 floats hold 4096
        // frames, and n frames take n * 2 floats.
        const int n = stb_vorbis_get_samples_float_interleaved(v, 2, chunk.data(), int(chunk.size()));
        if (n <= 0) break;
        out.insert(out.end(), chunk.begin(), chunk.begin() + n * 2);
    }
    stb_vorbis_close(v);
    return out;
}

// Drains from the stream's current position. Damage ends the loop just as the normal end does, so
// a caller that cares looks at Error() afterwards.
std::vector<float> Stereo(VorbisStream& stream, bool monoToBoth) {
    std::vector<float> out;
    std::vector<float> chunk(8192);
    for (;;) {
        const int n = stream.ReadStereo(chunk.data(), 4096, monoToBoth);
        if (n <= 0) break;
        out.insert(out.end(), chunk.begin(), chunk.begin() + n * 2);
    }
    return out;
}

struct Page {
    std::string header, body;
};

std::vector<Page> Pages(const std::string& bytes) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    std::vector<Page> pages;
    ogg_page page;
    // page points into the sync buffer, which ogg_sync_clear frees, so header and body are copied.
    // The loop stops at the first result that is not a whole page.
    while (ogg_sync_pageout(&sync, &page) == 1)
        pages.push_back({std::string(reinterpret_cast<char*>(page.header), size_t(page.header_len)),
                         std::string(reinterpret_cast<char*>(page.body), size_t(page.body_len))});
    ogg_sync_clear(&sync);
    return pages;
}

std::string Join(std::vector<Page> pages) {
    std::string out;
    for (Page& p : pages) {
        ogg_page page{reinterpret_cast<unsigned char*>(p.header.data()), long(p.header.size()),
                      reinterpret_cast<unsigned char*>(p.body.data()), long(p.body.size())};
        // Rewrites the checksum inside the header, which is why pages comes in by value. Without
        // this an edited page would fail the page check in Open.
        ogg_page_checksum_set(&page);
        out += p.header + p.body;
    }
    return out;
}

TEST(Vorbis, GamesSongsDecodeAsTheEarlierDecoderDid) {
    const std::vector<fs::path> songs = GameSongs();
    // Without a minimum, an empty search would let the loop pass having compared nothing.
    ASSERT_GE(songs.size(), 10u);
    for (const fs::path& song : songs) {
        SCOPED_TRACE(song.string());
        const std::string bytes = Vorn::Testing::ReadBytes(song);
        VorbisStream stream;
        ASSERT_TRUE(stream.Open(bytes)) << stream.Error();
        const std::vector<float> ours = Stereo(stream, false);
        EXPECT_TRUE(stream.Error().empty()) << stream.Error();
        const std::vector<float> earlier = StbStereo(bytes);
        ASSERT_EQ(ours.size(), earlier.size());
        EXPECT_EQ(int64_t(ours.size() / 2), stream.Length());
        float worst = 0;
        for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - earlier[i]));
        EXPECT_LT(worst, 1.0f / 32768) << "more than 16-bit rounding apart";
    }
}

TEST(Vorbis, RewindStartsAgainAtTheSameFrame) {
    const std::string bytes = Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Tests/fixtures/audio/loop44k.ogg");
    VorbisStream stream;
    ASSERT_TRUE(stream.Open(bytes));
    const std::vector<float> first = Stereo(stream, false);
    ASSERT_TRUE(stream.Rewind()) << stream.Error();
    // Exact equality, no tolerance: the second pass has to give the same floats and the same
    // number of them.
    EXPECT_EQ(Stereo(stream, false), first);
}

TEST(Vorbis, MonoFillsBothSidesOnlyWhenAsked) {
    const std::string bytes = Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Tests/fixtures/audio/mono44k.ogg");
    VorbisStream stream;
    ASSERT_TRUE(stream.Open(bytes));
    EXPECT_EQ(stream.Channels(), 1);
    const std::vector<float> both = Stereo(stream, true);
    ASSERT_TRUE(stream.Rewind());
    const std::vector<float> left = Stereo(stream, false);
    ASSERT_EQ(both.size(), left.size());
    bool sound = false;
    for (size_t i = 0; i < both.size(); i += 2) {
        ASSERT_EQ(both[i], both[i + 1]);
        ASSERT_EQ(left[i], both[i]);
        ASSERT_EQ(left[i + 1], 0.0f);
        // Silence would satisfy the comparisons above, so at least one sample has to be non-zero.
        sound = sound || both[i] != 0;
    }
    EXPECT_TRUE(sound);
}

// Damaged files as a mod or a broken install leaves them: each is refused with a reason.
TEST(Vorbis, DamagedFilesAreRefusedWithAReason) {
    const std::string good = Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Ferrant/Audio/route_a.ogg");
    const std::vector<Page> pages = Pages(good);
    ASSERT_GT(pages.size(), 4u);
    // The first two pages are taken as the headers. Cut there, the bytes hold whole pages but the
    // last carries no end-of-stream mark, which is what Open has to notice.
    const size_t headers = pages[0].header.size() + pages[0].body.size() + pages[1].header.size() +
                           pages[1].body.size();
    std::string flipped = good;
    flipped[good.size() * 2 / 3] = char(flipped[good.size() * 2 / 3] ^ 0x10);
    std::string garbage(6800, '\0');
    // Neighbouring bytes differ by 131 modulo 256 (7, 138, 13 and so on), so the double g of the
    // OggS page mark cannot occur.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char(i * 131 + 7);
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"not ogg", garbage, "not an Ogg Vorbis stream"},
        {"text", "OggS but not really an Ogg Vorbis stream at all", "not an Ogg Vorbis stream"},
        {"the headers only", good.substr(0, headers), "the file is cut short"},
        {"cut in a page", good.substr(0, good.size() / 2), "the file is cut short"},
        {"a bit flipped", flipped, "damaged data near byte "},
        {"a header page damaged", good.substr(0, 40) + char(good[40] ^ 1) + good.substr(41), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VorbisStream stream;
        const bool opened = stream.Open(c.bytes);
        EXPECT_FALSE(opened);
        EXPECT_FALSE(stream.Error().empty());
        // An empty reason accepts any text. The others are matched at the start of the error,
        // since the byte number that follows "near byte" depends on the file.
        if (!c.reason.empty()) EXPECT_EQ(stream.Error().rfind(c.reason, 0), 0u) << stream.Error();
        // Filled beforehand so that an empty result proves the decoder cleared it.
        std::vector<int16_t> frames{1, 2};
        int channels = 0;
        long rate = 0;
        std::string error;
        EXPECT_FALSE(DecodeVorbisStereo16(c.bytes, frames, channels, rate, error));
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(error, stream.Error());
    }
}

// A last page claiming a vast length (as a 6.8 KB file that once decoded into 2 GB did) gets no
// more than the bytes can hold.
TEST(Vorbis, AStatedLengthBeyondTheBytesIsNotBelieved) {
    const std::string good = Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Ferrant/Audio/results.ogg");
    std::vector<Page> pages = Pages(good);
    ASSERT_GT(pages.size(), 3u);
    const uint64_t huge = uint64_t(1) << 40;
    // Bytes 6 to 13 of an Ogg page header hold the granule position, lowest byte first. For 1 <<
    // 40, byte 11 becomes 1 and the other seven 0.
    for (int i = 0; i < 8; ++i) pages.back().header[size_t(6 + i)] = char((huge >> (8 * i)) & 0xff);
    const std::string lying = Join(pages);
    VorbisStream stream;
    ASSERT_TRUE(stream.Open(lying)) << stream.Error();
    // 4096 is half of the largest block Vorbis allows, 8192, so the bound holds whatever block
    // size the song uses.
    EXPECT_LE(stream.Length(), int64_t(lying.size()) * 4096);
    EXPECT_LE(stream.Length(), kMaxMusicFrames);
    const std::vector<float> out = Stereo(stream, false);
    EXPECT_LE(int64_t(out.size() / 2), int64_t(lying.size()) * 4096);
}

}  // namespace
}  // namespace Vorn::Audio
