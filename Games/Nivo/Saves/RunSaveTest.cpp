// Run saves on real files: what a run holds comes back whole, and every damaged or foreign file
// is refused without touching the run in play.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Testing/DamagedSave.h"
#include "Engine/Testing/PlantedLinks.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Saves/RunSave.h"
#include "Games/Nivo/Session/TestScripts.h"

namespace fs = std::filesystem;
using namespace Nivo;

namespace {

// A run part-way through chapter 2 with something in every list.
Sim SampleRun() {
    Sim s;
    s.seed = 77;
    s.rng = 0xDEADBEEF;
    s.t = 123.5;
    s.day = 3;
    s.night = 2;
    s.phase = 1;
    s.phase_t = 4.25;
    s.fuel = 9.75;
    s.furnace_level = 2;
    s.pile = 14;
    s.low_warned = true;
    s.player.x = -40;
    s.player.stack = 3;
    s.player.figure = {1, 2, 3};
    s.player.lantern_warned = true;
    s.player.perks = {1, 0, 2, 1};
    s.player.cracked = true;
    s.player.crack = 0.625f;
    for (int i = 0; i < 4; ++i) {
        Tree t;
        t.id = i;
        t.x = i * 10.0;
        // Tree 1 belongs to survivor index 0, and -1 means no owner. Owners are indices into
        // survivors, not the survivors' numbers, which start at 1.
        t.owner = i == 1 ? 0 : -1;
        t.pinned = i == 2;
        s.trees.push_back(t);
    }
    for (int i = 0; i < 3; ++i) {
        Survivor v;
        v.number = i + 1;
        v.state = i == 0 ? SurvivorState::frozen : SurvivorState::worker;
        // Tree 3 is the last of the four, the highest index a load accepts here.
        v.tree = i == 2 ? 3 : -1;
        // A home is a building's id, not its index: 7 is the hut added below.
        v.home = i == 1 ? 7 : -1;
        v.wait = 0.5 * i;
        s.survivors.push_back(v);
    }
    Outline o;
    o.pad = PadId::hut2;
    o.cost = 6;
    s.outlines.push_back(o);
    // The fixed pads are 0 to kPadCount - 1, and kPadCount stands for the grown pad pushed below.
    // The same Outline is reused, so this one keeps the cost of 6.
    o.pad = kPadCount;  // the grown pad
    o.kind = BuildKind::hearth;
    s.outlines.push_back(o);
    Building b;
    b.id = 7;
    b.kind = BuildKind::hut;
    b.lit = true;
    s.buildings.push_back(b);
    // Ids have a gap on purpose of use: 7 and 9 exist and 8 does not, which the refusal cases rely
    // on.
    b.id = 9;
    b.kind = BuildKind::hearth;
    s.buildings.push_back(b);
    ThrownLog log;
    log.target = 3;
    s.thrown.push_back(log);
    s.followers = {1, 2};
    s.pad_built[PadId::hut1] = 1;
    s.built_pads = {PadId::hut1};
    PadSpec grown;
    grown.kind = BuildKind::hearth;
    grown.x = 300;
    s.grown_pads.push_back(grown);
    s.cells = {5, 6};
    s.tut = 4;
    s.tut_done = true;
    // 513 needs two bytes. Kept in one it would come back as 1, so a field written too narrow
    // shows.
    s.tut_count = 513;
    s.gust_next = 3.5;
    s.counters.rescued = 2;
    s.counters.raids = 15;
    s.config.chapter = 2;
    s.config.deep = true;
    s.config.boon_or_storm[1] = 4;
    Wolf w;
    w.raider = true;
    s.wolves.push_back(w);
    s.ice = {0.25f, 0.5f};
    s.spring_left = 2;
    s.params.lake = true;
    s.params.trees = 250;
    // The file keeps the gust's numbers and not its name. Copying a live preset whole lets the
    // load find "squall" again by those numbers.
    for (const GustPreset& g : LiveTuning().gusts)
        if (std::string(g.name) == "squall") s.params.gusts = g;
    s.av_clocks[4] = 1.5;
    s.av_values = {1, 2, 3, 0};
    s.av_flags[2] = true;
    s.pier = 3;
    s.harbour_flag1 = true;
    s.boat_value = 8;
    s.goal_kind = 5;
    s.boons_taken = {1, 2, 3};
    s.boon_offer = {4, 5, 6};
    s.base_config.chapter = 2;
    s.wolf_trickle = 3;
    s.guarded = {2};
    s.lanes_open = {1, 0, 1, 0, 1};
    s.tree_grid.push_back(TreeCell{5, {0, 3}});
    s.vars.push_back(RunVar{"boats", 0, 2});
    // Survivor index 2 is paired with building id 9, the hearth. A pair at the hut, id 7, would be
    // refused on loading.
    s.hearth_assignments.push_back(HearthAssignment{2, 9});
    s.eruption_timer = 30;
    s.stones.push_back(Stone{1, 2, 0.5, 2, true});
    s.lava.push_back(LavaPatch{3, 4, 5});
    s.smoulders.push_back(Smoulder{kPadCount, 2});
    s.scorched = 2;
    s.lava_taken = 1;
    return s;
}

// Sets the last of the seven counters and the last flag, so a carry cut short or shifted in the
// file no longer compares equal.
RunCarry SampleCarry() {
    RunCarry c;
    c.rescues = 3;
    c.a12 = 6.5;
    c.counters[6] = 9;
    c.flag57 = true;
    return c;
}

// Each test gets a new fixture and with it a new temporary folder, so files from one test cannot
// reach the next.
struct RunSaves : ::testing::Test {
    Vorn::Testing::TempDir dir{"nivo-runs"};
    // The scripts must be in place before a test loads a run, since labels and gust presets are
    // looked up in them.
    void SetUp() override { Testing::PublishScripts(dir / "scripts"); }

