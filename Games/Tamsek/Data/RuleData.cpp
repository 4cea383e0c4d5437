// Ingredients, containers, modifiers, recipes, stations, customers, upgrades and achievements.
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "Engine/Platform/Ascii.h"
#include "Games/Tamsek/Data/DataLoader.h"

namespace Tamsek {

namespace {
// The lowest int32. Where ReadInt returns it, the range checks on a modifier's bit and a station's
// portions reject it.
constexpr int32_t kBad = std::numeric_limits<int32_t>::min();

// Adds a definition to its list and maps its id to its position there. The position is taken from
// the size before the push, so the first definition gets 0. Other definitions store these
// positions, so a list must not be reordered once something refers to it.
template <class Def>
void Append(DataLoader& loader, std::vector<Def>& list, IdIndex& index, Def def) {
    loader.MarkSeen(def.id);
    index[def.id] = static_cast<int32_t>(list.size());
    list.push_back(std::move(def));
}

// A referenced id read as text; empty gives -1, an unknown one fails with the message.
int32_t Reference(DataLoader& loader, const sol::object& entry, const char* key, const IdIndex& index,
                  const std::string& unknownPrefix) {
    const std::string text = ReadText(entry, key, "");
    if (text.empty()) return -1;
    const int32_t found = IndexOf(index, text);
    // The prefix passed in ends with an opening quote, and the closing one is added here.
    if (found < 0) loader.Fail(unknownPrefix + text + "'");
    return found;
}
}  // namespace

// Looks up without inserting, and leaves it to the caller whether -1 is an error.
int32_t IndexOf(const IdIndex& map, const std::string& id) {
    auto it = map.find(id);
    return it == map.end() ? -1 : it->second;
}

// Does not fail: a text that is not in the list, "counter" included, gives Counter. The comparison
// is exact, so "Oven" is a Counter as well.
StationKind StationKindFromText(const std::string& text) {
    static const std::pair<const char*, StationKind> kinds[] = {
        {"supply", StationKind::Supply},   {"pot", StationKind::Pot},         {"fryer", StationKind::Fryer},
        {"oven", StationKind::Oven},       {"prep", StationKind::Prep},       {"assembly", StationKind::Assembly},
        {"drinks", StationKind::Drinks},   {"service", StationKind::Service}, {"trash", StationKind::Trash},
    };
    for (const auto& [name, kind] : kinds)
        if (text == name) return kind;
    return StationKind::Counter;
}

// Modifiers, recipes and stations look components up by id while they are read, so the components
// have to be loaded before them.
void ReadComponent(DataLoader& loader, const sol::object&, const sol::object& e) {
    ComponentDef def;
    def.id = ReadText(e, "id", "");
    def.name = ReadText(e, "name", def.id);
    def.tint = ReadColor(e, "tint", def.tint);
    if (def.id.empty()) loader.Fail("component missing id");
    Append(loader, loader.data.components, loader.data.componentIndex, std::move(def));
}

// Recipes and stations refer to containers by id, so containers have to come before both.
void ReadContainer(DataLoader& loader, const sol::object&, const sol::object& e) {
    ContainerDef def;
    def.id = ReadText(e, "id", "");
    def.name = ReadText(e, "name", def.id);
    def.tint = ReadColor(e, "tint", def.tint);
    def.scale = static_cast<float>(ReadNumber(e, "scale", 1));
    if (def.id.empty()) loader.Fail("container missing id");
    Append(loader, loader.data.containers, loader.data.containerIndex, std::move(def));
}

void ReadModifier(DataLoader& loader, const sol::object&, const sol::object& e) {
    ModifierDef def;
    def.id = ReadText(e, "id", "");
    def.name = ReadText(e, "name", def.id);
    // Without an explicit bit a modifier takes the number of modifiers read so far: the third one
    // gets bit 2. The 33rd would get 32 and fail the range check below.
    def.bit = ReadInt(e, "bit", static_cast<int32_t>(loader.data.modifiers.size()), kBad);
    def.delta = ReadInt(e, "delta", 0, 0);
    if (def.id.empty()) loader.Fail("modifier missing id");
    if (def.bit < 0 || def.bit > 31) loader.Fail("modifier '" + def.id + "' bit out of range");
    def.component = Reference(loader, e, "component", loader.data.componentIndex,
                              "modifier '" + def.id + "' unknown component '");
    // A delta needs a component to apply to, while a component without a delta is allowed.
    if (def.delta != 0 && def.component < 0) loader.Fail("modifier '" + def.id + "' has delta but no component");
    Append(loader, loader.data.modifiers, loader.data.modifierIndex, std::move(def));
}

namespace {
// Reads a table of component id to count into entries sorted by component position. Lua gives no
// fixed order for such a table, so without the sort the same recipe could come out in a different
// order. With bread at 0 and beans at 3, {beans = 2, bread = 1} always gives (0, 1), (3, 2). A
// field that is not a table gives an empty list.
std::vector<NeedEntry> ReadNeedList(DataLoader& loader, const sol::object& e, const std::string& id, const char* key) {
    std::vector<NeedEntry> out;
    sol::object v = Field(e, key);
    if (!IsTable(v)) return out;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    sol::table(v).for_each([&](const sol::object& k, const sol::object& count) {
        std::string name;
        if (k.get_type() == sol::type::string) name = k.as<std::string>();
        else if (k.get_type() == sol::type::number) {
            // Lua's own text of a number key (1, 2.5, ...).
            k.push();
            // lua_tostring converts the value in place, so it works on the pushed copy; converting
            // the key of a running traversal would confuse it. The pop restores the stack height
            // the traversal relies on.
            name = lua_tostring(k.lua_state(), -1);
            lua_pop(k.lua_state(), 1);
        } else {
            // Keys of other types, such as booleans, are looked up under this name so that they
            // end in the same unknown component message.
            name = "?";
        }
        const int32_t component = IndexOf(loader.data.componentIndex, name);
        if (component < 0) loader.Fail("recipe '" + id + "' needs unknown component '" + name + "'");
        if (count.get_type() != sol::type::number) loader.Fail("recipe '" + id + "' need count must be a whole number");
        const double n = count.as<double>();
        // Infinity equals its own trunc, so the finite test is needed beside it. 2.0 passes as a
        // whole number, 2.5 does not.
        if (!std::isfinite(n) || std::trunc(n) != n) loader.Fail("recipe '" + id + "' need count must be a whole number");
        // The range also makes the conversions to int32 and int16 exact.
        if (n < 1 || n > 8) loader.Fail("recipe '" + id + "' bad count");
        pairs.emplace_back(component, static_cast<int32_t>(n));
    });
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [component, count] : pairs)
        out.push_back(NeedEntry{static_cast<int16_t>(component), static_cast<int16_t>(count)});
    return out;
}
}  // namespace

