// What the run asks its rules, the checks on the answers, and the boons the player takes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Nights.h"
#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Simulation/Hooks.h"

namespace Nivo {

namespace {

// The text of a Lua value in the rules' messages.
std::string DescribeValue(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return "nil";
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
        case LUA_TNUMBER: return Lua::NumberText(lua_tonumber(L, index));
        case LUA_TSTRING: return "\"" + std::string(lua_tostring(L, index)) + "\"";
        default: return std::string("a ") + luaL_typename(L, index);
    }
}

bool IsWhole(lua_State* L, int index, double lo, double hi) {
    if (lua_type(L, index) != LUA_TNUMBER) return false;
    const double v = lua_tonumber(L, index);
    return v == std::floor(v) && v >= lo && v <= hi;
}

bool IsFinite(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TNUMBER && std::isfinite(lua_tonumber(L, index));
}

// Asks the last hook of a kind inside its frame; the results sit from `base` to the top.
class Question {
public:
    Question(Sim& sim, int32_t hook, int results) : frame_(sim, hook, nullptr), L_(sim.rules->L), top_(lua_gettop(L_)) {
        try {
            sim.rules->CallHook(sim.rules->hooks[static_cast<size_t>(hook)].back(), hook, results);
        } catch (...) {
            lua_settop(L_, top_);
            throw;
        }
    }
    ~Question() { lua_settop(L_, top_); }
    int Base() const { return top_ + 1; }
    int Count() const { return lua_gettop(L_) - top_; }
    lua_State* L() const { return L_; }

private:
    HookFrame frame_;
    lua_State* L_;
    int top_;
};

UiArg ArgAt(lua_State* L, int index) {
    UiArg a;
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN:
            a.kind = 1;
            a.flag = lua_toboolean(L, index) != 0;
            break;
        case LUA_TNUMBER:
            a.kind = 2;
            a.number = lua_tonumber(L, index);
            break;
        case LUA_TSTRING:
            a.kind = 3;
            a.text = lua_tostring(L, index);
            break;
        default: break;
    }
    return a;
}

void ApplyMods(RunConfig& config, const std::vector<RunMod>& mods) {
    for (const RunMod& m : mods) {
        if (!m.field) continue;
        if (m.field->whole) {
            int32_t& v = config.*(m.field->whole);
            if (m.operation == 0) v = static_cast<int32_t>(std::trunc(m.value));
            if (m.operation == 1) v = static_cast<int32_t>(std::trunc(v * m.value));
            if (m.operation == 2) v += static_cast<int32_t>(std::trunc(m.value));
        } else {
            double& v = config.*(m.field->number);
            if (m.operation == 0) v = m.value;
            if (m.operation == 1) v *= m.value;
            if (m.operation == 2) v += m.value;
        }
    }
}

}  // namespace

void Sim::ThrowRulesError(int32_t hook, const std::string& message) const {
    throw Lua::Error("Hollowmere's rules (" + (rules ? rules->label : std::string("?")) + ", " + RulesHookName(hook) +
                     "): " + message);
}

bool Sim::AskLane(int32_t& lane) {
    if (!HasHooks(*this, RulesHook::slide)) return false;
    Question q(*this, RulesHook::slide, 1);
    lua_State* L = q.L();
    if (lua_isnil(L, q.Base())) {
        lane = -1;
        return true;
    }
    if (!IsWhole(L, q.Base(), 1, 5))
        ThrowRulesError(RulesHook::slide, "expected a lane from 1 to 5 or nil, got " + DescribeValue(L, q.Base()));
    lane = static_cast<int32_t>(lua_tonumber(L, q.Base())) - 1;
    return true;
}

bool Sim::AskNextSlide(double& seconds) {
    if (!HasHooks(*this, RulesHook::next_slide)) return false;
    Question q(*this, RulesHook::next_slide, 1);
    if (!IsFinite(q.L(), q.Base()))
        ThrowRulesError(RulesHook::next_slide,
                        "expected the seconds to the next slide, got " + DescribeValue(q.L(), q.Base()));
    seconds = lua_tonumber(q.L(), q.Base());
    return true;
}

bool Sim::AskStones(int32_t& stones) {
    if (!HasHooks(*this, RulesHook::erupt)) return false;
    Question q(*this, RulesHook::erupt, 1);
    lua_State* L = q.L();
    if (lua_isnil(L, q.Base())) {
        stones = 0;
        return true;
    }
    if (!IsWhole(L, q.Base(), 0, 100))
        ThrowRulesError(RulesHook::erupt, "expected how many stones (0-100) or nil, got " + DescribeValue(L, q.Base()));
    stones = static_cast<int32_t>(lua_tonumber(L, q.Base()));
    return true;
}

