/*
 * Counts check results, stages kitchen sims for the suites and keeps the run's scratch folder.
 * Check writes through pointers to its caller's totals, so its copies add to the same counts. The
 * folder's path and the number of open scopes sit in one function-local static: TempFolder fills
 * the path on first use, and the end of the outermost ScopedRunFolder, or process exit, deletes
 * the folder.
 */
#include "Games/Tamsek/Tests/Fixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Games/Tamsek/Tests/Check.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

void Check::operator()(bool ok, const std::string& text) const {
    ++*run;
    if (ok) return;
    ++*failed;
    if (failures) failures->push_back(text);
    std::printf("  FAIL %s\n", text.c_str());
    std::fflush(stdout);
}

// Counts checks that could not run as both run and failed, so a skipped block cannot pass
// unnoticed. A count of 3 adds 3 to both totals and three copies of the text to the list, but
// prints one line.
void Check::NotRun(int count, const std::string& text) const {
    *run += count;
    *failed += count;
    if (failures) failures->insert(failures->end(), size_t(count), text);
    std::printf("  FAIL %s\n", text.c_str());
    std::fflush(stdout);
}

Vorn::Games::GameSpec MakeSpec() {
    Vorn::Games::GameSpec spec;  // the launcher's defaults
    spec.id = "Tamsek";
    spec.title = "Tamsek";
    spec.dir = Vorn::Package::AssetPath("Games/Tamsek");
    Vorn::Games::ReadGameConfig(spec);
    // Set after ReadGameConfig, so a level named in the config cannot replace it.
    spec.level = "shifts/lab.lua";
    return spec;
}

int FindStation(const Sim& sim, const DataSet& data, const std::string& definitionId) {
    for (const Station& s : sim.stations)
        if (s.def >= 0 && static_cast<size_t>(s.def) < data.stations.size() && data.stations[s.def].id == definitionId)
            return s.id;
    return -1;
}

void PlaceChefAtStation(Sim& sim, int chef, int station) {
    Chef& c = sim.chefs[chef];
    const Station& s = sim.stations[station];
    const Point front{s.position.x + 0.86f * std::cos(s.facing), s.position.y + 0.86f * std::sin(s.facing)};
    // Writing both positions leaves no apparent movement from the old place. The chef's facing is
    // not touched, so a caller that needs the chef turned to the station must do that.
    c.position = c.previousPosition = front;
    c.velocity = {0, 0};
}

void StepClearing(Sim& sim, int ticks, Frames& frames) {
    for (int i = 0; i < ticks; ++i) {
        sim.Tick(frames);
        for (InputFrame& f : frames) f.ClearButtons();
    }
}

void RunIdleTicks(Sim& sim, int ticks) {
    Frames frames{};
    for (int i = 0; i < ticks; ++i) sim.Tick(frames);
}

std::unique_ptr<Sim> MakeSim(const DataSet& data, int crew) {
    auto sim = std::make_unique<Sim>();
    sim->StartShift(data, crew, {}, 1, nullptr);
    return sim;
}

namespace {

struct RunFolderState {
    fs::path path;
    int scopes = 0;

    void Remove() {
        // The path is cleared below, so a second call does nothing and a later TempFolder makes a
        // new folder. The error_code overload keeps a failed delete from throwing out of a
        // destructor.
        if (path.empty()) return;
        std::error_code ec;
        fs::remove_all(path, ec);
        path.clear();
    }
    ~RunFolderState() { Remove(); }
};

RunFolderState& State() {
    static RunFolderState state;
    return state;
}

}  // namespace

fs::path TempFolder() {
    RunFolderState& state = State();
    if (!state.path.empty()) return state.path;
    std::string pattern = (fs::temp_directory_path() / "tamsek-tests-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("Cannot create the test folder " + pattern);
    state.path = buffer.data();
    return state.path;
}

ScopedRunFolder::ScopedRunFolder() { ++State().scopes; }

ScopedRunFolder::~ScopedRunFolder() {
    // Scopes may nest: the folder goes when the count returns to 0, so an inner scope leaves the
    // outer one's files alone.
    if (--State().scopes == 0) State().Remove();
}

}  // namespace Tamsek::Tests
