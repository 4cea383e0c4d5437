// The progress file on real files: the forgiving reader, the writer's fixed order, and writes
// that cannot happen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "Engine/Testing/PlantedLinks.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Session/TestScripts.h"

namespace fs = std::filesystem;
using namespace Nivo;
using ::testing::HasSubstr;

namespace {

// Each test gets a fresh fixture and so its own folder. The scripts are published before the test
// body runs because the reader takes limits from them: the three-coat set published further down
// changes what coat=7 reads as.
struct ProgressFile : ::testing::Test {
    Vorn::Testing::TempDir dir{"nivo-progress"};
    void SetUp() override { Testing::PublishScripts(dir / "scripts"); }

    // Goes through a real file so that line ends such as "\r\n" reach the reader as they stand.
    // The same save.ini is rewritten on each call, so one case leaves nothing behind for the next.
    NivoSave ReadText(const std::string& text) {
        const fs::path path = dir / "save.ini";
        Vorn::Testing::WriteBytes(path, text);
        return NivoSave::Read(path);
    }
};

// Collects the text before the first '=' of each line, in file order and with duplicates kept, so
// comparing the result with a list checks order and count together. Lines without '=', such as the
// heading, are passed over.
std::vector<std::string> Keys(const std::string& text) {
    std::vector<std::string> keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
    return keys;
}

TEST_F(ProgressFile, ReadingForgivesAndClamps) {
    using Check = std::function<void(const NivoSave&)>;
    // The text is also what a failing case prints, and the check sees the save read from that text
    // alone.
    struct Case {
        std::string text;
        Check check;
    };
    const NivoSave fresh;
    // Picks 0 to 8 go by number, 9 is endless and 10 the storm; -1 means no pick. Keys with a
    // padded number (07), a number past the slots (16) or no number at all must leave all eleven
    // untouched.
    const std::array<int32_t, 11> noPicks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Some of the one-line cases need working out. upgrades=5 is 0b101, so slots 0 and 2 get level
    // 1. Once a level key is present that mask is ignored: level1=2 and level4=99 give 0, 2, 0, 0,
    // 4, with 99 held to the slot's highest level.
    const Case cases[] = {
        {"", [&](const NivoSave& s) { EXPECT_EQ(s, fresh); }},
        {"# Hollowmere progress\nno equals sign\n=5\n", [&](const NivoSave& s) { EXPECT_EQ(s, fresh); }},
        {"coats=0\nhats=-1\nfires=12\n",
         [](const NivoSave& s) {
             // Bit 0 stays owned whatever the file says. fires=12 is 0b1100; cut to two fires it
             // is 0, and bit 0 then makes it 1.
             EXPECT_EQ(s.coats, 1);
             EXPECT_EQ(s.hats, 0b111);  // three hats
             EXPECT_EQ(s.fires, 1);     // two fires: bit 2 is not one of them
         }},
        {"stars3=7\n", [](const NivoSave& s) { EXPECT_EQ(s.stars[3], 0); }},
        {"stars3=15\nvalley3_wins=1\nstars9=7\n",
         [](const NivoSave& s) {
             // 15 is cut to its three star bits, and the stars count because the valley has a win;
             // the case above has the stars without the win and reads 0. stars9 has no slot, since
             // the valleys run from 0 to 8.
             EXPECT_EQ(s.stars[3], 7);
             EXPECT_EQ(s.valley_wins[3], 1);
         }},
        {"upgrades=5\n", [](const NivoSave& s) { EXPECT_THAT(s.level, ::testing::ElementsAre(1, 0, 1, 0, 0)); }},
        {"upgrades=5\nlevel1=2\nlevel4=99\n",
         [](const NivoSave& s) { EXPECT_THAT(s.level, ::testing::ElementsAre(0, 2, 0, 0, 4)); }},
        {"upgrades_off=31\nlevel0=2\n", [](const NivoSave& s) { EXPECT_TRUE(s.upgrades_off); }},
        {"upgrades_off=2\nlevel0=2\n", [](const NivoSave& s) { EXPECT_FALSE(s.upgrades_off); }},
        {"kit_pick8=2\nkit_pick9=3\nkit_pick3=9\n",
         [](const NivoSave& s) {
             // With no kit_pick_storm key the older numbering applies, so 8 moves to 9 and 9 moves
             // to 10, leaving 8 empty. kit_pick3=9 is held to the highest pick, 5.
             EXPECT_EQ(s.kit_pick[8], -1);
             EXPECT_EQ(s.kit_pick[9], 2);  // older files: 8 was endless, 9 the storm
             EXPECT_EQ(s.kit_pick[10], 3);
             EXPECT_EQ(s.kit_pick[3], 5);
         }},
        {"kit_pick8=2\nkit_pick_storm=1\nkit_pick9=4\n",
         [](const NivoSave& s) {
             // The presence of kit_pick_storm marks the newer numbering: 8 stays where it is, and
             // kit_pick9 is no key any more, so its 4 goes nowhere.
             EXPECT_EQ(s.kit_pick[8], 2);
             EXPECT_EQ(s.kit_pick[9], -1);
             EXPECT_EQ(s.kit_pick[10], 1);
         }},
        {"kit_pick07=1\nkit_pick16=1\nkit_pick=1\n", [&](const NivoSave& s) { EXPECT_EQ(s.kit_pick, noPicks); }},
        {"player_id=ABCDEF\nboard_run=" + std::string(65, 'a') + "\nboard_pend_run=12ab-cd \r\n",
         [](const NivoSave& s) {
             // Capital letters and a 65th character each spoil an id, which then stays empty. The
             // space and carriage return after the third id are trimmed first. In the next case a
             // bad second player_id does not wipe the good one before it.
             EXPECT_EQ(s.player_id, "");
             EXPECT_EQ(s.board_run, "");
             EXPECT_EQ(s.board_pend_run, "12ab-cd");
         }},
        {"player_id=" + std::string(64, 'f') + "\nplayer_id=x y\n",
         [](const NivoSave& s) { EXPECT_EQ(s.player_id, std::string(64, 'f')); }},
        {"embers=12abc\n", [](const NivoSave& s) { EXPECT_EQ(s.embers, 12); }},
        {"embers=5\nembers=x\nembers =3\n embers=4\n", [](const NivoSave& s) { EXPECT_EQ(s.embers, 5); }},
        {"embers=-4\nruns=-4\nwins=99999999999\nbest_nights=  -99999999999999999999\n",
         [](const NivoSave& s) {
             // Limits belong to the field: embers stops at 0 while runs may be negative, and wins
             // is held to 1000000000.
             EXPECT_EQ(s.embers, 0);
             EXPECT_EQ(s.runs, -4);
             EXPECT_EQ(s.wins, 1000000000);
             EXPECT_EQ(s.best_nights, 0);  // beyond 64 bits: dropped
         }},
        {"board_week_ends=-5\n", [](const NivoSave& s) { EXPECT_EQ(s.board_week_ends, 0); }},
        {"board_week_ends=99999999999\nboard_off=7\nstorm_ch=-2\ngifts=101\nfree_used=99\n",
         [](const NivoSave& s) {
             // This one is wider than 32 bits and free of the cap on wins, so it must not share
             // the path of the ordinary counters.
             EXPECT_EQ(s.board_week_ends, 99999999999);
             EXPECT_EQ(s.board_off, 2);
             EXPECT_EQ(s.storm_ch, 0);
             EXPECT_EQ(s.gifts, 100);
             EXPECT_EQ(s.free_used, 3);
         }},
        {"feats=65539\nfeats_claimed=7\nendless_seen=7\nfrost=511\ndeep_on=-3\n",
         [](const NivoSave& s) {
             // 65539 is 65536 + 3; bit 16 is dropped and 3 is left. Claims are then limited to
             // feats that are held, so 7 becomes 3.
             EXPECT_EQ(s.feats, 3);
             EXPECT_EQ(s.feats_claimed, 3);
             EXPECT_EQ(s.endless_seen, 3);
             EXPECT_EQ(s.frost, 255);
             EXPECT_TRUE(s.deep_on);
         }},
        {"total_rescued=60\nmission2=3\n",
         [](const NivoSave& s) {
             EXPECT_EQ(s.mission_seen[0], 2);  // 10 and 50 already reached
             // What was claimed also counts as seen, so mission2=3 lifts this to 3. The next case
             // holds a mission_seen key, and then nothing is filled in from the totals: mission 0
             // stays at 0 despite 60 rescued.
             EXPECT_EQ(s.mission_seen[2], 3);
         }},
        {"total_rescued=60\nmission_seen3=0\n", [](const NivoSave& s) { EXPECT_EQ(s.mission_seen[0], 0); }},
        {"ads_toward_ember=2000\nads_toward_nope=3\naura_ads_snowfall=4\n",
         [](const NivoSave& s) {
             // The suffix picks the slot by name: ember is 5, snowfall is 2. An unknown name such
             // as nope is ignored.
             EXPECT_EQ(s.ads_toward[5], 1000);
             EXPECT_EQ(s.aura_ads[2], 4);
         }},
        {"stars0=7\nstars1=7\nstars2=7\nstars3=3\nvalley0_wins=1\nvalley1_wins=1\nvalley2_wins=1\nvalley3_wins=1\ncoat=3\n"
         "coats=1\n",
         [](const NivoSave& s) {
             // Stars are counted as bits: 7, 7, 7 and 3 give 3 + 3 + 3 + 2 = 11. The coat is not
             // earned, so wearing it falls back to 0.
             EXPECT_EQ(s.coats, 1);  // 11 stars: nordic wants 12
             EXPECT_EQ(s.coat, 0);
         }},
        {"stars0=7\nstars1=7\nstars2=7\nstars3=7\nvalley0_wins=1\nvalley1_wins=1\nvalley2_wins=1\nvalley3_wins=1\ncoat=3\n",
         [](const NivoSave& s) {
             EXPECT_EQ(s.coats, 0b1001);  // earned on reading, worn as the file says
             EXPECT_EQ(s.coat, 3);
         }},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas, so without the trace a failure would not tell which text
        // caused it.
        SCOPED_TRACE(c.text);
        c.check(ReadText(c.text));
    }
    // A missing file is an ordinary first start and reads as the defaults.
    EXPECT_EQ(NivoSave::Read(dir / "missing.ini"), fresh);
    EXPECT_EQ(fresh.kit_pick, noPicks);
    // These start at -1 so that "not yet" stays distinct from a stored 0.
    for (int32_t v : {fresh.daily_last, fresh.free_day, fresh.storm_week, fresh.storm_won, fresh.first_day,
                      fresh.open_last, fresh.gift_last})
        EXPECT_EQ(v, -1);
    // A new save owns exactly the first look of each category, which is bit 0.
    for (int32_t m : {fresh.coats, fresh.hats, fresh.fires, fresh.cabins, fresh.banners, fresh.auras}) EXPECT_EQ(m, 1);

    // A worn look is held into its category, then dropped when not owned (three coats here).
    Testing::PublishScripts(dir / "three", {{"looks", "t.coats = { t.coats[1], t.coats[2], t.coats[3] }"}});
    // With three coats, 7 is held to the last index, 2, and bit 2 of coats=7 owns it. Two lines
    // down the coats key is absent, so the same held index is not owned and becomes 0.
    EXPECT_EQ(ReadText("coats=7\ncoat=7\n").coat, 2);
    EXPECT_EQ(ReadText("coats=255\n").coats, 7);
    EXPECT_EQ(ReadText("coat=7\n").coat, 0);
}

// A save with nearly every field away from its default, so that a field lost on the way shows up.
// The values must also satisfy the reader's rules, since the tests below expect them back
// unchanged and with no damage named: worn looks are owned, claimed feats are held, and stars sit
// in valleys that have wins.
NivoSave Rich() {
    NivoSave s;
    s.embers = 120;
    s.embers_total = 900;
    s.runs = 14;
    s.wins = 6;
    s.best_nights = 9;
    s.best_rescued = 11;
    s.endless_best = 7;
    s.level = {2, 0, 5, 1, 0};
    s.kit = {1, 2, 0, 0, 0};
    s.kit_pick = {-1, 1, 2, 0, -1, -1, -1, -1, 3, 1, 0};
    s.coat = 2;
    s.coats = 0b111;
    s.hat = 1;
    s.hats = 0b11;
    s.banners = 0b11;
    s.banner = 1;
    s.valley_wins = {3, 2, 1, 0, 0, 0, 0, 0, 0};
    s.bonus_ads = 256;
    s.total_rescued = 40;
    s.total_built = 70;
    s.total_chopped = 300;
    s.total_nights = 60;
    s.total_games_won = 12;
    s.mission = {1, 2, 0, 0, 0, 0, 0};
    s.mission_seen = {1, 2, 1, 1, 1, 1, 0};
    s.daily_last = 20400;
    s.daily_streak = 3;
    s.daily_best = 5;
    s.daily_wins = 2;
    s.coached = true;
    s.intro_seen = 0x1234;
    s.feats = 0b1011;
    s.feats_claimed = 0b0011;
    s.baths3 = 2;
    s.pin_wins = 4;
    s.free_day = 20400;
    s.free_used = 2;
    // Slot 5 is the one written as ads_toward_ember.
    s.ads_toward[5] = 2;
    s.player_id = "0123456789abcdef0123456789abcdef";
    s.board_run = "0a1b-2c";
    s.board_pend_run = "0a1b-2d";
    s.board_pend_nights = 8;
    s.board_pend_people = 5;
    s.board_week_rank = 3;
    s.board_all_rank = 40;
    // Larger than the 1000000000 that wins is held to, so a cap applied here by mistake would
    // break the round trip.
    s.board_week_ends = 1767225600;
    s.board_off = 1;
    s.stars = {7, 3, 1, 0, 0, 0, 0, 0, 0};
    s.frost = 0b11;
    s.deep_on = true;
    s.storm_week = 2914;
    s.storm_ch = 1;
    s.storm_won = 2913;
    s.storm_wins = 1;
    s.remind_asked = true;
    s.first_day = 20300;
    s.open_last = 20400;
    s.gifts = 2;
    s.gift_last = 20390;
    s.prologue = true;
    s.lite_auto = true;
    s.aura = 1;
    s.auras = 0b11;
    s.endless_seen = 2;
    s.endless_goals = 4;
    return s;
}

TEST_F(ProgressFile, WritesTheFixedOrderAndReadsBackTheSame) {
    // Neither folder exists yet, so the write has to create the whole chain.
    const fs::path path = dir / "deep" / "folder" / "save.ini";
    std::string error;
    ASSERT_TRUE(NivoSave{}.Write(path, &error)) << error;
    const std::string plain = Vorn::Testing::ReadBytes(path);
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(plain.rfind("# Hollowmere progress\n", 0), 0u);
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));

    // The order is spelled out by hand and not taken from the writer, so moving, adding or
    // dropping a key in the writer fails here until this list follows.
    std::vector<std::string> expected = {
        "embers", "embers_total", "runs", "wins", "best_nights", "best_rescued", "endless_best", "upgrades",
        "upgrades_off", "level0", "level1", "level2", "level3", "level4", "coat", "coats", "hat", "hats", "fire",
        "fires", "cabin", "cabins", "banner", "banners"};
    for (int i = 0; i < 9; ++i) expected.push_back("valley" + std::to_string(i) + "_wins");
    for (const char* k : {"total_rescued", "total_built", "total_chopped", "total_nights", "total_games_won",
                          "daily_last", "daily_streak", "daily_best", "daily_wins", "coached", "intro_seen"})
        expected.push_back(k);
    for (int i = 0; i < 7; ++i) expected.push_back("mission" + std::to_string(i));
    for (int i = 0; i < 7; ++i) expected.push_back("mission_seen" + std::to_string(i));
    for (const char* k : {"feats", "feats_claimed", "baths3", "pin_wins", "free_day", "free_used", "stats_off"})
        expected.push_back(k);
    for (int i = 0; i < 9; ++i) expected.push_back("stars" + std::to_string(i));
    for (const char* k : {"frost", "deep_on", "storm_week", "storm_ch", "storm_won", "storm_wins", "remind_asked",
                          "remind_off", "first_day", "open_last", "gifts", "gift_last", "prologue", "lite_auto",
                          "ads_toward_ember", "aura", "auras"})
        expected.push_back(k);
    for (int i = 0; i < 5; ++i) expected.push_back("kit" + std::to_string(i));
    // Only nine picks are numbered; slots 9 and 10 go out by name right after them, and it is
    // kit_pick_storm that tells the reader which numbering it has.
    for (int i = 0; i < 9; ++i) expected.push_back("kit_pick" + std::to_string(i));
    for (const char* k : {"kit_pick_endless", "kit_pick_storm", "bonus_ads"}) expected.push_back(k);
    EXPECT_EQ(Keys(plain), expected);
    EXPECT_THAT(plain, HasSubstr("\ndaily_last=-1\n"));
    EXPECT_THAT(plain, HasSubstr("\nupgrades_off=0\n"));

    // Every conditional key once it is set, in its place at the end.
    const NivoSave rich = Rich();
    ASSERT_TRUE(rich.Write(path, &error)) << error;
    const std::string text = Vorn::Testing::ReadBytes(path);
    std::vector<std::string> full = expected;
    for (const char* k : {"endless_seen", "endless_goals", "player_id", "board_run", "board_pend_run",
                          "board_pend_nights", "board_pend_people", "board_week_rank", "board_all_rank",
                          "board_week_ends", "board_off"})
        full.push_back(k);
    EXPECT_EQ(Keys(text), full);
    // upgrades is derived from the levels 2, 0, 5, 1, 0: slots 0, 2 and 3 are above zero, so 1 + 4
    // + 8 = 13.
    EXPECT_THAT(text, HasSubstr("\nupgrades=13\nupgrades_off=0\n"));
    EXPECT_THAT(text, HasSubstr("\ncoached=1\n"));
    EXPECT_THAT(text, HasSubstr("\nboard_week_ends=1767225600\n"));

    // Read, write, read is the identity, and the text is stable.
    const NivoSave back = NivoSave::Read(path);
    EXPECT_EQ(back, rich);
    ASSERT_TRUE(back.Write(path));
    EXPECT_EQ(Vorn::Testing::ReadBytes(path), text);
    // The switch is turned on with the levels kept, and both must come back.
    NivoSave off = rich;
    off.upgrades_off = true;
    ASSERT_TRUE(off.Write(path));
    EXPECT_EQ(NivoSave::Read(path), off);

    // A pending score with no nights is not one: none of its three keys.
    NivoSave none = rich;
    // The run id and the people count are still set in this copy, so it is the zero nights alone
    // that keeps the three keys out.
    none.board_pend_nights = 0;
    ASSERT_TRUE(none.Write(path));
    const std::vector<std::string> keys = Keys(Vorn::Testing::ReadBytes(path));
    for (const char* k : {"board_pend_run", "board_pend_nights", "board_pend_people"})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), k), 0) << k;
}

