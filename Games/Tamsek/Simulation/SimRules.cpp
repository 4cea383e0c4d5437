// The Lua side of the customer rules: the context table handed to the rules hooks and the
// reading of what they return. A hook that is absent, fails or returns something unusable leaves
// the built-in rule in charge.
#include <cmath>
#include <limits>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

namespace {
using Vorn::Scripts::Guarded;
using LeasePtr = std::shared_ptr<Vorn::Scripts::Lease>;

// Each context function goes through here. The lambdas hold a bare Sim pointer, and a script can
// keep the context after its hook ends; the lease makes such a late call fail before it reaches
// the lambda.
template <class F>
void Bind(sol::table& ctx, const char* name, const LeasePtr& lease, F fn) {
    ctx.set_function(name, Guarded<F>::Wrap(lease, std::move(fn)));
}

// A whole number is finite, integral and within 32 bits.
bool Whole(const sol::object& value, int32_t& out) {
    // The type must really be a number, so the string "2" is refused and not converted.
    if (value.get_type() != sol::type::number) return false;
    const double v = value.as<double>();
    // Infinity and NaN have to go before the cast below, which is undefined for values outside the
    // target range. The output is written only on success.
    if (!std::isfinite(v) || std::floor(v) != v) return false;
    if (v < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        v > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool IsTableValue(const sol::object& v) { return v.valid() && v.get_type() == sol::type::table; }
}  // namespace

// A new table is built for each hook call. Recipe and modifier indices count from 0 as in the
// data, while the lists handed out are Lua lists from 1. Indices come from a script, so each
// function checks them and answers 0, false or an empty list when they are out of range.
sol::table MakeRuleCtx(Sim& sim, sol::state_view lua, const LeasePtr& lease) {
    sol::table ctx = lua.create_table();
    Sim* s = &sim;
    lua_State* L = lua.lua_state();
    Bind(ctx, "rand", lease, [s](int32_t n) -> int32_t {
        // No draw happens here, so rand(0) or rand(1) leaves the stream where it was. Other draws
        // advance the Sim's own customer stream, which makes a scripted shift repeat for the same
        // seed.
        if (n <= 1) return 0;
        return static_cast<int32_t>(NextRandom(s->customerRng) % static_cast<uint64_t>(n));
    });
    Bind(ctx, "randf", lease, [s]() -> double { return NextRandomFloat(s->customerRng); });
    Bind(ctx, "requests", lease, [s]() -> bool { return s->data->shift.requests; });
    Bind(ctx, "has_upgrade", lease, [s](std::string id) -> bool { return s->HasUpgrade(id); });
    Bind(ctx, "recipes", lease, [s, L]() -> sol::table {
        // The script gets a copy, so changing the table does not alter the shift.
        sol::table t = sol::state_view(L).create_table(static_cast<int>(s->data->shift.recipes.size()), 0);
        int i = 1;
        for (int32_t r : s->data->shift.recipes) t[i++] = r;
        return t;
    });
    Bind(ctx, "recipe_large", lease, [s](int32_t r) -> bool {
        // A recipe has a large form when its list of needs for that size is not empty.
        return r >= 0 && static_cast<size_t>(r) < s->data->recipes.size() && !s->data->recipes[r].needLarge.empty();
    });
    Bind(ctx, "recipe_price", lease, [s](int32_t r, int32_t size) -> int32_t {
        if (r < 0 || static_cast<size_t>(r) >= s->data->recipes.size()) return 0;
        // Only size 1 means large; other numbers give the normal price.
        return size == 1 ? s->data->recipes[r].priceLarge : s->data->recipes[r].price;
    });
    Bind(ctx, "recipe_mods", lease, [s, L](int32_t r) -> sol::table {
        sol::table t = sol::state_view(L).create_table();
        if (r >= 0 && static_cast<size_t>(r) < s->data->recipes.size()) {
            int i = 1;
            for (int32_t m : s->data->recipes[r].mods) t[i++] = m;
        }
        return t;
    });
    Bind(ctx, "mod_bit", lease, [s](int32_t m) -> double {
        if (m < 0 || static_cast<size_t>(m) >= s->data->modifiers.size()) return 0;
        // The mask keeps the shift below 32, where it is defined. The result is a double because
        // bit 31 gives 2147483648, which a signed 32-bit integer cannot hold.
        return static_cast<double>(1u << (static_cast<uint32_t>(s->data->modifiers[m].bit) & 31));
    });
    return ctx;
}

namespace {
// Runs one rules hook with the context and an argument table; reports a failure. `read` sees the
// result while the budget still runs and returns whether it was usable.
bool RunRuleHook(Sim& sim, Hook hook, const std::function<void(sol::table&)>& args,
                 const std::function<bool(const sol::object&)>& read) {
    // No data, no rule set or no such hook is the normal case for a built-in rule, so it returns
    // without a report.
    if (!sim.data || !sim.data->ruleSet) return false;
    RuleSet& rules = *sim.data->ruleSet;
    if (!rules.Has(hook)) return false;
    bool usable = false;
    HookResult r = rules.CallHook(
        hook, true,
        [&](lua_State* L, const LeasePtr& lease) {
            sol::state_view lua(L);
            sol::table ctx = MakeRuleCtx(sim, lua, lease);
            sol::table a = lua.create_table();
            args(a);
            // The push order fixes the script's signature, function(ctx, a), and the 2 is the
            // number of arguments pushed.
            ctx.push();
            a.push();
            return 2;
        },
        [&](const sol::object& value) { usable = read(value); });
    if (!r.called) return false;
    // A failed call is recorded and logged, and it overrides whatever read decided. A result that
    // was merely refused returns false in silence.
    if (!r.ok) {
        sim.scriptError = r.error;
        ReportHookError(hook, r.error);
        return false;
    }
    return usable;
}
}  // namespace

// The order is taken whole or not at all: one bad line refuses the rest. The lines are collected
// in a local list, so out keeps its old content unless all of them pass.
bool Sim::OnAdmit(const Customer& c, std::vector<OrderLine>& out) {
    const CustomerDef& type = data->customers[c.kind];
    return RunRuleHook(
        *this, Hook::OnAdmit,
        [&](sol::table& a) {
            // The tighter of the two limits applies, but never less than one item.
            a["max_items"] = std::max(1, std::min(profile.maxItems, type.maxItems));
            a["mod_chance"] = static_cast<double>(type.modChance);
            a["packaged"] = type.packaged;
        },
        [&](const sol::object& value) {
            if (!IsTableValue(value)) return false;
            sol::object lines = sol::table(value).get<sol::object>("lines");
            if (!IsTableValue(lines)) return false;
            sol::table list(lines);
            const size_t n = list.size();
            if (n == 0) return false;
            std::vector<OrderLine> read;
            // Lua lists count from 1. A hole in the list reads as nil, which is not a table, and
            // refuses the order.
            for (size_t i = 1; i <= n; ++i) {
                sol::object e = list.get<sol::object>(static_cast<lua_Integer>(i));
                if (!IsTableValue(e)) return false;
                sol::table t(e);
                OrderLine line;
                if (!Whole(t.get<sol::object>("recipe"), line.recipe)) return false;
                // The value later indexes the recipes, so it is checked here and not clamped: a
                // wrong recipe must not quietly become another dish.
                if (line.recipe < 0 || static_cast<size_t>(line.recipe) >= data->recipes.size()) return false;
                sol::object size = t.get<sol::object>("size");
                // A missing size keeps the default, but a size that is present and not whole
                // refuses the order.
                if (size.valid() && size.get_type() != sol::type::nil) {
                    int32_t v = 0;
                    if (!Whole(size, v)) return false;
                    line.size = v != 0 ? 1 : 0;
                }
                sol::object mods = t.get<sol::object>("mods");
                if (mods.valid() && mods.get_type() != sol::type::nil && !Whole(mods, line.mods)) return false;
                sol::object packaged = t.get<sol::object>("packaged");
                // More lenient than the fields above: only the boolean true sets it, and another
                // type, such as 1, reads as not packaged without refusing the line.
                line.packaged = packaged.get_type() == sol::type::boolean && packaged.as<bool>() ? 1 : 0;
                read.push_back(line);
            }
            out = std::move(read);
            return true;
        });
}

// Both amounts are needed. They are assigned only after each has passed, so the caller's values
// survive a refusal.
bool Sim::OnServe(const Customer& c, int32_t& base, int32_t& tip) {
    const CustomerDef& type = data->customers[c.kind];
    return RunRuleHook(
        *this, Hook::OnServe,
        [&](sol::table& a) {
            sol::table lines = sol::state_view(a.lua_state()).create_table();
            int i = 1;
            for (const OrderLine& l : c.lines) {
                sol::table t = sol::state_view(a.lua_state()).create_table();
                t["recipe"] = l.recipe;
                t["size"] = l.size;
                t["packaged"] = l.packaged != 0;
                lines[i++] = t;
            }
            a["lines"] = lines;
            // The share of patience left: a deadline of 900 at tick 600 with 1200 ticks in total
            // gives 0.25. Past the deadline it is 0, and with no patience at all the division is
            // skipped.
            double frac = 0;
            if (c.patienceTicks > 0)
                frac = std::clamp(static_cast<double>(c.patienceDeadline - tick) / static_cast<double>(c.patienceTicks), 0.0, 1.0);
            a["patience_frac"] = frac;
            a["combo"] = combo;
            sol::table customer = sol::state_view(a.lua_state()).create_table();
            customer["payout"] = static_cast<double>(type.payout);
            customer["tip"] = static_cast<double>(type.tip);
            a["customer"] = customer;
        },
        [&](const sol::object& value) {
            if (!IsTableValue(value)) return false;
            sol::table t(value);
            int32_t b = 0, p = 0;
            if (!Whole(t.get<sol::object>("base"), b) || !Whole(t.get<sol::object>("tip"), p)) return false;
            if (b < 0 || p < 0) return false;
            base = b;
            tip = p;
            return true;
        });
}

bool Sim::OnWalkout(const Customer& c, int32_t& change) {
    return RunRuleHook(
        *this, Hook::OnWalkout,
        [&](sol::table& a) {
            // Note the difference from OnServe: here customer is the type's index and lines is a
            // count, while there they are a table and a list.
            a["customer"] = c.kind;
            a["lines"] = static_cast<int32_t>(c.lines.size());
        },
        [&](const sol::object& value) {
            if (!IsTableValue(value)) return false;
            int32_t h = 0;
            // A table counts as handled even without usable hearts, and then costs one. The number
            // is a signed change, so -2 takes two hearts.
            change = Whole(sol::table(value).get<sol::object>("hearts"), h) ? h : -1;
            return true;
        });
}

int32_t Sim::PickCustomer(const ShiftWave& wave) {
    int32_t kind = -1;
    const bool handled = RunRuleHook(
        *this, Hook::PickCustomer,
        [&](sol::table& a) {
            sol::table weights = sol::state_view(a.lua_state()).create_table();
            int i = 1;
            // Entries keep the wave's order, and kind is the index from 0 that the hook is
            // expected to return.
            for (const auto& [k, w] : wave.customerWeights) {
                sol::table t = sol::state_view(a.lua_state()).create_table();
                t["kind"] = k;
                t["weight"] = w;
                weights[i++] = t;
            }
            a["weights"] = weights;
        },
        [&](const sol::object& value) {
            int32_t v = 0;
            if (!Whole(value, v)) return false;
            const int32_t types = static_cast<int32_t>(data->customers.size());
            // Must come before the clamp, which is undefined when its upper limit is below its
            // lower one.
            if (types <= 0) return false;
            // Unlike a recipe, an out-of-range type is moved to the nearest valid one: with 4
            // types, 99 becomes 3 and -3 becomes 0.
            kind = std::clamp(v, 0, types - 1);
            return true;
        });
    // kind alone is not enough, because the reader may have set it in a call that then failed. -1
    // tells the caller that the rules made no choice.
    return handled ? kind : -1;
}

}  // namespace Tamsek
