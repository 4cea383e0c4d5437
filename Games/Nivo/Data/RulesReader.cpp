// The rules scripts of a set: their hooks checked, the chapters' params read, and the rules of
// a run built from them per rules key.
#include <set>

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Data/Rules.h"
#include "Games/Nivo/Data/RunConfig.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo {

// The position is the hook's number, so the order has to follow the RulesHook enum: offer is 11
// there and entry 11 here. A swapped pair would file a script's function under the wrong hook, and
// a swap across offer would also change whether earlier scripts' functions are kept.
const std::array<const char*, kHookCount> RulesHookNames = {
    "setup", "placed", "night",  "dawn", "hour",          "built", "freed", "fire_out",  "regrown",   "boat", "boon",
    "offer", "slide",  "next_slide", "erupt", "next_eruption", "stone", "goal", "challenge", "objective", "chip",
};

// Numbers outside 0 to 20 give "?" and don't index the array.
const char* RulesHookName(int32_t hook) {
    return hook >= 0 && hook < kHookCount ? RulesHookNames[static_cast<size_t>(hook)] : "?";
}

// Looks the rules up again on each call, so the same settings can give another object once a newer
// set exists. The set's cache owns the result.
Rules& RunConfig::Rules() const { return Lua::RulesFor(*this); }

