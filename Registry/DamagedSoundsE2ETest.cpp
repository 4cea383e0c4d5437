// The built vorn running each game hidden on an asset root whose one sound file is damaged: the
// game names the file once and plays on without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "Engine/Testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Links to every entry of `from` inside a new folder `to`, except `own`, which is left out.
void LinkAllBut(const fs::path& from, const fs::path& to, const std::string& own) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        if (name == own || name.rfind("build", 0) == 0) continue;
        fs::create_symlink(e.path(), to / name);
    }
}

// An asset root of links to the checkout in which only Games/<game>/Audio/<file> is a file of
// its own, holding `bytes`. Returns the damaged file's path.
fs::path RootWithDamagedSound(const fs::path& root, const std::string& game, const std::string& file,
                              const std::string& bytes) {
    const fs::path source = Vorn::Testing::SourceDir();
    LinkAllBut(source, root, "Games");
    LinkAllBut(source / "Games", root / "Games", game);
    // The game's own files are copied: its loaders refuse script paths that lead out of its folder.
    fs::create_directories(root / "Games" / game);
    for (const auto& e : fs::directory_iterator(source / "Games" / game))
        if (e.path().filename() != "Audio")
            fs::copy(e.path(), root / "Games" / game / e.path().filename(), fs::copy_options::recursive);
    LinkAllBut(source / "Games" / game / "Audio", root / "Games" / game / "Audio", file);
    const fs::path damaged = root / "Games" / game / "Audio" / file;
    Vorn::Testing::WriteBytes(damaged, bytes);
    return damaged;
}

std::string Damaged(const std::string& good, int how) {
    switch (how) {
    case 0: return good.substr(0, good.size() / 2);  // cut short
    case 1: return good.substr(0, 30);               // inside the header
    default: {
        std::string flipped = good;
        for (size_t i = 0; i < flipped.size() && i < 64; ++i) flipped[i] = char(flipped[i] ^ 0x5A);
        return flipped;
    }
    }
}

// The Ogg file without its page number `drop` (counted from 0); the other pages keep their own
// checksums, so only decoding finds the gap.
std::string WithoutPage(const std::string& ogg, size_t drop) {
    std::string out;
    size_t at = 0;
    for (size_t page = 0; at + 27 <= ogg.size() && ogg.compare(at, 4, "OggS") == 0; ++page) {
        const size_t segments = static_cast<unsigned char>(ogg[at + 26]);
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < ogg.size(); ++i)
            size += static_cast<unsigned char>(ogg[at + 27 + i]);
        if (page != drop) out += ogg.substr(at, size);
        at += size;
    }
    return out;
}

// The line of the error stream that names the file, or empty.
std::string LineNaming(const std::string& err, const std::string& file) {
    const size_t at = err.find(file);
    if (at == std::string::npos) return {};
    const size_t begin = err.rfind('\n', at) == std::string::npos ? 0 : err.rfind('\n', at) + 1;
    return err.substr(begin, err.find('\n', at) - begin);
}

}  // namespace

