// The campaign reader on arbitrary bytes: whatever it reads stays in range, and what it writes
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Games/Tamsek/Story/Campaign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Tamsek::CampaignProfile p = Tamsek::CampaignProfile::Parse(text);
    if (p.version < 2 || p.control_mode < -1 || p.control_mode > 1) __builtin_trap();
    if (p.chef_hat < 0 || p.chef_hat > 5 || p.chef_color < -1 || p.chef_color > 7) __builtin_trap();
    // A version-2 file may still hold a legacy wallet: it is read and clamped, never written.
    if (p.stars_spent < 0 || p.stars_spent > p.StarCount() || p.wallet < 0 || p.wallet > 1000000) __builtin_trap();
    Tamsek::CampaignProfile::ParseLayout(text);
    // A carriage return before a line end is dropped on reading, so only texts without one must
    // read back exactly as written.
    if (text.find('\r') == std::string::npos) {
        const std::string once = p.Text();
        if (Tamsek::CampaignProfile::Parse(once).Text() != once) __builtin_trap();
    }
    // Refused once, nothing is left to refuse, and the rest reads back refusing nothing.
    Tamsek::CampaignLimits limits;
    limits.shifts = {"b01", "g06"};
    limits.upgrades = {"fast_kettle"};
    limits.trophies = {"first_cup"};
    limits.kitchens = {"diner"};
    Tamsek::CampaignProfile refused = p;
    refused.RefuseImpossible(limits);
    Tamsek::CampaignProfile again = refused;
    if (!again.RefuseImpossible(limits).empty() || again.Text() != refused.Text()) __builtin_trap();
    for (const auto& [day, n] : refused.stars)
        if (n < 0 || n > 3 || !limits.shifts.count(day)) __builtin_trap();
    if (refused.stars_spent > refused.StarCount()) __builtin_trap();
    return 0;
}
