// nights.lua's reader. Goals, boons and hardships are checked whole; their texts, icons and
// functions are read again from the Lua table by id while a run uses them.
#include <string>

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Nights.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

namespace {

// Checks the nights table entry by entry and copies the parts the program needs into set.nights.
// The order matters: rarities come before the boons that name them, and the kit tools and storm
// mods must already be in the set, because boons and hardships look them up. Problems are raised
// through Fail on the field concerned, so the message can point at it. Many fields are read only
// to check their type and the result is dropped.
const char* const kDangers[] = {"calm", "wolves", "whiteout", "dark"};

}  // namespace

// Compares each id with those before it. For a, b, a the third entry fails.
void CheckUniqueIds(const Field& list, uint64_t count) {
    std::vector<std::string> seen;
    for (uint64_t i = 1; i <= count; ++i) {
        const Field id = list.At(static_cast<int64_t>(i)).Get("id");
        const std::string name = id.String();
        for (const std::string& s : seen)
            if (s == name) id.Fail("another entry has this id");
        seen.push_back(name);
    }
}

void CheckTwists(const Field& view) {
    // Leaving twists out is allowed; a list that is present must hold 1 to 4 entries.
    if (view.IsNil()) return;
    const uint64_t n = view.List(1, 4);
    for (uint64_t i = 1; i <= n; ++i) {
        const Field twist = view.At(static_cast<int64_t>(i));
        bool ok = false;
        // Tested before reading so that a number or table gets the message listing the four words.
        if (twist.IsString()) {
            const std::string name = twist.String();
            for (const char* d : kDangers) ok = ok || name == d;
        }
        if (!ok) twist.Fail("expected a night's danger (calm, wolves, whiteout, dark)");
    }
}