TEST_F(ProgressFile, AFailedWriteSaysWhyAndKeepsTheOldFile) {
    // A plain file stands where a folder is needed, so the parent folder cannot be made and the
    // message must name that step.
    Vorn::Testing::WriteBytes(dir / "plain-file", "x");
    std::string error;
    EXPECT_FALSE(Rich().Write(dir / "plain-file" / "save.ini", &error));
    EXPECT_THAT(error, HasSubstr("create_directories"));

    const fs::path path = dir / "save.ini";
    ASSERT_TRUE(NivoSave{}.Write(path));
    const std::string old = Vorn::Testing::ReadBytes(path);
    // Something planted at the old fixed temporary name is never written through.
    Vorn::Testing::WriteBytes(dir / "victim", "victim");
    // If the writer opened this name, the bytes would pass through the link into victim. The write
    // must succeed all the same, without touching it.
    fs::create_symlink(dir / "victim", dir / "save.ini.tmp");
    error.clear();
    EXPECT_TRUE(Rich().Write(path, &error)) << error;
    EXPECT_NE(Vorn::Testing::ReadBytes(path), old);
    EXPECT_EQ(Vorn::Testing::ReadBytes(dir / "victim"), "victim");

    // The finished file cannot replace a folder in its place.
    Vorn::Testing::WriteBytes(dir / "taken" / "save.ini" / "inside", "x");
    // Cleared so that the message checked below can only come from this write. The folder holds a
    // file, so a rename cannot take its place.
    error.clear();
    EXPECT_FALSE(Rich().Write(dir / "taken" / "save.ini", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "save.ini"));
}

