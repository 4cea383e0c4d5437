// looks.lua in two passes: a generic pass turns every category into entries (how each look is
// obtained, its other texts and numbers), then each known category checks its own fields. All
// generic faults come before any typed one.
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

namespace {

// Reads the look at position n of a category, where n counts from 1 as in Lua. earlier holds the
// entries read before it in the same category, for the duplicate check. Texts go through set.Keep,
// because the entry holds plain pointers that must outlast the Lua values. A fault ends the read,
// since Fail throws.
LookEntry ReadEntry(const Field& e, const std::string& category, int64_t n, const std::vector<LookEntry>& earlier,
                    Tables& set) {
    LookEntry entry;
    const Field id = e.Get("id");
    const std::string idText = id.String();
    entry.id = set.Keep(idText);
    entry.name = set.Keep(e.Get("name").String());
    // Ids must be unique within one category, so a coat and a hat may both be called red. The
    // comparison is by content: idText is a std::string.
    for (const LookEntry& other : earlier)
        if (idText == other.id) id.Fail("another look in " + category + " has this id");

    const Field price = e.Get("price"), earn = e.Get("earn");
    // Equal answers mean both fields are there or both are missing. Past this check exactly one is
    // set, which the branches below rely on.
    if (price.IsNil() == earn.IsNil())
        e.Fail("expected a price (embers) or a way to earn it (earn), not both or neither");
    if (!price.IsNil()) {
        entry.value = price.IntRange(0, 10000000);
        entry.earn = LookEarn::price;
        // -1 means that no save count is involved, as for a bought look or one earned by ads.
        entry.stat = -1;
    } else {
        earn.AllowOnly({"ads", "stars", "frost", "storms", "stat", "goal"});
        const std::vector<std::string> keys = earn.Keys();
        const Field stat = earn.Get("stat"), goal = earn.Get("goal");
        // One of the pair is enough to enter this branch, so { stat = 'wins' } without a goal gets
        // the message about the pair instead of the one about a single way.
        if (!stat.IsNil() || !goal.IsNil()) {
            if (keys.size() != 2 || stat.IsNil() || goal.IsNil())
                earn.Fail("expected stat and goal together and nothing else (earn = { stat = \"daily_best\", goal = 7 "
                          "})");
            entry.stat = stat.SaveCount();
            entry.value = goal.IntRange(1, 100000000);
            entry.earn = LookEarn::stat;
        } else {
            // An empty earn table fails here too, which is what makes keys[0] below valid.
            // AllowOnly and the branch above have already narrowed the key to ads, stars, frost or
            // storms.
            if (keys.size() != 1) earn.Fail("expected one of ads, stars, frost or storms (or stat with goal)");
            const std::string& key = keys[0];
            entry.value = earn.Get(key).IntRange(1, 100000);
            if (key == "ads") {
                entry.earn = LookEarn::ads;
                entry.stat = -1;
            } else if (key == "stars") {
                entry.earn = LookEarn::stars;
                // stars, frost and storms are short forms with a fixed stat of 0, 1 or 2. These
                // must agree with the numbers SaveCount gives the same names when they are written
                // as stat with goal.
                entry.stat = 0;
            } else if (key == "frost") {
                entry.earn = LookEarn::frost;
                entry.stat = 1;
            } else {
                entry.earn = LookEarn::storms;
                entry.stat = 2;
            }
        }
    }
    // An earned first look fails as well as one with a price above 0, so a category starts with
    // something that needs no embers and no progress.
    if (n == 1 && (entry.earn != LookEarn::price || entry.value != 0))
        e.Fail("the first look of a category is the free one everybody starts with (price = 0)");

    // The remaining keys are sorted by their Lua type, without knowing which of them the category
    // takes. A misspelt string or number therefore passes here; for the known categories AllowOnly
    // catches it in the typed pass.
    for (const std::string& key : e.Keys()) {
        if (key == "id" || key == "name" || key == "price" || key == "earn") continue;
        // An aura's layers are tables, which the type check below would refuse. They are read in
        // the typed pass. In another category a layers table still fails here.
        if (category == "auras" && key == "layers") continue;
        const Field v = e.Get(key);
        if (v.IsString())
            entry.texts[key] = set.Keep(v.String());
        else if (v.IsTable())
            v.Fail("expected a string or a number, got a table");
        else
            entry.numbers[key] = v.Number();
    }
    return entry;
}

}  // namespace

