// The fixed name tables of a run that scripts and messages use.
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

const char* BuildKindName(int32_t kind) {
    static const std::array<const char*, 13> names = {"hut",   "furnace", "pack",  "tower",      "shed",
                                                      "torch", "cook",    "road",  "beacon",     "fence",
                                                      "lighthouse", "pyre", "hearth"};
    if (kind < 0 || kind >= static_cast<int32_t>(names.size())) return "shed";
    return names[static_cast<size_t>(kind)];
}

const std::array<const char*, 8> SurvivorStateNames = {"frozen",  "hidden",  "follow", "to_hut",
                                                       "inside",  "to_seat", "idle",   "worker"};

const std::array<const char*, 11> GoalKindNames = {"none",   "feed",    "stoke", "warm",  "fires", "guard",
                                                   "lantern", "rescue", "build", "chop",  "stock"};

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
