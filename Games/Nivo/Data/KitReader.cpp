// kit.lua: the five tools, one per danger, with their levels; which dangers each chapter (and
// endless) has; which run counts each danger drives. Fields only screens use are checked only.
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

// Checks the kit script and stores its tools, then turns the dangers of each chapter into
// positions in the stored tool list. The tools therefore have to be read before the dangers. The
// losses section comes last and leaves nothing behind in the set: a wrong name there stops the
// load, a right one is dropped.
void ReadKit(const Field& kit, Tables& set) {
    GameData& d = set.data;
    kit.AllowOnly({"tools", "dangers", "losses"});

    const Field tools = kit.Get("tools");
    tools.List(5, 5);
    for (int n = 1; n <= 5; ++n) {
        const Field tool = tools.At(n);
        tool.AllowOnly({"id", "name", "counters", "opens", "icon", "what", "base", "desc", "hint", "levels"});
        KitTool rec;
        rec.id = set.Keep(tool.Get("id").String());
        rec.name = set.Keep(tool.Get("name").String());
        // Kept as a Field so that the complaint about a second tool for the same danger can point
        // at this entry.
        const Field counters = tool.Get("counters");
        rec.counters = counters.Danger();
        rec.opens = tool.Get("opens").Chapter(false);
        rec.icon = set.Keep(tool.Get("icon").String());
        for (const char* key : {"what", "base", "desc", "hint"}) tool.Get(key).String();
        // rec is not in the list yet, so it is compared with earlier tools only and cannot clash
        // with itself.
        for (const KitTool& earlier : d.kit_tools)
            if (earlier.counters == rec.counters)
                counters.Fail(std::string("another tool (") + earlier.id + ") already softens it: one tool per danger");
        const Field levels = tool.Get("levels");
        const uint64_t count = levels.List(1, 10);
        for (uint64_t l = 1; l <= count; ++l) {
            const Field level = levels.At(static_cast<int64_t>(l));
            level.AllowOnly({"price", "short", "effect"});
            level.Get("short").String();
            KitLevel lv;
            lv.price = level.Get("price").IntRange(0, 10000000);
            lv.effect = ReadRunMods(level.Get("effect"));
            rec.levels.push_back(std::move(lv));
        }
        d.kit_tools.push_back(std::move(rec));
    }

    // The position in keys is also the index into chapter_tools: chapters in the order of
    // ChapterNames, then endless in the slot after the last one.
    std::vector<std::string> keys(ChapterNames.begin(), ChapterNames.end());
    keys.push_back("endless");
    const Field dangers = kit.Get("dangers");
    dangers.AllowOnly(keys);
    for (size_t j = 0; j < keys.size(); ++j) {
        const Field list = dangers.Get(keys[j]);
        // An empty list is accepted: a chapter may have no dangers.
        const uint64_t count = list.List(0, 5);
        d.chapter_tools[j].clear();
        for (uint64_t n = 1; n <= count; ++n) {
            const int32_t danger = list.At(static_cast<int64_t>(n)).Danger();
            // Stores the tool's position, not the danger's number: when the third tool counters
            // this danger, 2 is pushed. Since no two tools share a danger, one entry adds at most
            // one position.
            for (size_t k = 0; k < d.kit_tools.size(); ++k)
                if (d.kit_tools[k].counters == danger) d.chapter_tools[j].push_back(static_cast<int32_t>(k));
        }
    }

    static const std::vector<std::string> kCounts = {"bitten", "raids", "plunges", "lantern_out", "storm_freezes",
                                                      "buried"};
    const Field losses = kit.Get("losses");
    losses.AllowOnly({DangerNames.begin(), DangerNames.end()});
    // Walks the known dangers and not the script's keys, so each danger is looked up even when the
    // script leaves it out.
    for (const char* danger : DangerNames) {
        const Field list = losses.Get(danger);
        const uint64_t count = list.List(1, 8);
        for (uint64_t n = 1; n <= count; ++n) {
            const Field entry = list.At(static_cast<int64_t>(n));
            const std::string name = entry.String();
            bool known = false;
            for (const std::string& c : kCounts) known = known || c == name;
            if (!known) entry.Fail("expected one of the run's counts (" + JoinNames(kCounts) + ")");
        }
    }
}

}  // namespace Nivo::Lua