TEST(ProgressPath, UsesTheUserDataFolder) {
    const char* saved = std::getenv("LOCALAPPDATA");
    // Copied before setenv, because the pointer from getenv may no longer be valid after the
    // environment changes.
    const std::string keep = saved ? saved : "";
    setenv("LOCALAPPDATA", "/tmp/nivo-data", 1);
    EXPECT_EQ(NivoSave::Path(), fs::path("/tmp/nivo-data/NIVO/save.ini"));
    // Puts the variable back as it was, including not set at all, so that later tests in the
    // process are not affected.
    if (saved)
        setenv("LOCALAPPDATA", keep.c_str(), 1);
    else
        unsetenv("LOCALAPPDATA");
}

}  // namespace

TEST_F(ProgressFile, PlantedLinksAreNeverWrittenThrough) {
    const fs::path path = dir / "data" / "save.ini";
    // The links have to be in place before the write; an empty Damage afterwards means nothing was
    // written through them.
    Vorn::Testing::PlantedLinks links(path);
    std::string error;
    ASSERT_TRUE(Rich().Write(path, &error)) << error;
    EXPECT_EQ(links.Damage(), "");
}

// The writer's own text is never taken for damage; each kind of damage is named, and the values
// are still taken as far as the rules allow.
TEST_F(ProgressFile, DamageIsNamedAndTheWritersTextIsNone) {
    // Starts with text so that the first check proves the reader clears the string when it finds
    // nothing wrong. The same string is reused below, so each call must also replace the previous
    // answer.
    std::string damage = "unset";
    NivoSave::ReadText(Rich().Text(), &damage);
    EXPECT_EQ(damage, "");
    NivoSave::ReadText(NivoSave{}.Text(), &damage);
    EXPECT_EQ(damage, "");
    NivoSave::ReadText("", &damage);
    EXPECT_EQ(damage, "");
    // The table above shows that such values are read as far as possible; here the same reading
    // must also say what it met. An empty text counts as no damage, while a last line without its
    // line end does.
    struct Case {
        std::string text, damage;
    } cases[] = {
        {"embers=12\nruns=3", "it ends inside a line"},
        {"embers=12\nru\x01ns=3\n", "it holds bytes that are not text"},
        {"embers=12abc\n", "embers is not a whole number"},
        {"garbage line\n", "a line is not key=value"},
        {"embres=12\n", "unknown key embres"},
        {"player_id=ZZ\n", "player_id is not an id"},
        {"gifts=101\n", "gifts=101 is outside what the game allows"},
        {"coats=255\n", "coats=255 is outside what the game allows"},
    };
    for (const Case& c : cases) {
        const NivoSave s = NivoSave::ReadText(c.text, &damage);
        EXPECT_EQ(damage, c.damage) << c.text;
    }
    EXPECT_EQ(NivoSave::ReadText("embers=12abc\n", &damage).embers, 12) << "still read value by value";
}

