/*
 * Turns sound names and event kinds into positions in one fixed list, and tells which positions
 * are voice lines or the chef's lines. The cue table, the two range checks and the header's
 * constants all hold those positions as plain numbers, so inserting, removing or moving a name
 * means updating every one of them.
 */
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"

#include <array>

namespace Tamsek {

const std::vector<std::string>& SoundCatalog() {
    static const std::vector<std::string> names = {
        "pickup", "place", "scoop", "pot_clink", "fryer_ready", "serve_ok", "serve_bad", "walkout", "heart",
        "rush_warn", "burn_warn", "order_in", "trash", "work", "menu", "results",
        "amb_room", "amb_simmer", "amb_fry",
        "v_tea", "v_ful", "v_angry", "v_falafel",
        "music_kitchen",
        "v_shukran",
        "street_applause", "extinguisher_hiss", "small_fire", "football_thump", "breaker_click",
        "?voices/opening_regular_greeting", "?voices/opening_regular_tea", "?voices/opening_chef_reply",
        "?voices/opening_regular_encourage", "?voices/opening_regular_thanks", "?voices/ending_elder_gather",
        "?voices/ending_rider_rest", "?voices/ending_kid_help", "?voices/ending_chef_welcome",
        "?voices/ending_regular_callback", "?voices/ending_chef_callback", "?voices/ending_crowd_laugh",
        "?voices/chef_open", "?voices/chef_served", "?voices/chef_power", "?voices/chef_fire", "?voices/chef_kid",
        "?voices/chef_lift", "?voices/chef_restored",
        "feedback_step", "feedback_complete", "feedback_blocked", "feedback_perfect", "feedback_miss",
        "feedback_bonus",
        "?box_wrap", "?spill_splash", "?ui_hover", "?ui_press", "?ui_star", "?ui_tick",
    };
    return names;
}

int FindSound(const std::string& name) {
    const auto& names = SoundCatalog();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& entry = names[i];
        // Both spellings match: "ui_star" and "?ui_star" give 59. The length check stops a mere
        // beginning such as "ui_sta" from matching.
        if (entry == name || (entry.size() == name.size() + 1 && entry[0] == '?' && entry.compare(1, name.size(), name) == 0))
            return int(i);
    }
    return -1;
}

int CueSound(int kind) {
    // The position is the event kind and the value its sound: kind 5 gives 10, "burn_warn", while
    // kind 12 is silent.
    static constexpr std::array<int, 26> sounds = {0, 1, 2, 3, 4, 10, 6, 13, 5, 6, 11, 7, -1,
                                                   9, 6, 14, 12, 15, 14, 51, 14, 25, 9, 28, 29, 55};
    // A kind outside 0 to 25 gets the same -1 as a silent one.
    return kind >= 0 && kind < int(sounds.size()) ? sounds[size_t(kind)] : -1;
}

// The gap at 23 is the music, which sits between the customers' voices.
bool IsVoiceLine(int index) { return (index >= 19 && index <= 22) || index == 24 || (index >= 30 && index <= 48); }

// Must stay within the set of IsVoiceLine.
bool IsChefLine(int index) { return index == 32 || index == 38 || index == 40 || (index >= 42 && index <= 48); }

}  // namespace Tamsek
