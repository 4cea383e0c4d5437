#pragma once
// Ghost runs: the current run's samples, a loaded ghost to race, and the ghost file format
//   CORVANE_GHOST 1 <course> <total> <label>
//   <t> <x> <y> <z> <yaw> <state>        one line per sample, floats with 5 significant digits
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/App/GameSpec.h"

namespace Corvane {

using Vec3 = glm::vec3;

struct GhostSample {
    float t = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;
    int32_t state = 0;
};
static_assert(sizeof(GhostSample) == 24);

struct GhostPose {
    bool valid = false;
    bool ended = false;  // at or past the last sample
    Vec3 pos{0.0f};
    Vec3 vel{0.0f};
    float yaw = 90.0f;
    int32_t state = 0;
    float time = 0.0f;
};

class GhostRun {
public:
    std::vector<GhostSample> recorded;  // the run being played
    std::vector<GhostSample> samples;   // the loaded ghost, times never decreasing
    std::string label;
    float total = 0.0f;
    float sampleClock = 0.0f;
    bool shown = true;

    bool IsPlayable() const { return shown && samples.size() > 1; }
    // The first sample at once, then one every 1/12 s of run time (or whenever forced).
    void AddSample(float clock, Vec3 pos, float yaw, int32_t state, float dt, bool force);
    GhostPose SampleAt(float time) const;

    // Reads a ghost of the expected course; the outputs change only on success.
    static bool Parse(std::istream& in, const std::string& course, std::vector<GhostSample>& samples, float& total,
                      std::string& label);
    // The user's "ghost_<course>.txt" in ghostFolder unless skipped or the folder is empty, else
    // the game's (or the active mod's) "ghosts/<course>_par.txt".
    bool Load(const Vorn::Games::GameSpec& spec, const std::filesystem::path& ghostFolder, const std::string& course,
              bool skipUser);
    // The recorded samples (at least two) as a ghost file's text; course and label must be one
    // word. Empty when there is no run to keep.
    std::string Text(const std::string& course, float total, const std::string& label) const;
    // Writes Text atomically. False when there is no run to keep, or (with the reason in `error`,
    // when given) when the file could not be written.
    bool Save(const std::filesystem::path& path, const std::string& course, float total, const std::string& label,
              std::string* error = nullptr) const;
};

}  // namespace Corvane
