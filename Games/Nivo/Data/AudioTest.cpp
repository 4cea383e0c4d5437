// audio.lua's checks on wrapped copies of the shipped file, and the shipped sound files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Audio.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"

namespace fs = std::filesystem;
using namespace Nivo;
using namespace Nivo::Lua;

namespace {

// Tries ReadAudio on small changes to the shipped audio.lua, then checks that the sounds it names
// exist on disk. The AudioFile fixture points the global ScriptsFolder at a temporary folder,
// where Fails writes a script that wraps the shipped table, applies one change and hands back the
// error text. The second test loads the real scripts folder and compares FileList with the loaded
// set.
const fs::path kShipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";

// ScriptsFolder is shared by the whole process, so the old value is kept here and put back after
// each test of this fixture.
struct AudioFile : ::testing::Test {
    Vorn::Testing::TempDir dir{"nivo-audio"};
    fs::path savedFolder;

    void SetUp() override {
        savedFolder = ScriptsFolder;
        // The copy is named shipped.lua because audio.lua is the wrapper that Fails writes, which
        // requires it.
        Vorn::Testing::WriteBytes(dir / "shipped.lua", Vorn::Testing::ReadBytes(kShipped / "audio.lua"));
        ScriptsFolder = dir.Path();
    }
    void TearDown() override { ScriptsFolder = savedFolder; }

    // The change is Lua code acting on t, the shipped table. Each call overwrites audio.lua and
    // starts from a fresh Tables, so one case can't affect the next.
    std::string Fails(const std::string& change) {
        Vorn::Testing::WriteBytes(dir / "audio.lua", "local t = require('shipped')\n" + change + "\nreturn t");
        Tables set;
        try {
            // Lives until the end of the try block, so it spans both loading the module and
            // reading its fields.
            Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
            ReadAudio(LoadModule(set, "audio"), set);
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// The unchanged file must pass first, or the failures below would prove nothing. An empty cave
// list passes as well, since its least length is 0.
TEST_F(AudioFile, ShippedFileAndItsChecks) {
    EXPECT_EQ(Fails(""), "(no error)");
    EXPECT_EQ(Fails("t.cave = {}"), "(no error)");
    // Messages are compared whole, so rewording one in the reader breaks its case. Some cases lean
    // on shipped content: chop and dig must be cues for the error to fall on cave[3], and chop
    // needs a limits entry.
    const std::pair<const char*, const char*> cases[] = {
        {"t.cues = {}", "audio.lua: cues: expected 1 to 4096 entries, got 0"},
        {"t.beds = { 'a', 'b', 'c' }", "audio.lua: beds: expected 4 entries, got 3"},
        {"t.cues[3] = t.cues[1]", "audio.lua: cues[3]: listed twice"},
        {"t.beds[4] = t.beds[2]", "audio.lua: beds[4]: listed twice"},
        {"t.cave = { 'chop', 'dig', 'nosuch' }", "audio.lua: cave[3]: not one of the cues"},
        {"t.limits = { nosuchcue = { voices = 1, gap = 0 } }", "audio.lua: limits.nosuchcue: not one of the cues"},
        {"t.limits.chop.voices = 0", "audio.lua: limits.chop.voices: expected a whole number from 1 to 64, got 0"},
        {"t.limits.chop.pitch = 1", "audio.lua: limits.chop.pitch: unknown field (this table takes voices, gap)"},
        {"t.default_limit.gap = -1", "audio.lua: default_limit.gap: expected a number from 0 to 1000000, got -1"},
        {"t.music_level = 5", "audio.lua: music_level: expected a number from 0 to 4, got 5"},
        {"t.music_level = nil", "audio.lua: music_level: expected a number, got nil"},
        {"t.echo = 1",
         "audio.lua: echo: unknown field (this table takes cues, beds, cave, limits, default_limit, music_level)"},
    };
    for (const auto& [change, error] : cases) EXPECT_EQ(Fails(change), error) << change;
}

TEST(AudioFiles, EveryListedSoundHasItsFile) {
    ScriptsFolder = kShipped;
    // Stops the test here if loading fails, as the lines below read from the loaded set.
    ASSERT_TRUE(LoadScripts().ok) << LastScriptError;
    const std::vector<std::string> names = Sound::FileList();
    const AudioData& a = ScriptSets().back()->audio;
    // Each bed gives three names: itself, its _wetl and its _wetr.
    ASSERT_EQ(names.size(), a.cues.size() + 3 * a.beds.size());
    EXPECT_EQ(names[a.cues.size()], a.beds[0]);
    // The 4 is the number of beds ReadAudio insists on, so the wet names begin right after them.
    EXPECT_EQ(names[a.cues.size() + 4], a.beds[0] + "_wetl");
    EXPECT_EQ(names.back(), a.beds[3] + "_wetr");
    for (const char* cue : {"pin_pull", "sizzle", "ember_heat", "gate_good", "gate_bad", "ball_hit", "wall_hit",
                            "wall_smash", "bonus_fail", "nivo", "dig", "splash", "kindle", "pick", "ui_tap", "crack",
                            "win", "dawn"})
        EXPECT_NE(std::find(a.cues.begin(), a.cues.end(), cue), a.cues.end()) << cue;
    for (const std::string& name : names) {
        // A cue named dig needs dig_0.wav, and a bed's left wet version needs the bed's name
        // followed by _wetl_0.wav.
        const fs::path file = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Audio" / (name + "_0.wav");
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        const std::string bytes = Vorn::Testing::ReadBytes(file);
        ASSERT_GT(bytes.size(), 44u);
        // RIFF is the tag a WAV file opens with; just those four bytes are compared, not the sound
        // format.
        EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0) << name;
    }
}

}  // namespace
