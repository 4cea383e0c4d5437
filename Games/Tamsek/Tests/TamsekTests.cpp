#include "Games/Tamsek/Tests/TamsekTests.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

namespace Tamsek {

namespace {

struct Tally {
    int passed = 0;
    int total = 0;
};

// One suite adds its checks to the tally.
using Suite = std::function<void(Tally&)>;

// Stand-in until the kitchen game's own suites exist: those replace this empty list.
std::vector<Suite> Suites() { return {}; }

}  // namespace

int RunTamsekTests() {
    std::printf("Tamsek tests:\n");
    Tally tally;
    for (const Suite& suite : Suites()) {
        try {
            suite(tally);
        } catch (const std::exception& e) {
            ++tally.total;
            std::printf("  FAIL exception: %s\n", e.what());
        }
    }
    std::printf("Tamsek: %d/%d checks passed.\n", tally.passed, tally.total);
    std::fflush(stdout);
    return tally.total - tally.passed;
}

}  // namespace Tamsek
