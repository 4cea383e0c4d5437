// The day list on a real session: which days are open for which profile, what the first day
// brings, and the day data cache.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

namespace {

using ::testing::ElementsAre;
using Tamsek::CampaignProfile;

// Tests how a session answers questions about its days: which ones it lists, which are open, what
// a day adds and how its script is loaded. A test makes its own session, sets the profile or the
// script text directly, then asks by path, such as "shifts/b01.lua", or by bare day name for the
// stars. Expected values come from the session's own campaign and data where possible, so most
// checks hold when the campaign grows. The last test swaps script text between calls to tell a
// cached answer from a fresh read.
class DayList : public TamsekTest::SessionTest {};

TEST_F(DayList, PlayableShiftsAreTheCampaignThenTheEndlessDays) {
    auto s = Make();
    const std::vector<std::string> days = s->PlayableShifts();
    ASSERT_GE(days.size(), s->data.campaign.size() + 1);
    for (size_t i = 0; i < s->data.campaign.size(); ++i) EXPECT_EQ(days[i], "shifts/" + s->data.campaign[i] + ".lua");
    EXPECT_EQ(days.back(), "shifts/endless.lua");
}

TEST_F(DayList, UnlockRulesFollowTheStars) {
    auto s = Make();
    const std::vector<std::string>& c = s->data.campaign;
    ASSERT_GE(c.size(), 5u);
    auto path = [&](size_t i) { return "shifts/" + c[i] + ".lua"; };
    struct Case {
        const char* what;
        std::map<std::string, int32_t> stars;
        bool endlessFlag, dev;
        std::vector<bool> open;  // days 1 to 5, then endless, then lab
    };
    // Day 1 is open with no stars at all. Another campaign day opens through its own stars or
    // those of the day before: 2 stars on day 3 alone open days 3 and 4, while day 2 stays shut
    // because day 1 has none.
    const std::vector<Case> cases = {
        {"fresh", {}, false, false, {true, false, false, false, false, false, true}},
        {"stars on day 3 only", {{c[2], 2}}, false, false, {true, false, true, true, false, false, true}},
        {"the day before has stars", {{c[0], 1}, {c[2], 2}}, false, false, {true, true, true, true, false, false, true}},
        {"a 0 entry is no stars", {{c[0], 0}}, false, false, {true, false, false, false, false, false, true}},
        {"the endless flag", {}, true, false, {true, false, false, false, false, true, true}},
        {"stars on g06", {{"g06", 1}}, false, false, {true, false, false, false, false, true, true}},
        {"developer mode", {}, false, true, {true, true, true, true, true, true, true}},
    };
    for (const Case& k : cases) {
        // Starts from an empty profile so that stars and flags of the previous row cannot open a
        // day in this one.
        s->profile = CampaignProfile{};
        s->profile.stars = k.stars;
        s->profile.endless = k.endlessFlag;
        s->spec.dev = k.dev;
        // The order of the pushes must match the columns of Case::open: five campaign days,
        // endless, lab.
        std::vector<bool> open;
        for (size_t i = 0; i < 5; ++i) open.push_back(s->ShiftUnlocked(path(i)));
        open.push_back(s->ShiftUnlocked("shifts/endless.lua"));
        open.push_back(s->ShiftUnlocked("shifts/lab.lua"));
        EXPECT_EQ(open, k.open) << k.what;
    }
    // The last row left developer mode on, so it is switched off before the stars are counted.
    s->spec.dev = false;
    s->profile = CampaignProfile{};
    s->profile.stars = {{"b01", 3}, {"b02", 0}, {"g06", 2}};
    EXPECT_EQ(s->ShiftStars("b01"), 3);
    EXPECT_EQ(s->ShiftStars("b02"), 0);
    EXPECT_EQ(s->ShiftStars("nowhere"), 0);
    // 3 + 0 + 2: the total takes in g06 as well as the b days.
    EXPECT_EQ(s->CampaignStarTotal(), 5);
}

TEST_F(DayList, TheFirstDayBringsEverythingItHas) {
    auto s = Make();
    const std::string first = "shifts/" + s->data.campaign[0] + ".lua";
    const Tamsek::DataSet& d = s->ShiftData(first);
    std::vector<std::string> expected;
    for (int32_t r : d.shift.recipes) expected.push_back(d.recipes[size_t(r)].name);
    const std::vector<std::string> got = s->NewOnDay(first);
    ASSERT_GE(got.size(), expected.size());
    // The recipes must come first and in the shift's own order; other things the day brings may
    // follow, so just the front of the list is compared.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(expected.size())), expected);
    EXPECT_EQ(std::count(got.begin(), got.end(), "Patio tables"), d.shift.tables > 0 ? 1 : 0);
    EXPECT_TRUE(s->NewOnDay("shifts/lab.lua").empty()) << "only campaign days bring anything";
    // A later day lists only what no earlier day had: b02 of the breakfast row adds to b01.
    const std::vector<std::string> second = s->NewOnDay("shifts/" + s->data.campaign[1] + ".lua");
    for (const std::string& r : expected) EXPECT_EQ(std::count(second.begin(), second.end(), r), 0) << r;
}

TEST_F(DayList, ShiftDataReadsAFileOnceAndTriesAgainAfterAFailure) {
    auto s = Make();
    const std::string path = "shifts/zz_cached.lua";
    EXPECT_THROW(s->ShiftData(path), std::exception);
    // A failed load must leave no entry, or the second attempt below would find a broken day in
    // the cache.
    EXPECT_EQ(s->dayCache.count(path), 0u);

    std::string text = Vorn::Testing::ReadBytes(spec.dir / "Scripts/shifts/b01.lua");
    const std::string::size_type name = text.find("name = \"Morning tea\"");
    ASSERT_NE(name, std::string::npos);
    Vorn::Scripts::ScriptOverrides drafts;
    // Overrides are looked up by canonical path, so the key is built from the same folder and path
    // that the session reads.
    const std::string key = Vorn::Scripts::CanonicalText(spec.dir / "Scripts" / path);
    drafts[key] = text;
    Vorn::Scripts::SetScriptOverrides(&drafts);
    const Tamsek::DataSet* loaded = nullptr;
    EXPECT_NO_THROW(loaded = &s->ShiftData(path)) << "the failed path is read again";
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->shift.name, "Morning tea");
    // Both name strings are 20 characters long, so the replacement swaps exactly the name and
    // leaves the rest of the script as it was.
    drafts[key] = text.replace(name, 20, "name = \"Evening tea\"");
    // The same address shows that the cached data set was handed back, although the script text
    // now has another name.
    EXPECT_EQ(&s->ShiftData(path), loaded);
    EXPECT_EQ(s->ShiftData(path).shift.name, "Morning tea") << "read once per session";
    Vorn::Scripts::SetScriptOverrides(nullptr);
}

}  // namespace