bool Sim::AskNextEruption(double& seconds) {
    if (!HasHooks(*this, RulesHook::next_eruption)) return false;
    Question q(*this, RulesHook::next_eruption, 1);
    if (!IsFinite(q.L(), q.Base()) || lua_tonumber(q.L(), q.Base()) < 0)
        ThrowRulesError(RulesHook::next_eruption,
                        "expected the seconds to the next eruption, got " + DescribeValue(q.L(), q.Base()));
    seconds = lua_tonumber(q.L(), q.Base());
    return true;
}

bool Sim::AskStoneSpot(double& x, double& y) {
    if (!HasHooks(*this, RulesHook::stone)) return false;
    Question q(*this, RulesHook::stone, 2);
    lua_State* L = q.L();
    if (!IsFinite(L, q.Base()) || !IsFinite(L, q.Base() + 1))
        ThrowRulesError(RulesHook::stone, "expected where the stone lands (x, y), got " + DescribeValue(L, q.Base()) +
                                              ", " + DescribeValue(L, q.Base() + 1));
    x = lua_tonumber(L, q.Base());
    y = lua_tonumber(L, q.Base() + 1);
    return true;
}

bool Sim::AskHooksBool(int32_t hook, bool& answer) {
    if (!HasHooks(*this, hook)) return false;
    Question q(*this, hook, 1);
    if (lua_type(q.L(), q.Base()) != LUA_TBOOLEAN)
        ThrowRulesError(hook, "expected true or false, got " + DescribeValue(q.L(), q.Base()));
    answer = lua_toboolean(q.L(), q.Base()) != 0;
    return true;
}

bool Sim::ChallengeOn() {
    bool on = false;
    AskHooksBool(RulesHook::challenge, on);
    return on;
}

bool Sim::AskGoalMet() {
    bool met = true;
    AskHooksBool(RulesHook::goal, met);
    return met;
}

bool Sim::AskObjectiveKey(std::string& key, std::vector<UiArg>& args) {
    if (!HasHooks(*this, RulesHook::objective)) return false;
    Question q(*this, RulesHook::objective, LUA_MULTRET);
    lua_State* L = q.L();
    key.clear();
    args.clear();
    if (q.Count() == 0 || lua_isnil(L, q.Base())) return true;
    if (lua_type(L, q.Base()) != LUA_TSTRING)
        ThrowRulesError(RulesHook::objective,
                        "expected a key of ui/texts.lua's objective, got " + DescribeValue(L, q.Base()));
    key = lua_tostring(L, q.Base());
    for (int i = 1; i < q.Count(); ++i) args.push_back(ArgAt(L, q.Base() + i));
    return true;
}

bool Sim::AskOffer(int32_t& survivor, int32_t& tool) {
    if (!HasHooks(*this, RulesHook::offer)) return false;
    Question q(*this, RulesHook::offer, 2);
    lua_State* L = q.L();
    const int32_t n = static_cast<int32_t>(survivors.size());
    survivor = -1;
    tool = 0;
    if (!lua_isnil(L, q.Base())) {
        if (!IsWhole(L, q.Base(), 1, n))
            ThrowRulesError(RulesHook::offer, "expected a survivor's number (1-" + std::to_string(n) +
                                                  ") or nil first, got " + DescribeValue(L, q.Base()));
        survivor = static_cast<int32_t>(lua_tonumber(L, q.Base())) - 1;
    }
    if (!lua_isnil(L, q.Base() + 1)) {
        const char* t = lua_type(L, q.Base() + 1) == LUA_TSTRING ? lua_tostring(L, q.Base() + 1) : "";
        tool = std::strcmp(t, "axes") == 0 ? 1 : std::strcmp(t, "coats") == 0 ? 2 : std::strcmp(t, "sledges") == 0 ? 4 : 0;
        if (!tool)
            ThrowRulesError(RulesHook::offer, "expected a tool (axes, coats, sledges) or nil second, got " +
                                                  DescribeValue(L, q.Base() + 1));
    }
    return true;
}

