// The winter game's pending stats file and leaderboard rank replies over outside bytes. The
// first byte picks the reader. Pending lines read back the same after writing; rank replies stay
// within their bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Games/Nivo/Services/Board.h"
#include "Games/Nivo/Services/Stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        const Nivo::StatsClient::Counts counts = Nivo::StatsClient::ParsePending(text);
        for (const auto& [key, count] : counts)
            if (count < 1 || count > Nivo::kStatCountMax || key.name.size() > 32 || key.mode.size() > 16)
                __builtin_trap();
        if (Nivo::StatsClient::ParsePending(Nivo::StatsClient::PendingText(counts)) != counts) __builtin_trap();
    } else {
        Nivo::BoardRanks ranks;
        if (Nivo::ParseRanks(text, ranks)) {
            if (ranks.rows.size() > Nivo::kBoardRowsMax || ranks.rank < 0 || ranks.rank > 1000000000) __builtin_trap();
            for (const Nivo::BoardRow& row : ranks.rows)
                if (row.name.size() > 4 * Nivo::kBoardNameMax) __builtin_trap();
        }
    }
    return 0;
}