TEST(DamagedSoundsE2E, TheKitchenSongDamagedThreeWaysLeavesTheKitchenRunning) {
    const std::string good = Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Tamsek/Audio/music_kitchen_0.ogg");
    ASSERT_GT(good.size(), 1000u);
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        Vorn::Testing::TempDir dir("tamsek-song");
        const fs::path root = dir / "root";
        RootWithDamagedSound(root, "Tamsek", "music_kitchen_0.ogg", Damaged(good, how));
        Vorn::Testing::ProcessOptions options;
        options.workingDir = root;
        const auto r = Vorn::Testing::RunVorn({"--game", "tamsek", "--hidden", "--no-crash-upload", "--frames", "30",
                                               "--window-size", "320x180", "--asset-root", root.string()},
                                              options);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string line = LineNaming(r.err, "music_kitchen_0.ogg");
        EXPECT_EQ(line.rfind("cannot use music ", 0), 0u) << r.err;
        EXPECT_NE(line.find("music_kitchen_0.ogg: "), std::string::npos) << line;
        EXPECT_EQ(r.err.find("Invalid or missing PCM sound"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Truncated sound"), std::string::npos) << r.err;
    }
}

// A song whose damage only its decoding finds (a page gone from its middle) passes the bank's
// open; the kitchen names it once, when it first decodes it, and plays it as it plays a song
// found damaged at open: not at all. A hidden run decodes its sounds only for a recording.
TEST(DamagedSoundsE2E, TheKitchenSongDamagedPastItsHeadersIsNamedOnceWhenPlayed) {
    const std::string good = Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Tamsek/Audio/music_kitchen_0.ogg");
    const std::string holed = WithoutPage(good, 12);
    ASSERT_LT(holed.size(), good.size());
    ASSERT_GT(holed.size(), good.size() - 20000);
    Vorn::Testing::TempDir dir("tamsek-song");
    const struct {
        const char* name;
        std::string bytes;
    } songs[] = {{"good", good}, {"holed", holed}, {"cut", Damaged(good, 0)}};
    std::map<std::string, std::string> recorded;
    for (const auto& song : songs) {
        SCOPED_TRACE(song.name);
        const fs::path root = dir / song.name;
        RootWithDamagedSound(root, "Tamsek", "music_kitchen_0.ogg", song.bytes);
        const fs::path wav = dir / (std::string(song.name) + ".wav");
        Vorn::Testing::ProcessOptions options;
        options.workingDir = root;
        const auto r = Vorn::Testing::RunVorn(
            {"--game", "tamsek", "--hidden", "--no-crash-upload", "--frames", "60", "--window-size", "320x180",
             "--asset-root", root.string(), "--save-file", (dir / (std::string(song.name) + ".ini")).string(),
             "--game-arg", "tamsek.audio-record=" + wav.string()},
            options);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const size_t first = r.err.find("music_kitchen_0.ogg");
        if (song.bytes == good) {
            EXPECT_EQ(first, std::string::npos) << r.err;
        } else {
            EXPECT_EQ(LineNaming(r.err, "music_kitchen_0.ogg").rfind("cannot use music ", 0), 0u) << r.err;
            EXPECT_EQ(r.err.find("music_kitchen_0.ogg", first + 1), std::string::npos) << r.err;
        }
        recorded[song.name] = Vorn::Testing::ReadBytes(wav);
        EXPECT_GT(recorded[song.name].size(), 44u);
    }
    EXPECT_NE(recorded["holed"], recorded["good"]);  // the song is heard in that time
    EXPECT_EQ(recorded["holed"], recorded["cut"]);
}

TEST(DamagedSoundsE2E, EveryGamesBankPlaysOnWithoutADamagedFile) {
    const struct {
        const char* game;
        const char* folder;
        const char* file;
        const char* notice;
    } cases[] = {
        {"tamsek", "Tamsek", "pickup_0.wav", "cannot use sound "},
        {"nivo", "Nivo", "chop_0.wav", "cannot use sound "},
        {"corvane", "Corvane", "dash_0.wav", "cannot use sound "},
        {"ferrant", "Ferrant", "step_0.wav", "cannot use sound "},
        {"ossel", "Ossel", "chime_0.wav", "cannot use sound "},
        {"veyl", "Veyl", "door_latch_0.wav", "cannot use sound "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        const std::string good =
            Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games" / c.folder / "Audio" / c.file);
        ASSERT_GT(good.size(), 44u);
        Vorn::Testing::TempDir dir("damaged-sound");
        const fs::path root = dir / "root";
        RootWithDamagedSound(root, c.folder, c.file, Damaged(good, 1));
        Vorn::Testing::ProcessOptions options;
        options.workingDir = root;
        const auto r = Vorn::Testing::RunVorn({"--game", c.game, "--hidden", "--no-crash-upload", "--frames", "30",
                                               "--window-size", "320x180", "--asset-root", root.string()},
                                              options);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string line = LineNaming(r.err, c.file);
        EXPECT_EQ(line.rfind(c.notice, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find("Invalid or missing PCM sound"), std::string::npos) << r.err;
    }
}