// Containers, components and modifiers are resolved to positions here, so those three have to be
// loaded before the recipes.
void ReadRecipe(DataLoader& loader, const sol::object&, const sol::object& e) {
    RecipeDef def;
    def.id = ReadText(e, "id", "");
    def.name = ReadText(e, "name", def.id);
    def.price = ReadInt(e, "price", 0, 0);
    // Without a large price the normal one applies to both sizes.
    def.priceLarge = ReadInt(e, "price_large", def.price, def.price);
    def.pickupOnly = ReadFlag(e, "pickup_only", false);
    def.oven = ReadFlag(e, "oven", false);
    def.finishable = ReadFlag(e, "finishable", true);
    if (def.id.empty()) loader.Fail("recipe missing id");
    // A missing price reads as 0 and fails here too, so a price is mandatory.
    if (def.price <= 0) loader.Fail("recipe '" + def.id + "' price must be positive");
    const std::string unknown = "recipe '" + def.id + "' unknown container '";
    def.container = Reference(loader, e, "container", loader.data.containerIndex, unknown);
    def.containerLarge = Reference(loader, e, "container_large", loader.data.containerIndex, unknown);
    def.need = ReadNeedList(loader, e, def.id, "need");
    def.needLarge = ReadNeedList(loader, e, def.id, "need_large");
    // Modifiers are kept in the order they are written.
    for (const std::string& mod : ReadStringList(e, "mods")) {
        const int32_t index = IndexOf(loader.data.modifierIndex, mod);
        if (index < 0) loader.Fail("recipe '" + def.id + "' unknown modifier '" + mod + "'");
        def.mods.push_back(index);
    }
    Append(loader, loader.data.recipes, loader.data.recipeIndex, std::move(def));
}

