// The games' shipped music and loops, decoded with the engine's own loaders: each piece of music
// is long enough, none clips, no two takes of one sound are the same file, and the long
// ambience loops run on from their last sample into their first without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>

#include "Engine/Audio/SoundBank.h"
#include "Engine/Audio/Vorbis.h"
#include "Engine/Testing/TestSupport.h"

namespace Vorn::Audio {
namespace {

namespace fs = std::filesystem;

fs::path Games() { return Vorn::Testing::SourceDir() / "Games"; }

struct Piece {
    const char* file;
    double minSeconds;
};

// Every game's music, with the least length it must have.
const Piece kMusic[] = {
    {"Nivo/Audio/music_day.ogg", 90},
    {"Nivo/Audio/music_night.ogg", 90},
    {"Corvane/Audio/music_harbor.ogg", 60},
    {"Corvane/Audio/Radio/01_harbor_lights.ogg", 60},
    {"Corvane/Audio/Radio/02-night-drive.ogg", 60},
    {"Corvane/Audio/Radio/03_tide_lines.ogg", 60},
    {"Corvane/Audio/Radio/04_riot_squad_boss.ogg", 60},
    {"Ferrant/Audio/newsstand.ogg", 60},
    {"Ferrant/Audio/route_a.ogg", 60},
    {"Ferrant/Audio/route_b.ogg", 60},
    {"Ferrant/Audio/results.ogg", 60},
};

TEST(ShippedMusic, EachPieceIsLongEnoughAndDoesNotClip) {
    for (const Piece& p : kMusic) {
        SCOPED_TRACE(p.file);
        std::vector<int16_t> frames;
        int channels = 0;
        long rate = 0;
        std::string error;
        ASSERT_TRUE(DecodeVorbisStereo16(Vorn::Testing::ReadBytes(Games() / p.file), frames, channels, rate, error))
            << error;
        EXPECT_EQ(rate, 44100);
        const double seconds = double(frames.size() / 2) / 44100.0;
        EXPECT_GE(seconds, p.minSeconds);
        EXPECT_LE(seconds, 300.0);
        size_t full = 0;
        double energy = 0;
        for (int16_t v : frames) {
            full += v >= 32767 || v <= -32767;
            energy += double(v) * v;
        }
        EXPECT_EQ(full, 0u) << "samples at full scale";
        EXPECT_GT(std::sqrt(energy / double(frames.size())), 1000.0) << "too quiet to be music";
    }
}

// Within each game's Audio folder (and its subfolders), the files "<name>_<n>.wav" or ".ogg" of
// one name are takes of one sound; two takes with the same bytes would play the same sound twice.
TEST(ShippedSounds, NoTwoTakesOfASoundAreTheSameFile) {
    const std::regex take(R"((.+)_(\d+)\.(wav|ogg))");
    std::map<std::string, std::vector<fs::path>> sounds;
    for (const auto& e : fs::recursive_directory_iterator(Games())) {
        if (!e.is_regular_file()) continue;
        std::smatch m;
        const std::string name = e.path().filename().string();
        if (std::regex_match(name, m, take)) sounds[(e.path().parent_path() / m[1].str()).string()].push_back(e.path());
    }
    ASSERT_GT(sounds.size(), 50u);
    for (const auto& [name, files] : sounds) {
        std::vector<std::string> bytes;
        for (const fs::path& f : files) bytes.push_back(Vorn::Testing::ReadBytes(f));
        for (size_t i = 0; i < files.size(); ++i)
            for (size_t j = i + 1; j < files.size(); ++j)
                EXPECT_FALSE(bytes[i] == bytes[j]) << files[i] << " and " << files[j] << " are the same take";
    }
}

// The long loops: at least minSeconds, and the step from the last sample to the first no larger
// than 99.9 % of the steps between neighbouring samples inside the loop.
const Piece kLoops[] = {
    {"Nivo/Audio/wind_0.wav", 10},
    {"Nivo/Audio/wind_wetl_0.wav", 10},
    {"Nivo/Audio/wind_wetr_0.wav", 10},
    {"Nivo/Audio/fire_0.wav", 2},
    {"Nivo/Audio/fire_wetl_0.wav", 2},
    {"Nivo/Audio/fire_wetr_0.wav", 2},
    {"Nivo/Audio/cave_0.wav", 2},
    {"Nivo/Audio/cave_wetl_0.wav", 2},
    {"Nivo/Audio/cave_wetr_0.wav", 2},
    {"Nivo/Audio/sea_0.wav", 2},
    {"Nivo/Audio/sea_wetl_0.wav", 2},
    {"Nivo/Audio/sea_wetr_0.wav", 2},
    {"Ossel/Audio/wind_0.wav", 20},
};

TEST(ShippedLoops, EachLoopIsLongAndJoinsWithoutAClick) {
    for (const Piece& p : kLoops) {
        SCOPED_TRACE(p.file);
        std::vector<float> x;
        const fs::path path = Games() / p.file;
        const std::string bytes = Vorn::Testing::ReadBytes(path);
        const std::string error = path.extension() == ".ogg" ? DecodeOggSoundFile(bytes, path.string(), x)
                                                              : DecodeSoundFile(bytes, path.string(), x);
        ASSERT_EQ(error, "");
        ASSERT_GT(x.size(), 1000u);
        EXPECT_GE(double(x.size()) / 44100.0, p.minSeconds);
        std::vector<float> steps(x.size() - 1);
        for (size_t i = 0; i + 1 < x.size(); ++i) steps[i] = std::fabs(x[i + 1] - x[i]);
        const size_t at = steps.size() * 999 / 1000;
        std::nth_element(steps.begin(), steps.begin() + long(at), steps.end());
        const float typical = steps[at];
        EXPECT_GT(typical, 0.0f) << "silent";
        EXPECT_LE(std::fabs(x.front() - x.back()), typical) << "the loop clicks where it wraps";
        float peak = 0;
        for (float v : x) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 0.999f) << "clipped";
    }
}

// Ossel names its sounds in Scripts/score.lua; each has its file, and the play script sounds
// every one of them (the wind through `loop`).
TEST(ShippedSounds, EveryOsselSoundHasAFileAndIsPlayed) {
    const std::string score = Vorn::Testing::ReadBytes(Games() / "Ossel/Scripts/score.lua");
    const std::string play = Vorn::Testing::ReadBytes(Games() / "Ossel/Scripts/play.lua");
    std::smatch list;
    ASSERT_TRUE(std::regex_search(score, list, std::regex(R"(sounds\s*=\s*\{([^}]*)\})")));
    const std::string body = list[1].str();
    const std::regex quoted("\"([^\"]+)\"");
    int count = 0;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), quoted); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        ++count;
        EXPECT_TRUE(fs::is_regular_file(Games() / "Ossel/Audio" / (name + "_0.wav"))) << name;
        EXPECT_NE(play.find("SOUND." + name + ","), std::string::npos) << name << " is never played";
    }
    EXPECT_GE(count, 10);
}

