// Ghost files come from the user's data folder and from mods: any bytes must parse or be refused.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Games/Corvane/Course/GhostRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Corvane::GhostRun ghost;
    if (!Corvane::GhostRun::Parse(in, "harbor_run", ghost.samples, ghost.total, ghost.label)) return 0;
    // A parsed ghost must play back at any time without faults.
    const float end = ghost.samples.back().t;
    for (float t : {-1.0f, 0.0f, ghost.samples.front().t, end * 0.5f, end, end + 1.0f}) (void)ghost.SampleAt(t);
    return 0;
}