    // A run in play that a refused load must leave alone.
    Sim InPlay() {
        // Seed 5 and two trees differ from the sample's 77 and four, so anything a load overwrites
        // or leaves behind shows in the image.
        Sim s;
        s.seed = 5;
        s.trees.resize(2);
        return s;
    }
    ::testing::AssertionResult Refused(const std::string& bytes, bool endless = false) {
        // Goes through a real file and LoadRun rather than Parse. The runs are compared by their
        // images, so the check covers the stored fields, and a0 = 42 marks the carry so that a
        // reset to defaults would show too.
        const fs::path path = dir / "chapter-run-2.bin";
        Vorn::Testing::WriteBytes(path, bytes);
        Sim sim = InPlay();
        RunCarry carry;
        carry.a0 = 42;
        const std::string before = RunSave::Image(sim, carry);
        if (LoadRun(sim, carry, path, endless)) return ::testing::AssertionFailure() << "loaded";
        if (RunSave::Image(sim, carry) != before) return ::testing::AssertionFailure() << "changed the run";
        return ::testing::AssertionSuccess();
    }
};

// Copies the value in the machine's own byte order. memcpy allows odd offsets such as 321, but
// nothing checks the range: at + 4 must not pass the end of bytes.
void Patch32(std::string& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// Saves one full run and compares it three ways: the file against Image, the header against the
// run, and the loaded run's image against the file. Later parts change a copy of the run and load
// into the same simulation, so each load must also replace what the one before left there.
TEST_F(RunSaves, WhatIsSavedComesBackWhole) {
    const fs::path save = dir / "data" / "save.ini";
    EXPECT_EQ(RunSave::EndlessPath(save), dir / "data" / "endless-run.bin");
    EXPECT_EQ(RunSave::ChapterPath(save, 8), dir / "data" / "chapter-run-8.bin");

    const Sim run = SampleRun();
    const RunCarry carry = SampleCarry();
    const fs::path path = RunSave::ChapterPath(save, 2);
    ASSERT_TRUE(SaveRun(run, carry, path));
    // A finished save leaves no temporary file beside it.
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    const std::string bytes = Vorn::Testing::ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, 4), "KVEP");
    EXPECT_EQ(bytes, RunSave::Image(run, carry));