void ReadStation(DataLoader& loader, const sol::object&, const sol::object& e) {
    StationDef def;
    def.id = ReadText(e, "id", "");
    def.name = ReadText(e, "name", def.id);
    def.kind = StationKindFromText(ReadText(e, "kind", "counter"));
    if (def.id.empty()) loader.Fail("station missing id");
    def.component = Reference(loader, e, "component", loader.data.componentIndex,
                              "station '" + def.id + "' unknown component '");
    def.container = Reference(loader, e, "container", loader.data.containerIndex,
                              "station '" + def.id + "' unknown container '");
    def.size = static_cast<float>(ReadNumber(e, "size", 0));
    // Read with kBad so that a malformed value can be told from a missing one, which gives 0 and
    // is allowed.
    def.portions = ReadInt(e, "portions", 0, kBad);
    def.start = static_cast<float>(ReadNumber(e, "start", 0));
    def.cook = static_cast<float>(ReadNumber(e, "cook", 0));
    def.burn = static_cast<float>(ReadNumber(e, "burn", 0));
    def.clear = static_cast<float>(ReadNumber(e, "clear", 1));
    def.manual = static_cast<float>(ReadNumber(e, "manual", 0));
    def.electric = ReadFlag(e, "electric", false);
    // Zero or negative slots are raised to 1, whereas portions outside 0 to 24 are an error.
    def.slots = std::max(1, ReadInt(e, "slots", 1, 1));
    def.tint = ReadColor(e, "tint", def.tint);
    // Checked as stored: a number too large for a float is as unusable as an infinite one.
    for (const char* key : {"start", "cook", "burn", "clear", "manual"})
        loader.CheckFinite(static_cast<float>(ReadNumber(e, key, 0)), "station '" + def.id + "' " + key);
    if (def.portions < 0 || def.portions > 24) loader.Fail("station '" + def.id + "' bad portions");
    Append(loader, loader.data.stations, loader.data.stationIndex, std::move(def));
}

void ReadCustomer(DataLoader& loader, const sol::object&, const sol::object& e) {
    static const char* looks[] = {"neighborhood", "rider", "office", "elder", "student", "scarf"};
    CustomerDef def;
    def.id = ReadText(e, "id", "");
    def.name = ReadText(e, "name", def.id);
    def.look = ReadText(e, "look", "neighborhood");
    // The look is a std::string, so this compares the characters and not the pointers.
    if (std::none_of(std::begin(looks), std::end(looks), [&](const char* l) { return def.look == l; }))
        loader.Fail("customer '" + def.id + "' unknown look");
    // Kept as a double for the check below. That check is negated, so NaN fails along with zero
    // and negative values.
    const double patience = ReadNumber(e, "patience", 60);
    def.patience = static_cast<float>(patience);
    def.tip = static_cast<float>(ReadNumber(e, "tip", 1));
    def.payout = static_cast<float>(ReadNumber(e, "payout", 1));
    def.minItems = std::max(1, ReadInt(e, "min_items", 1, 1));
    def.maxItems = std::max(1, ReadInt(e, "max_items", 2, 2));
    def.modChance = static_cast<float>(ReadNumber(e, "mod_chance", 0));
    def.packaged = ReadFlag(e, "packaged", false);
    def.tint = ReadColor(e, "tint", def.tint);
    if (def.id.empty()) loader.Fail("customer missing id");
    // The maximum is 2 when it is not given, so min_items = 3 alone fails here; it needs a
    // max_items of at least 3 beside it.
    if (!(patience > 0) || def.maxItems < def.minItems) loader.Fail("customer '" + def.id + "' bad fields");
    Append(loader, loader.data.customers, loader.data.customerIndex, std::move(def));
}