// A coat earned by a count, owned with no count behind it, is refused alone.
TEST_F(ProgressFile, CountEarnedLookWithoutItsCountIsRefused) {
    // Looks up the first coat that is neither bought nor paid for with ads, so the test holds when
    // the scripts reorder the coats.
    const auto& coats = CurrentData().coats;
    size_t earned = 0;
    while (earned < coats.size() && (coats[earned].earn == LookEarn::price || coats[earned].earn == LookEarn::ads)) ++earned;
    ASSERT_LT(earned, coats.size());
    // Bit 0 plus the earned coat; were it at index 3, this would be 1 | 8 = 9.
    const int32_t mask = 1 | (1 << earned);
    std::string damage;
    const NivoSave s = NivoSave::ReadText("embers=40\ncoats=" + std::to_string(mask) + "\ncoat=" + std::to_string(earned) + "\n", &damage);
    EXPECT_EQ(damage, "coats=" + std::to_string(mask) + " is outside what the game allows");
    // Only the unearned bit goes. The worn coat falls back to 0 because it is no longer owned, and
    // the embers in the same text are kept.
    EXPECT_EQ(s.coats & (1 << earned), 0);
    EXPECT_EQ(s.coat, 0);
    EXPECT_EQ(s.embers, 40);
    // Reached, the same ownership is sound.
    NivoSave reached = s;
    // The read above dropped the bit, so it is set again before the count is raised to match.
    reached.coats |= 1 << earned;
    // Raises several counts together because the coat's stat comes from the scripts. A coat that
    // asks for 12 stars is reached in four rounds of three. The limit of 200 turns a stat that
    // none of these lines move into a failed assertion instead of an endless loop.
    for (int32_t i = 0; i < 200 && reached.CountOf(coats[earned].stat) < coats[earned].value; ++i) {
        reached.stars[static_cast<size_t>(i % 9)] = 7;
        // Stars without a win in their valley are dropped on reading, so the two are set together.
        reached.valley_wins[static_cast<size_t>(i % 9)] = 1;
        reached.frost = 0xFF;
        reached.total_rescued += 100;
        reached.storm_wins += 1;
    }
    ASSERT_GE(reached.CountOf(coats[earned].stat), coats[earned].value);
    NivoSave::ReadText(reached.Text(), &damage);
    EXPECT_EQ(damage, "");
}
