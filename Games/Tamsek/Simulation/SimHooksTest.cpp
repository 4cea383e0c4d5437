// The customer rules hooks, from rules files on disk: results used, results refused, failures.
#include <gtest/gtest.h>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Tamsek/Data/DataTestSupport.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace Tamsek {
namespace {

using Testing::FixtureGame;
using Testing::Shipped;

// The lab shift with the given rules file as its only rules.
DataSet WithRules(const std::string& source) {
    // The fixture folder is a local and goes away on return, while the rule set loaded from it
    // lives on inside the returned data set.
    FixtureGame game;
    game.Write("rules/test.lua", source);
    DataSet d = Shipped("lab");
    // This replaces the rule set that the shipped data brought along, so a hook missing from the
    // given source falls to the built-in rule and not to the shipped script.
    d.ruleSet = LoadRuleSet(Vorn::Scripts::ScriptFolder{game.spec.dir, "", ""});
    return d;
}

// The Sim keeps pointing at d, so d must outlive it. Sims started with the same default seed draw
// the same customer numbers, which lets a test compare two of them.
std::unique_ptr<Sim> Start(const DataSet& d, uint64_t seed = 3) {
    auto sim = MakeSim();
    sim->StartShift(d, 1, {}, seed, nullptr);
    return sim;
}

// A Sim that owns the data set it plays (the Sim only points at its data).
struct Played {
    // Order matters here. Members are built top to bottom, so owned exists before the Sim starts
    // on it, and destroyed bottom to top, so the Sim goes first. The heap allocation keeps the
    // data at one address, so the Sim's pointer and the reference stay good when a Played is
    // moved.
    std::unique_ptr<DataSet> owned;
    std::unique_ptr<Sim> sim;
    const DataSet& data;
    explicit Played(DataSet&& d) : owned(std::make_unique<DataSet>(std::move(d))), sim(Start(*owned)), data(*owned) {}
    Sim* operator->() { return sim.get(); }
};
// A temporary data set picks this overload and is kept alive. A named one binds to the overload
// above and stays with the caller.
Played Start(DataSet&& d) { return Played(std::move(d)); }

// Order matters: the same lines in another sequence count as different.
bool SameLines(const std::vector<OrderLine>& a, const std::vector<OrderLine>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].recipe != b[i].recipe || a[i].size != b[i].size || a[i].mods != b[i].mods ||
            a[i].packaged != b[i].packaged)
            return false;
    return true;
}

TEST(SimHooks, UnusableOrdersFallBackToTheBuiltInOrder) {
    // With no rule set at all, this Sim gives the built-in order that each refused result below
    // must reproduce.
    DataSet plain = Shipped("lab");
    plain.ruleSet.reset();
    auto reference = Start(plain);
    reference->AdmitCustomer(0);
    const std::vector<OrderLine> builtIn = reference->customers.back().lines;
    ASSERT_FALSE(builtIn.empty());

    // The refusals cover an empty list, a negative recipe, a fraction, infinity, a number beyond
    // 32 bits, entries or lists that are not tables, and a recipe index past the end.
    const char* results[] = {"{ lines = {} }", "{ lines = { { recipe = -1 } } }", "{ lines = { { recipe = 1.5 } } }",
                             "{ lines = { { recipe = 1, size = math.huge } } }",
                             "{ lines = { { recipe = 2^40 } } }", "{ lines = { 5 } }", "{ lines = 3 }", "7",
                             "{ lines = { { recipe = 99 } } }"};
    for (const char* r : results) {
        auto sim = Start(WithRules(std::string("return { on_admit = function(ctx, a) return ") + r + " end }"));
        sim->AdmitCustomer(0);
        EXPECT_TRUE(SameLines(sim->customers.back().lines, builtIn)) << r;
        // Equal generator states show that a refused result costs no extra draw. Otherwise each
        // later customer would differ from a run without rules.
        EXPECT_EQ(sim->customerRng, reference->customerRng) << r;
        // A refused result is not a script failure, so nothing is recorded as an error.
        EXPECT_TRUE(sim->scriptError.empty()) << r;
    }

    // The first line sets each field. The second gives only a recipe, to show what the omitted
    // fields become.
    auto used = Start(WithRules(
        "return { on_admit = function(ctx, a) return { lines = { { recipe = 1, size = 4, mods = 2, packaged = true },"
        " { recipe = 0 } } } end }"));
    used->AdmitCustomer(0);
    const auto& lines = used->customers.back().lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].recipe, 1);
    // Any size other than zero is stored as 1, so the 4 from the script becomes 1.
    EXPECT_EQ(lines[0].size, 1);
    EXPECT_EQ(lines[0].mods, 2);
    EXPECT_EQ(lines[0].packaged, 1);
    EXPECT_EQ(lines[1].size, 0);
    EXPECT_EQ(lines[1].packaged, 0);
}