void ReadUpgrade(DataLoader& loader, const sol::object&, const sol::object& e) {
    UpgradeDef def;
    def.id = ReadText(e, "id", "");
    def.name = ReadText(e, "name", def.id);
    def.stars = ReadInt(e, "stars", 0, 0);
    // An upgrade without an effect takes its own id as the effect.
    def.effect = ReadText(e, "effect", def.id);
    def.opens = ReadText(e, "opens", "house");
    def.blurb = ReadText(e, "blurb", "");
    def.needs = ReadStringList(e, "needs");
    // Stars are 0 when missing, so leaving them out fails like any value outside 1 to 30.
    if (def.id.empty() || def.stars < 1 || def.stars > 30) loader.Fail("bad upgrade entry '" + def.id + "'");
    if (std::none_of(std::begin(RestaurantNames), std::end(RestaurantNames),
                     [&](const char* r) { return def.opens == r; }))
        loader.Fail("upgrade '" + def.id + "' opens in unknown restaurant '" + def.opens + "'");
    for (const std::string& need : def.needs) {
        // rfind at position 0 tests whether the text starts with the prefix. What follows the
        // colon is kept as text and not resolved to an index.
        const bool known = need == "tables" || need.rfind("recipe:", 0) == 0 || need.rfind("component:", 0) == 0 ||
                           need.rfind("customer:", 0) == 0;
        if (!known) loader.Fail("upgrade '" + def.id + "' has unknown need '" + need + "'");
    }
    Append(loader, loader.data.upgrades, loader.data.upgradeIndex, std::move(def));
}

namespace {
// Decimal integer: leading blanks and a sign allowed, stops at the first non-digit; none gives 0.
int64_t LeadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && Vorn::Util::IsAsciiSpace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // Steps past either sign, but only a minus sets the flag.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capped after every digit, so the next multiplication by ten stays far inside int64
        // however long the text is: "99999999999" gives 2147483647.
        if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    }
    return negative ? -value : value;
}
}  // namespace

// The kind of goal comes from a colon-separated `when`. "count:served:50" splits into three parts
// and gives kind "count", argument "served" and goal 50. Achievements have no id index, so the
// entry is marked and stored here without Append.
void ReadAchievement(DataLoader& loader, const sol::object&, const sol::object& e) {
    AchievementDef def;
    def.id = ReadText(e, "id", "");
    def.name = ReadText(e, "name", def.id);
    def.text = ReadText(e, "text", "");
    def.icon = ReadText(e, "icon", "star");
    // all_of is true for an empty range, so an empty id needs its own test.
    const bool plain = !def.id.empty() && std::all_of(def.id.begin(), def.id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain) loader.Fail("achievement id '" + def.id + "' must be lowercase letters, digits and underscores");
    const std::string when = ReadText(e, "when", "");
    std::vector<std::string> parts;
    size_t start = 0;
    // A colon at the end adds no empty part. "stars:" therefore has one part and fails below,
    // because "stars" needs two, while "tutorial:" reads the same as "tutorial".
    while (start < when.size()) {
        size_t colon = when.find(':', start);
        if (colon == std::string::npos) colon = when.size();
        parts.push_back(when.substr(start, colon - start));
        start = colon + 1;
    }
    def.kind = parts.empty() ? "" : parts[0];
    auto is = [&](std::initializer_list<const char*> kinds) {
        return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return def.kind == k; });
    };
    auto goal = [&](const std::string& text) {
        // Parsing stops at the first non-digit, so "12x" is a goal of 12 and "x" is 0, which
        // fails. The cap in LeadingInteger makes the cast below exact.
        const int64_t g = LeadingInteger(text);
        if (g <= 0) loader.Fail("achievement '" + def.id + "' needs a positive goal");
        def.goal = static_cast<int32_t>(g);
    };
    // Kinds that stand alone have nothing more to read, so the branch is empty; it keeps them out
    // of the failure at the end. The number of parts is tested together with the kind, so "combo"
    // without a goal is refused.
    if (parts.size() == 1 && is({"tutorial", "chef", "three_stars", "perfect_cook", "goal", "online", "upgrades"})) {
    } else if (parts.size() == 2 && is({"stars", "combo", "crew", "endless"})) {
        goal(parts[1]);
    } else if (parts.size() == 2 && is({"pass", "fixed"})) {
        def.argument = parts[1];
    } else if (parts.size() == 3 && is({"count"})) {
        def.argument = parts[1];
        goal(parts[2]);
    } else {
        loader.Fail("achievement '" + def.id + "' has an unknown `when`");
    }
    loader.MarkSeen(def.id);
    loader.data.achievements.push_back(std::move(def));
}

}  // namespace Tamsek