    const RunHeader h = PeekRun(path);
    EXPECT_TRUE(h.ok);
    EXPECT_EQ(h.night, 2);
    EXPECT_EQ(h.day, 3);
    EXPECT_EQ(h.people, 2);
    EXPECT_EQ(h.chapter, 2);
    EXPECT_TRUE(h.deep);

    // Loading starts from a run with two trees, not an empty one, so a list that was appended to
    // instead of replaced would change the image below.
    Sim loaded = InPlay();
    RunCarry back;
    ASSERT_TRUE(LoadRun(loaded, back, path, false));
    EXPECT_EQ(back, carry);
    EXPECT_EQ(RunSave::Image(loaded, back), bytes);  // every stored field, byte for byte
    EXPECT_EQ(loaded.seed, 77);
    EXPECT_EQ(loaded.tut_count, 513);
    EXPECT_THAT(loaded.lanes_open, ::testing::ElementsAre(1, 0, 1, 0, 1));
    ASSERT_EQ(loaded.tree_grid.size(), 1u);
    EXPECT_THAT(loaded.tree_grid[0].trees, ::testing::ElementsAre(0, 3));
    ASSERT_EQ(loaded.vars.size(), 1u);
    EXPECT_EQ(loaded.vars[0].name, "boats");
    EXPECT_EQ(loaded.vars[0].value, 2);
    // The ice giving way, the gifts worn and the boons taken go on where they stood.
    EXPECT_EQ(loaded.player.crack, 0.625f);
    EXPECT_TRUE(loaded.player.cracked);
    EXPECT_THAT(loaded.player.perks, ::testing::ElementsAre(1, 0, 2, 1));
    EXPECT_THAT(loaded.boons_taken, ::testing::ElementsAre(1, 2, 3));

    // Texts come from the script set again; the gust is the preset with the same numbers.
    const Tuning& tuning = LiveTuning();
    EXPECT_STREQ(loaded.outlines[0].label, tuning.pads[PadId::hut2].label);
    // SampleRun sets neither this label nor the grown pad's id, so both texts must have been
    // filled in by the load.
    EXPECT_STREQ(loaded.outlines[1].label, "Hearth");
    EXPECT_STREQ(loaded.grown_pads[0].id, "grown");
    EXPECT_STREQ(loaded.params.gusts.name, "squall");
    EXPECT_DOUBLE_EQ(loaded.params.gusts.day_cold, 1.3);
    // A pointer means nothing in a file, so the load has to set it again from the chapter and
    // settings it has just read.
    EXPECT_EQ(loaded.rules, &loaded.config.Rules());

    // Unknown gust numbers fall back to the chapter's own; a rescue under way is forgotten.
    Sim odd = run;
    // With mul at 9 the numbers match no preset, so the load takes the gusts of chapter_params[2],
    // the run's chapter.
    odd.params.gusts.mul = 9;
    odd.survivors[1].rescuing = true;
    odd.survivors[1].rescue_t = 3;
    // A pick waiting for an answer and the queued events are dropped as well: pending_pick returns
    // to -1 and the event list is empty.
    odd.pending_pick = 2;
    odd.events.push_back(SimEvent{});
    ASSERT_TRUE(SaveRun(odd, carry, path));
    ASSERT_TRUE(LoadRun(loaded, back, path, false));
    EXPECT_DOUBLE_EQ(loaded.params.gusts.mul, tuning.chapter_params[2].gusts.mul);
    EXPECT_FALSE(loaded.survivors[1].rescuing);
    EXPECT_EQ(loaded.survivors[1].rescue_t, 0);
    EXPECT_EQ(loaded.pending_pick, -1);
    EXPECT_TRUE(loaded.events.empty());

