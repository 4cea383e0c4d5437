/*
 * Builds the table of suites and runs it as one self-test run. RunPlan makes the run's private
 * folder and its two counters, checks the network config, makes the spec, then gives each capture
 * a chance to replace the suites. Otherwise it walks the steps in order: a step with no function
 * loads the shared data set, and the others receive the check, the spec and whatever data is
 * loaded by then. Order therefore matters, since a suite that reads data must stand after the load
 * step. A thrown exception ends the walk, but the summary is still printed.
 */
#include "Games/Tamsek/Tests/Runner.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "Engine/Platform/FixedPortsTurn.h"
#include "Games/Tamsek/Capture/Capture.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace {

SuiteStep CheckOnly(const char* name, void (*suite)(Check)) {
    return {name, [suite](const SuiteInputs& in) { suite(in.check); }, false, false};
}

SuiteStep WithSpec(const char* name, void (*suite)(const Vorn::Games::GameSpec&, Check)) {
    // The dereference relies on RunPlan making the spec before the first step.
    return {name, [suite](const SuiteInputs& in) { suite(*in.spec, in.check); }, true, false};
}

// Takes the step by value, so it can wrap any of the other helpers inside the table.
SuiteStep OnFixedPorts(SuiteStep step) {
    step.fixedPorts = true;
    return step;
}

// A suite wrapped here dereferences the data pointer, which is null until the load step has run,
// so its place in the table must be after that step.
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
        OnFixedPorts(WithSpec("WireCodec", WireCodec)),
        OnFixedPorts(WithSpec("Rendezvous", Rendezvous)),
        WithSpecAndData("EightChefs", EightChefs),
    };
    return plan;
}

int RunPlan(const Plan& plan) {
    // Declared first and outside the try, so the folder outlives the data, the ports and every
    // suite, and is removed on each way out.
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
        std::unique_ptr<Vorn::Util::FixedPortsTurn> ports;
        bool saidNoTurn = false;
        for (const SuiteStep& step : plan.steps) {
            // The first step that needs no fixed ports gives the turn back before it runs.
            // Neighbouring port steps share one turn: WireCodec takes it, Rendezvous keeps it and
            // EightChefs releases it.
            if (!step.fixedPorts) ports.reset();
            if (step.fixedPorts && !ports) {
                ports = std::make_unique<Vorn::Util::FixedPortsTurn>([] {
                    std::printf("  waiting for the fixed ports: another run holds %s\n", Vorn::Util::kFixedPortsLockPath);
                    std::fflush(stdout);
                });
                // A refused turn doesn't stop the step. The object stays set, so neighbouring
                // steps don't ask again, and the flag keeps the notice to one line even if a later
                // group is refused too.
                if (!ports->Held() && !saidNoTurn) {
                    std::printf("  the fixed ports are used without waiting a turn: %s\n", ports->Refusal().c_str());
                    std::fflush(stdout);
                    saidNoTurn = true;
                }
            }
            if (step.LoadsData()) {
                // The pointer is replaced before the load, so a suite never receives data left by
                // an earlier load step.
                data = std::make_unique<DataSet>();
                plan.loadSharedData(*data, *spec);
                continue;
            }
            step.run(SuiteInputs{check, spec.get(), data.get()});
        }
    } catch (const std::exception& e) {
        // Only the failures grow here, not the checks run, so the exception lowers the passed
        // number: 3 run with 1 failed check and an exception prints 1/3.
        ++failed;
        std::printf("  FAIL exception: %s\n", e.what());
    }
    std::printf("Tamsek: %d/%d checks passed.\n", run - failed, run);
    std::fflush(stdout);
    return std::max(failed, 0);
}

}  // namespace Tamsek::Tests