TEST(SimHooks, PickCustomerResults) {
    const ShiftWave& wave = Shipped("lab").shift.waves.at(0);
    const int32_t types = static_cast<int32_t>(Shipped("lab").customers.size());
    // A whole number out of range is moved to the nearest type, so 99 gives the last and -3 gives
    // 0. Anything else gives -1, which means no choice, and that includes the string "2", which
    // Lua itself would convert in arithmetic.
    const std::pair<const char*, int32_t> cases[] = {
        {"99", types - 1}, {"-3", 0}, {"1", 1}, {"\"2\"", -1}, {"1.5", -1}, {"math.huge", -1}, {"0/0", -1}, {"nil", -1}};
    for (auto [r, want] : cases) {
        auto sim = Start(WithRules(std::string("return { pick_customer = function(ctx, a) return ") + r + " end }"));
        EXPECT_EQ(sim->PickCustomer(wave), want) << r;
    }
    // The weights reach the hook in wave order.
    auto sim = Start(WithRules(
        "return { pick_customer = function(ctx, a) return a.weights[1].kind + 10 * #a.weights end }"));
    // One number carries two facts: the first kind and ten times the entry count. First kind 2
    // with three entries makes 32. PickCustomer limits the answer to the last type, so the
    // expected value has the same limit.
    EXPECT_EQ(sim->PickCustomer(wave), std::min(types - 1, wave.customerWeights[0].first + 10 * static_cast<int32_t>(wave.customerWeights.size())));
}

TEST(SimHooks, WalkoutHearts) {
    // Zero is a real answer and costs nothing. A table without a whole number costs one heart, and
    // so does a result that is no table. A positive number gives no gain.
    const std::pair<const char*, int32_t> cases[] = {{"{ hearts = 0 }", 0}, {"{ hearts = -2 }", -2},
                                                     {"{ hearts = 0.5 }", -1}, {"{}", -1}, {"5", -1},
                                                     {"{ hearts = 3 }", 0}};
    for (auto [r, change] : cases) {
        auto sim = Start(WithRules(std::string("return { on_walkout = function(ctx, a) return ") + r + " end }"));
        const int32_t hearts = sim->hearts;
        sim->AdmitCustomer(0);
        // The combo starts above zero so that the reset checked below can be seen.
        sim->combo = 3;
        sim->Walkout(sim->customers.back());
        EXPECT_EQ(sim->hearts, hearts + change) << r;
        EXPECT_EQ(sim->walkouts, 1);
        EXPECT_EQ(sim->combo, 0);
    }
    // The shipped service rules cost one heart.
    auto shipped = Start(Shipped("lab"));
    // Without this check the test could pass on the built-in rule, which also costs one heart.
    ASSERT_TRUE(shipped->data->ruleSet && shipped->data->ruleSet->Has(Hook::OnWalkout));
    const int32_t hearts = shipped->hearts;
    shipped->AdmitCustomer(0);
    shipped->Walkout(shipped->customers.back());
    EXPECT_EQ(shipped->hearts, hearts - 1);
}

TEST(SimHooks, ServeResults) {
    // A want of -1 marks a refused result. Both numbers must be whole and not negative, so a bad
    // base discards a good tip as well: the second case must not pay 2.
    const std::pair<const char*, int32_t> cases[] = {{"{ base = 7, tip = 2 }", 9}, {"{ base = -1, tip = 2 }", -1},
                                                     {"{ base = 3 }", -1}, {"{ base = 1.5, tip = 0 }", -1}};
    for (auto [r, want] : cases) {
        auto sim = Start(WithRules(std::string("return { on_serve = function(ctx, a) return ") + r + " end }"));
        sim->AdmitCustomer(0);
        Customer& c = sim->customers.back();
        c.patienceDeadline = sim->tick;  // no tip from the built-in rule
        sim->FinishOrder(c);
        if (want >= 0) {
            EXPECT_EQ(sim->revenue, want) << r;
        } else {
            int32_t sum = 0;
            for (const OrderLine& l : c.lines) sum += l.size ? sim->data->recipes[l.recipe].priceLarge : sim->data->recipes[l.recipe].price;
            EXPECT_GE(sim->revenue, sum) << r;  // the built-in price (box charges may add)
        }
    }
}