// The typed passes' view of the generic pass and of looks.lua.
class LooksReader {
public:
    LooksReader(const Field& looks, Tables& set) : looks_(looks), set_(set) {}

    // The returned reference points into set.data.looks, so nothing may erase that category while
    // a typed pass walks it. For a missing category, Fail is called on the nil field so that the
    // message carries the category's name, and its throw keeps end() from being dereferenced.
    const std::vector<LookEntry>& Category(const std::string& name) const {
        const auto it = set_.data.looks.find(name);
        if (it == set_.data.looks.end()) looks_.Get(name).Fail("expected the list of " + name);
        return it->second;
    }

    // Returns a required text of the look at a 1-based index; entry must be the generic entry of
    // that same look. The field list is checked first, so an unknown field is reported before a
    // missing text.
    const char* Text(const std::string& category, int64_t index, const LookEntry& entry, const std::string& key,
                     const std::vector<std::string>& allowed) const {
        const Field e = looks_.Get(category).At(index);
        e.AllowOnly(allowed);
        const auto it = entry.texts.find(key);
        // A number under this key went to entry.numbers, so it is missing from texts just like an
        // absent field. Going back to the Lua value tells the two apart: "got 5" or "got nil".
        if (it == entry.texts.end()) {
            const Field v = e.Get(key);
            v.Fail("expected a string, got " + v.Describe());
        }
        return set_.Keep(it->second);
    }

    Field Entry(const std::string& category, int64_t index) const { return looks_.Get(category).At(index); }

private:
    // Held by reference, so the looks field and the set must outlive the reader. ReadLooks keeps
    // its reader on the stack, within the life of both.
    const Field& looks_;
    Tables& set_;
};