void ReadNights(const Field& nights, Tables& set) {
    nights.AllowOnly({"rarities", "goals", "boons", "hardships"});
    // Entries are appended and nothing is cleared here, so a set should be read into once.
    NightData& out = set.nights;

    const Field rarities = nights.Get("rarities");
    const uint64_t nr = rarities.List(1, 8);
    // Runs before the entries are copied, so a boon's rarity name can match only one of them.
    CheckUniqueIds(rarities, nr);
    for (uint64_t i = 1; i <= nr; ++i) {
        const Field r = rarities.At(static_cast<int64_t>(i));
        r.AllowOnly({"id", "name", "weight"});
        r.Get("name").String();
        Rarity rarity;
        // The string read from Lua is a temporary while the struct holds a bare pointer, so the
        // text goes into the set's store first.
        rarity.id = set.Keep(r.Get("id").String());
        rarity.weight = r.Get("weight").IntRange(1, 1000);
        out.rarities.push_back(rarity);
    }

    const Field goals = nights.Get("goals");
    const uint64_t ng = goals.List(1, kNoUpperBound);
    CheckUniqueIds(goals, ng);
    for (uint64_t i = 1; i <= ng; ++i) {
        const Field g = goals.At(static_cast<int64_t>(i));
        g.AllowOnly({"id", "kind", "icon", "bot", "weight", "text", "chip", "target", "count", "fits", "twists",
                     "from", "to"});
        NightGoal goal;
        goal.id = set.Keep(g.Get("id").String());
        const Field kind = g.Get("kind");
        // A kind that is not a string becomes empty text and so fails with the same message as an
        // unknown word.
        const std::string k = kind.IsString() ? kind.String() : "";
        if (k != "reach" && k != "hold" && k != "keep")
            kind.Fail("expected reach (a count since nightfall), hold (a count at dawn) or keep (a count that must "
                      "not grow)");
        const Field icon = g.Get("icon");
        bool known = false;
        if (icon.IsString()) {
            const std::string name = icon.String();
            // The picture is only checked against the building names; it is not copied, since it
            // is read again from Lua.
            for (const char* b : BuildKindNames) known = known || name == b;
        }
        if (!known)
            icon.Fail("expected a kind of building for the chip's picture (hut, furnace, pack, tower, shed, torch, "
                      "cook, road, beacon, fence, lighthouse, pyre)");
        const Field bot = g.Get("bot");
        // Without a bot field the goal keeps its default index 0. Otherwise -1 stands for "not
        // found" until a name matches, so a wrong type and an unknown name share one message.
        if (!bot.IsNil()) {
            goal.bot = -1;
            if (bot.IsString()) {
                const std::string name = bot.String();
                for (size_t b = 0; b < GoalKindNames.size(); ++b)
                    if (name == GoalKindNames[b]) goal.bot = static_cast<int32_t>(b);
            }
            if (goal.bot < 0)
                bot.Fail("expected how the bot chases it (none, feed, stoke, warm, fires, guard, lantern, rescue, "
                         "build, chop, stock)");
        }
        // Unlike a rarity's weight this may be a fraction, but it cannot be zero.
        g.Get("weight").NumberRange(0.001, 1000);
        g.Get("text").String();
        g.Get("chip").String();
        g.Get("target").Function();
        g.Get("count").Function();
        // Optional, but when present it must be a function.
        if (!g.Get("fits").IsNil()) g.Get("fits").Function();
        CheckTwists(g.Get("twists"));
        if (!g.Get("from").IsNil()) g.Get("from").IntRange(1, 1000);
        if (!g.Get("to").IsNil()) g.Get("to").IntRange(1, 1000);
        out.goals.push_back(goal);
    }

    const Field boons = nights.Get("boons");
    const uint64_t nb = boons.List(3, kNoUpperBound);
    CheckUniqueIds(boons, nb);
    for (uint64_t i = 1; i <= nb; ++i) {
        const Field b = boons.At(static_cast<int64_t>(i));
        b.AllowOnly({"id", "name", "text", "rarity", "icon", "max", "effect", "tools", "apply", "fits"});
        Boon boon;
        boon.id = set.Keep(b.Get("id").String());
        b.Get("name").String();
        b.Get("text").String();
        b.Get("icon").String();
        const Field rarity = b.Get("rarity");
        // Stays -1 unless the name matches. The stored number is an index into the rarities read
        // above, in file order.
        boon.rarity = -1;
        if (rarity.IsString()) {
            const std::string name = rarity.String();
            for (size_t r = 0; r < out.rarities.size(); ++r)
                if (name == out.rarities[r].id) boon.rarity = static_cast<int32_t>(r);
        }
        if (boon.rarity < 0) {
            // The message lists the ids this same file defines, so it stays right when the
            // rarities change.
            std::vector<std::string> names;
            for (const Rarity& r : out.rarities) names.emplace_back(r.id);
            rarity.Fail("expected a rarity (" + JoinNames(names) + ")");
        }
        if (!b.Get("max").IsNil()) b.Get("max").IntRange(1, 1000);
        const Field effect = b.Get("effect");
        if (!effect.IsNil()) boon.effect = ReadRunMods(effect);
        const Field tools = b.Get("tools");
        if (!tools.IsNil()) {
            std::vector<std::string> names;
            for (const KitTool& t : set.data.kit_tools) names.emplace_back(t.id);
            // Only ids of the kit's tools are accepted as keys.
            tools.AllowOnly(names);
            // Slot t belongs to the kit's tool t. The second bound keeps the index inside the
            // boon's fixed five slots when the kit has more tools.
            for (size_t t = 0; t < names.size() && t < boon.tools.size(); ++t) {
                const Field entry = tools.Get(names[t]);
                if (!entry.IsNil()) boon.tools[t] = ReadRunMods(entry);
            }
        }
        const Field apply = b.Get("apply");
        if (!apply.IsNil()) apply.Function();
        if (!b.Get("fits").IsNil()) b.Get("fits").Function();
        // Any one of the three is enough, and they may be combined.
        if (effect.IsNil() && tools.IsNil() && apply.IsNil())
            b.Fail("a boon needs an effect, tools (an effect by the kit's tool) or apply (what it does at once)");
        out.boons.push_back(std::move(boon));
    }

    // No CheckUniqueIds here: an entry that names a storm mod has no id of its own, so duplicates
    // are looked for after the id is known.
    const Field hardships = nights.Get("hardships");
    const uint64_t nh = hardships.List(1, kNoUpperBound);
    for (uint64_t i = 1; i <= nh; ++i) {
        const Field h = hardships.At(static_cast<int64_t>(i));
        h.AllowOnly({"id", "storm", "name", "text", "effect", "twists"});
        CheckTwists(h.Get("twists"));
        Hardship hardship;
        const Field storm = h.Get("storm");
        if (storm.IsNil()) {
            hardship.id = set.Keep(h.Get("id").String());
            h.Get("name").String();
            h.Get("text").String();
            hardship.effect = ReadRunMods(h.Get("effect"));
        } else {
            // A storm's hardship has one source for these four fields, so giving any of them here
            // is an error and not an override.
            for (const char* own : {"id", "name", "text", "effect"})
                if (!h.Get(own).IsNil())
                    h.Get(own).Fail("a storm's hardship takes its id, name, text and effect from storms.lua");
            const std::string name = storm.String();
            const StormMod* mod = nullptr;
            // Finds mods only if the storms were read into this set earlier.
            for (const StormMod& m : set.storms.mods)
                if (name == m.id) mod = &m;
            if (!mod) storm.Fail("storms.lua has no mod called \"" + name + "\"");
            // Storm mods come in both kinds, and only those not marked as boons can be used as a
            // hardship.
            if (mod->boon) storm.Fail("\"" + name + "\" is a storm's boon, not a hardship");
            // The id pointer is shared with the storm mod, while the effect list is copied.
            hardship.id = mod->id;
            hardship.effect = mod->effect;
        }
        // Made into a std::string so that the texts are compared and not the pointers. This also
        // catches an entry with its own id that equals a storm mod's.
        for (const Hardship& earlier : out.hardships)
            if (std::string(earlier.id) == hardship.id)
                h.Fail("another hardship is \"" + std::string(hardship.id) + "\"");
        out.hardships.push_back(std::move(hardship));
    }
}

}  // namespace Nivo::Lua