namespace Lua {

namespace {

// The position is the chapter index used for chapter_params and rulesScripts, with endless at 9,
// and the word is also the script's module name after "rules.".
const char* const kChapterKeys[10] = {"hollow", "wolf_pass", "frozen_lake", "whiteout",   "mine",
                                      "avalanche", "harbour", "long_night",  "ember_peak", "endless"};

// A registry reference to the table the view holds.
int KeepTable(const Field& view) {
    sol::table t = view.Table();
    lua_State* L = t.lua_state();
    // luaL_ref pops what it stores, so this push leaves the Lua stack as it was. The reference
    // keeps the table from being collected.
    t.push();
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace

std::string RulesHookList() { return JoinNames({RulesHookNames.begin(), RulesHookNames.end()}); }

// Loads the script and refuses any key that is neither a hook nor, for a chapter, params or uses;
// then keeps its table by reference, so that RulesFor can pick the hooks out later.
RulesScript CheckRulesFields(Tables& set, const std::string& name, bool chapter) {
    const Field script = LoadModule(set, "rules." + name);
    for (const std::string& key : script.Keys()) {
        // Not checked here, because ReadRulesScript reads both itself.
        if (chapter && (key == "params" || key == "uses")) continue;
        bool hook = false;
        for (const char* h : RulesHookNames) hook = hook || key == h;
        const Field value = script.Get(key);
        if (!hook)
            value.Fail("unknown field (a rules script has hooks: " + RulesHookList() +
                       (chapter ? "; a chapter's also params and uses)" : "; only a chapter's has params and uses)"));
        // Called only for its check: a value that isn't a function is refused, as with night = 3.
        value.Function();
    }
    return {name, KeepTable(script)};
}

// An absent name becomes "blizzard" and goes through the same search, so that preset has to exist
// in the tuning for chapters that name none.
GustPreset GustByName(const Field& gusts, const std::vector<GustPreset>& presets) {
    const std::string name = gusts.IsNil() ? "blizzard" : gusts.String();
    for (const GustPreset& p : presets)
        if (name == p.name) return p;
    std::vector<std::string> names;
    for (const GustPreset& p : presets) names.emplace_back(p.name);
    // Fail throws, so the function never runs off its end without a value.
    gusts.Fail("no gust preset is called \"" + name + "\" (tuning.lua's gusts: " + JoinNames(names) + ")");
}

ChapterParams ReadChapterParams(const Field& params, Tables& set) {
    // Comes first so that a misspelt optional field is refused; otherwise the field would look
    // absent and quietly take its default.
    params.AllowOnly({"trees", "burn", "cold", "regrow", "wolves", "lake", "fog", "lantern", "coal", "avalanches",
                      "volcano", "lighthouse", "no_day", "torches", "gusts", "cold_stops", "chapter_prices",
                      "survivors", "beds", "infinite", "grow_until", "grow_after"});
    ChapterParams p;
    p.trees = params.Get("trees").IntRange(0, 100000);
    p.burn = params.Get("burn").Number();
    p.cold = params.Get("cold").Number();
    p.regrow = params.Get("regrow").Number();
    // Only an absent field takes the default; a given one has to be a boolean. cold_stops and
    // chapter_prices default to true, the other flags to false.
    auto flag = [&](const char* key, bool absent) {
        const Field f = params.Get(key);
        return f.IsNil() ? absent : f.Bool();
    };
    p.wolves = flag("wolves", false);
    p.lake = flag("lake", false);
    p.fog = flag("fog", false);
    p.lantern = flag("lantern", false);
    p.coal = flag("coal", false);
    p.avalanches = flag("avalanches", false);
    p.volcano = flag("volcano", false);
    p.lighthouse = flag("lighthouse", false);
    p.no_day = flag("no_day", false);
    p.torches = flag("torches", false);
    // The presets and the survivors' distances come from the set's tuning, which must be filled
    // before any chapter's params are read.
    p.gusts = GustByName(params.Get("gusts"), set.tuning.gusts);
    p.cold_stops = flag("cold_stops", true);
    p.chapter_prices = flag("chapter_prices", true);
    // Each survivor needs a distance of its own, so with 24 distances survivors = 25 is refused.
    const int32_t spots = static_cast<int32_t>(set.tuning.survivors.distances.size());
    const Field survivors = params.Get("survivors");
    p.survivors = survivors.IsNil() ? 12 : survivors.IntRange(1, spots);
    const Field beds = params.Get("beds");
    p.beds = beds.IsNil() ? 2 : beds.IntRange(1, 8);
    p.infinite = flag("infinite", false);
    // An infinite valley must give both numbers, since a missing one fails as "expected a number,
    // got nil". Any other chapter may give neither.
    if (p.infinite) {
        p.grow_until = params.Get("grow_until").NumberRange(1, 1000);
        p.grow_after = params.Get("grow_after").NumberRange(0, 1);
    } else if (!params.Get("grow_until").IsNil() || !params.Get("grow_after").IsNil()) {
        params.Get("grow_until").Fail("only an infinite valley's winter slows (params.infinite)");
    }
    return p;
}

// Needs the tuning and the storm mods to be read already. The lists it fills hold scripts in the
// order their hooks will run, and RulesFor adds deep winter and the storm scripts behind them.
void ReadRulesScript(Tables& set) {
    lua_State* L = set.lua.lua_state();
    // The run object is made of this table once the simulation first calls a hook of the set.
    lua_newtable(L);
    // One empty table for the whole set: every Rules built from the set gets this same reference.
    set.runTable = luaL_ref(L, LUA_REGISTRYINDEX);

    const RulesScript base = CheckRulesFields(set, "base", false);
    for (int32_t c = 0; c < 10; ++c) {
        const std::string key = kChapterKeys[c];
        // Params and uses are read before the chapter's hooks are checked, so a script with
        // mistakes in both reports the params first.
        const Field script = LoadModule(set, "rules." + key);
        const Field params = script.Get("params");
        if (params.IsNil())
            params.Fail("expected the chapter's params (trees, burn, cold, regrow and its mechanics' flags)");
        set.tuning.chapter_params[static_cast<size_t>(c)] = ReadChapterParams(params, set);
        std::vector<RulesScript>& list = set.rulesScripts[static_cast<size_t>(c)];
        list.clear();
        // A copy of the name and reference, so all ten lists share one registered base table.
        list.push_back(base);
        const Field uses = script.Get("uses");
        if (!uses.IsNil()) {
            const uint64_t n = uses.List(0, kNoUpperBound);
            for (uint64_t i = 1; i <= n; ++i) {
                const Field entry = uses.At(static_cast<int64_t>(i));
                const std::string name = entry.String();
                if (name == key || name == "base")
                    entry.Fail("a chapter's rules use other scripts (rules/base.lua is every run's already)");
                // Checked as a plain script, so a used script can't have params or uses itself and
                // the lists never nest. For avalanche the result is base, slides, avalanche.
                list.push_back(CheckRulesFields(set, name, false));
            }
        }
        // Goes last so that the chapter's answer to a question hook replaces those of base and the
        // used scripts.
        list.push_back(CheckRulesFields(set, key, true));
    }
    set.deepWinterScript = CheckRulesFields(set, "deep_winter", false);
    set.modScripts.clear();
    // Mods without rules still get an empty slot, because RulesFor uses a mod's number as the
    // index into this list.
    for (const StormMod& mod : set.storms.mods)
        set.modScripts.push_back(mod.rules ? CheckRulesFields(set, mod.rules, false) : RulesScript{});
}

// Has to run after ReadRulesScript, which sets the survivor counts that the names are compared
// with.
void EndlessNames(Tables& set) {
    const Field chapters = LoadModule(set, "chapters").Get("chapters");
    std::vector<std::pair<std::string, std::string>> seen;  // name, chapter
    for (int32_t c = 0; c < 9; ++c) {
        const Field chapter = chapters.At(c + 1);
        const Field names = chapter.Get("survivors");
        const int32_t want = set.tuning.chapter_params[static_cast<size_t>(c)].survivors;
        const uint64_t got = names.List(0, kNoUpperBound);
        if (got != static_cast<uint64_t>(want))
            names.Fail("expected " + std::to_string(want) + " names (rules/" + kChapterKeys[c] + ".lua places " +
                       std::to_string(want) + " survivors), got " + std::to_string(got));
        const std::string chapterName = chapter.Get("name").String();
        for (uint64_t i = 1; i <= got; ++i) {
            const Field entry = names.At(static_cast<int64_t>(i));
            const std::string name = entry.String();
            // The list also holds the names already read from this chapter, so a repeat within one
            // chapter is refused as well.
            for (const auto& [other, where] : seen)
                if (other == name)
                    entry.Fail("\"" + name + "\" is already a survivor in " + where + " (every name is used once)");
            seen.emplace_back(name, chapterName);
        }
    }
    // Endless has no names of its own and draws on all those collected above, so their number is
    // its limit.
    const int32_t endless = set.tuning.chapter_params[9].survivors;
    if (endless > static_cast<int32_t>(seen.size()))
        throw Error("rules/endless.lua: params.survivors: endless's survivors are the chapters' names, so it places "
                    "at most " +
                    std::to_string(seen.size()));
}

// Gathers the scripts, the cache key and the label side by side, then builds the hook lists only
// if the key is new. Whatever changes the choice of scripts must also go into the key, or two
// different runs would share one Rules.
Rules& RulesFor(const RunConfig& config) {
    // Must come before back(), which needs at least one set in the list.
    EnsureScripts();
    Tables& set = *ScriptSets().back();
    // Endless wins over the chapter number, and other values are clamped to the story chapters: -1
    // gives 0 and 12 gives 8.
    const int32_t index = config.endless ? 9 : config.chapter < 0 ? 0 : config.chapter > 8 ? 8 : config.chapter;
    std::vector<const RulesScript*> scripts;
    for (const RulesScript& s : set.rulesScripts[static_cast<size_t>(index)]) scripts.push_back(&s);
    std::string key = std::to_string(index);
    std::string label = kChapterKeys[index];
    if (config.deep) {
        // Stands behind the chapter's own script, so its question hooks win over the chapter's;
        // the storm scripts below win over both.
        scripts.push_back(&set.deepWinterScript);
        key += " deep";
        label += ", Deep Winter";
    }
    bool storm = false;
    const int32_t slots[3] = {config.hardship, config.boon_or_storm[0], config.boon_or_storm[1]};
    for (int32_t slot : slots) {
        // Skips -1, which means an empty slot, and any number past the last mod.
        if (slot < 0 || slot >= static_cast<int32_t>(set.modScripts.size())) continue;
        const RulesScript& s = set.modScripts[static_cast<size_t>(slot)];
        // A mod without rules adds nothing to the key, so the run shares the cached rules of one
        // without that mod.
        if (s.table == -2) continue;
        scripts.push_back(&s);
        key += " " + s.name;
        storm = true;
    }
    if (storm) label += ", storm";
    auto found = set.rulesCache.find(key);
    if (found != set.rulesCache.end()) return *found->second;

    auto rules = std::make_unique<Rules>();
    lua_State* L = set.lua.lua_state();
    rules->L = L;
    rules->runTable = set.runTable;
    rules->label = label;
    rules->setCount = static_cast<int32_t>(ScriptSets().size());
    rules->gusts = &set.tuning.gusts;
    rules->data = &set.data;
    rules->nights = &set.nights;
    rules->set = &set;
    for (const RulesScript* s : scripts) {
        for (int32_t h = 0; h < kHookCount; ++h) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, s->table);
            lua_pushstring(L, RulesHookNames[static_cast<size_t>(h)]);
            lua_rawget(L, -2);
            // Both exits leave the stack level: here the value and the table are popped together,
            // while below luaL_ref takes the function and one pop removes the table.
            if (lua_type(L, -1) != LUA_TFUNCTION) {
                lua_pop(L, 2);
                continue;
            }
            const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
            lua_pop(L, 1);
            std::vector<int>& list = rules->hooks[static_cast<size_t>(h)];
            // For a question the earlier references are released and only the newest stays. With
            // base, slides and avalanche all defining slide, avalanche's alone is kept; if all
            // three define night, the list holds three in that order.
            if (h >= kFirstQuestion) {
                for (int old : list) luaL_unref(L, LUA_REGISTRYINDEX, old);
                list.clear();
            }
            list.push_back(ref);
        }
    }
    // Taken before the pointer is moved into the cache; the object itself stays where it is, so
    // the reference remains valid.
    Rules& out = *rules;
    set.rulesCache.emplace(key, std::move(rules));
    return out;
}

}  // namespace Lua
}  // namespace Nivo
