#include "Games/Tamsek/Tests/Runner.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "Games/Tamsek/Capture/Capture.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace {

SuiteStep CheckOnly(const char* name, void (*suite)(Check)) {
    return {name, [suite](const SuiteInputs& in) { suite(in.check); }, false, false};
}

SuiteStep WithSpec(const char* name, void (*suite)(const Vorn::Games::GameSpec&, Check)) {
    return {name, [suite](const SuiteInputs& in) { suite(*in.spec, in.check); }, true, false};
}

SuiteStep WithSpecAndData(const char* name, void (*suite)(const Vorn::Games::GameSpec&, const DataSet&, Check)) {
    return {name, [suite](const SuiteInputs& in) { suite(*in.spec, *in.data, in.check); }, true, true};
}

}  // namespace

void LoadSharedData(DataSet& data, const Vorn::Games::GameSpec& spec) { DataSet::Load(data, spec, spec.level); }

Plan DefaultPlan() {
    Plan plan;
    plan.networkConfig = NetworkConfig;
    plan.makeSpec = MakeSpec;
    plan.storeCapture = RunStoreCapture;
    plan.trailerCapture = RunTrailerCapture;
    plan.loadSharedData = LoadSharedData;
    // The suites of the table, in order.
    plan.steps = {
        CheckOnly("DiscordPresence", DiscordPresence),
        WithSpec("PatioAudit", PatioAudit),
        WithSpec("DeveloperAccess", DeveloperAccess),
        WithSpec("RunStudioTests", RunStudioTests),
        WithSpec("Cinematics", Cinematics),
        WithSpec("CookingAnimation", CookingAnimation),
        WithSpec("Tutorial", Tutorial),
        {"load the shared data set", {}, true, false},
        WithSpec("GoalEvent", GoalEvent),
        WithSpec("UiCapture", UiCapture),
        WithSpec("InputAndMusic", InputAndMusic),
        {"DeviceGlyphs", [](const SuiteInputs& in) { DeviceGlyphs(*in.data, in.check); }, false, true},
        WithSpecAndData("KitchenFixtures", KitchenFixtures),
        WithSpecAndData("StarsAndSave", StarsAndSave),
        WithSpecAndData("DisconnectAndMods", DisconnectAndMods),
        WithSpec("WireCodec", WireCodec),
        WithSpec("Rendezvous", Rendezvous),
        WithSpecAndData("EightChefs", EightChefs),
    };
    return plan;
}

int RunPlan(const Plan& plan) {
    ScopedRunFolder folder;
    int run = 0;
    int failed = 0;
    const Check check(run, failed);
    std::printf("Tamsek tests:\n");
    std::fflush(stdout);
    try {
        plan.networkConfig(check);
        const auto spec = std::make_unique<Vorn::Games::GameSpec>(plan.makeSpec());
        // A capture runs in place of the suites; what failed before it still counts.
        if (plan.storeCapture(*spec) || plan.trailerCapture(*spec)) return std::max(failed, 0);
        std::unique_ptr<DataSet> data;
        for (const SuiteStep& step : plan.steps) {
            if (step.LoadsData()) {
                data = std::make_unique<DataSet>();
                plan.loadSharedData(*data, *spec);
                continue;
            }
            step.run(SuiteInputs{check, spec.get(), data.get()});
        }
    } catch (const std::exception& e) {
        ++failed;
        std::printf("  FAIL exception: %s\n", e.what());
    }
    std::printf("Tamsek: %d/%d checks passed.\n", run - failed, run);
    std::fflush(stdout);
    return std::max(failed, 0);
}

}  // namespace Tamsek::Tests
