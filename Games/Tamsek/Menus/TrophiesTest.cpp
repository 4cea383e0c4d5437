// Trophy rules on a real session and a real campaign file, read back.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "Engine/Online/Steam.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Tamsek::AchievementDef;

class Trophies : public TamsekTest::SessionTest {
protected:
    // Finds a trophy in the loaded game data and throws when the id is absent, so the test stops
    // with the missing id in its message.
    static const AchievementDef& Def(const Tamsek::Session& s, const std::string& id) {
        for (const AchievementDef& a : s.data.achievements)
            if (a.id == id) return a;
        throw std::runtime_error("no trophy " + id);
    }
    // Reads the file from disk and not the profile in memory, so a check on it proves that the
    // save took place.
    std::string Saved() const { return Vorn::Testing::ReadBytes(dir / "campaign.ini"); }
    static bool Has(const Tamsek::Session& s, const std::string& id) { return s.profile.trophy.count(id) != 0; }
};

TEST_F(Trophies, AnUnlockIsSavedAndToastedOnce) {
    auto s = Make();
    ASSERT_FALSE(Has(*s, "first_cup"));
    s->UnlockTrophy(Def(*s, "first_cup"));
    EXPECT_THAT(Saved(), HasSubstr("trophy.first_cup=1\n"));
    ASSERT_EQ(s->trophies.toasts.size(), 1u);
    EXPECT_EQ(s->trophies.toasts[0].id, "first_cup");
    EXPECT_FLOAT_EQ(s->trophies.toasts[0].seconds, 4.0f);

    // The file is removed so that its absence afterwards shows that the second unlock did not
    // save.
    std::filesystem::remove(dir / "campaign.ini");
    s->UnlockTrophy(Def(*s, "first_cup"));
    EXPECT_FALSE(std::filesystem::exists(dir / "campaign.ini")) << "a second unlock writes nothing";
    EXPECT_EQ(s->trophies.toasts.size(), 1u);
}

TEST_F(Trophies, AnOldSaveEarnsAtStartUpWithoutToasts) {
    // The save has to be on disk before Make, which loads it and grants what it has already
    // earned.
    std::ofstream(dir / "campaign.ini") << "version=2\ntutorial_done=1\nchef_created=1\nstars.b05=3\nstars.b01=1\n"
                                           "count.served.Koshary=30\n";
    auto s = Make();
    for (const char* id : {"first_cup", "new_apron", "breakfast_done", "full_marks", "koshary_fan"})
        EXPECT_TRUE(Has(*s, id)) << id;
    for (const char* id : {"street_star", "well_kept", "tea_time"}) EXPECT_FALSE(Has(*s, id)) << id;
    EXPECT_TRUE(s->trophies.toasts.empty());
    EXPECT_THAT(Saved(), HasSubstr("trophy.breakfast_done=1\n"));
}

// After a shift a keyed "pass" is checked with the day id, as at start-up (the day's shown name
// differs from it).
TEST_F(Trophies, APassedShiftEarnsItsKeyedPassAndCounts) {
    auto s = Playing("shifts/b05.lua");
    // Were the shown name equal to the id, the test could not tell which of the two the rule
    // compares.
    ASSERT_NE(s->data.shift.name, "b05");
    s->sim->result.passed = 1;
    // One star passes the day but is too few for "full_marks", and the crew of four brings
    // "full_house". Two trophies earned make the two toasts counted below.
    s->sim->result.stars = 1;
    s->sim->result.crewSize = 4;
    s->CheckShiftTrophies();
    EXPECT_TRUE(Has(*s, "breakfast_done"));
    EXPECT_TRUE(Has(*s, "full_house"));
    EXPECT_FALSE(Has(*s, "full_marks"));
    EXPECT_FALSE(Has(*s, "well_kept"));
    EXPECT_EQ(s->trophies.toasts.size(), 2u);
}