// A loop, or a backtracking pattern inside the C matcher.
TEST(SimHooks, RunawayHookStopsAtItsBudgetAndIsLogged) {
    // The second body spends its time inside a single string.find call. The subject holds no b, so
    // the thirty starred parts keep trying new ways to split the 5000 letters, while Lua executes
    // no instructions of its own.
    for (const char* body : {"while true do end", "string.find(('a'):rep(5000), ('a*'):rep(30) .. 'b')"}) {
        SCOPED_TRACE(body);
        auto sim = Start(WithRules(std::string("return { on_admit = function(ctx, a) ") + body + " end }"));
        // Capture has to begin before the hook runs, because the failure is written to stderr
        // during admission.
        testing::internal::CaptureStderr();
        sim->AdmitCustomer(0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Tamsek rules on_admit: "), std::string::npos) << err;
        EXPECT_NE(err.find(Vorn::Scripts::kBudgetMessage), std::string::npos) << err;
        EXPECT_NE(sim->scriptError.find(Vorn::Scripts::kBudgetMessage), std::string::npos);
        // The customer still gets an order, so a runaway script does not leave an empty ticket.
        EXPECT_FALSE(sim->customers.back().lines.empty());
    }
}

TEST(SimHooks, ContextCallbacksAndExpiry) {
    // The script leaves two things behind on purpose: seen is a global so that the test can read
    // it afterwards, and kept holds the first call's context for on_serve to misuse.
    auto sim = Start(WithRules(R"(
      local kept
      return {
        on_admit = function(ctx, a)
          kept = ctx
          local r = ctx.recipes()
          local koshary = 1
          local mods = ctx.recipe_mods(koshary)
          seen = { n = #r, first = r[1], price = ctx.recipe_price(koshary, 0), large = ctx.recipe_price(koshary, 1),
                   bad = ctx.recipe_price(99, 0), mods = #mods, bit = ctx.mod_bit(mods[2]), nobit = ctx.mod_bit(99),
                   big = ctx.recipe_large(koshary), requests = ctx.requests(), up = ctx.has_upgrade("first_bite"),
                   unknown = ctx.has_upgrade("nope"), r1 = ctx.rand(1), r = ctx.rand(5), f = ctx.randf(),
                   items = a.max_items, packaged = a.packaged }
          return { lines = { { recipe = r[1] } } }
        end,
        on_serve = function(ctx, a)
          return { base = kept.rand(3), tip = 0 }
        end,
      })"));
    // The generator state is saved before admission so that the hook's draws can be replayed from
    // it.
    const uint64_t before = sim->customerRng;
    sim->AdmitCustomer(0);
    sol::table seen = sim.data.ruleSet->lua.globals().get<sol::table>("seen");
    const DataSet& d = sim.data;
    EXPECT_EQ(seen.get<int>("n"), static_cast<int>(d.shift.recipes.size()));
    EXPECT_EQ(seen.get<int>("first"), d.shift.recipes[0]);
    EXPECT_EQ(seen.get<int>("price"), d.recipes[1].price);
    EXPECT_EQ(seen.get<int>("large"), d.recipes[1].priceLarge);
    EXPECT_EQ(seen.get<int>("bad"), 0);
    EXPECT_EQ(seen.get<int>("mods"), static_cast<int>(d.recipes[1].mods.size()));
    // Lua lists start at 1, so mods[2] in the script is mods[1] here.
    EXPECT_EQ(seen.get<int>("bit"), 1 << d.modifiers[d.recipes[1].mods[1]].bit);
    EXPECT_EQ(seen.get<int>("nobit"), 0);
    EXPECT_FALSE(seen.get<bool>("big"));
    EXPECT_TRUE(seen.get<bool>("requests"));
    EXPECT_FALSE(seen.get<bool>("up"));
    EXPECT_FALSE(seen.get<bool>("unknown"));
    // With only one possible result, rand returns 0 without drawing, so it is absent from the
    // replay below.
    EXPECT_EQ(seen.get<int>("r1"), 0);
    EXPECT_EQ(seen.get<int>("items"), std::max(1, std::min(sim->profile.maxItems, d.customers[0].maxItems)));
    // rand(5) and randf() each drew once from the customer stream.
    uint64_t expect = before;
    // The replay must follow the order in the script's table, rand(5) before randf(), since both
    // take from one stream.
    const uint64_t r = NextRandom(expect) % 5;
    const float f = NextRandomFloat(expect);
    EXPECT_EQ(seen.get<int>("r"), static_cast<int>(r));
    EXPECT_FLOAT_EQ(static_cast<float>(seen.get<double>("f")), f);
    EXPECT_EQ(sim->customerRng, expect);

    // A kept callback has expired by the next call: that call fails and the built-in payment holds.
    testing::internal::CaptureStderr();
    // Serving calls kept.rand, whose lease belonged to the admission call.
    Customer& c = sim->customers.back();
    sim->FinishOrder(c);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Tamsek rules on_serve: "), std::string::npos);
    EXPECT_NE(sim->scriptError.find(Vorn::Scripts::kExpiredMessage), std::string::npos) << sim->scriptError;
    // The order was the first recipe of the shift, so the built-in payment is at least its price.
    EXPECT_GE(sim->revenue, d.recipes[d.shift.recipes[0]].price);
}

}  // namespace
}  // namespace Tamsek
