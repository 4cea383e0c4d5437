// The online check under three impairments, its percentages side by side: none, a fair home line
// ("delay=40 jitter=10 loss=3", must pass) and a poor one ("delay=120 jitter=40 loss=10", where the
// aim is the same verdict: the guest's view of the host chef within 3 points of the host's own
// view in stalls, and jumps under 2 %). Each impairment runs the same built vorn, in turn, for
// the given number of rounds; the yardstick of every column is the host's own view of its chef.
//
//   tamsek_session_OnlineCheckBench [rounds] [path to vorn]   (run under a display, e.g. xvfb-run)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Tests/FixedPorts.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    bool ran = false, passed = false;
    int frames = 0;
    double hostStalls = 0, guestStalls = 0, guestJumps = 0, ownBack = 0, ownJumps = 0, ownStalls = 0;
};

Result Run(const std::string& vorn, const std::string& impairment, const fs::path& scratch) {
    Vorn::Testing::ProcessOptions options;
    options.workingDir = VORN_SOURCE_DIR;
    options.env["LOCALAPPDATA"] = (scratch / "data").string();
    if (impairment == "none") options.env["VORN_NET_IMPAIR"] = std::nullopt;
    else options.env["VORN_NET_IMPAIR"] = impairment;
    // The check's port is fixed: a test run beside the benchmark waits its turn instead of failing.
    const Vorn::Testing::FixedPortsLock ports(Tamsek::Tests::kFixedPorts);
    const Vorn::Testing::ProcessResult p = Vorn::Testing::RunProcess(
        {vorn, "--game", "tamsek", "--hidden", "--frames", "3", "--game-arg", "tamsek.online-check=1", "--save-file",
         (scratch / "campaign.ini").string()},
        options);
    Result r;
    r.passed = p.exitCode == 0 && p.out.find("Tamsek online check passed.") != std::string::npos;
    const size_t at = p.out.find("host chef as the host sees it: ");
    if (at != std::string::npos) {
        const std::string line = p.out.substr(at, p.out.find('\n', at) - at);
        r.ran = std::sscanf(line.c_str(),
                            "host chef as the host sees it: %d frames, %lf%% stalls; as the guest sees it: %lf%% "
                            "stalls, %lf%% jumps; guest's own chef: %lf%% backwards, %lf%% jumps, %lf%% stalls",
                            &r.frames, &r.hostStalls, &r.guestStalls, &r.guestJumps, &r.ownBack, &r.ownJumps,
                            &r.ownStalls) == 7;
    }
    if (!r.ran) std::fprintf(stderr, "[%s] no measurement:\n%s%s\n", impairment.c_str(), p.out.c_str(), p.err.c_str());
    return r;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread Of(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string vorn =
        argc > 2 ? argv[2] : (fs::canonical("/proc/self/exe").parent_path().parent_path() / "vorn").string();
    const std::vector<std::string> impairments = {"none", "delay=40 jitter=10 loss=3", "delay=120 jitter=40 loss=10"};
    Vorn::Testing::TempDir scratch("tamsek-online-bench");

    std::vector<std::vector<Result>> results(impairments.size());
    // Interleaved: one run of each impairment per round, so a busy machine weighs on all alike.
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < impairments.size(); ++i) results[i].push_back(Run(vorn, impairments[i], scratch.Path()));

    std::printf("Tamsek online check, %d rounds per impairment (min / median / max, %%)\n", rounds);
    std::printf("%-34s", "");
    for (const std::string& name : impairments) std::printf(" | %-28s", name.c_str());
    std::printf("\n");
    struct Row {
        const char* name;
        double Result::*field;
    };
    const Row rows[] = {
        {"host view: stalls", &Result::hostStalls},     {"guest view of host: stalls", &Result::guestStalls},
        {"guest view of host: jumps", &Result::guestJumps}, {"guest's own chef: backwards", &Result::ownBack},
        {"guest's own chef: jumps", &Result::ownJumps}, {"guest's own chef: stalls", &Result::ownStalls},
    };
    for (const Row& row : rows) {
        std::printf("%-34s", row.name);
        for (const auto& runs : results) {
            std::vector<double> v;
            for (const Result& r : runs)
                if (r.ran) v.push_back(r.*row.field);
            const Spread s = Of(v);
            std::printf(" | %7.1f %7.1f %7.1f     ", s.min, s.median, s.max);
        }
        std::printf("\n");
    }
    std::printf("%-34s", "guest stalls minus host stalls");
    for (const auto& runs : results) {
        std::vector<double> v;
        for (const Result& r : runs)
            if (r.ran) v.push_back(r.guestStalls - r.hostStalls);
        const Spread s = Of(v);
        std::printf(" | %7.1f %7.1f %7.1f     ", s.min, s.median, s.max);
    }
    std::printf("\n%-34s", "check passed (runs)");
    for (const auto& runs : results) {
        int passed = 0;
        for (const Result& r : runs) passed += r.passed;
        std::printf(" | %d of %-23d", passed, int(runs.size()));
    }
    std::printf("\n");

    // The verdict of the poor line, by the check's own rule for other chefs.
    int poorSame = 0;
    for (const Result& r : results[2]) poorSame += r.ran && r.guestStalls - r.hostStalls <= 3 && r.guestJumps < 2;
    std::printf("poor line keeps the verdict (other chefs smooth): %d of %d runs\n", poorSame, rounds);

    bool required = true;
    for (size_t i = 0; i < 2; ++i)
        for (const Result& r : results[i]) required = required && r.passed;
    std::printf("none and the fair line pass: %s\n", required ? "yes" : "no");
    return required ? 0 : 1;
}