void ReadLooks(const Field& looks, Tables& set) {
    GameData& d = set.data;
    // Walks whatever categories the file has, not a fixed list. One without a typed pass, such as
    // extras, still ends up in d.looks.
    for (const std::string& category : looks.Keys()) {
        const Field list = looks.Get(category);
        const uint64_t count = list.List(1, 31);
        std::vector<LookEntry>& entries = d.looks[category];
        // Reading into a set that already holds this category replaces its entries instead of
        // adding to them.
        entries.clear();
        for (uint64_t n = 1; n <= count; ++n) {
            const int64_t at = static_cast<int64_t>(n);
            LookEntry entry = ReadEntry(list.At(at), category, at, entries, set);
            entries.push_back(std::move(entry));
        }
    }

    const LooksReader reader(looks, set);
    // Has to run before the first Text call of a look. The fields allowed for fires, cabins and
    // banners leave out earn, so AllowOnly would otherwise report an unknown field before this
    // clearer message.
    auto priceOnly = [&](const std::string& category, int64_t k, const LookEntry& entry) {
        if (entry.earn != LookEarn::price)
            reader.Entry(category, k).Get("earn").Fail("only coats and auras can be earned; " + category +
                                                       " have a price");
    };

    {
        const std::vector<std::string> allowed = {"id", "name", "price", "earn", "coat", "hat", "pat", "pattern", "tier",
                                                  "desc"};
        const auto& entries = reader.Category("coats");
        d.coats.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            const LookEntry& entry = entries[i];
            // Entries count from 0 and Lua lists from 1, so entries[1] is coats[2] in the file and
            // in the messages.
            const int64_t k = static_cast<int64_t>(i + 1);
            CoatLook coat;
            coat.coat = reader.Text("coats", k, entry, "coat", allowed);
            coat.hat = reader.Text("coats", k, entry, "hat", allowed);
            coat.pat = reader.Text("coats", k, entry, "pat", allowed);
            const Field e = reader.Entry("coats", k);
            const Field pattern = e.Get("pattern");
            // A missing pattern is looked up as plain, just like a written one, so CoatPatternName
            // needs an entry of that name.
            const std::string patternName = pattern.IsNil() ? "plain" : pattern.String();
            coat.pattern = -1;
            for (const CoatPatternEntry& p : CoatPatternName)
                if (patternName == p.name) coat.pattern = p.value;
            // Still -1 means that no name matched. The message builds its list from the same
            // table, so a new pattern shows up in it without a change here.
            if (coat.pattern < 0) {
                std::vector<std::string> names;
                for (const CoatPatternEntry& p : CoatPatternName) names.push_back(p.name);
                pattern.Fail("expected one of " + JoinNames(names) + " (NivoDraw's CoatPattern draws them)");
            }
            const Field tier = e.Get("tier");
            const std::string tierName = tier.IsNil() ? "plain" : tier.String();
            if (tierName == "plain")
                coat.tier = CoatTier::plain;
            else if (tierName == "patterned")
                coat.tier = CoatTier::patterned;
            else if (tierName == "animated")
                coat.tier = CoatTier::animated;
            else
                tier.Fail("expected plain, patterned or animated, got " + tier.Describe());
            const auto desc = entry.texts.find("desc");
            // desc is optional: nullptr marks a coat without one, and whoever shows it must check.
            coat.desc = desc == entry.texts.end() ? nullptr : desc->second;
            coat.id = entry.id;
            coat.name = entry.name;
            coat.value = entry.value;
            coat.earn = entry.earn;
            coat.stat = entry.stat;
            d.coats.push_back(coat);
        }
    }
    {
        const auto& entries = reader.Category("auras");
        d.auras.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            const LookEntry& entry = entries[i];
            const Field e = reader.Entry("auras", static_cast<int64_t>(i + 1));
            // Auras call AllowOnly directly, because they read no field through Text, which would
            // do it for the others.
            e.AllowOnly({"id", "name", "price", "earn", "desc", "layers"});
            AuraLook aura;
            aura.id = entry.id;
            aura.name = entry.name;
            aura.value = entry.value;
            aura.earn = entry.earn;
            aura.stat = entry.stat;
            const Field desc = e.Get("desc");
            aura.desc = desc.IsNil() ? nullptr : set.Keep(desc.String());
            const Field layers = e.Get("layers");
            // An empty list is valid and gives an aura that draws no layers; nine or more entries
            // fail.
            const uint64_t count = layers.List(0, 8);
            for (uint64_t n = 1; n <= count; ++n) aura.layers.push_back(ReadAuraLayer(layers.At(static_cast<int64_t>(n))));
            d.auras.push_back(std::move(aura));
        }
    }
    {
        const auto& entries = reader.Category("hats");
        d.hats.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            // earn is not in this list, so an earned hat fails as an unknown field. That leaves
            // value below as a plain price, without a priceOnly call.
            reader.Entry("hats", static_cast<int64_t>(i + 1)).AllowOnly({"id", "name", "price"});
            d.hats.push_back({entries[i].id, entries[i].name, entries[i].value});
        }
    }
    {
        const std::vector<std::string> allowed = {"id", "name", "price", "core", "mid", "tip"};
        const auto& entries = reader.Category("fires");
        d.fires.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            const LookEntry& entry = entries[i];
            const int64_t k = static_cast<int64_t>(i + 1);
            priceOnly("fires", k, entry);
            FireLook fire;
            fire.id = entry.id;
            fire.name = entry.name;
            fire.core = reader.Text("fires", k, entry, "core", allowed);
            fire.mid = reader.Text("fires", k, entry, "mid", allowed);
            fire.tip = reader.Text("fires", k, entry, "tip", allowed);
            fire.price = entry.value;
            d.fires.push_back(fire);
        }
    }
    {
        const std::vector<std::string> allowed = {"id", "name", "price", "wall", "plank", "post", "door"};
        const auto& entries = reader.Category("cabins");
        d.cabins.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            const LookEntry& entry = entries[i];
            const int64_t k = static_cast<int64_t>(i + 1);
            priceOnly("cabins", k, entry);
            CabinLook cabin;
            cabin.id = entry.id;
            cabin.name = entry.name;
            cabin.wall = reader.Text("cabins", k, entry, "wall", allowed);
            cabin.plank = reader.Text("cabins", k, entry, "plank", allowed);
            cabin.post = reader.Text("cabins", k, entry, "post", allowed);
            cabin.door = reader.Text("cabins", k, entry, "door", allowed);
            cabin.price = entry.value;
            d.cabins.push_back(cabin);
        }
    }
    {
        const std::vector<std::string> allowed = {"id", "name", "price", "cloth", "trim"};
        const auto& entries = reader.Category("banners");
        d.banners.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            const LookEntry& entry = entries[i];
            const int64_t k = static_cast<int64_t>(i + 1);
            priceOnly("banners", k, entry);
            BannerLook banner;
            banner.id = entry.id;
            banner.name = entry.name;
            banner.cloth = reader.Text("banners", k, entry, "cloth", allowed);
            banner.trim = reader.Text("banners", k, entry, "trim", allowed);
            banner.price = entry.value;
            d.banners.push_back(banner);
        }
    }
}

}  // namespace Nivo::Lua