bool Sim::AskChips(int32_t& icon, bool& done, std::string& key, std::vector<UiArg>& args) {
    if (!HasHooks(*this, RulesHook::chip)) return false;
    Question q(*this, RulesHook::chip, LUA_MULTRET);
    lua_State* L = q.L();
    key.clear();
    args.clear();
    if (q.Count() == 0 || lua_isnil(L, q.Base())) return false;
    icon = -1;
    if (lua_type(L, q.Base()) == LUA_TSTRING)
        for (size_t k = 0; k < BuildKindNames.size(); ++k)
            if (std::strcmp(lua_tostring(L, q.Base()), BuildKindNames[k]) == 0) icon = static_cast<int32_t>(k);
    if (icon < 0)
        ThrowRulesError(RulesHook::chip, "expected the chip's icon (a kind: torch, road, beacon...) first, got " +
                                             DescribeValue(L, q.Base()));
    if (lua_type(L, q.Base() + 1) != LUA_TBOOLEAN)
        ThrowRulesError(RulesHook::chip, "expected whether it is done (true or false) second, got " +
                                             DescribeValue(L, q.Base() + 1));
    done = lua_toboolean(L, q.Base() + 1) != 0;
    if (lua_type(L, q.Base() + 2) != LUA_TSTRING)
        ThrowRulesError(RulesHook::chip,
                        "expected a key of ui/texts.lua's chip third, got " + DescribeValue(L, q.Base() + 2));
    key = lua_tostring(L, q.Base() + 2);
    for (int i = 3; i < q.Count(); ++i) args.push_back(ArgAt(L, q.Base() + i));
    return true;
}

double Sim::CheckEruptions() {
    double seconds = 0;
    if (!AskNextEruption(seconds))
        ThrowRulesError(RulesHook::next_eruption,
                        "the volcano is on but no rules script says when it next erupts (use rules/eruptions.lua)");
    return seconds;
}

void Sim::ChooseBoon(int32_t slot) {
    if (!boon_pending) return;
    boon_pending = false;
    slot = std::clamp(slot, 0, 2);
    const int32_t boon = boon_offer[static_cast<size_t>(slot)];
    boon_offer = {-1, -1, -1};
    if (boon < 0) return;
    boons_taken.push_back(boon);
    ApplyModifiers();
    RunBoonHooks(boon);
}

void Sim::ApplyModifiers() {
    const NightData* nights = rules ? rules->nights : nullptr;
    RunConfig next = base_config;
    next.second_int |= config.second_int;  // tools given during the run stay
    if (nights) {
        for (int32_t b : boons_taken) {
            if (b < 0 || static_cast<size_t>(b) >= nights->boons.size()) continue;
            const Boon& boon = nights->boons[static_cast<size_t>(b)];
            ApplyMods(next, boon.effect);
            if (next.tool >= 0 && next.tool < 5) ApplyMods(next, boon.tools[static_cast<size_t>(next.tool)]);
        }
        if (hardship >= 0 && static_cast<size_t>(hardship) < nights->hardships.size())
            ApplyMods(next, nights->hardships[static_cast<size_t>(hardship)].effect);
    }
    if (next.carry_extra != config.carry_extra) player.cap2 = std::max(1, player.cap2 + next.carry_extra - config.carry_extra);
    const bool costs = next.cost_mul != config.cost_mul;
    config = next;
    if (!costs) return;
    const Tuning& t = LiveTuning();
    for (Outline& o : outlines) {
        const PadSpec* pad = PadAt(o.pad);
        if (!pad) continue;
        int32_t cost = pad->cost;
        if (params.chapter_prices)
            cost = static_cast<int32_t>(std::round(pad->cost * t.camp_chapter_cost * config.cost_mul));
        else if (config.cost_mul != 1.0)
            cost = std::max(1, static_cast<int32_t>(std::round(pad->cost * config.cost_mul)));
        if (o.given > 0) cost = std::max(cost, o.given + 1);
        o.cost = cost;
    }
}

void Sim::RunBoonHooks(int32_t boon) {
    if (!HasHooks(*this, RulesHook::boon)) return;
    const NightData* nights = rules->nights;
    const char* id = nights && boon >= 0 && static_cast<size_t>(boon) < nights->boons.size()
                         ? nights->boons[static_cast<size_t>(boon)].id
                         : "";
    HookFrame frame(*this, RulesHook::boon, nullptr);
    for (int ref : rules->hooks[RulesHook::boon]) rules->CallBoon(ref, id);
}

int32_t Sim::RarestOffer() const {
    const NightData* nights = rules ? rules->nights : nullptr;
    int32_t best = 0, bestRarity = -1;
    for (int32_t slot = 0; slot < 3; ++slot) {
        const int32_t b = boon_offer[static_cast<size_t>(slot)];
        if (!nights || b < 0 || static_cast<size_t>(b) >= nights->boons.size()) continue;
        const int32_t rarity = nights->boons[static_cast<size_t>(b)].rarity;
        if (rarity > bestRarity) {
            best = slot;
            bestRarity = rarity;
        }
    }
    return best;
}

}  // namespace Nivo
