#pragma once
// The shift flow's state and what the session's files share around a shift: the crew a run
// forces and the campaign save.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace Tamsek {

class Session;

// From one shift to the next: campaign or quick play, the runs and their seeds, the intro tip,
// the revive offer, the banner and the kitchen's time scale.
struct ShiftFlow {
    bool campaignPlay = false;
    bool quickStart = false;
    uint64_t runCounter = 0;
    uint64_t lastRunSeed = 0;
    int32_t introTip = -1;
    int32_t reviveState = 0;
    bool revived = false;
    float bannerTimer = 0;
    float timeScale = 1.0f;
    struct ShiftSummary {  // a day's names, read once for the houses it opens
        std::string id, name, house;
    };
    std::unordered_map<std::string, ShiftSummary> shiftSummaries;
};

// Reads TAMSEK_PLAYERS's value as Session::ForcedCrew does (nothing: 0).
int CrewFromText(const char* value);
// Saves the profile; a failure is reported on standard error and in a toast, and the profile
// in memory stays as it is. Returns the save's result.
bool SaveProfile(Session& session);

}  // namespace Tamsek
