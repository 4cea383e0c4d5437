// trophies.lua's checks on wrapped copies of the shipped file.
#include <gtest/gtest.h>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Data/Trophies.h"

namespace fs = std::filesystem;
using namespace Nivo;
using namespace Nivo::Lua;

namespace {

// Feeds altered copies of the shipped trophies.lua to its reader and compares the exact error
// texts. SetUp copies the shipped file to a temporary folder as shipped.lua and points the global
// ScriptsFolder there; Read then writes a small trophies.lua that requires the copy, applies a Lua
// snippet to it and returns it. A set copies ScriptsFolder when constructed, so each Tables has to
// be made after SetUp has run.
const fs::path kShipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";

struct TrophiesFile : ::testing::Test {
    Vorn::Testing::TempDir dir{"nivo-trophies"};
    fs::path savedFolder;

    void SetUp() override {
        // The folder is a global shared with other tests in the program, so TearDown must be able
        // to put it back.
        savedFolder = ScriptsFolder;
        Vorn::Testing::WriteBytes(dir / "shipped.lua", Vorn::Testing::ReadBytes(kShipped / "trophies.lua"));
        ScriptsFolder = dir.Path();
    }
    void TearDown() override { ScriptsFolder = savedFolder; }

    // The snippet sees the shipped table as the local t. An Error comes back as its text; other
    // exception types pass through and fail the test.
    std::string Read(Tables& set, const std::string& change) {
        Vorn::Testing::WriteBytes(dir / "trophies.lua", "local t = require('shipped')\n" + change + "\nreturn t");
        try {
            // Declared before the load so that the budget spans both running the chunk and reading
            // its table.
            Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
            ReadTrophies(LoadModule(set, "trophies"), set);
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    }
    // A fresh set per change matters: its require has a module cache, and ReadTrophies appends to
    // the set's vectors.
    std::string Fails(const std::string& change) {
        Tables set;
        return Read(set, change);
    }
};

TEST_F(TrophiesFile, ShippedFileReadsWhole) {
    Tables set;
    ASSERT_EQ(Read(set, ""), "(no error)");
    const TrophyData& t = set.trophies;
    ASSERT_EQ(t.feats.size(), 16u);
    EXPECT_EQ(t.milestones.size(), 7u);
    // C++ index 9 is feats[10] in the script.
    EXPECT_GT(t.feats[9].count, 0);   // bath_master
    EXPECT_GT(t.feats[11].count, 0);  // pin_pusher
    EXPECT_EQ(t.feats[0].count, 0);   // no count given
    EXPECT_STREQ(t.board_stars, "nivo_stars");
    // A second set, because the first already holds the shipped milestones and feats.
    Tables ok;
    EXPECT_EQ(Read(ok, "t.milestones[1].goals = { 10, 20, 30, 40 }"), "(no error)");
}

TEST_F(TrophiesFile, RefusesWithItsMessages) {
    // The third case has two faults, a goal of 0 and a missing reward, and so pins down which is
    // reported first.
    const std::pair<const char*, const char*> cases[] = {
        {"t.feats[1], t.feats[2] = t.feats[2], t.feats[1]",
         "trophies.lua: feats[1].id: expected \"warm_hands\" (the feats keep NivoMeta's FeatId order), got \"no_help\""},
        {"t.milestones[2].goals = { 10, 10, 20, 30 }",
         "trophies.lua: milestones[2].goals[2]: each tier's goal must be more than the one before"},
        {"t.milestones[1].goals = { 0, 10, 20, 30 }; t.milestones[1].rewards = { 1, 2, 3 }",
         "trophies.lua: milestones[1].rewards: expected 4 entries, got 3"},
        {"t.milestones[3].counts = 'logs'",
         "trophies.lua: milestones[3].counts: expected one of rescued, games_won, built, chopped, nights, chapters, "
         "daily_wins, got \"logs\""},
        {"t.feats[4].count = 0", "trophies.lua: feats[4].count: expected a whole number from 1 to 1000000, got 0"},
        {"t.tiers[5] = t.tiers[1]", "trophies.lua: tiers: expected 4 entries, got 5"},
        {"t.leaderboards.stars = nil", "trophies.lua: leaderboards.stars: expected a string, got nil"},
        {"t.medals = {}", "trophies.lua: medals: unknown field (this table takes tiers, milestones, feats, leaderboards)"},
    };
    // Streaming the snippet names the failing case, which the loop would otherwise hide.
    for (const auto& [change, error] : cases) EXPECT_EQ(Fails(change), error) << change;
}

}  // namespace