    // A torch pad reads the lamp label in a lantern chapter.
    Sim lamp = run;
    lamp.outlines[0].pad = PadId::torch1;
    lamp.params.lantern = true;
    ASSERT_TRUE(SaveRun(lamp, carry, path));
    ASSERT_TRUE(LoadRun(loaded, back, path, false));
    EXPECT_STREQ(loaded.outlines[0].label, tuning.mine_lamp_label);

    // An endless run reads only as one.
    Sim endless = run;
    endless.config.endless = true;
    // An endless run may carry a storm, while a chapter run with one is refused. The last argument
    // of LoadRun must agree with the kind of run in the file.
    endless.config.storm = 2;
    ASSERT_TRUE(SaveRun(endless, carry, RunSave::EndlessPath(save)));
    EXPECT_TRUE(LoadRun(loaded, back, RunSave::EndlessPath(save), true));
    EXPECT_TRUE(loaded.config.endless);
}

// Plays 900 steps, saves, then drives the original and the loaded run side by side for 600 more. A
// value the simulation depends on but the file lacks would make the two drift apart, even if a
// comparison right after loading looked equal.
TEST_F(RunSaves, ALoadedRunGoesOnAsTheRunItWasSavedFrom) {
    RunConfig config;
    config.chapter = 1;
    Sim played;
    played.Start(11, config);
    AutoPlan plan;
    constexpr double kDt = 1.0 / 60;
    for (int i = 0; i < 900; ++i) {
        played.Step(kDt, played.AutoInput(plan));
        // Events do not survive a load, so they are emptied after each step, and the run is saved
        // with none waiting.
        played.events.clear();
    }
    const fs::path path = dir / "chapter-run-1.bin";
    ASSERT_TRUE(SaveRun(played, SampleCarry(), path));
    Sim loaded;
    RunCarry carry;
    ASSERT_TRUE(LoadRun(loaded, carry, path, false));
    EXPECT_EQ(loaded.rules, played.rules);
    // The same inputs from here on: the autoplayer's plan lives with the caller, not the file.
    for (int i = 0; i < 600; ++i) {
        // The input depends only on i, so both runs get exactly the same. The third value is true
        // at steps 0, 240 and 480.
        const SimInput input{std::sin(i * 0.05), std::cos(i * 0.031), i % 240 == 0, 0};
        played.Step(kDt, input);
        loaded.Step(kDt, input);
        played.events.clear();
        loaded.events.clear();
    }
    // Compares what StateJson prints after 600 steps of 1/60 s, ten simulated seconds, so a small
    // early difference has had time to grow.
    EXPECT_EQ(loaded.StateJson(), played.StateJson());
}