// Ferrant's songs loop against the beat clock from their loop beat to their last beat (the
// numbers of Scripts/sound.lua): the file holds every beat, and the ring-out past the last beat
// is the music that follows the loop beat, so the jump back is not heard.
struct BeatSong {
    const char* file;
    double bpm;
    int beats, loopFrom;
};
const BeatSong kBeatSongs[] = {
    {"Ferrant/Audio/newsstand.ogg", 100, 128, 0},
    {"Ferrant/Audio/route_a.ogg", 120, 184, 8},
    {"Ferrant/Audio/route_b.ogg", 120, 184, 8},
};

TEST(ShippedMusic, FerrantSongsRingOutIntoTheirLoopStart) {
    const std::string script = Vorn::Testing::ReadBytes(Games() / "Ferrant/Scripts/sound.lua");
    for (const BeatSong& b : kBeatSongs) {
        SCOPED_TRACE(b.file);
        const std::string stem = fs::path(b.file).stem().string();
        char line[200];
        std::snprintf(line, sizeof line, "snd.music_add(\"%s\", \"%s.ogg\", %d, 0, true, %d, %d)", stem.c_str(),
                      stem.c_str(), b.beats, b.loopFrom, int(b.bpm));
        EXPECT_NE(script.find(line), std::string::npos) << "sound.lua no longer says " << line;
        std::vector<int16_t> frames;
        int channels = 0;
        long rate = 0;
        std::string error;
        ASSERT_TRUE(DecodeVorbisStereo16(Vorn::Testing::ReadBytes(Games() / b.file), frames, channels, rate, error));
        const double perBeat = 44100.0 * 60.0 / b.bpm;
        const size_t end = size_t(b.beats * perBeat), from = size_t(b.loopFrom * perBeat), span = 22050;
        ASSERT_GE(frames.size() / 2, end + span) << "the file must hold every beat and a ring-out";
        double diff = 0, level = 0;
        for (size_t i = 0; i < span * 2; ++i) {
            const double a = frames[end * 2 + i], c = frames[from * 2 + i];
            diff += (a - c) * (a - c);
            level += c * c;
        }
        EXPECT_LT(std::sqrt(diff / level), 0.2) << "the ring-out is not what follows the loop beat";
    }
}

}  // namespace
}  // namespace Vorn::Audio
