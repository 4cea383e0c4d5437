#pragma once
// The whole kitchen as bytes, for Welcome and Snapshot packets, and a 32-bit fingerprint of the
// state that matters for play. Reading checks every count and index against the reader's own data
// and the lists the snapshot carries, so a corrupt or foreign snapshot never leaves a dangling
// reference in the Sim.
#include <cstddef>
#include <cstdint>

#include "Engine/Online/ByteCodec.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

class KitchenSnapshot {
public:
    // The most floor spots any kitchen has: ten round the middle and four on the patio.
    static constexpr size_t kMaxFloorSpots = 14;

    static void Write(Vorn::Net::ByteWriter& w, const Sim& sim);
    // Decodes into a scratch copy and replaces the Sim's carried members only when every check
    // passed; on failure the reader's ok flag is cleared and the Sim is left as it was.
    static bool Read(Vorn::Net::ByteReader& r, Sim& sim);
    // Appends the packet's events; events of unknown kinds are skipped.
    static void ReadEvents(Vorn::Net::ByteReader& r, Sim& sim);
    static void WriteEvents(Vorn::Net::ByteWriter& w, const Sim& sim);
    static uint32_t Hash(const Sim& sim);
};

}  // namespace Tamsek
