// storms.lua's reader: the ladder, the mods, and the promise that every story chapter can hold
// a storm (two fitting hardships and, for any two of them, a fitting boon that undoes neither).
#include <string>

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Nights.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

namespace {
// hollow .. long_night: every mod fits them unless it says otherwise.
uint32_t StoryChapters() {
    uint32_t mask = 0;
    // Stops before index 8, ember_peak, so a mod fits that chapter only by listing it in only.
    for (int32_t c = 0; c < 8; ++c) mask |= ChapterBit(c);
    return mask;
}
}  // namespace

// Goes over the mods twice, first for the ids and then for the contents, and checks at the end
// what depends on all of them together.
void ReadStorms(const Field& storms, Tables& set) {
    storms.AllowOnly({"opens_after", "rewards", "mods"});
    StormData& out = set.storms;
    out.opens_after = storms.Get("opens_after").IntRange(0, 8);

    const Field rewards = storms.Get("rewards");
    // Exactly eight rewards are required, which is what the loop below reads.
    rewards.List(8, 8);
    for (int64_t i = 1; i <= 8; ++i) out.rewards.push_back(rewards.At(i).IntRange(0, 10000000));

    const Field mods = storms.Get("mods");
    const uint64_t count = mods.List(3, kNoUpperBound);
    std::vector<std::string> ids;
    for (uint64_t i = 1; i <= count; ++i) {
        const Field mod = mods.At(static_cast<int64_t>(i));
        mod.AllowOnly({"id", "name", "text", "boon", "effect", "rules", "only", "except", "undoes"});
        const Field id = mod.Get("id");
        const std::string name = id.String();
        // Ids must be unique because undoes finds its target by id and stores the position.
        for (const std::string& earlier : ids)
            if (earlier == name) id.Fail("another mod has this id");
        ids.push_back(name);
    }

    for (uint64_t i = 1; i <= count; ++i) {
        const Field mod = mods.At(static_cast<int64_t>(i));
        StormMod m;
        // String() gives a temporary, so the text is handed to the set, which keeps it for the mod
        // to refer to.
        m.name = set.Keep(mod.Get("name").String());
        m.text = set.Keep(mod.Get("text").String());
        const Field boon = mod.Get("boon");
        m.boon = boon.IsNil() ? false : boon.Bool();
        m.effect = ReadRunMods(mod.Get("effect"));
        const Field rules = mod.Get("rules");
        if (!rules.IsNil()) m.rules = set.Keep(rules.String());
        m.id = set.Keep(ids[i - 1]);
        m.chapters = StoryChapters();
        const Field only = mod.Get("only");
        // Replaces the default chapters, and except then takes away from the result: only 1, 2, 3
        // with except 3 leaves 1 and 2.
        if (!only.IsNil()) m.chapters = only.ChapterSet(false);
        const Field except = mod.Get("except");
        if (!except.IsNil()) m.chapters &= ~except.ChapterSet(false);
        const Field undoes = mod.Get("undoes");
        if (!undoes.IsNil()) {
            const std::string target = undoes.String();
            // All ids are known by now, so a boon may name a hardship that stands further down the
            // list.
            for (size_t k = 0; k < ids.size(); ++k)
                if (ids[k] == target) m.undoes = static_cast<int32_t>(k);
            if (m.undoes < 0) undoes.Fail("no mod is called \"" + target + "\"");
            if (!m.boon) undoes.Fail("only a boon can undo a hardship");
        }
        out.mods.push_back(std::move(m));
    }

    // Waits until every mod is read, since the target's boon flag may come later than the mod that
    // names it.
    for (const StormMod& m : out.mods)
        if (m.undoes >= 0 && out.mods[static_cast<size_t>(m.undoes)].boon) mods.Fail("a boon undoes another boon");

    // Tries every storm a story chapter could bring, so a gap in the script is refused at loading
    // and not met in a run.
    for (int32_t c = 0; c < 8; ++c) {
        const uint32_t bit = ChapterBit(c);
        std::vector<int32_t> hard, boons;
        for (size_t k = 0; k < out.mods.size(); ++k) {
            if (!(out.mods[k].chapters & bit)) continue;
            (out.mods[k].boon ? boons : hard).push_back(static_cast<int32_t>(k));
        }
        const std::string chapter = ChapterNames[static_cast<size_t>(c)];
        if (hard.size() < 2) mods.Fail(chapter + " has fewer than two hardships that fit (a storm brings two)");
        // Starting b after a visits each pair once: three hardships give 0-1, 0-2 and 1-2.
        for (size_t a = 0; a < hard.size(); ++a)
            for (size_t b = a + 1; b < hard.size(); ++b) {
                bool found = false;
                for (int32_t k : boons) {
                    const int32_t u = out.mods[static_cast<size_t>(k)].undoes;
                    // A boon that undoes nothing has a negative number here and so fits any pair.
                    // One that undoes hardship 0 serves only the pair 1-2 of those three.
                    if (u != hard[a] && u != hard[b]) found = true;
                }
                if (!found)
                    mods.Fail(chapter + " has no boon for a storm of " + out.mods[static_cast<size_t>(hard[a])].id +
                              " and " + out.mods[static_cast<size_t>(hard[b])].id);
            }
    }
    out.mod_count = static_cast<int32_t>(out.mods.size());
}

}  // namespace Nivo::Lua
