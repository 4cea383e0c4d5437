/*
 * Turns the names that scripts write for outlines, chapters and run settings into the indexes,
 * bits and pointers the program works with. A name's place in its table is its number, so the
 * order of a table must not change without its users. The Field readers search these tables from
 * the front and fail on the script value when nothing matches. ChapterMask builds on Chapter and
 * ChapterBit, and ReadRunMods looks its settings up in RunFields.
 */
#include "Games/Nivo/Data/References.h"

#include <cstring>

namespace Nivo {

const std::array<const char*, 13> BuildKindNames = {"hut",   "furnace", "pack",   "tower", "shed",
                                                    "torch", "cook",    "road",   "beacon", "fence",
                                                    "lighthouse", "pyre", "hearth"};

// Both ends are checked before the cast to size_t, so -1 and 13 give "shed" instead of reading
// outside the table.
const char* BuildKindName(int32_t kind) {
    if (kind < 0 || kind >= static_cast<int32_t>(BuildKindNames.size())) return "shed";
    return BuildKindNames[static_cast<size_t>(kind)];
}

const std::array<const char*, 11> GoalKindNames = {"none",   "feed",    "stoke", "warm",  "fires", "guard",
                                                   "lantern", "rescue", "build", "chop",  "stock"};

}  // namespace Nivo

namespace Nivo::Lua {

const std::array<const char*, 40> PadNames = {
    "hut1",    "furn2",   "pack2",   "hut2",    "hut3",    "furn3",   "hut4",       "pack3", "tower",  "shed",
    "hut5",    "hut6",    "torch1",  "torch2",  "torch3",  "torch4",  "cook",       "road1", "road2",  "road3",
    "beacon1", "beacon2", "beacon3", "beacon4", "fence1",  "fence2",  "fence3",     "lighthouse", "pyre", "road4",
    "road5",   "road6",   "fence4",  "fence5",  "torch5",  "torch6",  "torch7",     "torch8", "torch9", "torch10",
};

const std::array<const char*, 9> ChapterNames = {
    "hollow", "wolf_pass", "frozen_lake", "whiteout", "mine", "avalanche", "harbour", "long_night", "ember_peak",
};

uint32_t ChapterBit(int32_t index) {
    // Field::Chapter gives 9 for endless and 8 for the last chapter, so the two top bits are
    // crossed against the indexes: 9 gives 256 and 8 gives 512.
    if (index == 9) return 1u << 8;
    if (index == 8) return 1u << 9;
    return 1u << index;
}

}  // namespace Nivo::Lua

namespace Nivo::Lua {

int32_t Field::Pad() const {
    const std::string name = String();
    for (size_t i = 0; i < PadNames.size(); ++i)
        if (name == PadNames[i]) return static_cast<int32_t>(i);
    Fail("no outline is called \"" + name + "\" (camp.lua's pads)");
}

int32_t Field::Chapter(bool allowEndless) const {
    const std::string name = String();
    for (size_t i = 0; i < ChapterNames.size(); ++i)
        if (name == ChapterNames[i]) return static_cast<int32_t>(i);
    if (allowEndless && name == "endless") return 9;
    Fail("expected a chapter (" + JoinNames({ChapterNames.begin(), ChapterNames.end()}) +
         (allowEndless ? ", endless" : "") + "), got \"" + name + "\"");
}

uint32_t Field::ChapterMask(bool allowEndless) const {
    const uint64_t count = List(1, kNoUpperBound);
    uint32_t mask = 0;
    // A chapter listed twice sets the same bit again. {"hollow", "ember_peak"} gives 1 | 512 =
    // 513.
    for (uint64_t i = 1; i <= count; ++i) mask |= ChapterBit(At(static_cast<int64_t>(i)).Chapter(allowEndless));
    return mask;
}

std::vector<RunMod> ReadRunMods(const Field& view) {
    view.AllowOnly({"set", "mul", "add"});
    std::vector<RunMod> mods;
    const char* operations[] = {"set", "mul", "add"};
    for (int32_t op = 0; op < 3; ++op) {
        const Field group = view.Get(operations[op]);
        if (group.IsNil()) continue;
        for (const std::string& key : group.Keys()) {
            const Field value = group.Get(key);
            const RunField* field = nullptr;
            // Taken by reference, so that field points at the entry in RunFields and not at a loop
            // copy that is soon gone.
            for (const RunField& f : RunFields)
                if (key == f.name) field = &f;
            if (!field) {
                std::vector<std::string> names;
                for (const RunField& f : RunFields) names.emplace_back(f.name);
                value.Fail("not a run setting (" + JoinNames(names) + ")");
            }
            if (field->whole && op == 1) value.Fail("a whole-number setting takes set or add, not mul");
            const double v = field->whole ? static_cast<double>(value.Whole()) : value.Number();
            mods.push_back({op, field, v});
        }
    }
    // Empty groups add nothing in the loop, so this catches {set = {}} as well as a table without
    // any group.
    if (mods.empty()) view.Fail("expected set, mul or add with at least one setting");
    return mods;
}

}  // namespace Nivo::Lua
