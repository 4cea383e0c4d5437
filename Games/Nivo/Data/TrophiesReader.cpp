// trophies.lua's reader.
#include "Games/Nivo/Data/Trophies.h"

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

// Copies the table trophies.lua returns into set.trophies, checking keys, list lengths and number
// ranges on the way. Texts are copied with Keep before the record points to them. The first fault
// throws, leaving whatever was read before it in the record. Milestones and feats are appended
// without clearing, so the record must start empty. A name's position in this array is the number
// stored in Milestone::counts, so reordering it changes what stored numbers mean.
const std::array<const char*, 7> MilestoneCounts = {"rescued", "games_won", "built", "chopped",
                                                    "nights",  "chapters",  "daily_wins"};

std::string JoinMilestoneCounts() {
    std::string out;
    // The separator is skipped while out is empty, giving "rescued, games_won, ..." with no
    // leading comma.
    for (const char* name : MilestoneCounts) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

void ReadTrophies(const Field& trophies, Tables& set) {
    trophies.AllowOnly({"tiers", "milestones", "feats", "leaderboards"});
    TrophyData& t = set.trophies;
    auto text = [&](const Field& f) { return set.Keep(f.String()); };

    const Field tiers = trophies.Get("tiers");
    tiers.List(4, 4);
    for (int i = 0; i < 4; ++i) {
        // Lua lists count from 1 and the arrays from 0, so entry 1 fills slot 0.
        const Field tier = tiers.At(i + 1);
        tier.AllowOnly({"name", "numeral"});
        t.tier_names[static_cast<size_t>(i)] = text(tier.Get("name"));
        t.tier_numerals[static_cast<size_t>(i)] = text(tier.Get("numeral"));
    }

    const Field milestones = trophies.Get("milestones");
    milestones.List(7, 7);
    for (int i = 1; i <= 7; ++i) {
        const Field m = milestones.At(i);
        m.AllowOnly({"name", "unit", "counts", "goals", "rewards"});
        Milestone ms;
        ms.name = text(m.Get("name"));
        ms.unit = text(m.Get("unit"));
        const Field counts = m.Get("counts");
        const std::string count = counts.String();
        // -1 marks a name not found: 'built' ends as 2, while 'logs' stays -1 and fails below.
        ms.counts = -1;
        for (size_t k = 0; k < MilestoneCounts.size(); ++k)
            if (count == MilestoneCounts[k]) ms.counts = static_cast<int32_t>(k);
        if (ms.counts < 0) counts.Fail("expected one of " + JoinMilestoneCounts() + ", got " + counts.Describe());
        const Field goals = m.Get("goals");
        const Field rewards = m.Get("rewards");
        // Both lengths are checked before any entry, so goals starting with 0 beside three rewards
        // report the rewards' length, not the bad goal.
        goals.List(4, 4);
        rewards.List(4, 4);
        for (int k = 0; k < 4; ++k) {
            const Field goal = goals.At(k + 1);
            ms.goals[static_cast<size_t>(k)] = goal.IntRange(1, 1000000000);
            // Goals must rise strictly: { 10, 10, 20, 30 } fails at k = 1, since 10 <= 10, and is
            // reported as goals[2]. Rewards have no such rule and may be 0.
            if (k > 0 && ms.goals[static_cast<size_t>(k)] <= ms.goals[static_cast<size_t>(k - 1)])
                goal.Fail("each tier's goal must be more than the one before");
            ms.rewards[static_cast<size_t>(k)] = rewards.At(k + 1).IntRange(0, 10000000);
        }
        t.milestones.push_back(ms);
    }

    const Field feats = trophies.Get("feats");
    feats.List(16, 16);
    for (int k = 1; k <= 16; ++k) {
        const Field f = feats.At(k);
        f.AllowOnly({"id", "name", "desc", "reward", "count", "achievement"});
        // Feat stores no id, so its position is its identity; feats[1] must carry FeatIdNames[0],
        // and so on.
        const char* expected = FeatIdNames[static_cast<size_t>(k - 1)];
        const Field id = f.Get("id");
        // The type is tested first so that a missing or non-string id also gets the message about
        // order.
        if (!id.IsString() || id.String() != expected)
            id.Fail("expected \"" + std::string(expected) + "\" (the feats keep NivoMeta's FeatId order), got " +
                    id.Describe());
        Feat feat;
        feat.name = text(f.Get("name"));
        feat.desc = text(f.Get("desc"));
        feat.reward = f.Get("reward").IntRange(0, 10000000);
        const Field count = f.Get("count");
        // A count that is given must be at least 1, which leaves 0 to mean only "not given".
        feat.count = count.IsNil() ? 0 : count.IntRange(1, 1000000);
        feat.achievement = text(f.Get("achievement"));
        t.feats.push_back(feat);
    }

    const Field boards = trophies.Get("leaderboards");
    boards.AllowOnly({"endless", "stars", "storms"});
    t.board_endless = text(boards.Get("endless"));
    t.board_stars = text(boards.Get("stars"));
    t.board_storms = text(boards.Get("storms"));
}

}  // namespace Nivo::Lua
