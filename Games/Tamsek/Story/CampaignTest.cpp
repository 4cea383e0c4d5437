/*
 * Checks how the player's save is parsed, migrated, clamped, written and kept when damaged, and
 * how shift results and purchases change the profile. File cases use real files in temporary
 * folders made by the test itself, so parsing and the file system are exercised together; buying,
 * booking and layout parsing run in memory. Start-up loading is judged by three results at once:
 * the profile, the player's notice and the line on stderr. Messages and number formats are
 * compared as exact text, so rewording them in the save code means changing them here too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "Engine/Testing/DamagedSave.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Story/Campaign.h"

using namespace Tamsek;
namespace fs = std::filesystem;

namespace {

// Goes through the public loader, so each case covers reading the file as well as parsing it. The
// same campaign.ini is reused within a folder, so a later call replaces the text of an earlier
// one.
CampaignProfile FromText(const Vorn::Testing::TempDir& dir, const std::string& text) {
    const fs::path file = dir / "campaign.ini";
    Vorn::Testing::WriteBytes(file, text);
    return CampaignProfile::Load(file);
}

// Fills just what an ordinary shift needs; the endless case sets endless, crewSize and
// survivedSeconds itself. RecordResult takes a non-const reference, so callers keep the returned
// value in a named variable.
ShiftResult Result(uint64_t run, bool passed, int stars, int revenue, int earned) {
    ShiftResult r;
    r.runId = run;
    r.passed = passed;
    r.stars = stars;
    r.revenue = revenue;
    r.earned = earned;
    return r;
}

}  // namespace

TEST(TamsekCampaign, OldSaveIsMigratedAndMissingFileGivesDefaults) {
    Vorn::Testing::TempDir dir("campaign-migrate");
    // A version 1 save loses its wallet and upgrades but keeps its stars: 3 + 2 gives 5 to spend,
    // with nothing counted as spent.
    CampaignProfile p = FromText(dir, "version=1\nwallet=640\nupgrades=fast_kettle,heat_guard\nstars.b01=3\nstars.b02=2\n");
    EXPECT_EQ(p.version, 2);
    EXPECT_TRUE(p.upgrades.empty());
    EXPECT_EQ(p.wallet, 0);
    EXPECT_EQ(p.stars_spent, 0);
    EXPECT_EQ(p.SpendableStars(), 5);
    EXPECT_TRUE(p.star_shop_notice);
    EXPECT_TRUE(p.tutorial_done);  // a save with stars has been past the tutorial
    // Saving puts the migrated form over the old file. The search covers the whole text, so no
    // other key or value may contain the word "wallet" either.
    ASSERT_TRUE(p.Save(dir / "campaign.ini"));
    EXPECT_EQ(Vorn::Testing::ReadBytes(dir / "campaign.ini").find("wallet"), std::string::npos);

    // A missing file is not a migration: the notice flag stays off, although the version is the
    // same as after one.
    const CampaignProfile fresh = CampaignProfile::Load(dir / "absent.ini");
    EXPECT_FALSE(fresh.star_shop_notice);
    EXPECT_EQ(fresh.version, 2);
    EXPECT_EQ(fresh.control_mode, -1);
}

// Values out of range are brought back; the looks have to stay inside what a room greeting
// accepts, and automatic control (-1) is a choice that survives a save.
TEST(TamsekCampaign, LoadClampsFields) {
    Vorn::Testing::TempDir dir("campaign-clamp");
    struct Case {
        const char* text;
        // A pointer to member lets one loop check different fields. It fits the int32_t fields;
        // control_mode is int8_t and vibration is bool, so those are checked by hand after the
        // loop.
        int CampaignProfile::*field;
        int want;
    };
    // The cap on stars_spent comes from the save's own stars: 3 + 1 holds 99 to 4, and without
    // stars the floor is 0. Numbers may have leading blanks and a plus sign, and text after the
    // digits is ignored, so "  +3xyz" gives 3. Text without digits gives 0, while an empty value
    // leaves the default, which is why chef_skin ends as 2 and not 0.
    const Case cases[] = {
        {"stars.a=3\nstars.b=1\nstars_spent=99\n", &CampaignProfile::stars_spent, 4},
        {"stars_spent=-5\n", &CampaignProfile::stars_spent, 0},
        {"chef_skin=9\n", &CampaignProfile::chef_skin, 5},
        {"chef_pattern=-4\n", &CampaignProfile::chef_pattern, 0},
        {"chef_build=7\n", &CampaignProfile::chef_build, 1},
        {"chef_style=-9\n", &CampaignProfile::chef_style, -1},
        {"chef_hat=44\n", &CampaignProfile::chef_hat, 5},
        {"chef_hat=-1\n", &CampaignProfile::chef_hat, 0},
        {"chef_color=12\n", &CampaignProfile::chef_color, 7},
        {"chef_color=-3\n", &CampaignProfile::chef_color, -1},
        {"chef_hat=  +3xyz\n", &CampaignProfile::chef_hat, 3},
        {"chef_hat=abc\n", &CampaignProfile::chef_hat, 0},
        {"chef_skin=\n", &CampaignProfile::chef_skin, 2},  // empty keeps the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FromText(dir, c.text).*(c.field), c.want);
    }
    EXPECT_EQ(FromText(dir, "control_mode=-1\n").control_mode, -1);
    // 5 is held to the top of the range, 1, and does not fall back to automatic. The empty value
    // on the next line does give -1, because that is the default.
    EXPECT_EQ(FromText(dir, "control_mode=5\n").control_mode, 1);
    EXPECT_EQ(FromText(dir, "control_mode=\n").control_mode, -1);
    EXPECT_EQ(FromText(dir, "vibration=0\n").vibration, false);
    // Flags are read as numbers: -2 is on, so a value need not be exactly 1 to count.
    EXPECT_EQ(FromText(dir, "vibration=-2\n").vibration, true);
    // The text has no chef_created line; a name alone marks the chef as created.
    EXPECT_TRUE(FromText(dir, "chef_name=Mona\n").chef_created);
    // count.x=0 leaves no entry behind, so only count.y is in the map.
    EXPECT_EQ(FromText(dir, "count.x=0\ncount.y=3\nintro.a=0\nintro.b=1\n").count.size(), 1u);
}

// Values are set away from their defaults, chef_color and control_mode aside, so a field missing
// from the written text comes back as its default and fails the comparison.
TEST(TamsekCampaign, SaveAndLoadRoundTrip) {
    Vorn::Testing::TempDir dir("campaign-round");
    CampaignProfile p;
    p.total_earned = 1234;
    // Has to stay within the 3 + 1 stars set below, or loading would clamp it and the comparison
    // would fail.
    p.stars_spent = 2;
    p.upgrades = {"fast_kettle", "heat_guard"};
    p.star_shop_notice = true;
    p.stars = {{"b01", 3}, {"b02", 1}};
    p.best = {{"b01", 480}};
    p.esurv = {{"endless:2", 95}};
    p.erev = {{"endless:2", 700}};
    // Run ids are signed, so a minus sign has to survive the trip.
    p.last_run_id = -77;
    // The largest 64-bit unsigned value: reading it through a signed type or a double would lose
    // it.
    p.net_id = 18446744073709551615ull;
    // The name holds an equals sign, so a line has to be split at its first one; the rest belongs
    // to the value.
    p.chef_name = "Mona = the chef";
    p.chef_hat = 3;
    p.chef_color = -1;
    p.chef_skin = 4;
    p.chef_pattern = 2;
    p.chef_build = 0;
    p.chef_style = 1;
    p.chef_created = true;
    p.tutorial_done = true;
    p.arrange_introduced = true;
    p.discord_presence = false;
    p.point_click = false;
    p.control_mode = -1;
    p.vibration = false;
    p.endless = true;
    p.last_shift = "b02";
    p.intro = {"b01", "story.opening"};
    p.trophy = {"first_serve"};
    p.count = {{"served", 12}};
    p.layout["breakfast"] = {{"kettle:0", {1.234f, -2.004f, 3.14159f}}, {"pot_ful:1", {4, 5, 0}}};
    // A kitchen without overrides writes no line, so it is gone after loading and back.layout has
    // one entry, not two.
    p.layout["empty"] = {};
    ASSERT_TRUE(p.Save(dir / "c.ini"));
    const std::string text = Vorn::Testing::ReadBytes(dir / "c.ini");
    // rfind with position 0 can match only at the start, which makes this a prefix test. It also
    // fixes the order of the first lines.
    EXPECT_EQ(text.rfind("# tamsek campaign save\nversion=2\ntotal_earned=1234\n", 0), 0u) << text;
    EXPECT_EQ(text.find("layout.empty"), std::string::npos);
    EXPECT_NE(text.find("layout.breakfast=kettle:0,1.23,-2.00,3.14;pot_ful:1,4.00,5.00,0.00;\n"), std::string::npos)
        << text;

    CampaignProfile back = CampaignProfile::Load(dir / "c.ini");
    EXPECT_EQ(back.total_earned, p.total_earned);
    EXPECT_EQ(back.stars_spent, p.stars_spent);
    EXPECT_EQ(back.upgrades, p.upgrades);
    EXPECT_EQ(back.star_shop_notice, p.star_shop_notice);
    EXPECT_EQ(back.stars, p.stars);
    EXPECT_EQ(back.best, p.best);
    EXPECT_EQ(back.esurv, p.esurv);
    EXPECT_EQ(back.erev, p.erev);
    EXPECT_EQ(back.last_run_id, p.last_run_id);
    EXPECT_EQ(back.net_id, p.net_id);
    EXPECT_EQ(back.chef_name, p.chef_name);
    EXPECT_EQ(back.chef_hat, 3);
    EXPECT_EQ(back.chef_color, -1);
    EXPECT_EQ(back.chef_skin, 4);
    EXPECT_EQ(back.chef_pattern, 2);
    EXPECT_EQ(back.chef_build, 0);
    EXPECT_EQ(back.chef_style, 1);
    EXPECT_TRUE(back.arrange_introduced);
    EXPECT_FALSE(back.discord_presence);
    EXPECT_FALSE(back.point_click);
    EXPECT_EQ(back.control_mode, -1);
    EXPECT_FALSE(back.vibration);
    EXPECT_TRUE(back.endless);
    EXPECT_EQ(back.last_shift, "b02");
    EXPECT_EQ(back.intro, p.intro);
    EXPECT_EQ(back.trophy, p.trophy);
    EXPECT_EQ(back.count, p.count);
    ASSERT_EQ(back.layout.size(), 1u);
    const StationOverride& k = back.layout["breakfast"]["kettle:0"];
    // What comes back is the written value with two decimals, not the original: 1.234 returns as
    // 1.23 and -2.004 as -2.00. A first save can therefore move a station by up to 0.005.
    EXPECT_FLOAT_EQ(k.x, 1.23f);
    EXPECT_FLOAT_EQ(k.y, -2.0f);
    EXPECT_FLOAT_EQ(k.facing, 3.14f);
}

TEST(TamsekCampaign, LayoutItemsThatCannotBeReadAreDropped) {
    // One bad item does not spoil its neighbours. Dropped are a name without a colon, a colon that
    // comes only after the first comma, inf and nan, an item with two numbers, and a number
    // followed by a blank. A blank before a number is accepted, so fryer:0 stays. With kettle:0
    // given twice, two stations remain.
    const LayoutOverrides o =
        CampaignProfile::ParseLayout("kettle:0,1,2,3;nokey,1,2,3;odd,x:1,2,3,4;pot:0,inf,1,2;pot:1,1,nan,2;"
                                     "pot:2,1,2;fryer:0, 1.5,2.5,0.5;pan:0,1 ,2,3;kettle:0,9,9,9;");
    ASSERT_EQ(o.size(), 2u);
    EXPECT_FLOAT_EQ(o.at("kettle:0").x, 9);  // the later item wins
    EXPECT_FLOAT_EQ(o.at("fryer:0").y, 2.5f);
}

TEST(TamsekCampaign, BuyingAndRecording) {
    CampaignProfile p;
    // Set directly, so no loading clamp has touched them: 9 counts as 3 and -4 as 0, and 3 + 3 + 0
    // makes 6.
    p.stars = {{"b01", 3}, {"b02", 9}, {"b03", -4}};
    EXPECT_EQ(p.StarCount(), 6);  // each day counts 0..3
    EXPECT_FALSE(p.BuyUpgrade("", 1));
    EXPECT_FALSE(p.BuyUpgrade("kettle", 0));
    // One more than the 6 stars at hand; the two refusals above are for an empty id and a cost of
    // zero.
    EXPECT_FALSE(p.BuyUpgrade("kettle", 7));
    EXPECT_TRUE(p.BuyUpgrade("kettle", 4));
    // Two stars are left and the price is 1, so ownership alone causes the refusal. The balance on
    // the next line shows that nothing was charged.
    EXPECT_FALSE(p.BuyUpgrade("kettle", 1));  // owned
    EXPECT_EQ(p.SpendableStars(), 2);
    // More spent than earned gives a balance of 0, not -34.
    p.stars_spent = 40;
    EXPECT_EQ(p.SpendableStars(), 0);

    CampaignProfile q;
    ShiftResult day = Result(11, true, 2, 300, 250);
    EXPECT_TRUE(q.RecordResult(day, "b01"));
    EXPECT_EQ(q.last_stars_gained, 2);
    ShiftResult again = Result(11, true, 2, 300, 250);
    EXPECT_FALSE(q.RecordResult(again, "b01"));  // same run id
    EXPECT_FALSE(q.RecordResult(day, "b01"));    // already booked
    // A weaker replay under a new run id: the 2 stars are not lowered to 1 and none count as
    // gained, yet the takings record rises from 300 to 900. The two records move independently.
    ShiftResult replay = Result(12, true, 1, 900, 100);
    EXPECT_TRUE(q.RecordResult(replay, "b01"));
    EXPECT_EQ(q.last_stars_gained, 0);
    EXPECT_EQ(q.stars["b01"], 2);
    EXPECT_EQ(q.best["b01"], 900);
    // A failed shift is still booked. It leaves no stars entry, not even a zero, but its money
    // counts: 250 + 100 + 40 is 390, with the refused repeats of run 11 adding nothing. It also
    // becomes the last shift.
    ShiftResult failed = Result(13, false, 0, 50, 40);
    EXPECT_TRUE(q.RecordResult(failed, "b02"));
    EXPECT_EQ(q.stars.count("b02"), 0u);
    EXPECT_EQ(q.total_earned, 390);
    EXPECT_EQ(q.last_shift, "b02");
    // Passing g06 is what switches endless on; the check before the call shows that b01 had not
    // done so.
    ShiftResult grill = Result(14, true, 3, 10, 10);
    EXPECT_FALSE(q.endless);
    q.RecordResult(grill, "g06");
    EXPECT_TRUE(q.endless);
    // Endless runs are booked with passed false. The seconds survived and the takings go under the
    // shift id and crew size, here "endless:3".
    ShiftResult endless = Result(15, false, 0, 640, 10);
    endless.endless = 1;
    endless.crewSize = 3;
    endless.survivedSeconds = 200;
    q.RecordResult(endless, "endless");
    EXPECT_EQ(q.esurv["endless:3"], 200);
    EXPECT_EQ(q.erev["endless:3"], 640);

    q.net_id = 99;
    q.trophy.insert("t");
    // Clearing returns a copy and drops progress, but keeps the identity, the trophies and the
    // last run id. With 15 remembered, that run still counts as booked after a reset.
    const CampaignProfile cleared = q.ClearedProgress();
    EXPECT_TRUE(cleared.stars.empty());
    EXPECT_FALSE(cleared.endless);
    EXPECT_EQ(cleared.net_id, 99u);
    EXPECT_EQ(cleared.trophy.count("t"), 1u);
    EXPECT_EQ(cleared.last_run_id, 15);
}

// A failed save leaves the old file as it was and says why; the file is readable by its owner
// only, since it holds the player's network identity.
TEST(TamsekCampaign, SaveFailureKeepsTheOldFileAndSavesAreOwnerOnly) {
    Vorn::Testing::TempDir dir("campaign-save");
    CampaignProfile p;
    p.net_id = 42;
    // The test does not create "nested", so Save has to make the parent folder.
    const fs::path file = dir / "nested" / "campaign.ini";
    // Filled beforehand to show that a successful save empties the message.
    std::string error = "stale";
    ASSERT_TRUE(p.Save(file, &error));
    EXPECT_TRUE(error.empty());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A folder in the way of the rename: the save fails with the system's reason.
    const fs::path blocked = dir / "blocked.ini";
    // A file cannot be renamed over a directory, so this save fails at its last step, after the
    // new text has gone to a temporary.
    fs::create_directories(blocked / "inside");
    EXPECT_FALSE(p.Save(blocked, &error));
    // The reason in brackets is the system's wording and differs between platforms, so only the
    // text around it is compared.
    EXPECT_EQ(error.rfind("could not replace save (", 0), 0u) << error;
    EXPECT_EQ(error.back(), ')');
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    // The iterator does not descend, so this looks only in the folder that holds blocked.ini.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();  // a failed save leaves no temporary

    // Links planted at the old fixed temporary name and at the save itself lead nowhere: the
    // files they name keep their bytes and modes, and the save stays owner-only.
    const fs::path victim = dir / "victim.txt", other = dir / "other.txt";
    Vorn::Testing::WriteBytes(victim, "victim\n");
    Vorn::Testing::WriteBytes(other, "other\n");
    ::chmod(victim.c_str(), 0644);
    ::chmod(other.c_str(), 0644);
    fs::create_symlink(victim, file.string() + ".tmp");
    // The real file has to go first, because create_symlink fails on a name that exists.
    fs::remove(file);
    fs::create_symlink(other, file);
    // Differs from the 42 saved earlier, so loading 7 at the end proves that this save was
    // written.
    p.net_id = 7;
    ASSERT_TRUE(p.Save(file, &error)) << error;
    EXPECT_EQ(Vorn::Testing::ReadBytes(victim), "victim\n");
    EXPECT_EQ(Vorn::Testing::ReadBytes(other), "other\n");
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // stat follows links, so the mode below says something about the save itself only once it is
    // known to be a plain file.
    EXPECT_FALSE(fs::is_symlink(file));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(CampaignProfile::Load(file).net_id, 7u);
}

// A damaged campaign save found at start is kept beside itself before anything writes over it;
// its sound lines still read, and one over the cap is not read at all.
TEST(TamsekCampaign, DamagedSavesAreKeptBesideAtStart) {
    // `text` is written first; a nonzero `grownTo` then stretches the file to that size. An empty
    // `reason` marks the sound save. The binary text gives its length, 10 + 5 = 15 bytes, since a
    // plain C string would end at the zero byte.
    struct Case {
        const char* name;
        std::string text;
        uint64_t grownTo;
        std::string reason;
        int32_t wallet;
    } cases[] = {
        {"truncated", "# tamsek campaign save\nwallet=40\nnet_id=7\nstars.b0", 0, "its last line is cut short", 40},
        {"binary", std::string("wallet=40\n\0\1\2\xff\n", 15), 0, "it holds bytes that are not text", 40},
        {"garbled", "wallet=40\nthis is not a save\n", 0, "a line is not key=value", 40},
        {"huge", "wallet=40\n", 64ull << 20, "larger than 4 MiB, not read", 0},
        {"whole", "# tamsek campaign save\n\nwallet=40\n", 0, "", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vorn::Testing::TempDir dir("campaign-damaged");
        const fs::path file = dir / "campaign.ini";
        Vorn::Testing::WriteBytes(file, c.text);
        // The file grows to 64 MiB, far over the 4 MiB cap. Its first line is sound, so a wallet
        // of 0 shows that nothing was read.
        if (c.grownTo) fs::resize_file(file, c.grownTo);
        std::string notice = "stale";
        // Capture has to surround the load alone: reading it back ends it, so later failure
        // messages reach the console again.
        testing::internal::CaptureStderr();
        const CampaignProfile p = CampaignProfile::LoadAtStart(file, notice);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.wallet, c.wallet);
        if (c.reason.empty()) {
            EXPECT_EQ(notice, "");
            EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
            continue;
        }
        // The player sees the same sentence for each kind of damage; the reason goes to stderr
        // only.
        EXPECT_EQ(notice, "Your campaign save was damaged. A copy is kept as campaign.ini.damaged.");
        Vorn::Testing::ExpectDamagedSaveKept(err, "Tamsek: the campaign save " + file.string() + " is damaged (" + c.reason +
                                                      "); kept as " + file.string() + ".damaged\n",
                                             file, c.text, c.grownTo);
    }
}

// Values the game's data cannot hold are dropped one by one; the rest of the save stays.
TEST(TamsekCampaign, ValuesThatCannotExistAreRefusedOneByOne) {
    CampaignLimits limits;
    limits.shifts = {"b01", "b02", "g06"};
    limits.upgrades = {"fast_kettle", "heat_guard"};
    limits.trophies = {"first_day"};
    limits.kitchens = {"diner"};
    // Every value here is allowed, some at the very edge, such as 3 stars and a crew of 8, so a
    // refusal can only come from the added line. That line is read last: a repeated stars key
    // replaces the earlier value, while a second upgrades line adds to the list.
    const std::string sound = "# tamsek campaign save\nstars.b01=3\nstars.b02=2\nbest.b01=900\nesurv.g06:2=300\n"
                              "erev.g06:8=50\nupgrades=fast_kettle\ntrophy.first_day=1\nstars_spent=2\n"
                              "layout.diner=oven:0,1.00,2.00,0.00;\nlast_shift=b02\nchef_name=Ada\n";
    struct Case {
        const char* name;
        std::string extra, refused;
    } cases[] = {
        {"sound", "", ""},
        {"stars past three", "stars.b02=17\n", "stars.b02=17"},
        {"negative stars", "stars.b02=-1\n", "stars.b02=-1"},
        {"unknown day", "stars.zz9=3\n", "stars.zz9=3"},
        {"negative takings", "best.b02=-5\n", "best.b02=-5"},
        {"crew past the seats", "esurv.g06:9=10\n", "esurv.g06:9=10"},
        {"endless of an unknown day", "erev.nope:2=10\n", "erev.nope:2=10"},
        {"unknown upgrade", "upgrades=gold_sink\n", "upgrades=gold_sink"},
        {"upgrade owned twice", "upgrades=fast_kettle\n", "upgrades=fast_kettle"},
        {"unknown trophy", "trophy.moon_landing=1\n", "trophy.moon_landing=1"},
        {"unknown kitchen", "layout.castle=oven:0,1.00,2.00,0.00;\n", "layout.castle=oven:0,1.00,2.00,0.00;"},
        {"unknown last shift", "last_shift=zz9\n", "last_shift=zz9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CampaignProfile p = CampaignProfile::Parse(sound + c.extra);
        EXPECT_EQ(p.RefuseImpossible(limits), c.refused);
        EXPECT_EQ(p.chef_name, "Ada");
        EXPECT_EQ(p.stars.at("b01"), 3);
        EXPECT_EQ(p.best.at("b01"), 900);
        EXPECT_EQ(p.esurv.at("g06:2"), 300);
        EXPECT_EQ(p.erev.at("g06:8"), 50);
        EXPECT_EQ(p.upgrades, std::vector<std::string>{"fast_kettle"});
        EXPECT_EQ(p.trophy, std::set<std::string>{"first_day"});
        EXPECT_EQ(p.layout.count("diner"), 1u);
        EXPECT_EQ(p.layout.size(), 1u);
        EXPECT_EQ(p.stars.count("zz9") + p.esurv.count("g06:9") + p.erev.count("nope:2"), 0u);
        // A value of 17 must not be clamped to 3: the day is either untouched at 2 or missing.
        EXPECT_EQ(p.stars.count("b02") ? p.stars.at("b02") : 2, 2) << "a refused day is dropped, not kept";
        EXPECT_EQ(p.best.count("b02"), 0u);
        EXPECT_EQ(p.last_shift, std::string(c.name) == "unknown last shift" ? "" : "b02");
        // Refusing b02 cuts the total from 5 stars to 3, and the spent stars still have to fit
        // what remains.
        EXPECT_LE(p.stars_spent, p.StarCount());
    }
}

// At start a refused value keeps the file beside as damaged and says so once.
TEST(TamsekCampaign, RefusedValueAtStartKeepsTheDamagedCopy) {
    // The other sets stay empty, so the saves below name no upgrade, trophy or kitchen.
    CampaignLimits limits;
    limits.shifts = {"b01"};
    Vorn::Testing::TempDir dir("campaign-refused");
    const fs::path file = dir / "campaign.ini";
    // b01x is well formed and begins like a known day, so only a match on the whole id refuses it.
    const std::string text = "# tamsek campaign save\nstars.b01=2\nstars.b01x=3\nchef_name=Ada\n";
    Vorn::Testing::WriteBytes(file, text);
    std::string notice;
    testing::internal::CaptureStderr();
    const CampaignProfile p = CampaignProfile::LoadAtStart(file, notice, &limits);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(notice, "Your campaign save was damaged. A copy is kept as campaign.ini.damaged.");
    Vorn::Testing::ExpectDamagedSaveKept(err, "Tamsek: the campaign save " + file.string() +
                                                  " is damaged (stars.b01x=3 is outside what the game allows); kept as " +
                                                  file.string() + ".damaged\n",
                                         file, text, 0);
    EXPECT_EQ(p.stars, (std::map<std::string, int32_t>{{"b01", 2}}));
    EXPECT_EQ(p.chef_name, "Ada");

    // A chef look past what exists is held to its range and counts as damage too.
    const std::string looks = "# tamsek campaign save\nchef_hat=9\nchef_name=Ada\n";
    Vorn::Testing::WriteBytes(file, looks);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CampaignProfile::LoadAtStart(file, notice, &limits).chef_hat, 5);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(chef_hat=9 is outside what the game allows)"), std::string::npos);
    // The copy from the first load was still there, so this also shows that a newer damaged save
    // replaces an older copy.
    EXPECT_EQ(Vorn::Testing::ReadBytes(file.string() + ".damaged"), looks);
    ASSERT_TRUE(p.Save(file));

    // The profile as saved is sound.
    fs::remove(file.string() + ".damaged");
    ASSERT_TRUE(p.Save(file));
    // `notice` still holds the earlier sentence and the old copy has been removed, so the two
    // checks below speak for this load alone.
    CampaignProfile::LoadAtStart(file, notice, &limits);
    EXPECT_EQ(notice, "");
    EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
}
