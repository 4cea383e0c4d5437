// The built vorn running the game's own scripts hidden, with the music recorded: without live
// output the music still renders by the frame step.
#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"

TEST(FerrantMusicE2E, HiddenRunRecordsTheMixAndItsEvents) {
    Vorn::Testing::TempDir dir("ferrant-mix");
    const std::string mix = (dir / "mix.wav").string();
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunVorn(
        {"--game", "ferrant", "--hidden", "--no-crash-upload", "--frames", "600", "--game-arg",
         "ferrant.music_record=" + mix});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string wav = Vorn::Testing::ReadBytes(mix);
    // A 44-byte header comes first, and one second of 16-bit stereo is 44100 x 4 = 176400 bytes,
    // so the file must be larger than 176444 bytes.
    ASSERT_GT(wav.size(), 44u + 44100 * 4) << "more than a second of music";
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // Bytes 4 to 7 hold the RIFF size, which depends on the length recorded, so the check skips
    // them.
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    bool sound = false;
    // Each step takes the two bytes of one 16-bit sample; OR-ing them gives zero only when both
    // are zero, and the first nonzero sample ends the search.
    for (size_t i = 44; i < wav.size() && !sound; i += 2) sound = (wav[i] | wav[i + 1]) != 0;
    EXPECT_TRUE(sound) << "the Newsstand's song, not silence";
    const std::string log = Vorn::Testing::ReadBytes(mix + ".txt");
    EXPECT_NE(log.find("asked for newsstand now"), std::string::npos) << log;
    EXPECT_NE(log.find("newsstand from beat 0.00 (nothing cut at beat 0.00)"), std::string::npos) << log;
    EXPECT_EQ(r.err.find("FERRANT sound: "), std::string::npos) << r.err;
}

namespace {

namespace fs = std::filesystem;

// An asset root of links to the checkout with a real copy of the game's folder, whose songs the
// test then damages.
fs::path RootWithOwnFerrant(const Vorn::Testing::TempDir& dir) {
    const fs::path source = Vorn::Testing::SourceDir();
    const fs::path root = dir / "root";
    fs::create_directories(root / "Games");
    // Games is left out because it was made above as a real folder; a link there would put the
    // copied game folder inside the checkout. Names starting with "build" are left out too.
    for (const auto& e : fs::directory_iterator(source))
        if (e.path().filename() != "Games" && e.path().filename().string().rfind("build", 0) != 0)
            fs::create_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(source / "Games"))
        if (e.path().filename() != "Ferrant") fs::create_symlink(e.path(), root / "Games" / e.path().filename());
    // This has to be a copy: writing to a song through a link would damage the checkout's own
    // file.
    fs::copy(source / "Games/Ferrant", root / "Games/Ferrant", fs::copy_options::recursive);
    return root;
}

}  // namespace

TEST(FerrantMusicE2E, DamagedSongsAreNamedAndTheGamePlaysOn) {
    Vorn::Testing::TempDir dir("ferrant-songs");
    const fs::path root = RootWithOwnFerrant(dir);
    const fs::path audio = root / "Games/Ferrant/Audio";
    const std::string newsstand = Vorn::Testing::ReadBytes(audio / "newsstand.ogg");
    std::string routeA = Vorn::Testing::ReadBytes(audio / "route_a.ogg");
    // Flipping one bit always changes the byte but keeps the file's length, so this song must be
    // reported as damaged rather than cut short.
    routeA[routeA.size() / 2] = char(routeA[routeA.size() / 2] ^ 0x04);
    const std::string routeB = Vorn::Testing::ReadBytes(audio / "route_b.ogg");
    Vorn::Testing::WriteBytes(audio / "newsstand.ogg", newsstand.substr(0, newsstand.size() * 2 / 3));
    Vorn::Testing::WriteBytes(audio / "route_a.ogg", routeA);
    Vorn::Testing::WriteBytes(audio / "route_b.ogg", routeB.substr(0, 4200));  // the header pages and a little more

    const std::string mix = (dir / "mix.wav").string();
    Vorn::Testing::ProcessOptions options;
    options.workingDir = root;
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunVorn(
        {"--game", "ferrant", "--hidden", "--no-crash-upload", "--frames", "300", "--asset-root", root.string(),
         "--game-arg", "ferrant.music_record=" + mix},
        options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The route_a text stops before the byte number, which depends on the file's size and
    // contents.
    for (const char* song : {"newsstand.ogg: the file is cut short", "route_a.ogg: damaged data near byte ",
                             "route_b.ogg: the file is cut short"}) {
        const size_t at = r.err.find(song);
        ASSERT_NE(at, std::string::npos) << song << "\n" << r.err;
        // Finds the start of the line naming the song: a newline at 99 gives 100. On the first
        // line rfind returns npos, and adding 1 wraps it to 0.
        const size_t line = r.err.rfind('\n', at) + 1;
        // Only the text between the line's start and the song's name is searched, so another
        // song's message cannot satisfy the check.
        EXPECT_NE(r.err.substr(line, at - line).find("cannot use music "), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("results.ogg"), std::string::npos) << "the intact song plays on\n" << r.err;
}