// Builds a list of files that each differ from an accepted one in a single way and expects every
// one to be refused. Byte patches reach the header, flags and counts, while bad indices are put
// into a simulation and written by Image, which does not check them.
TEST_F(RunSaves, DamagedAndForeignFilesAreRefused) {
    Sim plain = SampleRun();
    plain.vars.clear();
    plain.tree_grid.clear();
    const std::string good = RunSave::Image(plain, SampleCarry());
    // The unchanged bytes must load first. Otherwise every case below would be refused for some
    // other reason and prove nothing.
    ASSERT_FALSE(Refused(good));

    struct Case {
        const char* what;
        std::string bytes;
        bool endless = false;
    };
    std::vector<Case> cases;
    // The length must fit exactly: one byte left over is refused just like one missing.
    cases.push_back({"a byte more", good + '\0'});
    cases.push_back({"a byte less", good.substr(0, good.size() - 1)});
    cases.push_back({"empty", ""});
    cases.push_back({"foreign magic", "KVEQ" + good.substr(4)});
    // The header has the magic at 0, the version at 4 and the layout hash at 8. Versions 1 to 3
    // are readable, so 0 and 4 are the nearest on either side.
    for (uint32_t version : {0u, 4u}) {
        std::string b = good;
        Patch32(b, 4, version);
        cases.push_back({"another version", b});
    }
    {
        std::string b = good;
        Patch32(b, 8, RunSave::LayoutHash() + 1);
        cases.push_back({"another layout", b});
    }
    // The bytes are good here, and only the kind of run asked for is wrong.
    cases.push_back({"a chapter file read as endless", good, true});
    {
        Sim endless = plain;
        endless.config.endless = true;
        cases.push_back({"an endless file read as a chapter", RunSave::Image(endless, {})});
        Sim storm = plain;
        storm.config.storm = 1;
        cases.push_back({"a chapter run with a storm", RunSave::Image(storm, {})});
        Sim far = plain;
        far.config.chapter = 9;
        cases.push_back({"chapter 9", RunSave::Image(far, {})});
    }
    // Core: 30 header bytes, 107 of scalars (the three flags last), the 184-byte player, trees.
    {
        std::string b = good;
        // The flags are the last three of the 107 scalar bytes, at 104, 105 and 106, so this is
        // the first, at byte 134. A bool may hold only 0 or 1 in C++, so other values must be
        // stopped before they become one.
        b[30 + 104] = 2;
        cases.push_back({"a flag byte of 2", b});
        b = good;
        // The tree count is at 30 + 107 + 184 = 321. Multiplied by a record size in 32 bits, the
        // largest count would wrap to a misleading length, so the check against the bytes left
        // must hold for it too.
        Patch32(b, 30 + 107 + 184, 0xFFFFFFFFu);
        cases.push_back({"a count beyond the bytes left", b});
        b = good;
        // The sample has four trees. A fifth would be read from the bytes of the next list and
        // shift everything after it.
        Patch32(b, 30 + 107 + 184, 5);
        cases.push_back({"a count one too many", b});
    }
    // Tail of a run with no tree groups, named values or eruption records: 117 bytes.
    {
        Sim bare = plain;
        bare.hearth_assignments.clear();
        bare.stones.clear();
        bare.lava.clear();
        bare.smoulders.clear();
        const std::string b0 = RunSave::Image(bare, {});
        // The shortened run must be accepted too, as it is the base for the three tail patches.
        ASSERT_FALSE(Refused(b0));
        // The 117 bytes are the tree group count (4), the named value count (4), the carry (60),
        // the hearth pair count (4) and the eruption part (45).
        const size_t tail = b0.size() - 117;
        std::string b = b0;
        // One above kNamedValuesMax. The 4097 * 12 = 49164 zero bytes added below give the count
        // room, so that it is the limit that is tested and not a short file.
        Patch32(b, tail + 4, 4097);
        b += std::string(4097 * 12, '\0');
        cases.push_back({"4097 named values", b});
        b = b0;
        Patch32(b, tail, 4);  // two cells: at most three groups
        cases.push_back({"more tree groups than cells", b});
        b = b0;
        // The eruption part opens with its own hash, at 4 + 4 + 60 + 4 = 72 bytes into the tail.
        // Flipping one bit always gives a different value.
        Patch32(b, tail + 4 + 4 + 60 + 4, RunSave::TailHash() ^ 1);
        cases.push_back({"another tail layout", b});
    }
    // Indices that point nowhere.
    auto broken = [&](const char* what, auto change) {
        // Each change is made on a copy, so the cases do not add up.
        Sim s = plain;
        change(s);
        cases.push_back({what, RunSave::Image(s, {})});
    };
    // The sample has survivors 0 to 2 and trees 0 to 3, so 3 and 4 are the first indices past the
    // end in the cases below.
    broken("a follower beyond the survivors", [](Sim& s) { s.followers.push_back(3); });
    broken("a negative follower", [](Sim& s) { s.followers.push_back(-1); });
    broken("a tree owned beyond the survivors", [](Sim& s) { s.trees[0].owner = 3; });
    broken("a survivor's tree beyond the trees", [](Sim& s) { s.survivors[0].tree = 4; });
    // Homes are matched by id: 8 is refused because no building has it, not because of its size.
    broken("a home that is no building", [](Sim& s) { s.survivors[0].home = 8; });
    // kPadCount itself is accepted for the grown pad, so the first bad value is one higher.
    broken("an outline beyond the pads", [](Sim& s) { s.outlines[0].pad = kPadCount + 1; });
    broken("a smoulder beyond the pads", [](Sim& s) { s.smoulders[0].pad = kPadCount + 1; });
    // Building 7 exists but is a hut. A pair needs an id that belongs to a hearth.
    broken("a hearth pair at a hut", [](Sim& s) { s.hearth_assignments[0].hearth = 7; });
    broken("a hearth pair beyond the survivors", [](Sim& s) { s.hearth_assignments[0].survivor = 3; });
    broken("a tree group beyond the trees", [](Sim& s) { s.tree_grid.push_back(TreeCell{1, {4}}); });

    // EXPECT lets the loop go on after a failure, so one run names every case that was wrongly
    // accepted.
    for (const Case& c : cases) EXPECT_TRUE(Refused(c.bytes, c.endless)) << c.what;

    // Lesser indices are fine where "none" is meant.
    Sim none = plain;
    // In these four fields -1 means none and passes, unlike a follower of -1, which is refused
    // above.
    none.trees[0].owner = -1;
    none.survivors[0].tree = -1;
    none.smoulders[0].pad = -1;
    none.hearth_assignments[0].hearth = -1;
    EXPECT_FALSE(Refused(RunSave::Image(none, {})));
    RunCarry carry;
    EXPECT_FALSE(LoadRun(none, carry, dir / "missing.bin", false));
}