// A recipe name from a mod may hold '=' or a line break: the counter keeps them out of the file.
TEST_F(Trophies, ServedCountersCannotBreakTheCampaignFile) {
    auto s = Playing("shifts/b01.lua");
    ASSERT_FALSE(s->data.recipes.empty());
    // Written as it stands, this name would end its "count." line early and start a new line,
    // "stars.q06=3", which would read as stars for a day. The byte 0x01 checks the other control
    // characters.
    s->data.recipes[0].name = "Te=a\nstars.q06=3\x01";
    AchievementDef keyed;
    keyed.id = "odd_name";
    keyed.kind = "count";
    // The rule's argument carries the raw name, so it matches the counter only if both sides are
    // changed to the same form first.
    keyed.argument = "served.Te=a\nstars.q06=3\x01";
    keyed.goal = 2;
    s->data.achievements.push_back(keyed);
    Tamsek::Customer guest;
    // Two lines with one serving each bring the recipe's counter to 2, which is the goal. Only the
    // second is packaged, so "takeaway" becomes 1.
    guest.lines.resize(2);
    for (Tamsek::OrderLine& line : guest.lines) {
        line.recipe = 0;
        line.served = 1;
    }
    guest.lines[1].packaged = 1;
    s->sim->customers.assign(1, guest);
    // The shift is not passed, yet the counters still grow and the count trophy is earned.
    s->sim->result.passed = 0;
    s->CheckShiftTrophies();
    EXPECT_EQ(s->profile.count["served.Te_a_stars.q06_3_"], 2);
    EXPECT_EQ(s->profile.count["takeaway"], 1);
    EXPECT_TRUE(Has(*s, "odd_name")) << "the key is compared in the same form";
    const std::string saved = Saved();
    EXPECT_THAT(saved, HasSubstr("count.served.Te_a_stars.q06_3_=2\n"));
    EXPECT_THAT(saved, Not(HasSubstr("stars.q06=")));
}

TEST_F(Trophies, EndingEachIncidentEarnsItsFixedKey) {
    struct Case {
        const char* what;
        std::function<void(Tamsek::Sim&)> before, after;
        const char* earned;  // nullptr: no keyed trophy
    };
    auto incident = [](uint8_t k) { return [k](Tamsek::Sim& sim) { sim.incident = k; }; };
    auto none = [](Tamsek::Sim& sim) { sim.incident = 0; };
    // A case sets a state, lets one check see it, then changes it for a second check. The trophy
    // comes from the change between the two checks: incident 3 followed by 0 earns "fire_drill".
    const std::vector<Case> cases = {
        {"power cut", incident(1), none, "lights_back"},
        {"fire", incident(3), none, "fire_drill"},
        {"spill", incident(4), none, "mopped"},
        {"football kid incident", incident(2), none, nullptr},
        {"kid scolded", [](Tamsek::Sim& sim) { sim.kidScolded = 0; }, [](Tamsek::Sim& sim) { sim.kidScolded = 1; },
         "ball_back"},
        {"machine back", [](Tamsek::Sim& sim) { sim.machineStation = 2; },
         [](Tamsek::Sim& sim) { sim.machineStation = -1; }, "lifted"},
        {"goal", [](Tamsek::Sim&) {}, [](Tamsek::Sim& sim) { sim.goalCount += 1; }, "goal_watch"},
    };
    auto s = Playing("shifts/b01.lua");
    for (const Case& c : cases) {
        // The set is emptied for each case, so comparing the whole set proves that the change
        // earned its own trophy and no other.
        s->profile.trophy.clear();
        c.before(*s->sim);
        s->CheckEventTrophies();
        EXPECT_TRUE(s->profile.trophy.empty()) << c.what;
        c.after(*s->sim);
        s->CheckEventTrophies();
        if (c.earned) EXPECT_EQ(s->profile.trophy, std::set<std::string>{c.earned}) << c.what;
        else EXPECT_TRUE(s->profile.trophy.empty()) << c.what;
    }
    // Nothing carries over into the next kitchen.
    s->profile.trophy.clear();
    s->sim->incident = 1;
    s->CheckEventTrophies();
    // The incident goes from 1 to 0 as in the power cut case, but the new runId marks another
    // kitchen, so the state seen before must not count.
    s->sim->runId += 1;
    s->sim->incident = 0;
    s->CheckEventTrophies();
    EXPECT_TRUE(s->profile.trophy.empty());
}

TEST_F(Trophies, OneMissedHandsOnStepEarnsNoPerfectCook) {
    auto s = Playing("shifts/b01.lua");
    ASSERT_FALSE(s->sim->stations.empty());
    Tamsek::Station& st = s->sim->stations[0];
    st.batchKind = 1;
    st.steps = 3;
    // One bit stands for each step: 7 is binary 111, all three tried, and 5 is 101, the middle one
    // missed. Only when the hits are 7 as well is the batch perfect.
    st.triedBits = 7;
    st.hitBits = 5;
    s->CheckEventTrophies();
    EXPECT_FALSE(Has(*s, "perfect_cook"));
    st.hitBits = 7;
    s->CheckEventTrophies();
    EXPECT_TRUE(Has(*s, "perfect_cook"));
}

}  // namespace
