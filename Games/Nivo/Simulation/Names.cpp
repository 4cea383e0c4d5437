// The fixed name tables of a run that scripts and messages use.
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

// Holds the text names for survivor states and run events as plain arrays, where an entry's
// position is its only key. Reordering one changes which name a number gets.
const std::array<const char*, 8> SurvivorStateNames = {"frozen",  "hidden",  "follow", "to_hut",
                                                       "inside",  "to_seat", "idle",   "worker"};

// The size is fixed by kEvCount: too many strings don't compile, while too few leave null pointers
// at the end.
const std::array<const char*, kEvCount> EvNames = {
    "chop",     "wchop",    "pick",     "give",     "feed",     "respawn",    "relit",   "kindle",    "padLog",
    "built",    "nivoed",   "home",     "freeze",   "revealed", "gust",       "dusk",    "night",     "dawn",
    "low",      "out",      "tutDone",  "padNew",   "fell",     "win",        "over",    "wolves",    "bite",
    "crack",    "plunge",   "spring",   "rescue",   "fireLow",  "fireOut",    "avWarn",  "avalanche", "buried",
    "padLost",  "boat",     "lightOut", "torchNight", "lantern", "raid",      "guard",   "placed",    "found",
    "boatChoice", "threat", "milestone", "erupt",   "stone",    "scorched",   "smoulder", "putOut",   "lava",
    "hollow",   "wolf_pass",
};

}  // namespace Nivo