// Makes version 1 and 2 files by cutting a version 3 image down, then checks that they load to the
// same run and that Peek needs no more than the header.
TEST_F(RunSaves, OlderVersionsLoadAndPeek) {
    Sim s = SampleRun();
    s.hearth_assignments.clear();
    s.stones.clear();
    s.lava.clear();
    s.smoulders.clear();
    // An older file has no eruption part, so the loaded run keeps its starting values. The sample
    // must hold the same ones, a timer of 1e9 and zero counts, or the images could not match
    // below.
    s.eruption_timer = 1e9;
    s.scorched = s.lava_taken = 0;
    s.vars.clear();
    s.tree_grid.clear();
    const std::string v3 = RunSave::Image(s, SampleCarry());
    // Version 2: no chapter bytes in the header and no eruption part (45 bytes) at the end.
    std::string v2 = v3.substr(0, 24) + v3.substr(30, v3.size() - 30 - 45);
    // The cut takes out header bytes 24 to 29. The magic, version and layout hash stay at 0, 4 and
    // 8, so only the version needs patching.
    Patch32(v2, 4, 2);
    // Version 1: no hearth pairs either (their count, 4 bytes, at the very end).
    std::string v1 = v2.substr(0, v2.size() - 4);
    Patch32(v1, 4, 1);

    for (const std::string* bytes : {&v1, &v2}) {
        Sim out;
        RunCarry carry;
        ASSERT_TRUE(RunSave::Parse(*bytes, false, out, carry));
        EXPECT_EQ(carry, SampleCarry());
        EXPECT_EQ(out.seed, 77);
        EXPECT_EQ(out.config.chapter, 2);
        // Image writes the current version, so saving a loaded old run again turns it into a
        // version 3 file.
        EXPECT_EQ(RunSave::Image(out, carry), v3);
        const RunHeader h = RunSave::Peek(*bytes);
        EXPECT_TRUE(h.ok);
        EXPECT_EQ(h.people, 2);
        // Peek reads the header alone, and the older ones have no chapter bytes. It reports 0
        // although the run itself is in chapter 2.
        EXPECT_EQ(h.chapter, 0);
        EXPECT_FALSE(h.deep);
    }
    // The header is 24 bytes in version 1 and 30 in version 3. Peek accepts exactly that much and
    // refuses one byte less.
    EXPECT_TRUE(RunSave::Peek(v1.substr(0, 24)).ok);
    EXPECT_FALSE(RunSave::Peek(v1.substr(0, 23)).ok);
    EXPECT_TRUE(RunSave::Peek(v3.substr(0, 30)).ok);
    const RunHeader cut = RunSave::Peek(v3.substr(0, 29));
    EXPECT_FALSE(cut.ok);
    // A refused header gives the default values, not the fields read before the cut.
    EXPECT_EQ(cut.night, 0);
    for (uint32_t version : {0u, 4u}) {
        std::string b = v3;
        Patch32(b, 4, version);
        EXPECT_FALSE(RunSave::Peek(b).ok);
    }
    std::string other = v3;
    // Peek compares the layout hash as well, so a file that could not be loaded is not offered as
    // one that can.
    Patch32(other, 8, 1);
    EXPECT_FALSE(RunSave::Peek(other).ok);
    EXPECT_FALSE(PeekRun(dir / "missing.bin").ok);
}

