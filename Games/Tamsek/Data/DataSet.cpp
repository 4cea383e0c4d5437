/*
 * Builds the data set of one shift from the game's Lua files. LoadInto uses one DataLoader for the
 * listed rule files, run once for the id lists and game table and again for kitchens, then for the
 * shift and the event graphs; the script digest comes last. The order matters because later
 * records point into earlier lists by index. CheckUpgradeNeeds follows such indices back to ids.
 */
#include "Games/Tamsek/Data/DataSet.h"

#include <algorithm>
#include <cmath>

#include "Engine/Assets/SourceDigest.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Data/DataLoader.h"

namespace Tamsek {

namespace {
using Vorn::Scripts::ScriptFolder;

// Xor before multiply, as in FNV-1a, so the order of the bytes affects the result; the unsigned
// product wraps.
void Fold(uint64_t& digest, unsigned char byte) {
    digest ^= byte;
    digest *= Vorn::Games::kDigestPrime;
}

void ReadGameTable(DataLoader& loader, const sol::table& t) {
    DataSet& d = loader.data;
    // The current member is the default, so an absent key keeps the value from the declaration.
    d.chefRadius = static_cast<float>(ReadNumber(t, "chef_radius", d.chefRadius));
    d.moveSpeed = static_cast<float>(ReadNumber(t, "move_speed", d.moveSpeed));
    d.accel = static_cast<float>(ReadNumber(t, "accel", d.accel));
    d.brake = static_cast<float>(ReadNumber(t, "brake", d.brake));
    d.reach = static_cast<float>(ReadNumber(t, "reach", d.reach));
    d.trashHold = static_cast<float>(ReadNumber(t, "trash_hold", d.trashHold));
    // NaN clamps to the default rather than passing through.
    auto clamp60 = [](double v, double fallback) { return std::isnan(v) ? fallback : std::clamp(v, 0.0, 60.0); };
    d.partialPatience = static_cast<float>(clamp60(ReadNumber(t, "partial_patience", 10), 10));
    d.firstBiteExtra = static_cast<float>(clamp60(ReadNumber(t, "first_bite_extra", 15), 15));
    // An absent or out-of-range number keeps the default; 0, -2 and 0.9, which truncates to 0, all
    // become 1.
    d.hearts = std::max(1, ReadInt(t, "hearts", d.hearts, d.hearts));
    ReadFootball(loader, Field(t, "football_event"));
    ReadFeel(loader, Field(t, "feel"));
    ReadOnline(loader, Field(t, "online"));
    for (std::string& id : ReadStringList(t, "campaign")) d.campaign.push_back(std::move(id));
    ReadDaylight(loader, Field(t, "daylight"));
}

void ReadList(DataLoader& loader, const sol::table& t, const char* key,
              void (*reader)(DataLoader&, const sol::object&, const sol::object&)) {
    // Repeats are judged within one list, so a component and a recipe may share an id. The second
    // clear leaves the set empty for readers that do not come through here.
    loader.seen.clear();
    ReadListField(t, key, [&](const sol::object& k, const sol::object& v) { reader(loader, k, v); });
    loader.seen.clear();
}

void LoadInto(DataSet& out, const Vorn::Games::GameSpec& spec, const std::string& shiftPath) {
    DataLoader loader(out);

    // First pass: the rule data and the game table, by the words in each listed name.
    for (const std::string& name : spec.rules) {
        std::filesystem::path path;
        try {
            path = ScriptFolder::Resolve(spec, name);
        } catch (const std::exception& e) {
            // RunDataFile has not run for this name yet, so path would still name the previous
            // file.
            loader.path = name;
            loader.Fail(e.what());
        }
        sol::table t = loader.RunDataFile(path);
        loader.Read([&] {
            // The first matching word decides: game_recipes would be read as recipes only. A name
            // with none of the words adds nothing here but is still searched for kitchens below.
            if (name.find("recipes") != std::string::npos) {
                ReadList(loader, t, "components", ReadComponent);
                ReadList(loader, t, "containers", ReadContainer);
                ReadList(loader, t, "modifiers", ReadModifier);
                ReadList(loader, t, "recipes", ReadRecipe);
            } else if (name.find("stations") != std::string::npos) {
                ReadList(loader, t, "stations", ReadStation);
            } else if (name.find("customers") != std::string::npos) {
                ReadList(loader, t, "customers", ReadCustomer);
            } else if (name.find("upgrades") != std::string::npos) {
                ReadList(loader, t, "upgrades", ReadUpgrade);
            } else if (name.find("achievements") != std::string::npos) {
                ReadList(loader, t, "achievements", ReadAchievement);
            } else if (name.find("game") != std::string::npos) {
                ReadGameTable(loader, t);
            }
        });
    }

    // Second pass: kitchens, once every station kind is known.
    for (const std::string& name : spec.rules) {
        sol::table t = loader.RunDataFile(ScriptFolder::Resolve(spec, name));
        loader.Read([&] {
            // seen is not cleared between files here, so an id marked in this pass stays taken for
            // the remaining ones. A file without a kitchens table adds nothing.
            ReadListField(t, "kitchens", [&](const sol::object& k, const sol::object& v) { ReadKitchen(loader, name, k, v); });
        });
    }

    std::filesystem::path shiftFile;
    try {
        shiftFile = ScriptFolder::ResolveLevel(spec, shiftPath);
    } catch (const std::exception& e) {
        loader.path = shiftPath;
        loader.Fail(e.what());
    }
    sol::table shift = loader.RunDataFile(shiftFile);
    // The shift's recipes and customerTypes are indices into lists filled above, so it cannot be
    // read earlier.
    loader.Read([&] { ReadShift(loader, shift); });

    out.ruleSet = LoadRuleSet(ScriptFolder{spec.dir, spec.mod, spec.level});

    for (const auto& entry : ScriptFolder::List(spec, "events")) {
        const std::string& relative = entry.first;
        sol::table t = loader.RunDataFile(entry.second);
        loader.Read([&] {
            try {
                out.eventGraphs.push_back(ReadEventGraph(t, relative));
            } catch (const sol::error&) {
                // sol::error derives from std::runtime_error, so it has to be caught first; Read
                // then tidies its text. The strict readers' plain errors get their path from Fail
                // below.
                throw;
            } catch (const std::runtime_error& e) {
                loader.Fail(e.what());
            }
        });
        // Tested after the push: 64 graphs pass, and the 65th fails with its own file in the
        // message.
        if (out.eventGraphs.size() > 64) loader.Fail("at most 64 event graphs per project");
    }

    out.scriptDigest = DataSet::ComputeScriptDigest(spec);
}
}  // namespace

// The same value ComputeScriptDigest gives when no files are listed.
DataSet::DataSet() : scriptDigest(Vorn::Games::kDigestBasis) {}

// Members of DataSetFields move with the base, but one added to DataSet itself has to be named
// both here and in the move assignment. Copying ruleSet leaves the source with its handle.
DataSet::DataSet(DataSet&& other) noexcept
    : DataSetFields(std::move(static_cast<DataSetFields&>(other))),
      ruleSet(other.ruleSet),
      eventGraphs(std::move(other.eventGraphs)),
      scriptDigest(other.scriptDigest) {}

DataSet& DataSet::operator=(DataSet&& other) noexcept {
    if (this == &other) return *this;
    static_cast<DataSetFields&>(*this) = std::move(static_cast<DataSetFields&>(other));
    ruleSet = other.ruleSet;
    eventGraphs = std::move(other.eventGraphs);
    scriptDigest = other.scriptDigest;
    return *this;
}

DataSet& DataSet::Load(DataSet& out, const Vorn::Games::GameSpec& spec, const std::string& shiftPath) {
    // Built apart and moved in only when whole, so a failed load leaves out as it was.
    DataSet fresh;
    LoadInto(fresh, spec, shiftPath);
    out = std::move(fresh);
    return out;
}

uint64_t DataSet::ComputeScriptDigest(const Vorn::Games::GameSpec& spec) {
    uint64_t digest = Vorn::Games::kDigestBasis;
    for (const auto& [relative, path] : ScriptFolder::List(spec, "")) {
        const uint64_t source = Vorn::Scripts::SourceDigest(relative, path, Vorn::Scripts::ReadScript(path));
        for (unsigned char c : relative) Fold(digest, c);
        // Low byte first whatever the machine's byte order: a source of 0x0102 folds 02, 01 and
        // six zeros.
        for (int i = 0; i < 8; ++i) Fold(digest, static_cast<unsigned char>(source >> (8 * i)));
    }
    return digest;
}

// The needs are alternatives: one that is met is enough, an empty list passes, and an unknown
// prefix never matches.
bool DataSet::CheckUpgradeNeeds(const DataSet& data, const UpgradeDef& upgrade, const Shift& shift) {
    if (upgrade.needs.empty()) return true;
    for (const std::string& need : upgrade.needs) {
        if (need == "tables") {
            if (shift.tables > 0) return true;
            continue;
        }
        const size_t colon = need.find(':');
        // customer:kid splits into customer and kid; only the first colon counts. With no colon
        // both parts are the whole word.
        const std::string prefix = colon == std::string::npos ? need : need.substr(0, colon);
        const std::string rest = colon == std::string::npos ? need : need.substr(colon + 1);
        if (prefix == "customer") {
            // The range test comes before the indexing, so an index of -1 is skipped rather than
            // read.
            for (int32_t c : shift.customerTypes)
                if (c >= 0 && c < int32_t(data.customers.size()) && data.customers[c].id == rest) return true;
        } else if (prefix == "recipe") {
            for (int32_t r : shift.recipes)
                if (r >= 0 && r < int32_t(data.recipes.size()) && data.recipes[r].id == rest) return true;
        } else if (prefix == "component") {
            for (int32_t r : shift.recipes) {
                if (r < 0 || r >= int32_t(data.recipes.size())) continue;
                // Both sizes count: a component used only in needLarge meets the need. Pointers
                // avoid copying the lists.
                for (const auto* list : {&data.recipes[r].need, &data.recipes[r].needLarge})
                    for (const NeedEntry& e : *list)
                        if (e.component >= 0 && e.component < int16_t(data.components.size()) &&
                            data.components[e.component].id == rest)
                            return true;
            }
        }
    }
    return false;
}

}  // namespace Tamsek
