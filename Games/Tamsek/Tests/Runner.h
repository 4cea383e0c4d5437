#pragma once
// The self-test runner's plan: what runs, in which order, with what. RunTamsekTests runs the
// default plan; tests run plans with suites of their own.
//
//   SuiteInputs   what one suite receives (the check callable, the test GameSpec, the data set)
//   SuiteStep     one suite of the table, or the point where the shared data set is loaded
//   Plan, DefaultPlan, RunPlan
#include <functional>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Tests/Check.h"

namespace Tamsek::Tests {

struct SuiteInputs {
    Check check;
    const Vorn::Games::GameSpec* spec = nullptr;  // the test GameSpec
    const DataSet* data = nullptr;                // the shared data set, once loaded
};

struct SuiteStep {
    std::string name;  // the suite function's name
    std::function<void(const SuiteInputs&)> run;  // empty for the shared data set's load
    bool takesSpec = false;
    bool takesData = false;
    bool fixedPorts = false;  // binds ports the game fixes: runs in the machine's turn with them
    bool LoadsData() const { return !run; }
};

struct Plan {
    std::function<void(Check)> networkConfig;
    std::function<Vorn::Games::GameSpec()> makeSpec;
    std::function<bool(const Vorn::Games::GameSpec&)> storeCapture;
    std::function<bool(const Vorn::Games::GameSpec&)> trailerCapture;
    std::function<void(DataSet&, const Vorn::Games::GameSpec&)> loadSharedData;
    std::vector<SuiteStep> steps;
};

// The real suites, in the game's order.
Plan DefaultPlan();
// Loads the test GameSpec's start level into data.
void LoadSharedData(DataSet& data, const Vorn::Games::GameSpec& spec);

// Prints "Tamsek tests:", runs the plan and the summary line; returns the failed checks (an
// exception counts as one more and skips the rest). The steps that bind fixed ports wait for the
// machine's turn with them (another self-test or a test of them holds it meanwhile). A capture that ran returns the failures so
// far without a summary. Never negative.
int RunPlan(const Plan& plan);

}  // namespace Tamsek::Tests
