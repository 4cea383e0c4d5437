#pragma once
// The check callable every kitchen suite records through: it counts into two counters owned by
// whoever runs the suites (the self-test runner, or one ctest program per suite).
#include <string>
#include <vector>

namespace Tamsek::Tests {

struct Check {
    Check(int& run, int& failed, std::vector<std::string>* failures = nullptr)
        : run(&run), failed(&failed), failures(failures) {}

    // Counts one check; a failed one is counted again and printed as "  FAIL <text>".
    void operator()(bool ok, const std::string& text) const;
    // Counts `count` checks that could not run as failed, printed once as "  FAIL <text>".
    void NotRun(int count, const std::string& text) const;

    int* run;
    int* failed;
    // Where a harness also wants the failed texts (for its own report); may be null.
    std::vector<std::string>* failures;
};

}  // namespace Tamsek::Tests
