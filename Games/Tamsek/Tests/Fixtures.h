#pragma once
// What every kitchen suite shares: the test GameSpec, small helpers that stage and drive a kitchen
// simulation, and the run's private scratch folder.
//
//   MakeSpec                the kitchen GameSpec the suites copy (start level shifts/lab.lua)
//   FindStation             the first station of a definition, -1 when none
//   PlaceChefAtStation      a chef at rest on a station's front point
//   StepClearing            ticks with one-shot inputs cleared after each tick
//   RunIdleTicks            ticks with default inputs
//   MakeSim                 a started Sim (no upgrades, run seed 1, authored layout)
//   TempFolder, ScopedRunFolder   one private folder per run for files the suites write
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/App/GameSpec.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek::Tests {

using Frames = std::array<InputFrame, kSeats>;

Vorn::Games::GameSpec MakeSpec();

int FindStation(const Sim& sim, const DataSet& data, const std::string& definitionId);
void PlaceChefAtStation(Sim& sim, int chef, int station);
void StepClearing(Sim& sim, int ticks, Frames& frames);
void RunIdleTicks(Sim& sim, int ticks);
std::unique_ptr<Sim> MakeSim(const DataSet& data, int crew);

// The folder this run's suites write their files in: made with mkdtemp in the system's temporary
// folder on first use (so no other run, and no planted link, can meet the suites' fixed names) and
// removed by the ScopedRunFolder that is alive, or at process exit. Throws when it cannot be made.
std::filesystem::path TempFolder();

class ScopedRunFolder {
public:
    ScopedRunFolder();
    ~ScopedRunFolder();
    ScopedRunFolder(const ScopedRunFolder&) = delete;
    ScopedRunFolder& operator=(const ScopedRunFolder&) = delete;
};

}  // namespace Tamsek::Tests