// An empty list means that every record's fields are written. A field added to a record but not to
// the writer would put that record's name here.
TEST(RunSaveLayout, WalkedFieldsLeaveOnlyPadding) { EXPECT_THAT(RunSave::RecordsNotWhollyWritten(), ::testing::IsEmpty()); }

TEST(RunSaveLayout, HashesOverTheRecordSizes) {
    // FNV-1a folding each size in whole, not byte by byte.
    uint32_t h = 0x811C9DC5u;
    // The sizes are written out so that a record that grows or shrinks fails here. Their order
    // counts, since each step multiplies. A new size changes the hash, and files with the old hash
    // are then refused.
    for (uint32_t size : {72u, 200u, 72u, 96u, 80u, 72u, 184u, 60u, 216u, 160u, 56u, 4u, 60u, 40u, 13u})
        h = (h ^ size) * 16777619u;
    EXPECT_EQ(RunSave::LayoutHash(), h);
    // The same folding over the three tail sizes 40, 24 and 16. Multiplication binds tighter than
    // ^, so the last step needs no further brackets.
    EXPECT_EQ(RunSave::TailHash(), ((((0x811C9DC5u ^ 40u) * 16777619u) ^ 24u) * 16777619u ^ 16u) * 16777619u);
}

}  // namespace

TEST_F(RunSaves, PlantedLinksAreNeverWrittenThrough) {
    for (const fs::path& path : {RunSave::EndlessPath(dir / "data" / "save.ini"), RunSave::ChapterPath(dir / "data" / "save.ini", 3)}) {
        SCOPED_TRACE(path.filename().string());
        // The links must be in place before the save, and Damage is asked only after it. The save
        // itself must still succeed.
        Vorn::Testing::PlantedLinks links(path);
        ASSERT_TRUE(SaveRun(SampleRun(), SampleCarry(), path));
        EXPECT_EQ(links.Damage(), "");
    }
}

// A run that cannot be continued is kept beside itself before the game drops it.
TEST_F(RunSaves, ARunThatCannotBeContinuedIsKeptBeforeItIsDropped) {
    const fs::path path = RunSave::ChapterPath(dir / "data" / "save.ini", 2);
    EXPECT_EQ(RunSave::KeepDamaged(path), "") << "no file, nothing to keep";
    // The length of 8 is needed because a plain literal would end at the first zero byte. The
    // result is the right magic, version 7, which is not readable, and three stray bytes.
    const std::string bytes = std::string("KVEP\x07\0\0\0", 8) + "cut";
    Vorn::Testing::WriteBytes(path, bytes);
    Sim sim;
    RunCarry carry;
    ASSERT_FALSE(LoadRun(sim, carry, path, false));
    // Capturing starts before KeepDamaged, since the log line is written during that call.
    testing::internal::CaptureStderr();
    // The notice for the player gives only the file name, while the log line below has the full
    // path.
    EXPECT_EQ(RunSave::KeepDamaged(path), "Your run save was damaged. A copy is kept as chapter-run-2.bin.damaged.");
    Vorn::Testing::ExpectDamagedSaveKept(testing::internal::GetCapturedStderr(),
                                         "NIVO: the run save " + path.string() + " is damaged (it cannot be continued); kept as " +
                                             path.string() + ".damaged\n",
                                         path, bytes, 0);
}
